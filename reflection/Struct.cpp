/*
 * Implements reflected structures as a property list per structure, chained through base pointers,
 * with a name map for lookups. A base-first flattened list is cached per structure and rebuilt
 * whenever the global s_PropertyStamp has moved. Clean, Copy, Compare, DebugDump and the stream
 * code all walk that list and reach each member through GetMember. The binary stream is a run of
 * records, each a header, a payload and a patched size, closed by a terminator. Readers resolve
 * each record's property and limit its read to the record's end. On any problem they seek to that
 * end, and every walk is bounded in depth by CDepthGuard.
 */
#include "reflection/Struct.h"

#include "core/Check.h"
#include "files/File.h"
#include "reflection/FormattedString.h"
#include "reflection/Property.h"
#include "reflection/RTTISystem.h"
#include "reflection/Serialization_internal.h"
#include "reflection/XML_internal.h"

using namespace ReflectionInternal;

namespace
{
// Bumped whenever any structure gains a property or a base, so cached flattened lists rebuild.
unsigned s_PropertyStamp = 1;
} // namespace

// Registers as FT_Struct; derived kinds go through the protected constructor.
CStruct::CStruct(const std::string& name, unsigned size, CStruct* base) : CStruct(FT_Struct, name, size, base)
{
}

CStruct::CStruct(EFieldType kind, const std::string& name, unsigned size, CStruct* base)
    : IField(kind, CName(name)), m_Base(base), m_Size(size)
{
    // dense_hash_map needs its empty key set before any insert, which reserves the default CName.
    m_PropertyMap.set_empty_key(CName());
    // Registration happens only if GRTTI already exists when the structure is built.
    if (GRTTI)
        GRTTI->RegisterField(this);
}

CStruct::~CStruct()
{
    for (IProperty* property : m_Properties)
        delete property;
}

bool CStruct::IsBasedOn(const CStruct* other) const
{
    // Walks the chain from this structure. For C based on B based on A, C->IsBasedOn(A) is true
    // but A->IsBasedOn(C) is false.
    for (const CStruct* s = this; s; s = s->m_Base)
        if (s == other)
            return true;
    return false;
}

void CStruct::GetProperties(std::vector<IProperty*>& out) const
{
    // The recursion puts the deepest base first. For A{a} and B:A{b}, B yields a, b.
    if (m_Base)
        m_Base->GetProperties(out);
    out.insert(out.end(), m_Properties.begin(), m_Properties.end());
}

const std::vector<IProperty*>& CStruct::GetAllProperties() const
{
    // The cached stamp starts at 0 and the counter at 1, so the first call always builds the list.
    // Any later AddProperty or SetBase anywhere rebuilds every cache on its next use.
    if (m_AllPropertiesStamp != s_PropertyStamp)
    {
        m_AllProperties.clear();
        GetProperties(m_AllProperties);
        m_AllPropertiesStamp = s_PropertyStamp;
    }
    return m_AllProperties;
}

void CStruct::AddProperty(IProperty* property)
{
    // A null property is ignored and the stamp is left alone.
    if (!property)
        return;
    property->SetOwner(this);
    m_Properties.push_back(property);
    // The empty name is the map's empty key: such a property is listed but cannot be looked up.
    if (property->GetName())
        m_PropertyMap[property->GetName()] = property;
    // The stamp is bumped so that this structure and every structure deriving from it pick up the
    // new property.
    ++s_PropertyStamp;
}

void CStruct::SetBase(CStruct* base)
{
    m_Base = base;
    // A new base changes the flattened list of this structure and of all structures deriving from
    // it.
    ++s_PropertyStamp;
}

IProperty* CStruct::FindLocalProperty(const CName& name) const
{
    // The empty name is the map's empty key, which dense_hash_map must not be asked to find.
    if (!name)
        return nullptr;
    auto found = m_PropertyMap.find(name);
    return found != m_PropertyMap.end() ? found->second : nullptr;
}

