// Rig sources as the rig tool reads them, and the baking of whatever parses into motion-sprite bytes.
#include "fuzz/FuzzEnvironment.h"

#include "tools/rigbake/MotionBaker.h"
#include "tools/rigbake/RigParser.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzEnvironment::Get();
    CDiagnostics diagnostics("fuzz.rig");
    SRig rig;
    if (CRigParser(diagnostics).Parse(std::string(reinterpret_cast<const char*>(data), size), rig))
    {
        std::vector<unsigned char> bytes;
        CMotionBaker(diagnostics).Bake(rig, bytes);
    }
    return 0;
}
