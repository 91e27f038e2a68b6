#pragma once
#include "reflection/SimpleProperties.h"

class CClass;
class CObject;

// A pointer to an object of a given class. Inlined (flag 0x4) it owns the object: written in full,
// compared structurally, created on load. Otherwise it is a reference, written as the object's id
// and resolved through the references mapper.
class CObjectProperty final : public TSimpleProperty<CObject*>
{
public:
    CObjectProperty(const CName& name, unsigned offset, unsigned char flags, CClass* cls);

    bool Compare(const void* value, const void* other, unsigned mode) const override;
    // Inlined: destroys the object. A reference only forgets it (the object belongs elsewhere).
    void Clean(void* member) const override;
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    bool Export(const void* member, std::string& text) const override;
    // "NULL" clears the pointer; other texts leave it.
    bool Import(void* member, const char* text) const override;
    bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const override;
    bool TXTConverter(FormattedString& text, IFile& file) const override;
    unsigned MinPayloadSize() const override { return 4; }

    CClass* GetClass() const { return m_Class; }
    bool IsSmartPointee() const { return m_SmartPointee; }
    void SetSmartPointee(bool pointee) { m_SmartPointee = pointee; }

private:
    bool Write(IFile& file, CObject* object, void* defaultMember, CObjectReferencesMapper* mapper) const;
    bool Read(IFile& file, CObject*& object, CObjectReferencesMapper* mapper) const;
    // A new object for a payload, from its template when one is named and known.
    CObject* CreateForPayload(CClass* cls, const CName& templateName) const;

    CClass* m_Class;
    bool m_SmartPointee = false;
};
