#pragma once
// Shared by the scene tests: the services environment, stand-ins for the layers above the scene
// (renderer, action manager, console), reflected test nodes, and a fixture that owns a game object,
// a temporary data folder and a file manager.
#include "files/FileManager.h"
#include "scene/Game.h"
#include "scene/GameWithInput.h"
#include "scene/Input.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "scene/WorldServices.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Stand-ins for the render layer's pass and render object. The scene layer sees only pointers to those
// (CRenderPass, RenderObject), so the stand-ins travel through the seam cast to them.
class CStandInPass
{
public:
    unsigned short m_Id = 0;
    bool m_Perspective = false;
    // Window position minus this is the position in the pass (so conversions can be told apart).
    Vector3 m_Offset;
};

struct SStandInRenderObject
{
    CNode* m_Owner = nullptr;
    bool m_Immediate = false;
    bool m_Paused = false;
    bool m_Released = false;
    int m_Updates = 0;
};

// The stand-in behind a pass or render object pointer the fake renderer handed out.
const CStandInPass* StandIn(const CRenderPass* pass);
SStandInRenderObject* StandIn(RenderObject* object);

// Passes for the masks 1 ("Back2D", 2D), 4 ("Main3D", perspective) and 8 ("GUI2D", 2D, offset by
// (100, 0)); everything else the renderer would do is counted.
class CFakeRenderer : public IRenderServices
{
public:
    CFakeRenderer();
    ~CFakeRenderer() override;

    CRenderPass* GetRenderPass(unsigned short mask) override;
    bool IsPerspectivePass(const CRenderPass* pass) override { return pass && StandIn(pass)->m_Perspective; }
    Vector3 ScreenToPass(const CRenderPass* pass, const Vector3& position) override;
    void UpdateAllPasses() override { ++m_PassUpdates; }
    RenderObject* CreateRenderObject(CNode* owner, unsigned short passes, bool immediate, bool paused) override;
    void UpdateRenderObject(RenderObject* object) override { ++StandIn(object)->m_Updates; }
    void ReleaseRenderObject(RenderObject* object) override;
    void AssignDefaultCamera(CNode* camera) override { m_DefaultCamera = camera; }
    void SetCameraLens(CNode* camera, float fov, float nearPlane, float farPlane) override { m_LastFov = fov; }
    void UpdateCameraView(CNode* camera) override { ++m_ViewUpdates; }
    void FadeScreen(float alpha) override { m_Fades.push_back(alpha); }
    void SetFadeTarget(float target) override { m_FadeTarget = target; }
    void DrawCursor(CResource* texture, const Vector3& position) override { m_CursorDraws.push_back(position); }
    bool ReadPixel(int x, int y, unsigned char rgb[3]) override;

    CStandInPass m_Back2D, m_Main3D, m_GUI2D;
    std::vector<std::unique_ptr<SStandInRenderObject>> m_Objects;
    int m_Live = 0;
    int m_PassUpdates = 0;
    int m_ViewUpdates = 0;
    float m_LastFov = 0.0f;
    float m_FadeTarget = -1.0f;
    CNode* m_DefaultCamera = nullptr;
    std::vector<float> m_Fades;
    std::vector<Vector3> m_CursorDraws;
    unsigned char m_Pixel[3] = {0, 0, 0};
};

// Scripts become runner nodes (CRunnerNode) under the given parent; every queue is recorded.
class CFakeActions : public IActionServices
{
public:
    struct SQueue
    {
        std::vector<std::string> m_Lines;
        CNode* m_Target = nullptr;
        CNode* m_Parent = nullptr;
        CNode* m_Owner = nullptr;
        CNode* m_Runner = nullptr;
    };
    CFakeActions();
    ~CFakeActions() override;
    CNode* AddQueue(const std::vector<std::string>& lines, CNode* target, CNode* parent) override;
    void SetQueueOwner(CNode* runner, CNode* owner) override;
    CNode* GetActionForNode(CNode* target) override;
    void OnNodeRelease(CNode* node) override;
    void Clear() override { ++m_Clears; }
    // A runner is going: its target no longer has a queue (the action manager's own bookkeeping).
    void OnRunnerReleased(CNode* runner);

    std::vector<SQueue> m_Queues;
    int m_Clears = 0;
};

