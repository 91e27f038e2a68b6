// rigbake <source.rig> <output.mspr>: bakes a cut-out animation rig into a motion sprite.
#include "tools/common/ToolFiles.h"
#include "tools/rigbake/MotionBaker.h"
#include "tools/rigbake/RigParser.h"

#include <cstdio>
#include <string>
#include <vector>

// Exits with 2 on wrong arguments. It exits with 1 when the source cannot be read or any error was
// reported, otherwise with 0.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: rigbake <source.rig> <output.mspr>\n");
        return 2;
    }
    const std::string source = argv[1];
    std::string text;
    if (!ToolFiles::ReadText(source, text))
    {
        std::fprintf(stderr, "%s: cannot be read\n", source.c_str());
        return 1;
    }
    CDiagnostics diagnostics(source);
    SRig rig;
    std::vector<unsigned char> bytes;
    std::string error;
    // Baking runs only after a clean parse and writing only after a clean bake. Only a failed
    // write adds an error here, and all diagnostics are printed either way.
    if (CRigParser(diagnostics).Parse(text, rig) && CMotionBaker(diagnostics).Bake(rig, bytes) &&
        !ToolFiles::WriteReplacing(argv[2], bytes.data(), unsigned(bytes.size()), error))
        diagnostics.FileError(error);
    std::fputs(diagnostics.Text().c_str(), stderr);
    return diagnostics.HasErrors() ? 1 : 0;
}
