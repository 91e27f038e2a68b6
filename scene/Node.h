#pragma once
#include "core/Name.h"
#include "core/Signal.h"
#include "core/math/Rect.h"
#include "core/math/Vector3.h"
#include "reflection/Object.h"
#include "scene/InputEvent.h"
#include "scene/Transform.h"

#include <sparsehash/dense_hash_map>

#include <list>
#include <string>
#include <vector>

class CWorld;
class CEnum;
class CResource;
class CRenderPass;
struct RenderObject;
struct NodeTemplate;

// The base of everything that lives in a scene. A node owns an ordered list of children (an intrusive
// doubly linked list; the parent keeps the head), an optional transform, a name, a group, a layer, a
// transparency, a render-pass mask, the resources it uses and an optional script. Every persistent
// field is a reflected property: scene and template files are serialized node trees.
//
// Building a tree in code:
//   CNode* panel = CObject::CreateObject<CNode>();
//   panel->m_Name = "Panel";
//   panel->CreateTransform()->SetPosition(Vector3(1, 2, 0));
//   panel->AddChild(CObject::CreateObject<CNode>())->m_Name = "Icon";
//   GWorld->AddNodeToRoot(panel);   // initialized by the world in its next batch
//
// A node ends through Destroy(): it is marked and released with its subtree at the end of the frame.
// Main thread only.
class CNode : public CObject
{
    VESK_DECLARE_CLASS(CNode, CObject)
public:
    // Run-time state bits in the object's flag word (0x8 node, 0x10 destroyed and 0x100 visible are
    // shared with CObject).
    enum ENodeFlags : unsigned
    {
        NF_TransformQueued = 0x20,
        NF_Selected = 0x40,
        NF_Shown = 0x80,
        NF_Visible = 0x100,
        NF_WantsPostLoad = 0x200,
        NF_NotSaveable = 0x400,
        NF_Template = 0x800,
        NF_Dynamic = 0x1000,
        NF_HasActions = 0x2000,
        NF_ReceivesInput = 0x8000,
        NF_Tickable = 0x10000,
        NF_InTickList = 0x20000,
        NF_InInputList = 0x40000,
        NF_AddedToWorld = 0x200000,
        NF_WantsEditorEntry = 0x400000,
        NF_InEditorList = 0x800000,
        NF_TicksWhenHidden = 0x8000000,
        NF_HasTimers = 0x10000000,
        NF_Paused = 0x20000000,
    };

    // Node events: 0 press, 1 click, 2 and 3 carousel, 4 animation finished, 5 edit handle moved,
    // 6 value changed, 8 released. A handler gets (node, event, payload).
    using EventSignal = Gallant::Signal3<CNode*, unsigned char, void*>;
    static constexpr unsigned char NumEvents = 9;
    enum ENodeEvent : unsigned char
    {
        NE_Press = 0,
        NE_Click = 1,
        NE_AnimationFinished = 4,
        NE_EditHandleMoved = 5,
        NE_ValueChanged = 6,
        NE_Released = 8,
    };

    CNode();
    ~CNode() override;
    void InitClass(CPropertyBuilder& builder);

    // --- CObject ---
    // Marks the node (hidden, unselected) and queues it; released with its subtree at the end of the frame.
    void Destroy() override;
    void OnRelease() override;
    void OnPropertyPostChange(IProperty* property) override;
    bool OnSerialize(IFile& file, void* defaults, CObjectReferencesMapper* mapper) override;

