// The drawn and driving effect nodes: the magic dust flight and its action, the rope drawer over
// distance joints, the animation chooser, and the registration of every effect class.
#include "core/RandomGenerator.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/TrailFXNode.h"
#include "game/GameRegistration.h"
#include "game/effects/AnimControllerNode.h"
#include "game/effects/Fireworks.h"
#include "game/effects/JointsVisualizer.h"
#include "game/effects/LightShafts.h"
#include "game/effects/MagicDust.h"
#include "logic/ActionManager.h"
#include "physics/PhysicsDistanceJoint2DNode.h"
#include "physics/PhysicsWorld2D.h"
#include "reflection/Struct.h"
#include "scene/World.h"
#include "tests/game/effects/EffectsTestScene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PhysicsBuilders.h"

#include <cmath>
#include <map>

class EffectNodesTest : public EffectsSceneTest
{
protected:
    // "FXMagicDust" as a plain node carrying a trail, so that the end of the flight can be seen: a
    // trail told to die goes once its points have run out, one that is not stays.
    void MakeDustTemplate()
    {
        // The trail child is what shows the end of the flight. The template is prepared under the
        // lowercase name, and the source is released afterwards.
        CNode* source = MakeNode("FXMagicDust");
        MakeNode<CTrailFXNode>("Sparkles", source)->m_Width = 0.1f;
        ASSERT_NE(GWorld->PrepareDynamicTemplate(source, "fxmagicdust"), nullptr);
        source->Release();
    }

    // Collects every magic dust under the root, searching recursively. Flights already marked to
    // destroy are skipped, so a flight that ended this tick no longer counts.
    std::vector<CGOMagicDust*> Flights() const
    {
        std::vector<CNode*> found;
        GWorld->GetRootNode()->GetChildrenByClass(CGOMagicDust::GetStaticClass(), found, true);
        std::vector<CGOMagicDust*> flights;
        for (CNode* node : found)
            if (!node->IsMarkedToDestroy())
                flights.push_back(static_cast<CGOMagicDust*>(node));
        return flights;
    }
};

// ---------------------------------------------------------------------------------------------------
// Magic dust

TEST_F(EffectNodesTest, MagicDustCurvesThroughPointsPushedToAlternatingSides)
{
    const Vector2 from(-3.0f, 1.0f), to(3.0f, 2.0f);
    const Vector2 d = (to - from).GetNormalized();
    // Side is d turned a quarter turn counterclockwise. Here d = (6, 1) / sqrt(37), so side = (-1,
    // 6) / sqrt(37).
    const Vector2 side(-d.y, d.x);
    // The values 0 and 2 both give two points and no inner ones. Values 3 and above give k - 2
    // inner points.
    for (unsigned k : {0u, 2u, 3u, 4u, 7u})
    {
        SCOPED_TRACE(k);
        // Copying the generator previews its next draw without using it up. round(10 r) < 6 picks
        // the negative side, so r = 0.54 gives 5.4, rounded to 5, and -1, while r = 0.55 gives
        // 5.5, rounded to 6, and +1.
        RandomGenerator peek = *GRand; // the first draw decides the first side
        const float firstSign = std::lround(10.0f * peek.RandomFloat()) < 6 ? -1.0f : 1.0f;
        CGOMagicDust* dust = CGOMagicDust::Spawn(from, to, k, 1.0f);
        ASSERT_NE(dust, nullptr);
        GWorld->InitializeNodes();
        ASSERT_TRUE(dust->IsStarted());

        const CatmullRomCurve& curve = dust->GetCurve();
        const unsigned points = std::max(k, 2u);
        ASSERT_EQ(curve.GetNumPoints(), points);
        EXPECT_EQ(curve.GetPoint(0), Vector3(from.x, from.y, 0.0f));
        EXPECT_EQ(curve.GetPoint(uint16_t(points - 1)), Vector3(to.x, to.y, 0.0f));
        float sign = firstSign;
        for (unsigned i = 1; i + 1 < points; ++i)
        {
            // Inner point i is measured from the evenly spaced point at i / (points - 1) along the
            // line. With k = 3 that is the midpoint (0, 1.5).
            const Vector2 onLine = from + (to - from) * (float(i) / float(points - 1));
            const Vector3 p = curve.GetPoint(uint16_t(i));
            const Vector2 push = Vector2(p.x, p.y) - onLine;
            const float across = push.x * side.x + push.y * side.y;
            // The offset has no part along d. Across, it lies between 0.5 and 1 on the expected
            // side, and the side flips from one point to the next.
            EXPECT_NEAR(push.x * d.x + push.y * d.y, 0.0f, 1e-5f) << "pushed straight sideways, point " << i;
            EXPECT_GE(across * sign, 0.5f - 1e-5f) << "point " << i;
            EXPECT_LE(across * sign, 1.0f + 1e-5f) << "point " << i;
            sign = -sign;
        }
        // Destroying the flight and ticking once clears it before the next k.
        dust->Destroy();
        Tick(1);
    }
}

