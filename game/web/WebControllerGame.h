#pragma once
#include "core/Name.h"
#include "core/math/Vector2.h"
#include "game/web/WebController.h"

#include <vector>

class b2Body;
class b2Contact;
class CPhysicsBody2DNode;
class IWebEater;
class CSpriteNode;

// The rules of play over the base controller: pulling food back arms a throw (an arrow shows it), the
// release throws a copy against the pull, the flying copy merges into food of its kind, puffs on other
// food, shatters as a stone and counts bounces off walls; the level fails when no throwable food is
// left. Main thread only; the contact rules run inside the physics step and only change node state.
class CGOWebControllerGame : public CGOWebController
{
    VESK_DECLARE_CLASS(CGOWebControllerGame, CGOWebController)
public:
    static constexpr float ArmDistance = 0.35f;   // a pull beyond this throws on release
    static constexpr float ThrowFactor = 10.0f;   // throw speed per unit of pull
    static constexpr float ContactGrace = 0.05f;  // seconds after a throw in which contacts (its own knot) are ignored
    static constexpr float FlightLimit = 3.0f;    // seconds before a copy counts as lost
    static constexpr float StuckCheckPeriod = 0.25f;
    static constexpr float BounceMergeTime = 0.05f; // contacts with one body this close count as one bounce

    static constexpr float AimLength = 20.0f;
    static constexpr float AimSideOffset = 0.25f; // the copy's radius: the side rays trace its edges
    static constexpr float AimLineStart = 0.3f;   // the line begins this far along the throw from the food
    // The level whose aim line is free (its tutorial teaches aiming).
    static constexpr int FreeAimLevelIndex = 8;
    static constexpr float StoneShardsLifetime = 0.1f;
    static constexpr float StoneImpulseFactor = 0.35f;
    // The level camera: in front of the play plane, a little off centre to leave room for the panel.
    static constexpr float CameraX = -0.4f;
    static constexpr float CameraDistance = 13.0f;

    // Where a throw from the held piece would first hit: the nearest hit of three rays from its rest
    // position along the throw (centre and both edges), knots and nails ignored as the copy ignores them.
    struct SAimHit
    {
        bool m_Hit = false;
        Vector2 m_Direction;  // unit throw direction
        Vector2 m_Point;      // on the centre line: rest position + direction * length * fraction
        Vector2 m_Normal;
        float m_Fraction = 1.0f;
        Vector2 m_Reflected;  // the direction after a bounce
        CNode* m_Owner = nullptr;
        bool m_Bounces = false; // a wall: the copy would bounce off it (no web object, not a destroyable copy)
    };
    SAimHit ComputeAim() const;
    // Shows the aim-help nodes of the gameplay screen ("AimLine", "AimLineReflection", "AimCollider")
    // for the current pull: the line up to the first hit, then the bounce or the collider there.
    void UpdateAimLine();
    // The aim line is offered for this throw: aim help on, no bonus level, charges left or the free level.
    static bool AimHelpOffered();

    CGOWebControllerGame();
    void InitClass(CPropertyBuilder& builder);

    // --- Node ---
    void OnPostLoad() override;
    void OnRelease() override;
    void OnTick(float dt) override;
    // "Undo" takes the level back to before the last throw.
    void OnGlobalMessage(const std::string& message, unsigned int value) override;
    // The bonus level's end, a moment after its countdown ran out.
    void OnTimer(unsigned short id) override;

    // --- Grab operations ---
    void OnGrab(CGOWebObject* object) override;
    void OnDrag() override;
    void OnLetGo() override;

    void ForgetWebObject(CGOWebObject* object) override;

    // The state before a throw, taken as it starts (the throw already counted).
    void StoreUndoSnapshot();
    // Back to the snapshot: counters, amounts, pictures and flags, every piece at rest at home.
    void Undo();

    // The copy's contact rules (begin contacts only).
    void OnFlyingContact(bool begin, b2Contact* contact);

