#pragma once
class CDebuggerOutput;

// The services every engine test binary needs: names, the log (the binary's own device: quiet, or one
// that records lines for checking diagnostics), errors that do not trap, and the type registry.
// Takes ownership of `log`. Called from a binary's global test environment.
void StartCoreTestServices(CDebuggerOutput* log);
// Releases queued objects and deletes the services in reverse order.
void StopCoreTestServices();
