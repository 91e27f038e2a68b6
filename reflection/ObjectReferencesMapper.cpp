/*
 * Keeps, for each id read from a stream, the object created for it and the members waiting for it.
 * Resolve writes that object into every waiting member whose expected class it satisfies, then
 * empties the table. A waiting member is stored as an untyped address with a flag telling whether
 * it holds a raw pointer or a CNonTypedObjectReference. ForgetMembersIn must run before storage
 * holding waiting members is freed, since Resolve writes through the stored addresses.
 */
#include "reflection/ObjectReferencesMapper.h"

#include "core/Check.h"
#include "reflection/Class.h"
#include "reflection/Object.h"
#include "reflection/ObjectReference.h"
#include "reflection/Serialization_internal.h"

#include <algorithm>

using namespace ReflectionInternal;

CObjectReferencesMapper::CObjectReferencesMapper()
{
    // Id 0 is the null object and is never recorded.
    m_Entries.set_empty_key(0);
}

void CObjectReferencesMapper::Reset()
{
    m_Entries.clear();
}

CObjectReferencesMapper::SEntry* CObjectReferencesMapper::FindOrAdd(unsigned id)
{
    // Id 0 is the table's empty key and cannot be inserted, so callers get null and record
    // nothing.
    if (id == 0)
        return nullptr;
    return &m_Entries[id];
}

void CObjectReferencesMapper::RecordObject(unsigned id, CObject* object)
{
    // A null object never overwrites one already recorded for the id.
    if (SEntry* entry = FindOrAdd(id); entry && object)
        entry->object = object;
}

void CObjectReferencesMapper::RecordPointer(unsigned id, CObject** member, const CClass* expected)
{
    if (SEntry* entry = FindOrAdd(id); entry && member)
        entry->members.push_back({member, expected, false});
}

void CObjectReferencesMapper::RecordReference(unsigned id, CNonTypedObjectReference* reference, const CClass* expected)
{
    if (SEntry* entry = FindOrAdd(id); entry && reference)
        entry->members.push_back({reference, expected, true});
}

void CObjectReferencesMapper::ForgetMembersIn(const std::vector<std::pair<const char*, const char*>>& ranges)
{
    if (ranges.empty())
        return;
    for (auto& item : m_Entries)
    {
        auto& members = item.second.members;
        members.erase(std::remove_if(members.begin(), members.end(),
                                     [&](const SMember& member) {
                                         // Ranges are half-open. For [1000, 1040), a member at
                                         // 1039 is dropped and one at 1040 is kept.
                                         auto* place = static_cast<const char*>(member.place);
                                         for (const auto& range : ranges)
                                             if (place >= range.first && place < range.second)
                                                 return true;
                                         return false;
                                     }),
                      members.end());
    }
}

void CObjectReferencesMapper::Resolve()
{
    for (auto& item : m_Entries)
    {
        CObject* object = item.second.object;
        // An id with waiting members but no object leaves those members unchanged.
        if (!object)
            continue;
        for (const SMember& member : item.second.members)
        {
            // Ids come from data: an id that names an object of an unrelated class must not end up in
            // a member typed for another.
            if (member.expected && !object->IsA(member.expected))
            {
                VeskLog(LOG_Reflection, "Object %u of class '%s' cannot be referenced as '%s'", item.first,
                        object->GetClass() ? object->GetClass()->GetName().c_str() : "",
                        member.expected->GetName().c_str());
                continue;
            }
            if (member.isReference)
                static_cast<CNonTypedObjectReference*>(member.place)->Assign(object);
            else
                *static_cast<CObject**>(member.place) = object;
        }
    }
    // Waiting members are forgotten once resolved, so stored addresses are not written again after
    // their storage may be gone.
    m_Entries.clear();
}
