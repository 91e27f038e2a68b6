/*
 * Closes the scoring explanation on Esc or a "CloseScoringInfo" message by fading it out over 0.3
 * seconds; OnPlay clears the closing guard and enlarges the back button.
 */
#include "game/flow/ScoringInfo.h"

#include "logic/ActionManager.h"
#include "scene/SubSceneNode.h"

VESK_IMPLEMENT_CLASS(CGOScoringInfo, CClass::CF_Placeable)

CGOScoringInfo::CGOScoringInfo() = default;

void CGOScoringInfo::InitClass(CPropertyBuilder& builder) {}

void CGOScoringInfo::OnPlay()
{
    m_Closing = false;
    if (CNode* back = FindChildByName("BackBtn"))
        if (CTransform* transform = back->GetTransform())
            transform->SetScale(1.15f);
}

void CGOScoringInfo::Close()
{
    // m_Closing makes repeated Esc or close messages start only one fade; OnPlay resets it.
    if (m_Closing || !GActionManager)
        return;
    m_Closing = true;
    // Opened as a sub-scene: the whole sub-scene goes, else just this screen.
    CNode* holder = Cast<CSubSceneNode>(GetParent()) ? GetParent() : this;
    GActionManager->FX_WaitFadeAndDie(holder, 0.0f, 0.3f);
}

void CGOScoringInfo::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "OnEscKey" || message == "CloseScoringInfo")
        Close();
}
