#pragma once
#include "core/math/Matrix.h"
#include "core/math/Vector3.h"
#include "reflection/EngineTypes.h"
#include "reflection/PropertyBuilder.h"

class CNode;

// Inheritance flags of a transform (values 1 and 2 are not used).
enum ETFlags : unsigned char
{
    TF_IgnoreParentTranslation = 4,
    TF_IgnoreParentRotation = 8,
    TF_IgnoreParentScale = 16,
    TF_SnapToPixel = 32,
};
VESK_DECLARE_ENUM(ETFlags)

// An additive layer over a transform's authored values, used by effects: position and rotation are
// added, the scale multiplies uniformly. Never saved.
struct ExtraTrans
{
    VESK_DECLARE_STRUCT(ExtraTrans)
    void InitStruct(CPropertyBuilder& builder);

    Vector3 m_Position;
    Vector3 m_Rotation; // degrees
    float m_Scale = 1.0f;
};

// The optional placement of a node: local position, Euler rotation (degrees) and scale, and the world
// matrix computed from them lazily, once per frame, through the world's transform-update list. A plain
// reflected structure held by pointer in its node's "Transform" property; the node deletes it.
// Copies share the extra part (CNode::CloneNode duplicates a node with its transform). Main thread only.
class CTransform
{
public:
    VESK_DECLARE_STRUCT(CTransform)
    void InitStruct(CPropertyBuilder& builder);

    const Vector3& GetPosition() const { return m_Position; }
    const Vector3& GetRotation() const { return m_Rotation; }
    const Vector3& GetScale() const { return m_Scale; }
    // Each setter stores the value and requests an update through the owner.
    void SetPosition(const Vector3& position);
    void SetRotation(const Vector3& rotation);
    void SetScale(const Vector3& scale);
    void SetScale(float scale);
    void Move(const Vector3& offset);
    // Position x, y and rotation z; position z (input order depends on it) and rotation x, y stay.
    void Set2DTransform(float x, float y, float angle);
    // Position, rotation and scale through the setters; the extra part is copied into one of our own.
    void Set(const CTransform* other);
    // Zero offsets and scale 1, when there is none yet.
    ExtraTrans* CreateExtra();
    ExtraTrans* GetExtra() const { return m_Extra; }

    void RequestUpdate();
    // The owner node's parent transform (may be null).
    CTransform* GetTransformParent() const;
    // Recomputes the world matrix from the local values and the parent's world matrix.
    void Update();

    const Matrix& GetWorldMatrix() const { return m_WorldMatrix; }
    Vector3 GetWorldPosition() const { return m_WorldMatrix.GetTranslation(); }
    Vector3 GetWorldRotation() const;
    Vector3 GetWorldScale() const;
    CNode* GetOwner() const { return m_Owner; }
    void SetOwner(CNode* owner) { m_Owner = owner; }
    unsigned char GetFlags() const { return m_TFlags; }
    void SetFlags(unsigned char flags) { m_TFlags = flags; }
    unsigned GetUpdateFrame() const { return m_UpdateFrame; }

    // Reflected members ("TFlags", "Position", "Rotation", "Scale", "Extra").
    unsigned char m_TFlags = TF_IgnoreParentRotation | TF_IgnoreParentScale;
    CNode* m_Owner = nullptr;
    unsigned m_UpdateFrame = 0;
    Vector3 m_Position;
    Vector3 m_Rotation;
    Vector3 m_Scale = Vector3(1.0f, 1.0f, 1.0f);
    ExtraTrans* m_Extra = nullptr;
    Matrix m_WorldMatrix;
};
