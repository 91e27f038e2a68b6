/*
 * Runs the results board as a timed sequence driven by action queues whose "Msg:" lines come back
 * through OnGlobalMessage. OnPlay reads the finished level's score and thresholds from the game
 * data, records a best score, fills the board and queues StartCounting. OnTick then raises the
 * shown count and lights stars until the count reaches the score. FinishCounting then queues
 * NewRecord, ShowBonus, ShowControls and SaveScores in that order. The button messages lead to a
 * replay, the next level, the menu or the end story, and m_Leaving lets only one level load start.
 */
#include "game/flow/LevelResults.h"

#include "core/Check.h"
#include "drawables/SpriteNode.h"
#include "game/flow/LevelSequence.h"
#include "game/flow/ResultsScale.h"
#include "game/flow/ScorePopup.h"
#include "game/flow/ScreenCopy.h"
#include "game/progress/GameData.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "online/SocialGamingProvider.h"
#include "scene/Game.h"
#include "scene/SubSceneNode.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOLevelResults, CClass::CF_Placeable)

namespace
{
// 180 divided by pi, turning the scale's radian angle into the degrees the rotation takes.
constexpr float RadToDeg = 57.29577951308232f;
constexpr int MaxShown = 999; // three drum digits

// Fills a printf-style format with one int; snprintf cuts off anything past 63 characters.
std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Skipped silently when no game exists.
void Send(const std::string& message)
{
    if (GGame)
        GGame->SendGlobalMessage(message, 0);
}
}

CGOLevelResults::CGOLevelResults() = default;

void CGOLevelResults::InitClass(CPropertyBuilder& builder) {}

void CGOLevelResults::OnInitialize()
{
    CNode::OnInitialize();
    // OnTick must run for the count to advance.
    SetTickable(true);
}

void CGOLevelResults::OnRelease()
{
    // The looping sound is a child of this node; clearing the pointer keeps it from being used
    // after release.
    m_CounterSound = nullptr;
    CNode::OnRelease();
}

CNode* CGOLevelResults::Part(const char* path) const
{
    // The results' pieces are top-level nodes of the scene or children of this node.
    if (CNode* own = FindChildByPath(path))
        return own;
    if (!GWorld)
        return nullptr;
    // Otherwise the text before the first dot names a top-level node and the rest a path under it:
    // "Weight.Pointer" finds "Weight" in the world, then "Pointer" below it. A name without a dot
    // returns the top-level node itself.
    const std::string full(path);
    const size_t dot = full.find('.');
    CNode* top = GWorld->FindNodeByName(full.substr(0, dot));
    return top && dot != std::string::npos ? top->FindChildByPath(full.substr(dot + 1)) : top;
}

void CGOLevelResults::SetText(const char* path, const std::string& text)
{
    if (CNode* node = Part(path))
        ActionText().SetText(node, text);
}

float CGOLevelResults::AnimalScale(float fedSpriteScale)
{
    // A NaN, infinite, zero or negative scale falls back to the usual size. Otherwise the ratio to
    // UsualFedScale is clamped to 0.5–1.5: 0.013 gives a ratio of 2, clamped to 1.5, so the result
    // is 0.62 × 1.5 = 0.93, while 0.0065 gives exactly 0.62.
    if (!std::isfinite(fedSpriteScale) || fedSpriteScale <= 0.0f)
        return AnimalPictureScale;
    return AnimalPictureScale * std::clamp(fedSpriteScale / UsualFedScale, 0.5f, 1.5f);
}

void CGOLevelResults::ShowLevelPicture()
{
    auto* screen = Cast<CSpriteNode>(Part("Screen"));
    if (!screen)
        return;
    // Opened without a level before it (a test, a direct start), there is no picture to show.
    const bool shot = CScreenCopy::Find() != nullptr;
    screen->Show(shot);
    if (!shot)
        return;
    screen->m_Size = CScreenCopy::ReferenceSize();
    ActionSprites().SetTexture(screen, CScreenCopy::TextureName);
}

bool CGOLevelResults::RecordResult(int index, int score)
{
    if (!GGameData || !GGameData->GetLevelTable().IsValidIndex(index))
        return false;
    // Fails for an index outside the table; the finished level's throw count is passed along with
    // the score.
    return GGameData->RecordScore(index, score, float(GGameData->m_Counters.m_Throws));
}

