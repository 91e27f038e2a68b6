// Actions that reach other layers through the seams of ActionTargets.h (drawables, sprites, text,
// audio, physics, effects), templates and script sections.
#include "LogicTestSupport.h"

#include "core/math/MathUtils.h"

namespace
{
using NodeActionsTest = LogicFixture;

bool SameColor(const Color& a, const Color& b)
{
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f && std::fabs(a.b - b.b) < 1e-4f &&
           std::fabs(a.a - b.a) < 1e-4f;
}
} // namespace

// The first Tick starts the action and each later Tick advances it by a quarter of its 0.5 s, so
// the pulse is at its half after three ticks, at three quarters after four, and over after five.
TEST_F(NodeActionsTest, TintPulsesAlphaAndRestoresWhite)
{
    CNode* sprite = Make("Sprite");
    m_Targets.m_Drawables.insert(sprite);
    sprite->Show(false);
    // The fields are the target handle, red, green, blue and alpha as bytes, then the duration in
    // seconds; 255 becomes 1.0.
    Run({"Tint:" + H(sprite) + ",255,0,0,255,0.5"});
    Tick();
    // The sprite was hidden beforehand, so the action itself shows it on its first tick.
    EXPECT_TRUE(sprite->IsShown());
    EXPECT_EQ(m_Targets.m_Blend[sprite], ActionBlend::Tint);
    EXPECT_TRUE(SameColor(m_Targets.m_Colors[sprite], Color(1, 0, 0, 1)));
    Ticks(2); // halfway: the pulse is at its height
    EXPECT_NEAR(m_Targets.m_Colors[sprite].a, 1.0f, 1e-4f);
    Tick();
    // Alpha follows sin(pi * fraction): at fraction 0.75 this is sin(0.75 pi), about 0.707, on the
    // way back down from 1.
    EXPECT_NEAR(m_Targets.m_Colors[sprite].a, std::sin(MathUtils::Pi * 0.75f), 1e-4f);
    Tick();
    // Once the duration is over, the colour is set to opaque white and the blend goes back to
    // Alpha, whatever tint was given.
    EXPECT_TRUE(SameColor(m_Targets.m_Colors[sprite], Color(1, 1, 1, 1)));
    EXPECT_EQ(m_Targets.m_Blend[sprite], ActionBlend::Alpha);
}

TEST_F(NodeActionsTest, ColorSetsAtOnceOrMovesBetweenTwoColours)
{
    CNode* sprite = Make("Sprite");
    m_Targets.m_Drawables.insert(sprite);
    // Bytes are divided by 255, so 51 gives 0.2; SameColor is used because that division is not
    // exact in floats.
    RunNow({"Color:" + H(sprite) + ",255,0,51,255"});
    EXPECT_TRUE(SameColor(m_Targets.m_Colors[sprite], Color(1, 0, 0.2f, 1)));
    RunNow({"Color:" + H(sprite) + ",-1,0,0,0"});
    EXPECT_TRUE(SameColor(m_Targets.m_Colors[sprite], Color(1, 0, 0.2f, 1))) << "r < 0 keeps the colour";

    sprite->Show(false);
    // Ten fields: a start colour whose r < 0 means "start from the current colour" (1, 0, 0.2, 1),
    // a target colour (0, 0, 0, 0), and a 0.5 s duration.
    Run({"Color:" + H(sprite) + ",-1,0,0,0,0,0,0,0,0.5"});
    Tick();
    EXPECT_TRUE(sprite->IsShown());
    Ticks(2);
    // At the half, each channel is the midpoint of start and target: (1+0)/2, 0, (0.2+0)/2 and
    // (1+0)/2 give (0.5, 0, 0.1, 0.5).
    EXPECT_TRUE(SameColor(m_Targets.m_Colors[sprite], Color(0.5f, 0, 0.1f, 0.5f)));
    Ticks(2);
    EXPECT_TRUE(SameColor(m_Targets.m_Colors[sprite], Color(0, 0, 0, 0)));
}

