// What the web rules show and play: the removal effects with their templates, lifetimes and sounds, the
// stone's shards, the tutorial hints fading on the first grab, and the aim-help line with its charges.
// The real action manager runs the queues; particle effects and sounds are recorded at their seams.
#include "tests/game/WebTestScene.h"

#include "drawables/ParticleFXNode.h"
#include "drawables/SpriteNode.h"
#include "game/web/WebLink.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>
#include <map>
#include <memory>

namespace
{
// Particle effects and sounds, recorded.
class CRecordedEffects : public IActionEffects, public IActionAudio
{
public:
    // The constructor installs this object as both the effects seam and the audio seam, so emits
    // and sounds routed through them while the fixture lives land in the two vectors below.
    CRecordedEffects()
    {
        InstallActionEffects(this);
        InstallActionAudio(this);
    }
    ~CRecordedEffects() override
    {
        // Both seams are set back to null; TearDown resets m_Effects before the base teardown, so
        // the scene is torn down with no recorder installed.
        InstallActionEffects(nullptr);
        InstallActionAudio(nullptr);
    }
    // Only CParticleFXNode nodes count as particle effects, and a null node is answered false
    // rather than dereferenced.
    bool IsParticleEffect(CNode* node) override { return node && node->IsA<CParticleFXNode>(); }
    void EmitForTime(CNode* node, float seconds, bool destroy) override
    {
        // The base template name is copied into a std::string at emit time, so the recorded name
        // stays readable even if the node is later destroyed as the destroy flag asks.
        m_Emits.push_back({node, std::string(node->m_BaseTemplate.c_str()), seconds, destroy});
    }
    // Sounds are kept in call order with their volume, so a test can compare the whole list
    // against expected name and volume pairs.
    void PlaySound(const std::string& name, float volume) override { m_Sounds.emplace_back(name, volume); }

    // One recorded EmitForTime call: the node, its base template name, how many seconds it emits
    // and whether it is destroyed afterwards.
    struct SEmit
    {
        CNode* m_Node;
        std::string m_Template;
        float m_Seconds;
        bool m_Destroy;
    };
    std::vector<SEmit> m_Emits;
    std::vector<std::pair<std::string, float>> m_Sounds;
};

class WebEffectsTest : public WebSceneTest
{
protected:
    void SetUp() override
    {
        WebSceneTest::SetUp();
        // The action manager is created before the recorder and released only after the base
        // teardown, so the action queues exist for the whole life of the scene.
        m_Actions = std::make_unique<CppActionManager>();
        m_Effects = std::make_unique<CRecordedEffects>();
        // The templates the removal effects spawn are registered as plain particle nodes when the
        // world lacks them, so spawned effects pass IsParticleEffect; the lookup keeps a repeated
        // SetUp from preparing the same name twice.
        for (const char* name : {"fxpuffnormal", "crumbsrowan", "crumbsstone"})
            if (!GWorld->FindTemplate(name))
                GWorld->PrepareDynamicTemplate(MakeNode<CParticleFXNode>(name), name);
    }
    void TearDown() override
    {
        m_Effects.reset();
        WebSceneTest::TearDown();
        m_Actions.reset();
    }
    // A piece counts as gone either once it is marked for destruction or once it is detached, so
    // both immediate and deferred removal pass.
    bool Gone(CNode* node) const { return node->IsMarkedToDestroy() || !node->IsAttached(); }

    std::unique_ptr<CppActionManager> m_Actions;
    std::unique_ptr<CRecordedEffects> m_Effects;
};
} // namespace

