#pragma once
#include <string>

// How the process entry runs the engine. The game uses the defaults; tools (the viewer) open a scene of
// their choice, possibly without a window, and may leave after a number of frames with a screenshot.
struct ApplicationOptions
{
    std::string firstScene;    // empty: the game's first scene (or SKEINLY_SCENE)
    std::string dataDirectory; // empty: "data" beside the executable (or its packs)
    std::string titleSuffix;   // added to the window title
    bool forceWindowed = false;
    bool singleInstance = true;
    // Headless unless set: SKEINLY_HEADLESS decides (unset: a window).
    bool forceHeadless = false;
    bool headlessPixels = false;
    unsigned quitAfterFrames = 0;  // 0: run until quit
    std::string screenshotPath;    // with quitAfterFrames: the last frame as PNG
};

// Process entry: brings the services up, runs the game and tears everything down in order.
// Returns the process exit code.
int RunApplication(const ApplicationOptions& options = ApplicationOptions());
