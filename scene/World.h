#pragma once
#include "core/Signal.h"
#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "reflection/EngineTypes.h"
#include "reflection/Object.h"
#include "scene/InputEvent.h"

#include <sparsehash/dense_hash_map>

#include <list>
#include <memory>
#include <string>
#include <vector>

class CNode;
class CScene;
class CResource;
class CPhysicsWorld;
class CPhysicsBody2DNode;
struct NodeTemplate;

enum EFogMode : int
{
    FM_Linear = 9729,
    FM_Exponential = 2048,
    FM_ExpSquared = 2049,
};
VESK_DECLARE_ENUM(EFogMode)

enum ELightmapMul : int
{
    LM_Mul_None = 1,
    LM_Mul_x2 = 2,
    LM_Mul_x4 = 4,
};
VESK_DECLARE_ENUM(ELightmapMul)

struct DirLight
{
    VESK_DECLARE_STRUCT(DirLight)
    void InitStruct(CPropertyBuilder& builder);

    Vector3 m_Position = Vector3(-0.8f, 1.0f, 1.0f);
    Color m_AmbientColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    float m_AmbientBrightness = 0.5f;
    Color m_DiffuseColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    float m_DiffuseBrightness = 2.0f;
};

struct Fog
{
    VESK_DECLARE_STRUCT(Fog)
    void InitStruct(CPropertyBuilder& builder);

    bool m_Enabled = false;
    EFogMode m_Mode = FM_Linear;
    float m_Start = 3.0f;
    float m_End = 85.0f;
    float m_Density = 0.03f;
    Color m_Color = Color(0.6f, 0.6f, 0.6f, 1.0f);
};

// The single live scene. It owns the root node ("RootNode") and the lists through which nodes are
// initialized (in batches), ticked, timed, given input and re-placed; loads scenes from archives
// ("scenes/<name>.zip", or the unpacked folder when packs are mounted) into the process-wide scene
// cache; keeps the node templates ("*.CNode" below "templates") that game objects are instantiated
// from; changes scenes with a fade; and saves scenes back.
//
//   GWorld->Load("menu");                       // now; or ChangeScene("menu", true) for the next tick
//   CNode* puff = GWorld->CreateTemplateInstance("FXPuff", true);
//   GWorld->Save("menu");                       // a scene archive Load reads back
//
// Created by the game object (CGame), which publishes it as GWorld and ticks it. Main thread only.
class CWorld : public CObject
{
    VESK_DECLARE_CLASS(CWorld, CObject)
public:
    // A node timer; the node is null once the record is removed (it is freed on the next sweep).
    struct STimer
    {
        float m_FireTime = 0.0f;
        CNode* m_Node = nullptr;
        unsigned short m_Id = 0;
        float m_Period = 0.0f;
    };

    CWorld();
    ~CWorld() override;
    void InitClass(CPropertyBuilder& builder);

    // Clears the world, then releases the root node.
    void OnRelease() override;
    void OnPropertyPostChange(IProperty* property) override;