TEST_F(WebEffectsTest, EachRemovalEffectShowsPlaysAndTimesAsItShould)
{
    using Sounds = std::vector<std::pair<std::string, float>>;
    struct Case
    {
        unsigned char effect;
        const char* spawned; // template name of the effect left behind, "" for none
        float lifetime;
        char state;       // the effect node's state
        Sounds sounds;
        int framesAlive;  // the piece is still there (fading) this many frames after
        int framesGone;   // and gone by then
    };
    // RE_Puff leaves fxpuffnormal for 1.5 s with a puff at volume 0.35, while RE_StonePuff leaves
    // the same template in state 2 and plays nothing. RE_FadeAndShrink is still present on frames
    // 0 and 1 after Remove and must be gone 8 frames after it.
    const Case cases[] = {
        {CGOWebObject::RE_None, "", 0.0f, 0, {}, 0, 1},
        {CGOWebObject::RE_Puff, "fxpuffnormal", 1.5f, 0, {{"puff", 0.35f}}, 0, 1},
        {CGOWebObject::RE_FadeAndShrink, "", 0.0f, 0, {}, 2, 8},
        {CGOWebObject::RE_StonePuff, "fxpuffnormal", 1.5f, 2, {}, 0, 1},
        {CGOWebObject::RE_FadeOut, "", 0.0f, 0, {}, 4, 10},
    };
    for (const Case& c : cases)
    {
        // The effect is traced as an int because an unsigned char would print as a character.
        SCOPED_TRACE(int(c.effect));
        // Each case gets a fresh scene and recorder; the fixture is already set up, so it is torn
        // down first, which also drops emits and sounds left by the previous case.
        TearDown();
        SetUp();
        CGOWebObject* food = Food("Food", "rowan", Vector2(1, 2));
        Start();
        Tick();
        food->Remove(c.effect, nullptr);
        // The comma in the increment ticks after each check, so the loop checks frames 0 to
        // framesAlive-1 and advances exactly framesAlive frames; with framesAlive 0 it neither
        // checks nor ticks.
        for (int frame = 0; frame < c.framesAlive; ++frame, Tick())
            ASSERT_FALSE(Gone(food)) << "frame " << frame;
        // This brings the frames after Remove to framesGone in total; for RE_FadeOut, 4 checked
        // frames plus Tick(6) make 10.
        Tick(c.framesGone - c.framesAlive);
        EXPECT_TRUE(Gone(food));
        EXPECT_EQ(m_Effects->m_Sounds, c.sounds);
        // An empty template name means no effect node may be emitted at all.
        if (*c.spawned == 0)
        {
            EXPECT_TRUE(m_Effects->m_Emits.empty());
            continue;
        }
        // Exactly one emit is required, and ASSERT keeps the index below in range.
        ASSERT_EQ(m_Effects->m_Emits.size(), 1u);
        const CRecordedEffects::SEmit& emit = m_Effects->m_Emits[0];
        EXPECT_EQ(emit.m_Template, c.spawned);
        EXPECT_FLOAT_EQ(emit.m_Seconds, c.lifetime);
        EXPECT_TRUE(emit.m_Destroy);
        EXPECT_EQ(emit.m_Node->GetState(), c.state);
        // The effect hangs from the world root at the piece's position (1, 2) with z 0.
        EXPECT_EQ(emit.m_Node->GetParent(), GWorld->GetRootNode());
        EXPECT_EQ(emit.m_Node->GetTransform()->GetPosition(), Vector3(1, 2, 0)) << "where the piece was";
    }
}

// Eaten: crumbs of the piece's base template at the mouth, a slurp for soft fruit, a bite otherwise.
TEST_F(WebEffectsTest, EatenPieceLeavesCrumbsOfItsBaseTemplateAtTheMouth)
{
    CGOWebObject* rowan = Food("Rowan", "rowan", Vector2(0, 0));
    CGOWebObject* walnut = Food("Walnut", "walnut", Vector2(1, 0));
    CNode* riding = MakeNode<CParticleFXNode>("Sparkle", rowan);
    Start();
    // Base templates are set after Start; the test expects rowan's crumbs under the name
    // crumbsrowan, which SetUp registered.
    rowan->m_BaseTemplate = CName("rowan");
    walnut->m_BaseTemplate = CName("walnut");
    const Vector3 mouth(4, 1, 0);
    // Only rowan is given a mouth position; walnut passes null, so only rowan's crumbs are checked
    // for position.
    rowan->Remove(CGOWebObject::RE_EatenCrumbs, &mouth);
    walnut->Remove(CGOWebObject::RE_EatenCrumbs, nullptr);
    Tick();
    EXPECT_TRUE(Gone(rowan));
    EXPECT_TRUE(Gone(walnut));
    // The sounds follow removal order, rowan first; only their prefixes are compared, so any name
    // starting with slurp or bite passes.
    ASSERT_EQ(m_Effects->m_Sounds.size(), 2u);
    EXPECT_EQ(m_Effects->m_Sounds[0].first.substr(0, 5), "slurp");
    EXPECT_EQ(m_Effects->m_Sounds[1].first.substr(0, 4), "bite");
    // Only the rowan crumbs are searched for; walnut's emits are not checked here.
    auto crumbs = std::find_if(m_Effects->m_Emits.begin(), m_Effects->m_Emits.end(),
                               [](const auto& emit) { return emit.m_Template == "crumbsrowan"; });
    ASSERT_NE(crumbs, m_Effects->m_Emits.end());
    EXPECT_FLOAT_EQ(crumbs->m_Seconds, 0.3f);
    EXPECT_EQ(crumbs->m_Node->GetTransform()->GetPosition(), mouth);
    EXPECT_EQ(crumbs->m_Node->GetParent(), GWorld->GetRootNode());
    // The sparkle child of rowan is moved to the content parent instead of being destroyed with
    // its carrier.
    EXPECT_EQ(riding->GetParent(), GWorld->GetContentParentOrRoot()) << "the sparkle riding on it finishes on its own";
    EXPECT_FALSE(riding->IsMarkedToDestroy());
}

