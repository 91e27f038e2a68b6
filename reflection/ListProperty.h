#pragma once
#include "reflection/ArrayProperty.h"

class CObject;

// A node list (flag 0x40): the member is the first child node; the elements are the nodes chained
// through their sibling links, reached through the scene layer's INodeBridge. The element property
// is an inlined object property of the list's class. Elements are changed through the node's own
// operations, never through this property.
class CListProperty final : public IArrayProperty
{
public:
    CListProperty(const CName& name, unsigned offset, unsigned char flags, IProperty* element);

    unsigned Size() const override { return unsigned(sizeof(void*)); }
    bool Compare(const void* value, const void* other, unsigned mode) const override;
    void Copy(void* dst, const void* src) const override {}
    void Clean(void* member) const override {}
    void Construct(void* member) const override {}
    // Existing children are read in place; children beyond them are created and attached to the
    // object owning the member.
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const override;
    bool TXTConverter(FormattedString& text, IFile& file) const override;

    bool IsFixedSize() const override { return false; }
    bool IsNodeList() const override { return true; }
    unsigned GetArraySize(const void* member) const override;
    const void* GetArrayElement(const void* member, unsigned index) const override;
    void* GetArrayElement(void* member, unsigned index) const override;
    int AddArrayElement(void* member) const override { return -1; }
    bool DeleteArrayElement(void* member, int index) const override { return false; }
    int InsertArrayElementAt(void* member, int index) const override { return -1; }

private:
    static CObject* First(const void* member) { return *static_cast<CObject* const*>(member); }
    static CObject* Next(const CObject* node);
};
