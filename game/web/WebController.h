#pragma once
#include "core/Name.h"
#include "core/math/Vector2.h"
#include "core/math/TexCoord.h"
#include "core/math/Vector3.h"
#include "scene/Node.h"

#include <cstdint>
#include <functional>
#include <vector>

class CGOWebLink;
class CGOWebObject;
class CTexture;
struct RenderObject;

// The node that makes a level scene playable: it collects the web objects among its siblings, turns
// their strands into spring joints, lays the ropes out, lets the player grab and drag food within reach
// and glides disturbed food back home. The game class adds aiming and throwing through the three grab
// operations. Main thread only; positions are world units on the plane z = 0.
class CGOWebController : public CNode
{
    VESK_DECLARE_CLASS(CGOWebController, CNode)
public:
    // Reach of a press around a piece's body, and how far a piece can be pulled from its rest position.
    static constexpr float GrabRadius = 0.5f;
    static constexpr float MaxPull = 0.7f;
    static constexpr float ReturnSpeed = 20.0f;  // per second, times the distance still to go
    static constexpr float SwingTime = 1.0f;     // seconds a released piece swings before gliding home
    static constexpr float RopeWidth = 0.08f;
    static constexpr float RopeRepeatsPerUnit = 2.5f;
    // Later than the bodies (default 128), before the camera (250).
    static constexpr unsigned char TickPriority = 200;

    // A pass position of the pointer to a world point on z = 0. The game installs the camera's; without
    // one the pass position is taken as world units.
    using PointerToWorld = std::function<Vector3(const Vector3& passPosition)>;
    static void SetPointerToWorld(PointerToWorld convert);
    static Vector3 ToWorld(const Vector3& passPosition);

    CGOWebController();
    void InitClass(CPropertyBuilder& builder);

    // --- Node ---
    void OnInitialize() override;
    void OnPostLoad() override;
    void OnRelease() override;
    void OnTick(float dt) override;
    // One indexed triangle batch for every rope, textured with "Texture" (rope repeats along the strand).
    void CreateRenderObjects() override;
    // Pointer press, move and release; never consumed.
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data) override;

    // --- Grab operations (the game class adds its rules) ---
    virtual void OnGrab(CGOWebObject* object);
    virtual void OnDrag() {}
    virtual void OnLetGo();

    // The controller of the level being played (the last one collected), or null.
    static CGOWebController* GetCurrent() { return s_Current; }
    // A web object is being released: it and its strands leave the lists.
    virtual void ForgetWebObject(CGOWebObject* object);

    // Collects the web objects among the siblings and makes their strands' joints.
    void CollectLevel();
    // The level is collected again on the next tick (link edits).
    void RequestRebuild() { m_RebuildNeeded = true; }
    // Every link of the object and the ends of those links get moving bodies; `released` starts their
    // swing (state 2) now, else they are held (state 1) by a neighbour being dragged.
    void SetInMotion(CGOWebObject* object, bool released);
    // Four vertices per strand (a±p/2, b±p/2) and two triangles, rebuilt every tick; u runs across the
    // strand, v along it, 2.5 repeats per unit of rest length.
    void BuildRopeQuads();

    const std::vector<CGOWebObject*>& GetWebObjects() const { return m_WebObjects; }
    const std::vector<CGOWebLink*>& GetStrands() const { return m_Strands; }
    const std::vector<Vector3>& GetRopePositions() const { return m_RopePositions; }
    const std::vector<TexCoord>& GetRopeTexCoords() const { return m_RopeTexCoords; }
    RenderObject* GetRopeRenderObject() const { return m_RopeObject; }
    CGOWebObject* GetDragged() const { return m_Dragged; }
    bool IsInputBlocked() const { return m_InputBlocked; }

    // --- Reflected ---
    CName m_Texture = CName("rope");

protected:
    // Game time of the running game (0 without one).
    static float GameTime();
    void UpdateMotion(float dt);

    std::vector<CGOWebObject*> m_WebObjects;
    std::vector<CGOWebLink*> m_Strands;
    Vector3 m_TouchPoint;
    CGOWebObject* m_Dragged = nullptr;
    bool m_InputBlocked = false;
    Vector3 m_GrabOffset;
    Vector3 m_GrabPosition;
    std::vector<Vector3> m_RopePositions;
    std::vector<TexCoord> m_RopeTexCoords;
    std::vector<uint16_t> m_RopeIndices;
    RenderObject* m_RopeObject = nullptr;
    CTexture* m_RopeTexture = nullptr;
    bool m_RebuildNeeded = false;

private:
    static inline CGOWebController* s_Current = nullptr;
};
