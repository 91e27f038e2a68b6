#pragma once
#include "core/Name.h"

#include <cstdint>
#include <string>

class IFile;
class CObject;

// Told before a memory writer frees its buffer, so a pack can take the bytes.
class IFileOwner
{
public:
    virtual ~IFileOwner() = default;
    virtual void OnCloseFile(IFile* file) = 0;
};

// The one stream type: a reader or a writer over a file, memory or a pack entry. Serialization code is
// written once for both directions: Serialize reads into `data` on a reader and writes from it on a
// writer. Created open (by the file manager or a pack), closed by deleting it. One thread at a time.
class IFile
{
public:
    enum EFlags : unsigned short
    {
        FF_Writer = 0x1,
        FF_Reader = 0x2,
        FF_FileBased = 0x4,
        FF_MemoryBased = 0x8,
        FF_Compressed = 0x10,
        FF_XML = 0x40,
        FF_MappedPack = 0x80, // the mapped stream under a linked pack
    };

    explicit IFile(unsigned flags);
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile();

    // Bytes actually transferred; a short count is the only sign of a short read or failed write.
    virtual unsigned Serialize(void* data, unsigned size) = 0;
    virtual unsigned GetOffset() = 0;
    virtual unsigned GetSize() = 0;
    // Absolute position. Every writer can seek back and rewrite (size patching).
    virtual void SetPointer(unsigned offset) = 0;
    // The whole content of memory streams; null for files.
    virtual const void* GetData() { return nullptr; }
    virtual bool IsValid() { return true; }
    virtual void Flush() {}
    virtual IFile& operator<<(CObject*&) { return *this; }

    unsigned SerializeSimpleType(void* data, unsigned size) { return Serialize(data, size); }

    unsigned short GetFlags() const { return m_Flags; }
    void SetFlags(unsigned short flags) { m_Flags = flags; }
    unsigned short GetVersion() const { return m_Version; }
    bool IsWriter() const { return m_Flags & FF_Writer; }
    bool IsReader() const { return m_Flags & FF_Reader; }
    bool IsFileBased() const { return m_Flags & FF_FileBased; }
    bool IsMemoryBased() const { return m_Flags & FF_MemoryBased; }
    bool IsCompressed() const { return m_Flags & FF_Compressed; }
    bool IsXML() const { return m_Flags & FF_XML; }

    const std::string& GetPath() const { return m_Path; }
    void SetPath(const std::string& path) { m_Path = path; }
    IFileOwner* GetOwner() const { return m_Owner; }
    void SetOwner(IFileOwner* owner) { m_Owner = owner; }
    void InformOwnerBeforeClose();

    // Number of live streams (a leak check for tests and the console).
    static int s_OpenedFiles;

protected:
    IFileOwner* m_Owner = nullptr;
    unsigned short m_Flags;
    unsigned short m_Version = 0;
    std::string m_Path;
};

// Raw little-endian bytes of simple values, in either direction.
inline IFile& operator<<(IFile& file, char& v) { file.Serialize(&v, 1); return file; }
inline IFile& operator<<(IFile& file, unsigned char& v) { file.Serialize(&v, 1); return file; }
inline IFile& operator<<(IFile& file, signed char& v) { file.Serialize(&v, 1); return file; }
inline IFile& operator<<(IFile& file, short& v) { file.Serialize(&v, 2); return file; }
inline IFile& operator<<(IFile& file, unsigned short& v) { file.Serialize(&v, 2); return file; }
inline IFile& operator<<(IFile& file, int& v) { file.Serialize(&v, 4); return file; }
inline IFile& operator<<(IFile& file, unsigned int& v) { file.Serialize(&v, 4); return file; }
inline IFile& operator<<(IFile& file, float& v) { file.Serialize(&v, 4); return file; }
inline IFile& operator<<(IFile& file, double& v) { file.Serialize(&v, 8); return file; }
inline IFile& operator<<(IFile& file, long long& v) { file.Serialize(&v, 8); return file; }
inline IFile& operator<<(IFile& file, unsigned long long& v) { file.Serialize(&v, 8); return file; }
// bool is one byte on the wire whatever the compiler's bool is; anything non-zero reads as true.
IFile& operator<<(IFile& file, bool& v);
// The raw 16-bit index: meaningful only inside the process that wrote it.
IFile& operator<<(IFile& file, CName& v);
// A 16-bit length, then the bytes. Longer texts are cut to 65,535 bytes (with a log line) so the
// stream stays consistent.
IFile& operator<<(IFile& file, std::string& v);
