#pragma once
#include "reflection/Field.h"

#include <sparsehash/dense_hash_map>

#include <string>
#include <vector>

class IFile;
class IProperty;
class CObjectReferencesMapper;
class FormattedString;
namespace rapidxml
{
template <class Ch>
class xml_node;
}

// A reflected structure: an ordered list of properties over a block of memory of a known size.
// Registered in GRTTI by its constructor; owns its properties. Main thread only.
class CStruct : public IField
{
public:
    using Creator = void* (*)();

    CStruct(const std::string& name, unsigned size, CStruct* base);
    ~CStruct() override;

    unsigned GetSize() const { return m_Size; }
    CStruct* GetBase() const { return m_Base; }
    const std::vector<IProperty*>& GetLocalProperties() const { return m_Properties; }

    // True when `other` is this structure or one of its bases.
    bool IsBasedOn(const CStruct* other) const;

    // Base properties first (recursively), then the local ones, each in declaration order.
    void GetProperties(std::vector<IProperty*>& out) const;
    // The same list, cached; valid until the next property is added anywhere.
    const std::vector<IProperty*>& GetAllProperties() const;

    // Takes ownership. A later property of the same name shadows the earlier one in lookups.
    void AddProperty(IProperty* property);
    IProperty* FindLocalProperty(const CName& name) const;
    // This structure, then each base in turn.
    IProperty* FindProperty(const CName& name) const;

    void Clean(void* data) const;
    void Copy(void* dst, const void* src) const;
    // Equal when both are null or every property compares equal.
    bool Compare(const void* a, const void* b, unsigned flags) const;
    void DebugDump(const void* data) const;

    // The binary object stream: writes on a writer (only the properties that differ from `defaults`
    // when given), reads on a reader. Reading never fails as a whole; a writer failure returns false.
    bool Serialize(IFile& file, void* data, const void* defaults, CObjectReferencesMapper* mapper) const;
    // Records of one object stream to or from the "property" children of `node` (by the stream's direction).
    bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const;
    // Indented text of the records of a reader stream.
    bool TXTConverter(FormattedString& text, IFile& file) const;

    // Allocates an instance when the structure is held by pointer; null unless set.
    void SetCreator(Creator creator) { m_Creator = creator; }
    Creator GetCreator() const { return m_Creator; }

protected:
    CStruct(EFieldType kind, const std::string& name, unsigned size, CStruct* base);

    void SetBase(CStruct* base);
    bool Write(IFile& file, const void* data, const void* defaults, CObjectReferencesMapper* mapper) const;
    bool Read(IFile& file, void* data, CObjectReferencesMapper* mapper) const;
    // The property a record names: its handle when that fits this structure, else a lookup by name.
    IProperty* ResolveRecordProperty(unsigned handle, const CName& name) const;

    CStruct* m_Base = nullptr;
    std::vector<IProperty*> m_Properties;
    google::dense_hash_map<CName, IProperty*> m_PropertyMap;
    unsigned m_Size = 0;
    Creator m_Creator = nullptr;

private:
    mutable std::vector<IProperty*> m_AllProperties;
    mutable unsigned m_AllPropertiesStamp = 0;
};

// A creator for SetCreator.
template <class T>
void* TCreateInstance()
{
    return new T();
}
