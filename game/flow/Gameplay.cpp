/*
 * Runs a level of the "gameplay" scene. OnPlay picks music, adds the bonus panel for bonus levels
 * and calls CreateLevel, which loads the level as a "Level" sub-scene, registers it with the game
 * data and world and zeroes the level counters. Scores arrive from the web rules through a sink
 * into AddScore, are queued and become popups on the next tick. Global messages drive restart,
 * options, skipping and the moves to results, story or the next level, most of them behind a
 * screen transition that sends the follow-up message after 0.5 s.
 */
#include "game/flow/Gameplay.h"

#include "core/Check.h"
#include "files/FileManager.h"
#include "files/File.h"
#include "game/app/GamePointer.h"
#include "game/flow/BackgroundRotation.h"
#include "game/flow/LevelSequence.h"
#include "game/flow/MusicRotation.h"
#include "game/flow/ScorePopup.h"
#include "game/flow/ScreenCopy.h"
#include "game/progress/GameData.h"
#include "game/web/WebController.h"
#include "game/web/WebScoring.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "render/Viewport.h"
#include "scene/Game.h"
#include "scene/SubSceneNode.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <memory>

VESK_IMPLEMENT_CLASS(CGOGameplay, CClass::CF_Placeable)

namespace
{
// The last initialized gameplay; the web score sink and GetCurrent go through it.
CGOGameplay* s_Current = nullptr;
// -1 means the tracks have not been counted yet; once counted, the value is kept for the life of
// the process.
int s_NumMusicTracks = -1;

constexpr unsigned LevelFlags = 0x400;

std::string H(CNode* node)
{
    return CppActionManager::Handle(node);
}

void Send(const std::string& message)
{
    if (GGame)
        GGame->SendGlobalMessage(message, 0);
}

// Probes by opening a reader for "music/<name>.ogg"; the reader is closed when the unique_ptr goes
// out of scope.
bool MusicTrackExists(const std::string& name)
{
    if (!GFileManager)
        return false;
    std::unique_ptr<IFile> file(GFileManager->CreateFileReader(GFileManager->GetDataFilePath("music/%s.ogg", name.c_str())));
    return file != nullptr;
}
}

CGOGameplay::CGOGameplay() = default;

void CGOGameplay::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, LevelScene, IProperty::PF_Editable);
}

CGOGameplay* CGOGameplay::GetCurrent()
{
    return s_Current;
}

int CGOGameplay::GetNumMusicTracks()
{
    if (s_NumMusicTracks < 0)
        s_NumMusicTracks = CMusicRotation::DiscoverTracks(&MusicTrackExists);
    return s_NumMusicTracks;
}

// Replaces the cached count; a negative value makes the next GetNumMusicTracks count again.
void CGOGameplay::SetNumMusicTracks(int count)
{
    s_NumMusicTracks = count;
}

// ---------------------------------------------------------------------------------------------------
// Node

void CGOGameplay::OnInitialize()
{
    CNode::OnInitialize();
    s_Current = this;
    SetTickable(true);
    // The web rules award through this sink; the gameplay keeps the points per type.
    SetWebScoreSink([](const SWebScoreAward& award) {
        if (s_Current)
            s_Current->AddScore(award.m_Points, award.m_Position, award.m_Type, award.m_Source);
    });
}

void CGOGameplay::OnRelease()
{
    // Only the current gameplay clears the sink, so releasing an older one leaves a newer one's
    // sink in place.
    if (s_Current == this)
    {
        s_Current = nullptr;
        SetWebScoreSink(nullptr);
    }
    // Shared references are cleared only while they still point at this level.
    if (GGameData && GGameData->m_LevelRoot == m_Level)
        GGameData->m_LevelRoot = nullptr;
    if (GWorld && m_Level && GWorld->GetContentParent() == m_Level)
        GWorld->SetContentParent(nullptr);
    m_Level = nullptr;
    m_Options = nullptr;
    CNode::OnRelease();
}

