// The story as the data build makes it (data/scenes/story_*.zip), played at a fixed step with the real
// action language: the opening runs its three pictures and hands over to the level menu, the ending runs
// its one and goes back to the main menu, "Next" (pressed through the input queue) skips at once, and
// Esc leaves. The menus may not exist yet: the story only has to ask for them by name and log it.
#include "tests/game/BuiltDataTest.h"

#include "files/FileManager.h"
#include "game/story/GOStory.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "render/RenderRegistration.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/World.h"
#include "tests/support/FakeRenderServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float Step = 1.0f / 60.0f;

// Captions, sounds and music the story asks for.
class CStoryRecorder : public IActionAudio, public IActionText
{
public:
    void PlaySound(const std::string& name, float volume) override { m_Sounds.push_back(name); }
    void PlayMusic(const std::string& name, bool loop) override { m_Music.push_back(name); }
    bool SetText(CNode* node, const std::string& text) override
    {
        if (!text.empty())
            m_Captions.push_back(text);
        return true;
    }

    std::vector<std::string> m_Sounds, m_Music, m_Captions;
};

class StoryTest : public BuiltDataTest
{
protected:
    void SetUp() override
    {
        if (!StartBuiltData("story_main", false))
            GTEST_SKIP() << "the story scenes are not built";
        InstallActionAudio(&m_Recorder);
        InstallActionText(&m_Recorder);
    }
    void TearDown() override
    {
        StopBuiltData();
        InstallActionAudio(nullptr);
        InstallActionText(nullptr);
    }

    // The story scene loaded and playing, in its opening (1) or closing (4) part.
    CGOStory* Start(short part)
    {
        GGameData->m_StoryPart = part;
        m_Game->m_Playing = true;
        GWorld->CacheTemplates();
        // As the world changes scenes: loaded, then played once.
        m_Game->m_Loading = true;
        GWorld->Load("story_main");
        m_Game->m_Loading = false;
        m_Game->OnPlay(false);
        m_Story = Cast<CGOStory>(GWorld->GetRootNode()->FindChildByName("Story"));
        return m_Story;
    }
    // Stops early once the story leaves: the world acts on the change a few frames later, and the story
    // goes with the scene.
    void Tick(float seconds)
    {
        for (float t = 0.0f; t < seconds - Step / 2.0f && (!m_Story || m_Story->GetLeavingFor().empty()); t += Step)
            RunFrame(*m_Game, Step, m_Input.get());
    }
    // Runs until the story leaves (or `limit` seconds), noting every picture shown on the way.
    std::string PlayOut(float limit)
    {
        for (float t = 0.0f; t < limit && m_Story->GetLeavingFor().empty(); t += Step)
        {
            if (m_Shown.empty() || m_Shown.back() != m_Story->GetSceneIndex())
                m_Shown.push_back(m_Story->GetSceneIndex());
            RunFrame(*m_Game, Step, m_Input.get());
            CNode* text = GWorld->GetRootNode()->FindChildByName("Text");
            if (text && text->IsShown() && !m_Recorder.m_Captions.empty())
            {
                float& most = m_MostShown[m_Recorder.m_Captions.back()];
                most = std::max(most, text->GetTransparency());
            }
        }
        return m_Story->GetLeavingFor();
    }
    // A click on "Next" where the GUI pass shows it.
    void PressNext()
    {
        const Vector3 at(930.0f, 744.0f, 0.0f);
        GInput->m_MousePos = at;
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Press, at));
        Tick(Step);
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Release, at));
        Tick(Step);
    }
    bool Heard(const char* sound) const
    {
        return std::find(m_Recorder.m_Sounds.begin(), m_Recorder.m_Sounds.end(), sound) != m_Recorder.m_Sounds.end();
    }

    CFakeRenderServices m_Render;
    CLogCapture m_Log;
    CStoryRecorder m_Recorder;
    CGOStory* m_Story = nullptr;
    std::vector<int> m_Shown;
    // How opaque each caption got while it was the caption.
    std::map<std::string, float> m_MostShown;
};
} // namespace

