#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

// The folder the saves live in (the user folder) and the rules that keep them: whole-file reads, writes
// that replace a file in one step (a crash leaves the old or the new file), and damaged files moved
// aside as "<name>.corrupt-<time>" so that nothing overwrites them. A file that can be neither read nor
// moved aside is never written over in this run. Main thread only.
class CSaveFolder
{
public:
    enum class ELoad
    {
        Loaded,
        Missing,  // no such file: the caller starts from defaults
        Damaged,  // unreadable or too large; already moved aside (or blocked) and logged
    };

    // An empty folder means none: loads find nothing and saves are skipped with a log line.
    explicit CSaveFolder(std::string folder = std::string());

    const std::string& GetFolder() const { return m_Folder; }
    std::string PathOf(const std::string& name) const;

    ELoad Load(const std::string& name, std::string& bytes, size_t maxSize);
    // Replaces the file; false (logged) when it could not, with the old file left as it was.
    bool Save(const std::string& name, const std::string& bytes);
    // Moves a file whose contents did not make sense out of the way, logging why. Returns the new
    // name, or empty when it could not be moved (the file is then blocked from saves in this run).
    std::string SetAside(const std::string& name, const std::string& reason);
    bool IsBlocked(const std::string& name) const { return m_Blocked.count(name) != 0; }

    // Where the calendar time for the ".corrupt-" names comes from (tests fix it).
    void SetClock(std::function<uint32_t()> now) { m_Now = std::move(now); }

private:
    std::string m_Folder;
    std::set<std::string> m_Blocked;
    std::function<uint32_t()> m_Now;
};
