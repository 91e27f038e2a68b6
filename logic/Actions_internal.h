#pragma once
// Shared by the logic layer's sources only.
#include "logic/ArgsParser.h"

#include <string>

// Register the engine's actions with the manager's registry (the manager's constructor calls
// RegisterEngineActions, which calls the other two).
void RegisterEngineActions();
void RegisterNodeActions();
void RegisterFlowActions();

namespace LogicInternal
{
// Logs "Action <name>: expects <usage>, got "<args>"" and returns false when the line has fewer than
// `minArgs` fields or a field read so far did not scan.
bool CheckArgs(ArgsParser& args, unsigned minArgs, const char* action, const char* usage);
void LogAction(const char* action, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// The game time (seconds), or 0 without a game.
float GameTime();
} // namespace LogicInternal
