// Replays: the text form, perturbed pulls, and playback through the real input queue and controller.
#include "game/replay/Replay.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplayRecorder.h"
#include "scene/Input.h"
#include "tests/support/TempFolder.h"
#include "tests/game/WebTestScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
using ReplayPlaybackTest = WebSceneTest;

// The web test scene's pointer mapping: 100 pixels a unit around (400, 300), y up.
Vector3 ToPass(const Vector2& world)
{
    // For example, world (1, 1) maps to the pointer position (500, 200), because y points down on
    // screen.
    return Vector3(400.0f + world.x * 100.0f, 300.0f - world.y * 100.0f, 0.0f);
}
bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream file(path);
    std::stringstream all;
    all << file.rdbuf();
    text = all.str();
    // Returns false when the file could not be opened; the text is then empty.
    return bool(file);
}
} // namespace

TEST(ReplayText, MalformedTextsNameTheLineAndLeaveNoReplay)
{
    // Each case pairs a malformed text with the start of the error message Parse is expected to
    // return.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"press 1 0,0", "no \"level <name>\" line"},
        {"level a\npress x 0,0", "line 2: expected \"press <tick> <x>,<y>\""},
        {"level a\nmove 3 1", "line 2: expected \"move <tick> <x>,<y>\""},
        {"level a\nrelease 3 1,nan", "line 2: expected \"release <tick> <x>,<y>\""},
        {"level a\npress 5 0,0\nrelease 4 0,0", "line 3: tick 4 comes before the previous event's 5"},
        {"level a\nthrow 0,0 0.5,0", "line 2: expected \"throw <x>,<y> pull <dx>,<dy>\""},
        {"level a\nwait -1", "line 2: expected \"wait <seconds>\" from 0 to 600"},
        {"level a\nstep 5", "line 2: expected \"step <ticks per second>\" from 10 to 1000"},
        {"level a\njump 1", "line 2: unknown word \"jump\""},
        {"level a b", "line 1: expected \"level <name>\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CReplay replay;
        // The level is filled in beforehand so the test can show that a failed Parse clears the
        // replay.
        replay.m_Level = "left over";
        std::string error;
        EXPECT_FALSE(CReplay::Parse(c.text, replay, error));
        // rfind with position 0 checks that the error begins with the expected text, so the rest
        // of the message can vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(replay.m_Level.empty() && replay.m_Events.empty());
    }
}

TEST(ReplayText, ThrowsAndWaitsExpandToTicksAndTheAbsoluteFormReadsBackTheSame)
{
    CReplay replay;
    std::string error;
    ASSERT_TRUE(CReplay::Parse("# two throws\nlevel level_a1_f3\nthrow -1.5,2.25 pull 0.8,-0.4\nwait 1.5\n"
                               "throw 1,2 pull 0,-0.5   # straight up\nsettle 2.5\n",
                               replay, error))
        << error;
    EXPECT_EQ(replay.m_Level, "level_a1_f3");
    // Each throw becomes a press, ThrowDragTicks move events and a release.
    const uint32_t drag = CReplay::ThrowDragTicks;
    ASSERT_EQ(replay.m_Events.size(), size_t(2 * (drag + 2)));
    const SReplayEvent& press = replay.m_Events[0];
    // The first event is at tick 1, not tick 0.
    EXPECT_EQ(press.m_Tick, 1u);
    EXPECT_EQ(press.m_Kind, SReplayEvent::Press);
    const SReplayEvent& release = replay.m_Events[drag + 1];
    EXPECT_EQ(release.m_Kind, SReplayEvent::Release);
    // The release follows the press by the drag ticks plus one more tick.
    EXPECT_EQ(release.m_Tick, 1 + drag + 1);
    // The release point is the throw point plus the pull: -1.5 + 0.8 = -0.7 and 2.25 - 0.4 = 1.85.
    EXPECT_NEAR(release.m_Position.x, -0.7f, 1e-6f);
    EXPECT_NEAR(release.m_Position.y, 1.85f, 1e-6f);
    // The second throw starts 1.5 s (90 ticks) after the first release, plus the gap.
    EXPECT_EQ(replay.m_Events[drag + 2].m_Tick, release.m_Tick + 90 + CReplay::ThrowGapTicks);
    // "settle 2.5" adds 2.5 seconds at 60 ticks a second, which is 150 ticks after the last event.
    EXPECT_EQ(replay.EndTick(), replay.m_Events.back().m_Tick + 150);

    CReplay again;
    // ToText writes every event with its tick, and parsing that text must give back the same
    // events and end tick.
    ASSERT_TRUE(CReplay::Parse(replay.ToText(), again, error)) << error;
    EXPECT_EQ(again.m_Level, replay.m_Level);
    EXPECT_EQ(again.m_Events, replay.m_Events);
    EXPECT_EQ(again.EndTick(), replay.EndTick());
}

TEST(ReplayText, APerturbedReplayMovesThePullsButNotThePresses)
{
    CReplay replay;
    std::string error;
    ASSERT_TRUE(CReplay::Parse("level a\nthrow 1,1 pull 0.5,0\n", replay, error));
    // Perturbed returns a new replay and leaves the original as it was, so both can be compared
    // event by event.
    const CReplay moved = replay.Perturbed(Vector2(0.02f, -0.02f));
    ASSERT_EQ(moved.m_Events.size(), replay.m_Events.size());
    for (size_t i = 0; i < moved.m_Events.size(); ++i)
    {
        const Vector2 shift = moved.m_Events[i].m_Position - replay.m_Events[i].m_Position;
        const Vector2 expected = moved.m_Events[i].m_Kind == SReplayEvent::Press ? Vector2(0, 0) : Vector2(0.02f, -0.02f);
        EXPECT_NEAR(shift.x, expected.x, 1e-6f);
        EXPECT_NEAR(shift.y, expected.y, 1e-6f);
    }
}

