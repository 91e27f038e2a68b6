#pragma once
#include <sparsehash/dense_hash_map>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

// The process-wide table of interned texts. It only grows: a text keeps its index until exit.
// Main thread only (no lock). One instance, GNames, created by CSystem after GRTTI.
class CNamesMap
{
public:
    // The most non-empty names a 16-bit index can address.
    static constexpr unsigned MaxNames = 65535;
    // The most names loaded data may bring the table to. The rest is kept for the program's own
    // names (classes, properties, engine texts), so data can never make the table full.
    static constexpr unsigned MaxDataNames = MaxNames - 4096;

    CNamesMap();
    // The views in the map must point into the copy's own texts, so copying rebuilds the map.
    CNamesMap(const CNamesMap& other);
    CNamesMap& operator=(const CNamesMap& other);

    // Index of the text, entering it first if it is new; 0 for null or empty text.
    // Passing MaxNames distinct texts is fatal: the index would otherwise wrap onto existing names.
    unsigned short AllocateIndex(const char* text);
    unsigned short AllocateIndex(std::string_view text);
    // Index of a text already in the table, 0 otherwise. Lookups of untrusted text (document keys) use
    // this so they cannot fill the table, which is fatal once full.
    unsigned short FindIndex(std::string_view text) const;
    // "" for 0 and for indices never handed out. The pointer stays valid until the table is destroyed.
    const char* TranslateIndex(unsigned short index) const;

    unsigned GetCount() const { return unsigned(m_Texts.size()); }
    // Whether `newNames` more names would keep the table within the data allowance.
    bool HasRoomForData(size_t newNames) const { return GetCount() - 1 + newNames <= MaxDataNames; }

    // While a count is running (CNewNamesCount), new texts are collected there instead of entered
    // and get index 0.
    void SetNewNamesCount(std::unordered_set<std::string>* count) { m_Counting = count; }

private:
    // A deque never moves its elements, so the views the map holds stay valid as the table grows
    // and a lookup needs no temporary string.
    std::deque<std::string> m_Texts;
    google::dense_hash_map<std::string_view, unsigned short, std::hash<std::string_view>> m_Map;
    unsigned short m_Next = 1;
    std::unordered_set<std::string>* m_Counting = nullptr;
};

extern CNamesMap* GNames;

// The distinct texts a piece of data would enter, found without entering them: while one lives,
// each new text that GNames is asked for is collected and gets index 0 instead. Loaders run their
// conversion once under it to refuse data that would pass the data allowance. Not nested.
class CNewNamesCount
{
public:
    CNewNamesCount();
    ~CNewNamesCount();
    CNewNamesCount(const CNewNamesCount&) = delete;
    CNewNamesCount& operator=(const CNewNamesCount&) = delete;

    size_t GetCount() const { return m_Texts.size(); }

private:
    std::unordered_set<std::string> m_Texts;
};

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

    // Whether loaded data may have `text` as a name: it is entered already or the data allowance has room.
    static bool CanEnterFromData(std::string_view text)
    {
        return GNames->FindIndex(text) != 0 || GNames->HasRoomForData(1);
    }

    // The name of a text already entered, or the empty name: never enters the text.
    static CName Find(std::string_view text)
    {
        return FromIndex(GNames->FindIndex(text));
    }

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
