#pragma once
#include "core/math/Vector2.h"
#include "reflection/EngineTypes.h"
#include "reflection/Object.h"

#include <box2d/b2_fixture.h>

class CPhysicsBody2DNode;

// One fixture of a physics body, authored in the body's "Shapes" list and owned by it. BuildShape fills
// a fixture definition; a shape that cannot be built (bad data) logs why and leaves def.shape null,
// and the body then simply has no fixture for it. Main thread only.
class CPhysicsShape2D : public CObject
{
    VESK_DECLARE_CLASS(CPhysicsShape2D, CObject)
public:
    void InitClass(CPropertyBuilder& builder);

    // The common settings: material, sensor flag, collision node as user data and the filter taken
    // from the process-wide tables. Subclasses call it first, then point def.shape at their shape.
    virtual void BuildShape(b2FixtureDef& def, CPhysicsBody2DNode* body) = 0;
    // Grows the shape by `factor` of its size (a negative factor shrinks it).
    virtual void Resize(float factor) {}
    virtual void OnEditorSelect() {}

    CPhysicsBody2DNode* GetBody() const { return m_Body; }
    CPhysicsBody2DNode* GetCollisionNode() const { return m_CollisionNode; }
    void SetCollisionNode(CPhysicsBody2DNode* node) { m_CollisionNode = node; }

    // The collision-filter tables, indexed by "FilterCategory" and "FilterMask". Null until installed
    // (the game installs its own at start-up); the system frees them at shutdown.
    static unsigned short* s_FilterCategories;
    static unsigned short* s_FilterMasks;
    static unsigned s_NumFilterCategories;
    static unsigned s_NumFilterMasks;
    // Replaces both tables with copies of the given arrays.
    static void InstallFilterTables(const unsigned short* categories, unsigned numCategories,
                                    const unsigned short* masks, unsigned numMasks);
    static void FreeFilterTables();

    CPhysicsBody2DNode* m_Body = nullptr; // the body that built it last
    float m_Friction = 0.2f;
    float m_Restitution = 0.5f;
    float m_Density = 1.0f;
    bool m_IsSensor = false;
    CPhysicsBody2DNode* m_CollisionNode = nullptr; // receives this shape's contacts
    Vector2 m_LocalPosition;
    short m_FilterGroupIndex = 0;
    unsigned char m_FilterCategory = 0;
    unsigned char m_FilterMask = 0;

protected:
    // The class name and, for the log, which body the shape belongs to.
    const char* Describe() const;
};
