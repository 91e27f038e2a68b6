// Zip archives (scene archives and the loose packs).
#include "fuzz/PackFuzzer.h"

#include "files/FilePackZip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPack<CFilePackZip>(data, size, "input.zip");
}
