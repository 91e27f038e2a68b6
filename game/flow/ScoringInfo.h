#pragma once
#include "scene/Node.h"

// The screen that explains scoring (scene "scoring_info", opened over the results or the settings):
// its "BackBtn" or Esc closes it. Main thread only.
class CGOScoringInfo : public CNode
{
    VESK_DECLARE_CLASS(CGOScoringInfo, CNode)
public:
    CGOScoringInfo();
    void InitClass(CPropertyBuilder& builder);

    void OnPlay() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;
    void Close();

private:
    bool m_Closing = false;
};
