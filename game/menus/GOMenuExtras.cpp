/*
 * Runs the extras sub menu: OnPlay binds the gift, review and back buttons under the parent node.
 * A gift click plays a sound and fades in the next tip from a fixed list; a review click plays the
 * "act" animation, or makes the button jump when it is not a motion sprite.
 */
#include "game/menus/GOMenuExtras.h"

#include "drawables/MotionSpriteNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"

VESK_IMPLEMENT_CLASS(CGOMenuExtras, CClass::CF_Placeable)

namespace
{
const char* const kGiftLines[] = {
    "A squirrel buries more nuts than it ever finds again.",
    "Hedgehogs love crumbs; owls keep an eye on the honey.",
    "A throw that bounces off a wall before it merges scores more.",
    "Feed an animal full with one throw for the biggest bonus.",
};
}

CGOMenuExtras::CGOMenuExtras() = default;

// Paths are resolved from the parent node, so without a parent every part is null.
CNode* CGOMenuExtras::Part(const std::string& path) const
{
    return GetParent() ? GetParent()->FindChildByPath(path) : nullptr;
}

void CGOMenuExtras::OnPlay()
{
    // Resetting the counter makes the first click after opening show the first tip.
    m_Gifts = 0;
    CNode* root = GetParent();
    m_Buttons.Bind(root, "Panel.Gift", "OnClickGift");
    m_Buttons.Bind(root, "Review", "OnClickReview", "boing");
    m_Buttons.Bind(root, "BackBtn", "OnClickBack");
}

void CGOMenuExtras::OnRelease()
{
    m_Buttons.Clear();
    CNode::OnRelease();
}

void CGOMenuExtras::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "OnClickGift")
    {
        ActionAudio().PlaySound("magic", -1.0f);
        if (CNode* text = Part("Panel.GiftText"))
        {
            // The counter wraps around the four tips, so the fifth click shows the first tip
            // again.
            ActionText().SetText(text, kGiftLines[m_Gifts++ % (sizeof(kGiftLines) / sizeof(kGiftLines[0]))]);
            text->Show(true);
            if (GActionManager)
                GActionManager->FX_Fade(text, 0.0f, 1.0f, 0.3f, nullptr);
        }
    }
    else if (message == "OnClickReview")
    {
        CNode* review = Part("Review");
        // A motion sprite plays "act"; any other node jumps by 24 over 0.4 seconds when the action
        // manager exists.
        if (auto* motion = Cast<CMotionSpriteNode>(review))
            motion->SetAnimation("act", 1);
        else if (review && GActionManager)
            GActionManager->FX_Jump(review, 24.0f, 0.4f);
    }
}
