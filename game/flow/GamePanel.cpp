/*
 * Keeps the gameplay panel's labels in step with the game data. OnPlay and "AfterRestartLevel"
 * reset the bonus counter, OnTick rewrites the score only when it changes, and messages refresh
 * the aim and undo pieces. A file-level pointer to the last initialized panel lets the registered
 * actions "AddBonusPoints" and "AddAims" reach it.
 */
#include "game/flow/GamePanel.h"

#include "core/Check.h"
#include "game/progress/GameData.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "logic/ArgsParser.h"
#include "scene/Game.h"
#include "scene/World.h"

#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOGamePanel, CClass::CF_Placeable)

namespace
{
// Set in OnInitialize and cleared in OnRelease only by the panel it points to, so releasing an
// older panel leaves a newer one reachable.
CGOGamePanel* s_Current = nullptr;

std::string Format(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Does its work while the action is being created and returns no action object. A missing or
// unparsable count is logged and nothing is added, and with no current panel the points are
// dropped.
LogicAction* CreateAddBonusPoints(const char* text)
{
    ArgsParser args(text);
    const unsigned points = args.GetUInt(0);
    if (args.Failed() || args.GetNumArgs() < 1)
        VeskLog(LOG_General, "AddBonusPoints: expected the points, got \"%s\"", text ? text : "");
    else if (CGOGamePanel* panel = CGOGamePanel::GetCurrent())
        panel->AddBonusPoints(points);
    return nullptr;
}

// Same pattern as CreateAddBonusPoints, for the beam count.
LogicAction* CreateAddAims(const char* text)
{
    ArgsParser args(text);
    const unsigned count = args.GetUInt(0);
    if (args.Failed() || args.GetNumArgs() < 1)
        VeskLog(LOG_General, "AddAims: expected the count, got \"%s\"", text ? text : "");
    else if (CGOGamePanel* panel = CGOGamePanel::GetCurrent())
        panel->AddAims(count);
    return nullptr;
}
}

CGOGamePanel::CGOGamePanel() = default;

void CGOGamePanel::InitClass(CPropertyBuilder& builder)
{
    CppActionManager::RegisterAction("AddBonusPoints", &CreateAddBonusPoints);
    CppActionManager::RegisterAction("AddAims", &CreateAddAims);
}

CGOGamePanel* CGOGamePanel::GetCurrent()
{
    return s_Current;
}

void CGOGamePanel::OnInitialize()
{
    CNode::OnInitialize();
    s_Current = this;
    SetTickable(true);
}

void CGOGamePanel::OnRelease()
{
    if (s_Current == this)
        s_Current = nullptr;
    CNode::OnRelease();
}

void CGOGamePanel::OnPlay()
{
    m_BonusCount = 0;
    // -1 makes the next tick rewrite the score label, including for a score of 0.
    m_ShownScore = -1;
    SetText("Bonus", Format("%04d", 0));
    // The flashes and the "+" label start hidden; the add methods show them.
    for (const char* flash : {"BonusFlash", "AimFlash", "Plus"})
        if (CNode* node = Part(flash))
            node->Show(false);
    UpdateAimPanel();
    UpdateResetUndo();
}

void CGOGamePanel::OnTick(float dt)
{
    // The score changes from many places (awards, undo, restart); the label follows it.
    const int score = GGameData ? GGameData->m_Counters.m_LevelScore : 0;
    if (score != m_ShownScore)
    {
        m_ShownScore = score;
        SetText("Score", Format("%04d", score));
    }
}

CNode* CGOGamePanel::Part(const char* path) const
{
    return FindChildByPath(path);
}

void CGOGamePanel::SetText(const char* path, const std::string& text)
{
    if (CNode* node = Part(path))
        ActionText().SetText(node, text);
}

void CGOGamePanel::AddBonusPoints(unsigned points)
{
    // The format pads to four digits: 42 shows "0042", and larger counts print in full.
    m_BonusCount += int(points);
    SetText("Bonus", Format("%04d", m_BonusCount));
    CNode* label = Part("Bonus");
    // Amounts above 5 get the short 0.05 pulse plus a white tint on the flash; smaller ones get a
    // 0.2 pulse only.
    if (points > 5)
    {
        if (label && GActionManager)
            GActionManager->FX_Plum(label, 0.05f);
        if (CNode* flash = Part("BonusFlash"); flash && GActionManager)
        {
            flash->Show(true);
            GActionManager->AddQueue({"Tint:" + CppActionManager::Handle(flash) + ",255,255,255,200,0.2"}, flash,
                                     nullptr);
        }
    }
    else if (label && GActionManager)
        GActionManager->FX_Plum(label, 0.2f);
    ActionAudio().PlaySound("bonus", 0.6f);
}

void CGOGamePanel::AddAims(unsigned count)
{
    // Without game data the label shows just this count instead of the running total.
    if (GGameData)
        GGameData->m_CollectedBeams += int(count);
    const int collected = GGameData ? GGameData->m_CollectedBeams : int(count);
    if (CNode* plus = Part("Plus"))
    {
        plus->Show(true);
        // Shows the total collected so far, not the increment: 3 collected and then AddAims(2)
        // shows "+05".
        ActionText().SetText(plus, Format("+%02d", collected));
        if (GActionManager)
            GActionManager->FX_Plum(plus, 0.25f);
    }
    if (CNode* flash = Part("AimFlash"); flash && GActionManager)
    {
        flash->Show(true);
        GActionManager->FX_Plum(flash, 0.2f);
        GActionManager->AddQueue({"Tint:" + CppActionManager::Handle(flash) + ",255,255,255,150,0.2"}, flash,
                                 nullptr);
    }
    ActionAudio().PlaySound("bonus", 0.6f);
}

void CGOGamePanel::UpdateResetUndo()
{
    // Unavailable undo is dimmed to 0.35, and its area, which sends the message, is hidden.
    const bool available = GGameData && GGameData->m_UndoAvailable;
    if (CNode* undo = Part("Undo"))
        undo->SetTransparency(available ? 1.0f : 0.35f);
    if (CNode* area = Part("Undo.Area"))
        area->Show(available);
}

void CGOGamePanel::UpdateAimPanel()
{
    SetText("AimBack.Aim", Format("%02d", GGameData ? int(GGameData->m_Counters.m_Beams) : 0));
    // Dimmed to 0.6 while aim help is off or there is no game data.
    if (CNode* back = Part("AimBack"))
        back->SetTransparency(GGameData && GGameData->m_AimHelp ? 1.0f : 0.6f);
}

void CGOGamePanel::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "UpdateResetUndo")
        UpdateResetUndo();
    else if (message == "UpdateAimPanel" || message == "AfterRestartLevel")
    {
        UpdateAimPanel();
        if (message == "AfterRestartLevel")
        {
            // The score label is not reset here; OnTick catches it up on the next tick.
            m_BonusCount = 0;
            SetText("Bonus", Format("%04d", 0));
            UpdateResetUndo();
        }
    }
    else if (message == "ToggleAimHelp")
    {
        if (GGameData)
            GGameData->m_AimHelp = !GGameData->m_AimHelp;
        ActionAudio().PlaySound("boing", -1.0f);
        UpdateAimPanel();
    }
    else if (message == "BackToMenu")
    {
        // LoadMenu goes out before the scene change.
        if (GGame)
            GGame->SendGlobalMessage("LoadMenu", 0);
        if (GWorld)
            GWorld->ChangeScene("menu", true);
    }
    else if (message == "OnPauseGame" || message == "OnResumeGame")
        Pause(message == "OnPauseGame", true);
}
