#pragma once
#include "platform/PlatformFile.h"
#include "files/File.h"

#include <string>

// Writes a platform file (flags 0x5); closes it on destruction.
class CFileWriter : public IFile
{
public:
    explicit CFileWriter(const CPlatformFile& file);
    // Writes into a temporary file that is renamed over `target` on destruction, so the old
    // contents of `target` survive a crash or a failed write. `file` must be open on `tempPath`.
    // A failed write or close keeps the old target, deletes the temporary file and logs a line.
    CFileWriter(const CPlatformFile& file, const std::string& tempPath, const std::string& target);
    ~CFileWriter() override;

    unsigned Serialize(void* data, unsigned size) override;
    unsigned GetOffset() override { return m_File.GetOffset(); }
    unsigned GetSize() override { return m_File.GetSize(); }
    void SetPointer(unsigned offset) override { m_File.SetPointerBegin(int(offset)); }
    bool IsValid() override { return m_File.IsValid(); }
    void Flush() override { m_File.FlushBuffers(); }

    // True once a write did not go through completely.
    bool HasFailed() const { return m_Failed; }
    // Ends a replacing writer now: flushes, closes and renames over the target. Returns whether the
    // target now holds everything written; the stream accepts no more writes afterwards. On a plain
    // writer it only reports whether every write went through.
    bool Commit();

private:
    CPlatformFile m_File;
    std::string m_TempPath;
    std::string m_Target;
    bool m_Failed = false;
    bool m_Committed = false;
};
