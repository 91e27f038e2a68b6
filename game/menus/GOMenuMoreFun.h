#pragma once
#include "game/menus/MenuButtons.h"
#include "scene/Node.h"

// "More fun" (scene "menu_morefun"): picture cards of the game's own tricks ("yumbits_01" …) shown one
// after another every three seconds in "BodyPromo.Promo", with a caption each; the arrows change the
// card at once. Nothing here leaves the game. Main thread only.
class CGOMenuMoreFun : public CNode
{
    VESK_DECLARE_CLASS(CGOMenuMoreFun, CNode)
public:
    static constexpr int NumCards = 3;
    static constexpr float CardSeconds = 3.0f;

    CGOMenuMoreFun();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;
    void ShowCard(int card);
    int GetCard() const { return m_Card; }

private:
    CNode* Part(const std::string& path) const;
    void QueueNext();

    CMenuButtons m_Buttons;
    int m_Card = 0;
};
