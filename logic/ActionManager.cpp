/*
 * Keeps the action system's shared state behind one global manager, GActionManager. A static
 * registry turns the name in a script line into a factory that builds a LogicAction. The manager
 * tracks which runner node serves each target node, which actions and runners watch each node, and
 * numeric handles that scripts use to name nodes. NF_HasActions stays set on a node while any of
 * these tables mentions it, and RefreshNodeFlag recomputes it. OnNodeRelease and ForgetNode undo
 * all of this for a node being destroyed, telling watchers before the entries vanish.
 */
#include "logic/ActionManager.h"
#include "logic/LogicRegistration.h"

#include "core/Check.h"
#include "logic/ActionNode.h"
#include "logic/Actions_internal.h"
#include "logic/LogicAction.h"
#include "reflection/RTTISystem.h"
#include "resources/FrameCounter.h"
#include "scene/Game.h"
#include "scene/World.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>

CppActionManager* GActionManager = nullptr;
google::dense_hash_map<std::string, CppActionManager::Factory> CppActionManager::s_RegisteredActions;

namespace
{
// The registry is a public static that may be filled before any manager exists.
struct SRegistryInit
{
    // set_empty_key must precede any insert or find, and the empty string becomes reserved, which
    // is why RegisterAction refuses empty names and FindAction returns null for them.
    SRegistryInit() { CppActionManager::s_RegisteredActions.set_empty_key(std::string()); }
} s_RegistryInit;

// This serves as the deleted-key marker for the pointer tables. Together with null as the empty
// key, neither value may ever be stored as a node.
CNode* const kDeletedNode = reinterpret_cast<CNode*>(~uintptr_t(0));
} // namespace

// ---------------------------------------------------------------------------------------------------
// Shared helpers

namespace LogicInternal
{
void LogAction(const char* action, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts messages to 511 characters.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    VeskLog(LOG_General, "Action %s: %s", action, text);
}

bool CheckArgs(ArgsParser& args, unsigned minArgs, const char* action, const char* usage)
{
    // Too few arguments or a parse failure logs the expected usage next to the raw argument text.
    if (args.GetNumArgs() >= minArgs && !args.Failed())
        return true;
    LogAction(action, "expects %s, got \"%s\"", usage, args.GetText().c_str());
    return false;
}

float GameTime()
{
    return GGame ? GGame->m_GameTime : 0.0f;
}
} // namespace LogicInternal

// ---------------------------------------------------------------------------------------------------
// Life cycle and registry

CppActionManager::CppActionManager()
{
    // Null and all-ones are reserved in the node tables. Handles 0 and ~0u are reserved in the
    // handle table, which is why FindNodeByHandle rejects both.
    m_Queues.set_empty_key(nullptr);
    m_Queues.set_deleted_key(kDeletedNode);
    m_NodeHandles.set_empty_key(nullptr);
    m_NodeHandles.set_deleted_key(kDeletedNode);
    m_Handles.set_empty_key(0u);
    m_Handles.set_deleted_key(~0u);
    // Node scripts and the action services go through GActionManager: one manager at a time.
    VESK_ASSERT(!GActionManager, "a second action manager is created while one exists");
    GActionManager = this;
    RegisterLogicClasses();
    RegisterEngineActions();
    InstallActionServices(this);
}

CppActionManager::~CppActionManager()
{
    // Services are uninstalled only while they still point at this manager.
    if (&ActionServices() == this)
        InstallActionServices(nullptr);
    // Actions still alive (a world outliving the manager) must not call back into it.
    for (auto& [node, watches] : m_Watches)
        for (auto& [key, watch] : watches.m_Entries)
            if (watch.m_Action)
                watch.m_Action->OnNodeLost();
            else if (watch.m_OwnedRunner)
                watch.m_OwnedRunner->m_Owner = nullptr;
    if (GActionManager == this)
        GActionManager = nullptr;
}

void CppActionManager::RegisterAction(const std::string& name, Factory factory)
{
    VESK_CHECK(!name.empty() && factory, "RegisterAction: an action needs a name and a factory (\"%s\" refused)",
               name.c_str());
    // Registering a name again replaces the earlier factory.
    s_RegisteredActions[name] = factory;
}

CppActionManager::Factory CppActionManager::FindAction(const std::string& name)
{
    if (name.empty())
        return nullptr;
    auto found = s_RegisteredActions.find(name);
    return found != s_RegisteredActions.end() ? found->second : nullptr;
}

LogicAction* CppActionManager::CreateAction(const char* line)
{
    if (!line || !*line)
        return nullptr;
    const char* colon = std::strchr(line, ':');
    // The text before the first colon is the name, and the rest goes to the factory. For example,
    // "Wait:2" gives name "Wait" and arguments "2", and a line without a colon passes null.
    const std::string name = colon ? std::string(line, size_t(colon - line)) : std::string(line);
    // Unknown names (comments, blank lines, labels of other runners) are skipped without a word.
    Factory factory = FindAction(name);
    if (!factory)
        return nullptr;
    // The manager is checked only after the name is known, so unknown lines never need one.
    VESK_CHECK_V(GActionManager, nullptr, "Action %s: no action manager exists", name.c_str());
    LogicAction* action = factory(colon ? colon + 1 : nullptr);
    if (action && action->m_Node)
        action->m_NodeName = action->m_Node->m_Name;
    return action;
}

