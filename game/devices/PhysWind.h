#pragma once
#include "core/math/Vector2.h"
#include "scene/Node.h"

#include <vector>

class b2Body;
class b2Contact;

// A wind area: every dynamic body touching its body is pushed by "Force" at its centre of mass each
// tick. Its body is usually a sensor. Main thread only.
class CGOPhysWind : public CNode
{
    VESK_DECLARE_CLASS(CGOPhysWind, CNode)
public:
    CGOPhysWind();
    void InitClass(CPropertyBuilder& builder);

    void OnPlay() override;
    void OnTick(float dt) override;
    void OnRelease() override;
    void OnContact(bool begin, b2Contact* contact);

    size_t GetNumBlown() const { return m_Bodies.size(); }

    // --- Reflected ---
    Vector2 m_Force;

private:
    // One entry per touching fixture pair, so a body leaves only when its last contact ends.
    std::vector<b2Body*> m_Bodies;
    class CPhysicsBody2DNode* m_Body = nullptr;
};
