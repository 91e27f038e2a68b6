#pragma once
// A child process for tests: started with its own environment and its output in a log file, waited for
// with generous deadlines so that a loaded machine only makes the test slower, never red.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class CChildProcess
{
public:
    using Environment = std::map<std::string, std::optional<std::string>>;

    CChildProcess() = default;
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;
    ~CChildProcess()
    {
        if (m_Pid > 0 && !m_Exited)
        {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, nullptr, 0);
        }
    }

    // `changes`: variables to set, or to remove when the value is empty (std::nullopt).
    // `keepFd`: a descriptor the child inherits as is (-1 for none).
    bool Start(const std::vector<std::string>& argv, const Environment& changes, const std::string& logPath,
               int keepFd = -1)
    {
        m_LogPath = logPath;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
        {
            std::string entry(*e);
            std::string name = entry.substr(0, entry.find('='));
            if (changes.find(name) == changes.end())
                env.push_back(entry);
        }
        for (const auto& change : changes)
            if (change.second)
                env.push_back(change.first + "=" + *change.second);

        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0)
            return false;
        m_Pid = ::fork();
        if (m_Pid == 0)
        {
            ::dup2(log, 1);
            ::dup2(log, 2);
            if (keepFd >= 0)
                ::fcntl(keepFd, F_SETFD, 0);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        ::close(log);
        return m_Pid > 0;
    }

    std::string Log() const
    {
        std::ifstream in(m_LogPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // True once the log holds `text`; false after the deadline or when the child ended without it.
    bool WaitForLog(const std::string& text, double seconds)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (Log().find(text) != std::string::npos)
                return true;
            if (Poll())
                return Log().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The exit status (as waitpid reports it) once the child ended; nullopt after the deadline.
    std::optional<int> WaitForExit(double seconds)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!Poll())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return m_Status;
    }

    bool IsRunning() { return m_Pid > 0 && !Poll(); }
    void Signal(int signal)
    {
        if (m_Pid > 0 && !m_Exited)
            ::kill(m_Pid, signal);
    }
    pid_t GetPid() const { return m_Pid; }

private:
    bool Poll()
    {
        if (m_Exited)
            return true;
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
        {
            m_Exited = true;
            m_Status = status;
        }
        return m_Exited;
    }

    pid_t m_Pid = -1;
    bool m_Exited = false;
    int m_Status = 0;
    std::string m_LogPath;
};

// "exit code 0" in words a failing assertion can print.
inline std::string DescribeStatus(const std::optional<int>& status)
{
    if (!status)
        return "still running";
    if (WIFEXITED(*status))
        return "exit code " + std::to_string(WEXITSTATUS(*status));
    if (WIFSIGNALED(*status))
        return std::string("killed by ") + strsignal(WTERMSIG(*status));
    return "status " + std::to_string(*status);
}
