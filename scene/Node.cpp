/*
 * Implements the scene-graph node. Each node keeps its children in a doubly linked list (first,
 * last, count, sibling links) and derives its layer, transparency, visibility and parent transform
 * from its ancestors. A node joins its world through AddChild or OnInitialize, which queue
 * children as pending with the world. Visibility and transform changes queue transform updates
 * with the world and create render objects once the node is added. OnRelease undoes this
 * bookkeeping in order, ending with the input's raw pointers. Quill script sections start as
 * action queues and can be rate-limited through the shared s_EventsDelays map.
 */
#include "scene/Node.h"

#include "core/Check.h"
#include "core/STLString.h"
#include "reflection/Enum.h"
#include "reflection/RTTISystem.h"
#include "reflection/VectorAccessor.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <cstdint>
#include <cstdio>

VESK_IMPLEMENT_CLASS(CNode, CClass::CF_Placeable)

google::dense_hash_map<unsigned int, float> CNode::s_EventsDelays;

namespace
{
// dense_hash_map needs its empty key before the first use; the map is a public static.
constexpr unsigned kEmptyDelayKey = 0xFFFFFFFFu;
// Defined after s_EventsDelays in this file, so the map is constructed before this sets its empty
// key during static initialization.
struct SDelaysInit
{
    SDelaysInit() { CNode::s_EventsDelays.set_empty_key(kEmptyDelayKey); }
} s_DelaysInit;

// False when no game exists.
bool IsGamePlaying()
{
    return GGame && GGame->m_Playing;
}

float GameTime()
{
    return GGame ? GGame->m_GameTime : 0.0f;
}
} // namespace

CNode::CNode()
{
    // A new node starts shown and visible; OnInitialize clears visible when the parent is hidden.
    SetFlag(unsigned(OF_Node) | NF_Shown | NF_Visible);
}

CNode::~CNode()
{
    // Normally gone in OnRelease; default objects are never released through it.
    if (m_Transform)
        delete m_Transform->m_Extra;
    delete m_Transform;
    // Slots that were never requested are null, and deleting null does nothing.
    if (m_EventListeners)
    {
        for (unsigned char i = 0; i < NumEvents; ++i)
            delete m_EventListeners[i];
        delete[] m_EventListeners;
    }
}

// Returns the registered enumeration if one exists, otherwise a new two-byte one; returns null
// while there is no RTTI system.
CEnum* CNode::GetRenderPassesEnum()
{
    if (!GRTTI)
        return nullptr;
    if (CEnum* existing = GRTTI->FindEnum(CName::Find("ERenderPasses")))
        return existing;
    return new CEnum("ERenderPasses", sizeof(unsigned short));
}

