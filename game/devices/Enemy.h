#pragma once
#include "game/devices/Mover.h"

class b2Contact;
class CMotionSpriteNode;

// A moving creature that snatches the flying copy out of the air and eats it. Its motion sprite (the
// first child of its body) idles, blinks now and then, and eats then licks after a catch. Main thread only.
class CGOEnemy : public CGOMover
{
    VESK_DECLARE_CLASS(CGOEnemy, CGOMover)
public:
    void OnPlay() override;
    void OnRelease() override;
    void OnContact(bool begin, b2Contact* contact);

    CMotionSpriteNode* GetMotionSprite() const { return m_Motion; }

private:
    void OnAnimationFinished(CNode* node, unsigned char event, void* payload);

    CMotionSpriteNode* m_Motion = nullptr;
    CNode* m_Sprite = nullptr;
};
