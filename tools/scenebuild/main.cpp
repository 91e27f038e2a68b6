// scenebuild [--templates <folder>] <source.scene|source.templates> <output>: compiles a scene source
// into a scene archive, or a template file into node templates.
#include "tools/common/SourceTool.h"
#include "tools/scenebuild/SceneBuilder.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--templates") == 0)
    {
        CSceneBuilder::SetTemplateFolder(argv[2]);
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    return RunSourceTool<CSceneBuilder>(argc, argv,
                                        "scenebuild [--templates <folder>] <source.scene|.templates> <output>");
}
