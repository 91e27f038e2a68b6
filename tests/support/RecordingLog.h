#pragma once
// A log device that keeps every line it is given, for tests that check what was logged. As the log head
// (handed to the core start-up, which owns it) it records everything the engine logs; CLogCapture
// records only while it lives.
#include "core/DebuggerOutput.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CRecordingLog : public CDebuggerOutput
{
public:
    void Write(ELogName channel, const char* text) override;

    // Every line in the order written, and the lines of one channel.
    const std::vector<std::string>& Lines() const { return m_Lines; }
    const std::vector<std::string>& Lines(ELogName channel) const;

    // Lines that contain `part`.
    bool Contains(const std::string& part) const { return Count(part) > 0; }
    size_t Count(const std::string& part) const;
    bool Contains(ELogName channel, const std::string& part) const;
    // A line of the channel that is exactly `text`.
    bool HasLine(ELogName channel, const std::string& text) const;

    void Clear();

private:
    // Loader threads log too.
    std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
    std::map<ELogName, std::vector<std::string>> m_ByChannel;
};
