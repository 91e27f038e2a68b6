/*
 * Supplies the bounded reading and record framing shared by the reflection serializers. One limit,
 * tied to a single stream, caps every read: CReadLimit narrows it for the span of a nested record
 * and restores the enclosing one when destroyed, and ReadBytes refuses any read that would pass
 * it. Records are written as name, handle, type and a size placeholder that PatchSize fills once
 * the payload is written, and a zero name index ends a list. ReadRecordHeader checks the same
 * layout against the limit. A depth counter shared by every CDepthGuard bounds nesting, and none
 * of this global state has a lock.
 */
#include "reflection/Serialization_internal.h"

#include "core/Check.h"
#include "files/File.h"
#include "reflection/Property.h"
#include "reflection/Struct.h"

#include <algorithm>

namespace ReflectionInternal
{
void** g_PendingByPointerSlot = nullptr;
unsigned g_LastObjectId = 0;

namespace
{
IFile* s_LimitFile = nullptr;
unsigned s_LimitEnd = 0;
int s_Depth = 0;
} // namespace

unsigned ReadLimit(IFile& file)
{
    unsigned size = file.GetSize();
    // The limit applies only to the stream it was set for. A limit of 100 on a 120-byte stream
    // gives 100, on an 80-byte stream it gives 80, and any other stream is bounded by its size
    // alone.
    return &file == s_LimitFile ? std::min(s_LimitEnd, size) : size;
}

unsigned Remaining(IFile& file)
{
    unsigned limit = ReadLimit(file);
    unsigned offset = file.GetOffset();
    // An offset of 90 with a limit of 100 leaves 10; an offset already past the limit gives 0
    // instead of wrapping.
    return offset < limit ? limit - offset : 0;
}

CReadLimit::CReadLimit(IFile& file, unsigned end) : m_SavedFile(s_LimitFile), m_SavedEnd(s_LimitEnd)
{
    // A nested record can only narrow the bytes it may use.
    unsigned limit = std::min(end, ReadLimit(file));
    // A limit on a different stream replaces the saved one until this object is destroyed.
    s_LimitFile = &file;
    s_LimitEnd = limit;
}

CReadLimit::~CReadLimit()
{
    // Restoring the saved values needs destruction in reverse order of creation, which stack
    // objects give.
    s_LimitFile = m_SavedFile;
    s_LimitEnd = m_SavedEnd;
}

CDepthGuard::CDepthGuard()
{
    ++s_Depth;
}

CDepthGuard::~CDepthGuard()
{
    --s_Depth;
}

bool CDepthGuard::TooDeep() const
{
    // True from the 201st nested guard on.
    return s_Depth > kMaxDepth;
}

bool ReadBytes(IFile& file, void* data, unsigned size)
{
    if (Remaining(file) < size)
        return false;
    return file.Serialize(data, size) == size;
}

bool ReadName(IFile& file, CName& name)
{
    unsigned short index = 0;
    if (!ReadValue(file, index))
        return false;
    // Index 0 is the empty name and needs no table. Any other index must lie below the current
    // name count, and on failure `name` is left unchanged.
    if (index != 0 && (!GNames || index >= GNames->GetCount()))
    {
        VeskLog(LOG_Reflection, "Invalid name index %u in the data", unsigned(index));
        return false;
    }
    name = CName::FromIndex(index);
    return true;
}

bool ReadString(IFile& file, std::string& text)
{
    unsigned short length = 0;
    if (!ReadValue(file, length))
        return false;
    // The length is checked before resizing, so a length that runs past the record never allocates
    // or reads.
    if (length > Remaining(file))
    {
        VeskLog(LOG_Reflection, "Text of %u bytes runs past the end of the data (%u bytes left)", unsigned(length),
                Remaining(file));
        return false;
    }
    text.resize(length);
    return length == 0 || file.Serialize(text.data(), length) == length;
}

void SkipToLimit(IFile& file)
{
    file.SetPointer(ReadLimit(file));
}

ERecordStatus ReadRecordHeader(IFile& file, const CStruct& owner, SRecordHeader& header)
{
    unsigned short index = 0;
    if (!ReadValue(file, index))
    {
        VeskLog(LOG_Reflection, "Unexpected end of data in '%s'", owner.GetName().c_str());
        SkipToLimit(file);
        return RS_Corrupt;
    }
    // A zero name index ends the list and consumes only its two bytes.
    if (index == 0)
        return RS_End;
    header.name = CName::FromIndex(index);
    if (!ReadValue(file, header.handle) || !ReadValue(file, header.type))
    {
        VeskLog(LOG_Reflection, "Truncated record of property '%s' in '%s'", header.name.c_str(),
                owner.GetName().c_str());
        SkipToLimit(file);
        return RS_Corrupt;
    }
    // P is taken before the size is read, so the end is P + S, the same measure PatchSize writes.
    header.sizePosition = file.GetOffset();
    unsigned size = 0;
    if (!ReadValue(file, size))
    {
        VeskLog(LOG_Reflection, "Truncated record of property '%s' in '%s'", header.name.c_str(),
                owner.GetName().c_str());
        SkipToLimit(file);
        return RS_Corrupt;
    }
    // Computed in 64 bits, so a large P plus S cannot wrap below the limit. For example, P 40 and
    // S 12 give an end of 52.
    uint64_t end = uint64_t(header.sizePosition) + size;
    // S counts its own field, so a value below 4 cannot be valid; the log adds those 4 bytes back
    // to show what remained from P.
    if (size < 4 || end > ReadLimit(file))
    {
        VeskLog(LOG_Reflection, "Record of property '%s' in '%s' has an invalid size %u (%u bytes left)",
                header.name.c_str(), owner.GetName().c_str(), size, Remaining(file) + 4);
        SkipToLimit(file);
        return RS_Corrupt;
    }
    header.end = unsigned(end);
    return RS_Record;
}

void LogInconsistency(IFile& file, const CStruct& owner, const SRecordHeader& header)
{
    VeskLog(LOG_Reflection, "Data inconsistency when reading property '%s' in '%s', offset %i, exptected %i",
            header.name.c_str(), owner.GetName().c_str(), int(file.GetOffset()), int(header.end));
}

unsigned BeginSize(IFile& file)
{
    unsigned position = file.GetOffset();
    unsigned placeholder = 0;
    file << placeholder;
    return position;
}

unsigned WriteRecordHeader(IFile& file, const IProperty& property)
{
    CName name = property.GetName();
    unsigned handle = property.GetHandle();
    unsigned type = property.GetType();
    file << name << handle << type;
    return BeginSize(file);
}

void PatchSize(IFile& file, unsigned sizePosition)
{
    unsigned end = file.GetOffset();
    // The size spans from the size field's start to the current end. A placeholder at 40 and a
    // payload ending at 52 give 12, and the pointer returns to 52 for the next write.
    unsigned size = end - sizePosition;
    file.SetPointer(sizePosition);
    file << size;
    file.SetPointer(end);
}

void WriteTerminator(IFile& file)
{
    // A zero name index, which ReadRecordHeader reports as RS_End.
    unsigned short zero = 0;
    file << zero;
}
} // namespace ReflectionInternal
