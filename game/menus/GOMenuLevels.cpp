/*
 * Builds the level-select screen from the level table and keeps its two carousels and the body
 * below them in step. OnPlay finds the carousels among the parent's children, binds the buttons,
 * fills one item per level and per pack, and then centres a starting level. UpdateItem draws each
 * carousel item, and UpdateBody draws the details of the centred level. Carousel events, button
 * messages and queued messages all come back through OnLevelsEvent, OnPacksEvent and
 * OnGlobalMessage, so scrolling one carousel moves the other. m_LevelItems holds one entry per
 * level index, and OnRelease drops every pointer into the scene.
 */
#include "game/menus/GOMenuLevels.h"

#include "core/Check.h"
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "game/progress/GameData.h"
#include "gui/CoverFlowNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/ActionTargets.h"
#include "resources/Image.h"
#include "scene/Game.h"
#include "scene/SubSceneNode.h"
#include "scene/World.h"

#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOMenuLevels, CClass::CF_Placeable)

namespace
{
// Renders one int into a 64-byte buffer; snprintf cuts longer results short and still terminates
// the text.
std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// The scene of the story that opens the game; the game goes straight to play while it is not there.
constexpr const char* StoryScene = "story_main";
constexpr float StarShift = 12.0f; // two stars sit centred over the places of three

// Parts may be absent from the scene, so a null node is simply skipped.
void ShowNode(CNode* node, bool on)
{
    if (node)
        node->Show(on);
}
}

CGOMenuLevels::CGOMenuLevels() = default;

// Scene parts are found by path under the parent, beside this node; with no parent every lookup
// yields null and callers skip their work.
CNode* CGOMenuLevels::Part(const std::string& path) const
{
    return GetParent() ? GetParent()->FindChildByPath(path) : nullptr;
}

void CGOMenuLevels::SetText(const std::string& path, const std::string& text)
{
    if (CNode* node = Part(path))
        ActionText().SetText(node, text);
}

// The texture pack is checked first, then a loose PNG under the data directory's textures folder:
// level "forest1" gives "levels/forest1" when either file exists, else ThumbnailPlaceholder.
std::string CGOMenuLevels::ThumbnailTexture(const std::string& levelName)
{
    const std::string name = "levels/" + levelName;
    // The generator may not have made every picture yet: asking for a missing one would log an error.
    if (Image::s_TexturePack && Image::s_TexturePack->ExistFile(name + ".ilz"))
        return name;
    if (GFileManager && GFileManager->ExistFile(GFileManager->GetDataDirectory() + "textures/" + name + ".png"))
        return name;
    return ThumbnailPlaceholder;
}

void CGOMenuLevels::OnPlay()
{
    // Cleared on each play of the screen so that a level can be started again.
    m_Starting = false;
    m_Levels = Cast<CCoverFlowNode>(Part("CoverFlow"));
    m_Packs = Cast<CCoverFlowNode>(Part("CoverFlowPacks"));
    // Without game data or the level carousel nothing is bound or built; the log names whichever
    // one is missing.
    if (!GGameData || !m_Levels)
    {
        VeskLog(LOG_General, "Level menu: no %s", GGameData ? "\"CoverFlow\"" : "game state");
        return;
    }
    CNode* root = GetParent();
    m_Buttons.Bind(root, "BodyScreen.PlayBtn", "OnClickPlayLevel", "");
    m_Buttons.Bind(root, "Skip.Button", "OnClickSkip", "");
    m_Buttons.Bind(root, "SkipMsgBox.Info.Yes", "OnSkipYes", "");
    m_Buttons.Bind(root, "SkipMsgBox.Info.No", "OnSkipNo");
    m_Buttons.Bind(root, "AimBack.Aim", "OnClickAimHelp", "");
    m_Buttons.Bind(root, "BackBtn", "OnClickBack");
    // The skip box starts hidden; ShowSkipBox opens it with a fade.
    ShowNode(Part("SkipMsgBox"), false);
    // Items must exist before SelectLevel runs, because it rejects indices beyond m_LevelItems.
    BuildItems();
    // Events 2 and 3 and value changes all go to the same handler, which tells them apart by the
    // event byte.
    m_Levels->GetEventListener(2)->Connect(this, &CGOMenuLevels::OnLevelsEvent);
    m_Levels->GetEventListener(3)->Connect(this, &CGOMenuLevels::OnLevelsEvent);
    m_Levels->GetEventListener(NE_ValueChanged)->Connect(this, &CGOMenuLevels::OnLevelsEvent);
    if (m_Packs)
    {
        m_Packs->GetEventListener(3)->Connect(this, &CGOMenuLevels::OnPacksEvent);
        m_Packs->GetEventListener(NE_ValueChanged)->Connect(this, &CGOMenuLevels::OnPacksEvent);
    }
    // Back where the player was, else at the first level still to finish.
    const CLevelTable& table = GGameData->GetLevelTable();
    // The saved current level is used when the table accepts it. Otherwise the scan stops at the
    // first locked level or at the last one: with levels 0 and 1 unlocked and 2 locked, start is
    // 2; with none locked, it is the last index.
    int start = GGameData->m_CurrentLevelIndex;
    if (!table.IsValidIndex(start))
    {
        start = 0;
        while (start + 1 < table.GetNumLevels() && !table.GetLevel(start).IsLocked())
            ++start;
    }
    // Centres at once, with no glide, on entry; this also fills the body.
    SelectLevel(start, false);
    UpdateAimBack();
    UpdateSkipCounter();
    SetText("Scores.Label", Format("Total score: %d", int(GGameData->GetTotalScore())));
    // Queued half a second later, and only while level 0 is locked. The flag is set before
    // queuing, so a later play of the screen does not queue it again.
    if (table.GetLevel(0).IsLocked() && !GGameData->m_MenuTutorialShown && GActionManager)
    {
        GGameData->m_MenuTutorialShown = true;
        GActionManager->AddQueue({"Wait:0.5", "Msg:OnShowTutorial"}, this, nullptr);
    }
}

