// scenebuild <source.scene> <output.zip>: compiles a scene source into a scene archive.
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolServices.h"
#include "tools/scenebuild/SceneBuilder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: scenebuild <source.scene> <output.zip>\n");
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
        CSceneBuilder builder(source);
        built = builder.Parse(text) && builder.Write(argv[2]);
        report = builder.GetDiagnostics().Text();
    }
    std::fputs(report.c_str(), stderr);
    return built ? 0 : 1;
}
