/*
 * Holds the global configuration pointer, the configuration's derived screen getters and its table
 * of scene-name substitutions.
 */
#include "app/Configuration.h"

#include "core/Check.h"

#include <algorithm>

CConfiguration* GConfig = nullptr;

CConfiguration::CConfiguration()
{
    // dense_hash_map needs an empty key set before any insert or find, and the empty string is
    // given up for it, so both scene-name methods turn an empty name away.
    m_SceneRemap.set_empty_key(std::string());
}

float CConfiguration::GetScreenLongerEdgeSize() const
{
    return std::max(m_DeviceResolution.x, m_DeviceResolution.y);
}

Vector2 CConfiguration::GetDeviceResolutionLandscape() const
{
    // Example: a portrait resolution of 768 x 1024 gives (1024, 768); a landscape one comes back
    // unchanged.
    return Vector2(std::max(m_DeviceResolution.x, m_DeviceResolution.y),
                   std::min(m_DeviceResolution.x, m_DeviceResolution.y));
}

std::string CConfiguration::GetSceneName(const std::string& name) const
{
    // The empty string is the table's empty key and can never be stored.
    if (name.empty())
        return name;
    auto found = m_SceneRemap.find(name);
    return found == m_SceneRemap.end() ? name : found->second;
}

void CConfiguration::RemapSceneName(const std::string& from, const std::string& to)
{
    if (from.empty())
    {
        VeskLog(LOG_General, "Configuration: cannot remap the empty scene name to '%s'", to.c_str());
        return;
    }
    m_SceneRemap[from] = to;
}
