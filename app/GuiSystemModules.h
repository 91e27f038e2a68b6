#pragma once

// Puts the GUI layer's fonts (the font manager and the formatted-text styles) and its console into the
// system object's start-up, tick and shutdown. The process entry calls it before it makes the system
// object (tests that make one themselves install their own modules, or none).
void InstallGuiSystemModules();
