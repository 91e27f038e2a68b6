#pragma once
#include "core/OutputDevice.h"

#include <cstdio>

// Writes every line to a log file (truncated on creation), flushed after each line.
class CFileOutput : public IOutputDevice
{
public:
    static constexpr const char* DefaultFileName = "VeskEngine.log";

    explicit CFileOutput(const char* path = DefaultFileName);
    ~CFileOutput() override;

    void Write(ELogName channel, const char* text) override;
    bool IsOpen() const { return m_File != nullptr; }

private:
    std::FILE* m_File = nullptr;
};
