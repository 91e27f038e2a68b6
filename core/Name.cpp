/*
 * Interns texts: each distinct non-empty text is stored once in a deque and found through a hash
 * map of views into it. Its 16-bit index is its position in the deque. CName holds only that index
 * and reads text back through GNames, so GNames must exist before a CName is built from text or
 * asked for a non-empty text. While a CNewNamesCount lives, unseen texts are collected instead of
 * entered, so loaders can measure how many names data would add.
 */
#include "core/Name.h"

#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

CNamesMap* GNames = nullptr;

CNamesMap::CNamesMap()
{
    // The empty text is never entered, so it can serve as the map's empty key.
    m_Map.set_empty_key(std::string_view());
    // A placeholder at position 0 keeps each index equal to its text's position, and it reserves 0
    // for "no name".
    m_Texts.emplace_back();
}

CNamesMap::CNamesMap(const CNamesMap& other) : CNamesMap()
{
    *this = other;
}

CNamesMap& CNamesMap::operator=(const CNamesMap& other)
{
    if (this == &other)
        return *this;
    m_Texts = other.m_Texts;
    m_Map.clear();
    // Starting at 1 skips the placeholder. Each view must point into this object's own strings,
    // not the other table's.
    for (size_t i = 1; i < m_Texts.size(); ++i)
        m_Map.insert({std::string_view(m_Texts[i]), (unsigned short)i});
    m_Next = other.m_Next;
    return *this;
}

unsigned short CNamesMap::AllocateIndex(const char* text)
{
    if (!text || !*text)
        return 0;
    return AllocateIndex(std::string_view(text));
}

unsigned short CNamesMap::AllocateIndex(std::string_view key)
{
    if (key.empty())
        return 0;
    auto found = m_Map.find(key);
    if (found != m_Map.end())
        return found->second;

    // In counting mode a new text is only recorded, and a duplicate is recorded once, so the count
    // equals the distinct texts the data would add.
    if (m_Counting)
    {
        m_Counting->emplace(key);
        return 0;
    }
    // m_Texts holds one extra element, the placeholder. With 65,535 names entered its size is
    // 65,536, so the next new text aborts, while the last index handed out, 65,535, still fits.
    if (m_Texts.size() > MaxNames)
    {
        // Fatal on purpose: wrapping would alias new names onto old ones and corrupt every lookup.
        if (GLog)
            GLog->Log(LOG_General, "FATAL: the names table is full (%u names); cannot enter '%.*s'", MaxNames,
                      int(key.size()), key.data());
        else
            std::fprintf(stderr, "FATAL: the names table is full (%u names); cannot enter '%.*s'\n", MaxNames,
                         int(key.size()), key.data());
        std::abort();
    }
    // m_Next and m_Texts.size() grow together, so the index equals the position the text is about
    // to take.
    unsigned short index = m_Next++;
    // The text is stored before the map entry is made, so the key views the table's own copy
    // rather than the caller's buffer.
    const std::string& stored = m_Texts.emplace_back(key);
    m_Map.insert({std::string_view(stored), index});
    return index;
}

unsigned short CNamesMap::FindIndex(std::string_view key) const
{
    if (key.empty())
        return 0;
    auto found = m_Map.find(key);
    return found != m_Map.end() ? found->second : 0;
}

const char* CNamesMap::TranslateIndex(unsigned short index) const
{
    if (index == 0 || index >= m_Texts.size())
        return "";
    return m_Texts[index].c_str();
}

// With no GNames, nothing is counted and GetCount stays 0.
CNewNamesCount::CNewNamesCount()
{
    if (GNames)
        GNames->SetNewNamesCount(&m_Texts);
}

CNewNamesCount::~CNewNamesCount()
{
    if (GNames)
        GNames->SetNewNamesCount(nullptr);
}

CName::CName(const char* text) : m_Index(GNames->AllocateIndex(text))
{
}

CName::CName(const std::string& text) : m_Index(GNames->AllocateIndex(std::string_view(text)))
{
}

bool CName::operator==(const std::string& text) const
{
    return text == c_str();
}

bool CName::operator==(const char* text) const
{
    // A null text compares like the empty text, so it equals an empty CName.
    return std::strcmp(c_str(), text ? text : "") == 0;
}

const char* CName::c_str() const
{
    // Index 0 returns "" without touching GNames. Any other index requires GNames.
    return m_Index == 0 ? "" : GNames->TranslateIndex(m_Index);
}
