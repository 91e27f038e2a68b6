/*
 * Wraps std::chrono::steady_clock for monotonic ticks and seconds, and the C time functions for
 * calendar stamps read in local time. Init derives the tick rate from the clock's period, and
 * GetSeconds scales ticks by its inverse.
 */
#include "platform/PlatformClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

CPlatformClock* GClock = nullptr;

namespace
{
using Counter = std::chrono::steady_clock;
}

CPlatformClock::CPlatformClock()
{
    Init();
}

void CPlatformClock::Init()
{
    // Ticks per second from the period ratio: a nanosecond period (1/1000000000) gives 1000000000.
    m_Frequency = uint64_t(Counter::period::den) / uint64_t(Counter::period::num);
    m_InvFrequency = 1.0 / double(m_Frequency);
}

uint64_t CPlatformClock::GetTicks() const
{
    return uint64_t(Counter::now().time_since_epoch().count());
}

double CPlatformClock::GetSeconds() const
{
    return double(GetTicks()) * m_InvFrequency;
}

void CPlatformClock::Sleep(unsigned milliseconds) const
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t CPlatformClock::GetTimeStamp() const
{
    // The cast keeps only the low 32 bits of the seconds count.
    return uint32_t(uint64_t(std::time(nullptr)));
}

const char* CPlatformClock::GetTimeStampStr(bool forFileName) const
{
    static char s_Buffer[80];
    std::string text = FormatTimeStamp(GetTimeStamp(), forFileName);
    // Copied into the single static buffer that every caller gets back.
    std::snprintf(s_Buffer, sizeof(s_Buffer), "%s", text.c_str());
    return s_Buffer;
}

std::string CPlatformClock::FormatTimeStamp(uint32_t timeStamp, bool forFileName)
{
    std::time_t t = std::time_t(timeStamp);
    std::tm local{};
    // localtime_r fills a struct owned by the caller, so it does not share libc's static result.
    localtime_r(&t, &local);
    char buffer[80];
    std::strftime(buffer, sizeof(buffer), forFileName ? "%Y_%m_%d-%H_%M_%S" : "%d/%m/%Y - %H:%M:%S", &local);
    return buffer;
}

unsigned CPlatformClock::GetDay(uint32_t timeStamp) const
{
    std::time_t t = std::time_t(timeStamp);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_yday runs from 0 to 365.
    return unsigned(local.tm_yday);
}

int32_t CPlatformClock::GetLocalDayNumber(uint32_t timeStamp)
{
    std::time_t t = std::time_t(timeStamp);
    std::tm local{};
    localtime_r(&t, &local);
    // Days from civil date (proleptic Gregorian), so that leap years and year ends count right.
    int y = local.tm_year + 1900;
    const int m = local.tm_mon + 1;
    const int d = local.tm_mday;
    // Months are counted from March, so the leap day falls last in the shifted year. For
    // 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 = 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int32_t(era * 146097 + doe - 719468);
}