    // --- Callbacks for derived classes ---
    virtual void SetScissorRect(FRect* rect);
    // Called by the world when the node joins the tree; derived classes call the base first.
    virtual void OnInitialize();
    virtual void OnPostLoad() {}
    virtual void OnPlay() {}
    virtual void CreateRenderObjects() {}
    virtual void OnChildAdded(CNode* child) {}
    virtual void OnEditorSelect() {}
    virtual bool OnPasteAtPosition(const Vector3& position) { return false; }
    virtual void GenerateEditorRenderFragments() {}
    virtual void OnDataBind() {}
    virtual void OnTick(float dt) {}
    virtual void OnGlobalMessage(const std::string& message, unsigned int value) {}
    virtual void OnResourceHasChanged(CResource* resource) {}
    // True takes the event (the node gets the focus).
    virtual bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data)
    {
        return false;
    }
    virtual void OnSetFocus(CNode* node) {}
    // `position` is in the node's viewport space.
    virtual bool OnInputHitTest(const Vector3& position) { return false; }
    virtual void UpdateInGrids() {}
    virtual void OnChangeState(char state) { m_State = state; }
    virtual void OnTimer(unsigned short id) {}

    // --- Tree ---
    // Appends; when this node is in the world the child is queued for initialization. Returns `child`.
    CNode* AddChild(CNode* child);
    // Unlinks without destroying or notifying.
    void RemoveChild(CNode* child);
    // Moves under `parent` without initialization side effects.
    void ChangeParent(CNode* parent);
    void DestroyChildren();
    CNode* GetParent() const { return m_Parent; }
    CNode* GetChildren() const { return m_Children; }
    CNode* GetNextSibling() const { return m_NextSibling; }
    CNode* GetPrevSibling() const { return m_PrevSibling; }
    // Walks `index` siblings; null past the end.
    CNode* GetChild(unsigned index) const;
    unsigned GetNumChildren() const { return m_NumChildren; }
    // The ancestor (or this node) right below the world's root; null when not under the root.
    CNode* GetTopNode() const;
    bool IsAttached() const { return m_World != nullptr; }
    CWorld* GetWorld() const { return m_World; }
    // A detached deep copy; a template node's copy is no template.
    CNode* CloneNode();

    // --- Lookup (names compare as CName) ---
    // Direct children only.
    CNode* FindChildByName(const std::string& name) const;
    // "A.B.C": each piece among the direct children of the node found by the previous one.
    CNode* FindChildByPath(const std::string& path) const;
    // Direct children first, then (recursive) each child's subtree in child order.
    CNode* FindChildByCName(const CName& name, bool recursive) const;
    // The exact class only.
    CNode* FindChildByClass(CClass* cls, bool recursive) const;
    // Pre-order appends.
    void GetChildrenByName(CName name, std::vector<CNode*>& out, bool recursive) const;
    // The class or any class derived from it.
    void GetChildrenByClass(CClass* cls, std::vector<CNode*>& out, bool recursive) const;
    void GetSelectedNodes(std::vector<CNode*>& out) const;
    const CName& GetName() const { return m_Name; }

    // --- Transforms ---
    CTransform* CreateTransform();
    CTransform* GetTransform() const { return m_Transform; }
    CTransform* GetParentTransform() const { return m_ParentTransform; }
    CTransform* GetNearestTransform() const { return m_Transform ? m_Transform : m_ParentTransform; }
    // Own, else the first direct child's (one level).
    CTransform* GetFirstTransform() const;
    // Queues this node's transform and every descendant's for the world's end-of-tick update.
    void RequestUpdateTransform();

    // --- State ---
    void Show(bool on);
    bool IsVisible() const { return HasFlag(NF_Visible); }
    bool IsShown() const { return HasFlag(NF_Shown); }
    void SetTransparency(float transparency);
    float GetTransparency() const { return m_Transparency; }
    float GetAbsoluteTransparency() const { return m_AbsoluteTransparency; }
    void SetLayer(short layer);
    short GetLayer() const { return m_Layer; }
    short GetAbsoluteLayer() const { return m_AbsoluteLayer; }
    void Select(bool on, bool recursive);
    void Pause(bool on, bool recursive);
    bool IsPaused() const { return HasFlag(NF_Paused); }
    void SetTickable(bool on);
    unsigned char GetTickPriority() const { return m_TickPriority; }
    // Takes effect when the tick list is next sorted.
    void SetTickPriority(unsigned char priority) { m_TickPriority = priority; }
    CRenderPass* GetRenderPass() const { return m_RenderPass; }
    bool IsOrtho() const;
    // OnDataBind on this node, then on every descendant (pre-order).
    void BindData();
    char GetState() const { return m_State; }
    FRect* GetScissorRect() const { return m_ScissorRect; }
    NodeTemplate* GetTemplate() const { return m_Template; }

    // --- Timers (game time) ---
    // First fire after `delay` (or `period` when delay is 0); a period >= 0 repeats, a negative one fires once.
    void AddTimer(unsigned short id, float delay, float period);
    void RemoveTimer(unsigned short id);

    // --- Rendering ---
    // A render object in the node's passes; kept (and released with the node) unless transient.
    RenderObject* NewRenderObject(bool transient);
    void ReleaseRenderObjects();
    const std::vector<RenderObject*>& GetRenderObjects() const { return m_RenderObjects; }

    // --- Resources ---
    CResource* AddResource(CResource* resource);

    // --- Events and scripts ---
    // The signal of `event`, created on demand; the first request for event 0 or 1 registers the node for input.
    EventSignal* GetEventListener(unsigned char event);
    // False when the node has no signal for the event.
    bool EmitEvent(unsigned char event, void* payload);
    bool HasEventListener(unsigned char event) const;
    // Runs script section `section` as an action queue on `target`; with `runNow` its first actions run
    // before the call returns.
    void ExecuteQuillScript(const std::string& section, CNode* target, bool runNow);
    CNode* GetAction() const;
    void RemoveActions();

    // The "ERenderPasses" enumeration behind the "RenderPasses" property, created empty on first use;
    // the renderer adds one option per render pass it creates.
    static CEnum* GetRenderPassesEnum();

    // Script section key -> game time before which the section may not run again.
    static google::dense_hash_map<unsigned int, float> s_EventsDelays;

    // --- Reflected ---
    CName m_Name;
    CName m_BaseTemplate;
    CName m_Group;
    unsigned short m_RenderPasses = 0;
    short m_Layer = 0;
    float m_Transparency = 1.0f;
    CTransform* m_Transform = nullptr;
    std::vector<CResource*> m_Resources;
    CNode* m_Children = nullptr; // first child
    std::string m_QuillScript;

