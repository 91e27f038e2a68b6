// pfxbuild <source.particles> <output.pfx>: compiles a particle effect source into an effect file.
#include "tools/common/SourceTool.h"
#include "tools/pfxbuild/ParticleSource.h"

int main(int argc, char** argv)
{
    return RunSourceTool<CParticleSource>(argc, argv, "pfxbuild <source.particles> <output.pfx>");
}
