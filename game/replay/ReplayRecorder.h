#pragma once
#include "core/math/Vector3.h"
#include "game/replay/Replay.h"
#include "scene/InputEvent.h"

#include <memory>
#include <string>

class CNode;

// Records the player's attempts in a window (skeinly --record FOLDER): every pointer press, move and
// release of a level, at the ticks of the level's fixed step, in world units. An attempt ends when the
// level is left or restarted; it is written as "<level>-<n>.solution" in the folder, ready for the
// verifier. The game runs at the fixed step while recording, so the replay sees the same ticks.
// Main thread only.
class CReplayRecorder
{
public:
    static void Start(const std::string& folder);
    static CReplayRecorder* Get() { return s_Recorder.get(); }
    // Writes the attempt in progress.
    static void End();

    void OnPointerEvent(InputAction::EInputAction action, const Vector3& value);
    void AfterTick();

private:
    void Flush();

    std::string m_Folder;
    CReplay m_Attempt;
    const CNode* m_LevelRoot = nullptr;
    uint32_t m_Tick = 0;
    int m_Written = 0;
    static inline std::unique_ptr<CReplayRecorder> s_Recorder;
};
