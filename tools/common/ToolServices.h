#pragma once
#include <memory>
#include <string>
#include <vector>

// The engine services a tool runs on, through the engine's core start-up: names, the log, errors that
// report instead of trapping, the type registry with every class a tool may meet (RegisterToolClasses). Created once in main (or a test
// environment) and destroyed before exit; main thread only. Engine log lines are kept, not printed,
// so a tool shows them only when they explain a failure.
class CEngineCore;
struct GameDescription;

class CToolServices
{
public:
    // With a game (not owned), its classes are registered after the engine's.
    explicit CToolServices(const GameDescription* game = nullptr);
    CToolServices(const CToolServices&) = delete;
    CToolServices& operator=(const CToolServices&) = delete;
    ~CToolServices();

    // Engine log lines since start-up or the last ClearLog.
    static const std::vector<std::string>& GetLogLines();
    static void ClearLog();

private:
    std::unique_ptr<CEngineCore> m_Core;
};
