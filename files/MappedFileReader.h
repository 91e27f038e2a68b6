#pragma once
#include "platform/PlatformFileMapping.h"
#include "files/File.h"

#include <memory>
#include <string>

// Reads a whole file through a read-only memory mapping (flags 0xA plus 0x80 when it carries a
// linked pack). GetData() is the mapping's base. The mapping is shared: readers handed out over its
// bytes keep it alive after this stream is deleted. One thread at a time per stream.
class CMappedFileReader : public IFile
{
public:
    CMappedFileReader();
    ~CMappedFileReader() override;

    // False (with the stream left invalid) when the file cannot be opened or mapped, or is 4 GiB or more.
    bool Open(const std::string& path);

    unsigned Serialize(void* data, unsigned size) override;
    unsigned GetOffset() override { return m_Position; }
    unsigned GetSize() override { return m_Size; }
    void SetPointer(unsigned offset) override { m_Position = offset < m_Size ? offset : m_Size; }
    const void* GetData() override;
    bool IsValid() override { return m_Mapping != nullptr; }

    const std::shared_ptr<const CPlatformFileMapping>& GetMapping() const { return m_Mapping; }

private:
    std::shared_ptr<const CPlatformFileMapping> m_Mapping;
    unsigned m_Size = 0;
    unsigned m_Position = 0;
};
