/*
 * Provides the scaffolding shared by the scene tests. A global environment starts the services
 * once, registers the render-pass bits 1, 2, 4 and 8, and registers the test classes; its TearDown
 * releases destroyed objects before stopping the services. Renderer, action and console objects
 * hook themselves in as services in their constructors and unhook in their destructors. CProbeNode
 * appends each callback to g_Calls as "name:event". The fixture builds a fresh data folder, file
 * manager, input and game for each test. It destroys the game first on teardown, then checks that
 * no world or render object is left. Helper functions build XML documents and scene zip archives.
 */
#include "SceneTestSupport.h"

#include "files/FilePackZip.h"
#include "reflection/Enum.h"
#include "resources/FrameCounter.h"
#include "tests/support/SceneTestServices.h"

#include <cmath>

// Cleared in each SetUp. It holds entries such as "Tree:init" in the order the callbacks ran.
std::vector<std::string> g_Calls;

// ---------------------------------------------------------------------------------------------------
// Environment

namespace
{
class CSceneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Runs once before all tests. The pass values 1, 4 and 8 match the m_Id bits that
        // CFakeRenderer gives its three passes.
        StartSceneTestServices(1);
        // The renderer fills the pass enumeration as it creates its passes.
        CEnum* passes = CNode::GetRenderPassesEnum();
        passes->Add(CName("Back2D"), 1);
        passes->Add(CName("Back3D"), 2);
        passes->Add(CName("Main3D"), 4);
        passes->Add(CName("GUI2D"), 8);
        RegisterSceneTestClasses();
        // These calls are made only for their side effects; the returned class objects are
        // discarded.
        CProbeNode::GetStaticClass();
        CProbeLeaf::GetStaticClass();
        CRunnerNode::GetStaticClass();
    }

    void TearDown() override
    {
        CObject::ReleaseDestroyedObjects();
        StopSceneTestServices();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CSceneEnvironment);
} // namespace

// ---------------------------------------------------------------------------------------------------
// Stand-ins

const CStandInPass* StandIn(const CRenderPass* pass)
{
    // This cast is valid only for pointers that GetRenderPass handed out, because those always
    // point at CStandInPass objects.
    return reinterpret_cast<const CStandInPass*>(pass);
}

SStandInRenderObject* StandIn(RenderObject* object)
{
    return reinterpret_cast<SStandInRenderObject*>(object);
}

CFakeRenderer::CFakeRenderer()
{
    m_Back2D.m_Id = 1;
    m_Main3D.m_Id = 4;
    m_Main3D.m_Perspective = true;
    m_GUI2D.m_Id = 8;
    // GUI2D screen positions are shifted by 100 on x. ScreenToPass undoes that shift.
    m_GUI2D.m_Offset = Vector3(100.0f, 0.0f, 0.0f);
    InstallRenderServices(this);
}

CFakeRenderer::~CFakeRenderer()
{
    InstallRenderServices(nullptr);
}

CRenderPass* CFakeRenderer::GetRenderPass(unsigned short mask)
{
    // Returns the first pass in the order Back2D, Main3D, GUI2D whose bit is in mask. For example,
    // mask 12 gives Main3D. Mask 2 gives null, since no pass carries that bit.
    for (CStandInPass* pass : {&m_Back2D, &m_Main3D, &m_GUI2D})
        if (mask & pass->m_Id)
            return reinterpret_cast<CRenderPass*>(pass);
    return nullptr;
}

Vector3 CFakeRenderer::ScreenToPass(const CRenderPass* pass, const Vector3& position)
{
    // A null pass leaves the position unchanged. For GUI2D, the screen point (150, 20, 0) becomes
    // (50, 20, 0).
    return pass ? position - StandIn(pass)->m_Offset : position;
}

RenderObject* CFakeRenderer::CreateRenderObject(CNode* owner, unsigned short, bool immediate, bool paused)
{
    // m_Objects keeps every object until the renderer itself is destroyed, so a released object
    // can still be checked. m_Live counts the unreleased ones, and TearDown expects it to be zero.
    m_Objects.push_back(std::make_unique<SStandInRenderObject>());
    SStandInRenderObject* object = m_Objects.back().get();
    object->m_Owner = owner;
    object->m_Immediate = immediate;
    object->m_Paused = paused;
    ++m_Live;
    return reinterpret_cast<RenderObject*>(object);
}

void CFakeRenderer::ReleaseRenderObject(RenderObject* renderObject)
{
    SStandInRenderObject* object = StandIn(renderObject);
    // A second release of the same object fails the test.
    EXPECT_FALSE(object->m_Released) << "render object released twice";
    object->m_Released = true;
    --m_Live;
}

