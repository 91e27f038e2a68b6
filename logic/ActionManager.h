#pragma once
#include "logic/ActionNode.h"
#include "scene/WorldServices.h"

#include <sparsehash/dense_hash_map>

#include <string>
#include <unordered_map>
#include <vector>

class CNode;
class CActionNode;
class CSubSceneNode;
class LogicAction;

// The action language: lines such as "Fade:<node>,1,0,0.3", "Wait:0.5" or "Msg:LevelCompleted", each an
// action name, ":" and comma-separated arguments, run in order by runner nodes (CActionNode).
//
// The manager owns the registry of action factories (process-wide; the engine's actions are registered
// by the constructor, the game adds its own), makes runners, remembers the one runner each target node
// has (a new queue for a target replaces the old one at once), and offers ready-made effect queues
// (FX_...). It is the scene's IActionServices: node scripts become its queues, and a released node
// tells it so its runner and every action working on it stop.
//
//   CActionNode* runner = GActionManager->AddQueue({
//       "Fade:" + CppActionManager::Handle(panel) + ",0,1,0.3",
//       "Wait:1",
//       "Msg:PanelShown"}, panel, nullptr);
//
// Node handles: a line names a node by a number that GetNodeHandle hands out; a handle of a node that
// has gone resolves to nothing. One instance, GActionManager, owned by the system. Main thread only.
class CppActionManager : public IActionServices
{
public:
    using Factory = LogicAction* (*)(const char* args);

    // Registers the engine's actions and the runner class, and installs itself as the scene's action services.
    CppActionManager();
    CppActionManager(const CppActionManager&) = delete;
    CppActionManager& operator=(const CppActionManager&) = delete;
    ~CppActionManager() override;

    // Adds or replaces the factory of a name (the empty name is refused).
    static void RegisterAction(const std::string& name, Factory factory);
    static Factory FindAction(const std::string& name);
    // Runs one line: the factory gets the text after the first ":" (null without one). Returns the lasting
    // action it made, with its node name filled in, or null (an instant action, an unknown name, an
    // empty line, a malformed one).
    static LogicAction* CreateAction(const char* line);

    // --- IActionServices ---
    // A new runner (flagged dynamic) with the lines, under `parent` or the world's root. With a target,
    // the target's old runner is destroyed first and the new one registered for it.
    CActionNode* AddQueue(const std::vector<std::string>& lines, CNode* target, CNode* parent) override;
    void SetQueueOwner(CNode* runner, CNode* owner) override;
    // Refuses (with one log line per runaway) once the owner has kMaxRunnersPerOwner live runners or
    // kMaxScriptRunnersPerFrame scripts have started this frame; counts the start otherwise.
    bool MayStartScript(CNode* owner) override;
    CActionNode* GetActionForNode(CNode* target) override;
    // The node's registered runner is destroyed; when the node itself is being released, every action
    // and handle that refers to it lets go of it as well.
    void OnNodeRelease(CNode* node) override;
    // Nothing: runners are nodes and go with the scene.
    void Clear() override {}

    // A runner is released: the targets it was registered for lose their entry.
    void OnActionRelease(CActionNode* runner);
    unsigned GetNumActionsForNodes() const { return unsigned(m_Queues.size()); }
    // Runners whose owner is `owner` and that have not been released yet.
    unsigned GetNumOwnedRunners(CNode* owner) const;

    // A script section that raises itself twice doubles its runners every tick; these keep such a
    // script to a bounded amount of work per frame. Far above what a level's scripts start at once.
    static constexpr unsigned kMaxRunnersPerOwner = 64;
    static constexpr unsigned kMaxScriptRunnersPerFrame = 2048;

    // --- Node handles ---
    // The number a line uses for the node (0 for null); the same node keeps its number while it lives.
    unsigned GetNodeHandle(CNode* node);
    // The live node of a handle, or null.
    CNode* FindNodeByHandle(unsigned handle) const;
    // The handle as decimal text, for building lines; "0" without a manager.
    static std::string Handle(CNode* node);