TEST_F(ReplayPlaybackTest, AThrowPlayedBackThrowsAtTenTimesThePullAndTheSameWayEveryRun)
{
    CReplay replay;
    std::string error;
    // The pull of -0.5 along x from the food's position becomes the throw.
    ASSERT_TRUE(CReplay::Parse("level test\nthrow 0,0 pull -0.5,0\nsettle 1\n", replay, error));

    // Builds the scene, then feeds the replay's events into the input queue before each tick until
    // the player reports it is finished, and keeps the controller's throw velocity from the last
    // tick that was in flight.
    auto play = [&]() {
        Food("Rowan", "rowan", Vector2(0, 0));
        Food("Target", "rowan", Vector2(3, 0));
        Wall("Right", Vector2(6, 0), Vector2(0.5f, 8));
        Start();
        CReplayPlayer player(replay, ToPass);
        Vector2 velocity;
        while (!player.IsFinished())
        {
            player.BeforeFrame();
            Tick();
            if (m_Controller->GetFlying())
                velocity = m_Controller->GetThrowVelocity();
        }
        return velocity;
    };
    const Vector2 first = play();
    // A pull of -0.5 gives a throw of +5: ten times as large and in the opposite direction.
    EXPECT_NEAR(first.x, 5.0f, 1e-4f);
    EXPECT_NEAR(first.y, 0.0f, 1e-4f);
    auto* target = Cast<CGOWebObject>(m_Level->FindChildByPath("Target"));
    ASSERT_NE(target, nullptr);
    const int mergedAmount = target->m_Amount;
    EXPECT_EQ(mergedAmount, 2) << "the copy merged into the food of its kind";

    // Tearing down and setting up again gives a fresh scene, so the second run shows the playback
    // is deterministic.
    TearDown();
    SetUp();
    const Vector2 second = play();
    // The velocities are compared exactly, not within a tolerance, so both runs must give the same
    // floats.
    EXPECT_EQ(first, second);
    auto* again = Cast<CGOWebObject>(m_Level->FindChildByPath("Target"));
    ASSERT_NE(again, nullptr);
    // The second run must end with the same merged amount on the target as the first run.
    EXPECT_EQ(again->m_Amount, mergedAmount);
}

TEST_F(ReplayPlaybackTest, ARecordedAttemptIsWrittenAsAReplayThatPlaysTheSameThrow)
{
    CTempFolder folder("skeinly-record");
    Food("Rowan", "rowan", Vector2(0, 0));
    Food("Target", "rowan", Vector2(3, 0));
    Start();
    GGameData->m_CurrentLevelName = "level_rec";
    // The recorder writes its files under the attempts folder, named after the current level name
    // set just above.
    CReplayRecorder::Start(folder.Path("attempts"));
    CReplayRecorder* recorder = CReplayRecorder::Get();
    ASSERT_NE(recorder, nullptr);
    // The attempt starts with the level; then a pull, as the player's pointer makes it.
    GGameData->m_LevelRoot = m_Level;
    // Each frame ticks the scene and then lets the recorder advance its tick count.
    auto frame = [&]() {
        Tick();
        recorder->AfterTick();
    };
    frame();
    frame();
    auto event = [&](InputAction::EInputAction action, Vector2 world) {
        const Vector3 pass = ToPass(world);
        // A move event carries the change from the last pointer position, while a press or release
        // carries the absolute position.
        const Vector3 value = action == InputAction::IA_Move ? pass - GInput->m_MousePos : pass;
        GInput->m_MousePos = pass;
        recorder->OnPointerEvent(action, value);
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, action, value));
        frame();
    };
    recorder->OnPointerEvent(InputAction::IA_Move, Vector3(5, 5, 0)); // no press yet: not kept
    event(InputAction::IA_Press, Vector2(0, 0));
    event(InputAction::IA_Move, Vector2(-0.25f, 0));
    event(InputAction::IA_Move, Vector2(-0.5f, 0));
    event(InputAction::IA_Release, Vector2(-0.5f, 0));
    GGameData->m_LevelRoot = nullptr;
    CReplayRecorder::End();

    std::string text;
    // The first recorded attempt of level_rec is written as level_rec-1.solution.
    ASSERT_TRUE(ReadWholeFile(folder.Path("attempts/level_rec-1.solution"), text));
    CReplay replay;
    std::string error;
    ASSERT_TRUE(CReplay::Parse(text, replay, error)) << error;
    EXPECT_EQ(replay.m_Level, "level_rec");
    // Only the press, the two moves and the release were kept; the earlier move came before any
    // press and was dropped.
    ASSERT_EQ(replay.m_Events.size(), 4u);
    EXPECT_EQ(replay.m_Events[0].m_Kind, SReplayEvent::Press);
    EXPECT_EQ(replay.m_Events[0].m_Tick, 1u) << "ticks count from the level's start";
    EXPECT_EQ(replay.m_Events[3].m_Kind, SReplayEvent::Release);
    // The move stored in the file is the pointer's world position after the move, not the delta
    // the event carried.
    EXPECT_NEAR(replay.m_Events[2].m_Position.x, -0.5f, 1e-4f) << "a move is kept where the pointer went";
    EXPECT_NEAR(replay.m_Events[2].m_Position.y, 0.0f, 1e-4f);
    // The scene's own throw, made from the live events, also came out at 5, ten times the pull of
    // -0.5.
    EXPECT_NEAR(m_Controller->GetThrowVelocity().x, 5.0f, 1e-4f) << "the recorded pull is the one that threw";
}