// The console line "Template not found: ..." lands here.
class CFakeConsole : public IConsoleServices
{
public:
    CFakeConsole();
    ~CFakeConsole() override;
    void Print(const std::string& line) override { m_Lines.push_back(line); }
    std::vector<std::string> m_Lines;
};

// ---------------------------------------------------------------------------------------------------
// Reflected test nodes

// Shared record of callbacks, "<name>:<what>", in call order.
extern std::vector<std::string> g_Calls;

// A node that records its callbacks and hits inside a square of half size "Size" around its nearest
// transform's world position (in the pass's coordinates).
class CProbeNode : public CNode
{
    VESK_DECLARE_CLASS(CProbeNode, CNode)
public:
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnPostLoad() override;
    void OnPlay() override;
    void OnChildAdded(CNode* child) override;
    void OnTick(float dt) override;
    void OnTimer(unsigned short id) override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data) override;
    bool OnInputHitTest(const Vector3& position) override;
    void OnSetFocus(CNode* node) override { m_FocusTold = node; }
    void CreateRenderObjects() override;

    void Record(const std::string& what) const;

    int m_Value = 0;
    float m_Size = 0.0f;
    CNode* m_Peer = nullptr; // reference

    // Run-time test hooks.
    int m_Ticks = 0;
    bool m_TakeInput = false;
    bool m_WantsRenderObject = false;
    std::vector<unsigned short> m_Timers;
    std::vector<std::pair<int, Vector3>> m_Inputs; // action, position
    CNode* m_FocusTold = nullptr;
    std::vector<std::string> m_Messages;
    // Called from OnTick / OnGlobalMessage when set.
    void (*m_OnTick)(CProbeNode* self) = nullptr;
    void (*m_OnMessage)(CProbeNode* self, const std::string& message) = nullptr;
    void (*m_OnTimer)(CProbeNode* self) = nullptr;
};

// Derived, to tell exact-class from derived-class lookups apart.
class CProbeLeaf : public CProbeNode
{
    VESK_DECLARE_CLASS(CProbeLeaf, CProbeNode)
};

// The action runner the fake action manager makes: records its ticks.
class CRunnerNode : public CNode
{
    VESK_DECLARE_CLASS(CRunnerNode, CNode)
public:
    void OnTick(float dt) override { m_Ticks.push_back(dt); }
    void OnRelease() override;
    std::vector<float> m_Ticks;
};

// ---------------------------------------------------------------------------------------------------
// Fixture

class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame as the system runs it: input, game (world), release of destroyed objects, frame counter.
    void Tick(float dt = 1.0f / 60.0f);
    void Ticks(int count, float dt = 1.0f / 60.0f);

    // A node of class T named `name`, optionally under `parent`.
    template <class T = CProbeNode>
    T* Make(const std::string& name, CNode* parent = nullptr)
    {
        return MakeNode<T>(name, parent);
    }
    CProbeNode* Probe(const std::string& name, CNode* parent = nullptr) { return Make<CProbeNode>(name, parent); }

    // Files below the temporary data folder.
    std::string DataPath(const std::string& relative) const { return m_Folder.Path("data/" + relative); }
    void WriteFile(const std::string& path, const std::string& bytes) const { m_Folder.Write(path, bytes); }
    std::string ReadFile(const std::string& path) const { return m_Folder.Read(path); }
    // A scene archive of (entry, text) documents at data/scenes/<name>.zip.
    void WriteSceneArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries);

    CWorld* World() const { return GWorld; }
    CNode* Root() const { return GWorld->GetRootNode(); }

    // Relative lookups (pack entry names are tried on disk first) stay inside the test's folder.
    CTempFolder m_Folder{"vesk_scene"};
    CLogCapture m_Log;
    CFakeRenderer m_Renderer;
    CFakeActions m_Actions;
    CFakeSystemServices m_System;
    CFakeConsole m_Console;
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CInput> m_Input;
    std::unique_ptr<CGameWithInput> m_Game;
};

// An XML object document (version 3) around `object`.
std::string Document(const std::string& object);
// An object element of a node class with the given properties (raw XML) and index.
std::string NodeXML(const std::string& cls, int index, const std::string& properties, const std::string& children = "");
// A property element with text.
std::string Prop(const std::string& name, const std::string& value);
std::string PositionXML(float x, float y, float z);
