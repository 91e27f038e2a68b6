#pragma once
#include "game/flow/Countdown.h"
#include "scene/Node.h"

// A countdown label: the bonus level's remaining time as "m:ss" in the text node "Label", with the
// countdown sounds. Main thread only.
class CGOTimeVisualizer : public CNode
{
    VESK_DECLARE_CLASS(CGOTimeVisualizer, CNode)
public:
    CGOTimeVisualizer();
    void InitClass(CPropertyBuilder& builder);

    void OnInitialize() override;
    void OnTick(float dt) override;
    void OnRelease() override;

    static std::string Format(float remaining);
    // The time to show; the running level's countdown unless a test sets one.
    static float RemainingTime();

    CNode* m_Label = nullptr;

private:
    CCountdown m_Countdown;
    std::string m_Shown;
};
