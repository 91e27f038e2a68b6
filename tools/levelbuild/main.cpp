// levelbuild --templates <folder> <source.level> <output.zip>: compiles a level source into the level's
// scene archive.
#include "tools/common/SourceTool.h"
#include "tools/levelbuild/LevelBuilder.h"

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
    return RunSourceTool<CLevelBuilder>(argc, argv, "levelbuild --templates <folder> <source.level> <output.zip>");
}
