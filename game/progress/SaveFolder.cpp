/*
 * Manages one save folder. Load reads a whole file through CAtomicFile and moves unreadable or
 * oversized ones aside. Save creates the folder and replaces a file in one step unless its name is
 * blocked. SetAside renames a damaged file with a time stamp. A name enters m_Blocked only when
 * SetAside cannot move it, and Save then refuses that name for the rest of this object's life.
 */
#include "game/progress/SaveFolder.h"

#include "core/Check.h"
#include "core/Log.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformIO.h"

#include <ctime>

CSaveFolder::CSaveFolder(std::string folder) : m_Folder(std::move(folder))
{
    // Trailing slashes are stripped so PathOf adds just one. A lone "/" is kept by the size check.
    while (m_Folder.size() > 1 && m_Folder.back() == '/')
        m_Folder.pop_back();
}

std::string CSaveFolder::PathOf(const std::string& name) const
{
    return m_Folder + "/" + name;
}

CSaveFolder::ELoad CSaveFolder::Load(const std::string& name, std::string& bytes, size_t maxSize)
{
    bytes.clear();
    // With no folder, the file counts as missing, not damaged.
    if (m_Folder.empty())
        return ELoad::Missing;
    switch (CAtomicFile::Read(PathOf(name), bytes, maxSize))
    {
    case CAtomicFile::EReadResult::Read:
        return ELoad::Loaded;
    case CAtomicFile::EReadResult::Missing:
        return ELoad::Missing;
    case CAtomicFile::EReadResult::TooLarge:
        // Oversized and unreadable files are both moved aside (or blocked) before Damaged is
        // returned, so a later Save cannot replace them unseen.
        SetAside(name, "larger than any save");
        return ELoad::Damaged;
    case CAtomicFile::EReadResult::Failed:
        // Failed falls through to the shared handling after the switch, as would any result the
        // switch does not list.
        break;
    }
    SetAside(name, "cannot be read");
    return ELoad::Damaged;
}

bool CSaveFolder::Save(const std::string& name, const std::string& bytes)
{
    if (m_Folder.empty())
    {
        VeskLog(LOG_General, "No user folder: %s is not saved", name.c_str());
        return false;
    }
    if (IsBlocked(name))
    {
        VeskLog(LOG_General, "%s is not saved: the damaged file there could not be moved aside", name.c_str());
        return false;
    }
    CPlatformIO io;
    // CreatePath's result is not checked. A folder that could not be made shows up as a failed
    // Write.
    io.CreatePath(m_Folder.c_str());
    std::string error;
    if (!CAtomicFile::Write(PathOf(name), bytes.data(), bytes.size(), &error))
    {
        VeskLog(LOG_General, "Saving %s failed (%s); the previous file is kept", PathOf(name).c_str(), error.c_str());
        return false;
    }
    return true;
}

std::string CSaveFolder::SetAside(const std::string& name, const std::string& reason)
{
    // The clock set through SetClock takes precedence. Without one, the calendar time from
    // std::time is cut to 32 bits.
    uint32_t now = m_Now ? m_Now() : uint32_t(std::time(nullptr));
    std::string base = name + ".corrupt-" + CPlatformClock::FormatTimeStamp(now, true);
    CPlatformIO io;
    // Several damaged copies in one second each keep their own name.
    for (int attempt = 1; attempt <= 100; ++attempt)
    {
        // The first try uses the bare stamp. After a failed move the next try appends "-2", then
        // "-3", up to "-100".
        std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (io.MoveFileA(PathOf(name).c_str(), PathOf(target).c_str()))
        {
            VeskLog(LOG_General, "Save %s is damaged (%s): moved aside as %s, starting from defaults",
                    PathOf(name).c_str(), reason.c_str(), target.c_str());
            return target;
        }
    }
    // After 100 failed moves the name is blocked, so Save never writes over the damaged file in
    // this run. The empty return tells the caller.
    m_Blocked.insert(name);
    VeskLog(LOG_General,
            "Save %s is damaged (%s) and cannot be moved aside: starting from defaults, not saving over it",
            PathOf(name).c_str(), reason.c_str());
    return std::string();
}
