#pragma once
#include "scene/Node.h"

// The title (scene "start"): the "Logo" motion sprite plays "idle" then "start" to the "logo" track,
// grows slowly, and the "Cover" fades in over it before the menu loads. A click anywhere ("Skip") or Esc
// fades the cover in at once and goes to the menu. Main thread only.
class CGOGameStart : public CNode
{
    VESK_DECLARE_CLASS(CGOGameStart, CNode)
public:
    CGOGameStart();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;
    void Skip();

private:
    void OnSkipInput(CNode* input, unsigned char event, void* payload);

    CNode* m_SkipInput = nullptr;
    bool m_Leaving = false;
};
