#include "logic/ActionNode.h"

#include "core/ErrorSystem.h"
#include "logic/ActionManager.h"
#include "logic/LogicAction.h"

VESK_IMPLEMENT_CLASS(CActionNode, 0)

CActionNode* CActionNode::s_CurrentActionNode = nullptr;
bool CActionNode::s_BreakExecution = false;

CActionNode::CActionNode()
{
    SetFlag(NF_Tickable);
}

void CActionNode::AddActions(const std::vector<std::string>& lines)
{
    m_Lines.insert(m_Lines.end(), lines.begin(), lines.end());
}

void CActionNode::InsertAction(unsigned index, const std::string& line)
{
    if (index > m_Lines.size())
        index = unsigned(m_Lines.size());
    m_Lines.insert(m_Lines.begin() + index, line);
    // A line slipped in behind the counter must neither run nor make the line before it run again.
    if (index < m_ProgramCounter)
        ++m_ProgramCounter;
}

void CActionNode::JumpTo(unsigned index)
{
    // Callers jump to a line they found in this queue (or just past its end, which stops it).
    VESK_ASSERT(index <= m_Lines.size(), "jump to line %u of a queue of %u", index, unsigned(m_Lines.size()));
    if (index < m_ProgramCounter)
    {
        if (m_JumpedBack)
            m_StopReading = true;
        m_JumpedBack = true;
    }
    m_ProgramCounter = index;
}

void CActionNode::OnTick(float dt)
{
    s_CurrentActionNode = this;
    s_BreakExecution = false;
    if (IsMarkedToDestroy())
        return;
    m_StopReading = false;
    m_JumpedBack = false;

    // Update pass. A finished action is replaced by the last one, which is visited next (order not kept).
    bool blocked = false;
    for (size_t i = 0; i < m_RunningActions.size();)
    {
        LogicAction* action = m_RunningActions[i];
        if (action->m_Running)
            action->Update(dt);
        if (s_BreakExecution)
            break;
        if (action->m_Running)
        {
            blocked = blocked || action->m_Blocking;
            ++i;
            continue;
        }
        m_RunningActions[i] = m_RunningActions.back();
        m_RunningActions.pop_back();
        delete action;
    }

    if (!blocked && !s_BreakExecution)
    {
        while (m_ProgramCounter < m_Lines.size() && !m_StopReading)
        {
            // A copy: an action may add or insert lines while it is made.
            const std::string line = m_Lines[m_ProgramCounter++];
            // A line may tick another runner (a script run at once); "@" must still mean our owner.
            s_CurrentActionNode = this;
            LogicAction* action = CppActionManager::CreateAction(line.c_str());
            if (s_BreakExecution)
            {
                delete action;
                break;
            }
            if (!action)
                continue;
            // An action that is already done (its node went while it was made) is not kept.
            if (!action->m_Running)
            {
                delete action;
                continue;
            }
            m_RunningActions.push_back(action);
            if (action->m_Blocking)
                break;
        }
    }

    if (m_AutoDestroy && (s_BreakExecution || (m_ProgramCounter >= m_Lines.size() && m_RunningActions.empty())))
        Destroy();
}

void CActionNode::OnRelease()
{
    for (LogicAction* action : m_RunningActions)
        delete action;
    m_RunningActions.clear();
    if (GActionManager)
    {
        GActionManager->OnActionRelease(this);
        if (m_Owner)
            GActionManager->UnwatchOwner(m_Owner, this);
    }
    m_Owner = nullptr;
    m_Target = nullptr;
    if (s_CurrentActionNode == this)
        s_CurrentActionNode = nullptr;
    CNode::OnRelease();
}