TEST_F(EffectNodesTest, MagicDustCarriesItsDustThenLetsItDieAtTheEndPoint)
{
    MakeDustTemplate();
    CGOMagicDust* dust = CGOMagicDust::Spawn(Vector2(-2.0f, 0.0f), Vector2(2.0f, 1.0f), 4, 0.5f);
    GWorld->InitializeNodes();
    CNode* instance = dust->GetDust();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetParent(), dust);
    ASSERT_EQ(instance->GetNumChildren(), 1u);

    float time = Tick(15); // a quarter second: half way
    ASSERT_EQ(Flights().size(), 1u);
    // The curve parameter is the elapsed time over the 0.5 duration.
    const Vector3 halfWay = dust->GetCurve().Interpolate(time / 0.5f);
    EXPECT_NEAR(instance->GetTransform()->GetPosition().x, halfWay.x, 1e-5f);
    EXPECT_NEAR(instance->GetTransform()->GetPosition().y, halfWay.y, 1e-5f);
    EXPECT_EQ(instance->GetNumChildren(), 1u) << "the trail lives while the dust flies";

    // Ticks one at a time until no flight is left, capped at one second so the loop cannot run
    // forever.
    while (!Flights().empty() && time < 1.0f)
        time += Tick(1);
    EXPECT_TRUE(Flights().empty()) << "the flight destroyed itself";
    // The flight ends within one and a half steps of its 0.5 duration.
    EXPECT_NEAR(time, 0.5f, 1.5f * EffectsStep);
    // The dust is handed to the content parent, or the root, and placed exactly at the end point
    // (2, 1). The test destroys it itself at the end.
    EXPECT_EQ(instance->GetParent(), GWorld->GetContentParentOrRoot());
    EXPECT_EQ(instance->GetTransform()->GetPosition(), Vector3(2.0f, 1.0f, 0.0f));
    Tick(40); // longer than the trail's points live
    EXPECT_EQ(instance->GetNumChildren(), 0u) << "the trail was told to die";
    instance->Destroy();
}

