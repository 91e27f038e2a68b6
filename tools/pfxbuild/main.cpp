// pfxbuild <source.particles> <output.pfx>: compiles a particle effect source into an effect file.
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolServices.h"
#include "tools/pfxbuild/ParticleSource.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pfxbuild <source.particles> <output.pfx>\n");
        return 2;
    }
    const std::string source = argv[1];
    std::string text;
    if (!ToolFiles::ReadText(source, text))
    {
        std::fprintf(stderr, "%s: cannot be read\n", source.c_str());
        return 1;
    }
    CToolServices services;
    bool built = false;
    std::string report;
    {
        CParticleSource effect(source);
        built = effect.Parse(text) && effect.Write(argv[2]);
        report = effect.GetDiagnostics().Text();
    }
    std::fputs(report.c_str(), stderr);
    return built ? 0 : 1;
}
