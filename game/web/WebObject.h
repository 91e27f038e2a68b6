#pragma once
#include "core/Name.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "reflection/TypeName.h"
#include "scene/Node.h"

#include <string>
#include <vector>

class CGOWebLink;
class CPhysicsBody2DNode;
class CSpriteNode;
class CTextNode;

// Behaviour bits of a web object ("WBFlags"). Bit 1 is unused.
enum EWBFlags : unsigned char
{
    WBF_IsDraggable = 2,
    WBF_IsThrowable = 4,
    WBF_IsMergeable = 8,
    WBF_IsDestroyable = 16, // thrown, it knocks web objects and shatters like a stone
};
VESK_DECLARE_ENUM(EWBFlags)

// One piece of food hanging in the web. Its first child is the physics body; the body's first child is
// the sprite whose texture names the food kind ("rowan", "honey_2", "knot"). The controller prepares it
// when it collects the level, drags it, and throws clones of it; the links that start here are owned
// in "Links" (every strand is stored at both ends, see CGOWebLink). Main thread only.
class CGOWebObject : public CNode
{
    VESK_DECLARE_CLASS(CGOWebObject, CNode)
public:
    enum EMotionState : unsigned char
    {
        MS_Resting = 0,
        MS_Held = 1,     // a linked neighbour is being dragged
        MS_Released = 2, // swinging freely on its strands
        MS_Returning = 3,
    };
    enum ERemoveEffect : unsigned char
    {
        RE_None = 0,
        RE_Puff = 1,
        RE_FadeAndShrink = 2,
        RE_StonePuff = 3,
        RE_FadeOut = 4,
        RE_EatenCrumbs = 5,
    };

    // How long the effects of the removals and of undo play, seconds.
    static constexpr float PuffLifetime = 1.5f;
    static constexpr float CrumbsLifetime = 0.3f;
    static constexpr float FadeOutTime = 0.1f;

    // A detached instance of the template at `at`, set to play for `lifetime` seconds and then destroy
    // itself; the caller adds it where it belongs. Null (nothing shown) without the template.
    static CNode* SpawnEffect(const std::string& templateName, const Vector3& at, float lifetime);
    // A particle effect emits for `lifetime` and goes when its particles have; any other node goes then.
    static void SelfDestroyAfter(CNode* effect, float lifetime);

    CGOWebObject();
    ~CGOWebObject() override;
    void InitClass(CPropertyBuilder& builder);

    // --- Node ---
    void OnInitialize() override;
    // Releases every link, and every other object's link to this one (one-sided pairs of level files
    // included), so no strand ever points at a released object, whatever order a tree goes in.
    void OnRelease() override;

    // --- Game operations (special objects override them) ---
    virtual void StoreUndoState();
    // Back to the stored copies; a puff shows where anything changed.
    virtual void RestoreUndoState();
    // A thrown object touched this one: merge, or destroy the thrown one. False leaves the flight going.
    virtual bool OnHitByThrown(CGOWebObject* thrown);
    // The piece left behind after its copy was thrown.
    virtual void TurnIntoKnot(CGOWebObject* thrownCopy);
    // Leaves the level with an effect (ERemoveEffect); `position` places the eaten crumbs.
    virtual void Remove(unsigned char effect, const Vector3* position);
    // A detached deep copy (links included; the thrower releases them).
    virtual CGOWebObject* Clone();

    // The controller's preparation when it collects the level: rest position, kind from the sprite,
    // floating body with the standard radius.
    void PrepareForLevel();
    // Amount with its picture: "kind", "kind_2", "kind_3" (also above 3, with the number as text).
    void SetAmount(unsigned char amount);
    unsigned char GetAmount() const { return m_Amount; }
    // This object absorbs a thrown one of the same kind (amounts, streak, points).
    void Merge(CGOWebObject* thrown);

    // --- Links ---
    // Takes ownership of `link` (whose object A must be this one).
    void AddLink(CGOWebLink* link);
    // Releases the link and drops it from "Links"; false when it is not one of ours.
    bool RemoveLink(CGOWebLink* link);
    // Our link whose object B is `other`, or null.
    CGOWebLink* FindLinkTo(const CGOWebObject* other) const;
    // Releases every link of ours without touching partners (a clone's links point elsewhere).
    void DropLinksQuietly();
    const std::vector<CGOWebLink*>& GetLinks() const { return m_Links; }

    // --- Parts ---
    CPhysicsBody2DNode* GetBody() const { return m_Body; }
    // The body's first child when it is a sprite, else null.
    CSpriteNode* GetSprite() const;
    // The sprite's texture name ("" without a sprite).
    std::string GetSpriteTexture() const;
    Vector3 GetBodyPosition() const;
    bool HasWBFlag(unsigned char flag) const { return (m_WBFlags & flag) != 0; }
    void SetWBFlags(unsigned char flags) { m_WBFlags = flags; }
    unsigned char GetWBFlags() const { return m_WBFlags; }
    bool IsKnotOrNail() const;
    CTextNode* GetAmountText() const { return m_AmountText; }

    // --- Reflected ---
    unsigned char m_WBFlags = WBF_IsDraggable | WBF_IsThrowable | WBF_IsMergeable;
    std::vector<CGOWebLink*> m_Links;

    // --- Run time (the controller drives these) ---
    Vector3 m_RestPosition;
    CPhysicsBody2DNode* m_Body = nullptr;
    unsigned char m_MotionState = MS_Resting;
    float m_MotionStateTime = 0.0f;
    float m_TargetRotation = 0.0f; // degrees; 0 = none
    Vector2 m_ImpactVelocity;
    CName m_Kind;
    unsigned char m_Amount = 1;

private:
    // The body, also before initialization (editor operations on a level being built).
    CPhysicsBody2DNode* FindBody() const;
    // Shows `texture` on the sprite (no sprite: nothing to show).
    void ShowTexture(const std::string& texture);
    void DetachEffectsAndDestroy();

    struct SUndo
    {
        unsigned char m_Amount = 1;
        CName m_Kind;
        unsigned char m_Flags = 0;
        bool m_Visible = true;
        std::string m_Texture;
        bool m_Stored = false;
    } m_Undo;
    bool m_ChangedSinceStore = false;
    CTextNode* m_AmountText = nullptr;
};
