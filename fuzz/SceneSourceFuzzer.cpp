// Scene sources as the scene tool reads them: indentation, class and node names, property paths and
// values checked against the type registry.
#include "fuzz/FuzzEnvironment.h"

#include "tools/scenebuild/SceneBuilder.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzEnvironment::Get();
    CSceneBuilder builder("fuzz.scene");
    builder.Parse(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
