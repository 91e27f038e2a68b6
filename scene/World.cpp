/*
 * Runs a loaded scene. CWorld holds the node tree under its root, the lists that drive per-frame
 * work (pending initialization, tick, input, editor, transform updates, timers), and the editor's
 * selection and picking. Each tick, OnTick advances the screen fade, loads a pending scene once no
 * fade holds the world, initializes new nodes, steps physics, ticks nodes, fires timers and
 * recomputes queued transforms. A generation counter is raised whenever destroyed objects are
 * released or the world is cleared. Every loop that calls into node code compares it and stops
 * when it changed. OnNodeAddToWorld and OnNodeRemoveFromWorld keep the per-node flags and stored
 * list iterators in step with the lists.
 */
#include "scene/World.h"

#include "core/Check.h"
#include "core/RandomGenerator.h"
#include "core/STLString.h"
#include "reflection/RTTISystem.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/Node.h"
#include "scene/NodeTemplate.h"
#include "scene/PhysicsWorld.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/WorldServices.h"

#include <algorithm>

CWorld* GWorld = nullptr;
std::vector<CScene*> CWorld::s_CachedScenes;
// Both class names are looked up by string when the object is made; the setters below change them.
const char* CWorld::s_DefaultCameraClass = "CCamera";
const char* CWorld::s_PhysicsWorldClass = "CPhysicsWorld2D";
Vector2 CWorld::s_SnapValue;
Gallant::Signal1<CWorld*> CWorld::Event_OnEntitiesListChanged;
Gallant::Signal1<CWorld*> CWorld::Event_OnWorldLoaded;
Gallant::Signal1<CWorld*> CWorld::Event_OnWorldSaved;
Gallant::Signal1<CWorld*> CWorld::Event_OnSelectionChanged;

namespace
{
float GameTime()
{
    // Without a game the time is 0, so timers added then are scheduled from 0.
    return GGame ? GGame->m_GameTime : 0.0f;
}

constexpr int kVirtualKeyControl = 0x11;
constexpr int kVirtualKeyAlt = 0x12;
} // namespace

// ---------------------------------------------------------------------------------------------------
// Registration

VESK_IMPLEMENT_ENUM(EFogMode)
{
    builder.Add("FM_Linear", FM_Linear).Add("FM_Exponential", FM_Exponential).Add("FM_ExpSquared", FM_ExpSquared);
}

VESK_IMPLEMENT_ENUM(ELightmapMul)
{
    builder.Add("LM_Mul_None", LM_Mul_None).Add("LM_Mul_x2", LM_Mul_x2).Add("LM_Mul_x4", LM_Mul_x4);
}

VESK_IMPLEMENT_STRUCT(DirLight)

void DirLight::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Position, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AmbientColor, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AmbientBrightness, IProperty::PF_Editable);
    VESK_PROPERTY(builder, DiffuseColor, IProperty::PF_Editable);
    VESK_PROPERTY(builder, DiffuseBrightness, IProperty::PF_Editable);
}

VESK_IMPLEMENT_STRUCT(Fog)

void Fog::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Enabled, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Mode, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Start, IProperty::PF_Editable);
    VESK_PROPERTY(builder, End, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Density, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Color, IProperty::PF_Editable);
}

VESK_IMPLEMENT_CLASS(CWorld, 0)

void CWorld::InitClass(CPropertyBuilder& builder)
{
    using P = IProperty;
    VESK_PROPERTY(builder, PhysicsWorld, P::PF_Editable | P::PF_Inlined);
    VESK_PROPERTY(builder, Music, P::PF_Editable);
    VESK_PROPERTY(builder, LandscapeView, P::PF_Editable);
    VESK_PROPERTY(builder, FOV, P::PF_Editable);
    VESK_PROPERTY(builder, NearClipPlane, P::PF_Editable);
    VESK_PROPERTY(builder, FarClipPlane, P::PF_Editable);
    VESK_PROPERTY(builder, ClearScreen, P::PF_Editable);
    VESK_PROPERTY(builder, ClearColor, P::PF_Editable);
    VESK_PROPERTY(builder, ViewPosition, P::PF_Editable);
    VESK_PROPERTY(builder, ViewRotation, P::PF_Editable);
    VESK_PROPERTY(builder, SunLight, P::PF_Editable);
    VESK_PROPERTY(builder, Fog, P::PF_Editable);
    VESK_PROPERTY(builder, LightmapMultiplier, P::PF_Editable);
}

CWorld::CWorld()
{
    m_Templates.set_empty_key(std::string());
}

CWorld::~CWorld()
{
    for (STimer* timer : m_Timers)
        delete timer;
    // Removed records are still in the list until the sweep; the list alone owns them.
    m_Timers.clear();
    m_RemovedTimers.clear();
    if (GWorld == this)
        GWorld = nullptr;
}

void CWorld::OnRelease()
{
    // m_Releasing stops Clear from creating a new default camera.
    m_Releasing = true;
    // Templates go first, then Clear destroys the content. The root is released after that, and
    // the final call frees everything destroyed along the way.
    ReleaseTemplates();
    Clear();
    if (m_RootNode)
    {
        CNode* root = m_RootNode;
        // The root is unset before Release, so code reached during the release sees no root: for
        // example, AddNodeToRoot then attaches nothing.
        m_RootNode = nullptr;
        root->Release();
    }
    ReleaseDestroyedObjects();
}

void CWorld::OnPropertyPostChange(IProperty* property)
{
    CObject::OnPropertyPostChange(property);
    // Without a default camera there is nothing to update. Only ViewPosition and ViewRotation are
    // acted on.
    if (!property || !m_DefaultCamera)
        return;
    if (property->GetName() == "ViewPosition")
    {
        CTransform* transform = m_DefaultCamera->CreateTransform();
        transform->SetPosition(m_ViewPosition);
        // The matrix is updated at once rather than through the queue, so UpdateCameraView reads
        // the new position in this call.
        transform->Update();
        RenderServices().UpdateCameraView(m_DefaultCamera);
    }
    else if (property->GetName() == "ViewRotation")
        RenderServices().SetCameraRotation(m_DefaultCamera, m_ViewRotation.x, m_ViewRotation.y);
}

