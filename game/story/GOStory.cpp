/*
 * Runs a story as a sequence of picture scenes, loaded one at a time into a sub-scene node. OnPlay
 * picks the first or the ending scene, LoadScene swaps the sub-scene and fades the cover away, and
 * OnTick runs the new scene director's STORY script once the director node exists. Global messages
 * drive the rest: next, spell and skip messages cover the picture and then load the next one, and
 * the last scene leads to play or the menu through Leave. m_Changing blocks a second transition
 * while one runs, and a non-empty m_LeavingFor ends all message handling.
 */
#include "game/story/GOStory.h"

#include "core/Check.h"
#include "game/progress/GameData.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "scene/Game.h"
#include "scene/SubSceneNode.h"
#include "scene/World.h"

#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOStory, CClass::CF_Placeable)

namespace
{
constexpr const char* ScriptSection = "STORY";

// Does nothing when no game object exists.
void Send(const std::string& message)
{
    if (GGame)
        GGame->SendGlobalMessage(message, 0);
}
}

CGOStory::CGOStory() = default;

void CGOStory::InitClass(CPropertyBuilder& builder) {}

// Uses at least two digits: index 3 gives "story_scene03".
std::string CGOStory::SceneName(int index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "story_scene%02d", index);
    return name;
}

// The node's own children are searched first, then the whole world.
CNode* CGOStory::FindTopNode(const char* name) const
{
    if (CNode* own = FindChildByName(name))
        return own;
    return GWorld ? GWorld->FindNodeByName(name) : nullptr;
}

void CGOStory::OnInitialize()
{
    CNode::OnInitialize();
    SetTickable(true);
    m_Cover = FindTopNode("FadeCover");
    m_Text = FindTopNode("Text");
    // Either node may be missing; every later use checks for null.
    if (!m_Cover || !m_Text)
        VeskLog(LOG_General, "Story: the scene lacks its %s; the story plays without it",
                m_Cover ? "caption \"Text\"" : "cover \"FadeCover\"");
}

void CGOStory::OnRelease()
{
    m_Cover = m_Text = nullptr;
    m_Scene = nullptr;
    CNode::OnRelease();
}

void CGOStory::OnPlay()
{
    // Only the ending story part starts at EndingScene; any other value plays from part 1.
    m_Part = GGameData && GGameData->m_StoryPart == EndingScene ? EndingScene : 1;
    m_Changing = false;
    m_LeavingFor.clear();
    m_NextCooldown = 0.0f;
    ActionAudio().PlayMusic("wizard", true);
    LoadScene(m_Part == EndingScene ? EndingScene : FirstScene);
}

void CGOStory::LoadScene(int index)
{
    // Destroying the old sub-scene first keeps a single StoryScene node in the world.
    if (m_Scene)
        m_Scene->Destroy();
    m_Scene = nullptr;
    m_SceneIndex = index;
    // A caption cut short by a skip must not linger over the next picture.
    if (m_Text)
    {
        m_Text->RemoveActions();
        ActionText().SetText(m_Text, "");
        m_Text->SetTransparency(0.0f);
    }
    if (GWorld)
    {
        m_Scene = CObject::CreateObject<CSubSceneNode>();
        m_Scene->m_Name = "StoryScene";
        m_Scene->m_Scene = SceneName(index);
        // Not saved with the world, since LoadScene recreates it.
        m_Scene->SetFlag(NF_NotSaveable);
        GWorld->AddNodeToRoot(m_Scene);
    }
    // The director's script runs from OnTick, once the new scene's nodes exist.
    m_ScriptPending = true;
    if (m_Cover && GActionManager)
    {
        // The cover goes back to black once it is clear (the spell leaves it white).
        const std::string h = CppActionManager::Handle(m_Cover);
        GActionManager->AddQueue({"Fade:" + h + ",1,0,0.3", "WaitForActions", "Color:" + h + ",0,0,0,255"}, m_Cover,
                                 nullptr);
    }
    // Sent even without a world, so listeners hear of every change of scene index.
    Send("OnSceneChanged");
}

