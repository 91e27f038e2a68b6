#pragma once
// The system object's side of the scene layer's seam, as tests and benchmarks set it: the device
// resolution, the configuration's switches and scene-name substitutions, and counts of what the engine
// told the system. Installs itself for its lifetime.
#include "scene/WorldServices.h"

#include <string>
#include <utility>
#include <vector>

class CFakeSystemServices : public ISystemServices
{
public:
    explicit CFakeSystemServices(float width = 1024.0f, float height = 768.0f);
    ~CFakeSystemServices() override;

    bool Exists() override { return true; }
    void OnNodeDestroyed(CNode* node) override { ++m_DestroyedEvents; }
    void RequestReleaseRefCounted() override { ++m_ReleaseRequests; }
    void SetPaused(bool paused) override { m_Paused = paused; }
    std::string GetSceneName(const std::string& name) override;
    bool IsThreadSafeInput() override { return m_ThreadSafeInput; }
    bool IsSoftwareCursor() override { return m_SoftwareCursor; }
    Vector2 GetDeviceResolution() override { return m_Resolution; }
    bool IsKeyPressed(int key) override { return false; }

    Vector2 m_Resolution;
    bool m_ThreadSafeInput = false;
    bool m_SoftwareCursor = false;
    // Scene names the configuration substitutes: (asked for, loaded instead).
    std::vector<std::pair<std::string, std::string>> m_Remap;

    int m_DestroyedEvents = 0;
    int m_ReleaseRequests = 0;
    bool m_Paused = false;
};
