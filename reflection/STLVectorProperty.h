#pragma once
#include "reflection/ArrayProperty.h"

class IVectorAccessor;

// A std::vector member ("#" + element type). Element operations go through the accessor registered
// for the element type name; without one the vector behaves as empty (logged at registration).
class CSTLVectorProperty final : public IArrayProperty
{
public:
    // Takes ownership of the element property, whose name ("*" + type) loses its "*".
    CSTLVectorProperty(const CName& name, unsigned offset, unsigned char flags, IProperty* element);

    unsigned Size() const override;
    bool Compare(const void* value, const void* other, unsigned mode) const override;
    void Copy(void* dst, const void* src) const override {}
    void Clean(void* member) const override;
    void Construct(void* member) const override {}
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const override;
    bool TXTConverter(FormattedString& text, IFile& file) const override;
    void CollectOwnedRanges(const void* member, std::vector<std::pair<const char*, const char*>>& out) const override;

    bool IsFixedSize() const override { return false; }
    unsigned GetArraySize(const void* member) const override;
    const void* GetArrayElement(const void* member, unsigned index) const override;
    void* GetArrayElement(void* member, unsigned index) const override;
    int AddArrayElement(void* member) const override;
    // Cleans the element, then erases it.
    bool DeleteArrayElement(void* member, int index) const override;
    int InsertArrayElementAt(void* member, int index) const override;

    IVectorAccessor* GetAccessor() const { return m_Accessor; }

private:
    IVectorAccessor* m_Accessor;
};