private:
    friend class CWorld;

    void Unlink();
    void UpdateVisibility();
    void UpdateAbsoluteLayer(bool notify);
    void UpdateAbsoluteTransparency();
    void ResolveParentTransform();
    CWorld* WorldForBookkeeping() const;
    static void CollectSubtree(CNode* node, std::vector<CNode*>& out);

    CNode* m_Parent = nullptr;
    CNode* m_LastChild = nullptr; // the tail, so appending does not walk the list
    CNode* m_PrevSibling = nullptr;
    CNode* m_NextSibling = nullptr;
    unsigned short m_NumChildren = 0;
    CRenderPass* m_RenderPass = nullptr;
    CTransform* m_ParentTransform = nullptr;
    CWorld* m_World = nullptr;
    unsigned char m_TickPriority = 128;
    short m_AbsoluteLayer = 0;
    float m_AbsoluteTransparency = 1.0f;
    FRect* m_ScissorRect = nullptr;
    std::vector<RenderObject*> m_RenderObjects;
    EventSignal** m_EventListeners = nullptr;
    NodeTemplate* m_Template = nullptr;
    char m_State = 0;
    // Waiting in the world's pending-initialization list.
    bool m_PendingInit = false;

    // The world's list entries (valid while the matching bit is set).
    std::list<CNode*>::iterator m_TickEntry;
    std::list<CNode*>::iterator m_InputEntry;
    std::list<CNode*>::iterator m_EditorEntry;
    unsigned m_TransformSlot = 0;
};
