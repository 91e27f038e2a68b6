#pragma once
#include "scene/Node.h"

#include <string>

class b2Contact;
class CMotionSpriteNode;
class CPhysicsBody2DNode;
class CTextNode;

// The target of the final bonus level: a spider hanging from a joint (its first child is the body
// "Body", holding the joint "Joint" and the spider's motion sprite). Every hit costs it one point of
// energy, shown as a row of "+" on the sibling text "Energy"; at zero it drops, the level ends and the
// siblings "FinalText", "Final" and "Again" tell how it went. Main thread only; hits arrive inside the
// physics step and only change node state and queue actions.
class CGOSpider : public CNode
{
    VESK_DECLARE_CLASS(CGOSpider, CNode)
public:
    static constexpr unsigned char StartEnergy = 8;
    static constexpr int DefeatPoints = 10000;

    CGOSpider();
    void InitClass(CPropertyBuilder& builder) {}

    // --- Node ---
    void OnPlay() override;
    void OnTick(float dt) override {}
    // "KillSpider": it falls. "BonusLevelFinished": the final texts and buttons.
    void OnGlobalMessage(const std::string& message, unsigned int value) override;
    void OnRelease() override;

    // The body's contacts: each one that begins is a hit.
    void OnContact(bool begin, b2Contact* contact);
    void Hit();

    unsigned char GetEnergy() const { return m_Energy; }
    // One "+" per point of energy.
    static std::string EnergyText(unsigned char energy);

private:
    // The sibling named `name` (a path below the spider's parent).
    CNode* Sibling(const std::string& path) const;
    // A button's input area: a cooldown, a click sound, a small bounce of the button, then `message`.
    void ConnectButton(const std::string& inputPath, void (CGOSpider::*handler)(CNode*, unsigned char, void*));
    void OnAgain(CNode* input, unsigned char event, void* payload);
    void OnNext(CNode* input, unsigned char event, void* payload);
    void PressButton(CNode* input, const std::string& message);
    void Fall();
    void ShowResult();

    CPhysicsBody2DNode* m_Body = nullptr;
    CMotionSpriteNode* m_Sprite = nullptr;
    CTextNode* m_EnergyText = nullptr;
    unsigned char m_Energy = StartEnergy;
};
