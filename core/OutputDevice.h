#pragma once
#include <cstdarg>

// Log channels. 0 is suppressed (nothing is even formatted).
enum ELogName
{
    LOG_None = 0,
    LOG_General = 1,
    LOG_Reflection = 2,
};

#if defined(__GNUC__)
#define VESK_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VESK_PRINTF(fmt, args)
#endif

// A link in the log chain. The device on which Log is called writes first, then every device after it.
// The head owns the devices chained after it. No lock: Log may run on several threads at once, but the
// chain must not change meanwhile, and Write must tolerate concurrent calls.
class IOutputDevice
{
public:
    IOutputDevice() = default;
    IOutputDevice(const IOutputDevice&) = delete;
    IOutputDevice& operator=(const IOutputDevice&) = delete;
    virtual ~IOutputDevice();

    virtual void Flush() {}
    virtual void Write(ELogName channel, const char* text) = 0;

    // Formats the whole message (no length limit) and writes it down the chain. The channel is an
    // ELogName; it is taken as int so that a literal 0 selects this overload, not the one below.
    void Log(int channel, const char* format, ...) VESK_PRINTF(3, 4);
    // Channel 1; the message is cut to 1,023 characters.
    void Log(const char* format, ...) VESK_PRINTF(2, 3);
    void LogV(int channel, const char* format, va_list args);

    // Inserts directly after this device: later additions write before earlier ones.
    void AddOutput(IOutputDevice* device);
    // Unlinks without destroying; the caller owns the device again.
    void RemoveOutput(IOutputDevice* device);

    IOutputDevice* GetNext() const { return m_Next; }

private:
    IOutputDevice** FindOutput(IOutputDevice* device);
    void WriteRecursive(ELogName channel, const char* text);

    IOutputDevice* m_Next = nullptr;
};