void CGOGameplay::OnPlay()
{
    // Derived from the level index on every play, before ChooseMusic and CreateLevel read it.
    if (GGameData)
        GGameData->m_BonusLevel = CLevelTable::IsBonusIndex(GGameData->m_CurrentLevelIndex);
    const bool bonus = GGameData && GGameData->m_BonusLevel;
    ChooseMusic();
    if (bonus && GWorld)
    {
        auto* panel = CObject::CreateObject<CSubSceneNode>();
        panel->m_Name = CName("BonusPanel");
        panel->m_Scene = "bonus_panel";
        panel->SetFlag(LevelFlags);
        GWorld->AddNodeToRoot(panel);
    }
    for (const char* name : {"LevelTitle", "BonusFX", "AimLine", "AimLineReflection", "AimCollider"})
        if (CNode* node = GWorld ? GWorld->FindNodeByName(name) : nullptr)
            node->Show(false);
    if (CNode* flash = GWorld ? GWorld->FindNodeByName("Flash") : nullptr)
        flash->SetTransparency(0.0f);
    m_PopupDelay = 0.0f;
    // The curtain the previous screen drew across slides away.
    if (GActionManager)
        GActionManager->FX_ScreenTransition(1);
    // The promo level plays without the background.
    if (GetLevelSceneName() == "level_promo")
        if (CNode* background = GWorld ? GWorld->FindNodeByName("Background") : nullptr)
            background->Show(false);
    CreateLevel();
}

void CGOGameplay::OnTick(float dt)
{
    SpawnPendingPopups();
    // Popups that came together wait for each other; once the queue has shown, new ones come at once.
    m_PopupDelay = std::max(0.0f, m_PopupDelay - dt);
    m_Cooldown = std::max(0.0f, m_Cooldown - dt);
}

// ---------------------------------------------------------------------------------------------------
// Level

std::string CGOGameplay::GetLevelSceneName() const
{
    // The game data's current level name wins; the LevelScene property is used only when that name
    // is empty.
    if (GGameData && !GGameData->m_CurrentLevelName.empty())
        return GGameData->m_CurrentLevelName;
    return m_LevelScene;
}

CNode* CGOGameplay::GetLevelRoot() const
{
    return m_Level;
}

void CGOGameplay::CreateLevel()
{
    if (!GWorld || !GGameData)
        return;
    m_Finished = false;
    const std::string sceneName = GetLevelSceneName();
    // The name is stored before the background rebuilds its render objects. Regular levels advance
    // the rotation, so each restart or next level gets the next background.
    GGameData->m_BackgroundName = CBackgroundRotation::Next(sceneName, GGameData->m_BonusLevel);
    if (CNode* background = GWorld->FindNodeByName("Background"))
        background->CreateRenderObjects();

    m_Level = CObject::CreateObject<CSubSceneNode>();
    m_Level->m_Name = CName("Level");
    m_Level->m_Scene = sceneName;
    m_Level->SetFlag(LevelFlags);
    GWorld->AddNodeToRoot(m_Level);
    GGameData->m_LevelRoot = m_Level;
    // The level becomes the world's content parent until release or restart.
    GWorld->SetContentParent(m_Level);

    // Every per-level counter starts at zero, for a new level and for a restart alike.
    GGameData->m_FoodRequired = 0;
    GGameData->m_FoodEaten = 0;
    GGameData->m_LevelValue = 0;
    GGameData->m_UndoAvailable = false;
    GGameData->m_LevelWon = false;
    GGameData->m_BounceCount = 0;
    SLevelCounters& counters = GGameData->m_Counters;
    counters.m_LevelScore = 0;
    counters.m_Throws = 0;
    counters.m_ThrowCount = 0;
    counters.m_LastMergedKind = CName();
    counters.m_MergeStreak = 0;
    counters.m_ScoringSuppressed = false;
    std::fill(std::begin(counters.m_ScoreTypeCounts), std::end(counters.m_ScoreTypeCounts), short(0));

    // This class answers OnLevelCreated itself by showing the tutorial hand, and UpdateResetUndo
    // refreshes the now unavailable undo button.
    Send("OnLevelCreated");
    Send("UpdateResetUndo");
    for (const char* name : {"AimLine", "AimLineReflection", "AimCollider"})
        if (CNode* node = GWorld->FindNodeByName(name))
            node->Show(false);
    ShowTitle(m_Level);
}

