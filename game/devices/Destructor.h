#pragma once
#include "scene/Node.h"

class b2Contact;

// A breakable obstacle placed in levels: it reports its body's contacts and keeps its "Resistance" for
// the level data; it has no behaviour of its own. Main thread only.
class CGODestructor : public CNode
{
    VESK_DECLARE_CLASS(CGODestructor, CNode)
public:
    void InitClass(CPropertyBuilder& builder);
    void OnPlay() override;
    void OnContact(bool begin, b2Contact* contact) {}

    // --- Reflected ---
    unsigned char m_Resistance = 2;
};