void CWorld::SetRootNode(CNode* root)
{
    m_RootNode = root;
    // A null root is accepted and only clears the pointer.
    if (root)
        root->m_World = this;
}

bool CWorld::IsPlaying() const
{
    return GGame && GGame->m_Playing;
}

void CWorld::ReleaseDestroyedObjects()
{
    // The counter is raised on both sides, so code running inside the release sees a value that
    // differs from both the one before and the one after.
    ++m_Generation;
    CObject::ReleaseDestroyedObjects();
    ++m_Generation;
}

// ---------------------------------------------------------------------------------------------------
// Clearing, playing, ticking

void CWorld::Clear()
{
    // These are the view defaults of an empty world. m_Clearing is set for the duration of the
    // call and m_SortNeeded makes the next InitializeNodes sort the lists.
    m_ViewPosition = Vector3(0.0f, 0.0f, 15.0f);
    m_ViewRotation = Vector3();
    m_ContentParent = nullptr;
    m_Clearing = true;
    m_SortNeeded = true;

    // The event delays are static, shared by all nodes, and are dropped here.
    CNode::s_EventsDelays.clear();
    m_SelectedNode = nullptr;
    ActionServices().Clear();
    m_CurrentScene = nullptr;
    m_SceneName.clear();
    if (GInput)
        GInput->Reset();
    m_ClearScreen = true;
    m_ClearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    m_LandscapeView = true;

    // Frees what was already marked for destruction before the pending nodes are handled.
    ReleaseDestroyedObjects();
    std::vector<CNode*> pending;
    // The list is swapped out and each node's flag cleared before Destroy, so RemovePendingNode
    // returns early and nothing changes the vector being walked.
    pending.swap(m_PendingInit);
    m_PostLoad.clear();
    for (CNode* node : pending)
    {
        node->m_PendingInit = false;
        node->Destroy();
    }
    // Only the children go; the root is kept for the next scene.
    if (m_RootNode)
        m_RootNode->DestroyChildren();
    m_DefaultCamera = nullptr;
    // Frees the pending nodes and children destroyed just above.
    ReleaseDestroyedObjects();

    // What is still listed is alive (detached nodes, the root); it only leaves the lists.
    for (CNode* node : m_InputList)
        node->ClearFlag(CNode::NF_InInputList);
    for (CNode* node : m_TickList)
        node->ClearFlag(CNode::NF_InTickList);
    for (CNode* node : m_EditorList)
        node->ClearFlag(CNode::NF_InEditorList);
    // Null slots are entries already emptied by OnNodeRemoveFromWorld.
    for (CNode* node : m_TransformUpdates)
        if (node)
            node->ClearFlag(CNode::NF_TransformQueued);
    m_InputList.clear();
    m_TickList.clear();
    // The tick cursor is reset so it cannot refer into the emptied list.
    m_TickNext = m_TickList.end();
    m_EditorList.clear();
    m_TransformUpdates.clear();
    // Each timer still bound to a node is unbound and queued. The sweep below frees them, unless
    // timers are firing, in which case a later sweep does.
    for (STimer* timer : m_Timers)
        if (timer->m_Node)
        {
            timer->m_Node->ClearFlag(CNode::NF_HasTimers);
            timer->m_Node = nullptr;
            m_RemovedTimers.push_back(timer);
        }
    DeleteRemovedTimers();
    if (m_PhysicsWorld)
    {
        // Queued, not released: the physics step may be what called us.
        m_PhysicsWorld->Destroy();
        m_PhysicsWorld = nullptr;
    }
    RenderServices().DropStaleRenderObjects();
    ConsoleServices().DropStaleRenderObjects();
    // Raised after everything is torn down, so a loop that led here, such as a node's tick
    // clearing the world, stops.
    ++m_Generation;

    // No camera is made during shut-down or while the world itself is being released.
    if (!SystemServices().IsShuttingDown() && !m_Releasing)
        CreateDefaultCamera();
    // A freshly cleared world counts as unmodified.
    m_Modified = false;
    m_Clearing = false;
}

void CWorld::SetDefaultCameraClass(const char* className)
{
    // A null name restores the default class.
    s_DefaultCameraClass = className ? className : "CCamera";
}

void CWorld::SetPhysicsWorldClass(const char* className)
{
    s_PhysicsWorldClass = className ? className : "CPhysicsWorld2D";
}

void CWorld::CreateDefaultCamera()
{
    if (!m_RootNode)
        return;
    CClass* cls = GRTTI ? GRTTI->FindClassByString(s_DefaultCameraClass) : nullptr;
    // The class must be a concrete CNode subclass. s_Reported is static, so the message appears
    // once per process.
    if (!cls || !cls->IsBasedOn(CNode::GetStaticClass()) || cls->IsAbstract())
    {
        static bool s_Reported = false;
        if (!s_Reported)
            VeskLog(LOG_General, "No camera node class \"CCamera\" is registered: the world has no default camera");
        s_Reported = true;
        return;
    }
    CNode* camera = Cast<CNode>(CObject::CreateObjectStatic(cls, nullptr, 0, true));
    if (!camera)
        return;
    // The camera is kept out of saved scenes; DeleteNotSaveablesNodes spares it on purpose.
    camera->SetFlag(CNode::NF_NotSaveable);
    camera->m_Name = "_DefaultCamera";
    camera->CreateTransform()->SetPosition(Vector3(0.0f, 0.0f, -15.0f));
    m_DefaultCamera = camera;
    RenderServices().AssignDefaultCamera(camera);
    m_RootNode->AddChild(camera);
}