void CGOGameplay::ShowTitle(CNode* levelRoot)
{
    // Relies on the world and game data already checked by CreateLevel, its only caller.
    CNode* source = GWorld->FindNodeByName("LevelTitle");
    if (!source || !GActionManager)
        return;
    CNode* title = source->CloneNode();
    if (!title)
        return;
    // The clone is a temporary copy of the "LevelTitle" template: not saved, hidden until the
    // queue's fade, and parented to the level so it goes away with it.
    title->SetFlag(CNode::NF_NotSaveable);
    ActionText().SetText(title, CLevelSequence::Title(GGameData->m_CurrentLevelIndex, GetLevelSceneName(),
                                                      GGameData->m_BonusLevel));
    title->Show(false);
    levelRoot->AddChild(title);
    const std::string h = H(title);
    // The title scales up, fades in over 0.5 s and drifts up, holds for 1.3 s, fades out, then
    // destroys itself once its actions end.
    GActionManager->AddQueue({"Scale:" + h + ",0.8,1,3,true", "Fade:" + h + ",0,1,0.5",
                              "MoveByOffset:" + h + ",0,0.5,0,1.8", "Wait:1.3", "Fade:" + h + ",1,0,0.5",
                              "WaitForActions", "Destroy:" + h},
                             title, levelRoot);
}

void CGOGameplay::RestartLevelEnd()
{
    if (!GWorld)
        return;
    // The content parent and the pending popups are dropped before the old level goes, so nothing
    // lands in it. Destroyed objects are released before CreateLevel builds the new level, and
    // AfterRestartLevel is sent last so the panels reset against the new level. The "NextLevel"
    // message reaches here too, rebuilding from whichever level is current.
    GWorld->SetContentParent(nullptr);
    m_PendingPopups.clear();
    if (m_Level)
        m_Level->Destroy();
    if (GGameData)
        GGameData->m_LevelRoot = nullptr;
    m_Level = nullptr;
    GWorld->ReleaseDestroyedObjects();
    CreateLevel();
    Send("AfterRestartLevel");
}

void CGOGameplay::ChooseMusic()
{
    if (!GGameData)
        return;
    if (GGameData->m_BonusLevel)
    {
        // Bonus levels play fixed tracks. Regular ones let CMusicRotation pick from the game
        // data's play times and the track count, and a negative pick plays nothing.
        ActionAudio().PlayMusic(GetLevelSceneName() == "level_b10" ? "wizard" : "bonus", true);
        return;
    }
    const float now = GGame ? GGame->m_GameTime : 0.0f;
    const int track = CMusicRotation::Pick(GGameData->m_MusicTimes, GetNumMusicTracks(), now);
    if (track >= 0)
        ActionAudio().PlayMusic(CMusicRotation::TrackName(track), true);
}

// ---------------------------------------------------------------------------------------------------
// Points

bool CGOGameplay::IsWideScreen() const
{
    const CViewport* viewport = GRenderer ? GRenderer->GetViewport(0) : nullptr;
    // Means wider than 4:3: 1024×768 gives 1.333 and is not wide, while 1280×720 gives 1.78 and
    // is. A zero height counts as not wide.
    return viewport && viewport->m_RefSize.y > 0.0f && viewport->m_RefSize.x / viewport->m_RefSize.y > 1.34f;
}

