#pragma once
#include "scene/Node.h"

#include <string>

// The in-level panel of the "gameplay" scene: level score, aim-help beams, the bonus counter the
// points fly to, and the undo, restart and options buttons (their areas send the messages; the panel
// keeps the numbers and the undo button's state). Registers the actions "AddBonusPoints" and "AddAims".
// Its pieces are children found by name: "Score", "Bonus", "BonusFlash", "Plus", "AimFlash",
// "Undo", "Reset" and "AimBack.Aim". Main thread only.
class CGOGamePanel : public CNode
{
    VESK_DECLARE_CLASS(CGOGamePanel, CNode)
public:
    CGOGamePanel();
    void InitClass(CPropertyBuilder& builder);
    static CGOGamePanel* GetCurrent();

    void OnInitialize() override;
    void OnRelease() override;
    void OnPlay() override;
    void OnTick(float dt) override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    // Points that reached the panel: the counter grows; bigger amounts flash.
    void AddBonusPoints(unsigned points);
    // Bonus-level food turned into beams.
    void AddAims(unsigned count);
    // Undo is offered while the game state has a throw to take back.
    void UpdateResetUndo();
    void UpdateAimPanel();

    int GetBonusCount() const { return m_BonusCount; }

private:
    CNode* Part(const char* path) const;
    void SetText(const char* path, const std::string& text);

    int m_BonusCount = 0;
    int m_ShownScore = -1;
};
