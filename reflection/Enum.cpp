/*
 * Keeps an enumeration's options three ways: a list in declaration order, a map from name to value
 * and a map from value to name, with -1 held apart. Values can be read as flags: FromString ORs
 * together the values of comma-separated names, and ToString lists every option that shares a bit
 * with a value.
 */
#include "reflection/Enum.h"

#include "reflection/Object.h"
#include "reflection/RTTISystem.h"

#include <cstdlib>
#include <cstring>

CEnum::CEnum(const std::string& name, unsigned size) : IField(FT_Enum, CName(name)), m_Size(size)
{
    // Neither map can store its empty key, so Add and FindValue turn away a null name.
    m_Values.set_empty_key(CName());
    m_Names.set_empty_key(-1);
    // -1 cannot be a key of the value map (it is its empty key), so it is kept beside it.
    if (GRTTI)
        GRTTI->RegisterField(this);
}

void CEnum::Add(const CName& option, int value)
{
    if (!option)
        return;
    m_Options.push_back(option);
    m_Values[option] = value;
    if (value == -1)
    {
        // A later option with -1 replaces this one, the same way a repeated value does in m_Names.
        m_MinusOne = option;
        return;
    }
    m_Names[value] = option;
}

bool CEnum::FindValue(const CName& option, int& value) const
{
    if (!option)
        return false;
    auto found = m_Values.find(option);
    if (found == m_Values.end())
        return false;
    value = found->second;
    return true;
}

bool CEnum::FindName(int value, CName& option) const
{
    if (value == -1)
    {
        option = m_MinusOne;
        return bool(m_MinusOne);
    }
    auto found = m_Names.find(value);
    if (found == m_Names.end())
        return false;
    option = found->second;
    return true;
}

unsigned CEnum::FromString(const char* text) const
{
    if (!text)
        return 0;
    if (CObject::s_CurObjSerializationVer < 3)
        return unsigned(std::strtol(text, nullptr, 10));
    unsigned result = 0;
    const char* piece = text;
    while (*piece)
    {
        const char* comma = std::strchr(piece, ',');
        size_t length = comma ? size_t(comma - piece) : std::strlen(piece);
        int value = 0;
        // Example: with options A=1 and B=4, "A,B,X" gives 5, and X adds nothing. Spaces are not
        // trimmed, so "A, B" looks up " B".
        if (FindValue(CName::Find(std::string_view(piece, length)), value))
            result |= unsigned(value);
        if (!comma)
            break;
        piece = comma + 1;
    }
    return result;
}

std::string CEnum::ToString(unsigned value) const
{
    std::string text;
    if (value == 0)
        return text;
    for (const CName& option : m_Options)
    {
        auto found = m_Values.find(option);
        // An option of -1 shares every bit, so it is listed for any nonzero value; an option of 0
        // never is.
        if (found == m_Values.end() || (unsigned(found->second) & value) == 0)
            continue;
        if (!text.empty())
            text += ",";
        text += option.c_str();
    }
    return text;
}

CEnumBuilder::CEnumBuilder(const std::string& name, unsigned size) : m_Enum(new CEnum(name, size))
{
}

CEnumBuilder& CEnumBuilder::Add(const char* option, int value)
{
    m_Enum->Add(CName(option), value);
    return *this;
}
