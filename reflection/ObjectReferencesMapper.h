#pragma once
#include <sparsehash/dense_hash_map>

#include <utility>
#include <vector>

class CObject;
class CClass;
class CNonTypedObjectReference;

// Connects object ids read from a stream to the objects created for them. Readers record the object
// of each inlined id and every reference waiting for an id; Resolve then fills the references. One
// mapper lives across one clone or one load and is reset before the next.
class CObjectReferencesMapper
{
public:
    CObjectReferencesMapper();

    void Reset();
    // The object read or created for `id` (the last one wins).
    void RecordObject(unsigned id, CObject* object);
    // A member waiting for `id`; it is filled only with an object of `expected` (or derived).
    void RecordPointer(unsigned id, CObject** member, const CClass* expected);
    void RecordReference(unsigned id, CNonTypedObjectReference* reference, const CClass* expected);
    // Drops waiting members inside memory about to be freed or moved (vector storage being resized).
    void ForgetMembersIn(const std::vector<std::pair<const char*, const char*>>& ranges);
    // Fills every waiting member whose id was read, then forgets everything. Members whose id never
    // showed up keep their values.
    void Resolve();

    unsigned GetEntryCount() const { return unsigned(m_Entries.size()); }

private:
    struct SMember
    {
        void* place;
        const CClass* expected;
        bool isReference;
    };
    struct SEntry
    {
        SEntry() : object(nullptr) {}
        CObject* object;
        std::vector<SMember> members;
    };
    SEntry* FindOrAdd(unsigned id);

    google::dense_hash_map<unsigned, SEntry> m_Entries;
};
