/*
 * Defines the global log head, which stays null until the system creates it.
 */
#include "core/Log.h"

CDebuggerOutput* GLog = nullptr;