    CGOWebObject* GetFlying() const { return m_Flying; }
    const Vector2& GetThrowVelocity() const { return m_ThrowVelocity; }
    CSpriteNode* GetArrow() const { return m_Arrow; }
    const CName& GetLastGrabbedKind() const { return m_LastGrabbedKind; }
    // Seconds left of a bonus level's countdown (it starts with the first grab).
    float GetRemainingTime() const { return m_RemainingTime; }
    // Set by a failure (no throwable food left) or a win; ends input and the stuck check.
    bool IsFinished() const { return m_Finished; }
    bool HasFailed() const { return m_Failed; }
    // Set when every animal has eaten its fill.
    bool HasWon() const { return m_Won; }
    // The level ends without a win or a failure (a defeated spider); input and the stuck check stop.
    void FinishGameplay() { m_Finished = true; }
    const std::vector<IWebEater*>& GetEaters() const { return m_Eaters; }
    // The amounts of the throwable, mergeable food among the siblings.
    int ThrowableFoodLeft() const;

    // --- Used by the devices ---
    // A copy of `source` becomes the flying copy with `velocity`, as if thrown (the source stays as it
    // is). Null while another copy flies or when the source cannot be copied.
    CGOWebObject* LaunchCopy(CGOWebObject* source, const Vector2& velocity);
    // A device dealt with the flying copy itself: the flight ends.
    void ForgetFlying();

    // --- Reflected ---
    float m_TimeOut = 0.0f;

private:
    CGOWebObject* CreateFlyingCopy(CGOWebObject* held, const Vector2& velocity);
    // Places the world's default camera for the level.
    void PlaceCamera();
    // The copy is out of the level camera's view.
    bool IsOutOfView(const Vector3& position) const;
    // The stone shatters on what it touched: shards, a knock on the other body, gone.
    void ShatterStone(CGOWebObject* stone, b2Body* other, const Vector2& velocity);
    // Toggles the copy's solid shape so the contact that ended the flight starts afresh.
    static void ResetContacts(CGOWebObject* copy);
    static void ShowAimNodes(bool line, bool reflection, bool collider);
    // The copy is gone or stopped: the flight ends.
    void EndFlight();
    void UpdateFlight(float dt);
    void CheckStuck(float dt);
    // The copy reached an animal's mouth.
    void Feed(IWebEater* eater, CGOWebObject* copy);

    // --- Animals ---
    // Food of `kind` was grabbed: the animals that eat it sniff (and look hungry when the kind is new).
    void AnimalsOnGrab(const CName& kind);
    // Food of `kind` was let go: on a throw its animals turn hungry unless it was aimed at food of
    // their kind; otherwise they calm down.
    void AnimalsOnLetGo(const CName& kind, bool thrown, const CGOWebObject* aimedAt);
    // Once after each throw, when the copy is gone: a miss makes the waiting animals sad, a merge calms them.
    void AnimalsAfterThrow();
    // The level failed: every animal still hungry cries.
    void AnimalsCry();
    void FeedWrongFood(IWebEater* eater, CGOWebObject* copy, const Vector3& mouth);
    // A template instance under `parent` at the local `at`, scaled; with a lifetime it goes by itself.
    CNode* CreateAnimalEffect(const std::string& name, CNode* parent, const Vector3& at, float scale, bool hidden,
                              float lifetime);

    CGOWebObject* m_Flying = nullptr;
    Vector2 m_ThrowVelocity;
    float m_ThrowTime = 0.0f;
    CSpriteNode* m_Arrow = nullptr;
    CName m_LastGrabbedKind;
    float m_StuckTimer = StuckCheckPeriod;
    float m_RemainingTime = 0.0f;
    float m_LastBounceSound = -1.0f;
    const b2Body* m_LastBounceBody = nullptr;
    float m_LastBounceTime = -1.0f;
    bool m_Finished = false;
    bool m_Failed = false;
    bool m_Won = false;
    int m_UndoFoodEaten = 0;
    // Cleared by a throw; the animals react once the copy is gone, then it is set again.
    bool m_ThrowSettled = true;
    // The animals among the siblings; they live as long as the level.
    std::vector<IWebEater*> m_Eaters;
};