void CNode::InitClass(CPropertyBuilder& builder)
{
    using P = IProperty;
    // Bit-set properties find their enumeration by name.
    GetRenderPassesEnum();
    VESK_PROPERTY(builder, Name, P::PF_Editable);
    VESK_PROPERTY(builder, BaseTemplate, P::PF_Editable);
    VESK_PROPERTY(builder, Group, P::PF_Editable);
    VESK_PROPERTY(builder, RenderPasses, P::PF_Editable | P::PF_BitSet);
    VESK_PROPERTY(builder, Layer, P::PF_Editable);
    VESK_PROPERTY(builder, Transparency, P::PF_Transient);
    VESK_PROPERTY(builder, Transform, P::PF_Editable | P::PF_Inlined | P::PF_ByPointer);
    // Resources are a lower layer's classes; the property exists once they are registered (the system
    // registers them first). It is transient, so data never depends on it.
    if (GRTTI && GRTTI->FindClassByString("CResource"))
    {
        // The accessor is registered at most once, however many times the class is initialized.
        if (!GRTTI->FindVectorAccessor("CResource"))
            GRTTI->RegisterVectorAccessor("CResource", new TVectorAccessor<CObject*>());
        builder.add(&m_Resources, "Resources", "#CResource", std::string(),
                    P::PF_Editable | P::PF_Inlined | P::PF_Transient);
    }
    VESK_PROPERTY(builder, Children, P::PF_Inlined | P::PF_NodeList);
    VESK_PROPERTY(builder, QuillScript, P::PF_Editable);
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

CWorld* CNode::WorldForBookkeeping() const
{
    // Nodes not yet attached to a world fall back to the global one.
    return m_World ? m_World : GWorld;
}

void CNode::Destroy()
{
    // A second Destroy does nothing, so the flag changes and the base call run only once.
    if (IsMarkedToDestroy())
        return;
    // Visible is cleared at once rather than waiting for a visibility update.
    ClearFlag(NF_Selected | NF_Visible);
    CObject::Destroy();
}

void CNode::OnRelease()
{
    // Read first because m_World is cleared at the end, and the world is needed by several steps
    // before that.
    CWorld* world = WorldForBookkeeping();
    ReleaseRenderObjects();
    // Listeners hear of the release while the node is still linked into the tree.
    if (world && world->GetContentParent() && HasEventListener(NE_Released))
        EmitEvent(NE_Released, this);
    Unlink();
    // Children go later in the same release pass; their links are cut so none points at us.
    for (CNode* child = m_Children; child;)
    {
        // The next sibling is read before the child's links are cut.
        CNode* next = child->m_NextSibling;
        child->m_Parent = nullptr;
        child->m_PrevSibling = nullptr;
        child->m_NextSibling = nullptr;
        child->Destroy();
        child = next;
    }
    m_Children = nullptr;
    m_LastChild = nullptr;
    m_NumChildren = 0;
    if (world && m_PendingInit)
        world->RemovePendingNode(this);
    ISystemServices& system = SystemServices();
    // The system hears of the destruction only outside play, while it exists and is not shutting
    // down, and not during a world clear or load, when many nodes go at once.
    if (!IsGamePlaying() && system.Exists() && !system.IsShuttingDown() &&
        (!world || (!world->IsClearing() && !world->IsLoading())))
        system.OnNodeDestroyed(this);
    if (HasFlag(NF_HasActions))
        ActionServices().OnNodeRelease(this);
    if (m_Transform)
    {
        // m_Extra is deleted on its own, before the transform that holds it.
        delete m_Transform->m_Extra;
        delete m_Transform;
        m_Transform = nullptr;
    }
    if (m_EventListeners)
    {
        for (unsigned char i = 0; i < NumEvents; ++i)
            delete m_EventListeners[i];
        delete[] m_EventListeners;
        m_EventListeners = nullptr;
    }
    if (world)
        world->OnNodeRemoveFromWorld(this);
    m_World = nullptr;
    // The input keeps raw pointers to the pressed and focused nodes.
    if (GInput)
        GInput->OnNodeReleased(this);
}

void CNode::OnPropertyPostChange(IProperty* property)
{
    // The base class handles the change first; every property change, whichever it is, ends with a
    // transform update request.
    CObject::OnPropertyPostChange(property);
    if (property && property->GetName() == "RenderPasses")
    {
        // Render objects are rebuilt for the new pass: they are released, the pass is looked up
        // only when there is a world, and they are recreated only when the node is added and
        // visible.
        ReleaseRenderObjects();
        if (m_World)
            m_RenderPass = RenderServices().GetRenderPass(m_RenderPasses);
        if (HasFlag(NF_AddedToWorld) && IsVisible())
            CreateRenderObjects();
    }
    else if (property && property->GetName() == "Transform" && m_Transform)
        m_Transform->m_Owner = this;
    RequestUpdateTransform();
}

bool CNode::OnSerialize(IFile& file, void* defaults, CObjectReferencesMapper* mapper)
{
    bool serialized = CObject::OnSerialize(file, defaults, mapper);
    // A transform read from data does not know its node yet.
    if (m_Transform)
        m_Transform->m_Owner = this;
    return serialized;
}

void CNode::SetScissorRect(FRect* rect)
{
    // The same rect pointer is shared by the whole subtree; nodes do not copy it.
    m_ScissorRect = rect;
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        child->SetScissorRect(rect);
}

void CNode::OnInitialize()
{
    if (m_BaseTemplate)
    {
        // The base template is stored lowercase when the names table can take the new name;
        // otherwise it keeps its case and a log line is written.
        const std::string lower = STLString::lowercase(m_BaseTemplate.c_str());
        if (CName::CanEnterFromData(lower))
            m_BaseTemplate = CName(lower);
        else
            VeskLog(LOG_General, "Node '%s': the names table is full for data; template '%s' keeps its case",
                    m_Name.c_str(), m_BaseTemplate.c_str());
    }
    // Nodes in the Templates group are flagged as templates, and hidden if play is already
    // running.
    if (m_Group == "Templates")
    {
        SetFlag(NF_Template);
        if (IsGamePlaying())
        {
            ClearFlag(NF_Shown);
            UpdateVisibility();
        }
    }
    if (m_Parent)
    {
        // Example: a parent absolute layer of 10 and an own layer of -3 give 7; a parent
        // transparency of 0.5 and an own transparency of 0.8 give 0.4.
        m_AbsoluteLayer = short(m_Parent->m_AbsoluteLayer + m_Layer);
        m_AbsoluteTransparency = m_Parent->m_AbsoluteTransparency * m_Transparency;
        if (!m_Parent->IsVisible())
            ClearFlag(NF_Visible);
    }
    else
    {
        m_AbsoluteLayer = m_Layer;
        m_AbsoluteTransparency = m_Transparency;
    }
    ResolveParentTransform();
    // The render pass is looked up here even without a world, unlike in OnPropertyPostChange.
    m_RenderPass = RenderServices().GetRenderPass(m_RenderPasses);
    if (m_Transform)
    {
        m_Transform->m_Owner = this;
        m_Transform->Update();
        RequestUpdateTransform();
    }
    // Before the node is marked added, each child is reported to OnChildAdded and queued as
    // pending with the world, so the subtree joins together with the node.
    if (!HasFlag(NF_AddedToWorld) && m_World)
        for (CNode* child = m_Children; child; child = child->m_NextSibling)
        {
            OnChildAdded(child);
            m_World->AddPendingNode(child);
        }
}

void CNode::ResolveParentTransform()
{
    // With all three ignore flags set the node has no parent transform; otherwise it takes the
    // nearest ancestor that has one, skipping ancestors without a transform.
    constexpr unsigned char kIgnoreAll = TF_IgnoreParentTranslation | TF_IgnoreParentRotation | TF_IgnoreParentScale;
    m_ParentTransform = nullptr;
    if (m_Transform && (m_Transform->m_TFlags & kIgnoreAll) == kIgnoreAll)
        return;
    for (CNode* ancestor = m_Parent; ancestor; ancestor = ancestor->m_Parent)
        if (ancestor->m_Transform)
        {
            m_ParentTransform = ancestor->m_Transform;
            return;
        }
}

// ---------------------------------------------------------------------------------------------------
// Tree

void CNode::Unlink()
{
    if (m_Parent)
    {
        // AddChild and Unlink are the only ones that link; a child sits at an end of its parent's list
        // exactly when it has no sibling on that side.
        VESK_ASSERT(m_Parent->m_NumChildren > 0 && (m_PrevSibling || m_Parent->m_Children == this) &&
                        (m_NextSibling || m_Parent->m_LastChild == this),
                    "node '%s': its parent's child list does not hold it", m_Name.c_str());
        // The parent's head and tail are fixed before the sibling links change, since they read
        // those links.
        if (m_Parent->m_Children == this)
            m_Parent->m_Children = m_NextSibling;
        if (m_Parent->m_LastChild == this)
            m_Parent->m_LastChild = m_PrevSibling;
        // The count is lowered only when above zero, so it never wraps.
        if (m_Parent->m_NumChildren)
            --m_Parent->m_NumChildren;
    }
    if (m_PrevSibling)
        m_PrevSibling->m_NextSibling = m_NextSibling;
    if (m_NextSibling)
        m_NextSibling->m_PrevSibling = m_PrevSibling;
    m_Parent = nullptr;
    m_PrevSibling = nullptr;
    m_NextSibling = nullptr;
}

CNode* CNode::AddChild(CNode* child)
{
    // Null and the node itself come back unchanged and unlinked.
    if (!child || child == this)
        return child;
    // A node under itself would make every walk of the tree endless.
    for (CNode* ancestor = m_Parent; ancestor; ancestor = ancestor->m_Parent)
        VESK_CHECK_V(ancestor != child, child, "AddChild: '%s' is an ancestor of '%s', not added",
                     child->m_Name.c_str(), m_Name.c_str());
    // Linked elsewhere, it is taken out first so neither list breaks.
    if (child->m_Parent || child->m_PrevSibling || child->m_NextSibling)
        child->Unlink();
    // The child is appended at the tail, so children keep their insertion order.
    child->m_Parent = this;
    child->m_PrevSibling = m_LastChild;
    child->m_NextSibling = nullptr;
    if (m_LastChild)
        m_LastChild->m_NextSibling = child;
    else
        m_Children = child;
    m_LastChild = child;
    ++m_NumChildren;
    // With no world, only the links are made; OnInitialize reports and queues the children later.
    if (!m_World)
        return child;
    OnChildAdded(child);
    // A child already added to the world is not queued again.
    if (!child->HasFlag(NF_AddedToWorld))
        m_World->AddPendingNode(child);
    return child;
}

void CNode::RemoveChild(CNode* child)
{
    if (child && child->m_Parent == this)
        child->Unlink();
}

void CNode::ChangeParent(CNode* parent)
{
    Unlink();
    if (parent)
    {
        CWorld* world = parent->m_World;
        // The world is hidden from the parent for the call, so AddChild only links and neither
        // calls OnChildAdded nor queues the node.
        parent->m_World = nullptr;
        parent->AddChild(this);
        parent->m_World = world;
    }
    // The parent transform becomes the new parent's own, null if it has none, without the ancestor
    // search or the ignore flags of ResolveParentTransform.
    m_ParentTransform = parent ? parent->m_Transform : nullptr;
}

void CNode::DestroyChildren()
{
    for (CNode* child = m_Children; child;)
    {
        CNode* next = child->m_NextSibling;
        child->m_Parent = nullptr;
        child->m_PrevSibling = nullptr;
        child->m_NextSibling = nullptr;
        child->Destroy();
        child = next;
    }
    m_Children = nullptr;
    m_LastChild = nullptr;
    m_NumChildren = 0;
}

// Walks the sibling links: index 0 is the first child, and an index past the end gives null.
CNode* CNode::GetChild(unsigned index) const
{
    CNode* child = m_Children;
    for (unsigned i = 0; child && i < index; ++i)
        child = child->m_NextSibling;
    return child;
}

CNode* CNode::GetTopNode() const
{
    CWorld* world = WorldForBookkeeping();
    CNode* root = world ? world->GetRootNode() : nullptr;
    if (!root)
        return nullptr;
    const CNode* node = this;
    // Walks up to the ancestor directly under the root; the root itself, or a node outside the
    // root's tree, gives null.
    while (node && node->m_Parent != root)
        node = node->m_Parent;
    return const_cast<CNode*>(node);
}

CNode* CNode::CloneNode()
{
    CNode* clone = Cast<CNode>(Clone());
    if (!clone)
        return nullptr;
    // A clone of a template leaves the Templates group, so OnInitialize does not flag it as a
    // template.
    if (HasFlag(NF_Template))
        clone->m_Group.clear();
    // The clone's transform is pointed at the clone, whatever Clone left in it.
    if (clone->m_Transform)
        clone->m_Transform->m_Owner = clone;
    clone->RequestUpdateTransform();
    return clone;
}

// ---------------------------------------------------------------------------------------------------
// Lookup

CNode* CNode::FindChildByName(const std::string& name) const
{
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        if (child->m_Name == name)
            return child;
    return nullptr;
}

CNode* CNode::FindChildByPath(const std::string& path) const
{
    // Example: 'a.b' finds the child 'a', then its child 'b'; any missing piece gives null.
    if (path.find('.') == std::string::npos)
        return FindChildByName(path);
    const CNode* node = this;
    for (const std::string& piece : STLString::split(path, "."))
    {
        node = node->FindChildByName(piece);
        if (!node)
            return nullptr;
    }
    return const_cast<CNode*>(node);
}

CNode* CNode::FindChildByCName(const CName& name, bool recursive) const
{
    // All direct children are tried before any subtree, so a direct match wins over a deeper one.
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        if (child->m_Name == name)
            return child;
    if (recursive)
        for (CNode* child = m_Children; child; child = child->m_NextSibling)
            if (CNode* found = child->FindChildByCName(name, true))
                return found;
    return nullptr;
}

CNode* CNode::FindChildByClass(CClass* cls, bool recursive) const
{
    // Matches the exact class only; GetChildrenByClass also takes subclasses through IsA.
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        if (child->GetClass() == cls)
            return child;
    if (recursive)
        for (CNode* child = m_Children; child; child = child->m_NextSibling)
            if (CNode* found = child->FindChildByClass(cls, true))
                return found;
    return nullptr;
}

void CNode::GetChildrenByName(CName name, std::vector<CNode*>& out, bool recursive) const
{
    // Works in pre-order and appends to out without clearing it; this node itself is never tested.
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
    {
        if (child->m_Name == name)
            out.push_back(child);
        if (recursive)
            child->GetChildrenByName(name, out, true);
    }
}

void CNode::GetChildrenByClass(CClass* cls, std::vector<CNode*>& out, bool recursive) const
{
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
    {
        if (child->IsA(cls))
            out.push_back(child);
        if (recursive)
            child->GetChildrenByClass(cls, out, true);
    }
}

void CNode::GetSelectedNodes(std::vector<CNode*>& out) const
{
    // Always searches the whole subtree below this node, whatever the caller needs.
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
    {
        if (child->HasFlag(NF_Selected))
            out.push_back(child);
        child->GetSelectedNodes(out);
    }
}

void CNode::CollectSubtree(CNode* node, std::vector<CNode*>& out)
{
    // The node itself comes first, then its subtree in pre-order.
    out.push_back(node);
    for (CNode* child = node->m_Children; child; child = child->m_NextSibling)
        CollectSubtree(child, out);
}

// ---------------------------------------------------------------------------------------------------
// Transforms

CTransform* CNode::CreateTransform()
{
    // An existing transform is kept; the owner is set either way.
    if (!m_Transform)
        m_Transform = new CTransform();
    m_Transform->m_Owner = this;
    return m_Transform;
}

CTransform* CNode::GetFirstTransform() const
{
    // Only this node and its direct children are looked at, not deeper levels.
    if (m_Transform)
        return m_Transform;
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        if (child->m_Transform)
            return child->m_Transform;
    return nullptr;
}

void CNode::RequestUpdateTransform()
{
    // A detached node has no list to wait in; it is placed when it joins the world.
    if (!m_World || !IsVisible() || HasFlag(NF_TransformQueued))
        return;
    // Only nodes with a transform are queued and flagged; nodes without one still pass the request
    // down. A node that is already flagged returns early, and its children with it.
    if (m_Transform)
    {
        SetFlag(NF_TransformQueued);
        m_World->QueueTransformUpdate(this);
    }
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        child->RequestUpdateTransform();
}

// ---------------------------------------------------------------------------------------------------
// State

void CNode::Show(bool on)
{
    if (on)
        SetFlag(NF_Shown);
    else
        ClearFlag(NF_Shown);
    UpdateVisibility();
}

void CNode::UpdateVisibility()
{
    // Visible only when shown, not marked to destroy, and under a visible parent or at the top.
    const bool visible =
        HasFlag(NF_Shown) && !IsMarkedToDestroy() && (!m_Parent || m_Parent->HasFlag(NF_Visible));
    const bool was = HasFlag(NF_Visible);
    if (visible)
        SetFlag(NF_Visible);
    else
        ClearFlag(NF_Visible);
    // Becoming visible after being added to the world creates any missing render objects and
    // queues a transform update.
    if (visible && !was && HasFlag(NF_AddedToWorld))
    {
        if (m_RenderObjects.empty())
            CreateRenderObjects();
        if (m_Transform && m_World && !HasFlag(NF_TransformQueued))
        {
            SetFlag(NF_TransformQueued);
            m_World->QueueTransformUpdate(this);
        }
    }
    // Children are always recomputed, since their visibility depends on this node's.
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        child->UpdateVisibility();
}

void CNode::SetTransparency(float transparency)
{
    m_Transparency = transparency;
    UpdateAbsoluteTransparency();
}

void CNode::UpdateAbsoluteTransparency()
{
    // Example: a parent value of 0.5 and an own value of 0.6 give 0.3; without a parent, the
    // result is just the node's own value.
    m_AbsoluteTransparency = (m_Parent ? m_Parent->m_AbsoluteTransparency : 1.0f) * m_Transparency;
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        child->UpdateAbsoluteTransparency();
}

void CNode::SetLayer(short layer)
{
    m_Layer = layer;
    UpdateAbsoluteLayer(true);
}

void CNode::UpdateAbsoluteLayer(bool notify)
{
    const short absolute = short((m_Parent ? m_Parent->m_AbsoluteLayer : 0) + m_Layer);
    // Render objects and the input sort are touched only when the absolute layer really changes;
    // children are visited either way.
    if (absolute != m_AbsoluteLayer)
    {
        m_AbsoluteLayer = absolute;
        for (RenderObject* object : m_RenderObjects)
            RenderServices().UpdateRenderObject(object);
        // Input goes by layer: the list is re-sorted in the next initialization pass.
        if (HasFlag(NF_InInputList) && m_World)
            m_World->SetSortNeeded();
    }
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        child->UpdateAbsoluteLayer(notify);
}

void CNode::Select(bool on, bool recursive)
{
    if (on)
        SetFlag(NF_Selected);
    else
        ClearFlag(NF_Selected);
    if (recursive)
        for (CNode* child = m_Children; child; child = child->m_NextSibling)
            child->Select(on, true);
}

void CNode::Pause(bool on, bool recursive)
{
    if (on)
        SetFlag(NF_Paused);
    else
        ClearFlag(NF_Paused);
    if (recursive)
        for (CNode* child = m_Children; child; child = child->m_NextSibling)
            child->Pause(on, true);
}

void CNode::SetTickable(bool on)
{
    if (on)
    {
        SetFlag(NF_Tickable);
        // The NF_InTickList flag keeps the node from being added to or removed from the tick list
        // twice.
        if (m_World && !HasFlag(NF_InTickList))
            m_World->AddToTickList(this);
    }
    else
    {
        ClearFlag(NF_Tickable);
        if (m_World && HasFlag(NF_InTickList))
            m_World->RemoveFromTickList(this);
    }
}

bool CNode::IsOrtho() const
{
    // A node with no render pass counts as orthographic.
    return !m_RenderPass || !RenderServices().IsPerspectivePass(m_RenderPass);
}

void CNode::BindData()
{
    OnDataBind();
    for (CNode* child = m_Children; child; child = child->m_NextSibling)
        child->BindData();
}

// ---------------------------------------------------------------------------------------------------
// Timers, render objects, resources

void CNode::AddTimer(unsigned short id, float delay, float period)
{
    CWorld* world = WorldForBookkeeping();
    // Without any world the timer is dropped and the flag is not set.
    if (!world)
        return;
    SetFlag(NF_HasTimers);
    world->AddTimer(this, id, delay, period);
}

void CNode::RemoveTimer(unsigned short id)
{
    if (CWorld* world = WorldForBookkeeping())
        world->RemoveTimer(this, id);
}

RenderObject* CNode::NewRenderObject(bool transient)
{
    RenderObject* object = RenderServices().CreateRenderObject(this, m_RenderPasses, transient, IsPaused());
    // Transient objects are not kept in m_RenderObjects, so ReleaseRenderObjects does not release
    // them.
    if (object && !transient)
        m_RenderObjects.push_back(object);
    return object;
}

void CNode::ReleaseRenderObjects()
{
    if (m_RenderObjects.empty())
        return;
    for (RenderObject* object : m_RenderObjects)
        RenderServices().ReleaseRenderObject(object);
    m_RenderObjects.clear();
}

CResource* CNode::AddResource(CResource* resource)
{
    if (!resource)
        return nullptr;
    // A linear search keeps each resource only once; the resource is returned whether or not it
    // was new.
    for (CResource* held : m_Resources)
        if (held == resource)
            return resource;
    m_Resources.push_back(resource);
    return resource;
}

// ---------------------------------------------------------------------------------------------------
// Events and scripts

CNode::EventSignal* CNode::GetEventListener(unsigned char event)
{
    VESK_CHECK_V(event < NumEvents, nullptr, "Node '%s': no event %u (events are 0 to %u)", m_Name.c_str(),
                 unsigned(event), unsigned(NumEvents - 1));
    if (!m_EventListeners)
    {
        // Asking for a press or click listener makes the node receive input and, when it is in a
        // world, reports it to the world at once.
        if (event == NE_Press || event == NE_Click)
        {
            SetFlag(NF_ReceivesInput);
            // A node not in the world yet joins the input list when the world adds it.
            if (m_World)
                m_World->OnNodeAddToWorld(this);
        }
        // The array has NumEvents slots, all null until that event is asked for.
        m_EventListeners = new EventSignal*[NumEvents]();
    }
    if (!m_EventListeners[event])
        m_EventListeners[event] = new EventSignal;
    return m_EventListeners[event];
}

bool CNode::HasEventListener(unsigned char event) const
{
    return m_EventListeners && event < NumEvents && m_EventListeners[event];
}

bool CNode::EmitEvent(unsigned char event, void* payload)
{
    if (!HasEventListener(event))
        return false;
    // The return value says a listener existed, not that anything was handled.
    m_EventListeners[event]->Emit(this, event, payload);
    return true;
}

void CNode::ExecuteQuillScript(const std::string& section, CNode* target, bool runNow)
{
    if (m_QuillScript.empty())
        return;
    const std::string header = "[" + section + "]";
    const size_t at = m_QuillScript.find(header);
    if (at == std::string::npos)
        return;
    // A header on the last line, with no newline after it, runs nothing.
    const size_t lineEnd = m_QuillScript.find('\n', at + header.size());
    if (lineEnd == std::string::npos)
        return;

    // "{W:seconds}" on the header line: the section runs at most once per that much game time.
    const size_t open = m_QuillScript.find('{', at + header.size());
    // npos is above any lineEnd, so a missing brace also fails this test.
    if (open < lineEnd)
    {
        const size_t close = m_QuillScript.find('}', open + 1);
        if (close < lineEnd)
        {
            const std::string inner = m_QuillScript.substr(open + 1, close - open - 1);
            float seconds = 0.0f;
            if (std::sscanf(inner.c_str(), "W:%f", &seconds) == 1)
            {
                // The key mixes the section's offset with the node's address, so each node keeps
                // its own wait per section.
                unsigned key = unsigned(at) + unsigned(uintptr_t(this));
                // The map's empty key cannot be stored, so that one value is moved down by one.
                if (key == kEmptyDelayKey)
                    --key;
                const float now = GameTime();
                auto found = s_EventsDelays.find(key);
                // While still waiting, the section is skipped; otherwise the next allowed time is
                // stored before the section runs. For example, a run at 10 s with W:2 blocks
                // further runs until 12 s.
                if (found != s_EventsDelays.end() && found->second > now)
                    return;
                s_EventsDelays[key] = now + seconds;
            }
        }
    }

    const size_t bodyStart = lineEnd + 1;
    // The body runs up to the next '[', which starts the next section, or to the end of the text.
    size_t bodyEnd = m_QuillScript.find('[', bodyStart);
    if (bodyEnd == std::string::npos)
        bodyEnd = m_QuillScript.size();
    std::string body = m_QuillScript.substr(bodyStart, bodyEnd - bodyStart);
    // Trailing bytes outside printable ASCII, such as spaces, CR and newlines, are dropped, so
    // 'Wait 1\r\n' ends as 'Wait 1'.
    while (!body.empty() && ((unsigned char)body.back() < '!' || (unsigned char)body.back() > '~'))
        body.pop_back();
    const std::vector<std::string> lines = STLString::split(body, "\n");

    // Sections that raise themselves would otherwise multiply runners every tick.
    if (!ActionServices().MayStartScript(this))
        return;
    CWorld* world = WorldForBookkeeping();
    // The runner is parented under the world's content parent or root, and gets null as parent
    // when there is no world.
    CNode* parent = world ? world->GetContentParentOrRoot() : nullptr;
    CNode* runner = ActionServices().AddQueue(lines, target, parent);
    if (!runner)
        return;
    ActionServices().SetQueueOwner(runner, this);
    // runNow gives the runner one tick of zero seconds right away.
    if (runNow)
        runner->OnTick(0.0f);
}

CNode* CNode::GetAction() const
{
    // Without the actions flag, no lookup is made and null is returned.
    return HasFlag(NF_HasActions) ? ActionServices().GetActionForNode(const_cast<CNode*>(this)) : nullptr;
}

void CNode::RemoveActions()
{
    if (HasFlag(NF_HasActions))
        ActionServices().OnNodeRelease(this);
}