IProperty* CStruct::FindProperty(const CName& name) const
{
    if (!name)
        return nullptr;
    // The first match wins, so a local property hides a base property of the same name.
    for (const CStruct* s = this; s; s = s->m_Base)
        if (IProperty* property = s->FindLocalProperty(name))
            return property;
    return nullptr;
}

void CStruct::Clean(void* data) const
{
    if (!data)
        return;
    for (IProperty* property : GetAllProperties())
        property->Clean(property->GetMember(data));
}

void CStruct::Copy(void* dst, const void* src) const
{
    // Nothing is copied if either pointer is null.
    if (!dst || !src)
        return;
    for (IProperty* property : GetAllProperties())
        property->Copy(property->GetMember(dst), property->GetMember(src));
}

bool CStruct::Compare(const void* a, const void* b, unsigned flags) const
{
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    for (IProperty* property : GetAllProperties())
    {
        // Every compared property is logged, on every call.
        VeskLog(LOG_General, "compare property: %s", property->GetName().c_str());
        // Stops at the first property that differs.
        if (!property->Compare(property->GetMember(a), property->GetMember(b), flags))
            return false;
    }
    return true;
}

void CStruct::DebugDump(const void* data) const
{
    if (!data)
        return;
    const std::vector<IProperty*>& properties = GetAllProperties();
    VeskLog(LOG_General, "%i properties in %s", int(properties.size()), GetName().c_str());
    std::string text;
    // Properties whose Export fails are left out of the dump.
    for (IProperty* property : properties)
        if (property->Export(property->GetMember(data), text))
            VeskLog(LOG_General, " %s = '%s'", property->GetName().c_str(), text.c_str());
}

// ---------------------------------------------------------------------------------------------------
// Binary object stream

bool CStruct::Serialize(IFile& file, void* data, const void* defaults, CObjectReferencesMapper* mapper) const
{
    // Defaults matter only when writing; reading ignores them.
    if (file.IsWriter())
        return Write(file, data, defaults, mapper);
    return Read(file, data, mapper);
}

bool CStruct::Write(IFile& file, const void* data, const void* defaults, CObjectReferencesMapper* mapper) const
{
    CDepthGuard depth;
    // Too deep a write counts as a failure, unlike a read, which skips and succeeds.
    if (depth.TooDeep())
    {
        VeskLog(LOG_Reflection, "Data of '%s' nested deeper than %d levels (a cycle of inlined objects?)",
                GetName().c_str(), kMaxDepth);
        return false;
    }
    // A null instance still writes the terminator, so it becomes an empty object.
    if (data)
    {
        for (IProperty* property : GetAllProperties())
        {
            if (property->IsTransient())
                continue;
            void* member = const_cast<void*>(property->GetMember(data));
            void* defaultMember = defaults ? const_cast<void*>(property->GetMember(defaults)) : nullptr;
            // A property equal to its default gets no record, so on reading that member keeps
            // whatever the instance already holds.
            if (defaultMember && property->Compare(member, defaultMember, 0))
                continue;
            // The header includes a size placeholder; PatchSize fills it once the payload length
            // is known.
            unsigned sizePosition = WriteRecordHeader(file, *property);
            // On failure the partial record stays in the stream and the whole write returns false.
            if (!property->Serialize(file, member, defaultMember, mapper))
                return false;
            PatchSize(file, sizePosition);
        }
    }
    WriteTerminator(file);
    return true;
}

IProperty* CStruct::ResolveRecordProperty(unsigned handle, const CName& name) const
{
    // A handle is trusted only when it names a property of this structure (or a base) under the
    // recorded name; anything else could make a reader write outside the instance.
    if (handle && GRTTI)
    {
        IProperty* property = GRTTI->FindPropertyByHandle(handle);
        // A handle is trusted only if the name matches and the owner is this structure or a base.
        // This keeps a handle from choosing an unrelated structure's property, whose offset would
        // not fit this instance.
        if (property && property->GetName() == name && IsBasedOn(property->GetStruct()))
            return property;
    }
    // Used when the handle is zero, GRTTI is missing, or the handle does not match.
    return FindProperty(name);
}

