#pragma once
#include "reflection/Property.h"

class CEnum;

// A value of a reflected enumeration in the enumeration's storage size (1, 2 or 4 bytes). A bit-set
// property (flag 0x10) holds any OR of option values and is shown as option names joined by ",".
class CEnumProperty final : public IProperty
{
public:
    CEnumProperty(const CName& name, unsigned offset, unsigned char flags, CEnum* enumeration);

    unsigned Size() const override;
    bool Compare(const void* value, const void* other, unsigned mode) const override;
    void Copy(void* dst, const void* src) const override;
    void Clean(void* member) const override {}
    void Construct(void* member) const override {}
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    // Plain: the option's name, failing for a value without one. Bit-set: CEnum::ToString.
    bool Export(const void* member, std::string& text) const override;
    // Plain: the named option's value, 0 (logged) when the text names none. Bit-set: CEnum::FromString.
    bool Import(void* member, const char* text) const override;

    CEnum* GetEnum() const { return m_Enum; }
    bool IsBitSet() const { return HasFlag(PF_BitSet); }

    unsigned GetValue(const void* member) const;
    void SetValue(void* member, unsigned value) const;

private:
    void LogUnknownOptions(const char* text) const;

    CEnum* m_Enum;
};
