#pragma once
#include "core/math/Vector2.h"

#include <sparsehash/dense_hash_map>

#include <string>

// Start-up settings and device facts shared by the engine and the game: a plain record that the game
// fills before the window exists. One instance, GConfig, created by the game's configuration hook (or by
// the system object when the game made none) and deleted by the system object; main thread only.
class CConfiguration
{
public:
    CConfiguration();

    // The larger of the two components of m_DeviceResolution.
    float GetScreenLongerEdgeSize() const;
    // (larger, smaller) component of m_DeviceResolution.
    Vector2 GetDeviceResolutionLandscape() const;
    // The substitute of a scene name, or the name itself when it has none.
    std::string GetSceneName(const std::string& name) const;
    // Sets (inserts or replaces) a substitution. An empty `from` is refused with a log line.
    void RemapSceneName(const std::string& from, const std::string& to);

    std::string m_GameName = "No Name";
    std::string m_GameVersion = "1.0";
    std::string m_Platform = "PC";
    // The area the engine draws into: the client size when windowed, the screen size in full screen.
    Vector2 m_DeviceResolution = Vector2(1024.0f, 768.0f);
    int m_Orientation = 0;
    float m_PixelsPerInch = 132.0f;
    bool m_NoFrameBuffer = false;
    bool m_ToggleRenderTargets = false;
    // Start in full screen; kept in step with the window mode.
    bool m_FullScreen = true;
    bool m_IsWideScreen = false;
    bool m_IsDesktop = false;
    bool m_IsTablet = false;
    bool m_ShowSideBars = false;
    bool m_GameFlag = false;
    bool m_SoftwareCursor = false;
    bool m_ThreadSafeInput = false;
    google::dense_hash_map<std::string, std::string> m_SceneRemap;
};

extern CConfiguration* GConfig;
