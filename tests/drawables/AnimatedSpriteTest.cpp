/*
 * Tests the sprite animation definition parser and the animated sprite node that uses it.
 * CSprAnimsDef::Parse reads one element per animation, whose attributes give frame rate, pivot,
 * frame count and image names, either by pattern or by comma list. Animations that break its size
 * bounds are dropped with a log line. The AnimatedSpriteScene fixture writes small images and a
 * definition file, then creates nodes that load it and report NE_AnimationFinished. Ticking the
 * game then checks frame textures, texture reference counts, loop events, speed and failure
 * handling.
 */
#include "DrawablesTestSupport.h"

#include "drawables/AnimatedSpriteNode.h"
#include "drawables/SprAnimsDef.h"
#include "resources/Texture.h"

#include <vector>

namespace
{
using AnimatedSpriteTest = DrawablesFixture;

// Wraps the attributes in a single element and returns its image list. The list is empty when the
// parser kept no animation, and the frame count must match the list length.
std::vector<std::string> ParseImages(const std::string& attributes)
{
    CSprAnimsDef def;
    std::string text = "<a name=\"x\" " + attributes + "/>";
    EXPECT_TRUE(def.Parse(text.data(), "test"));
    if (def.m_Animations.size() != 1)
        return {};
    EXPECT_EQ(def.m_Animations[0]->m_FrameCount, def.m_Animations[0]->m_Images.size());
    return def.m_Animations[0]->m_Images;
}

TEST(SprAnimsDefParse, ImagesFromPatternsListsAndToAndFro)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* attributes;
        Names expected;
    };
    // Only a pattern with a single integer conversion is expanded, numbering frames from 1. Other
    // patterns, such as %s%n or two %d, are copied literally for each frame, and %% becomes %.
    // toandfro, whatever its value, appends the frames back down without either end, so 1, 2, 3
    // becomes 1, 2, 3, 2. A comma list sets its own count, overriding frames="9".
    const Case cases[] = {
        {"images=\"bird%02d\" frames=\"3\"", {"bird01", "bird02", "bird03"}},
        {"images=\"bird%d\" frames=\"3\" toandfro=\"\"", {"bird1", "bird2", "bird3", "bird2"}},
        {"images=\"a,b,c\" frames=\"9\" toandfro=\"1\"", {"a", "b", "c", "b"}},
        {"images=\"a,b\" toandfro=\"1\"", {"a", "b"}},
        {"images=\"one%d\" frames=\"1\" toandfro=\"1\"", {"one1"}},
        {"images=\"x%d\"", {}},                                       // no frames attribute: none
        {"images=\"x%d\" frames=\"-4\"", {}},
        {"images=\"bad%s%n\" frames=\"2\"", {"bad%s%n", "bad%s%n"}},  // never handed to printf
        {"images=\"two%d%d\" frames=\"1\"", {"two%d%d"}},
        {"images=\"p%%%d\" frames=\"1\"", {"p%1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseImages(c.attributes), c.expected) << c.attributes;
}

TEST(SprAnimsDefParse, DefinitionsThatAskForTooMuchAreLeftOutWithALogLine)
{
    // One above the per-animation bound, which must be refused.
    const std::string tooManyFrames = std::to_string(CSprAnimsDef::kMaxFramesPerAnimation + 1);
    const std::string maxFrames = std::to_string(CSprAnimsDef::kMaxFramesPerAnimation);
    std::string longList = "a";
    for (unsigned i = 0; i < CSprAnimsDef::kMaxFramesPerAnimation; ++i)
        longList += ",a";
    // Enough full-size animations to pass the file's total.
    std::string manyAnimations;
    // Builds kMaxFramesPerDefinition / kMaxFramesPerAnimation + 1 full-size animations, so the
    // last one pushes the total past the definition bound and is dropped.
    for (unsigned i = 0; i <= CSprAnimsDef::kMaxFramesPerDefinition / CSprAnimsDef::kMaxFramesPerAnimation; ++i)
        manyAnimations += "<a name=\"big" + std::to_string(i) + "\" frames=\"" + maxFrames + "\" images=\"f%d\"/>";
    struct SCase
    {
        const char* m_Name;
        std::string m_Text;
        // Animations kept, and the log line that says why the others were not.
        size_t m_Kept;
        const char* m_Log;
    };
    // A refused element is dropped while the others remain, as in the first case where only the
    // 2-frame element survives. The last case uses the largest allowed frame count with
    // 128-character names and must log nothing.
    const SCase cases[] = {
        {"16-bit frame count", "<a name=\"x\" frames=\"65535\" images=\"f%d\"/><b name=\"y\" frames=\"2\" images=\"g%d\"/>",
         1, "65535 frames, more than"},
        {"one over the frame bound", "<a name=\"x\" frames=\"" + tooManyFrames + "\" images=\"f%d\"/>", 0, "more than"},
        {"frame count past int", "<a name=\"x\" frames=\"99999999999\" images=\"f%d\"/>", 0, "more than"},
        {"wide pattern", "<a name=\"x\" frames=\"65535\" images=\"%0500d\"/>", 0, "more than"},
        {"wide pattern, few frames", "<a name=\"x\" frames=\"3\" images=\"%0500d\"/>", 0, "characters, more than"},
        {"long plain name", "<a name=\"x\" frames=\"2\" images=\"" + std::string(300, 'n') + "\"/>", 0,
         "characters, more than"},
        {"long image list", "<a name=\"x\" images=\"" + longList + "\"/>", 0, "images, more than"},
        {"too many frames in all", manyAnimations, CSprAnimsDef::kMaxFramesPerDefinition / CSprAnimsDef::kMaxFramesPerAnimation,
         "frames in all"},
        {"widest allowed pattern", "<a name=\"x\" frames=\"" + maxFrames + "\" images=\"%0128d\" toandfro=\"1\"/>", 1,
         nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        CLogCapture log;
        CSprAnimsDef def;
        // Parse takes a writable char buffer, so the text is copied out of the const case first.
        std::string text = c.m_Text;
        EXPECT_TRUE(def.Parse(text.data(), "test"));
        EXPECT_EQ(def.m_Animations.size(), c.m_Kept);
        size_t frames = 0;
        for (const CSprAnimation* animation : def.m_Animations)
        {
            EXPECT_EQ(animation->m_FrameCount, animation->m_Images.size());
            frames += animation->m_Images.size();
            for (const std::string& image : animation->m_Images)
                ASSERT_LE(image.size(), CSprAnimsDef::kMaxImageNameLength);
        }
        EXPECT_LE(frames, CSprAnimsDef::kMaxFramesPerDefinition);
        if (c.m_Log)
            EXPECT_TRUE(log.Contains(c.m_Log)) << (log.Lines().empty() ? "no log" : log.Lines().back());
        else
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    }
}

TEST(SprAnimsDefParse, AttributesAndMalformedText)
{
    CSprAnimsDef def;
    std::string text = "<fly name=\"fly\" fps=\"12\" frames=\"2\" cx=\"3.5\" cy=\"-2\" images=\"f%d\"/>"
                       "<walk name=\"walk\"/>";
    ASSERT_TRUE(def.Parse(text.data(), "test"));
    ASSERT_EQ(def.m_Animations.size(), 2u);
    EXPECT_EQ(def.m_Animations[0]->m_Name, CName("fly"));
    EXPECT_EQ(def.m_Animations[0]->m_Fps, 12);
    EXPECT_FLOAT_EQ(def.m_Animations[0]->m_PivotX, 3.5f);
    EXPECT_FLOAT_EQ(def.m_Animations[0]->m_PivotY, -2.0f);
    EXPECT_EQ(def.m_Animations[1]->m_FrameCount, 0) << "missing attributes count as 0";

    CSprAnimsDef broken;
    // The element is never closed, and Parse reports this by returning false.
    std::string bad = "<fly name=\"fly\" images=\"f%d\"";
    EXPECT_FALSE(broken.Parse(bad.data(), "test"));
}

class AnimatedSpriteScene : public DrawablesFixture
{
protected:
    // Writes 16 by 8 images and one definition holding three animations. fly spans three pattern
    // frames with pivot (4, 2), still has a single frame, and gap names one image with no file.
    void SetUp() override
    {
        DrawablesFixture::SetUp();
        for (const char* name : {"bird1", "bird2", "bird3", "still1"})
            WritePng(name, 16, 8);
        WriteData("definitions/bird.aspr",
                  "<anim name=\"fly\" fps=\"10\" frames=\"3\" cx=\"4\" cy=\"2\" images=\"bird%d\"/>"
                  "<anim name=\"still\" fps=\"10\" frames=\"1\" images=\"still%d\"/>"
                  "<anim name=\"gap\" fps=\"10\" images=\"bird1,missing\"/>");
    }

    CAnimatedSpriteNode* MakeBird(const char* animation)
    {
        auto* bird = CObject::CreateObject<CAnimatedSpriteNode>();
        bird->m_Name = CName("Bird");
        bird->m_RenderPasses = TestPass::Back2D;
        bird->m_Definition = "bird";
        bird->m_Animation = animation;
        bird->CreateTransform();
        // Loop-end events reach OnEvent, which records them in m_Events.
        bird->GetEventListener(CNode::NE_AnimationFinished)->Connect(this, &AnimatedSpriteScene::OnEvent);
        Add(bird);
        return bird;
    }

    void OnEvent(CNode* node, unsigned char event, void* payload)
    {
        // The payload is read as a std::string holding the animation's name, which is what the
        // expected event lists compare against.
        m_Events.push_back(*static_cast<const std::string*>(payload));
    }

    std::vector<std::string> m_Events;
};

TEST_F(AnimatedSpriteScene, FramesShowTheirTexturesAroundThePivot)
{
    CAnimatedSpriteNode* bird = MakeBird("fly");
    ASSERT_NE(bird->GetCurrentAnimation(), nullptr);
    const RenderObject* object = bird->GetRenderObjects().front();
    EXPECT_EQ(object->m_Texture, bird->GetCurrentAnimation()->m_Textures[0]);
    EXPECT_EQ(object->m_Count, 4);
    // With the pivot at (4, 2), a 16 by 8 image spans x from -4 to 12 and y from -2 to 6.
    EXPECT_FLOAT_EQ(bird->GetLocalBounds().Min.x, -4.0f) << "the pivot sits at the node's origin";
    EXPECT_FLOAT_EQ(bird->GetLocalBounds().Min.y, -2.0f);
    EXPECT_FLOAT_EQ(bird->GetLocalBounds().Max.x, 12.0f);
    // Each texture has exactly one reference here, so the switch below can show the count falling
    // to 0.
    for (CTexture* texture : bird->GetCurrentAnimation()->m_Textures)
        EXPECT_EQ(texture->GetRefCount(), 1u);

    m_Game->OnPlay(false);
    // At 10 frames a second, 0.15 s advances 1.5 frames, and the whole part, 1, picks the second
    // texture.
    Tick(0.15f);
    EXPECT_EQ(bird->GetRenderObjects().front()->m_Texture, bird->GetCurrentAnimation()->m_Textures[1]);

    std::vector<CTexture*> textures = bird->GetCurrentAnimation()->m_Textures;
    bird->SetAnimation("still");
    for (CTexture* texture : textures)
        EXPECT_EQ(texture->GetRefCount(), 0u) << "the previous animation's textures are let go";
}

TEST_F(AnimatedSpriteScene, LoopEndEmitsEventFourAndMayDestroy)
{
    CAnimatedSpriteNode* bird = MakeBird("fly");
    m_Game->OnPlay(false);
    for (int i = 0; i < 6; ++i)
        Tick(0.1f); // ten frames a second, three frames: one loop ends in the third tick
    // Six ticks of 0.1 s cover two loops of three frames, giving two events named after the
    // animation.
    EXPECT_EQ(m_Events, std::vector<std::string>({"fly", "fly"}));

    bird->SetDestroyAtEnd(true);
    // 0.35 s is 3.5 frames, enough to pass one more loop end, whose event still arrives with
    // destroy-at-end set.
    Tick(0.35f);
    EXPECT_EQ(m_Events.size(), 3u);
}

TEST_F(AnimatedSpriteScene, OneFrameAnimationNeverEmitsEventFour)
{
    MakeBird("still");
    m_Game->OnPlay(false);
    for (int i = 0; i < 20; ++i)
        Tick(0.25f);
    EXPECT_TRUE(m_Events.empty());
}

TEST_F(AnimatedSpriteScene, SameAnimationDoesNotRestart)
{
    CAnimatedSpriteNode* bird = MakeBird("fly");
    m_Game->OnPlay(false);
    Tick(0.15f);
    // 0.15 s at 10 fps puts the node at frame 1.5. Asking again for the running animation keeps
    // that frame, while setting a definition returns to frame 0 even under the same name.
    ASSERT_FLOAT_EQ(bird->GetCurrentFrame(), 1.5f);
    bird->SetAnimation("fly");
    EXPECT_FLOAT_EQ(bird->GetCurrentFrame(), 1.5f);
    bird->SetDefinition("bird");
    EXPECT_FLOAT_EQ(bird->GetCurrentFrame(), 0.0f) << "a new definition starts from the first frame";
}

TEST_F(AnimatedSpriteScene, MissingDefinitionOrImageDrawsNothing)
{
    CAnimatedSpriteNode* bird = MakeBird("fly");
    bird->SetDefinition("nowhere");
    // A definition name is looked up as definitions/<name>.aspr. A failed open is logged and
    // leaves no current animation, and the one drawn object has a count of 0.
    EXPECT_TRUE(m_Log.Contains("definitions/nowhere.aspr' cannot be opened"));
    EXPECT_EQ(bird->GetCurrentAnimation(), nullptr);
    EXPECT_EQ(bird->GetRenderObjects().front()->m_Count, 0);
    EXPECT_EQ(CSprAnimsDef::s_Cache.count("nowhere"), 0u) << "a missing file is not cached";
    m_Game->OnPlay(false);
    Tick(1.0f);

    bird->SetDefinition("bird");
    // gap lists bird1 and a file that was never written, so its second frame has no texture.
    bird->SetAnimation("gap");
    ASSERT_NE(bird->GetCurrentAnimation(), nullptr);
    Tick(0.15f); // frame 1 has no picture
    EXPECT_EQ(bird->GetRenderObjects().front()->m_Count, 0);
    EXPECT_FALSE(bird->HasAnimation("nothing"));
    EXPECT_TRUE(bird->HasAnimation("fly"));

    // An unclosed element makes Parse fail, and the node is left with no current animation rather
    // than the previous one.
    WriteData("definitions/broken.aspr", "<anim name=\"fly\"");
    bird->SetDefinition("broken");
    EXPECT_EQ(bird->GetCurrentAnimation(), nullptr);
}

TEST_F(AnimatedSpriteScene, BackwardSpeedWrapsWithinTheFrames)
{
    CAnimatedSpriteNode* bird = MakeBird("fly");
    m_Game->OnPlay(false);
    // A negative speed runs the frames backwards. Each 0.13 s tick moves 1.3 frames, and the frame
    // must wrap to stay within [0, 3).
    bird->SetAnimationSpeed(-1.0f);
    for (int i = 0; i < 7; ++i)
    {
        Tick(0.13f);
        EXPECT_GE(bird->GetCurrentFrame(), 0.0f);
        EXPECT_LT(bird->GetCurrentFrame(), 3.0f);
    }
}
} // namespace
