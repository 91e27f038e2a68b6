/*
 * The POSIX side of the host covers three jobs: signal handlers that only set atomic flags, which
 * the hosts read through TakeHostQuitSignal and TakeHostRaiseSignal; the glibc heap setting for
 * software GL; and the single-instance lock. CInstanceLock takes a non-blocking exclusive flock on
 * a file in the chosen folder and writes its process id there. A second start that fails to get
 * the lock calls RequestRaise, which reads that id and sends SIGUSR1, and the first process then
 * sees the raise flag.
 */
#include "host/host_internal.h"
#include "platform/PlatformIO.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// ---------------------------------------------------------------------------------------------------
// Signals
// ---------------------------------------------------------------------------------------------------

namespace
{
std::atomic<bool> s_QuitSignal{false};
std::atomic<bool> s_RaiseSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need lock-free flags");

// The first SIGINT or SIGTERM only sets the flag. A second one that arrives before
// TakeHostQuitSignal has cleared it restores the default action and re-raises, so the process ends
// the usual way for that signal.
void OnQuitSignal(int signal)
{
    // A second Ctrl+C while the first is still unhandled means the loop is stuck: let it die.
    if (s_QuitSignal.exchange(true))
    {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

void OnRaiseSignal(int)
{
    s_RaiseSignal.store(true);
}

void Install(int signal, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR;
    // the empty mask blocks no other signals while the handler runs.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}
}

void KeepHeapForGL()
{
#ifdef __GLIBC__
    // 32 MB of free heap top kept: a frame's uploads stay in pages already mapped.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

void InstallHostSignalHandlers()
{
    Install(SIGINT, OnQuitSignal);
    Install(SIGTERM, OnQuitSignal);
    Install(SIGUSR1, OnRaiseSignal);
}

bool TakeHostQuitSignal()
{
    return s_QuitSignal.exchange(false);
}

bool TakeHostRaiseSignal()
{
    return s_RaiseSignal.exchange(false);
}

// ---------------------------------------------------------------------------------------------------
// Single instance
// ---------------------------------------------------------------------------------------------------

namespace
{
const char* const kLockName = "/skeinly.lock";
}

CInstanceLock::~CInstanceLock()
{
    Release();
}

CInstanceLock::EResult CInstanceLock::Acquire(const std::string& folder)
{
    Release();
    if (folder.empty())
    {
        VeskLog(LOG_General, "Single instance: no folder for the lock file; not checking for another instance");
        return Unavailable;
    }
    std::string path = folder + kLockName;
    // Created if missing and readable and writable only by the user; O_CLOEXEC keeps the
    // descriptor, and so the lock, out of programs this process executes.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        VeskLog(LOG_General, "Single instance: cannot open %s (%s); not checking for another instance", path.c_str(),
               std::strerror(errno));
        return Unavailable;
    }
    // LOCK_NB turns a held lock into EWOULDBLOCK at once rather than waiting; only that error
    // means another instance, and any other failure runs without the check.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return AlreadyRunning;
        VeskLog(LOG_General, "Single instance: cannot lock %s (%s); not checking for another instance", path.c_str(),
               std::strerror(error));
        return Unavailable;
    }
    // Our id, for a later start that wants us to come to the front.
    char text[32];
    int length = std::snprintf(text, sizeof(text), "%ld\n", long(::getpid()));
    // Truncating first stops a shorter id from leaving digits of an older, longer one behind; a
    // failed write is logged but the lock is still kept.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, size_t(length), 0) != length)
        VeskLog(LOG_General, "Single instance: cannot write the process id to %s", path.c_str());
    m_Fd = fd;
    m_Path = path;
    return Acquired;
}

void CInstanceLock::Release()
{
    if (m_Fd < 0)
        return;
    // Leave the file (removing it would race with the next start) but forget our id.
    if (::ftruncate(m_Fd, 0) != 0)
        VeskLog(LOG_General, "Single instance: cannot clear %s", m_Path.c_str());
    ::close(m_Fd);
    m_Fd = -1;
    m_Path.clear();
}

bool CInstanceLock::RequestRaise(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string path = folder + kLockName;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only a file that somebody still holds names a live instance.
    bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    char text[32] = {};
    ssize_t length = held ? ::pread(fd, text, sizeof(text) - 1, 0) : 0;
    ::close(fd);
    if (length <= 0)
        return false;
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    // Ids of 1 or less would reach init, the process group or every process, and our own id would
    // signal ourselves, so all of these are refused.
    if (end == text || pid <= 1 || pid == long(::getpid()))
        return false;
    return ::kill(pid_t(pid), SIGUSR1) == 0;
}

std::string CInstanceLock::DefaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    // Only an absolute path that exists as a directory is used; otherwise the documents path from
    // GIO, or "" without GIO, which Acquire answers with Unavailable.
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return runtime;
    return GIO ? GIO->GetDocumentsPath() : std::string();
}
