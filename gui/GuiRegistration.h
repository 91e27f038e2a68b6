#pragma once

// Registers the GUI classes (text, formatted text, fonts) after the drawable layer's.
void RegisterGuiClasses();