Vector3 CGOGameplay::PanelPoint(const char* path, const Vector3& fallback)
{
    // By class: the bonus panel has a "Panel" of its own.
    CNode* panel = GWorld ? GWorld->FindNodeByClass("CGOGamePanel") : nullptr;
    CNode* piece = panel ? panel->FindChildByPath(path) : nullptr;
    CTransform* transform = piece ? piece->GetTransform() : nullptr;
    CRenderPass* pass = GRenderer ? GRenderer->GetRenderPass(RPASS_MAIN_3D) : nullptr;
    // Any missing panel, piece, transform, main pass or camera gives the fallback target.
    if (!transform || !pass || !pass->m_Camera)
        return fallback;
    // The panel is laid out in the reference units the level pass shares with the overlay.
    return CGamePointer::PassToWorld(transform->GetWorldPosition());
}

void CGOGameplay::AddScore(int points, const Vector3& position, int type, CNode* source)
{
    // Awards made while scoring is suppressed, or with an unknown type, change no counters and
    // show no popup.
    if (!GGameData || GGameData->m_Counters.m_ScoringSuppressed)
        return;
    if (type < 0 || type >= SLevelCounters::NumScoreTypes)
    {
        VeskLog(LOG_General, "AddScore: score type %d is out of range; %d points not awarded", type, points);
        return;
    }
    float delay = 0.0f;
    // Only delayed types take a slot in the popup spacing; the others pop at once.
    if (CScorePopup::IsDelayed(type))
    {
        delay = m_PopupDelay;
        m_PopupDelay += PopupSpacing;
    }
    GGameData->m_Counters.m_ScoreTypeCounts[type] = short(GGameData->m_Counters.m_ScoreTypeCounts[type] + points);
    GGameData->m_Counters.m_LevelScore += points;
    m_PendingPopups.push_back(SPendingPopup{points, position, type, delay});
}

void CGOGameplay::SpawnPendingPopups()
{
    if (m_PendingPopups.empty())
        return;
    // Moving out and then clearing leaves an empty queue for any award made while these spawn. The
    // counter targets are found once per batch.
    const std::vector<SPendingPopup> popups = std::move(m_PendingPopups);
    m_PendingPopups.clear();
    // The glows behind the counters mark their middles.
    const CScorePopup::STargets targets{PanelPoint("BonusFlash", CScorePopup::BonusCounterTarget(IsWideScreen())),
                                        PanelPoint("AimFlash", CScorePopup::BeamsCounterTarget())};
    for (const SPendingPopup& popup : popups)
        CScorePopup::Spawn(popup.m_Points, popup.m_Position, popup.m_Type, popup.m_Delay, m_Level, m_RenderPasses,
                           targets);
}

// ---------------------------------------------------------------------------------------------------
// Messages

void CGOGameplay::TransitionThen(const std::string& message)
{
    if (!GActionManager)
        return;
    // Starts the covering transition, then sends the message after 0.5 s from a queue on the root
    // node; without an action manager nothing is sent.
    GActionManager->FX_ScreenTransition(0);
    GActionManager->AddQueue({"Wait:0.5", "Msg:" + message}, nullptr, GWorld ? GWorld->GetRootNode() : nullptr);
}

void CGOGameplay::ToggleOptions()
{
    // Within InputCooldown of a toggle, further toggle messages are ignored, and physics pauses
    // only if the options sub-scene was actually made.
    if (m_Cooldown > 0.0f || !GWorld || !GActionManager)
        return;
    m_Cooldown = InputCooldown;
    if (m_Options)
    {
        CloseOptions();
        return;
    }
    m_Options = GActionManager->FX_SubScene("gameplay_options", 200, GWorld->GetRootNode());
    // The level stands still while the player is in the options.
    GWorld->SetPhysicsPaused(m_Options != nullptr);
}

void CGOGameplay::CloseOptions()
{
    if (!m_Options)
        return;
    // The pointer is cleared at once, while the sub-scene fades out over 0.3 s and dies.
    if (GActionManager)
        GActionManager->FX_WaitFadeAndDie(m_Options, 0.0f, 0.3f);
    m_Options = nullptr;
    if (GWorld)
        GWorld->SetPhysicsPaused(false);
}