TEST_F(NodeActionsTest, SpritesTextAndStatesGoThroughTheirSeams)
{
    CNode* sprite = Make("Sprite");
    CNode* motion = Make("Motion");
    CNode* animated = Make("Animated");
    CNode* text = Make("Text");
    m_Targets.m_Sprites.insert(sprite);
    m_Targets.m_MotionSprites.insert(motion);
    m_Targets.m_AnimatedSprites.insert(animated);
    m_Targets.m_Texts.insert(text);
    const std::string m = H(motion);
    // SetAnim's third field is the loop count. SetAnimIfIdle runs while the motion sprite plays
    // "walk", so it has no effect. SetText takes everything after the handle, commas included.
    RunNow({"SetTexture:" + H(sprite) + ",bark", "SetAnimDef:" + H(animated) + ",bird", "SetAnim:" + m + ",walk,2",
            "SetAnimSpeed:" + m + ",1.5", "SetAnimIfIdle:" + m + ",jump", "SetText:" + H(text) + ",Score: 1,000, well done"});
    EXPECT_EQ(m_Targets.m_Textures[sprite], "bark");
    EXPECT_EQ(m_Targets.m_Definitions[animated], "bird");
    EXPECT_EQ(m_Targets.m_Animation[motion], "walk") << "not idle: SetAnimIfIdle left it";
    EXPECT_EQ(m_Targets.m_Loops[motion], 2);
    EXPECT_FLOAT_EQ(m_Targets.m_AnimSpeed[motion], 1.5f);
    EXPECT_EQ(m_Targets.m_Texts2[text], "Score: 1,000, well done") << "commas belong to the text";

    // After SetAnim switches to "idle", SetAnimIfIdle does take effect. Neither command gives a
    // loop count, so the loops go back to 0.
    RunNow({"SetAnim:" + m + ",idle", "SetAnimIfIdle:" + m + ",jump"});
    EXPECT_EQ(m_Targets.m_Animation[motion], "jump");
    EXPECT_EQ(m_Targets.m_Loops[motion], 0) << "loops default to 0";
}

TEST_F(NodeActionsTest, SoundsMusicAndLoopsThatEndWithTheirRunner)
{
    RunNow({"Sound:ding", "Sound:ding,50", "Music:forest", "Music:jingle,false"});
    ASSERT_EQ(m_Targets.m_Sounds.size(), 2u);
    // Without a volume field the sound is recorded with a negative volume; a given volume is a
    // percentage, so 50 is stored as 0.5.
    EXPECT_LT(m_Targets.m_Sounds[0].second, 0.0f) << "no volume: the sample's own";
    EXPECT_FLOAT_EQ(m_Targets.m_Sounds[1].second, 0.5f);
    // Music's second field defaults to true when left out, and "false" is passed through as false.
    EXPECT_EQ(m_Targets.m_Music, (std::vector<std::pair<std::string, bool>>{{"forest", true}, {"jingle", false}}));

    m_Targets.m_Sounds.clear();
    // 200 picks from three names expect about 66 of each, so the floor of 20 for "c" leaves a wide
    // margin against a chance failure.
    for (int i = 0; i < 200; ++i)
        RunNow({"SoundRand:a,b,c"});
    std::map<std::string, int> counts;
    for (const auto& sound : m_Targets.m_Sounds)
        ++counts[sound.first];
    EXPECT_EQ(counts.size(), 3u) << "every name can come up";
    EXPECT_GT(counts["c"], 20);

    // Each SoundLoop makes a child of the runner named "SL:" plus the sound name. "wind,stop"
    // after the 0.25 s wait removes that child and leaves "rain" as it was.
    CActionNode* runner = Run({"SoundLoop:wind", "SoundLoop:rain", "Wait:0.25", "SoundLoop:wind,stop", "Wait:10"});
    Tick();
    EXPECT_EQ(m_Targets.m_LoopsMade, (std::vector<std::string>{"wind", "rain"}));
    ASSERT_NE(runner->FindChildByName("SL:wind"), nullptr);
    CNode* rain = runner->FindChildByName("SL:rain");
    ASSERT_NE(rain, nullptr);
    Ticks(3);
    EXPECT_EQ(runner->FindChildByName("SL:wind"), nullptr);
    EXPECT_EQ(runner->FindChildByName("SL:rain"), rain);
    // Destroying the runner while it is still waiting must leave no live runner after the next
    // tick.
    runner->Destroy();
    Tick();
    EXPECT_EQ(LiveRunners(), 0u);
}