void CGOStory::OnTick(float dt)
{
    // May count down below zero; only a positive value blocks Skip.
    if (m_NextCooldown > 0.0f)
        m_NextCooldown -= dt;
    if (!m_ScriptPending || !m_Scene)
        return;
    // The sub-scene's nodes arrive with the world's initialization pass after the sub-scene's own.
    CNode* director = m_Scene->FindChildByName("Director");
    if (!director)
        return;
    // Cleared before running, so the script starts only once per loaded scene.
    m_ScriptPending = false;
    // Registered for the director, so the script ends with its scene when a skip destroys it.
    director->ExecuteQuillScript(ScriptSection, director, false);
}

void CGOStory::CoverThen(const std::string& message)
{
    // Stays set until OnLoadNextScene clears it; a cover that leads to StartPlaying_2 ends in
    // Leave instead.
    m_Changing = true;
    if (m_Cover && GActionManager)
        GActionManager->AddQueue({"Fade:" + CppActionManager::Handle(m_Cover) + ",-1,1,0.25", "WaitForActions",
                                  "Msg:" + message},
                                 m_Cover, nullptr);
    else
        Send(message);
}

void CGOStory::Skip()
{
    // A skip is ignored while the cooldown runs, while a transition is under way, or once the
    // story is leaving.
    if (m_NextCooldown > 0.0f || m_Changing || !m_LeavingFor.empty())
        return;
    m_NextCooldown = NextCooldown;
    // Before the last scene a skip moves on one picture; on the last it ends the story, going to
    // the menu after the ending part and to play otherwise.
    if (m_SceneIndex < LastScene())
        CoverThen("OnLoadNextScene");
    else if (m_Part == EndingScene)
        Send("OnBackToMenu");
    else
        Send("StartPlaying");
}

void CGOStory::Leave(const char* scene)
{
    // Only the first call changes scene; later calls keep the first target.
    if (!m_LeavingFor.empty())
        return;
    m_LeavingFor = scene;
    VeskLog(LOG_General, "Story: leaving for scene '%s'", scene);
    if (GWorld)
        GWorld->ChangeScene(scene, true);
}

void CGOStory::OnGlobalMessage(const std::string& message, unsigned int value)
{
    // Once leaving, every message is ignored, Esc included.
    if (!m_LeavingFor.empty())
        return;
    if (message == "OnStoryNext")
        Skip();
    else if (message == "OnNextScene")
    {
        if (!m_Changing && m_SceneIndex < LastScene())
            CoverThen("OnLoadNextScene");
    }
    else if (message == "OnLoadNextScene")
    {
        m_Changing = false;
        // The index check keeps a late message from going past the last scene.
        if (m_SceneIndex < LastScene())
            LoadScene(m_SceneIndex + 1);
    }
    else if (message == "OnSpell")
    {
        // The wizard's spell: the cover flashes white, then the next picture.
        if (m_Cover && GActionManager && !m_Changing)
        {
            m_Changing = true;
            const std::string h = CppActionManager::Handle(m_Cover);
            GActionManager->AddQueue({"Color:" + h + ",255,255,240,255", "Fade:" + h + ",0,1,0.3", "WaitForActions",
                                      "Msg:OnLoadNextScene"},
                                     m_Cover, nullptr);
        }
        else
            Send("OnNextScene");
    }
    else if (message == "StartPlaying")
    {
        // A skip on the last scene of a story part arrives here too, so starting play also goes
        // through the cover fade.
        if (!m_Changing)
            CoverThen("StartPlaying_2");
    }
    else if (message == "StartPlaying_2")
        Leave(PlayScene);
    else if (message == "OnBackToMenu" || message == "OnEscKey")
        Leave(MenuScene);
}
