#pragma once
// Shared by the serializers of this folder only: bounds of the record being read, nesting depth,
// the statics that connect property payloads to CStruct::Serialize, and the record header.
#include "core/Name.h"

class IFile;
class CStruct;
class IProperty;

namespace ReflectionInternal
{
// Deeper nesting of structures and objects than this is treated as corrupt (or, when writing, as a
// cycle of inlined objects) instead of running out of stack.
constexpr int kMaxDepth = 200;

// Address of a by-pointer structure member whose instance the next CStruct::Serialize creates.
extern void** g_PendingByPointerSlot;
// The id of the last object payload read or converted (smart pointers record it).
extern unsigned g_LastObjectId;

// End of the bytes the record being read may use: the enclosing record's end for its stream, else
// the stream's size.
unsigned ReadLimit(IFile& file);
unsigned Remaining(IFile& file);

class CReadLimit
{
public:
    CReadLimit(IFile& file, unsigned end);
    ~CReadLimit();
    CReadLimit(const CReadLimit&) = delete;
    CReadLimit& operator=(const CReadLimit&) = delete;

private:
    IFile* m_SavedFile;
    unsigned m_SavedEnd;
};

class CDepthGuard
{
public:
    CDepthGuard();
    ~CDepthGuard();
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;
    bool TooDeep() const;
};

// Reads only when that many bytes remain within the limit; otherwise reads nothing and returns false.
bool ReadBytes(IFile& file, void* data, unsigned size);
template <class T>
bool ReadValue(IFile& file, T& value)
{
    return ReadBytes(file, &value, sizeof(T));
}
// A 2-byte name index that must name an entered text.
bool ReadName(IFile& file, CName& name);
// A 2-byte length and that many bytes, the length bounded by what remains.
bool ReadString(IFile& file, std::string& text);
void SkipToLimit(IFile& file);

struct SRecordHeader
{
    CName name;
    unsigned handle = 0;
    unsigned type = 0;
    unsigned sizePosition = 0; // P: where the size field starts
    unsigned end = 0;          // P + S
};

enum ERecordStatus
{
    RS_End,     // the terminator
    RS_Record,  // a header whose extent fits the data
    RS_Corrupt, // logged; the stream is left at the limit
};
ERecordStatus ReadRecordHeader(IFile& file, const CStruct& owner, SRecordHeader& header);
void LogInconsistency(IFile& file, const CStruct& owner, const SRecordHeader& header);

// Writes name, handle, type and a size placeholder; returns where the size goes.
unsigned WriteRecordHeader(IFile& file, const IProperty& property);
unsigned BeginSize(IFile& file);
void PatchSize(IFile& file, unsigned sizePosition);
void WriteTerminator(IFile& file);
} // namespace ReflectionInternal
