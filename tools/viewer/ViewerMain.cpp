// viewer: opens one scene of a data folder in the engine.
//
//   viewer <scene> [--data <folder>] [--headless] [--frames <n>] [--screenshot <file.png>]
//
// With a window the scene runs until the window is closed. --screenshot saves the picture after
// --frames frames (default 30) and leaves; with --headless no window is shown (an offscreen context
// draws the picture).
#include "app/Application.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "viewer: %s\n", problem);
    std::fprintf(stderr, "usage: viewer <scene> [--data <folder>] [--headless] [--frames <n>] [--screenshot <file.png>]\n");
    return 2;
}

bool ParseFrames(const char* text, unsigned& frames)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || *end || value <= 0 || value > 100000)
        return false;
    frames = unsigned(value);
    return true;
}
}

int main(int argc, char** argv)
{
    ApplicationOptions options;
    options.forceWindowed = true;
    options.singleInstance = false;
    options.titleSuffix = " (viewer)";
    bool framesGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue)
            options.dataDirectory = argv[++i];
        else if (arg == "--screenshot" && hasValue)
            options.screenshotPath = argv[++i];
        else if (arg == "--frames" && hasValue)
        {
            if (!ParseFrames(argv[++i], options.quitAfterFrames))
                return Usage("--frames takes a number from 1 to 100000");
            framesGiven = true;
        }
        else if (arg == "--headless")
        {
            options.forceHeadless = true;
            options.headlessPixels = true;
        }
        else if (arg == "--help" || arg == "-h")
            return Usage(nullptr);
        else if (!arg.empty() && arg[0] == '-')
            return Usage(("unknown option " + arg).c_str());
        else if (options.firstScene.empty())
            options.firstScene = arg;
        else
            return Usage("only one scene can be opened");
    }
    if (options.firstScene.empty())
        return Usage("no scene given");
    if (!options.screenshotPath.empty() && !framesGiven)
        options.quitAfterFrames = 30;
    return RunApplication(options);
}
