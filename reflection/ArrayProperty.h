#pragma once
#include "reflection/Property.h"

// Base of the array properties (type code 14): an owned element property and element access.
class IArrayProperty : public IProperty
{
public:
    // Takes ownership of the element property.
    IArrayProperty(const CName& name, unsigned offset, unsigned char flags, IProperty* element);
    ~IArrayProperty() override;

    virtual bool IsFixedSize() const = 0;
    virtual unsigned GetArraySize(const void* member) const = 0;
    // The element's memory (for node lists: the node itself); null past the end.
    virtual const void* GetArrayElement(const void* member, unsigned index) const = 0;
    virtual void* GetArrayElement(void* member, unsigned index) const = 0;
    // The new element's index, or -1.
    virtual int AddArrayElement(void* member) const = 0;
    virtual bool DeleteArrayElement(void* member, int index) const = 0;
    virtual int InsertArrayElementAt(void* member, int index) const = 0;
    virtual bool IsNodeList() const { return false; }

    IProperty* GetElementProperty() const { return m_Element; }

    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override { return false; }
    unsigned MinPayloadSize() const override { return 8; }

protected:
    // "[Empty Array]", "[Array of 1 element]", "[Array of 3 elements]".
    static std::string DescribeCount(unsigned count);
    // Count and element type code of a payload being read; false (logged) when the type differs or the
    // count cannot fit in the bytes left.
    bool ReadCountAndType(IFile& file, unsigned& count) const;
    // The shared XML and text forms of vectors and node lists.
    bool XMLConvertElements(rapidxml::xml_node<char>* node, IFile& file) const;
    bool TXTConvertElements(FormattedString& text, IFile& file) const;

    IProperty* m_Element;
};

// "@" + type: an empty fixed-size array. Every operation succeeds and does nothing.
class CArrayProperty final : public IArrayProperty
{
public:
    CArrayProperty(const CName& name, unsigned offset, unsigned char flags, IProperty* element)
        : IArrayProperty(name, offset, flags, element)
    {
    }

    unsigned Size() const override { return 0; }
    bool Compare(const void* value, const void* other, unsigned mode) const override { return true; }
    void Copy(void* dst, const void* src) const override {}
    void Clean(void* member) const override {}
    void Construct(void* member) const override {}
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override
    {
        return true;
    }
    bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const override { return true; }
    bool TXTConverter(FormattedString& text, IFile& file) const override;
    unsigned MinPayloadSize() const override { return 0; }

    bool IsFixedSize() const override { return true; }
    unsigned GetArraySize(const void* member) const override { return 0; }
    const void* GetArrayElement(const void* member, unsigned index) const override { return nullptr; }
    void* GetArrayElement(void* member, unsigned index) const override { return nullptr; }
    int AddArrayElement(void* member) const override { return -1; }
    bool DeleteArrayElement(void* member, int index) const override { return true; }
    int InsertArrayElementAt(void* member, int index) const override { return -1; }
};