void CGOLevelResults::OnPlay()
{
    // Resets the count state so a replayed results scene starts from zero.
    m_Count = 0;
    m_StarsLit = 0;
    m_Counting = false;
    m_Leaving = false;
    if (!GGameData)
        return;
    SLevelCounters& counters = GGameData->m_Counters;
    // The level score becomes the final score; a negative total is shown and recorded as 0.
    counters.m_FinalScore = counters.m_LevelScore;
    m_Score = std::max(0, counters.m_FinalScore);

    const int index = GGameData->m_CurrentLevelIndex;
    const bool known = GGameData->GetLevelTable().IsValidIndex(index);
    const SLevelEntry* entry = known ? &GGameData->GetLevelTable().GetLevel(index) : nullptr;
    // A level outside the table (a test level) is weighed against the first level's thresholds.
    m_A = entry ? entry->m_ThresholdA : GGameData->GetLevelTable().GetLevel(0).m_ThresholdA;
    m_B = entry ? entry->m_ThresholdB : GGameData->GetLevelTable().GetLevel(0).m_ThresholdB;
    // The best is read before RecordResult, so the board shows the record as it stood before this
    // round.
    const int best = entry && entry->m_BestScore > 0 ? entry->m_BestScore : 0;
    SetText("HighScore", Format("High Score: %03d", best));
    // Only table levels can set a record, and a new record also marks the progress for saving in
    // SaveScores.
    m_NewRecord = known && RecordResult(index, m_Score);
    m_SaveNeeded = m_NewRecord;

    const CResultsScale scale(m_A, m_B);
    SetText("Weight.Limit1", Format("%d", scale.GetThreshold(1)));
    SetText("Weight.Limit2", Format("%d", scale.GetThreshold(2)));
    SetText("Weight.Limit3", Format("%d", scale.GetThreshold(3)));
    // The pointer turns about z by the scale's angle for this score.
    if (CNode* pointer = Part("Weight.Pointer"))
        if (CTransform* transform = pointer->GetTransform())
            transform->SetRotation(Vector3(0.0f, 0.0f, scale.PointerAngle(m_Score) * RadToDeg));
    SetText("NrLevel", known ? CLevelSequence::Title(index, entry->m_Name, CLevelTable::IsBonusIndex(index))
                             : std::string("Test Level"));

    if (CNode* animal = Part("Animal"))
    {
        // The animal picture shows only when an animal was fed; its sprite name picks the
        // "summary_" texture and its sprite scale sets the size.
        const bool fed = !GGameData->m_LastFedSprite.empty();
        animal->Show(fed);
        if (fed)
        {
            ActionSprites().SetTexture(animal, "summary_" + GGameData->m_LastFedSprite);
            if (CTransform* transform = animal->GetTransform())
                transform->SetScale(AnimalScale(GGameData->m_LastFedScale));
        }
    }
    ShowLevelPicture();
    // The stars, record badge and controls stay hidden until the count and ShowControls bring them
    // in.
    for (const char* hidden : {"Star1", "Star2", "Star3", "NewRecord", "BackBtn", "Again", "Next", "Scoring"})
        if (CNode* node = Part(hidden))
            node->Show(false);
    ShowCount(0);
    // After CountDelay the queue sends StartCounting back to this node.
    if (GActionManager)
        GActionManager->AddQueue({"Wait:" + std::to_string(CountDelay), "Msg:StartCounting"}, nullptr, this);
}

void CGOLevelResults::ShowCount(int count)
{
    // Counts beyond three digits are capped, so 1234 shows 999, while 57 shows the textures
    // "cf_0", "cf_5" and "cf_7".
    const int shown = std::clamp(count, 0, MaxShown);
    const int digits[3] = {shown / 100, shown / 10 % 10, shown % 10};
    const char* const names[3] = {"Counter.D0", "Counter.D1", "Counter.D2"};
    for (int i = 0; i < 3; ++i)
        if (CNode* digit = Part(names[i]))
            ActionSprites().SetTexture(digit, "cf_" + std::to_string(digits[i]));
}

void CGOLevelResults::StartCounting()
{
    // A repeated StartCounting message does nothing while a count is running.
    if (m_Counting)
        return;
    m_Counting = true;
    m_CountTime = 0.0f;
    // The looping sound is kept as a child so FinishCounting can destroy it.
    if ((m_CounterSound = ActionAudio().CreateLoopingSound("counter_loop", 1.0f)))
        AddChild(m_CounterSound);
    // A zero score has nothing to count, so the closing sequence starts at once and OnTick does no
    // counting.
    if (m_Score == 0)
        FinishCounting();
}

