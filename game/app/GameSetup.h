#pragma once
#include <string>
#include <utility>
#include <vector>

// The game's start-up pieces that the process entry plugs into the engine: the physics filter
// tables, the desktop's scene substitutions, the device class, and the creation of the game state
// and the game object.
class CGameSetup
{
public:
    static constexpr const char* Name = "Skeinly";
    static constexpr const char* Version = "1.0.0";
    static constexpr const char* FirstScene = "splash_zeq";

    // Four categories and eight masks, replacing the engine's tables.
    static void InstallFilterTables();
    // The desktop variants of the menu scenes: ("menu", "menu_pc"), …
    static std::vector<std::pair<std::string, std::string>> DesktopSceneRemaps();

    struct SDeviceClass
    {
        float pixelsPerInch;
        bool smallScreen;
        bool wideScreen;
    };
    // From the landscape resolution: known widths pick their pixel density (others keep `pixelsPerInch`);
    // a screen under 5 inches wide is small, a ratio above 1.34 wide.
    static SDeviceClass ClassifyDevice(float width, float height, float pixelsPerInch);

    // The game state (loading the profiles and progress from `userFolder`) and the game object, which
    // publishes itself as GGame and owns the state. Returns the game object.
    static class CGameApplication* CreateGame(const std::string& userFolder);
};
