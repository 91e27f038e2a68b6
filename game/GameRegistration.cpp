#include "game/GameRegistration.h"

#include "game/flow/BonusPanel.h"
#include "game/flow/GamePanel.h"
#include "game/flow/Gameplay.h"
#include "game/flow/LevelResults.h"
#include "game/flow/ScoringInfo.h"
#include "game/flow/TimeVisualizer.h"
#include "game/progress/LevelEntry.h"
#include "game/web/WebController.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebLink.h"
#include "game/web/WebObject.h"
#include "game/progress/PackEntry.h"
#include "game/progress/ProfileEntry.h"
#include "physics/PhysicsRegistration.h"
#include "reflection/Class.h"
#include "reflection/Struct.h"

namespace
{
// Reflected structures of the game state: the rows of the level, pack and profile tables.
std::vector<CStruct*> GameStructures()
{
    return {SLevelEntry::GetStaticStruct(), SPackEntry::GetStaticStruct(), SProfileEntry::GetStaticStruct()};
}

// Game node classes with their editor categories, in the order they are assigned. The web objects,
// animals, devices, level flow, menus and effects join this list as they are written.
struct SGameClass
{
    CClass* (*getClass)();
    const char* category;
};
const std::vector<SGameClass>& GameNodeClasses()
{
    static const std::vector<SGameClass> classes = {
        {&CGOWebObject::GetStaticClass, "Skeinly"},
        {&CGOWebLink::GetStaticClass, nullptr},
        {&CGOWebController::GetStaticClass, "Skeinly"},
        {&CGOWebControllerGame::GetStaticClass, "Skeinly"},
        {&CGOGameplay::GetStaticClass, "Game Object/GUI"},
        {&CGOGamePanel::GetStaticClass, "Game Object/GUI"},
        {&CGOBonusPanel::GetStaticClass, "Game Object/GUI"},
        {&CGOLevelResults::GetStaticClass, "Game Object/GUI"},
        {&CGOTimeVisualizer::GetStaticClass, "Game Object/GUI"},
        {&CGOScoringInfo::GetStaticClass, "Game Object/GUI"},
    };
    return classes;
}
}

void RegisterGameClasses()
{
    RegisterPhysicsClasses();
    GameStructures();
    for (const SGameClass& entry : GameNodeClasses())
    {
        CClass* cls = entry.getClass();
        if (entry.category)
            cls->SetCategory(CName(entry.category));
    }
}

std::vector<std::string> GameClassNames()
{
    std::vector<std::string> names;
    for (const SGameClass& entry : GameNodeClasses())
        names.push_back(entry.getClass()->GetName().c_str());
    for (CStruct* structure : GameStructures())
        names.push_back(structure->GetName().c_str());
    return names;
}
