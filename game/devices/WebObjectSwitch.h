#pragma once
#include "game/web/WebObject.h"

#include <string>

class CMotionSpriteNode;
class CTextNode;

// A switch hit by thrown food: red (off) turns green and runs the node's "ON_SWITCH_ON" script section;
// with a "Timer" it counts back on its "TimeBack.Label" and turns red again ("ON_SWITCH_OFF"). The copy
// flies on. Its state is the motion sprite's animation: any name with "red" in it is off. Main thread only.
class CGOWebObjectSwitch : public CGOWebObject
{
    VESK_DECLARE_CLASS(CGOWebObjectSwitch, CGOWebObject)
public:
    CGOWebObjectSwitch();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnPlay() override;
    void OnTick(float dt) override;
    void OnRelease() override;
    void StoreUndoState() override;
    void RestoreUndoState() override;
    bool OnHitByThrown(CGOWebObject* thrown) override;

    bool IsOn() const;
    float GetRemaining() const { return m_Remaining; }
    CTextNode* GetLabel() const { return m_Label; }

    // --- Reflected ---
    float m_Timer = 0.0f;
    bool m_OneWay = true;

private:
    void OnAnimationFinished(CNode* node, unsigned char event, void* payload);
    void TurnOff();
    void ShowSeconds(int seconds);
    void FadeLabel(float from, float to);
    std::string CurrentAnimation() const;

    CMotionSpriteNode* m_Motion = nullptr;
    CTextNode* m_Label = nullptr;
    float m_Remaining = 0.0f;
    int m_LastShown = 0;
    std::string m_UndoAnimation;
};
