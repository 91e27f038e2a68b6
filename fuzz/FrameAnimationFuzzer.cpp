// Frame-animation definitions (".aspr"): animations, frame patterns and their expansion into names.
#include "fuzz/FuzzEnvironment.h"

#include "drawables/SprAnimsDef.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzEnvironment::Get();
    std::string text(reinterpret_cast<const char*>(data), size);
    CSprAnimsDef definition;
    definition.Parse(text.data(), "fuzz.aspr");
    return 0;
}