// ---------------------------------------------------------------------------------------------------
// Queues

CActionNode* CppActionManager::AddQueue(const std::vector<std::string>& lines, CNode* target, CNode* parent)
{
    // A target holds at most one queue, so starting a new one destroys the old runner first.
    if (target)
        OnNodeRelease(target);
    if (!parent)
        parent = GWorld ? GWorld->GetRootNode() : nullptr;
    VESK_CHECK_V(parent, nullptr, "Action queue of %u lines not started: there is no world to run it in",
                 unsigned(lines.size()));
    CActionNode* runner = CObject::CreateObject<CActionNode>();
    if (!runner)
        return nullptr;
    runner->SetFlag(CNode::NF_Dynamic);
    runner->m_Lines = lines;
    runner->m_Target = target;
    parent->AddChild(runner);
    if (target)
    {
        // Only targeted queues are recorded; an untargeted runner is just a child of its parent.
        m_Queues[target] = runner;
        target->SetFlag(CNode::NF_HasActions);
    }
    return runner;
}

void CppActionManager::SetQueueOwner(CNode* runnerNode, CNode* owner)
{
    CActionNode* runner = Cast<CActionNode>(runnerNode);
    // Setting the same owner again does nothing. A change moves the runner's watch from the old
    // owner to the new one, keeping both runner counts right.
    if (!runner || runner->m_Owner == owner)
        return;
    if (runner->m_Owner)
        UnwatchOwner(runner->m_Owner, runner);
    runner->m_Owner = owner;
    if (owner)
        WatchOwner(owner, runner);
}

bool CppActionManager::MayStartScript(CNode* owner)
{
    // The per-frame count starts over on the first call in a new frame.
    if (m_BudgetFrame != GFrameNr)
    {
        m_BudgetFrame = GFrameNr;
        m_StartedThisFrame = 0;
    }
    if (m_StartedThisFrame >= kMaxScriptRunnersPerFrame)
    {
        // One line when a run of refused frames begins, not one per refusal.
        if (!m_EverRefused || m_LastRefusedFrame + 1 < GFrameNr)
            VeskLog(LOG_General, "Scripts started %u runners this frame; script \"%s\" and further ones wait for the next",
                    kMaxScriptRunnersPerFrame, owner ? owner->m_Name.c_str() : "");
        m_EverRefused = true;
        m_LastRefusedFrame = GFrameNr;
        return false;
    }
    if (owner)
    {
        auto found = m_Watches.find(owner);
        // Each owner is also limited to kMaxRunnersPerOwner watching runners, counted through its
        // watch list, and logged once per list.
        if (found != m_Watches.end() && found->second.m_NumRunners >= kMaxRunnersPerOwner)
        {
            if (!found->second.m_RefusalLogged)
                VeskLog(LOG_General,
                        "Node \"%s\" already runs %u script runners (a section raising itself?); no more start "
                        "until some finish",
                        owner->m_Name.c_str(), kMaxRunnersPerOwner);
            found->second.m_RefusalLogged = true;
            return false;
        }
    }
    // Only starts that are allowed count toward the frame's budget.
    ++m_StartedThisFrame;
    return true;
}

unsigned CppActionManager::GetNumOwnedRunners(CNode* owner) const
{
    auto found = m_Watches.find(owner);
    return found != m_Watches.end() ? found->second.m_NumRunners : 0u;
}

CActionNode* CppActionManager::GetActionForNode(CNode* target)
{
    auto found = m_Queues.find(target);
    return found != m_Queues.end() ? found->second : nullptr;
}

void CppActionManager::OnNodeRelease(CNode* node)
{
    if (!node)
        return;
    auto found = m_Queues.find(node);
    if (found != m_Queues.end())
    {
        CActionNode* runner = found->second;
        // The entry is erased and the target cleared before Destroy, so OnActionRelease for this
        // runner finds nothing left to undo.
        m_Queues.erase(found);
        runner->m_Target = nullptr;
        runner->Destroy();
    }
    // A node on its way out: everything that points at it lets go now.
    if (node->IsMarkedToDestroy())
        ForgetNode(node);
    RefreshNodeFlag(node);
}

