// mapbuild <source.map> <output.gmap>: compiles a tiled-map source into a map file.
#include "tools/common/SourceTool.h"
#include "tools/mapbuild/MapSource.h"

int main(int argc, char** argv)
{
    return RunSourceTool<CMapSource>(argc, argv, "mapbuild <source.map> <output.gmap>");
}
