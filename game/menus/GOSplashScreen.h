#pragma once
#include "scene/Node.h"

// The maker's splash (scene "splash_zeq"), the first thing the game shows: "Splash" fades in, stays two
// seconds and fades out, then the title scene "start" follows. A click anywhere ("Skip", a screen-wide
// input area) or Esc cuts it short. Main thread only.
class CGOSplashScreen : public CNode
{
    VESK_DECLARE_CLASS(CGOSplashScreen, CNode)
public:
    CGOSplashScreen();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;
    // Fades the splash away and moves on; only the first call counts.
    void Skip();

private:
    void OnSkipInput(CNode* input, unsigned char event, void* payload);
    CNode* Splash() const;

    CNode* m_SkipInput = nullptr;
    bool m_Leaving = false;
};