void CGOMenuLevels::OnRelease()
{
    // The carousels and items belong to the scene being released, so every pointer to them is
    // dropped here.
    m_Buttons.Clear();
    m_Levels = nullptr;
    m_Packs = nullptr;
    m_LevelItems.clear();
    CNode::OnRelease();
}

// Relies on OnPlay having checked GGameData and m_Levels. Both carousels are rebuilt from scratch:
// old children are destroyed and m_LevelItems is refilled in level order.
void CGOMenuLevels::BuildItems()
{
    if (!GWorld)
        return;
    const CLevelTable& table = GGameData->GetLevelTable();
    m_Levels->DestroyChildren();
    m_LevelItems.clear();
    for (int i = 0; i < table.GetNumLevels(); ++i)
    {
        // Bonus levels use their own template; items are named Level1, Level2 and so on by
        // one-based index.
        CNode* item = GWorld->CreateTemplateInstance(CLevelTable::IsBonusIndex(i) ? "bonus_tml" : "level_tml", false);
        if (!item)
            item = CObject::CreateObject<CNode>(); // keeps indices in step; the missing template is logged
        item->m_Name = CName("Level" + std::to_string(i + 1));
        m_Levels->AddChild(item);
        m_LevelItems.push_back(item);
    }
    if (m_Packs)
    {
        m_Packs->DestroyChildren();
        for (const SPackEntry& pack : table.GetPacks())
        {
            CNode* item = GWorld->CreateTemplateInstance("levelpack_tml", false);
            if (!item)
                continue;
            m_Packs->AddChild(item);
            if (CNode* name = item->FindChildByName("Name"))
                ActionText().SetText(name, pack.m_Name);
        }
    }
    // The new instances are initialised before UpdateItems looks up their child parts.
    GWorld->InitializeNodes();
    UpdateItems();
}

// A negative index redraws every item; UpdateItem ignores indices out of range, so callers may
// pass one past the end.
void CGOMenuLevels::UpdateItems(int index)
{
    if (index >= 0)
        UpdateItem(index);
    else
        for (int i = 0; i < int(m_LevelItems.size()); ++i)
            UpdateItem(i);
}

