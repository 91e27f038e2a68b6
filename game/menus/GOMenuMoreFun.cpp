/*
 * Cycles a fixed set of picture cards with captions; each card moves on after a queued
 * three-second wait or an arrow click. ShowCard sets the texture and caption and restarts the
 * wait, whose ChangeScreen message comes back through OnGlobalMessage as the next card.
 */
#include "game/menus/GOMenuMoreFun.h"

#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"

#include <cstdio>

VESK_IMPLEMENT_CLASS(CGOMenuMoreFun, CClass::CF_Placeable)

namespace
{
const char* const kCaptions[CGOMenuMoreFun::NumCards] = {
    "Pull a piece back and let go: the copy flies the other way.",
    "Food of one kind merges into bigger helpings.",
    "Bounce a throw off the bark to reach a hidden mouth.",
};
}

CGOMenuMoreFun::CGOMenuMoreFun() = default;

CNode* CGOMenuMoreFun::Part(const std::string& path) const
{
    return GetParent() ? GetParent()->FindChildByPath(path) : nullptr;
}

void CGOMenuMoreFun::OnPlay()
{
    CNode* root = GetParent();
    // Both arrows use the same click sound; OnClickBack is not handled in this class.
    m_Buttons.Bind(root, "PrevCard", "OnPrevCard", "cover_next");
    m_Buttons.Bind(root, "NextCard", "OnNextCard", "cover_next");
    m_Buttons.Bind(root, "BackBtn", "OnClickBack");
    ShowCard(0);
}

void CGOMenuMoreFun::OnRelease()
{
    m_Buttons.Clear();
    CNode::OnRelease();
}

void CGOMenuMoreFun::ShowCard(int card)
{
    // Wraps both ways with three cards: -1 becomes 2 and 3 becomes 0. Card 2 shows the texture
    // "yumbits_03".
    m_Card = (card % NumCards + NumCards) % NumCards;
    char texture[32];
    std::snprintf(texture, sizeof(texture), "yumbits_%02d", m_Card + 1);
    if (CNode* promo = Part("BodyPromo.Promo"))
    {
        ActionSprites().SetTexture(promo, texture);
        if (GActionManager)
            GActionManager->FX_Fade(promo, 0.0f, 1.0f, 0.5f, nullptr);
    }
    if (CNode* caption = Part("BodyPromo.Caption"))
        ActionText().SetText(caption, kCaptions[m_Card]);
    QueueNext();
}

void CGOMenuMoreFun::QueueNext()
{
    // One pending change at a time: a click restarts the wait.
    RemoveActions();
    if (GActionManager)
        GActionManager->AddQueue({"Wait:3.0", "Msg:ChangeScreen"}, this, nullptr);
}

void CGOMenuMoreFun::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "ChangeScreen" || message == "OnNextCard")
        ShowCard(m_Card + 1);
    else if (message == "OnPrevCard")
        ShowCard(m_Card - 1);
}