    // --- Watching nodes (used by LogicAction and CActionNode) ---
    void WatchNode(CNode* node, LogicAction* action);
    void UnwatchNode(CNode* node, LogicAction* action);
    void WatchOwner(CNode* owner, CActionNode* runner);
    void UnwatchOwner(CNode* owner, CActionNode* runner);

    // --- Effect queues (each returns its runner, or null when it cannot be made) ---
    // "Fade" on the node; with a parent the runner goes directly under it, registered for no target.
    CActionNode* FX_Fade(CNode* node, float from, float to, float time, CNode* parent);
    // A bounce of the extra scale: 1 - a, 1 + a, 1, 1 + a / 2, 1 in steps of 0.1 s; replaces the node's queue.
    CActionNode* FX_Plum(CNode* node, float amount);
    // Up by `height` and back along a sine over `time`, then exactly to the start.
    CActionNode* FX_Jump(CNode* node, float height, float time);
    CActionNode* FX_ClickPlum(CNode* node);
    // A fading, growing copy of the node; the message (when not empty) is sent halfway.
    CActionNode* FX_Click(CNode* node, const std::string& message);
    // A blinking white copy of the node one layer above it that fades out; then the message.
    CActionNode* FX_ClickFlash(CNode* node, const std::string& message);
    // A sub-scene node "<name>SubScene" on `layer` under `parent` (the content parent or root when
    // null) that fades in over 0.4 s.
    CSubSceneNode* FX_SubScene(const std::string& name, short layer, CNode* parent);
    CActionNode* FX_CloneFadeDestroy(CNode* node, float time);
    // Waits, fades the node out from where it is and destroys it (its effects detached); replaces its queue.
    CActionNode* FX_WaitFadeAndDie(CNode* node, float wait, float fade);
    // 1 slides "ScreenTransitionIn" across and removes it, 0 slides "ScreenTransitionOut" in and leaves
    // it; null for any other direction.
    CActionNode* FX_ScreenTransition(unsigned direction);
    // The node's first particle effect and first trail move to the content parent (or root) and finish
    // there on their own. Returns null.
    CActionNode* FX_DetachAllEffects(CNode* node, float time);

    static google::dense_hash_map<std::string, Factory> s_RegisteredActions;

private:
    struct SWatch
    {
        LogicAction* m_Action = nullptr;
        CActionNode* m_OwnedRunner = nullptr;
        // The same action may watch a node more than once; each unwatch takes one back.
        unsigned m_Count = 0;
    };
    // Everything watching one node, keyed by the action or runner, so unwatching is not a search
    // (a node can own many runners).
    struct SWatchList
    {
        std::unordered_map<const void*, SWatch> m_Entries;
        unsigned m_NumRunners = 0;
        bool m_RefusalLogged = false;
    };

    void Watch(CNode* node, const SWatch& watch);
    void Unwatch(CNode* node, const SWatch& watch);
    // Bit 0x2000 goes once nothing here refers to the node any more.
    void RefreshNodeFlag(CNode* node);
    void ForgetNode(CNode* node);
    // A detached copy at the node's world position under the world's root; null when it cannot be made.
    CNode* CloneAtWorldPosition(CNode* node);

    google::dense_hash_map<CNode*, CActionNode*> m_Queues;
    std::unordered_map<CNode*, SWatchList> m_Watches;
    google::dense_hash_map<unsigned, CNode*> m_Handles;
    google::dense_hash_map<CNode*, unsigned> m_NodeHandles;
    unsigned m_NextHandle = 1;
    // Script starts in frame m_BudgetFrame; the frame of the last refusal for want of budget.
    unsigned m_BudgetFrame = 0;
    unsigned m_StartedThisFrame = 0;
    unsigned m_LastRefusedFrame = 0;
    bool m_EverRefused = false;
};

// The action manager; null while none exists.
extern CppActionManager* GActionManager;

