#pragma once
#include <string>

class CConfiguration;
class CGame;

// What a game tells the engine, so that a game library plugs in without changes to the engine's entry:
// its name and version (window title), the scene it starts with, how to make its game object, its
// classes and its physics filter tables. Every part is optional; without a game the engine runs its
// own plain game object. The description outlives the application run that uses it.
struct GameDescription
{
    std::string name = "Skeinly";
    std::string version = "1.0.0";
    std::string firstScene = "splash_zeq";
    // Makes the game object, which publishes itself as GGame (and its world as GWorld). Null: a plain
    // CGameWithInput.
    CGame* (*createGame)() = nullptr;
    // Registers the game's classes, after every engine class (the registry exists).
    void (*registerClasses)() = nullptr;
    // Installs the physics collision-filter tables (CPhysicsShape2D::InstallFilterTables).
    void (*installFilterTables)() = nullptr;
    // Further settings of the configuration, after name and version.
    void (*configure)(CConfiguration& config) = nullptr;
};