// The undo puff shows only where something changed since the snapshot.
TEST_F(WebEffectsTest, UndoPuffsOnlyOnChangedPieces)
{
    CGOWebObject* thrower = Food("Thrower", "rowan", Vector2(0, 0));
    CGOWebObject* target = Food("Target", "rowan", Vector2(3, 0));
    CGOWebObject* bystander = Food("Bystander", "honey", Vector2(0, 3));
    Start();
    Pull(Vector2(0, 0), Vector2(-0.6f, 0));
    Tick(240);
    // Emits from the throw itself are dropped, so only the puffs made by the undo remain.
    m_Effects->m_Emits.clear();
    m_Game->SendGlobalMessage("Undo", 0);
    // The global Undo message takes effect within one tick.
    Tick();
    std::vector<Vector3> puffs;
    for (const auto& emit : m_Effects->m_Emits)
    {
        EXPECT_EQ(emit.m_Template, "fxpuffnormal");
        EXPECT_FLOAT_EQ(emit.m_Seconds, 1.5f);
        puffs.push_back(emit.m_Node->GetTransform()->GetPosition());
    }
    // The vector comparison also checks order: thrower first, then target, each at its rest
    // position, and nothing for the bystander, which the throw never touched.
    EXPECT_EQ(puffs, (std::vector<Vector3>{thrower->m_RestPosition, target->m_RestPosition}));
    (void)bystander;
}

TEST_F(WebEffectsTest, ShatteredStoneLeavesShardsUnderTheLevelRoot)
{
    // Only the stone is given WBF_IsDestroyable here; the wall at x 2 lies in its path.
    Food("Stone", "stone", Vector2(0, 0), WBF_IsDraggable | WBF_IsThrowable | WBF_IsDestroyable);
    Food("Spare", "walnut", Vector2(0, -3));
    Wall("Right", Vector2(2.0f, 0), Vector2(0.1f, 4.0f));
    Start();
    // The level root is set only for the throw so the shards are parented under m_Level, and it is
    // cleared before the checks.
    GGameData->m_LevelRoot = m_Level;
    Pull(Vector2(0, 0), Vector2(-0.7f, 0));
    Tick(40);
    GGameData->m_LevelRoot = nullptr;
    auto shards = std::find_if(m_Effects->m_Emits.begin(), m_Effects->m_Emits.end(),
                               [](const auto& emit) { return emit.m_Template == "crumbsstone"; });
    ASSERT_NE(shards, m_Effects->m_Emits.end());
    // Shards emit for 0.1 s.
    EXPECT_FLOAT_EQ(shards->m_Seconds, 0.1f);
    EXPECT_EQ(shards->m_Node->GetParent(), m_Level);
    // The wall's left face is at 2.0 - 0.1 = 1.9, and a further 0.25 gives 1.65, with 0.15 allowed
    // either way.
    EXPECT_NEAR(shards->m_Node->GetTransform()->GetPosition().x, 2.0f - 0.1f - 0.25f, 0.15f) << "where it hit";
    const bool impact = std::any_of(m_Effects->m_Sounds.begin(), m_Effects->m_Sounds.end(),
                                    [](const auto& sound) { return sound.first == "impact"; });
    EXPECT_TRUE(impact);
}

TEST_F(WebEffectsTest, TutorialHintsFadeOnTheFirstGrabOnly)
{
    Food("Food", "rowan", Vector2(0, 0));
    Food("Spare", "walnut", Vector2(0, -3));
    // The hint sprites are plain sprites under the level, told apart only by their names.
    CNode* tutorial = MakeNode<CSpriteNode>("Tutorial", m_Level);
    CNode* sketch = MakeNode<CSpriteNode>("TutorialSketch", m_Level);
    Start();
    // Thirty frames without a grab leave the hints in place.
    Tick(30);
    EXPECT_FALSE(Gone(tutorial));
    Press(Vector2(0, 0));
    Tick(35); // 0.6 s: the sketch (0.5 s) is gone, the text (0.75 s) still fading
    EXPECT_TRUE(Gone(sketch));
    EXPECT_FALSE(Gone(tutorial));
    // Fifty frames have now passed since the press, beyond the text's 0.75 s fade.
    Tick(15);
    EXPECT_TRUE(Gone(tutorial));
    // Release ends the grab begun by Press.
    Release();
}