TEST_F(EffectNodesTest, MagicDustActionSpawnsAFlightAndRefusesMalformedLines)
{
    // The manager is created in the test itself. The action line reads as from (-3.85, 2.6), to
    // (1.5, -0.5), 3 points and duration 1, which matches the asserts below.
    CppActionManager actions;
    CLogCapture log;
    CppActionManager::CreateAction("MagicDust:-3.85,2.6,1.5,-0.5,3,1");
    GWorld->InitializeNodes();
    ASSERT_EQ(Flights().size(), 1u);
    EXPECT_EQ(Flights()[0]->GetCurve().GetNumPoints(), 3u);
    EXPECT_EQ(Flights()[0]->GetDuration(), 1.0f);
    // No dust template was prepared in this test, so the log names the missing one.
    EXPECT_TRUE(log.Contains("no template \"FXMagicDust\"")) << "the missing template is named; the flight goes on";

    // A line with three values, and a line with non-numeric coordinates, each log "MagicDust" and
    // spawn nothing. The flight count stays at 1.
    for (const char* line : {"MagicDust:1,2,3", "MagicDust:a,b,c,d,3,1"})
    {
        SCOPED_TRACE(line);
        log.Clear();
        CppActionManager::CreateAction(line);
        EXPECT_EQ(Flights().size(), 1u);
        EXPECT_TRUE(log.Contains("MagicDust"));
    }
    // A zero or broken duration ends the flight at once rather than dividing by it.
    Flights()[0]->Destroy();
    Tick(1);
    // The flight is spawned with a duration of 0.
    CppActionManager::CreateAction("MagicDust:0,0,1,1,3,0");
    GWorld->InitializeNodes();
    Tick(2);
    EXPECT_TRUE(Flights().empty());
}

// ---------------------------------------------------------------------------------------------------
// Joints visualizer

TEST_F(EffectNodesTest, JointsVisualizerSoftensItsJointsAndDrawsOneQuadEach)
{
    ASSERT_NE(GWorld->CreatePhysicsWorld2D(), nullptr);
    CNode* level = MakeNode("Level");
    CPhysicsBody2DNode* a = MakeBody("A", Vector2(0.0f, 0.0f), PBT_Static, {CircleShape(0.1f)}, level);
    CPhysicsBody2DNode* b = MakeBody("B", Vector2(3.0f, 4.0f), PBT_Static, {CircleShape(0.1f)}, level);
    CPhysicsBody2DNode* c = MakeBody("C", Vector2(-2.0f, 0.0f), PBT_Static, {CircleShape(0.1f)}, level);
    // Builds a distance joint between the two given bodies, under the level.
    const auto joint = [&](const char* name, CPhysicsBody2DNode* one, CPhysicsBody2DNode* two) {
        auto* j = MakeNode<CPhysicsDistanceJoint2DNode>(name, level);
        j->m_Body1 = one;
        j->m_Body2 = two;
        return j;
    };
    CPhysicsDistanceJoint2DNode* ab = joint("AB", a, b);
    CPhysicsDistanceJoint2DNode* ac = joint("AC", a, c);
    CPhysicsDistanceJoint2DNode* cb = joint("CB", c, b);
    auto* ropes = MakeNode<CGOJointsVisualizer>("Ropes", level);
    ropes->m_Width = 0.4f;
    ropes->m_RenderPasses = TestPass::Main3D;
    Start({level});

    for (CPhysicsDistanceJoint2DNode* j : {ab, ac, cb})
    {
        // After Start every joint allows shrinking and has damping 0.5 and frequency 3.5, which
        // the visualizer sets on its joints.
        EXPECT_TRUE(j->GetAllowShrink()) << j->GetName().c_str();
        EXPECT_EQ(j->m_DampingRatio, 0.5f);
        EXPECT_EQ(j->m_FrequencyHz, 3.5f);
    }
    Tick(1);
    ASSERT_EQ(ropes->GetNumQuads(), 3u);
    // A (0, 0) to B (3, 4): A - B points along (-0.6, -0.8), across it s = (0.8, -0.6) x 0.2.
    const Vector3 s(0.16f, -0.12f, 0.0f);
    // The quad's vertices go start minus s, start plus s, end minus s, end plus s. The offset s is
    // half the 0.4 width along the normal.
    const Vector3 expected[4] = {Vector3() - s, Vector3() + s, Vector3(3.0f, 4.0f, 0.0f) - s, Vector3(3.0f, 4.0f, 0.0f) + s};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(ropes->GetVertices()[k].x, expected[k].x, 1e-5f) << k;
        EXPECT_NEAR(ropes->GetVertices()[k].y, expected[k].y, 1e-5f) << k;
    }
    const std::vector<RenderObject*>& objects = ropes->GetRenderObjects();
    ASSERT_EQ(objects.size(), 1u);
    // One render object holds all the quads at 6 indices each: 3 × 6 = 18.
    EXPECT_EQ(objects[0]->m_IndexCount, 18);

    // A joint that lost a body ends the batch: the ones after it are not drawn either.
    ac->m_Body2 = nullptr;
    Tick(1);
    EXPECT_EQ(ropes->GetNumQuads(), 1u);
    // Only AB, ahead of the broken AC, is drawn: 1 quad, 6 indices.
    EXPECT_EQ(objects[0]->m_IndexCount, 6);
    // AC gets its body back before the level is destroyed.
    ac->m_Body2 = c;
    level->Destroy();
}

