#pragma once

// Puts the GUI layer's fonts (the font manager and the formatted-text styles) and its console into the
// system object's start-up, tick and shutdown. Called with the engine's class registration, before the
// system object makes its services.
void InstallGuiSystemModules();
