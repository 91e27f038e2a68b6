#pragma once
#include <string>
#include <vector>

// A scene converted once to the binary object format and kept in the process-wide scene cache: the
// world's own properties ("Scene.CWorld") and one blob per top-level node, in archive order.
// Owned by the cache (CWorld::s_CachedScenes).
class CScene
{
public:
    std::string m_Name;
    int m_Version = 3;
    std::vector<unsigned char> m_WorldData;
    std::vector<std::vector<unsigned char>> m_EntityData;
};
