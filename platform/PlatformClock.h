#pragma once
#include <cstdint>
#include <string>

// High-resolution time and calendar stamps. One instance, GClock, owned by CSystem; main thread.
class CPlatformClock
{
public:
    CPlatformClock();

    double GetFrequency() const { return double(m_Frequency); }
    // Raw monotonic counter; also the seed source of the random generators.
    uint64_t GetTicks() const;
    // Monotonic seconds from an arbitrary origin: the time base of the main loop.
    double GetSeconds() const;
    void Sleep(unsigned milliseconds) const;

    // Calendar time in whole seconds since 1970-01-01 UTC (low 32 bits).
    uint32_t GetTimeStamp() const;
    // Local time as "%Y_%m_%d-%H_%M_%S" (file names) or "%d/%m/%Y - %H:%M:%S".
    // Not re-entrant: the text lives in one static buffer that the next call overwrites.
    const char* GetTimeStampStr(bool forFileName) const;
    // Day of the year (0 = 1 January) of a calendar time, in local time.
    unsigned GetDay(uint32_t timeStamp) const;
    // A number that grows by one per local calendar day (days since 1970-01-01 in local time), so that
    // two stamps fall on the same day exactly when their numbers match.
    static int32_t GetLocalDayNumber(uint32_t timeStamp);
    // The formatting behind GetTimeStampStr, for any calendar time.
    static std::string FormatTimeStamp(uint32_t timeStamp, bool forFileName);

protected:
    void Init();

    uint64_t m_Frequency = 0;
    double m_InvFrequency = 0.0;
};

extern CPlatformClock* GClock;