// ---------------------------------------------------------------------------------------------------
// Animation controller

namespace
{
// Builds one chooser entry. The loop count defaults to 1.
ACAnimation Choice(const char* name, uint8_t weight, uint8_t loops = 1)
{
    ACAnimation entry;
    entry.m_Animation = CName(name);
    entry.m_Probability = weight;
    entry.m_Loops = loops;
    return entry;
}
}

TEST_F(EffectNodesTest, AnimControllerDrawsEntriesByTheirCumulativeWeightRanges)
{
    // Weights 2, 1, 3: P = 6, e = round(5 r) + 1 picks 1-2, 3 and 4-6.
    const std::vector<ACAnimation> entries = {Choice("idle", 2), Choice("blink", 1), Choice("sniff", 3)};
    const struct
    {
        float r;
        int entry;
    } cases[] = {{0.0f, 0}, {0.29f, 0}, {0.31f, 1}, {0.49f, 1}, {0.51f, 2}, {1.0f, 2}, {-1.0f, 0}, {NAN, 0}};
    // Example draws: r = 0.29 gives round(1.45) + 1 = 2, which is idle. r = 0.31 gives round(1.55)
    // + 1 = 3, which is blink. r = 0.51 gives round(2.55) + 1 = 4, which is sniff. A negative r
    // and NaN fall to the first entry.
    for (const auto& c : cases)
        EXPECT_EQ(CAnimControllerNode::PickEntry(entries, c.r), c.entry) << c.r;
    // Entries whose weights are all zero, and an empty list, both give -1.
    EXPECT_EQ(CAnimControllerNode::PickEntry({Choice("idle", 0), Choice("blink", 0)}, 0.5f), -1);
    EXPECT_EQ(CAnimControllerNode::PickEntry({}, 0.5f), -1);

    // Over many draws after "idle": e = 1 and 6 are half as likely as the others (rounding), so idle
    // comes 3/10 of the time, blink 2/10, sniff 5/10.
    auto* controller = CObject::CreateObject<CAnimControllerNode>();
    controller->m_AnimSets.resize(1);
    controller->m_AnimSets[0].m_Animations = entries;
    std::map<std::string, int> counts;
    constexpr int Draws = 20000;
    for (int i = 0; i < Draws; ++i)
    {
        unsigned loops = 0;
        // ChooseNext also writes out the loop count through its last argument, which this loop
        // ignores. Each draw is counted by the name it returns.
        ++counts[controller->ChooseNext("idle", GRand->RandomFloat(), loops)];
    }
    EXPECT_NEAR(counts["idle"] / double(Draws), 0.3, 0.015);
    EXPECT_NEAR(counts["blink"] / double(Draws), 0.2, 0.015);
    EXPECT_NEAR(counts["sniff"] / double(Draws), 0.5, 0.015);
    controller->Release();
}