void CppActionManager::OnActionRelease(CActionNode* runner)
{
    // AddQueue registers a runner for its one target only.
    CNode* target = runner ? runner->m_Target : nullptr;
    if (!target)
        return;
    auto found = m_Queues.find(target);
    // The entry is erased only if it still names this runner, so a newer queue for the same target
    // stays.
    if (found != m_Queues.end() && found->second == runner)
    {
        m_Queues.erase(found);
        RefreshNodeFlag(target);
    }
    runner->m_Target = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Handles and watches

unsigned CppActionManager::GetNodeHandle(CNode* node)
{
    if (!node)
        return 0;
    auto found = m_NodeHandles.find(node);
    if (found != m_NodeHandles.end())
        return found->second;
    // Positive as an int, so "%d" and "%u" print the same; never reused while the process lives
    // (a stale number then names nothing instead of a newer node).
    unsigned handle = m_NextHandle++;
    // After INT_MAX has been handed out, the counter goes back to 1.
    if (m_NextHandle > unsigned(INT_MAX))
        m_NextHandle = 1;
    m_NodeHandles[node] = handle;
    m_Handles[handle] = node;
    node->SetFlag(CNode::NF_HasActions);
    return handle;
}

CNode* CppActionManager::FindNodeByHandle(unsigned handle) const
{
    // The reserved keys can't be looked up, and a null node is numbered 0.
    if (handle == 0 || handle == ~0u)
        return nullptr;
    auto found = m_Handles.find(handle);
    return found != m_Handles.end() ? found->second : nullptr;
}

std::string CppActionManager::Handle(CNode* node)
{
    // Gives "0" without a manager or a node.
    return std::to_string(GActionManager ? GActionManager->GetNodeHandle(node) : 0u);
}

void CppActionManager::Watch(CNode* node, const SWatch& watch)
{
    // Null is the table's empty key; the public entry points filter it out.
    VESK_ASSERT(node, "a watch without a node");
    SWatchList& list = m_Watches[node];
    // Entries are keyed by the action, or by the runner when there is no action. Watching the same
    // key again only raises its count.
    const void* key = watch.m_Action ? static_cast<const void*>(watch.m_Action) : watch.m_OwnedRunner;
    SWatch& entry = list.m_Entries[key];
    if (entry.m_Count == 0)
    {
        entry.m_Action = watch.m_Action;
        entry.m_OwnedRunner = watch.m_OwnedRunner;
    }
    ++entry.m_Count;
    // Each runner watch adds to the total, repeats included, and MayStartScript compares that
    // total against its per-owner limit.
    if (watch.m_OwnedRunner)
        ++list.m_NumRunners;
    node->SetFlag(CNode::NF_HasActions);
}

void CppActionManager::Unwatch(CNode* node, const SWatch& watch)
{
    auto found = m_Watches.find(node);
    if (found == m_Watches.end())
        return;
    SWatchList& list = found->second;
    const void* key = watch.m_Action ? static_cast<const void*>(watch.m_Action) : watch.m_OwnedRunner;
    auto entry = list.m_Entries.find(key);
    // A key found with the other kind of watch is left alone.
    if (entry == list.m_Entries.end() || entry->second.m_OwnedRunner != watch.m_OwnedRunner)
        return;
    if (watch.m_OwnedRunner && list.m_NumRunners > 0)
        --list.m_NumRunners;
    if (--entry->second.m_Count == 0)
        list.m_Entries.erase(entry);
    // The node's flag is recomputed only once its whole list is gone.
    if (list.m_Entries.empty())
    {
        m_Watches.erase(found);
        RefreshNodeFlag(node);
    }
}

void CppActionManager::WatchNode(CNode* node, LogicAction* action)
{
    if (node && action)
        Watch(node, SWatch{action, nullptr});
}

void CppActionManager::UnwatchNode(CNode* node, LogicAction* action)
{
    if (node && action)
        Unwatch(node, SWatch{action, nullptr});
}

void CppActionManager::WatchOwner(CNode* owner, CActionNode* runner)
{
    if (owner && runner)
        Watch(owner, SWatch{nullptr, runner});
}

void CppActionManager::UnwatchOwner(CNode* owner, CActionNode* runner)
{
    if (owner && runner)
        Unwatch(owner, SWatch{nullptr, runner});
}

void CppActionManager::RefreshNodeFlag(CNode* node)
{
    // The flag stays set while the node has a queue, a watch list or a handle.
    const bool referenced = m_Queues.find(node) != m_Queues.end() || m_Watches.find(node) != m_Watches.end() ||
                            m_NodeHandles.find(node) != m_NodeHandles.end();
    if (referenced)
        node->SetFlag(CNode::NF_HasActions);
    else
        node->ClearFlag(CNode::NF_HasActions);
}

void CppActionManager::ForgetNode(CNode* node)
{
    auto watched = m_Watches.find(node);
    if (watched != m_Watches.end())
    {
        // The entries are moved out and the list erased first, so the loop runs over its own copy
        // even if OnNodeLost changes m_Watches.
        std::unordered_map<const void*, SWatch> watches;
        watches.swap(watched->second.m_Entries);
        m_Watches.erase(watched);
        for (auto& [key, watch] : watches)
            if (watch.m_Action)
                watch.m_Action->OnNodeLost();
            else if (watch.m_OwnedRunner && watch.m_OwnedRunner->m_Owner == node)
                watch.m_OwnedRunner->m_Owner = nullptr;
    }
    auto handle = m_NodeHandles.find(node);
    if (handle != m_NodeHandles.end())
    {
        // Both directions of the handle go, so the old number finds nothing from now on.
        m_Handles.erase(handle->second);
        m_NodeHandles.erase(handle);
    }
}