void CGOMenuLevels::UpdateItem(int index)
{
    // These guards let ConfirmSkip pass index + 1 even for the last level.
    if (index < 0 || index >= int(m_LevelItems.size()) || !GGameData)
        return;
    CNode* item = m_LevelItems[size_t(index)];
    const SLevelEntry& level = GGameData->GetLevelTable().GetLevel(index);
    const bool playable = GGameData->CanPlay(index);
    // The lock shows and the number dims to 0.6 while the level cannot be played.
    ShowNode(item->FindChildByName("Lock"), !playable);
    if (CNode* number = item->FindChildByName("Number"))
    {
        ActionText().SetText(number, std::to_string(index + 1));
        number->SetTransparency(playable ? 1.0f : 0.6f);
    }
    // Bonus items show the day's record instead of stars, and only while the level is playable.
    if (CLevelTable::IsBonusIndex(index))
    {
        if (CNode* record = item->FindChildByName("Record"))
        {
            record->Show(playable);
            ActionText().SetText(record, std::to_string(GGameData->GetTodaysRecord(index)));
        }
        return;
    }
    // A locked level counts as zero stars whatever its best score.
    const int stars = level.IsLocked() ? 0 : level.GetStars(level.m_BestScore);
    // The order is S2, S1, S3: one star lights the middle S2, two add S1, and three add S3.
    const bool shown[3] = {stars >= 2, stars >= 1, stars >= 3};
    for (int s = 0; s < 3; ++s)
    {
        CNode* star = item->FindChildByName("S" + std::to_string(s + 1));
        if (!star)
            continue;
        star->Show(shown[s]);
        // Shown stars get opacity 1.0 and hidden ones 0.6.
        star->SetTransparency(0.6f + 0.4f * float(shown[s]));
        if (CTransform* transform = star->GetTransform())
        {
            // Authored places are those of three stars; two sit centred between them.
            Vector3 position = transform->GetPosition();
            // x = (s - 1) * 24, moved 12 to the right for S1 and S2 when exactly two stars show.
            // Three stars sit at -24, 0 and 24; two at -12 and 12, with S3 hidden; one star at 0.
            position.x = (float(s) - 1.0f) * 2.0f * StarShift + (stars == 2 && s < 2 ? StarShift : 0.0f);
            transform->SetPosition(position);
        }
    }
}

int CGOMenuLevels::GetSelectedLevel() const
{
    // Returns -1 when there is no level carousel.
    return m_Levels ? m_Levels->GetSelectedIndex() : -1;
}

void CGOMenuLevels::SelectLevel(int index, bool glide)
{
    if (!m_Levels || index < 0 || index >= int(m_LevelItems.size()))
        return;
    // Gliding scrolls the carousel to the item; otherwise it jumps there at once.
    if (glide)
        m_Levels->ScrollToItem(unsigned(index));
    else
        m_Levels->SelectItem(unsigned(index));
    // Set here directly because UpdateBody reads it below.
    m_ShownLevel = index;
    if (m_Packs && GGameData)
    {
        // The pack carousel follows only when the level lies in a pack and a different pack is
        // centred, using the same glide choice.
        const int pack = GGameData->GetLevelTable().GetPackIndex(index);
        if (pack >= 0 && pack != m_Packs->GetSelectedIndex())
            glide ? m_Packs->ScrollToItem(unsigned(pack)) : m_Packs->SelectItem(unsigned(pack));
    }
    UpdateBody();
}

void CGOMenuLevels::UpdateBody()
{
    // There is nothing to show until SelectLevel or event 3 has set m_ShownLevel.
    if (!GGameData || m_ShownLevel < 0)
        return;
    const int index = m_ShownLevel;
    const SLevelEntry& level = GGameData->GetLevelTable().GetLevel(index);
    const bool playable = GGameData->CanPlay(index);
    if (CNode* thumb = Part("BodyScreen.Thumb"))
    {
        ActionSprites().SetTexture(thumb, ThumbnailTexture(level.m_Name));
        // An unplayable level dims its thumbnail to 0.4 and shows the lock.
        thumb->SetTransparency(playable ? 1.0f : 0.4f);
    }
    ShowNode(Part("BodyScreen.LevelLock"), !playable);
    // A locked level keeps its button, dimmed: pressing it says "error" rather than nothing.
    if (CNode* play = Part("BodyScreen.PlayBtn"))
        play->SetTransparency(playable ? 1.0f : 0.5f);
    // A bonus level other than the last one shows its record as beams, padded to three digits: 7
    // reads "Beams: 007". Any other level reads "Score: 007".
    const bool beams = CLevelTable::IsBonusIndex(index) && index + 1 < GGameData->GetLevelTable().GetNumLevels();
    // A locked level shows 0 whatever today's record is.
    const int shown = level.IsLocked() ? 0 : GGameData->GetTodaysRecord(index);
    SetText("BodyScreen.Score", Format(beams ? "Beams: %03d" : "Score: %03d", shown));
    // For example "Level 5", with the pack's name put in front when the level lies in a pack:
    // "<pack> - Level 5".
    std::string title = Format(CLevelTable::IsBonusIndex(index) ? "Bonus Level %d" : "Level %d", index + 1);
    const int pack = GGameData->GetLevelTable().GetPackIndex(index);
    if (pack >= 0)
        title = GGameData->GetLevelTable().GetPacks()[size_t(pack)].m_Name + " - " + title;
    SetText("BodyScreen.Title", title);
    // Skipping is for a level in the way: playable and not finished yet.
    ShowNode(Part("Skip"), playable && level.IsLocked() && index + 1 < GGameData->GetLevelTable().GetNumLevels());
}

