// scenebuild <source.scene> <output.zip>: compiles a scene source into a scene archive.
#include "tools/common/SourceTool.h"
#include "tools/scenebuild/SceneBuilder.h"

int main(int argc, char** argv)
{
    return RunSourceTool<CSceneBuilder>(argc, argv, "scenebuild <source.scene> <output.zip>");
}
