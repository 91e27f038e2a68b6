// Linked packs (the cooked game's data, textures and scenes packs).
#include "fuzz/PackFuzzer.h"

#include "files/FilePackLinked.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzPack<CFilePackLinked>(data, size, "input.pack");
}
