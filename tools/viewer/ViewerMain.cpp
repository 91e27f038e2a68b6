// viewer: opens one scene of a data folder in the engine.
//
//   viewer <scene> [--data <folder>] [--headless] [--overlays] [--frames <n>] [--screenshot <file.png>]
//
// With a window the scene runs until the window is closed. --screenshot saves the picture after
// --frames frames (default 30) and leaves; with --headless no window is shown (an offscreen context
// draws the picture); --overlays shows the debug console and the statistics line.
#include "app/Application.h"
#include "gui/FormattedTextStyle.h"
#include "gui/FormattedTextNode.h"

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
    std::fprintf(stderr, "usage: viewer <scene> [--data <folder>] [--headless] [--overlays] [--frames <n>] [--screenshot <file.png>]\n");
    return 2;
}

// The styles the text test scene's formatted text names (a game registers its own).
void AddDemoStyles()
{
    struct Demo
    {
        const char* name;
        const char* face;
        int size;
        Color color;
    };
    const Demo demos[] = {
        {"gold", "bellgotblack", 14, Color(0.85f, 0.55f, 0.05f, 1.0f)},
        {"leaf", "bellgotblack", 14, Color(0.15f, 0.5f, 0.1f, 1.0f)},
        {"big", "bellgotblack", 24, Color(0.6f, 0.1f, 0.1f, 1.0f)},
    };
    for (const Demo& demo : demos)
    {
        FormattedTextStyle* style = CFormattedTextNode::AddStyle(demo.name);
        style->m_Face = demo.face;
        style->m_Size = demo.size;
        style->m_Color = demo.color;
    }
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
        else if (arg == "--overlays")
            options.debugOverlays = true;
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
    AddDemoStyles();
    if (!options.screenshotPath.empty() && !framesGiven)
        options.quitAfterFrames = 30;
    return RunApplication(options);
}