    // --- Scenes ---
    // Replaces the content with the named scene now. A scene that cannot be opened loads empty.
    void Load(const std::string& name);
    // The named scene (through the configuration's substitutions) loads at the start of the next tick.
    void ChangeScene(const std::string& name, bool fade);
    // The scene converted to binary form, from the cache or read now (and cached even when unreadable).
    CScene* CacheScene(const std::string& name);
    static void ClearSceneCache();
    // The reflected class the world makes its default camera of: the render layer's "CCamera" unless a
    // program without that layer (a scene test) names a stand-in of its own. Not owned; a literal.
    static void SetDefaultCameraClass(const char* className);
    // The same for the physics world CreatePhysicsWorld2D makes: the physics layer's "CPhysicsWorld2D"
    // unless a stand-in is named. Null restores it.
    static void SetPhysicsWorldClass(const char* className);
    // Writes the saveable top-level nodes and the world's properties to "scenes/<name>.zip" in the data
    // directory, keeping a copy of the previous archive in "scenes/_Backup_". False when it cannot be written.
    bool Save(const std::string& name);
    // Destroys the content; only the default camera remains.
    void Clear();
    void OnPlay();
    void OnStop();
    void OnTick(float dt);
    // Initializes every node waiting to join the world, batch by batch, until none waits.
    void InitializeNodes();
    const std::string& GetName() const { return m_SceneName; }
    CNode* GetRootNode() const { return m_RootNode; }
    // The game object links the root it created; the root is attached from then on.
    void SetRootNode(CNode* root);
    CNode* AddNodeToRoot(CNode* node);
    // Clones `node` and adds the clone to the root.
    CNode* CloneNode(CNode* node);
    CPhysicsWorld* GetPhysicsWorld() const { return m_PhysicsWorld; }
    // The physics world, created (class "CPhysicsWorld2D") and initialized when there is none; null
    // when no such class is registered.
    CPhysicsWorld* CreatePhysicsWorld2D();
    void EnableFog(bool on) { m_Fog.m_Enabled = on; }

    // --- Templates ---
    void CacheTemplates();
    // Reads one "*.CNode" document; its key is the lower-cased base name. Null when unreadable.
    NodeTemplate* LoadTemplate(const std::string& path, bool replace);
    void ReleaseTemplates();
    NodeTemplate* FindTemplate(const std::string& name) const;
    CNode* FindTemplateNode(const std::string& name) const;
    // A new instance (flagged dynamic); with `attach` it is added to the root. Case-insensitive; a
    // missing name prints "Template not found: %s" and gives null.
    CNode* CreateTemplateInstance(const std::string& name, bool attach);
    CNode* CreateTemplateInstance(NodeTemplate* tmpl, bool attach);
    // A template made from a live node under exactly `name` (callers pass lower case).
    NodeTemplate* PrepareDynamicTemplate(CNode* node, const std::string& name);

