/*
 * Records the pointer input of each level visit as a replay and writes it out. The input path
 * calls OnPointerEvent with each press, move and release. The tick hook calls AfterTick once a
 * tick; it counts ticks from the level's first input tick and flushes the attempt when the level
 * root changes or disappears. End flushes the last attempt, and events are stored in world units,
 * so a recording does not depend on the window.
 */
#include "game/replay/ReplayRecorder.h"

#include "core/Check.h"
#include "core/Log.h"
#include "game/progress/GameData.h"
#include "game/replay/ReplaySession.h"
#include "game/web/WebController.h"
#include "platform/AtomicFile.h"
#include "scene/Input.h"

#include <filesystem>

void CReplayRecorder::Start(const std::string& folder)
{
    std::error_code code;
    // The error_code overload reports a failed or existing folder without throwing; a folder that
    // cannot be made shows up later as a failed write.
    std::filesystem::create_directories(folder, code);
    s_Recorder = std::make_unique<CReplayRecorder>();
    s_Recorder->m_Folder = folder;
    VeskLog(LOG_General, "Recording attempts into %s", folder.c_str());
}

void CReplayRecorder::End()
{
    if (s_Recorder)
        s_Recorder->Flush();
    s_Recorder.reset();
}

void CReplayRecorder::OnPointerEvent(InputAction::EInputAction action, const Vector3& value)
{
    // Input outside a level, or before the level takes input, is not recorded.
    if (!m_LevelRoot)
        return;
    SReplayEvent event;
    switch (action)
    {
    case InputAction::IA_Press: event.m_Kind = SReplayEvent::Press; break;
    case InputAction::IA_Move: event.m_Kind = SReplayEvent::Move; break;
    case InputAction::IA_Release: event.m_Kind = SReplayEvent::Release; break;
    default: return;
    }
    // Moves carry the movement; the queue keeps where the pointer is.
    const Vector3 pass = action == InputAction::IA_Move && GInput ? GInput->m_MousePos : value;
    const Vector3 world = CGOWebController::ToWorld(pass);
    event.m_Tick = m_Tick;
    event.m_Position = Vector2(world.x, world.y);
    // Moves without a press in between are of no use to a replay.
    const bool pressed = !m_Attempt.m_Events.empty() && m_Attempt.m_Events.back().m_Kind != SReplayEvent::Release;
    if (event.m_Kind == SReplayEvent::Press || pressed)
        m_Attempt.m_Events.push_back(event);
}

void CReplayRecorder::AfterTick()
{
    const CNode* root = GGameData ? GGameData->m_LevelRoot : nullptr;
    // A new level counts from its first tick that takes input, as replays do.
    if (root && root != m_LevelRoot && !LevelTakesInput())
        return;
    if (root != m_LevelRoot)
    {
        // Leaving a level or restarting it (a new root) writes the finished attempt before the
        // next one begins.
        Flush();
        m_LevelRoot = root;
        m_Tick = 0;
        m_Attempt = CReplay();
        if (GGameData)
            m_Attempt.m_Level = GGameData->m_CurrentLevelName;
        return;
    }
    if (m_LevelRoot)
        ++m_Tick;
}

void CReplayRecorder::Flush()
{
    // Attempts without events or without a level name write nothing.
    if (m_Attempt.m_Events.empty() || m_Attempt.m_Level.empty())
        return;
    // The counter grows with each written file, so repeated attempts at level_a1 give
    // level_a1-1.solution, level_a1-2.solution and so on.
    const std::string path = m_Folder + "/" + m_Attempt.m_Level + "-" + std::to_string(++m_Written) + ".solution";
    const std::string text = "# recorded attempt\n" + m_Attempt.ToText();
    std::string error;
    if (CAtomicFile::Write(path, text.data(), text.size(), &error))
        VeskLog(LOG_General, "Recorded attempt written to %s", path.c_str());
    else
        VeskLog(LOG_General, "Recorded attempt could not be written to %s: %s", path.c_str(), error.c_str());
    // Only the events are cleared, so a second Flush of the same attempt writes nothing.
    m_Attempt.m_Events.clear();
}
