#pragma once
#include "reflection/Field.h"

#include <string>
#include <utility>
#include <vector>

class IFile;
class CStruct;
class CObjectReferencesMapper;
class FormattedString;
namespace rapidxml
{
template <class Ch>
class xml_node;
}

// One member of a reflected structure: name, type code, offset into the instance, flags, and the
// operations generic code needs on the member's memory. Created by CPropertyBuilder while a class
// registers; lives as long as its structure (which owns it).
class IProperty : public IField
{
public:
    enum EPropertyFlags : unsigned char
    {
        PF_Editable = 0x1,
        PF_ReadOnly = 0x2,
        PF_Inlined = 0x4,   // owns the object / structure it holds: written in full, created on load
        PF_Transient = 0x8, // never written by the binary serializer
        PF_BitSet = 0x10,   // enumeration "E" + name, stored as a set of bits
        PF_ByPointer = 0x20,
        PF_NodeList = 0x40,
    };

    IProperty(EFieldType type, const CName& name, unsigned offset, unsigned char flags);
    ~IProperty() override;

    // Bytes of the member in memory.
    virtual unsigned Size() const = 0;
    // True when equal; `value` is the current value, `other` the default (or other) one.
    virtual bool Compare(const void* value, const void* other, unsigned mode) const = 0;
    virtual void Copy(void* dst, const void* src) const = 0;
    virtual void Clean(void* member) const = 0;
    virtual void Construct(void* member) const = 0;
    // The payload of this property's record, in the stream's direction. False only on a write failure
    // or on data that cannot be this property's payload (the caller skips the record).
    virtual bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const = 0;
    virtual bool Export(const void* member, std::string& text) const = 0;
    virtual bool Import(void* member, const char* text) const = 0;
    // Writer: `node` is the source and its binary payload goes to `file`. Reader: the payload is read
    // and `node` (created by the caller) receives the text value or children. This default is the
    // scalar form: Size() raw bytes <-> Export/Import text.
    virtual bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const;
    // Indented text of the payload (readers only; writers do nothing).
    virtual bool TXTConverter(FormattedString& text, IFile& file) const;

    // The fewest bytes a payload of this property takes (bounds element counts read from a stream).
    virtual unsigned MinPayloadSize() const { return Size(); }
    // Heap blocks owned by the member (vector storage), so references recorded inside them can be
    // forgotten before the storage is freed.
    virtual void CollectOwnedRanges(const void* member, std::vector<std::pair<const char*, const char*>>& out) const
    {
    }

    CStruct* GetStruct() const { return m_Struct; }
    unsigned GetOffset() const { return m_Offset; }
    unsigned char GetFlags() const { return m_Flags; }
    bool HasFlag(unsigned flags) const { return (m_Flags & flags) != 0; }
    bool IsEditable() const { return HasFlag(PF_Editable); }
    bool IsReadOnly() const { return HasFlag(PF_ReadOnly); }
    bool IsInlined() const { return HasFlag(PF_Inlined); }
    bool IsTransient() const { return HasFlag(PF_Transient); }
    // In-process identity written into binary records; 0 for properties outside any structure.
    unsigned GetHandle() const { return m_Handle; }

    // Called by CStruct::AddProperty.
    void SetOwner(CStruct* owner);
    // Element properties are renamed by the array that owns them.
    void Rename(const CName& name) { m_Name = name; }

    // Member address inside an instance.
    void* GetMember(void* data) const { return static_cast<char*>(data) + m_Offset; }
    const void* GetMember(const void* data) const { return static_cast<const char*>(data) + m_Offset; }

protected:
    // Raw bytes in the stream's direction; a read needs that many bytes left in the record.
    static bool SerializeBytes(IFile& file, void* data, unsigned size);

    CStruct* m_Struct = nullptr;
    unsigned m_Offset;
    unsigned char m_Flags;
    unsigned m_Handle = 0;
};
