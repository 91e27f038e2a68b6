/*
 * Builds and tears down the device fixture and a few helpers its tests use. SetUp clears the
 * sounds and score awards left from the previous run and creates a new action manager. It then
 * installs the drawable, physics and audio hooks, makes the root node the content parent, and
 * stores each web score award in m_Awards as a (points, type) pair. TearDown clears the audio hook
 * and then runs the base teardown before removing the other hooks.
 */
#include "tests/game/devices/DeviceTestScene.h"

#include "game/web/WebScoring.h"
#include "logic/DrawableActionTargets.h"
#include "physics/ActionPhysics.h"
#include "scene/World.h"

#include <algorithm>

VESK_IMPLEMENT_CLASS(CMessageProbe, 0)

int CRecordingAudio::Count(const std::string& name) const
{
    return int(std::count(m_Played.begin(), m_Played.end(), name));
}

std::vector<std::string> CMessageProbe::SwitchMessages() const
{
    std::vector<std::string> found;
    for (const std::string& message : m_Messages)
        if (message.rfind("Switch", 0) == 0)
            found.push_back(message);
    return found;
}

void DeviceSceneTest::SetUp()
{
    WebSceneTest::SetUp();
    m_Audio.m_Played.clear();
    m_Awards.clear();
    m_Actions = std::make_unique<CppActionManager>();
    InstallDrawableActionTargets();
    InstallPhysicsActions();
    InstallActionAudio(&m_Audio);
    GWorld->SetContentParent(GWorld->GetRootNode());
    SetWebScoreSink([this](const SWebScoreAward& award) { m_Awards.emplace_back(award.m_Points, award.m_Type); });
}

void DeviceSceneTest::TearDown()
{
    InstallActionAudio(nullptr);
    WebSceneTest::TearDown();
    RemovePhysicsActions();
    RemoveDrawableActionTargets();
    m_Actions.reset();
}

CMotionSpriteNode* DeviceSceneTest::Motion(CNode* parent, const std::string& animation)
{
    auto* motion = MakeNodeAt<CMotionSpriteNode>("Motion", Vector3(), parent);
    motion->m_Animation = animation;
    return motion;
}

void DeviceSceneTest::Throw(Vector2 from, Vector2 direction)
{
    // The pull point is from minus 0.6 times direction: from (0, 0) along (1, 0) it is (-0.6, 0).
    Pull(from, from - direction * 0.6f);
}

void DeviceSceneTest::Settle()
{
    // Stops early as soon as nothing is flying.
    for (int i = 0; i < FramesToSettle && m_Controller->GetFlying(); ++i)
        Tick();
    // This extra tick also runs when nothing flew or when the loop hit FramesToSettle.
    Tick();
}

void DeviceSceneTest::MakeTemplate(CNode* node, const std::string& name)
{
    ASSERT_NE(GWorld->PrepareDynamicTemplate(node, name), nullptr);
    node->Release();
}