void CWorld::PlaceDefaultCamera()
{
    // The camera's lens, position and rotation are set from the world's properties. The passes are
    // updated even when there is no camera.
    IRenderServices& render = RenderServices();
    if (CNode* camera = m_DefaultCamera)
    {
        render.SetCameraLens(camera, m_FOV, m_NearClipPlane, m_FarClipPlane);
        CTransform* transform = camera->CreateTransform();
        transform->SetPosition(m_ViewPosition);
        transform->Update();
        render.UpdateCameraView(camera);
        render.SetCameraRotation(camera, m_ViewRotation.x, m_ViewRotation.y);
    }
    render.UpdateAllPasses();
}

void CWorld::ChangeScene(const std::string& name, bool fade)
{
    // The name substitution happens now; the load itself waits for OnTick.
    m_PendingScene = SystemServices().GetSceneName(name);
    // With fade on, the value climbs by 8 per second, so at dt = 0.05 it reads 0.4, 0.8 and then
    // is held at 1, and the scene loads on the tick after that. Without fade, the load happens on
    // the next unfrozen tick.
    m_FadeValue = 0.0f;
    if (fade)
        m_FadeSpeed = 8.0f;
    m_Fading = fade;
    // The pointer shape resets.
    if (GGame)
        GGame->SendGlobalMessage("OnMouseHoverLost", 0);
}

void CWorld::OnPlay()
{
    if (!m_RootNode)
        return;
    std::vector<CNode*> nodes;
    // The subtree is collected first because OnPlay and scripts may add, move or destroy nodes.
    CNode::CollectSubtree(m_RootNode, nodes);
    const unsigned generation = GetGeneration();
    for (CNode* node : nodes)
    {
        if (node->IsMarkedToDestroy())
            continue;
        // Template nodes anywhere in the tree are hidden while playing; OnStop shows the top-level
        // ones again.
        if (node->HasFlag(CNode::NF_Template))
            node->Show(false);
        node->OnPlay();
        // A cleared or released world ends the walk, since the collected pointers may now be
        // freed.
        if (generation != GetGeneration())
            return;
        if (!node->m_QuillScript.empty())
            node->ExecuteQuillScript("ON_INIT", nullptr, false);
        if (generation != GetGeneration())
            return;
    }
    // This only reaches the root's direct children; nested templates were hidden in the loop
    // above.
    ShowTemplates(false);
    m_SortNeeded = true;
}

void CWorld::OnStop()
{
    AudioServices().StopMusic();
    ActionServices().Clear();
    // Nodes created during play go, and top-level templates become visible again for editing.
    DeleteDynamicEntities();
    ShowTemplates(true);
}

void CWorld::OnTick(float dt)
{
    if (GGame)
        GGame->m_WorldTicking = true;
    if (m_DefaultCamera)
        RenderServices().SetCameraLens(m_DefaultCamera, m_FOV, m_NearClipPlane, m_FarClipPlane);

    // While the value climbs below 1 the world is frozen. On reaching 1 it is held there, the
    // speed stops and that tick is still frozen, so the pending scene loads on the next tick. A
    // negative speed runs the value down to 0 and then ends the fade.
    bool frozen = false;
    if (m_FadeSpeed != 0.0f)
    {
        m_FadeValue += m_FadeSpeed * dt;
        if (m_FadeValue <= 0.0f)
        {
            m_Fading = false;
            m_FadeSpeed = 0.0f;
            m_FadeValue = 0.0f;
        }
        else if (m_FadeValue >= 1.0f)
        {
            m_FadeSpeed = 0.0f;
            m_FadeValue = 1.0f;
            frozen = true;
        }
        else if (m_FadeSpeed > 0.0f)
            frozen = true;
    }

    if (!frozen)
    {
        if (!m_PendingScene.empty())
        {
            // The name is copied because Load may set m_PendingScene again.
            const std::string name = m_PendingScene;
            if (GGame)
                GGame->m_Loading = true;
            Load(name);
            // A change asked for while loading stays pending.
            if (m_PendingScene == name)
                m_PendingScene.clear();
            // A playing game gets OnPlay again for the new content, while m_Loading is still set.
            if (GGame && GGame->m_Playing)
                GGame->OnPlay(false);
            if (GGame)
                GGame->m_Loading = false;
        }
        // The first pass initializes freshly loaded nodes before physics and ticking. The second
        // picks up nodes created by ticks and timers, so their transforms are included in the
        // update that follows.
        InitializeNodes();
        if (!m_PhysicsPaused && !(GGame && GGame->m_Paused) && m_PhysicsWorld)
            m_PhysicsWorld->OnTick(dt);
        TickNodes(dt);
        // The first sweep drops records removed during ticking before timers fire. The second
        // frees one-shot timers that have just fired.
        DeleteRemovedTimers();
        FireTimers();
        DeleteRemovedTimers();
        InitializeNodes();
        UpdateTransforms();
    }
    // Texts whose font gained characters this tick are rebuilt before anything is drawn.
    CheckFontChanges();

    if (m_Fading)
        RenderServices().FadeScreen(m_FadeValue);
    if (GGame)
        GGame->m_WorldTicking = false;
}

void CWorld::TickNodes(float dt)
{
    const unsigned generation = GetGeneration();
    m_Ticking = true;
    for (auto it = m_TickList.begin(); it != m_TickList.end();)
    {
        // Read before the call; RemoveFromTickList moves it on if that entry leaves meanwhile.
        m_TickNext = std::next(it);
        CNode* node = *it;
        // Paused nodes are skipped, and so are hidden ones unless they tick while hidden.
        if (!node->HasFlag(CNode::NF_Paused) &&
            (node->HasFlag(CNode::NF_Visible) || node->HasFlag(CNode::NF_TicksWhenHidden)))
        {
            node->OnTick(dt);
            if (generation != GetGeneration())
                break;
        }
        it = m_TickNext;
    }
    m_Ticking = false;
    m_TickNext = m_TickList.end();
}

void CWorld::UpdateTransforms()
{
    // The size is read on every pass, so entries added during the walk are handled too; null
    // entries belong to removed nodes.
    for (size_t i = 0; i < m_TransformUpdates.size(); ++i)
    {
        CNode* node = m_TransformUpdates[i];
        if (!node)
            continue;
        if (node->m_Transform)
            node->m_Transform->Update();
        node->ClearFlag(CNode::NF_TransformQueued);
    }
    m_TransformUpdates.clear();
}

