/*
 * Fixture for the level-flow tests. SetUp loads game data, makes a playing game and an action
 * manager, and routes action audio, text and sprites into m_Recorder, which keeps the last text
 * and texture set per node. StartGameplay adds nodes named Background, LevelTitle, Flash and
 * AimLine beside a CGOGameplay and initializes them all. Tick and SceneRequested then drive frames
 * of FlowStep. TearDown undoes every install and static setting, and releases destroyed objects
 * both before and after the game and action manager are reset.
 */
#include "tests/game/flow/FlowTestScene.h"

#include "game/flow/BackgroundRotation.h"
#include "game/web/WebScoring.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"

bool CFlowRecorder::SetText(CNode* node, const std::string& text)
{
    // A later call for the same node overwrites the earlier text; the recorder always reports
    // success.
    m_Texts[node] = text;
    return true;
}

bool CFlowRecorder::SetTexture(CNode* node, const std::string& texture)
{
    m_Textures[node] = texture;
    return true;
}

void FlowTest::SetUp()
{
    GGameData = &Reload(false);
    m_Game = std::make_unique<CGame>();
    m_Actions = std::make_unique<CppActionManager>();
    InstallActionAudio(&m_Recorder);
    InstallActionText(&m_Recorder);
    InstallActionSprites(&m_Recorder);
    // Background turns and the music track count are static, so each test starts from the first
    // background and 6 tracks; TearDown passes −1 for the count.
    CBackgroundRotation::Reset();
    CGOGameplay::SetNumMusicTracks(6);
    m_Game->m_Playing = true;
}

void FlowTest::TearDown()
{
    // The world is cleared first so its nodes go before the game and action manager; the second
    // release picks up anything their destruction leaves behind.
    if (GWorld)
        GWorld->Clear();
    CObject::ReleaseDestroyedObjects();
    InstallActionAudio(nullptr);
    InstallActionText(nullptr);
    InstallActionSprites(nullptr);
    SetWebScoreSink(nullptr);
    CGOGameplay::SetNumMusicTracks(-1);
    m_Game.reset();
    m_Actions.reset();
    CObject::ReleaseDestroyedObjects();
    GGameData = nullptr;
}

CGOGameplay* FlowTest::StartGameplay(int index)
{
    // A negative index keeps whatever level is already current.
    if (index >= 0)
    {
        GGameData->m_CurrentLevelIndex = index;
        GGameData->m_CurrentLevelName = GGameData->GetLevelTable().GetLevel(index).m_Name;
    }
    CNode* background = MakeNode("Background");
    CNode* title = MakeNode("LevelTitle");
    CNode* flash = MakeNode("Flash");
    CNode* aim = MakeNode("AimLine");
    m_Gameplay = MakeNode<CGOGameplay>("Gameplay");
    m_Gameplay->m_LevelScene = "level_test";
    m_Gameplay->m_RenderPasses = TestPass::Main3D;
    AddToWorld({background, title, flash, aim, m_Gameplay});
    GWorld->InitializeNodes();
    return m_Gameplay;
}

void FlowTest::Tick(float seconds)
{
    // The half-step margin turns seconds/FlowStep into the nearest whole frame count, so float
    // rounding cannot add an extra frame.
    for (float t = 0.0f; t < seconds - FlowStep / 2.0f; t += FlowStep)
        RunFrame(*m_Game, FlowStep);
}

bool FlowTest::SceneRequested(const std::string& scene, float limit)
{
    // The check comes before each frame, so a request already pending costs no frame, and the
    // limit is checked once more after the last frame.
    for (float t = 0.0f; t < limit; t += FlowStep)
    {
        if (GWorld->GetPendingSceneName() == scene)
            return true;
        RunFrame(*m_Game, FlowStep);
    }
    return GWorld->GetPendingSceneName() == scene;
}

size_t FlowTest::CountWorldNodes()
{
    std::vector<CNode*> nodes;
    // The root itself is not counted; each top-level child is counted along with all of its
    // descendants.
    for (CNode* child = GWorld->GetRootNode()->GetChildren(); child; child = child->GetNextSibling())
    {
        nodes.push_back(child);
        child->GetChildrenByClass(CNode::GetStaticClass(), nodes, true);
    }
    return nodes.size();
}

std::vector<CNode*> FlowTest::Popups() const
{
    std::vector<CNode*> popups;
    // Only direct children of the level root are searched, and the result is empty when there is
    // no gameplay or no level root.
    if (CNode* level = m_Gameplay ? m_Gameplay->GetLevelRoot() : nullptr)
        level->GetChildrenByName(CName("ScorePopup"), popups, false);
    return popups;
}