void CGOLevelResults::OnTick(float dt)
{
    if (!m_Counting)
        return;
    m_CountTime += dt;
    // The count grows linearly and reaches the score after CountTime. A score of 120 shows 60 at
    // 1.5 s and 120 from 3 s on; min keeps it from overshooting.
    const int count = std::min(m_Score, int(float(m_Score) / CountTime * m_CountTime));
    if (count != m_Count)
    {
        m_Count = count;
        ShowCount(count);
    }
    const CResultsScale scale(m_A, m_B);
    const int stars = scale.StarsFor(m_Count);
    // A tick that passes two thresholds lights both stars one by one, each with its own effect and
    // sound; m_StarsLit only grows.
    while (m_StarsLit < stars)
    {
        ++m_StarsLit;
        if (CNode* star = Part(("Star" + std::to_string(m_StarsLit)).c_str()))
        {
            star->Show(true);
            if (GActionManager)
                GActionManager->FX_Plum(star, 0.2f);
        }
        ActionAudio().PlaySound("triangle", -1.0f);
    }
    // Clearing m_Counting in FinishCounting stops further counting ticks.
    if (m_Count >= m_Score)
        FinishCounting();
}

void CGOLevelResults::FinishCounting()
{
    m_Counting = false;
    if (m_CounterSound)
    {
        m_CounterSound->Destroy();
        m_CounterSound = nullptr;
    }
    // A pause comes first, then the record badge and applause only for a new record, then the
    // score types.
    std::vector<std::string> lines = {"Wait:0.6"};
    if (m_NewRecord)
    {
        lines.push_back("Msg:NewRecord");
        lines.push_back("Sound:applause");
    }
    lines.push_back("Msg:ShowBonus");
    int shownTypes = 0;
    if (GGameData)
        for (short points : GGameData->m_Counters.m_ScoreTypeCounts)
            shownTypes += points != 0;
    // Waits one BonusSpacing per score type with nonzero points, plus 0.3 s, so the controls
    // follow the last bonus row; four types wait 2.7 s.
    lines.push_back("Wait:" + std::to_string(BonusSpacing * float(shownTypes) + 0.3f));
    lines.push_back("Msg:ShowControls");
    lines.push_back("Msg:SaveScores");
    if (GActionManager)
        GActionManager->AddQueue(lines, nullptr, this);
}

void CGOLevelResults::ShowBonus()
{
    if (!GGameData || !GWorld)
        return;
    int shown = 0;
    for (int type = 0; type < SLevelCounters::NumScoreTypes; ++type)
    {
        const int points = GGameData->m_Counters.m_ScoreTypeCounts[type];
        if (points == 0)
            continue;
        // Rows cycle through three heights, 2.6, 1.0 and -0.6 for the first, second and third
        // shown entry, then repeat; types 5 and up sit 0.5 lower.
        const float y = 2.6f - 1.6f * float(shown % 3) - (type >= 5 ? 0.5f : 0.0f);
        // Each shown entry appears one BonusSpacing after the one before it.
        const float delay = BonusSpacing * float(shown);
        CNode* number = CScorePopup::MakeNumber(points, 1.4f, m_RenderPasses);
        number->GetTransform()->SetPosition(Vector3(3.5f, y, 0.0f));
        AddChild(number);
        CScorePopup::RevealGlyphs(number, delay);
        std::vector<std::string> lines;
        if (const char* name = CScorePopup::EffectTemplate(type))
            if (CNode* effect = GWorld->CreateTemplateInstance(name, false))
            {
                effect->SetFlag(NF_NotSaveable);
                CTransform* transform = effect->GetTransform() ? effect->GetTransform() : effect->CreateTransform();
                transform->SetPosition(Vector3(0.0f, -0.45f, 0.0f));
                transform->SetScale(1.25f);
                effect->Show(false);
                number->AddChild(effect);
                // The type's effect stays hidden until the number's delay has passed, then shows
                // with it.
                lines = {"Wait:" + std::to_string(delay), "Show:" + CppActionManager::Handle(effect)};
            }
        // Rows are reused: an entry makes way for the one three places later.
        lines.push_back("Wait:" + std::to_string(delay + 3.0f * BonusSpacing));
        // With a spacing of 0.6, entry 0 appears at 0 s and fades at 1.8 s, the moment entry 3
        // appears on the same row.
        lines.push_back("Fade:" + CppActionManager::Handle(number) + ",1,0,0.2");
        if (GActionManager)
            GActionManager->AddQueue(lines, nullptr, number);
        ++shown;
    }
}

