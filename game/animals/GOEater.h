#pragma once
#include "core/Name.h"
#include "game/web/WebEater.h"
#include "scene/Node.h"

#include <string>

class CMotionSpriteNode;
class CPhysicsBody2DNode;
class CTextNode;

// A hungry animal of the level: it wants "Amount" portions of one food kind ("FoodType") and shows
// what is left on its optional label ("TextNode"). Its first motion sprite plays the animal (the motion
// resource names it: "squirrel", "hedgehog", "owl", "bear"), its first physics body's sensor is the
// mouth, and its child "Mouth" is where crumbs fly. The controller starts reactions (sniff, hungry, eat,
// sad, cry); the animal carries each on through the end of the animation before it. Main thread only.
class CGOEater : public CNode, public IWebEater
{
    VESK_DECLARE_CLASS(CGOEater, CNode)
public:
    // Effects shrink on animals drawn at the small size.
    static constexpr float SmallEffectScale = 0.8f;
    static constexpr float SmallSize = 0.007f;
    static constexpr float SmallBearSize = 0.006f;
    // Loops of the end states (fed: jump, failed: cry); long enough to last the level's end.
    static constexpr unsigned char EndStateLoops = 250;

    CGOEater();
    void InitClass(CPropertyBuilder& builder);

    // --- Node ---
    // The start amount, the motion sprite and the body.
    void OnInitialize() override;
    // The label shows the amount; the animation chain starts listening.
    void OnPlay() override;
    void OnRelease() override;

    // --- IWebEater ---
    CName GetFoodType() const override { return m_FoodType; }
    int GetRemainingAmount() const override { return m_Amount; }
    // Kept within 0..255 (the amount is a byte).
    void SetRemainingAmount(int amount) override;
    int GetStartAmount() const override { return m_StartAmount; }
    CMotionSpriteNode* GetMotionSprite() const override { return m_Sprite; }
    CTextNode* GetLabel() const override { return m_TextNode; }
    float GetEffectScale() const override;
    Vector3 EffectPosition(const std::string& name) const override;
    void StoreUndoState() override;
    // Amount, visibility and a calm idle back; a puff where anything changed.
    void RestoreUndoState() override;

    // The motion resource's name ("" without a sprite).
    std::string GetAnimal() const;
    CPhysicsBody2DNode* GetBody() const { return m_Body; }
    // The current animation ("" without a sprite).
    std::string GetAnimation() const;
    // The label shows the amount ("%d").
    void UpdateLabel();

    // --- Reflected ---
    unsigned char m_Amount = 5;
    CName m_FoodType = CName("walnut");
    CTextNode* m_TextNode = nullptr;

private:
    void FindParts();
    // Node event 4 of the motion sprite: the next animation of the chain.
    void OnAnimationFinished(CNode* node, unsigned char event, void* payload);
    // True when `node` is still in this animal's subtree (not released on its own).
    bool OwnsDescendant(const CNode* node) const;

    unsigned char m_StartAmount = 5;
    CMotionSpriteNode* m_Sprite = nullptr;
    CPhysicsBody2DNode* m_Body = nullptr;
    unsigned char m_UndoAmount = 5;
    bool m_UndoVisible = true;
    bool m_UndoStored = false;
};
