/*
 * Each written line is stored twice: once in a single list in write order, and once in its
 * channel's list in a map. Write and Clear lock the mutex; the readers take no lock.
 */
#include "RecordingLog.h"

#include <algorithm>

void CRecordingLog::Write(ELogName channel, const char* text)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.emplace_back(text);
    // operator[] creates a channel's list when that channel logs its first line.
    m_ByChannel[channel].emplace_back(text);
}

const std::vector<std::string>& CRecordingLog::Lines(ELogName channel) const
{
    // A channel that never logged gets this shared empty list, so a const lookup adds nothing to
    // the map.
    static const std::vector<std::string> none;
    auto found = m_ByChannel.find(channel);
    return found != m_ByChannel.end() ? found->second : none;
}

size_t CRecordingLog::Count(const std::string& part) const
{
    // Counts substring matches across all channels. With the lines "a b" and "ab", Count("b") is
    // 2. An empty part matches every line.
    return size_t(std::count_if(m_Lines.begin(), m_Lines.end(),
                                [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

bool CRecordingLog::Contains(ELogName channel, const std::string& part) const
{
    const std::vector<std::string>& lines = Lines(channel);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

bool CRecordingLog::HasLine(ELogName channel, const std::string& text) const
{
    const std::vector<std::string>& lines = Lines(channel);
    // The whole line must equal text; Contains accepts any substring.
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

void CRecordingLog::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Lines.clear();
    // Emptied in place: references a test took to a channel's lines stay valid.
    for (auto& channel : m_ByChannel)
        channel.second.clear();
}