bool CWorld::TakeSubSceneNodes(size_t nodes, size_t limit, const std::string& scene)
{
    // For example, with 49,990 nodes already taken this pass, a sub-scene of 20 is refused against
    // 50,000. The message appears once per outermost pass.
    if (m_SubSceneNodes + nodes > limit)
    {
        if (!m_SubSceneLimitReported)
            VeskLog(LOG_General, "Sub-scene '%s' left out: sub-scenes bring too many nodes into one load (at most %zu)",
                    scene.c_str(), limit);
        m_SubSceneLimitReported = true;
        return false;
    }
    m_SubSceneNodes += nodes;
    return true;
}

void CWorld::InitializeNodes()
{
    // The sub-scene count starts afresh with each outermost pass.
    struct SPass
    {
        // Only the outermost call resets the budget; nested calls, such as from a node's
        // OnInitialize, share it. The destructor lowers the depth on every return, the early ones
        // included.
        explicit SPass(CWorld& world) : m_World(world)
        {
            if (m_World.m_InitializeDepth++ == 0)
            {
                m_World.m_SubSceneNodes = 0;
                m_World.m_SubSceneLimitReported = false;
            }
        }
        ~SPass() { --m_World.m_InitializeDepth; }
        CWorld& m_World;
    } pass(*this);
    const unsigned generation = GetGeneration();
    // The index runs on over nodes appended by OnInitialize. After each run, nodes that asked for
    // post-load get it. Post-load may queue more nodes, so the index resumes where it stopped. The
    // outer loop repeats when the batch steps below queue further nodes.
    while (!m_PendingInit.empty())
    {
        // The list grows while it is walked: OnInitialize queues the node's children.
        size_t index = 0;
        for (;;)
        {
            for (; index < m_PendingInit.size(); ++index)
            {
                CNode* node = m_PendingInit[index];
                node->m_World = this;
                node->OnInitialize();
                if (generation != GetGeneration())
                    return;
                // The post-load flag is read after OnInitialize, which may set it.
                if (node->HasFlag(CNode::NF_WantsPostLoad))
                    m_PostLoad.push_back(node);
            }
            if (m_PostLoad.empty())
                break;
            std::vector<CNode*> postLoad;
            postLoad.swap(m_PostLoad);
            for (CNode* node : postLoad)
            {
                node->OnPostLoad();
                if (generation != GetGeneration())
                    return;
                node->ClearFlag(CNode::NF_WantsPostLoad);
            }
            // Only when post-load queued nothing new is the initialize phase over.
            if (index >= m_PendingInit.size())
                break;
        }

        std::vector<CNode*> batch;
        // Flags are cleared for the whole batch first, so nodes queued again while being added or
        // bound go into the fresh list.
        batch.swap(m_PendingInit);
        for (CNode* node : batch)
            node->m_PendingInit = false;
        for (CNode* node : batch)
        {
            OnNodeAddToWorld(node);
            node->OnDataBind();
            if (generation != GetGeneration())
                return;
            if (node->IsVisible())
                node->CreateRenderObjects();
            if (generation != GetGeneration())
                return;
        }
        // During a load these calls are skipped; OnTick instead calls the game's OnPlay once the
        // load is done. IsPlaying already requires GGame.
        if (IsPlaying() && !GGame->m_Loading)
            for (CNode* node : batch)
            {
                node->OnPlay();
                if (generation != GetGeneration())
                    return;
                if (!node->m_QuillScript.empty())
                    node->ExecuteQuillScript("ON_INIT", nullptr, false);
                if (generation != GetGeneration())
                    return;
            }
    }
    if (m_SortNeeded)
    {
        SortInputableList();
        // std::list::sort is stable, so nodes of equal priority keep the order in which they were
        // added.
        m_TickList.sort([](const CNode* a, const CNode* b) { return a->m_TickPriority < b->m_TickPriority; });
        m_SortNeeded = false;
    }
}

// ---------------------------------------------------------------------------------------------------
// Node bookkeeping

void CWorld::AddPendingNode(CNode* node)
{
    // The node's m_PendingInit flag keeps it from being queued twice.
    if (!node || node->m_PendingInit)
        return;
    node->m_PendingInit = true;
    m_PendingInit.push_back(node);
}

void CWorld::RemovePendingNode(CNode* node)
{
    if (!node || !node->m_PendingInit)
        return;
    node->m_PendingInit = false;
    auto found = std::find(m_PendingInit.begin(), m_PendingInit.end(), node);
    if (found == m_PendingInit.end())
        return;
    *found = m_PendingInit.back();
    m_PendingInit.pop_back();
}

void CWorld::AddToTickList(CNode* node)
{
    if (!node || node->HasFlag(CNode::NF_InTickList))
        return;
    // The stored iterator allows removal without a search; list iterators stay valid while other
    // entries are erased.
    node->m_TickEntry = m_TickList.insert(m_TickList.end(), node);
    node->SetFlag(CNode::NF_InTickList);
}

void CWorld::RemoveFromTickList(CNode* node)
{
    if (!node || !node->HasFlag(CNode::NF_InTickList))
        return;
    // If the entry TickNodes would visit next is the one leaving, the cursor moves past it first,
    // so TickNodes never follows an erased iterator.
    if (m_Ticking && m_TickNext == node->m_TickEntry)
        ++m_TickNext;
    m_TickList.erase(node->m_TickEntry);
    node->ClearFlag(CNode::NF_InTickList);
}

void CWorld::QueueTransformUpdate(CNode* node)
{
    // The slot lets OnNodeRemoveFromWorld empty the entry in place without moving other entries.
    node->m_TransformSlot = unsigned(m_TransformUpdates.size());
    m_TransformUpdates.push_back(node);
}