void CGOMenuLevels::UpdateAimBack()
{
    if (!GGameData)
        return;
    // Shows the beams count and the aim help state; the whole block dims to 0.7 while aim help is
    // off.
    SetText("AimBack.AimCounter", Format("%d", int(GGameData->m_Counters.m_Beams)));
    SetText("AimBack.State", GGameData->m_AimHelp ? "Aim help: on" : "Aim help: off");
    if (CNode* back = Part("AimBack"))
        back->SetTransparency(GGameData->m_AimHelp ? 1.0f : 0.7f);
}

void CGOMenuLevels::UpdateSkipCounter()
{
    if (GGameData)
        SetText("Skip.Button.Counter", Format("%d", int(GGameData->m_SkipChances)));
}

void CGOMenuLevels::PlaySelected()
{
    // Starts a level at most once per play of the screen: m_Starting stays set until OnPlay runs
    // again.
    const int index = GetSelectedLevel();
    if (!GGameData || m_Starting || !GGameData->GetLevelTable().IsValidIndex(index))
        return;
    if (!GGameData->CanPlay(index))
    {
        // A level that cannot be played only sounds "error"; nothing else changes.
        ActionAudio().PlaySound("error", -1.0f);
        return;
    }
    ActionAudio().PlaySound("select", -1.0f);
    m_Starting = true;
    // The chosen index and name are stored in the game data before the scene change is triggered.
    GGameData->m_CurrentLevelIndex = index;
    GGameData->m_CurrentLevelName = GGameData->GetLevelTable().GetLevel(index).m_Name;
    // When the screen transition starts, OnClickOnLevel arrives half a second later through the
    // action queue; without it, the message is sent at once.
    if (GActionManager && GActionManager->FX_ScreenTransition(0))
        GActionManager->AddQueue({"Wait:0.5", "Msg:OnClickOnLevel"}, this, nullptr);
    else if (GGame)
        GGame->SendGlobalMessage("OnClickOnLevel", 0);
}

void CGOMenuLevels::ShowSkipBox(bool on)
{
    CNode* box = Part("SkipMsgBox");
    if (!box)
        return;
    // Opening fades the box in from 0 over 0.2 s; closing hides it at once.
    box->Show(on);
    if (on && GActionManager)
        GActionManager->FX_Fade(box, 0.0f, 1.0f, 0.2f, nullptr);
}

void CGOMenuLevels::ConfirmSkip()
{
    const int index = GetSelectedLevel();
    // A failed skip, or missing game data, sounds "error" and closes the box without touching the
    // carousel.
    if (!GGameData || !GGameData->SkipLevel(index))
    {
        ActionAudio().PlaySound("error", -1.0f);
        ShowSkipBox(false);
        return;
    }
    ActionAudio().PlaySound("select", -1.0f);
    // With an action manager the box fades out over 0.3 s and is hidden only after that wait;
    // otherwise it is hidden at once.
    if (CNode* box = Part("SkipMsgBox"); box && GActionManager)
    {
        const std::string h = CppActionManager::Handle(box);
        GActionManager->AddQueue({"Fade:" + h + ",-1,0,0.3", "Wait:0.3", "Show:" + h + ",false"}, box, nullptr);
    }
    else
        ShowSkipBox(false);
    // The skipped level and the one after it change state, so both items are redrawn. Past the
    // last level, UpdateItem ignores index + 1 and SelectLevel does nothing.
    UpdateItems(index);
    UpdateItems(index + 1);
    UpdateSkipCounter();
    SelectLevel(index + 1, true);
}

void CGOMenuLevels::ShowTutorial()
{
    // Only one tutorial sub-scene is made: a request while "TutorialLevel" exists is ignored.
    if (!GWorld || Part("TutorialLevel"))
        return;
    auto* tutorial = CObject::CreateObject<CSubSceneNode>();
    tutorial->m_Name = CName("TutorialLevel");
    tutorial->m_Scene = "tutorial_levels";
    if (GetParent())
        GetParent()->AddChild(tutorial);
    else
        GWorld->AddNodeToRoot(tutorial);
}

