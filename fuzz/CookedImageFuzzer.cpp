// Cooked pictures (".ilz": the texture pack's header, format, levels and LZ4 data).
#include "fuzz/ImageFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImage(data, size, "input.ilz");
}
