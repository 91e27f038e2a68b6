/*
 * Sets up the shared harness for the logic tests. A global environment starts the scene test
 * services once per run, adds the test render passes and registers the logic classes and the
 * probe's class. CFakeTargets installs itself behind every action seam while it lives and records
 * each call in its maps and sets. The fixture builds input, action manager and game per test and
 * drives frames through RunFrame. Teardown order matters: the game goes first so its world's
 * runners are destroyed and released before the manager is checked for leftover registrations and
 * then reset.
 */
#include "LogicTestSupport.h"

#include "logic/LogicRegistration.h"
#include "reflection/Enum.h"
#include "tests/support/SceneBuilders.h"
#include "tests/support/SceneTestServices.h"

#include <functional>

namespace
{
class CLogicEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartSceneTestServices(7);
        CEnum* passes = CNode::GetRenderPassesEnum();
        passes->Add(CName("Back2D"), TestPass::Back2D);
        passes->Add(CName("Main3D"), TestPass::Main3D);
        RegisterLogicClasses();
        // Called only for its side effect (the result is discarded), so the probe's class record
        // exists before any test makes a probe.
        CLogicProbe::GetStaticClass();
    }

    void TearDown() override
    {
        // Destroyed objects are released while the services are still running.
        CObject::ReleaseDestroyedObjects();
        StopSceneTestServices();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CLogicEnvironment);
} // namespace

// ---------------------------------------------------------------------------------------------------
// Seams

CFakeTargets::CFakeTargets()
{
    // Each seam points at this instance until the destructor puts null back, so no seam is left
    // pointing at a destroyed fake.
    InstallActionColors(this);
    InstallActionSprites(this);
    InstallActionEffects(this);
    InstallActionText(this);
    InstallActionAudio(this);
    InstallActionPhysics(this);
}

CFakeTargets::~CFakeTargets()
{
    InstallActionColors(nullptr);
    InstallActionSprites(nullptr);
    InstallActionEffects(nullptr);
    InstallActionText(nullptr);
    InstallActionAudio(nullptr);
    InstallActionPhysics(nullptr);
}

bool CFakeTargets::GetColor(CNode* node, Color& out)
{
    // A node not in m_Drawables gets false and `out` is left unchanged; a drawable with no
    // recorded colour reads as opaque white.
    if (!IsDrawable(node))
        return false;
    auto found = m_Colors.find(node);
    out = found != m_Colors.end() ? found->second : Color(1.0f, 1.0f, 1.0f, 1.0f);
    return true;
}

bool CFakeTargets::SetTexture(CNode* node, const std::string& texture)
{
    // Only nodes put in m_Sprites accept a texture; any other node gets false and nothing is
    // recorded.
    if (!m_Sprites.count(node))
        return false;
    m_Textures[node] = texture;
    return true;
}

void CFakeTargets::SetAnimation(CNode* node, const std::string& animation, int loops)
{
    m_Animation[node] = animation;
    m_Loops[node] = loops;
}

bool CFakeTargets::SetAnimDefinition(CNode* node, const std::string& definition)
{
    if (!m_AnimatedSprites.count(node))
        return false;
    m_Definitions[node] = definition;
    return true;
}

bool CFakeTargets::GetWorldControlPoint(CNode* points, unsigned index, Vector3& out)
{
    auto found = m_Points.find(points);
    // Unknown point nodes and an index past the end of the list both give false.
    if (found == m_Points.end() || index >= found->second.size())
        return false;
    out = found->second[index];
    return true;
}

bool CFakeTargets::SetText(CNode* node, const std::string& text)
{
    if (!m_Texts.count(node))
        return false;
    // Accepted text is recorded in m_Texts2, and only for nodes in m_Texts.
    m_Texts2[node] = text;
    return true;
}

CNode* CFakeTargets::CreateLoopingSound(const std::string& name, float volume)
{
    // Only the name is recorded; the volume is ignored and a fresh node is returned each time.
    m_LoopsMade.push_back(name);
    return CObject::CreateObject<CNode>();
}

// ---------------------------------------------------------------------------------------------------
// Probe

VESK_IMPLEMENT_CLASS(CLogicProbe, 0)

void CLogicProbe::OnGlobalMessage(const std::string& message, unsigned int value)
{
    // The game tick is written as -1 when no game exists.
    m_Messages.push_back(message + "=" + std::to_string(value) + "@" + std::to_string(GGame ? GGame->m_TickCount : -1));
}

void CLogicProbe::OnChangeState(char state)
{
    // The base handler runs first, so the node's own state change still happens before it is
    // recorded.
    CNode::OnChangeState(state);
    m_States.push_back(state);
}

// ---------------------------------------------------------------------------------------------------
// Fixture

void LogicFixture::SetUp()
{
    m_Input = std::make_unique<CInput>();
    // The input is published as GInput before the manager and the game are built.
    GInput = m_Input.get();
    m_Manager = std::make_unique<CppActionManager>();
    m_Game = std::make_unique<CGameWithInput>();
    m_Game->OnPlay(false);
}

void LogicFixture::TearDown()
{
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
    // By now the game has gone and its destroyed objects are released, so any registration still
    // held would be a runner that outlived the world.
    EXPECT_EQ(m_Manager->GetNumActionsForNodes(), 0u) << "every runner went with the world";
    m_Manager.reset();
    // Resetting the manager must clear the global manager pointer.
    EXPECT_EQ(GActionManager, nullptr);
    m_Input.reset();
    GInput = nullptr;
    // The static event delays are cleared so none carry into the next test.
    CNode::s_EventsDelays.clear();
}

void LogicFixture::Tick(float dt)
{
    RunFrame(*m_Game, dt, m_Input.get());
}

void LogicFixture::Ticks(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        Tick(dt);
}

CNode* LogicFixture::Make(const std::string& name, CNode* parent)
{
    return MakeNode(name, parent ? parent : Root());
}

CNode* LogicFixture::MakeAt(const std::string& name, const Vector3& position, CNode* parent)
{
    return MakeNodeAt(name, position, parent ? parent : Root());
}

CLogicProbe* LogicFixture::Probe(const std::string& name)
{
    return MakeNode<CLogicProbe>(name, Root());
}

CActionNode* LogicFixture::Run(const std::vector<std::string>& lines, CNode* target)
{
    return m_Manager->AddQueue(lines, target, nullptr);
}

void LogicFixture::RunNow(const std::vector<std::string>& lines, CNode* owner)
{
    // No target and no parent; the owner is set instead, and one tick of zero time runs the
    // instant lines without advancing the clock.
    CActionNode* runner = m_Manager->AddQueue(lines, nullptr, nullptr);
    ASSERT_NE(runner, nullptr);
    m_Manager->SetQueueOwner(runner, owner);
    runner->OnTick(0.0f);
}

size_t LogicFixture::LiveRunners() const
{
    size_t count = 0;
    // Recursive, so runners parented under other nodes (a holder, say) are counted too; the root
    // itself is never counted.
    std::function<void(CNode*)> walk = [&](CNode* node) {
        for (CNode* child = node->GetChildren(); child; child = child->GetNextSibling())
        {
            if (child->IsA<CActionNode>() && !child->IsMarkedToDestroy())
                ++count;
            walk(child);
        }
    };
    walk(Root());
    return count;
}
