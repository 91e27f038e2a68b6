// PNG pictures of every kind the decoder takes (palette, gray, alpha, 16-bit, interlaced, tRNS).
#include "fuzz/ImageFuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImage(data, size, "input.png");
}
