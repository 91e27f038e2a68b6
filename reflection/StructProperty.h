#pragma once
#include "reflection/Property.h"

// An instance of a reflected structure, or with flag 0x20 a pointer to one (created on load by the
// structure's creator when null; the pointer is not owned by the property).
class CStructProperty final : public IProperty
{
public:
    CStructProperty(const CName& name, unsigned offset, unsigned char flags, CStruct* structure);

    // The structure's size; a pointer's size when held by pointer.
    unsigned Size() const override;
    bool Compare(const void* value, const void* other, unsigned mode) const override;
    void Copy(void* dst, const void* src) const override;
    void Clean(void* member) const override;
    void Construct(void* member) const override {}
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    // The exported properties joined by "; " ("NULL" for a null pointer).
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override { return false; }
    bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const override;
    bool TXTConverter(FormattedString& text, IFile& file) const override;
    unsigned MinPayloadSize() const override { return 2; }
    void CollectOwnedRanges(const void* member, std::vector<std::pair<const char*, const char*>>& out) const override;

    CStruct* GetStructure() const { return m_Structure; }
    bool IsByPointer() const { return HasFlag(PF_ByPointer); }
    // The instance the member holds (dereferenced when by pointer; may be null then).
    void* GetInstance(void* member) const;
    const void* GetInstance(const void* member) const;

private:
    CStruct* m_Structure;
};