void CWorld::OnNodeAddToWorld(CNode* node)
{
    if (!node)
        return;
    node->SetFlag(CNode::NF_AddedToWorld);
    // Editor entries are only made while not playing.
    if (!IsPlaying() && node->HasFlag(CNode::NF_WantsEditorEntry) && !node->HasFlag(CNode::NF_InEditorList))
    {
        node->m_EditorEntry = m_EditorList.insert(m_EditorList.end(), node);
        node->SetFlag(CNode::NF_InEditorList);
    }
    if (node->HasFlag(CNode::NF_Tickable))
        AddToTickList(node);
    // Only nodes with a render pass join the input list, because positions are converted through
    // that pass.
    if (node->HasFlag(CNode::NF_ReceivesInput) && node->m_RenderPass && !node->HasFlag(CNode::NF_InInputList))
    {
        node->m_InputEntry = m_InputList.insert(m_InputList.end(), node);
        node->SetFlag(CNode::NF_InInputList);
        m_SortNeeded = true;
    }
}

void CWorld::OnNodeRemoveFromWorld(CNode* node)
{
    if (!node)
        return;
    if (node->HasFlag(CNode::NF_InEditorList))
    {
        m_EditorList.erase(node->m_EditorEntry);
        node->ClearFlag(CNode::NF_InEditorList);
    }
    RemoveFromTickList(node);
    if (node->HasFlag(CNode::NF_InInputList))
    {
        m_InputList.erase(node->m_InputEntry);
        node->ClearFlag(CNode::NF_InInputList);
    }
    if (node->HasFlag(CNode::NF_TransformQueued))
    {
        // The slot is checked against the list, because the list may have been cleared and
        // refilled since the node was queued.
        if (node->m_TransformSlot < m_TransformUpdates.size() && m_TransformUpdates[node->m_TransformSlot] == node)
            m_TransformUpdates[node->m_TransformSlot] = nullptr;
        node->ClearFlag(CNode::NF_TransformQueued);
    }
    if (node->HasFlag(CNode::NF_HasTimers))
    {
        DeleteTimerRecordsOf(node);
        DeleteRemovedTimers();
    }
    node->ClearFlag(CNode::NF_AddedToWorld | CNode::NF_HasTimers);
    // The world pointer is cleared only if it points at this world.
    if (node->m_World == this)
        node->m_World = nullptr;
    ForgetNode(node);
}

void CWorld::ForgetNode(CNode* node)
{
    // The world's own pointers to the node are dropped, so none of them is left pointing at a node
    // that is going away.
    if (m_ContentParent == node)
        m_ContentParent = nullptr;
    if (m_DefaultCamera == node)
        m_DefaultCamera = nullptr;
    if (m_SelectedNode == node)
        m_SelectedNode = nullptr;
    for (CNode*& proxy : m_HitProxies)
        if (proxy == node)
            proxy = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Timers

void CWorld::AddTimer(CNode* node, unsigned short id, float delay, float period)
{
    if (!node)
        return;
    auto* timer = new STimer;
    // A zero delay means the first firing comes one period after now: at time 10 with period 2 it
    // fires at 12. A negative period makes a one-shot timer, as FireTimers shows.
    timer->m_FireTime = GameTime() + (delay != 0.0f ? delay : period);
    timer->m_Node = node;
    timer->m_Id = id;
    timer->m_Period = period;
    m_Timers.push_back(timer);
}

void CWorld::RemoveTimer(CNode* node, unsigned short id)
{
    // Only the first matching record is removed. Its null node makes FireTimers skip it, and the
    // next sweep frees it.
    for (STimer* timer : m_Timers)
        if (timer->m_Node == node && timer->m_Id == id)
        {
            timer->m_Node = nullptr;
            m_RemovedTimers.push_back(timer);
            return;
        }
}

void CWorld::DeleteTimerRecordsOf(CNode* node)
{
    // Every record of the node is unbound and queued for the sweep.
    for (STimer* timer : m_Timers)
        if (timer->m_Node == node)
        {
            timer->m_Node = nullptr;
            m_RemovedTimers.push_back(timer);
        }
}

void CWorld::DeleteRemovedTimers()
{
    // While timers fire the list is being walked; the records go at the next sweep.
    if (m_FiringTimers || m_RemovedTimers.empty())
        return;
    m_Timers.remove_if([](const STimer* timer) { return timer->m_Node == nullptr; });
    for (STimer* timer : m_RemovedTimers)
        delete timer;
    m_RemovedTimers.clear();
}

void CWorld::FireTimers()
{
    // The time is read once, so each timer fires at most once per call, and a repeating timer
    // moves on by one period each time. With period 0.5, a fire time of 10 and now at 11.2, it
    // fires now at 10 and again next tick at 10.5.
    const float now = GameTime();
    const unsigned generation = GetGeneration();
    m_FiringTimers = true;
    for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it)
    {
        STimer* timer = *it;
        CNode* node = timer->m_Node;
        if (!node || timer->m_FireTime > now)
            continue;
        node->OnTimer(timer->m_Id);
        if (generation != GetGeneration())
            break;
        // Removed by the node itself meanwhile.
        if (timer->m_Node != node)
            continue;
        // A period of zero or more repeats; a period of 0 fires on every call.
        if (timer->m_Period >= 0.0f)
        {
            timer->m_FireTime += timer->m_Period;
            continue;
        }
        timer->m_Node = nullptr;
        m_RemovedTimers.push_back(timer);
        // NF_HasTimers is cleared only when no other record still belongs to the node.
        bool another = false;
        for (const STimer* other : m_Timers)
            if (other->m_Node == node)
            {
                another = true;
                break;
            }
        if (!another)
            node->ClearFlag(CNode::NF_HasTimers);
    }
    m_FiringTimers = false;
}

// ---------------------------------------------------------------------------------------------------
// Input and messages

