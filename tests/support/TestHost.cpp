/*
 * Builds a headless host whose display is one screen of the given size. HostLookup finds GL entry
 * points through a host passed as a void pointer.
 */
#include "TestHost.h"

std::unique_ptr<IHeadlessHost> CreateTestHost(int width, int height, bool pixels)
{
    HeadlessHostOptions options;
    options.pixels = pixels;
    std::unique_ptr<IHeadlessHost> host = CreateHeadlessHost(options);
    host->SetDisplay(unsigned(width), unsigned(height), {0, 0, width, height}, {});
    return host;
}

void* HostLookup(const char* name, void* host)
{
    // host must point at an IHost for this cast to be valid.
    return static_cast<IHost*>(host)->GetProcAddress(name);
}