TEST_F(EffectNodesTest, AnimControllerNeverRepeatsAnAnimationButIdle)
{
    auto* sprite = MakeNodeAt<CMotionSpriteNode>("Critter", Vector3());
    sprite->m_Animation = "idle";
    auto* controller = MakeNode<CAnimControllerNode>("Chooser", sprite);
    controller->m_AnimSets.resize(1);
    controller->m_AnimSets[0].m_Animations = {Choice("idle", 1), Choice("blink", 4), Choice("sniff", 4, 3)};
    Start({sprite});
    // The controller finds its sprite, its parent, only once the game plays.
    ASSERT_EQ(controller->GetSprite(), sprite) << "attached when the game plays";

    // Each finished event is one loop; "sniff" plays three loops once chosen.
    std::vector<std::string> plays;
    std::string playing = sprite->m_Animation;
    int loopsSeen = 0;
    for (int i = 0; i < 3000; ++i)
    {
        // Each finished event carries the current animation's name, as the sprite itself would
        // send it.
        sprite->EmitEvent(CNode::NE_AnimationFinished, &sprite->m_Animation);
        ++loopsSeen;
        // While sniff is still inside its three loops, the same play continues and nothing new is
        // recorded.
        if (sprite->m_Animation == playing && playing == "sniff" && loopsSeen < 3)
            continue;
        if (playing == "sniff")
        {
            EXPECT_EQ(loopsSeen, 3) << "sniff plays its three loops";
        }
        plays.push_back(sprite->m_Animation);
        playing = sprite->m_Animation;
        loopsSeen = 0;
    }
    std::map<std::string, int> counts;
    for (size_t i = 0; i < plays.size(); ++i)
    {
        ++counts[plays[i]];
        // No two plays in a row share a name, except idle, which may follow itself.
        if (i > 0 && plays[i] != "idle")
        {
            EXPECT_NE(plays[i], plays[i - 1]) << "play " << i;
        }
    }
    EXPECT_GT(counts["idle"], 0);
    EXPECT_GT(counts["blink"], 0);
    EXPECT_GT(counts["sniff"], 0);

    // Another node's events, or the controller gone, change nothing.
    controller->Destroy();
    Tick(1);
    const std::string before = sprite->m_Animation;
    // After the controller is destroyed and a tick has passed, a finished event leaves the
    // animation as it was.
    sprite->EmitEvent(CNode::NE_AnimationFinished, &sprite->m_Animation);
    EXPECT_EQ(sprite->m_Animation, before);
    sprite->Destroy();
}

TEST_F(EffectNodesTest, AnimControllerOnSomethingElseLogsAndDoesNothing)
{
    CLogCapture log;
    CNode* plain = MakeNode("Plain");
    auto* controller = MakeNode<CAnimControllerNode>("Chooser", plain);
    controller->m_AnimSets.resize(1);
    controller->m_AnimSets[0].m_Animations = {Choice("blink", 1)};
    Start({plain});
    EXPECT_EQ(controller->GetSprite(), nullptr);
    // A controller under a node that is no motion sprite logs the fact and keeps no sprite. The
    // event and tick below then run with nothing attached.
    EXPECT_TRUE(log.Contains("is no motion sprite"));
    const std::string name = "idle";
    plain->EmitEvent(CNode::NE_AnimationFinished, const_cast<std::string*>(&name));
    Tick(1);
    plain->Destroy();
}

// ---------------------------------------------------------------------------------------------------
// Registration

