#pragma once
#include "reflection/Property.h"

class CObjectProperty;

// A CObjectReference<T> member ("$" + class name): moved through its pointee object property, which
// carries the same flags (so without 0x4 it travels as a reference).
class CSmartPtrProperty final : public IProperty
{
public:
    // Takes ownership of the pointee.
    CSmartPtrProperty(const CName& name, unsigned offset, unsigned char flags, CObjectProperty* pointee);
    ~CSmartPtrProperty() override;

    unsigned Size() const override;
    bool Compare(const void* value, const void* other, unsigned mode) const override { return true; }
    void Copy(void* dst, const void* src) const override;
    void Clean(void* member) const override;
    void Construct(void* member) const override;
    bool Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const override;
    bool Export(const void* member, std::string& text) const override;
    bool Import(void* member, const char* text) const override { return true; }
    bool XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const override;
    bool TXTConverter(FormattedString& text, IFile& file) const override;
    unsigned MinPayloadSize() const override { return 4; }

    CObjectProperty* GetPointee() const { return m_Pointee; }

private:
    CObjectProperty* m_Pointee;
};
