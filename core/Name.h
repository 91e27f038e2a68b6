#pragma once
#include <sparsehash/dense_hash_map>

#include <functional>
#include <string>
#include <vector>

// The process-wide table of interned texts. It only grows: a text keeps its index until exit.
// Main thread only (no lock). One instance, GNames, created by CSystem after GRTTI.
class CNamesMap
{
public:
    // The most non-empty names a 16-bit index can address.
    static constexpr unsigned MaxNames = 65535;

    CNamesMap();

    // Index of the text, entering it first if it is new; 0 for null or empty text.
    // Passing MaxNames distinct texts is fatal: the index would otherwise wrap onto existing names.
    unsigned short AllocateIndex(const char* text);
    // "" for 0. The pointer is valid until the table next grows.
    const char* TranslateIndex(unsigned short index) const;

    unsigned GetCount() const { return unsigned(m_Texts.size()); }

private:
    std::vector<std::string> m_Texts;
    google::dense_hash_map<std::string, unsigned short, std::hash<std::string>> m_Map;
    unsigned short m_Next = 1;
};

extern CNamesMap* GNames;

// A 16-bit handle of an interned text: equality and ordering are integer work.
// Indices depend on registration order and never leave the process.
class CName
{
public:
    CName() = default;
    CName(const char* text);
    CName(const std::string& text);

    bool operator==(const CName& other) const { return m_Index == other.m_Index; }
    bool operator!=(const CName& other) const { return m_Index != other.m_Index; }
    // Order of first entry, not alphabetical.
    bool operator<(const CName& other) const { return m_Index < other.m_Index; }

    // Text comparisons never enter the other text into the table.
    bool operator==(const std::string& text) const;
    bool operator!=(const std::string& text) const { return !(*this == text); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    explicit operator bool() const { return m_Index != 0; }

    void clear() { m_Index = 0; }
    const char* c_str() const;
    unsigned short GetIndex() const { return m_Index; }

    // Raw access for in-process streams.
    static CName FromIndex(unsigned short index)
    {
        CName name;
        name.m_Index = index;
        return name;
    }

private:
    unsigned short m_Index = 0;
};

template <>
struct std::hash<CName>
{
    size_t operator()(const CName& name) const noexcept { return name.GetIndex(); }
};
