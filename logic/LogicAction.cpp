/*
 * The constructor saves the node's name and has the manager watch the node; the destructor ends
 * the watch; OnNodeLost drops the node and stops.
 */
#include "logic/LogicAction.h"

#include "logic/ActionManager.h"
#include "scene/Node.h"

LogicAction::LogicAction(CNode* node, bool blocking) : m_Blocking(blocking), m_Node(node)
{
    if (m_Node)
    {
        m_NodeName = m_Node->m_Name;
        if (GActionManager)
            GActionManager->WatchNode(m_Node, this);
    }
}

LogicAction::~LogicAction()
{
    if (m_Node && GActionManager)
        GActionManager->UnwatchNode(m_Node, this);
}

void LogicAction::OnNodeLost()
{
    m_Node = nullptr;
    m_Running = false;
}