void CGOGameplay::FinishBonusLevel()
{
    if (!GGameData)
        return;
    const CLevelTable& table = GGameData->GetLevelTable();
    // The last level ends the story; otherwise the next level becomes current and the gameplay
    // scene reloads.
    if (CLevelSequence::IsLast(table, GGameData->m_CurrentLevelIndex))
    {
        TransitionThen("OnEndStory");
        return;
    }
    CLevelSequence::MakeCurrent(CLevelSequence::NextIndex(table, GGameData->m_CurrentLevelIndex));
    TransitionThen("BonusLevelFinished_3");
}

void CGOGameplay::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "LevelCompleted")
    {
        m_Finished = true;
        // The screen is captured before the change to the results scene.
        if (GGameData)
            GGameData->m_Counters.m_FinalScore = GGameData->m_Counters.m_LevelScore;
        CScreenCopy::Capture();
        if (GWorld)
            GWorld->ChangeScene("results", true);
    }
    else if (message == "NextLevel")
        TransitionThen("RestartLevelEnd");
    else if (message == "OnLevelCreated")
    {
        if (CNode* sketch = m_Level ? m_Level->FindChildByName("TutorialSketch") : nullptr)
            if (CNode* hand = sketch->FindChildByName("Hand"))
                hand->Show(true);
    }
    else if (message == "RestartLevel")
    {
        // The flash fades in over 0.1 s, the restart runs under it, and then it fades out. Without
        // the flash or an action manager the restart happens immediately.
        ActionAudio().PlaySound("flash", -1.0f);
        CNode* flash = GWorld ? GWorld->FindNodeByName("Flash") : nullptr;
        if (!flash || !GActionManager)
        {
            RestartLevelEnd();
            return;
        }
        const std::string h = H(flash);
        GActionManager->AddQueue({"Fade:" + h + ",0,1,0.1", "WaitForActions", "Msg:RestartLevelEnd",
                                  "Fade:" + h + ",1,0,0.1"},
                                 flash, nullptr);
    }
    else if (message == "RestartLevelEnd")
        RestartLevelEnd();
    else if (message == "BonusLevelFinished_2")
        FinishBonusLevel();
    else if (message == "BonusLevelFinished_3")
    {
        if (GWorld)
            GWorld->ChangeScene("gameplay", true);
    }
    else if (message == "OnEndStory")
    {
        if (GGameData)
            GGameData->m_StoryPart = 4;
        if (GWorld)
            GWorld->ChangeScene("story_main", true);
    }
    else if (message == "ResumeGame" || message == "OnEscKey" || message == "ShowGameOptions")
        ToggleOptions();
    else if (message == "SkipLevel")
        SkipLevel();
    else if (message == "LoadLevelDone")
    {
        if (GWorld)
            GWorld->ChangeScene("gameplay", true);
    }
    else if (message == "ShowGameSettings")
    {
        // Checked by name so that a second request does not open another settings sub-scene.
        if (GActionManager && GWorld && !GWorld->FindNodeByName("menu_settingsSubScene"))
            GActionManager->FX_SubScene("menu_settings", 250, GWorld->GetRootNode());
    }
}

void CGOGameplay::SkipLevel()
{
    // A refused skip plays the error sound and leaves the options open.
    if (!GGameData || !GGameData->SkipLevel(GGameData->m_CurrentLevelIndex))
    {
        ActionAudio().PlaySound("error", -1.0f);
        return;
    }
    CloseOptions();
    const int next = CLevelSequence::NextIndex(GGameData->GetLevelTable(), GGameData->m_CurrentLevelIndex);
    // A negative next index means there is no next level, so the story ends.
    if (next < 0)
    {
        TransitionThen("OnEndStory");
        return;
    }
    CLevelSequence::MakeCurrent(next);
    TransitionThen("LoadLevelDone");
}
