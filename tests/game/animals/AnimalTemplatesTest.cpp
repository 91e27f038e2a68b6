// The animal templates as the data build writes them: each eater template, placed in a level, is an
// animal the rules can feed (its sprite plays its rig, its body's sensor is the mouth, its label is
// found), and each effect template is a picture that can fade.
#include "tests/game/animals/AnimalTestScene.h"

#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "game/animals/GOEater.h"
#include "gui/TextNode.h"
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2D.h"
#include "scene/World.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace
{
// The built animal templates under the data directory; every test here skips when this folder is
// absent.
const std::string TemplateFolder = std::string(SKEINLY_DATA_DIR) + "/templates/animals/";

class AnimalTemplatesTest : public AnimalSceneTest
{
protected:
    // Returns nullptr when the template file cannot be loaded, so the callers' ASSERT_NE after
    // Cast catches both a missing file and an instance of the wrong type.
    CNode* Instance(const std::string& name)
    {
        if (!GWorld->LoadTemplate(TemplateFolder + name + ".CNode", true))
            return nullptr;
        return GWorld->CreateTemplateInstance(name, false);
    }
};

TEST_F(AnimalTemplatesTest, EachEaterTemplateIsAFeedableAnimal)
{
    if (!std::filesystem::exists(TemplateFolder))
        GTEST_SKIP() << "no built templates in " << TemplateFolder;
    // Each animal's template is named "eater_" plus the animal, and GetAnimal must give back that
    // same animal name.
    const char* const animals[] = {"squirrel", "hedgehog", "owl", "bear"};
    std::vector<CGOEater*> eaters;
    for (const char* animal : animals)
    {
        auto* eater = Cast<CGOEater>(Instance(std::string("eater_") + animal));
        ASSERT_NE(eater, nullptr) << animal;
        // The eaters join the level before Start, so they are attached to the world and
        // initialized along with the controller.
        m_Level->AddChild(eater);
        eaters.push_back(eater);
    }
    Food("Walnut", "walnut", Vector2(-5, 0));
    Start();
    for (size_t i = 0; i < eaters.size(); ++i)
    {
        CGOEater* eater = eaters[i];
        SCOPED_TRACE(animals[i]);
        EXPECT_EQ(eater->GetAnimal(), animals[i]);
        EXPECT_EQ(AnimationOf(eater), "idle");
        EXPECT_FLOAT_EQ(eater->GetEffectScale(), 1.0f);
        ASSERT_NE(eater->GetBody(), nullptr);
        ASSERT_FALSE(eater->GetBody()->m_Shapes.empty());
        EXPECT_TRUE(eater->GetBody()->m_Shapes[0]->m_IsSensor) << "the mouth is a sensor";
        EXPECT_NE(eater->GetBody()->FindChildByName("Mouth"), nullptr);
        ASSERT_NE(eater->GetLabel(), nullptr);
        // The label must sit under the instance's own body, not under the template prototype it
        // was copied from.
        EXPECT_EQ(eater->GetLabel()->GetParent(), eater->GetBody()) << "the label reference points into the instance";
        // The label's text starts as the amount still to eat, written as a number.
        EXPECT_EQ(eater->GetLabel()->GetText(), std::to_string(eater->GetRemainingAmount()));
        EXPECT_EQ(eater->GetTransform() ? eater->GetTransform()->GetPosition() : Vector3(), Vector3())
            << "the eater carries no translation; its body holds the position";
        EXPECT_EQ(SpriteOf(eater)->GetParent(), eater->GetBody()) << "placing the body places the whole animal";
        auto* badge = Cast<CSpriteNode>(eater->GetBody()->FindChildByName("Badge"));
        ASSERT_NE(badge, nullptr);
        // The badge texture is "badge_" plus the eater's food type, so a walnut eater expects
        // "badge_walnut".
        EXPECT_EQ(badge->m_Texture, std::string("badge_") + eater->GetFoodType().c_str())
            << "the badge shows the food it eats";
    }
    // Checked only after Start, once all four eaters have been initialized.
    EXPECT_EQ(GGameData->m_FoodRequired, 12);
}

TEST_F(AnimalTemplatesTest, AnAnimalPlacedByItsBodyIsFedAtItsMouth)
{
    if (!std::filesystem::exists(TemplateFolder))
        GTEST_SKIP() << "no built templates in " << TemplateFolder;
    auto* squirrel = Cast<CGOEater>(Instance("eater_squirrel"));
    ASSERT_NE(squirrel, nullptr);
    // The amount and food type set here replace the template's, before the level starts.
    squirrel->m_Amount = 2;
    squirrel->m_FoodType = CName("walnut");
    // Only the body is moved; the mouth and sprite are children of the body, so they move with it.
    squirrel->FindChildByName("Body")->GetTransform()->SetPosition(Vector3(3, -0.3f, 0));
    m_Level->AddChild(squirrel);
    Food("Walnut", "walnut", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    Start();
    // A pull of 0.6 units (60 pixels) left of the walnut; the 240 frames after it give 4 seconds
    // at WebStep for the throw to reach the squirrel.
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(240);
    EXPECT_EQ(squirrel->GetRemainingAmount(), 1);
    EXPECT_EQ(squirrel->GetLabel()->GetText(), "1");
    const std::vector<SEffectSeen> crumbs = EffectsSeen("crumbs");
    ASSERT_EQ(crumbs.size(), 1u);
    // The expected (3, 0) is the body's (3, -0.3) plus the mouth's place inside the template, so
    // the crumbs follow the moved body.
    EXPECT_NEAR(crumbs[0].m_Position.x, 3.0f, 1e-4f) << "the crumbs fly from the mouth, which moved with the body";
    EXPECT_NEAR(crumbs[0].m_Position.y, 0.0f, 1e-4f);
}

TEST_F(AnimalTemplatesTest, EffectTemplatesArePicturesThatFade)
{
    if (!std::filesystem::exists(TemplateFolder))
        GTEST_SKIP() << "no built templates in " << TemplateFolder;
    for (const char* name : {"FXHungry1", "FXHungry2", "FXYum1", "FXYum2", "FXYum3", "FXNomNomNom", "FXAngry1",
                             "FXAngry2", "FXAngry3", "FXFinished1", "FXFinished2"})
    {
        auto* sprite = Cast<CSpriteNode>(Instance(name));
        ASSERT_NE(sprite, nullptr) << name;
        // Skipping the two-letter prefix and lowering the case: "FXYum1" gives "Yum1", then
        // "fx_Yum1", then "fx_yum1".
        std::string texture = std::string("fx_") + (name + 2);
        std::transform(texture.begin(), texture.end(), texture.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_EQ(sprite->m_Texture, texture);
        EXPECT_GT(sprite->m_Size.x, 0.0f) << name << " has a size in world units";
        // The instances never join a level, so each one is released here.
        sprite->Release();
    }
}
} // namespace
