#pragma once
#include "reflection/Field.h"

#include <sparsehash/dense_hash_map>

#include <string>
#include <vector>

// A reflected enumeration: named options with values, stored in 1, 2 or 4 bytes. Registered in GRTTI
// by its constructor. Main thread only.
class CEnum : public IField
{
public:
    CEnum(const std::string& name, unsigned size);

    const std::vector<CName>& GetOptions() const { return m_Options; }
    unsigned GetSize() const { return m_Size; }

    // A repeated value maps back to the option added last.
    void Add(const CName& option, int value);
    bool FindValue(const CName& option, int& value) const;
    bool FindName(int value, CName& option) const;

    // Option names joined by "," to the OR of their values; names that are no option add nothing.
    // Below object serialization version 3 the text is a decimal number instead.
    unsigned FromString(const char* text) const;
    // Every option sharing a bit with `value`, in declaration order, joined by ","; "" for 0.
    std::string ToString(unsigned value) const;

private:
    std::vector<CName> m_Options;
    google::dense_hash_map<CName, int> m_Values;
    google::dense_hash_map<int, CName> m_Names;
    CName m_MinusOne;
    unsigned m_Size;
};

// Registers an enumeration option by option.
class CEnumBuilder
{
public:
    CEnumBuilder(const std::string& name, unsigned size);
    CEnumBuilder& Add(const char* option, int value);
    CEnum* GetEnum() const { return m_Enum; }

private:
    CEnum* m_Enum;
};