    // --- Node bookkeeping ---
    void OnNodeAddToWorld(CNode* node);
    void OnNodeRemoveFromWorld(CNode* node);
    void DeleteRemovedTimers();
    // Absolute layer descending, then the z of the nearest transform's local position descending.
    void SortInputableList();
    // OnGlobalMessage on the root and every descendant, pre-order.
    void PropagateGlobalMessage(const std::string& message, unsigned int value);
    // The input pass over the input list; true when a node took the event.
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& value, void* data);
    void OnResourceHasChanged(CResource* resource);
    void CheckFontChanges();

    // --- Lookup ---
    // A direct child of the root by name, else a node waiting for initialization; null when none.
    CNode* FindNodeByName(const std::string& name) const;
    // Direct children of the root whose name contains `text`.
    void GetGroupNodes(const std::string& text, std::vector<CNode*>& out) const;
    std::string GenerateUniqueEntityName() const;
    CNode* FindNodeUnderMouse();
    // The first node (pre-order from the root) of the named class or a class derived from it.
    CNode* FindNodeByClass(const std::string& className) const;

    // --- Deleting groups of nodes ---
    void DeleteDynamicEntities();
    void DeleteNotSaveablesNodes();
    // Template nodes among the root's children.
    void ShowTemplates(bool show);
    // Nodes of the class (or derived) anywhere below the root.
    void ShowNodes(CClass* cls, bool show);

    // --- Editor ---
    void Render();
    void SelectNode(CNode* node, bool clear, bool notify);
    void ClearSelection(bool notify);
    void GetSelectedNodes(std::vector<CNode*>& out) const;
    void MoveSelected(const Vector3& delta, bool notify);
    void ResizeSelected(const Vector3& delta, bool notify);
    void RotateSelected(const Vector3& delta, bool notify);
    void TryToSelectComponent(int x, int y);
    void ResolveHitProxy();
    // The colour that encodes the node's hit-proxy index; one static, overwritten by the next call.
    const Color& GetHitProxyColor(CNode* node);
    void ClearHitProxy();
    void RegenerateAllRenderFragments();
    void OnPhys2DBoundary(CPhysicsBody2DNode* body) {}
    // A ready-made event handler that does nothing.
    void EventDoNothing(CNode* node, unsigned char event, void* payload) {}
    void AddViewFilter(int bits) { m_ViewFilter |= bits; }
    void RemoveViewFilter(int bits) { m_ViewFilter &= ~bits; }
    bool IsViewFilter(int bits) const { return (m_ViewFilter & bits) != 0; }
    bool IsPickPending() const { return m_PickPending; }
    CNode* GetSelectedNode() const { return m_SelectedNode; }

    // --- State ---
    // Where run-time content (action runners, effects) is attached; the root while null.
    CNode* GetContentParent() const { return m_ContentParent; }
    CNode* GetContentParentOrRoot() const { return m_ContentParent ? m_ContentParent : m_RootNode; }
    void SetContentParent(CNode* node) { m_ContentParent = node; }
    CNode* GetDefaultCamera() const { return m_DefaultCamera; }
    CScene* GetCurrentScene() const { return m_CurrentScene; }
    const std::string& GetPendingSceneName() const { return m_PendingScene; }
    float GetFadeValue() const { return m_FadeValue; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    bool IsFading() const { return m_Fading; }
    float GetLoadDuration() const { return m_LoadDuration; }
    bool IsClearing() const { return m_Clearing; }
    bool IsLoading() const { return m_Loading; }
    bool IsSaving() const { return m_Saving; }
    bool IsModified() const { return m_Modified; }
    void SetModified(bool modified) { m_Modified = modified; }
    bool IsPhysicsPaused() const { return m_PhysicsPaused; }
    void SetPhysicsPaused(bool paused) { m_PhysicsPaused = paused; }
    bool GetReleaseResourcesOnLoad() const { return m_ReleaseResourcesOnLoad; }
    void SetReleaseResourcesOnLoad(bool on) { m_ReleaseResourcesOnLoad = on; }
    bool IsSortNeeded() const { return m_SortNeeded; }
    // Changes whenever queued objects are released (through the world or directly through CObject) or
    // the lists emptied; a walk over node pointers taken before must stop when it changes.
    unsigned GetGeneration() const { return m_Generation + CObject::GetReleaseCount(); }
    // The one safe way to free destroyed objects while the world may be walking its nodes (a message
    // handler restarting a level, say): every walk started before stops instead of touching freed nodes.
    void ReleaseDestroyedObjects();
    void SetSortNeeded() { m_SortNeeded = true; }
    // Counts `nodes` more brought in by sub-scenes during the running initialization pass (a load
    // and everything it pulls in). False when that would pass `limit`: the caller leaves them out.
    // `scene` names the refused content in the log line, which comes once per pass.
    bool TakeSubSceneNodes(size_t nodes, size_t limit, const std::string& scene);
    const std::list<CNode*>& GetInputableList() const { return m_InputList; }
    const std::list<CNode*>& GetTickableList() const { return m_TickList; }
    const std::list<CNode*>& GetEditorList() const { return m_EditorList; }
    const std::list<STimer*>& GetTimers() const { return m_Timers; }
    const std::vector<CNode*>& GetPendingNodes() const { return m_PendingInit; }
    const std::vector<CNode*>& GetHitProxies() const { return m_HitProxies; }
    // Nodes queued for the end-of-tick transform update (null entries were taken out meanwhile).
    const std::vector<CNode*>& GetTransformUpdateList() const { return m_TransformUpdates; }

    // --- Used by CNode ---
    void AddPendingNode(CNode* node);
    void RemovePendingNode(CNode* node);
    void AddToTickList(CNode* node);
    void RemoveFromTickList(CNode* node);
    void QueueTransformUpdate(CNode* node);
    void AddTimer(CNode* node, unsigned short id, float delay, float period);
    void RemoveTimer(CNode* node, unsigned short id);

    static std::vector<CScene*> s_CachedScenes;
    static const char* s_DefaultCameraClass;
    static const char* s_PhysicsWorldClass;
    static Vector2 s_SnapValue;
    static Gallant::Signal1<CWorld*> Event_OnEntitiesListChanged;
    static Gallant::Signal1<CWorld*> Event_OnWorldLoaded;
    static Gallant::Signal1<CWorld*> Event_OnWorldSaved;
    static Gallant::Signal1<CWorld*> Event_OnSelectionChanged;

    // --- Reflected ---
    CPhysicsWorld* m_PhysicsWorld = nullptr;
    std::string m_Music;
    bool m_LandscapeView = true;
    float m_FOV = 60.0f;
    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 1000.0f;
    bool m_ClearScreen = true;
    Color m_ClearColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3 m_ViewPosition = Vector3(0.0f, 0.0f, 15.0f);
    Vector3 m_ViewRotation;
    DirLight m_SunLight;
    Fog m_Fog;
    ELightmapMul m_LightmapMultiplier = LM_Mul_None;

private:
    void CreateDefaultCamera();
    void PlaceDefaultCamera();
    void DeleteNodesWithFlag(unsigned flag);
    void DeleteTimerRecordsOf(CNode* node);
    void FireTimers();
    void TickNodes(float dt);
    void UpdateTransforms();
    void RetireTemplate(NodeTemplate* entry);
    NodeTemplate* NewTemplateRecord();
    // Clears world pointers to a node that leaves.
    void ForgetNode(CNode* node);
    Vector3 ToNodeSpace(CNode* node, const Vector3& windowPosition);
    bool IsPlaying() const;

    std::string m_SceneName;
    CNode* m_RootNode = nullptr;
    std::list<CNode*> m_InputList;
    std::list<CNode*> m_TickList;
    std::list<CNode*> m_EditorList;
    std::list<STimer*> m_Timers;
    std::vector<STimer*> m_RemovedTimers;
    std::vector<CNode*> m_PendingInit;
    std::vector<CNode*> m_PostLoad;
    std::vector<CNode*> m_TransformUpdates;
    bool m_SortNeeded = false;
    google::dense_hash_map<std::string, NodeTemplate*> m_Templates;
    // Every template record ever made. Records taken out of the table lose their prototype and data
    // but stay, so instances never point at freed records.
    std::vector<std::unique_ptr<NodeTemplate>> m_TemplateRecords;
    // Templates being instantiated now (a template that contains itself stops here).
    std::vector<const NodeTemplate*> m_Instantiating;
    std::vector<CNode*> m_HitProxies;
    bool m_PickPending = false;
    int m_PickX = 0;
    int m_PickY = 0;
    int m_ViewFilter = 0x66;
    float m_FadeValue = 0.0f;
    float m_FadeSpeed = 0.0f;
    bool m_Fading = false;
    std::string m_PendingScene;
    CScene* m_CurrentScene = nullptr;
    float m_LoadDuration = 0.0f;
    CNode* m_DefaultCamera = nullptr;
    CNode* m_ContentParent = nullptr;
    bool m_PhysicsPaused = false;
    CNode* m_SelectedNode = nullptr;
    bool m_ReleaseResourcesOnLoad = true;
    bool m_Modified = false;
    bool m_Clearing = false;
    bool m_Loading = false;
    bool m_Saving = false;
    bool m_Releasing = false;
    // Advanced whenever queued objects are released or the lists are emptied: walks over node
    // pointers stop when it changes under them.
    unsigned m_Generation = 0;
    // The walk of the tick list reads its next entry through this, so removals cannot strand it.
    std::list<CNode*>::iterator m_TickNext;
    bool m_Ticking = false;
    bool m_FiringTimers = false;
    // Sub-scene nodes of the running initialization pass; nested passes share the outermost one's.
    size_t m_SubSceneNodes = 0;
    bool m_SubSceneLimitReported = false;
    int m_InitializeDepth = 0;
};

// The world of the game object; null while none exists.
extern CWorld* GWorld;
