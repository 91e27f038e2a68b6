#pragma once
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolServices.h"

#include <cstdio>
#include <string>

// The whole of a "<tool> <source> <output>" compiler's main: reads the source, starts the engine's tool
// services, has a Compiler (made from the source's name; Parse, Write, GetDiagnostics) build the output,
// and prints its file:line report. Exit status 0 built, 1 failed, 2 wrong arguments.
template <class Compiler>
int RunSourceTool(int argc, char** argv, const char* usage)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s\n", usage);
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
        // Gone before the services: it may hold engine objects.
        Compiler compiler(source);
        built = compiler.Parse(text) && compiler.Write(argv[2]);
        report = compiler.GetDiagnostics().Text();
    }
    std::fputs(report.c_str(), stderr);
    return built ? 0 : 1;
}