bool CStruct::Read(IFile& file, void* data, CObjectReferencesMapper* mapper) const
{
    CDepthGuard depth;
    if (depth.TooDeep())
    {
        VeskLog(LOG_Reflection, "Data of '%s' nested deeper than %d levels, skipped", GetName().c_str(), kMaxDepth);
        // Skips the rest of the current limit and reports success, so the caller keeps reading.
        SkipToLimit(file);
        return true;
    }
    SRecordHeader header;
    for (;;)
    {
        // Any status other than RS_Record ends the loop.
        ERecordStatus status = ReadRecordHeader(file, *this, header);
        if (status != RS_Record)
            break;
        // A null by-pointer member gets its instance at the first record, through the creator, and
        // the instance is stored in the pending slot. The slot is cleared either way, so only this
        // level uses it. Without a creator, data stays null and the records are skipped below.
        if (!data && g_PendingByPointerSlot)
        {
            if (m_Creator)
            {
                data = m_Creator();
                *g_PendingByPointerSlot = data;
            }
            g_PendingByPointerSlot = nullptr;
        }
        IProperty* property = ResolveRecordProperty(header.handle, header.name);
        if (!property)
        {
            VeskLog(LOG_Reflection, "Property '%s' not found in '%s'", header.name.c_str(), GetName().c_str());
            // Seeking to header.end skips the payload and keeps the stream lined up on the next
            // header.
            file.SetPointer(header.end);
            continue;
        }
        // A type mismatch skips the record rather than reading bytes laid out for another type.
        if (property->GetType() != header.type)
        {
            VeskLog(LOG_Reflection, "Property '%s' in '%s' has different type %i than the one that was serialized (%i)",
                    header.name.c_str(), GetName().c_str(), int(property->GetType()), int(header.type));
            file.SetPointer(header.end);
            continue;
        }
        if (!data)
        {
            VeskLog(LOG_Reflection, "No instance of '%s' to read property '%s' into", GetName().c_str(),
                    header.name.c_str());
            file.SetPointer(header.end);
            continue;
        }
        bool read;
        {
            // The braces end the limit's scope before the offset check below.
            CReadLimit limit(file, header.end);
            read = property->Serialize(file, property->GetMember(data), nullptr, mapper);
        }
        if (!read)
        {
            VeskLog(LOG_Reflection, "Unable to deserialize property '%s' in '%s'", header.name.c_str(),
                    GetName().c_str());
            // A failed property is logged and skipped; reading goes on with the next record.
            file.SetPointer(header.end);
            continue;
        }
        // A property that consumed more or fewer bytes than its record is logged and realigned to
        // the record's end.
        if (file.GetOffset() != header.end)
        {
            LogInconsistency(file, *this, header);
            file.SetPointer(header.end);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// XML and text forms

bool CStruct::XMLConverter(rapidxml::xml_node<char>* node, IFile& file) const
{
    CDepthGuard depth;
    // A writer stream turns XML property children into records; a reader stream turns records into
    // XML elements.
    if (file.IsWriter())
    {
        if (depth.TooDeep())
            VeskLog(LOG_Reflection, "XML of '%s' nested deeper than %d levels, skipped", GetName().c_str(), kMaxDepth);
        // Past the depth limit the loop never starts, but the terminator is still written, giving
        // an empty object.
        for (XMLNode* child = node && !depth.TooDeep() ? node->first_node() : nullptr; child;
             child = child->next_sibling())
        {
            if (!child->first_attribute())
                continue;
            const char* name = XMLAttributeValue(child, "name");
            // Children with no name, or whose name matches no property, are skipped.
            IProperty* property = name ? FindProperty(CName::Find(name)) : nullptr;
            if (!property)
                continue;
            // Rewinding to recordStart on failure lets the next record overwrite the partial one.
            unsigned recordStart = file.GetOffset();
            unsigned sizePosition = WriteRecordHeader(file, *property);
            if (!property->XMLConverter(child, file))
            {
                // Already logged; the member keeps its value rather than taking a half-read one.
                file.SetPointer(recordStart);
                continue;
            }
            PatchSize(file, sizePosition);
        }
        WriteTerminator(file);
        return true;
    }

    if (depth.TooDeep())
    {
        VeskLog(LOG_Reflection, "Data of '%s' nested deeper than %d levels, skipped", GetName().c_str(), kMaxDepth);
        SkipToLimit(file);
        return true;
    }
    SRecordHeader header;
    while (ReadRecordHeader(file, *this, header) == RS_Record)
    {
        // Here records are matched by name only; handles are not consulted.
        IProperty* property = FindProperty(header.name);
        if (!property)
        {
            VeskLog(LOG_Reflection, "Property '%s' not found in '%s'", header.name.c_str(), GetName().c_str());
            file.SetPointer(header.end);
            continue;
        }
        if (property->GetType() != header.type)
        {
            VeskLog(LOG_Reflection, "Property '%s' in '%s' has different type %i than the one that was serialized (%i)",
                    header.name.c_str(), GetName().c_str(), int(property->GetType()), int(header.type));
            file.SetPointer(header.end);
            continue;
        }
        // Each record becomes a "property" element named after the property and filled by the
        // property's own converter.
        XMLNode* element = AppendXMLElement(node, "property");
        AppendXMLAttribute(element, "name", property->GetName().c_str());
        bool converted;
        {
            CReadLimit limit(file, header.end);
            // A null element makes converted false, and the record is then skipped without a log.
            converted = element && property->XMLConverter(element, file);
        }
        if (converted && file.GetOffset() != header.end)
            LogInconsistency(file, *this, header);
        // Always seeks to the record's end, whatever the converter consumed.
        file.SetPointer(header.end);
    }
    return true;
}

bool CStruct::TXTConverter(FormattedString& text, IFile& file) const
{
    // Text is produced only from a reader stream; a writer gets nothing and succeeds.
    if (file.IsWriter())
        return true;
    CDepthGuard depth;
    text.EndLine();
    text.OpenBlock();
    // Past the depth limit the rest is skipped, but the block is still opened and closed, so the
    // indentation stays balanced.
    if (depth.TooDeep())
    {
        VeskLog(LOG_Reflection, "Data of '%s' nested deeper than %d levels, skipped", GetName().c_str(), kMaxDepth);
        SkipToLimit(file);
    }
    SRecordHeader header;
    while (!depth.TooDeep() && ReadRecordHeader(file, *this, header) == RS_Record)
    {
        IProperty* property = FindProperty(header.name);
        if (!property)
        {
            VeskLog(LOG_Reflection, "Property '%s' not found in '%s'", header.name.c_str(), GetName().c_str());
            file.SetPointer(header.end);
            continue;
        }
        if (property->GetType() != header.type)
        {
            VeskLog(LOG_Reflection, "Property '%s' in '%s' has different type %i than the one that was serialized (%i)",
                    header.name.c_str(), GetName().c_str(), int(property->GetType()), int(header.type));
            file.SetPointer(header.end);
            continue;
        }
        text.Append(property->GetName().c_str());
        text.Append(" = ");
        bool converted;
        {
            CReadLimit limit(file, header.end);
            converted = property->TXTConverter(text, file);
        }
        if (!converted)
            text.EndLine();
        else if (file.GetOffset() != header.end)
            LogInconsistency(file, *this, header);
        file.SetPointer(header.end);
    }
    text.CloseBlock();
    return true;
}