void CWorld::SortInputableList()
{
    // Nodes on higher absolute layers come first, and then larger z first, so input reaches the
    // topmost node first. A node without a transform counts as z = 0.
    auto z = [](const CNode* node) {
        const CTransform* transform = node->GetNearestTransform();
        return transform ? transform->m_Position.z : 0.0f;
    };
    m_InputList.sort([&](const CNode* a, const CNode* b) {
        if (a->m_AbsoluteLayer != b->m_AbsoluteLayer)
            return a->m_AbsoluteLayer > b->m_AbsoluteLayer;
        return z(a) > z(b);
    });
}

Vector3 CWorld::ToNodeSpace(CNode* node, const Vector3& windowPosition)
{
    return RenderServices().ScreenToPass(node->m_RenderPass, windowPosition);
}

bool CWorld::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& value, void* data)
{
    using namespace InputAction;
    if (GInput)
        GInput->m_EventHandled = false;
    // Moves carry a delta and flicks a vector: the nodes get where the pointer is now.
    const Vector3 source = (action == IA_Move || action == IA_Flick) && GInput ? GInput->m_MousePos : value;
    const bool pointerButton = device == INPUT_POINTER && (action == IA_Press || action == IA_Release);
    // A release counts as a click when it comes within 0.25 seconds and 15 units of the press. A
    // press at (100, 100) released at (110, 100) after 0.2 s is 10 units away and qualifies.
    const bool quickRelease = action == IA_Release && GInput && GInput->m_PressDuration < 0.25f &&
                              (value - GInput->m_PressPos).Length() < 15.0f;
    // Positions per viewport, computed once.
    std::vector<std::pair<const CRenderPass*, Vector3>> converted;
    const unsigned generation = GetGeneration();
    bool handled = false;
    bool clicked = false;
    // The iterator moves on before any call, so the current node may leave the list; the
    // generation checks cover anything larger.
    for (auto it = m_InputList.begin(); it != m_InputList.end() && !handled;)
    {
        CNode* node = *it;
        ++it;
        if (!node->IsVisible())
            continue;
        Vector3 position;
        auto cached = std::find_if(converted.begin(), converted.end(),
                                   [&](const auto& entry) { return entry.first == node->m_RenderPass; });
        if (cached != converted.end())
            position = cached->second;
        else
        {
            position = ToNodeSpace(node, source);
            converted.emplace_back(node->m_RenderPass, position);
        }
        if (pointerButton && node->OnInputHitTest(position))
        {
            if (generation != GetGeneration())
                break;
            // A press ends the walk once a node is hit. A release only emits a click, at most
            // once, and carries on, so on release only OnInputEvent can mark the event handled.
            if (action == IA_Press)
            {
                handled = true;
                // The first pressed node is kept as last-clicked until something else resets it.
                if (GInput && !GInput->m_LastClickedComponent)
                    GInput->m_LastClickedComponent = node;
                Vector3 payload = position;
                node->EmitEvent(CNode::NE_Press, &payload);
            }
            else if (!clicked && quickRelease)
            {
                Vector3 payload = position;
                clicked = node->EmitEvent(CNode::NE_Click, &payload);
            }
            if (generation != GetGeneration())
                break;
        }
        // Every visible node is offered the event until one handles it, whether or not its hit
        // test passed.
        if (node->OnInputEvent(device, action, position, data))
        {
            if (generation != GetGeneration())
                break;
            if (GInput)
                GInput->m_FocusComponent = node;
            handled = true;
        }
        if (generation != GetGeneration())
            break;
    }
    if (GInput)
        GInput->m_EventHandled = handled;
    return handled;
}

CNode* CWorld::FindNodeUnderMouse()
{
    // Uses the same sorted order as input dispatch, so it finds the node a press would reach
    // first.
    const Vector3 pointer = GInput ? GInput->m_MousePos : Vector3();
    for (CNode* node : m_InputList)
        if (node->IsVisible() && node->OnInputHitTest(ToNodeSpace(node, pointer)))
            return node;
    return nullptr;
}

void CWorld::PropagateGlobalMessage(const std::string& message, unsigned int value)
{
    if (!m_RootNode)
        return;
    // A snapshot: handlers may add, move or destroy nodes.
    std::vector<CNode*> nodes;
    CNode::CollectSubtree(m_RootNode, nodes);
    const unsigned generation = GetGeneration();
    for (CNode* node : nodes)
    {
        // The walk goes over a snapshot; nodes marked for destruction get no message.
        if (!node->IsMarkedToDestroy())
            node->OnGlobalMessage(message, value);
        if (generation != GetGeneration())
            return;
    }
}

void CWorld::OnResourceHasChanged(CResource* resource)
{
    if (!m_RootNode)
        return;
    std::vector<CNode*> nodes;
    CNode::CollectSubtree(m_RootNode, nodes);
    const unsigned generation = GetGeneration();
    for (CNode* node : nodes)
    {
        // Unlike global messages, nodes marked for destruction are notified too.
        node->OnResourceHasChanged(resource);
        if (generation != GetGeneration())
            return;
    }
}

void CWorld::CheckFontChanges()
{
    FontServices().CheckFontChanges(this);
}

// ---------------------------------------------------------------------------------------------------
// Lookup

CNode* CWorld::AddNodeToRoot(CNode* node)
{
    // Without a root the node is returned unattached.
    if (node && m_RootNode)
        m_RootNode->AddChild(node);
    return node;
}

CNode* CWorld::CloneNode(CNode* node)
{
    CNode* clone = node ? node->CloneNode() : nullptr;
    return AddNodeToRoot(clone);
}

CPhysicsWorld* CWorld::CreatePhysicsWorld2D()
{
    // An existing physics world is returned as it is; a new one is made and initialized only once.
    if (m_PhysicsWorld)
        return m_PhysicsWorld;
    CClass* cls = GRTTI ? GRTTI->FindClassByString(s_PhysicsWorldClass) : nullptr;
    VESK_CHECK_V(cls && cls->IsBasedOn(CPhysicsWorld::GetStaticClass()), nullptr,
                 "No physics world class \"%s\" is registered", s_PhysicsWorldClass);
    m_PhysicsWorld = Cast<CPhysicsWorld>(CObject::CreateObjectStatic(cls, nullptr, 0, true));
    if (m_PhysicsWorld)
        m_PhysicsWorld->Initialize();
    return m_PhysicsWorld;
}

