#pragma once
#include <string>

struct GameDescription;

// How the process entry runs the engine. The game uses the defaults; developers and tools (the viewer)
// open a scene of their choice, possibly without a window, and may leave after a number of frames with
// a screenshot.
struct ApplicationOptions
{
    std::string firstScene;    // empty: the game's first scene
    std::string dataDirectory; // empty: "data" beside the executable (or its packs)
    std::string titleSuffix;   // added to the window title
    bool forceWindowed = false;
    bool singleInstance = true;
    bool forceHeadless = false;  // no window: no drawing at all, or with headlessPixels an offscreen context
    bool headlessPixels = false;
    unsigned quitAfterFrames = 0; // 0: run until quit
    std::string screenshotPath;   // with quitAfterFrames: the last frame as PNG
    bool debugOverlays = false;   // the console and the statistics line stay on (view-filter bit 4)
    bool looseData = false;       // read the loose data tree, never the packs
    bool fixedStep = false;       // each frame advances the game time by 1/60 s (repeatable screenshots)
};

// The developer options of the game's command line, into `options`:
//   --scene NAME             open that scene instead of the game's first one (letters, digits, _ and -)
//   --headless[=offscreen]   no window (no single-instance check); "offscreen" draws into an offscreen context
//   --windowed               start in a window instead of full screen
//   --overlays               show the debug console and the statistics line
//   --data FOLDER            read the data from that folder
//   --loose                  read the loose data files instead of the packs
//   --fixed-step             every frame is 1/60 s of game time, however long it took
//   --frames N               leave after N frames (1 to 100000)
//   --screenshot FILE.png    with --frames (default 30): save the last frame
// False with the reason in `error` for anything else; `options` is then partly filled.
bool ParseApplicationArguments(int argc, const char* const* argv, ApplicationOptions& options, std::string& error);
// The usage text of those options.
const char* ApplicationUsage();

// Process entry: brings the services up, runs `game` (null: the engine's plain game object and its
// defaults) and tears everything down in order. Returns the process exit code.
int RunApplication(const ApplicationOptions& options = ApplicationOptions(), const GameDescription* game = nullptr);
