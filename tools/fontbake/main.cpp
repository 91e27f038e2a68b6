// fontbake: bakes every font the content uses into the data tree.
//
//   fontbake --faces <dir> --out <data dir> [--key <font key>]... [--stamp <file>] <scene source>...
//
// The keys are those given with --key and those the scene sources' text nodes resolve to. Each is
// written as "definitions/fonts/<key>.dat" and "textures/fonts/<key>.png"; the stamp file lists them.
#include "reflection/EngineCore.h"
#include "tools/common/ToolFiles.h"
#include "tools/fontbake/FontBaker.h"
#include "tools/fontbake/FontKeyCollector.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string faces, out, stamp;
    std::vector<std::string> scenes;
    CFontKeyCollector keys;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--faces" && hasValue)
            faces = argv[++i];
        else if (arg == "--out" && hasValue)
            out = argv[++i];
        else if (arg == "--stamp" && hasValue)
            stamp = argv[++i];
        else if (arg == "--key" && hasValue)
            keys.AddKey(argv[++i]);
        else if (!arg.empty() && arg[0] != '-')
            scenes.push_back(arg);
        else
        {
            std::fprintf(stderr, "usage: fontbake --faces <dir> --out <data dir> [--key <key>]... [--stamp <file>] "
                                 "<scene>...\n");
            return 2;
        }
    }
    if (faces.empty() || out.empty())
    {
        std::fprintf(stderr, "fontbake: --faces and --out are required\n");
        return 2;
    }
    EngineCoreOptions options;
    options.breakOnAssert = false;
    CEngineCore core(options);
    for (const std::string& scene : scenes)
    {
        std::string text;
        if (!ToolFiles::ReadText(scene, text))
        {
            std::fprintf(stderr, "%s: cannot be read\n", scene.c_str());
            return 1;
        }
        keys.AddScene(text);
    }
    std::string list;
    int failures = 0;
    for (const std::string& key : keys.GetKeys())
    {
        std::string error;
        if (!CFontBaker::Bake(key, faces, out, error))
        {
            std::fprintf(stderr, "fontbake: %s: %s\n", key.c_str(), error.c_str());
            ++failures;
            continue;
        }
        list += key + "\n";
    }
    if (failures)
        return 1;
    std::string error;
    if (!stamp.empty() && !ToolFiles::WriteReplacing(stamp, list.data(), unsigned(list.size()), error))
    {
        std::fprintf(stderr, "fontbake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
