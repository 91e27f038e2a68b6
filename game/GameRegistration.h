#pragma once
#include <string>
#include <vector>

// The one list of the game's reflected types: registers every engine class first (physics and the
// layers below it), then each game class and structure, with its editor category. New game classes are
// added to the list in GameRegistration.cpp. Calling it again does nothing new.
void RegisterGameClasses();

// The names of the game's registered types, in registration order (for the start-up log and tests).
std::vector<std::string> GameClassNames();
