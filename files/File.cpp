/*
 * Counts live streams through the IFile constructor and destructor and implements the non-inline
 * stream operators for bool, CName and std::string, each writing from or reading into the same
 * variable depending on the stream's direction.
 */
#include "files/File.h"

#include "core/Check.h"

int IFile::s_OpenedFiles = 0;

IFile::IFile(unsigned flags) : m_Flags((unsigned short)flags)
{
    ++s_OpenedFiles;
}

IFile::~IFile()
{
    --s_OpenedFiles;
}

void IFile::InformOwnerBeforeClose()
{
    if (m_Owner)
        m_Owner->OnCloseFile(this);
}

IFile& operator<<(IFile& file, bool& v)
{
    // The byte starts from v, so a reader that gets no byte leaves v as it was.
    unsigned char byte = v ? 1 : 0;
    file.Serialize(&byte, 1);
    if (file.IsReader())
        v = byte != 0;
    return file;
}

IFile& operator<<(IFile& file, CName& v)
{
    // The index starts from v, so a short read gives back the same name.
    unsigned short index = v.GetIndex();
    file.Serialize(&index, 2);
    if (file.IsReader())
        v = CName::FromIndex(index);
    return file;
}

IFile& operator<<(IFile& file, std::string& v)
{
    if (file.IsWriter())
    {
        size_t length = v.size();
        if (length > 0xFFFF)
        {
            VeskLog(LOG_General, "Stream '%s': text of %zu bytes cut to 65535", file.GetPath().c_str(), length);
            length = 0xFFFF;
        }
        unsigned short stored = (unsigned short)length;
        file.Serialize(&stored, 2);
        if (stored)
            file.Serialize(v.data(), stored);
        return file;
    }
    unsigned short length = 0;
    // A length that cannot be read is treated as 0, giving an empty string.
    if (file.Serialize(&length, 2) != 2)
        length = 0;
    if (length == 0)
    {
        v.clear();
        return file;
    }
    v.resize(length);
    // Serialize returns the bytes it delivered, which may be fewer than asked for on a truncated
    // stream.
    unsigned got = file.Serialize(v.data(), length);
    // A truncated stream keeps only what was there.
    if (got < length)
        v.resize(got);
    return file;
}
