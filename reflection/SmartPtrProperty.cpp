/*
 * Streams a CObjectReference member by handing its untyped reference's CObject slot to the owned
 * pointee object property. The pointee does the real work for reading, writing, export and
 * conversion. After a read with a mapper, a nonzero g_LastObjectId left by the pointee is recorded
 * against this reference and the pointee's class.
 */
#include "reflection/SmartPtrProperty.h"

#include "reflection/ObjectProperty.h"
#include "reflection/ObjectReference.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/Serialization_internal.h"

#include "files/File.h"

using namespace ReflectionInternal;

namespace
{
CNonTypedObjectReference& Reference(void* member)
{
    // Both overloads cast the member straight to CObjectReferenceBase without any check, so the
    // member must be one.
    return static_cast<CObjectReferenceBase*>(member)->GetReference();
}

const CNonTypedObjectReference& Reference(const void* member)
{
    return static_cast<const CObjectReferenceBase*>(member)->GetReference();
}
} // namespace

CSmartPtrProperty::CSmartPtrProperty(const CName& name, unsigned offset, unsigned char flags, CObjectProperty* pointee)
    : IProperty(FT_SmartPtr, name, offset, flags), m_Pointee(pointee)
{
}

CSmartPtrProperty::~CSmartPtrProperty()
{
    // The pointee handed to the constructor is owned here and freed with the property.
    delete m_Pointee;
}

unsigned CSmartPtrProperty::Size() const
{
    return unsigned(sizeof(CObjectReferenceBase));
}

void CSmartPtrProperty::Copy(void* dst, const void* src) const
{
    // Only the pointer from Get is assigned, so both references end up pointing at the same
    // object.
    Reference(dst).Assign(Reference(src).Get());
}

void CSmartPtrProperty::Clean(void* member) const
{
    Reference(member).Assign(nullptr);
}

void CSmartPtrProperty::Construct(void* member) const
{
    // Construct and Clean both reset the reference to null through Assign.
    Reference(member).Assign(nullptr);
}

bool CSmartPtrProperty::Serialize(IFile& file, void* member, void* defaultMember, CObjectReferencesMapper* mapper) const
{
    CNonTypedObjectReference& reference = Reference(member);
    CObject** defaults = defaultMember ? Reference(defaultMember).GetSlot() : nullptr;
    if (!m_Pointee->Serialize(file, reference.GetSlot(), defaults, mapper))
        return false;
    // The reference is recorded only on a reader, only with a mapper, and only when the pointee's
    // read left g_LastObjectId nonzero.
    if (file.IsReader() && mapper && g_LastObjectId != 0)
        mapper->RecordReference(g_LastObjectId, &reference, m_Pointee->GetClass());
    return true;
}

bool CSmartPtrProperty::Export(const void* member, std::string& text) const
{
    CObject* object = Reference(member).Get();
    // The pointee property expects a slot, so it gets the address of a local copy of the pointer.
    return m_Pointee->Export(&object, text);
}

bool CSmartPtrProperty::XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const
{
    // The pointee's result is ignored, so this always reports success.
    m_Pointee->XMLConverter(node, file);
    return true;
}

bool CSmartPtrProperty::TXTConverter(FormattedString& text, IFile& file) const
{
    return m_Pointee->TXTConverter(text, file);
}
