#pragma once
#include "scene/Node.h"

#include <string>
#include <vector>

class LogicAction;

// The runner of one action queue: an invisible tickable node holding action lines, a program counter
// and the lasting actions it is running. Each tick it updates its running actions (dropping finished
// ones), then, unless a blocking one still runs, reads lines until a blocking action starts or none are
// left; with nothing left to read or run it destroys itself. Made by the action manager (AddQueue, the
// FX_ helpers) or by a node script; lives in the scene tree, so destroying its parent stops it too.
// Main thread only.
class CActionNode : public CNode
{
    VESK_DECLARE_CLASS(CActionNode, CNode)
public:
    CActionNode();

    void OnTick(float dt) override;
    // Deletes the running actions (values stay where they are) and tells the manager.
    void OnRelease() override;

    void AddAction(const std::string& line) { m_Lines.push_back(line); }
    void AddActions(const std::vector<std::string>& lines);
    // Before `index` (clamped to the end). A line inserted behind the program counter never runs; the
    // counter moves with the line it pointed at.
    void InsertAction(unsigned index, const std::string& line);

    // Continues with line `index` (the "GoTo" action). A second jump backwards within one tick ends
    // reading for the tick, so a loop without a wait runs once per tick instead of hanging the frame.
    void JumpTo(unsigned index);
    unsigned GetProgramCounter() const { return m_ProgramCounter; }
    const std::vector<std::string>& GetLines() const { return m_Lines; }
    const std::vector<LogicAction*>& GetRunningActions() const { return m_RunningActions; }
    CNode* GetOwner() const { return m_Owner; }
    CNode* GetTarget() const { return m_Target; }

    // The runner being ticked (left in place after its tick; cleared when that runner is released).
    static CActionNode* s_CurrentActionNode;
    // Set by an action to end the runner's tick; an auto-destroying runner then destroys itself.
    static bool s_BreakExecution;

    unsigned m_ProgramCounter = 0;
    std::vector<std::string> m_Lines;
    std::vector<LogicAction*> m_RunningActions;
    bool m_AutoDestroy = true;
    // The node whose script started the queue ("@" references and "Event" use it).
    CNode* m_Owner = nullptr;
    // The node the queue is registered for in the action manager.
    CNode* m_Target = nullptr;

private:
    bool m_StopReading = false;
    bool m_JumpedBack = false;
};
