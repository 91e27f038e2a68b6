#pragma once
#include "scene/Node.h"

class b2Contact;

// A physical switch placed in levels: it reports its body's contacts and keeps its settings for the
// level data; it has no behaviour of its own. Main thread only.
class CGOPhysSwitch : public CNode
{
    VESK_DECLARE_CLASS(CGOPhysSwitch, CNode)
public:
    void InitClass(CPropertyBuilder& builder);
    void OnPlay() override;
    void OnContact(bool begin, b2Contact* contact) {}

    // --- Reflected ---
    bool m_OneWay = true;
    float m_AutoSwitchOffTimeOut = 0.0f;
    CNode* m_TimerTextNode = nullptr;
};