TEST_F(StoryTest, TheOpeningTellsThreePicturesAndHandsOverToTheLevelMenu)
{
    ASSERT_NE(Start(1), nullptr);
    EXPECT_EQ(PlayOut(120.0f), "menu_levels");
    EXPECT_EQ(m_Shown, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m_Recorder.m_Music, std::vector<std::string>{"wizard"});
    // One opening line, the wizard's three, the animals' four.
    EXPECT_EQ(m_Recorder.m_Captions.size(), 8u);
    for (const std::string& caption : m_Recorder.m_Captions)
    {
        EXPECT_LE(std::count(caption.begin(), caption.end(), '|'), 1) << "at most two lines: " << caption;
        // A caption faded in while the last one still fades out ends hidden.
        EXPECT_EQ(m_MostShown[caption], 1.0f) << "never fully shown: " << caption;
    }
    EXPECT_TRUE(Heard("sniff1"));
    EXPECT_TRUE(Heard("sniff2"));
    // The level menu is not part of this build's data: asked for by name and logged, not a crash.
    EXPECT_TRUE(m_Log.Contains("Story: leaving for scene 'menu_levels'"));
    m_Story = nullptr;
    Tick(1.0f);
    EXPECT_TRUE(m_Log.Contains("menu_levels")) << "the world names the scene it could not open";
}

TEST_F(StoryTest, TheEndingThanksCheersAndGoesBackToTheMenu)
{
    ASSERT_NE(Start(4), nullptr);
    EXPECT_EQ(PlayOut(60.0f), "menu_main_pc");
    EXPECT_EQ(m_Shown, std::vector<int>{4});
    ASSERT_EQ(m_Recorder.m_Captions.size(), 4u);
    EXPECT_EQ(m_Recorder.m_Captions.back(), "To be continued...");
    for (const std::string& caption : m_Recorder.m_Captions)
        EXPECT_EQ(m_MostShown[caption], 1.0f) << "never fully shown: " << caption;
    EXPECT_TRUE(Heard("applause"));
}

// "Next" moves on at once, a second press within the cooldown counts once, and on the last picture of a
// part it ends that part the way its script would.
struct SNextCase
{
    short part;
    int presses;
    const char* leavingFor; // after the presses, or empty while it still tells
    int sceneAfter;
};

class StoryNextTest : public StoryTest, public testing::WithParamInterface<SNextCase>
{
};

TEST_P(StoryNextTest, NextSkipsAtOnceAndEndsThePartOnItsLastPicture)
{
    const SNextCase& c = GetParam();
    ASSERT_NE(Start(c.part), nullptr);
    Tick(1.0f); // mid-caption
    for (int i = 0; i < c.presses; ++i)
    {
        PressNext();
        PressNext(); // inside the cooldown or the cover's fade: ignored
        Tick(0.6f);
    }
    EXPECT_EQ(m_Story->GetLeavingFor(), c.leavingFor);
    EXPECT_EQ(m_Story->GetSceneIndex(), c.sceneAfter);
    EXPECT_EQ(GWorld->GetPendingSceneName(), c.leavingFor);
}

INSTANTIATE_TEST_SUITE_P(Presses, StoryNextTest,
                         testing::Values(SNextCase{1, 1, "", 2}, SNextCase{1, 2, "", 3},
                                         SNextCase{1, 3, "menu_levels", 3}, SNextCase{4, 1, "menu_main_pc", 4}));

// A skipped picture takes its script with it: nothing it had queued reaches the next picture.
TEST_F(StoryTest, ASkippedPictureStopsItsScript)
{
    ASSERT_NE(Start(1), nullptr);
    Tick(1.5f);
    PressNext();
    Tick(12.0f); // longer than picture 1's script, shorter than picture 2's
    EXPECT_EQ(m_Story->GetSceneIndex(), 2) << "picture 1's own \"OnNextScene\" must not skip picture 2";
    EXPECT_EQ(m_Recorder.m_Captions.front().find("Deep in the old wood"), 0u);
}

TEST_F(StoryTest, EscLeavesForTheMainMenu)
{
    ASSERT_NE(Start(1), nullptr);
    Tick(2.0f);
    m_Game->SendGlobalMessage("OnEscKey", 0);
    Tick(2 * Step); // messages are delivered on the next tick
    EXPECT_EQ(m_Story->GetLeavingFor(), "menu_main_pc");
    EXPECT_EQ(GWorld->GetPendingSceneName(), "menu_main_pc");
}
