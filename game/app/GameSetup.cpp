/*
 * Start-up helpers that install fixed physics filter tables, list desktop substitutes for the menu
 * scenes, classify the screen from its landscape resolution, and build the game data and the game
 * application. CreateGame deletes any earlier game and data, loads new data from the user folder,
 * and logs the current profile with its progress. It then installs the pointer hook before
 * constructing the application.
 */
#include "game/app/GameSetup.h"

#include "core/Check.h"
#include "core/Log.h"
#include "game/app/GameApplication.h"
#include "game/app/GamePointer.h"
#include "game/progress/GameData.h"
#include "physics/PhysicsShape2D.h"

void CGameSetup::InstallFilterTables()
{
    static const unsigned short categories[] = {0x0001, 0x0002, 0x0004, 0x0008};
    static const unsigned short masks[] = {0xFFFF, 0x0000, 0x0002, 0xFFFD, 0x0004, 0xFFFB, 0xFFF5, 0xFFF1};
    // The counts 4 and 8 must match the lengths of the two arrays.
    CPhysicsShape2D::InstallFilterTables(categories, 4, masks, 8);
}

std::vector<std::pair<std::string, std::string>> CGameSetup::DesktopSceneRemaps()
{
    return {{"menu", "menu_pc"}, {"menu_main", "menu_main_pc"}, {"menu_settings", "menu_settings_pc"}};
}

CGameSetup::SDeviceClass CGameSetup::ClassifyDevice(float width, float height, float pixelsPerInch)
{
    // These exact widths override the density passed in; any other width keeps the caller's value.
    if (width == 1024.0f)
        pixelsPerInch = 132.0f;
    else if (width == 2048.0f)
        pixelsPerInch = 264.0f;
    else if (width == 480.0f)
        pixelsPerInch = 163.0f;
    else if (width == 960.0f)
        pixelsPerInch = 326.0f;
    SDeviceClass device;
    device.pixelsPerInch = pixelsPerInch;
    // 1024 at 132 ppi is about 7.8 inches wide, so not small; 960 at 326 ppi is about 2.9 inches,
    // so small. A density of zero never counts as small.
    device.smallScreen = pixelsPerInch > 0.0f && width / pixelsPerInch < 5.0f;
    // 1024 / 768 ≈ 1.333 is not wide, while 960 / 640 = 1.5 is.
    device.wideScreen = height > 0.0f && width / height > 1.34f;
    return device;
}

CGameApplication* CGameSetup::CreateGame(const std::string& userFolder)
{
    // An earlier game object takes its state with it.
    delete GGame;
    delete GGameData;
    GGameData = new CGameData(userFolder, true);
    const CGameData& data = *GGameData;
    VeskLog(LOG_General, "Profile %u \"%s\" of %zu, progress %s: %u of %d levels open, total score %u",
            data.GetCurrentProfile() + 1, data.GetProfiles()[data.GetCurrentProfile()].m_Name.c_str(),
            data.GetProfiles().size(), data.GetProgressFileName().c_str(), [&] {
                unsigned open = 0;
                // Adds up the CanPlay results over all levels to count the open ones.
                for (int i = 0; i < data.GetLevelTable().GetNumLevels(); ++i)
                    open += data.CanPlay(i);
                return open;
            }(), data.GetLevelTable().GetNumLevels(), data.GetTotalScore());
    // The pointer hook is set before the application exists.
    CGamePointer::Install();
    return new CGameApplication; // publishes GGame and GWorld
}