bool CFakeRenderer::ReadPixel(int, int, unsigned char rgb[3])
{
    rgb[0] = m_Pixel[0];
    rgb[1] = m_Pixel[1];
    rgb[2] = m_Pixel[2];
    return true;
}

namespace
{
// Lets CRunnerNode::OnRelease reach the current actions object. It is null while none exists.
CFakeActions* s_Actions = nullptr;
}

CFakeActions::CFakeActions()
{
    InstallActionServices(this);
    s_Actions = this;
}

CFakeActions::~CFakeActions()
{
    InstallActionServices(nullptr);
    s_Actions = nullptr;
}

void CFakeActions::OnRunnerReleased(CNode* runner)
{
    // A released runner detaches from its queue and clears NF_HasActions on the target. The queue
    // entry itself stays in m_Queues.
    for (SQueue& queue : m_Queues)
        if (queue.m_Runner == runner)
        {
            if (queue.m_Target)
                queue.m_Target->ClearFlag(CNode::NF_HasActions);
            queue.m_Target = nullptr;
            queue.m_Runner = nullptr;
        }
}

void CRunnerNode::OnRelease()
{
    // Queues are notified before the base release runs.
    if (s_Actions)
        s_Actions->OnRunnerReleased(this);
    CNode::OnRelease();
}

CNode* CFakeActions::AddQueue(const std::vector<std::string>& lines, CNode* target, CNode* parent)
{
    // Any existing queues for the target are ended first, destroying their runners.
    if (target)
        OnNodeRelease(target);
    auto* runner = CObject::CreateObject<CRunnerNode>();
    // The runner is dynamic, so saving skips it. Without an explicit parent it goes under the
    // world's root node.
    runner->SetFlag(CNode::NF_Dynamic);
    if (!parent && GWorld)
        parent = GWorld->GetRootNode();
    if (parent)
        parent->AddChild(runner);
    if (target)
        target->SetFlag(CNode::NF_HasActions);
    m_Queues.push_back({lines, target, parent, nullptr, runner});
    return runner;
}

void CFakeActions::SetQueueOwner(CNode* runner, CNode* owner)
{
    for (SQueue& queue : m_Queues)
        if (queue.m_Runner == runner)
            queue.m_Owner = owner;
}

CNode* CFakeActions::GetActionForNode(CNode* target)
{
    // The newest queue for a target wins. Detached queues have a null target and never match.
    for (auto it = m_Queues.rbegin(); it != m_Queues.rend(); ++it)
        if (it->m_Target == target)
            return it->m_Runner;
    return nullptr;
}

void CFakeActions::OnNodeRelease(CNode* node)
{
    node->ClearFlag(CNode::NF_HasActions);
    for (SQueue& queue : m_Queues)
        if (queue.m_Target == node)
        {
            if (queue.m_Runner)
                queue.m_Runner->Destroy();
            queue.m_Target = nullptr;
        }
}

CFakeConsole::CFakeConsole()
{
    InstallConsoleServices(this);
}

