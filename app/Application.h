#pragma once

// Process entry: brings the services up, runs the game and tears everything down in order.
// Returns the process exit code.
int RunApplication();