void CGOLevelResults::ShowControls()
{
    // Only the stars past m_StarsLit fade in, to 0.3 over 0.4 s; the lit stars stay as they are.
    for (int star = m_StarsLit + 1; star <= 3; ++star)
        if (CNode* node = Part(("Star" + std::to_string(star)).c_str()))
        {
            // Unlit stars come in dimmed: the player sees what was missed.
            node->Show(true);
            if (GActionManager)
                GActionManager->FX_Fade(node, 0.0f, 0.3f, 0.4f, nullptr);
        }
    // The buttons, the level title and the scoring link fade in fully over 0.4 s.
    for (const char* name : {"BackBtn", "Again", "Next", "NrLevel", "Scoring"})
        if (CNode* node = Part(name))
        {
            node->Show(true);
            if (GActionManager)
                GActionManager->FX_Fade(node, 0.0f, 1.0f, 0.4f, nullptr);
        }
}

int CGOLevelResults::NextLevelIndex() const
{
    return GGameData ? CLevelSequence::NextIndex(GGameData->GetLevelTable(), GGameData->m_CurrentLevelIndex) : -1;
}

void CGOLevelResults::LoadLevel(int index)
{
    // m_Leaving makes a second click during the wipe do nothing; without an action manager nothing
    // happens and m_Leaving stays false.
    if (m_Leaving || !GActionManager)
        return;
    m_Leaving = true;
    // A negative index keeps the current level, so it is replayed; MakeCurrent refuses an index
    // outside the table and leaves the current level in place.
    if (index >= 0)
        CLevelSequence::MakeCurrent(index);
    GActionManager->FX_ScreenTransition(0);
    // The queue waits out the wipe, then sends LoadLevelDone, which changes to the gameplay scene.
    GActionManager->AddQueue({"Wait:0.5", "Msg:LoadLevelDone"}, nullptr, GWorld ? GWorld->GetRootNode() : nullptr);
}

void CGOLevelResults::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "StartCounting")
        StartCounting();
    else if (message == "NewRecord")
    {
        if (CNode* record = Part("NewRecord"))
        {
            record->Show(true);
            record->ExecuteQuillScript("ON_INIT", nullptr, false);
        }
        ActionAudio().PlaySound("magic", -1.0f);
        // Each lit star pulses between scale 1 and 1.12 forever through the GoTo loop. Star n
        // starts 0.15 × n s in, so the stars ripple in turn.
        for (int star = 1; star <= m_StarsLit; ++star)
            if (CNode* node = Part(("Star" + std::to_string(star)).c_str()); node && GActionManager)
                GActionManager->AddQueue({"Wait:" + std::to_string(0.15f * float(star)), "Label:pulse",
                                          "Scale:" + CppActionManager::Handle(node) + ",1,1.12,0.4,true", "Wait:0.4",
                                          "Scale:" + CppActionManager::Handle(node) + ",1.12,1,0.4,true", "Wait:0.4",
                                          "GoTo:pulse"},
                                         nullptr, node);
    }
    else if (message == "ShowBonus")
        ShowBonus();
    else if (message == "ShowControls")
        ShowControls();
    else if (message == "SaveScores")
    {
        // m_SaveNeeded is cleared first, so the save and the leaderboard post happen once per
        // results scene; the leaderboard gets the game's total score, not this level's.
        if (m_SaveNeeded && GGameData)
        {
            m_SaveNeeded = false;
            GGameData->SaveProgress();
            if (GSocialGaming)
                GSocialGaming->PostLeaderboardResult(double(GGameData->GetTotalScore()), GGameData->m_LeaderboardId,
                                                     false);
        }
    }
    else if (message == "OnClickAgain")
        LoadLevel(GGameData ? GGameData->m_CurrentLevelIndex : -1);
    else if (message == "OnClickNext")
    {
        // After the last level, or without game data, the index is -1 and the end story follows in
        // place of a level.
        const int next = NextLevelIndex();
        if (next < 0)
            Send("OnEndStory");
        else
            LoadLevel(next);
    }
    else if (message == "LoadLevelDone")
    {
        if (GWorld)
            GWorld->ChangeScene("gameplay", true);
    }
    else if (message == "OnClickBack")
    {
        // Back to the level list the player came from, not the main buttons.
        if (GGameData)
            GGameData->m_MenuReturnScene = "menu_levels";
        if (GWorld)
            GWorld->ChangeScene("menu", true);
    }
    else if (message == "OnClickScoring")
    {
        // Opens the scoring explanation only once; its name lets a later click find it, so no
        // second one opens.
        if (GActionManager && GWorld && !GWorld->FindNodeByName("ScoringInfoScene"))
            if (CNode* info = GActionManager->FX_SubScene("scoring_info", 300, GWorld->GetRootNode()))
                info->m_Name = CName("ScoringInfoScene");
    }
    else if (message == "OnEndStory")
    {
        if (GGameData)
            GGameData->m_StoryPart = 4;
        if (GWorld)
            GWorld->ChangeScene("story_main", true);
    }
}