TEST_F(NodeActionsTest, BodiesMoveAsKinematicBodiesWithoutWritingTheTransform)
{
    CNode* body = MakeAt("Body", {0, 0, 0});
    m_Targets.m_Bodies.insert(body);
    // On a body, MoveTo sets the body kinematic (type 2) with velocity = offset / duration: (4, 2)
    // / 0.5 gives (8, 4).
    Run({"MoveTo:" + H(body) + ",4,2,0,0.5"});
    Tick();
    EXPECT_EQ(m_Targets.m_BodyType[body], 2);
    EXPECT_FLOAT_EQ(m_Targets.m_Velocity[body].x, 8.0f);
    EXPECT_FLOAT_EQ(m_Targets.m_Velocity[body].y, 4.0f);
    Ticks(3);
    // Three more ticks leave the action short of its end, and until the end no body position has
    // been written.
    EXPECT_EQ(m_Targets.m_BodyPosition.count(body), 0u);
    Tick();
    // On the fifth tick the body is placed exactly on the target, and its velocity is set back to
    // zero.
    EXPECT_EQ(m_Targets.m_BodyPosition[body], Vector3(4, 2, 0));
    EXPECT_EQ(body->GetTransform()->GetPosition(), Vector3(0, 0, 0)) << "the body moves the node, not the action";
    EXPECT_FLOAT_EQ(m_Targets.m_Velocity[body].x, 0.0f) << "stopped at the target";

    body->GetTransform()->SetRotation(Vector3(0, 0, 350));
    // From 350 to 10 degrees the short way is +20 degrees, not -340, so the angular velocity is
    // DegToRad(20) / 0.5 rad/s.
    Run({"Rotate:" + H(body) + ",0,0,10,0.5"});
    Tick();
    EXPECT_NEAR(m_Targets.m_AngularVelocity[body], MathUtils::DegToRad(20.0f) / 0.5f, 1e-4f) << "the short way round";
    Ticks(4);
    // At the end the rotation is written to the body as the target in degrees, 10, and not as 370.
    EXPECT_FLOAT_EQ(m_Targets.m_BodyRotation[body], 10.0f);

    // Offsets take the body path only once the body exists.
    CNode* unborn = MakeAt("Unborn", {});
    m_Targets.m_Bodies.insert(unborn);
    m_Targets.m_NoBodyYet.insert(unborn);
    // With no body yet, the offset moves the transform over the duration: x goes from 0 to 4, and
    // no body type is ever set.
    Run({"MoveByOffset:" + H(unborn) + ",4,0,0,0.5"});
    Ticks(5);
    EXPECT_EQ(m_Targets.m_BodyType.count(unborn), 0u);
    EXPECT_FLOAT_EQ(unborn->GetTransform()->GetPosition().x, 4.0f);

    // These three commands act on the body at once, each through its own seam, in the order given.
    RunNow({"Velocity:" + H(body) + ",3,-1", "SetBodyType:" + H(body) + ",0", "DestroyBody:" + H(body)});
    EXPECT_FLOAT_EQ(m_Targets.m_Velocity[body].y, -1.0f);
    EXPECT_EQ(m_Targets.m_BodyType[body], 0);
    EXPECT_EQ(m_Targets.m_DestroyedBodies, (std::vector<CNode*>{body}));
}

TEST_F(NodeActionsTest, MoveToPointHeadsForAControlPoint)
{
    CNode* node = MakeAt("Node", {});
    CNode* path = Make("Path");
    m_Targets.m_Points[path] = {Vector3(1, 1, 0), Vector3(4, 0, 0)};
    // The fields are the mover, the path node, a control point index (1 is (4, 0, 0)) and a
    // duration; after three ticks it is halfway, at x = 2.
    Run({"MoveToPoint:" + H(node) + "," + H(path) + ",1,0.5"});
    Ticks(3);
    EXPECT_FLOAT_EQ(node->GetTransform()->GetPosition().x, 2.0f);
    Ticks(2);
    EXPECT_EQ(node->GetTransform()->GetPosition(), Vector3(4, 0, 0));
    // A zero duration jumps straight to the point, here index 0 at (1, 1, 0).
    RunNow({"MoveToPoint:" + H(node) + "," + H(path) + ",0,0"});
    EXPECT_EQ(node->GetTransform()->GetPosition(), Vector3(1, 1, 0));
}