CNode* CWorld::FindNodeByName(const std::string& name) const
{
    // Only the root's direct children are searched by name. Pending nodes are searched only when
    // CName::Find yields a name.
    if (m_RootNode)
        for (CNode* child = m_RootNode->m_Children; child; child = child->m_NextSibling)
            if (child->m_Name == name)
                return child;
    const CName key = CName::Find(name);
    if (key)
        for (CNode* node : m_PendingInit)
            if (node->m_Name == key)
                return node;
    return nullptr;
}

void CWorld::GetGroupNodes(const std::string& text, std::vector<CNode*>& out) const
{
    if (!m_RootNode)
        return;
    // A substring match over direct children only; empty text matches every child.
    for (CNode* child = m_RootNode->m_Children; child; child = child->m_NextSibling)
        if (std::string_view(child->m_Name.c_str()).find(text) != std::string_view::npos)
            out.push_back(child);
}

std::string CWorld::GenerateUniqueEntityName() const
{
    // A generator with a fixed seed stands in when there is no GRand.
    RandomGenerator fallback(12345);
    RandomGenerator& random = GRand ? *GRand : fallback;
    for (int attempt = 0; attempt < 100000; ++attempt)
    {
        // Names run from Node_0000 to Node_9999 and are checked only against the root's direct
        // children and pending nodes.
        std::string name = STLString::format("Node_%04u", unsigned(random.RandomInt() % 10000u));
        if (!FindNodeByName(name))
            return name;
    }
    // Every random pick taken: count on past them.
    for (unsigned n = 0;; ++n)
    {
        // Counting starts at 0 and has no upper end; past 9999 the name simply grows to five
        // digits.
        std::string name = STLString::format("Node_%04u", n);
        if (!FindNodeByName(name))
            return name;
    }
}

CNode* CWorld::FindNodeByClass(const std::string& className) const
{
    CClass* cls = GRTTI ? GRTTI->FindClassByString(className) : nullptr;
    if (!cls || !m_RootNode)
        return nullptr;
    std::vector<CNode*> found;
    // The search is recursive and returns the first node found.
    m_RootNode->GetChildrenByClass(cls, found, true);
    return found.empty() ? nullptr : found.front();
}

// ---------------------------------------------------------------------------------------------------
// Deleting and showing groups of nodes

void CWorld::DeleteNodesWithFlag(unsigned flag)
{
    if (!m_RootNode)
        return;
    // A depth-first walk: a flagged node is destroyed together with its subtree and is not
    // descended into.
    std::vector<CNode*> stack{m_RootNode};
    while (!stack.empty())
    {
        CNode* node = stack.back();
        stack.pop_back();
        if (node->HasFlag(flag))
        {
            // Its subtree goes with it.
            if (m_SelectedNode == node)
                m_SelectedNode = nullptr;
            node->Destroy();
            continue;
        }
        for (CNode* child = node->m_Children; child; child = child->m_NextSibling)
            stack.push_back(child);
    }
}

void CWorld::DeleteDynamicEntities()
{
    DeleteNodesWithFlag(CNode::NF_Dynamic);
}

void CWorld::DeleteNotSaveablesNodes()
{
    // The camera loses its flag for the duration of the deletion so that it survives, then gets it
    // back.
    CNode* camera = m_DefaultCamera;
    const bool cameraFlagged = camera && camera->HasFlag(CNode::NF_NotSaveable);
    if (cameraFlagged)
        camera->ClearFlag(CNode::NF_NotSaveable);
    DeleteNodesWithFlag(CNode::NF_NotSaveable);
    if (cameraFlagged)
        camera->SetFlag(CNode::NF_NotSaveable);
}

void CWorld::ShowTemplates(bool show)
{
    if (!m_RootNode)
        return;
    // Only top-level templates are affected.
    for (CNode* child = m_RootNode->m_Children; child; child = child->m_NextSibling)
        if (child->HasFlag(CNode::NF_Template))
            child->Show(show);
}

void CWorld::ShowNodes(CClass* cls, bool show)
{
    if (!cls || !m_RootNode)
        return;
    std::vector<CNode*> nodes;
    m_RootNode->GetChildrenByClass(cls, nodes, true);
    for (CNode* node : nodes)
        node->Show(show);
}

// ---------------------------------------------------------------------------------------------------
// Editor

void CWorld::Render()
{
    // Editor fragments are drawn only while not playing.
    if (IsPlaying() || !m_RootNode)
        return;
    std::vector<CNode*> nodes;
    CNode::CollectSubtree(m_RootNode, nodes);
    for (CNode* node : nodes)
        node->GenerateEditorRenderFragments();
    // The grid is drawn when either snap component is non-zero.
    if (s_SnapValue.x != 0.0f || s_SnapValue.y != 0.0f)
        RenderServices().DrawSnapGrid(s_SnapValue);
}

void CWorld::SelectNode(CNode* node, bool clear, bool notify)
{
    // The clear does not notify, so at most one notification goes out.
    if (clear)
        ClearSelection(false);
    if (node)
    {
        node->Select(true, false);
        m_SelectedNode = node;
    }
    if (notify)
        Event_OnSelectionChanged.Emit(this);
}

void CWorld::ClearSelection(bool notify)
{
    std::vector<CNode*> selected;
    GetSelectedNodes(selected);
    for (CNode* node : selected)
        node->Select(false, false);
    m_SelectedNode = nullptr;
    if (notify)
        Event_OnSelectionChanged.Emit(this);
}

void CWorld::GetSelectedNodes(std::vector<CNode*>& out) const
{
    if (m_RootNode)
        m_RootNode->GetSelectedNodes(out);
}

