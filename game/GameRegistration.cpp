/*
 * Sets up the game's reflected classes and lists their names. RegisterGameClasses registers the
 * physics classes, calls GetStaticStruct for each of the six game structures, then sets an editor
 * category on every listed node class that has one. GameClassNames gives the names of the 53 node
 * classes in list order followed by the six structures, 59 in all, without physics classes. Both
 * walk the same static list, so adding a class there adds it to both.
 */
#include "game/GameRegistration.h"

#include "game/effects/ACAnimation.h"
#include "game/effects/ACAnimationSet.h"
#include "game/effects/AnimControllerNode.h"
#include "game/effects/Fireworks.h"
#include "game/effects/JointsVisualizer.h"
#include "game/effects/LightShafts.h"
#include "game/effects/MagicDust.h"
#include "game/effects/SFX_Chaos.h"
#include "game/effects/SFX_Flash.h"
#include "game/effects/SFX_Highlight.h"
#include "game/effects/SFX_Pulse.h"
#include "game/effects/SFX_Roll.h"
#include "game/effects/SFX_ShowHide.h"
#include "game/effects/SFX_Swing.h"
#include "game/effects/SFX_Wave.h"
#include "game/animals/GOEater.h"
#include "game/animals/GOSpider.h"
#include "game/flow/BonusPanel.h"
#include "game/flow/GamePanel.h"
#include "game/flow/Gameplay.h"
#include "game/flow/LevelResults.h"
#include "game/flow/ScoringInfo.h"
#include "game/flow/TimeVisualizer.h"
#include "game/progress/LevelEntry.h"
#include "game/menus/GOGameStart.h"
#include "game/menus/GOGameplayOptions.h"
#include "game/menus/GOMenu.h"
#include "game/menus/GOMenuExtras.h"
#include "game/menus/GOMenuLevels.h"
#include "game/menus/GOMenuMain.h"
#include "game/menus/GOMenuMoreFun.h"
#include "game/menus/GOMenuProfiles.h"
#include "game/menus/GOSettings.h"
#include "game/menus/GOSplashScreen.h"
#include "game/web/WebController.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "game/devices/Destructor.h"
#include "game/devices/Enemy.h"
#include "game/devices/FoodLoader.h"
#include "game/devices/Mover.h"
#include "game/devices/PhysSwitch.h"
#include "game/devices/PhysWind.h"
#include "game/devices/SpawnObject.h"
#include "game/devices/SpawnPoint.h"
#include "game/devices/Strecher.h"
#include "game/devices/WallNode.h"
#include "game/devices/WallShapeNode.h"
#include "game/devices/WebObjectBlocker.h"
#include "game/devices/WebObjectCannon.h"
#include "game/devices/WebObjectChanger.h"
#include "game/devices/WebObjectFreezer.h"
#include "game/devices/WebObjectMultiplier.h"
#include "game/devices/WebObjectSucker.h"
#include "game/devices/WebObjectSwitch.h"
#include "game/progress/PackEntry.h"
#include "game/story/GOStory.h"
#include "game/progress/ProfileEntry.h"
#include "physics/PhysicsRegistration.h"
#include "reflection/Class.h"
#include "reflection/Struct.h"