TEST_F(NodeActionsTest, TemplatesAppearAtTheOwnerOrTheGivenPlace)
{
    CNode* prototype = MakeAt("Puff", {9, 9, 9});
    // The prototype is registered as "puff" and then destroyed; instances are made from the
    // registered template.
    World()->PrepareDynamicTemplate(prototype, "puff");
    prototype->Destroy();
    CNode* content = Make("Content");
    World()->SetContentParent(content);
    CNode* owner = MakeAt("Owner", {3, 4, 0});

    // "Puff" and "puff" both find the template. With no coordinates the instance takes the owner's
    // position; with three it takes those. Instances go under the content parent.
    RunNow({"Template:Puff"}, owner);
    RunNow({"Template:puff,1,2,3"}, owner);
    ASSERT_EQ(content->GetNumChildren(), 2u);
    EXPECT_EQ(content->GetChild(0)->GetTransform()->GetPosition(), Vector3(3, 4, 0));
    EXPECT_EQ(content->GetChild(1)->GetTransform()->GetPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(content->GetChild(0)->HasFlag(CNode::NF_Dynamic));

    // A fifth field makes a particle effect stop emitting after that long.
    struct SMarkParticles : IActionEffects
    {
        // Treats any node made from a template as a particle effect and records the arguments of
        // EmitForTime. The starting values -1 and true show whether the call came.
        bool IsParticleEffect(CNode* node) override { return node->GetTemplate() != nullptr; }
        void EmitForTime(CNode* node, float seconds, bool destroy) override { m_Seconds = seconds, m_Destroy = destroy; }
        float m_Seconds = -1.0f;
        bool m_Destroy = true;
    } effects;
    InstallActionEffects(&effects);
    RunNow({"Template:puff,0,0,0,1.5"});
    // The fixture's targets are put back before the local effects object goes out of scope at the
    // end of the test.
    InstallActionEffects(&m_Targets);
    EXPECT_FLOAT_EQ(effects.m_Seconds, 1.5f);
    EXPECT_FALSE(effects.m_Destroy);
    Tick();
}

TEST_F(NodeActionsTest, EventRunsAScriptSectionOfTheOwnerOrANamedNode)
{
    CLogicProbe* probe = Probe("Probe");
    CNode* owner = Make("Owner");
    // "Event:NEXT" runs a section of the owner's own script; "Event:xLamp,LIGHT" runs the LIGHT
    // section of the node named by its first field.
    owner->m_QuillScript = "[GO]\nEvent:NEXT\nEvent:xLamp,LIGHT\n[NEXT]\nMsg:Next\n";
    CNode* lamp = Make("Lamp");
    lamp->m_QuillScript = "[LIGHT]\nMsg:Light\n";
    owner->ExecuteQuillScript("GO", nullptr, true);
    Ticks(3);
    std::vector<std::string> heard;
    for (const std::string& message : probe->m_Messages)
        heard.push_back(message.substr(0, message.find('=')));
    EXPECT_EQ(heard, (std::vector<std::string>{"Next", "Light"}));
}

TEST_F(NodeActionsTest, DestroyDetachesEffectsWhenAskedAndReachesTheOwner)
{
    CNode* content = Make("Content");
    World()->SetContentParent(content);
    CNode* node = Make("Node");
    CNode* holder = Make("Holder", node);
    CNode* sparks = Make("Sparks", holder);
    CNode* trail = Make("Trail", node);
    m_Targets.m_Particles.insert(sparks);
    m_Targets.m_Trails.insert(trail);
    Tick();
    // With "true", particle effects and trails below the node, at any depth, are moved to the
    // content parent before the node is marked. Particles are told to emit for 0 s and then
    // destroy themselves.
    RunNow({"Destroy:" + H(node) + ",true"});
    EXPECT_TRUE(node->IsMarkedToDestroy());
    EXPECT_EQ(sparks->GetParent(), content);
    EXPECT_EQ(trail->GetParent(), content);
    EXPECT_EQ(m_Targets.m_Emits[sparks], std::make_pair(0.0f, true));
    EXPECT_EQ(m_Targets.m_DetachedTrails, (std::vector<CNode*>{trail}));
    Tick();
    EXPECT_FALSE(sparks->IsMarkedToDestroy()) << "the effect outlives the node";

    CNode* owner = Make("Owner", content);
    // "@" names the action's owner, so the command destroys the node that ran it.
    RunNow({"Destroy:@"}, owner);
    EXPECT_TRUE(owner->IsMarkedToDestroy());
    Tick();
}
