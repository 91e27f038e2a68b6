/*
 * Implements the log chain: each device points to the next, and Log or LogV formats a message
 * once. WriteRecursive then hands the same text to this device and each one after it. AddOutput,
 * RemoveOutput and FindOutput edit the singly linked list through a pointer to the link that
 * refers to a device, so the first link and later ones are handled alike. Destroying a device
 * deletes its tail, which is how the head owns the chain.
 */
#include "core/OutputDevice.h"

#include "core/ErrorSystem.h"
#include "core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

IOutputDevice::~IOutputDevice()
{
    // A device destroyed while chained behind GLog leaves the chain first.
    if (GLog && GLog != this)
        GLog->RemoveOutput(this);
    // RemoveOutput has already nulled m_Next for a device unlinked from GLog's chain, so it
    // deletes nothing and its followers stay with GLog. A head or unchained device deletes its
    // whole tail, each destructor deleting the next.
    delete m_Next;
    m_Next = nullptr;
}

void IOutputDevice::Log(int channel, const char* format, ...)
{
    if (channel == LOG_None)
        return;
    va_list args;
    va_start(args, format);
    LogV(channel, format, args);
    va_end(args);
}

void IOutputDevice::LogV(int channel, const char* format, va_list args)
{
    if (channel == LOG_None || !format)
        return;
    // Measuring consumes a va_list, so the size pass works on a copy and leaves args for the real
    // pass.
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length means a formatting error, and then nothing is written.
    if (length < 0)
        return;
    // The measured length excludes the terminator, hence the extra byte.
    std::vector<char> text(size_t(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    WriteRecursive(ELogName(channel), text.data());
}

void IOutputDevice::Log(const char* format, ...)
{
    if (!format)
        return;
    // A fixed buffer: anything past 1,023 characters is cut.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    WriteRecursive(LOG_General, text);
}

void IOutputDevice::AddOutput(IOutputDevice* device)
{
    if (!device || device == this)
        return;
    // A device chained twice closes the chain into a loop, and a write would never end.
    VESK_ASSERT(!FindOutput(device), "AddOutput: the device is already in this chain");
    // With head H followed by A, adding B gives H, B, A.
    device->m_Next = m_Next;
    m_Next = device;
}

void IOutputDevice::RemoveOutput(IOutputDevice* device)
{
    // The search starts at m_Next, so asking a device to remove itself does nothing.
    IOutputDevice** link = FindOutput(device);
    if (!link)
        return;
    *link = device->m_Next;
    device->m_Next = nullptr;
}

IOutputDevice** IOutputDevice::FindOutput(IOutputDevice* device)
{
    if (!device)
        return nullptr;
    for (IOutputDevice** link = &m_Next; *link; link = &(*link)->m_Next)
        if (*link == device)
            return link;
    return nullptr;
}

void IOutputDevice::WriteRecursive(ELogName channel, const char* text)
{
    // Devices write in chain order, each one receiving the same channel and text.
    for (IOutputDevice* device = this; device; device = device->m_Next)
        device->Write(channel, text);
}