CFakeConsole::~CFakeConsole()
{
    InstallConsoleServices(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Test nodes

VESK_IMPLEMENT_CLASS(CProbeNode, CClass::CF_Placeable)
VESK_IMPLEMENT_CLASS(CProbeLeaf, CClass::CF_Placeable)
VESK_IMPLEMENT_CLASS(CRunnerNode, 0)

void CProbeNode::InitClass(CPropertyBuilder& builder)
{
    // These three properties are what the save tests write and read back; Peer carries the
    // cross-entity reference.
    VESK_PROPERTY(builder, Value, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Size, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Peer, IProperty::PF_Editable);
}

void CProbeNode::Record(const std::string& what) const
{
    g_Calls.push_back(std::string(m_Name.c_str()) + ":" + what);
}

void CProbeNode::OnInitialize()
{
    CNode::OnInitialize();
    Record("init");
}

void CProbeNode::OnPostLoad()
{
    Record("postload");
}

void CProbeNode::OnPlay()
{
    Record("play");
}

void CProbeNode::OnChildAdded(CNode* child)
{
    Record(std::string("child ") + child->GetName().c_str());
}

void CProbeNode::OnTick(float)
{
    ++m_Ticks;
    // m_Ticks counts frames, and the optional m_OnTick hook runs after the call has been recorded.
    Record("tick");
    if (m_OnTick)
        m_OnTick(this);
}

void CProbeNode::OnTimer(unsigned short id)
{
    m_Timers.push_back(id);
    if (m_OnTimer)
        m_OnTimer(this);
}

void CProbeNode::OnGlobalMessage(const std::string& message, unsigned int value)
{
    m_Messages.push_back(message);
    Record("msg " + message);
    if (m_OnMessage)
        m_OnMessage(this, message);
}

bool CProbeNode::OnInputEvent(int, InputAction::EInputAction action, const Vector3& position, void*)
{
    m_Inputs.emplace_back(int(action), position);
    Record("input " + std::to_string(int(action)));
    // Whether the event is reported as handled comes from m_TakeInput alone.
    return m_TakeInput;
}

bool CProbeNode::OnInputHitTest(const Vector3& position)
{
    const CTransform* transform = GetNearestTransform();
    const Vector3 centre = transform ? transform->GetWorldPosition() : Vector3();
    // A hit means the point lies within a square of half-width m_Size around the nearest
    // transform, or around the origin if there is none. With size 1 at (2, 3), the point (2.5,
    // 3.9) hits and (3.1, 3) misses. A size of 0 never hits.
    return m_Size > 0.0f && std::fabs(position.x - centre.x) <= m_Size && std::fabs(position.y - centre.y) <= m_Size;
}

void CProbeNode::CreateRenderObjects()
{
    if (m_WantsRenderObject)
        NewRenderObject(false);
}

// ---------------------------------------------------------------------------------------------------
// Fixture

void SceneFixture::SetUp()
{
    // The per-test folder gets a data directory and becomes the working directory before the file
    // manager is rooted there. m_Files owns the manager, while GFileManager only points at it.
    std::filesystem::create_directories(m_Folder.Root() / "data");
    m_Folder.MakeWorkingDirectory();
    GFileManager = new CFileManager("data", m_Folder.Root().string());
    m_Files.reset(GFileManager);
    m_Input = std::make_unique<CInput>();
    GInput = m_Input.get();
    g_Calls.clear();
    GFrameNr = 1;
    m_Game = std::make_unique<CGameWithInput>();
}

void SceneFixture::TearDown()
{
    // The game goes first so that the world is gone before the destroyed objects are released and
    // the checks run. s_EventsDelays is static, so it is cleared to keep it from carrying into the
    // next test.
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
    EXPECT_EQ(GWorld, nullptr);
    EXPECT_EQ(m_Renderer.m_Live, 0) << "every render object kept by a node was released";
    m_Input.reset();
    GInput = nullptr;
    m_Files.reset();
    GFileManager = nullptr;
    CNode::s_EventsDelays.clear();
}

void SceneFixture::Tick(float dt)
{
    RunFrame(*m_Game, dt, m_Input.get());
}

void SceneFixture::Ticks(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        Tick(dt);
}

void SceneFixture::WriteSceneArchive(const std::string& name,
                                     const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The folder is created first so New can create the archive file. Entries are written in the
    // given order.
    std::filesystem::create_directories(std::filesystem::path(DataPath("scenes/" + name + ".zip")).parent_path());
    CFilePackZip archive;
    ASSERT_TRUE(archive.New(DataPath("scenes/" + name + ".zip")));
    for (const auto& [entry, text] : entries)
    {
        std::unique_ptr<IFile> writer(archive.CreateFileWriter(entry));
        writer->Serialize(const_cast<char*>(text.data()), unsigned(text.size()));
    }
    ASSERT_TRUE(archive.Close());
}

std::string Document(const std::string& object)
{
    // Wraps one object in the XML header and a version-3 serialization element.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<serialization version=\"3\">\n" + object +
           "\n</serialization>\n";
}

std::string NodeXML(const std::string& cls, int index, const std::string& properties, const std::string& children)
{
    // For example, NodeXML("CProbeNode", 2, Prop("Name", "A")) gives <object index="2"
    // class="CProbeNode" template=""><property name="Name">A</property></object>. A Children
    // property is added only when children is non-empty.
    std::string text = "<object index=\"" + std::to_string(index) + "\" class=\"" + cls + "\" template=\"\">" + properties;
    if (!children.empty())
        text += "<property name=\"Children\">" + children + "</property>";
    return text + "</object>";
}

std::string Prop(const std::string& name, const std::string& value)
{
    return "<property name=\"" + name + "\">" + value + "</property>";
}

std::string PositionXML(float x, float y, float z)
{
    // Default stream formatting writes 1.5f as "1.5" and -2.25f as "-2.25".
    auto number = [](float v) {
        std::ostringstream text;
        text << v;
        return text.str();
    };
    return "<property name=\"Transform\"><property name=\"Position\">" + Prop("X", number(x)) + Prop("Y", number(y)) +
           Prop("Z", number(z)) + "</property></property>";
}
