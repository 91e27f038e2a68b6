/*
 * The fake installs itself on construction and uninstalls itself on destruction. Scene names are
 * substituted from m_Remap.
 */
#include "FakeSystemServices.h"

CFakeSystemServices::CFakeSystemServices(float width, float height) : m_Resolution(width, height)
{
    InstallSystemServices(this);
}

CFakeSystemServices::~CFakeSystemServices()
{
    InstallSystemServices(nullptr);
}

std::string CFakeSystemServices::GetSceneName(const std::string& name)
{
    // The first matching pair wins, so a name listed twice keeps its earlier substitute. A name
    // with no match comes back unchanged.
    for (const auto& [from, to] : m_Remap)
        if (from == name)
            return to;
    return name;
}