void CGOMenuLevels::HideTutorialHands()
{
    CNode* tutorial = Part("TutorialLevel");
    // Each hand that exists is hidden; without the tutorial scene nothing happens.
    for (const char* hand : {"LevelTutorial.Hand", "PackTutorial.Hand"})
        if (CNode* node = tutorial ? tutorial->FindChildByPath(hand) : nullptr)
            node->Show(false);
}

void CGOMenuLevels::OnLevelsEvent(CNode* node, unsigned char event, void* payload)
{
    // The hints go once the player touches a carousel; the menu's own centring (event 3) does not count.
    if (event != 3)
        HideTutorialHands();
    // Event 2 plays the centred level. Event 3 makes the centred level the shown one and lets the
    // pack carousel follow. A value change carries an int level index and glides there.
    if (event == 2)
        PlaySelected();
    else if (event == 3)
    {
        m_ShownLevel = GetSelectedLevel();
        if (m_Packs && GGameData)
        {
            const int pack = GGameData->GetLevelTable().GetPackIndex(m_ShownLevel);
            if (pack >= 0 && pack != m_Packs->GetSelectedIndex())
                m_Packs->ScrollToItem(unsigned(pack));
        }
        UpdateBody();
    }
    else if (event == NE_ValueChanged && payload)
    {
        // The payload is read as an int; indices outside the built items are ignored.
        const int index = *static_cast<int*>(payload);
        if (index >= 0 && index < int(m_LevelItems.size()))
            m_Levels->ScrollToItem(unsigned(index));
    }
}

void CGOMenuLevels::OnPacksEvent(CNode* node, unsigned char event, void* payload)
{
    if (event != 3)
        HideTutorialHands();
    if (!GGameData || !m_Packs)
        return;
    // Defaults to the centred pack. A value change instead names a pack in the payload, which is
    // checked against the table's pack count and glided to first.
    int pack = m_Packs->GetSelectedIndex();
    if (event == NE_ValueChanged && payload)
    {
        pack = *static_cast<int*>(payload);
        if (pack < 0 || pack >= int(GGameData->GetLevelTable().GetPacks().size()))
            return;
        m_Packs->ScrollToItem(unsigned(pack));
    }
    // Following the level carousel into this pack is no reason to jump back to its start.
    if (pack < 0 || GGameData->GetLevelTable().GetPackIndex(GetSelectedLevel()) == pack)
        return;
    // Otherwise the level carousel glides to the first level of the chosen pack.
    const int first = GGameData->GetLevelTable().GetPackStart(pack);
    m_Levels->ScrollToItem(unsigned(first));
}

void CGOMenuLevels::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "OnClickPlayLevel")
        PlaySelected();
    else if (message == "OnClickOnLevel" && GWorld && GGameData)
    {
        // The story opens the game the first time; without its scene the level starts at once.
        const bool story = GGameData->m_CurrentLevelIndex == 0 && GGameData->GetLevelTable().GetLevel(0).IsLocked() &&
                           GGameData->m_StoryPart == 1;
        if (story && GFileManager && GFileManager->ExistFile("scenes/" + std::string(StoryScene) + ".zip"))
            GWorld->ChangeScene(StoryScene, true);
        else
            GWorld->ChangeScene("gameplay", true);
    }
    else if (message == "OnClickSkip")
    {
        // With no chances left the box never opens; its text shows the count, for example "( 2
        // chances left )".
        if (GGameData && GGameData->m_SkipChances > 0)
        {
            ActionAudio().PlaySound("select", -1.0f);
            SetText("SkipMsgBox.Info.Text", Format("Do you want to skip current level?|( %d chances left )",
                                                   int(GGameData->m_SkipChances)));
            ShowSkipBox(true);
        }
        else
            ActionAudio().PlaySound("error", -1.0f);
    }
    else if (message == "OnSkipYes")
        ConfirmSkip();
    else if (message == "OnSkipNo")
        ShowSkipBox(false);
    else if (message == "OnClickAimHelp")
    {
        // Toggles aim help in the game data and redraws the beams block; the sound plays even
        // without game data.
        if (GGameData)
            GGameData->m_AimHelp = !GGameData->m_AimHelp;
        ActionAudio().PlaySound("boing", -1.0f);
        UpdateAimBack();
    }
    else if (message == "OnShowTutorial")
        ShowTutorial();
    else if (message == "HideTutorialHands")
        HideTutorialHands();
}