namespace
{
// Reflected structures of the game state: the rows of the level, pack and profile tables.
std::vector<CStruct*> GameStructures()
{
    // Each GetStaticStruct call runs whenever this is called; RegisterGameClasses drops the
    // returned vector and keeps only the calls.
    return {SLevelEntry::GetStaticStruct(), SPackEntry::GetStaticStruct(), SProfileEntry::GetStaticStruct(),
            SpawnObject::GetStaticStruct(), ACAnimation::GetStaticStruct(), ACAnimationSet::GetStaticStruct()};
}

// Game node classes with their editor categories, in the order they are assigned. The web objects,
// animals, devices, level flow, menus and effects join this list as they are written.
struct SGameClass
{
    // Called when needed, so a class is reached only through its own GetStaticClass.
    CClass* (*getClass)();
    // Null leaves the class's category untouched; CGOWebLink is the only entry without one.
    const char* category;
};
const std::vector<SGameClass>& GameNodeClasses()
{
    // Built on the first call and shared by every later one; its order is the order of the names
    // GameClassNames returns.
    static const std::vector<SGameClass> classes = {
        {&CGOWebObject::GetStaticClass, "Skeinly"},
        {&CGOWebLink::GetStaticClass, nullptr},
        {&CGOWebController::GetStaticClass, "Skeinly"},
        {&CGOWebControllerGame::GetStaticClass, "Skeinly"},
        {&CGOWebObjectFreezer::GetStaticClass, "Skeinly"},
        {&CGOWebObjectSwitch::GetStaticClass, "Skeinly"},
        {&CGOWebObjectChanger::GetStaticClass, "Skeinly"},
        {&CGOWebObjectCannon::GetStaticClass, "Skeinly"},
        {&CGOWebObjectSucker::GetStaticClass, "Skeinly"},
        {&CGOWebObjectBlocker::GetStaticClass, "Skeinly"},
        {&CGOWebObjectMultiplier::GetStaticClass, "Skeinly"},
        {&CGOFoodLoader::GetStaticClass, "Skeinly"},
        {&CGOSpawnPoint::GetStaticClass, "Game Object"},
        {&CGODestructor::GetStaticClass, "Game Object"},
        {&CGOMover::GetStaticClass, "Game Object"},
        {&CGOEnemy::GetStaticClass, "Game Object"},
        {&CGOPhysSwitch::GetStaticClass, "Game Object"},
        {&CGOPhysWind::GetStaticClass, "Game Object"},
        {&CGOStrecher::GetStaticClass, "Game Object"},
        {&CGOWallShapeNode::GetStaticClass, "Game Object"},
        {&CGOWallNode::GetStaticClass, "Game Object"},
        {&CLightShafts::GetStaticClass, "Drawables"},
        {&CFireworks::GetStaticClass, "Drawables"},
        {&CGOMagicDust::GetStaticClass, "Drawables"},
        {&CSFX_Swing::GetStaticClass, "Special FXs"},
        {&CSFX_Chaos::GetStaticClass, "Special FXs"},
        {&CSFX_Flash::GetStaticClass, "Special FXs"},
        {&CSFX_Roll::GetStaticClass, "Special FXs"},
        {&CSFX_Pulse::GetStaticClass, "Special FXs"},
        {&CSFX_Wave::GetStaticClass, "Special FXs"},
        {&CSFX_ShowHide::GetStaticClass, "Special FXs"},
        {&CSFX_Highlight::GetStaticClass, "Special FXs"},
        {&CGOJointsVisualizer::GetStaticClass, "Game Object"},
        {&CAnimControllerNode::GetStaticClass, "Logic"},
        {&CGOEater::GetStaticClass, "Skeinly"},
        {&CGOSpider::GetStaticClass, "Skeinly"},
        {&CGOGameplay::GetStaticClass, "Game Object/GUI"},
        {&CGOGamePanel::GetStaticClass, "Game Object/GUI"},
        {&CGOBonusPanel::GetStaticClass, "Game Object/GUI"},
        {&CGOLevelResults::GetStaticClass, "Game Object/GUI"},
        {&CGOTimeVisualizer::GetStaticClass, "Game Object/GUI"},
        {&CGOScoringInfo::GetStaticClass, "Game Object/GUI"},
        {&CGOStory::GetStaticClass, "Game Object/GUI"},
        {&CGOMenu::GetStaticClass, "Game Object/GUI"},
        {&CGOMenuMain::GetStaticClass, "Game Object/GUI"},
        {&CGOMenuLevels::GetStaticClass, "Game Object/GUI"},
        {&CGOMenuProfiles::GetStaticClass, "Game Object/GUI"},
        {&CGOMenuExtras::GetStaticClass, "Game Object/GUI"},
        {&CGOMenuMoreFun::GetStaticClass, "Game Object/GUI"},
        {&CGOSplashScreen::GetStaticClass, "Game Object/GUI"},
        {&CGOGameStart::GetStaticClass, "Game Object/GUI"},
        {&CGOSettings::GetStaticClass, "Game Object/GUI"},
        {&CGOGameplayOptions::GetStaticClass, "Game Object/GUI"},
    };
    return classes;
}
}

void RegisterGameClasses()
{
    // Physics classes are set up first, before any game class is reached.
    RegisterPhysicsClasses();
    GameStructures();
    for (const SGameClass& entry : GameNodeClasses())
    {
        // Calling getClass here makes every listed class reachable, even the one given no
        // category.
        CClass* cls = entry.getClass();
        if (entry.category)
            cls->SetCategory(CName(entry.category));
    }
}

std::vector<std::string> GameClassNames()
{
    std::vector<std::string> names;
    // Node class names come first, in list order, then the structure names, so the 53rd name is
    // CGOGameplayOptions's.
    for (const SGameClass& entry : GameNodeClasses())
        names.push_back(entry.getClass()->GetName().c_str());
    // GameStructures is called again here, so its GetStaticStruct calls run once more.
    for (CStruct* structure : GameStructures())
        names.push_back(structure->GetName().c_str());
    return names;
}
