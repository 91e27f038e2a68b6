#pragma once
#include "core/Name.h"

class CNode;

// An action that lasts longer than the line that made it: a runner (CActionNode) keeps calling Update
// once per tick while m_Running is true and reads no further lines while a blocking one runs. Actions
// that finish at once are no objects: their factory does the work and returns null.
//
// The node is watched by the action manager: when it is released the action loses it (m_Node becomes
// null) and stops, so an action never touches a node that has gone. Made by factories while a manager
// exists; owned and deleted by its runner. Main thread only.
class LogicAction
{
public:
    explicit LogicAction(CNode* node = nullptr, bool blocking = false);
    LogicAction(const LogicAction&) = delete;
    LogicAction& operator=(const LogicAction&) = delete;
    virtual ~LogicAction();

    virtual void Update(float dt) { m_Running = false; }
    // The node is being released: forget it and stop.
    void OnNodeLost();

    bool m_Running = true;
    bool m_Blocking = false;
    CNode* m_Node = nullptr;
    CName m_NodeName;
};
