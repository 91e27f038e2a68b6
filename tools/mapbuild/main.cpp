// mapbuild <source.map> <output.gmap>: compiles a tiled-map source into a map file.
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolServices.h"
#include "tools/mapbuild/MapSource.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: mapbuild <source.map> <output.gmap>\n");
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
        CMapSource map(source);
        built = map.Parse(text) && map.Write(argv[2]);
        report = map.GetDiagnostics().Text();
    }
    std::fputs(report.c_str(), stderr);
    return built ? 0 : 1;
}