namespace
{
// Selected nodes that carry a transform and whose parent transform's node is not selected too (that
// one moves them already).
std::vector<CNode*> MovableSelection(const CWorld& world)
{
    std::vector<CNode*> selected, movable;
    world.GetSelectedNodes(selected);
    for (CNode* node : selected)
    {
        // When a parent and its child are both selected, only the parent is moved and the child
        // follows through its transform.
        CTransform* parent = node->GetParentTransform();
        if (node->GetTransform() && !(parent && parent->GetOwner() && parent->GetOwner()->HasFlag(CNode::NF_Selected)))
            movable.push_back(node);
    }
    return movable;
}

// Editor deltas are authored for 3D passes; 2D passes count reference pixels with y downwards.
Vector3 EditorDelta(const CNode* node, const Vector3& delta)
{
    // For example, delta (0.5, 0.5, 1) on an orthographic node becomes (5, -5, -1).
    return node->IsOrtho() ? Vector3(10.0f * delta.x, -10.0f * delta.y, -delta.z) : delta;
}
} // namespace

void CWorld::MoveSelected(const Vector3& delta, bool notify)
{
    m_Modified = true;
    for (CNode* node : MovableSelection(*this))
    {
        node->GetTransform()->Move(EditorDelta(node, delta));
        node->RequestUpdateTransform();
        node->EmitEvent(CNode::NE_EditHandleMoved, nullptr);
    }
}

void CWorld::ResizeSelected(const Vector3& delta, bool notify)
{
    m_Modified = true;
    for (CNode* node : MovableSelection(*this))
    {
        CTransform* transform = node->GetTransform();
        // The scale changes by addition: scale 1 with delta 0.5 becomes 1.5.
        transform->SetScale(transform->GetScale() + delta);
        node->EmitEvent(CNode::NE_EditHandleMoved, nullptr);
    }
}

void CWorld::RotateSelected(const Vector3& delta, bool notify)
{
    m_Modified = true;
    for (CNode* node : MovableSelection(*this))
    {
        CTransform* transform = node->GetTransform();
        transform->SetRotation(transform->GetRotation() + delta);
        node->EmitEvent(CNode::NE_EditHandleMoved, nullptr);
    }
}

void CWorld::TryToSelectComponent(int x, int y)
{
    // The pick is deferred. The coordinates are stored and a hit-proxy render begins, during which
    // ClearHitProxy and GetHitProxyColor fill the table; ResolveHitProxy reads the pixel
    // afterwards.
    m_PickX = x;
    m_PickY = y;
    m_PickPending = true;
    RenderServices().BeginHitProxyPick();
}

const Color& CWorld::GetHitProxyColor(CNode* node)
{
    static Color s_Color;
    const unsigned index = unsigned(m_HitProxies.size());
    m_HitProxies.push_back(node);
    // The table index is packed into the colour, low byte in red, then green, then blue: index 300
    // gives red 44/255, green 1/255 and blue 0. The colour is static, so each call overwrites the
    // one returned before.
    s_Color = Color(float(index & 255) / 255.0f, float((index >> 8) & 255) / 255.0f,
                    float((index >> 16) & 255) / 255.0f, 1.0f);
    return s_Color;
}

void CWorld::ClearHitProxy()
{
    if (!m_PickPending)
        return;
    m_HitProxies.clear();
    // Slot 0 holds null, so a black pixel, with no node drawn, picks nothing.
    m_HitProxies.push_back(nullptr);
}

void CWorld::ResolveHitProxy()
{
    if (!m_PickPending)
        return;
    m_PickPending = false;
    unsigned char rgb[3] = {0, 0, 0};
    const bool read = RenderServices().ReadPixel(m_PickX, m_PickY, rgb);
    // Unpacks the index the same way; a failed read, or an index past the table, gives no node.
    const size_t index = read ? size_t(rgb[0]) + 256u * rgb[1] + 65536u * rgb[2] : 0;
    CNode* node = index > 0 && index < m_HitProxies.size() ? m_HitProxies[index] : nullptr;
    if (node && node->IsMarkedToDestroy())
        node = nullptr;
    // Control adds the node to the selection and Alt toggles it. A plain click replaces the
    // selection. A miss without Control clears it.
    const bool control = SystemServices().IsKeyPressed(kVirtualKeyControl);
    const bool alt = SystemServices().IsKeyPressed(kVirtualKeyAlt);
    if (node)
    {
        if (control)
        {
            node->Select(true, false);
            m_SelectedNode = node;
        }
        else if (alt)
            node->Select(!node->HasFlag(CNode::NF_Selected), false);
        else
        {
            ClearSelection(false);
            // Clicking a node that is not dynamic removes the dynamic nodes.
            if (!node->HasFlag(CNode::NF_Dynamic))
                DeleteDynamicEntities();
            // A plain grouping node above the hit one stands for the whole group.
            CNode* pick = node;
            // The nearest ancestor whose class is exactly CNode, not a subclass, below the root is
            // selected instead.
            for (CNode* ancestor = node->m_Parent; ancestor && ancestor != m_RootNode; ancestor = ancestor->m_Parent)
                if (ancestor->GetClass() == CNode::GetStaticClass())
                {
                    pick = ancestor;
                    break;
                }
            pick->Select(!pick->HasFlag(CNode::NF_Selected), false);
            m_SelectedNode = pick->HasFlag(CNode::NF_Selected) ? pick : nullptr;
            pick->OnEditorSelect();
        }
    }
    else if (!control)
        ClearSelection(false);
    // The proxies are only meaningful for the pick just resolved.
    m_HitProxies.clear();
    // The event is sent after every pick, even when nothing changed.
    Event_OnSelectionChanged.Emit(this);
}

void CWorld::RegenerateAllRenderFragments()
{
    if (!m_RootNode)
        return;
    std::vector<CNode*> nodes;
    CNode::CollectSubtree(m_RootNode, nodes);
    // Only nodes added to the world are rebuilt. Each one's render objects are released and made
    // again only if it is visible.
    for (CNode* node : nodes)
        if (node->HasFlag(CNode::NF_AddedToWorld))
        {
            node->ReleaseRenderObjects();
            if (node->IsVisible())
                node->CreateRenderObjects();
        }
}
