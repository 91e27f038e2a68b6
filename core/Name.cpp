#include "core/Name.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CNamesMap* GNames = nullptr;

CNamesMap::CNamesMap()
{
    m_Map.set_empty_key(std::string());
    m_Texts.emplace_back();
}

unsigned short CNamesMap::AllocateIndex(const char* text)
{
    if (!text || !*text)
        return 0;
    std::string key(text);
    auto found = m_Map.find(key);
    if (found != m_Map.end())
        return found->second;

    if (m_Texts.size() > MaxNames)
    {
        // Fatal on purpose: wrapping would alias new names onto old ones and corrupt every lookup.
        std::fprintf(stderr, "FATAL: the names table is full (%u names); cannot enter '%s'\n", MaxNames, text);
        std::abort();
    }
    unsigned short index = m_Next++;
    m_Map.insert({key, index});
    m_Texts.push_back(std::move(key));
    return index;
}

const char* CNamesMap::TranslateIndex(unsigned short index) const
{
    if (index == 0 || index >= m_Texts.size())
        return "";
    return m_Texts[index].c_str();
}

CName::CName(const char* text) : m_Index(GNames->AllocateIndex(text))
{
}

CName::CName(const std::string& text) : m_Index(GNames->AllocateIndex(text.c_str()))
{
}

bool CName::operator==(const std::string& text) const
{
    return text == c_str();
}

bool CName::operator==(const char* text) const
{
    return std::strcmp(c_str(), text ? text : "") == 0;
}

const char* CName::c_str() const
{
    return m_Index == 0 ? "" : GNames->TranslateIndex(m_Index);
}