TEST_F(EffectNodesTest, EffectClassesAreRegisteredWithTheirCategoriesAndProperties)
{
    const struct
    {
        const char* name;
        const char* category;
        std::vector<const char*> properties;
    } classes[] = {
        {"CSFX_Swing", "Special FXs", {"Speed", "Range", "StartTime"}},
        {"CSFX_Chaos", "Special FXs", {"ChangeTime", "Range", "Speed"}},
        {"CSFX_Flash", "Special FXs", {"Speed", "Range"}},
        {"CSFX_Roll", "Special FXs", {"Speed", "Range", "Angle"}},
        {"CSFX_Pulse", "Special FXs", {"Speed", "Scale"}},
        {"CSFX_Wave", "Special FXs", {"Time", "Scale", "Alpha", "MoveOffset"}},
        {"CSFX_ShowHide", "Special FXs", {"State", "ShowTime", "HideTime", "FadeTime"}},
        {"CSFX_Highlight", "Special FXs", {"Speed", "Range"}},
        {"CFireworks", "Drawables", {"BlendMode", "Texture", "TextureTrail", "NumParticles"}},
        {"CLightShafts", "Drawables", {"BlendMode", "Texture", "NumRays", "Cone", "LifeTime", "TopWidth", "BottomWidth",
                                       "Length", "Falloff", "RotSpeed", "FadeLifeRatio", "StartOffset",
                                       "ColorNormalizer", "Color", "UVScroller", "UVScaler"}},
        {"CGOMagicDust", "Drawables", {}},
        {"CGOJointsVisualizer", "Game Object", {"Texture", "Width"}},
        {"CAnimControllerNode", "Logic", {"AnimSets"}},
    };
    for (const auto& c : classes)
    {
        SCOPED_TRACE(c.name);
        CClass* cls = GRTTI->FindClassByString(c.name);
        ASSERT_NE(cls, nullptr);
        EXPECT_STREQ(cls->GetCategory().c_str(), c.category);
        // The counts are compared exactly, so a class may have no local properties beyond those
        // listed. CGOMagicDust has none at all.
        EXPECT_EQ(cls->GetLocalProperties().size(), c.properties.size());
        for (const char* property : c.properties)
            EXPECT_NE(cls->FindLocalProperty(CName(property)), nullptr) << property;
    }
    for (const char* structure : {"ACAnimationSet", "ACAnimation"})
        EXPECT_NE(GRTTI->FindStruct(CName(structure)), nullptr) << structure;
    // The "MagicDust" action used above is registered as well.
    EXPECT_NE(CppActionManager::FindAction("MagicDust"), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Fireworks and light shafts

TEST_F(EffectNodesTest, FireworksBurstIntoTheirSparksAndLightShaftsKeepTheirRays)
{
    auto* fireworks = MakeNodeAt<CFireworks>("Fireworks", Vector3(0.0f, -5.0f, 0.0f));
    fireworks->m_NumParticles = 40;
    fireworks->m_RenderPasses = TestPass::Main3D;
    auto* shafts = MakeNodeAt<CLightShafts>("Shafts", Vector3(0.0f, 8.0f, 0.0f));
    shafts->m_NumRays = 6;
    shafts->m_RenderPasses = TestPass::Main3D;
    Start({fireworks, shafts});

    // One launch makes one rocket. Over 180 ticks the highest spark count seen must reach
    // NumParticles.
    fireworks->Launch();
    EXPECT_EQ(fireworks->GetNumRockets(), 1u);
    unsigned most = 0;
    for (int i = 0; i < 180; ++i)
    {
        Tick(1);
        most = std::max(most, fireworks->GetNumSparks());
    }
    EXPECT_GE(most, 40u) << "a rocket bursts into NumParticles sparks";
    // The spark limit is checked only at the end, not on every tick.
    EXPECT_LE(fireworks->GetNumSparks(), CFireworks::MaxSparks);

    EXPECT_EQ(shafts->GetNumRays(), 6u);
    const std::vector<BatchVertex>& rays = shafts->GetVertices();
    // Each ray has four vertices. The midpoint of its first two sits at the node's height, 8, and
    // its third lies more than 5 below.
    ASSERT_EQ(rays.size(), 6u * 4u);
    for (size_t i = 0; i < rays.size(); i += 4)
    {
        EXPECT_NEAR((rays[i].y + rays[i + 1].y) * 0.5f, 8.0f, 1e-4f) << "rays start at the node";
        EXPECT_LT(rays[i + 2].y, 8.0f - 5.0f) << "and fall from it";
    }
    // A long hitch neither throws sparks away nor breaks the rays.
    Tick(1, 5.0f);
    for (const BatchVertex& v : shafts->GetVertices())
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}
