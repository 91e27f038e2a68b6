/*
 * Registers the transform types and computes node placement. Setters store a local value and ask
 * the owner node to queue an update; the world later calls Update. Update composes the local
 * matrix from the authored values plus the optional extra layer, then combines it with the
 * parent's world matrix according to the inheritance flags. GetWorldRotation and GetWorldScale
 * read angles and scale back out of that matrix.
 */
#include "scene/Transform.h"

#include "core/math/MathUtils.h"
#include "scene/Node.h"
#include "scene/WorldServices.h"

#include <cmath>

VESK_IMPLEMENT_ENUM(ETFlags)
{
    builder.Add("TF_IgnoreParentTranslation", TF_IgnoreParentTranslation)
        .Add("TF_IgnoreParentRotation", TF_IgnoreParentRotation)
        .Add("TF_IgnoreParentScale", TF_IgnoreParentScale)
        .Add("TF_SnapToPixel", TF_SnapToPixel);
}

VESK_IMPLEMENT_STRUCT(ExtraTrans)

void ExtraTrans::InitStruct(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Position, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Rotation, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Scale, IProperty::PF_Editable);
}

VESK_IMPLEMENT_STRUCT(CTransform)

void CTransform::InitStruct(CPropertyBuilder& builder)
{
    using P = IProperty;
    // The bit-set property finds its enumeration by name, so it must be registered first.
    GetStaticEnum(static_cast<ETFlags*>(nullptr));
    VESK_PROPERTY(builder, Position, P::PF_Editable);
    VESK_PROPERTY(builder, Rotation, P::PF_Editable);
    VESK_PROPERTY(builder, Scale, P::PF_Editable);
    VESK_PROPERTY(builder, Extra, P::PF_Inlined | P::PF_Transient | P::PF_ByPointer);
    VESK_PROPERTY(builder, TFlags, P::PF_Editable | P::PF_BitSet);
}

void CTransform::SetPosition(const Vector3& position)
{
    m_Position = position;
    RequestUpdate();
}

void CTransform::SetRotation(const Vector3& rotation)
{
    m_Rotation = rotation;
    RequestUpdate();
}

void CTransform::SetScale(const Vector3& scale)
{
    m_Scale = scale;
    RequestUpdate();
}

void CTransform::SetScale(float scale)
{
    SetScale(Vector3(scale, scale, scale));
}

void CTransform::Move(const Vector3& offset)
{
    m_Position += offset;
    RequestUpdate();
}

void CTransform::Set2DTransform(float x, float y, float angle)
{
    m_Position.x = x;
    m_Position.y = y;
    m_Rotation.z = angle;
    RequestUpdate();
}

void CTransform::Set(const CTransform* other)
{
    // A null source, or the transform itself, leaves everything unchanged.
    if (!other || other == this)
        return;
    SetPosition(other->m_Position);
    SetRotation(other->m_Rotation);
    SetScale(other->m_Scale);
    // When the source has no extra part, ours is kept as it is rather than cleared.
    if (other->m_Extra)
        *CreateExtra() = *other->m_Extra;
}

ExtraTrans* CTransform::CreateExtra()
{
    if (!m_Extra)
        m_Extra = new ExtraTrans();
    return m_Extra;
}

void CTransform::RequestUpdate()
{
    // Without an owner the setters only store values; the world matrix changes only when Update is
    // called.
    if (m_Owner)
        m_Owner->RequestUpdateTransform();
}

CTransform* CTransform::GetTransformParent() const
{
    return m_Owner ? m_Owner->GetParentTransform() : nullptr;
}

namespace
{
// Matrix::Compose, without the trigonometry when the rotation is zero or about z alone (the usual
// 2D cases); the results are the same floats.
Matrix ComposeLocal(const Vector3& t, const Vector3& r, const Vector3& s)
{
    // Any x or y rotation takes the full Compose path.
    if (r.x != 0.0f || r.y != 0.0f)
        return Matrix::Compose(t, r, s);
    Matrix m;
    // With no rotation only the diagonal is set; the other entries keep the values Matrix's
    // default construction gives them.
    if (r.z == 0.0f)
    {
        m.m[0] = s.x;
        m.m[5] = s.y;
        m.m[10] = s.z;
    }
    else
    {
        // For example, with r.z = 90 and scale (2, 3, 1): c is about 0 and n is 1, so m[1] = 2,
        // m[4] = -3, and m[0] and m[5] are about 0.
        const float a = MathUtils::DegToRad(r.z);
        const float c = std::cos(a), n = std::sin(a);
        m.m[0] = c * s.x;
        m.m[1] = n * s.x;
        m.m[4] = -n * s.y;
        m.m[5] = c * s.y;
        m.m[10] = s.z;
    }
    m.SetTranslation(t);
    return m;
}
} // namespace

void CTransform::Update()
{
    // Local copies let the extra layer add in without changing the authored values.
    Vector3 position = m_Position;
    Vector3 rotation = m_Rotation;
    Vector3 scale = m_Scale;
    if (m_Extra)
    {
        position += m_Extra->m_Position;
        rotation += m_Extra->m_Rotation;
        // The extra scale is one float, so it scales all three axes alike.
        scale *= m_Extra->m_Scale;
    }
    const Matrix local = ComposeLocal(position, rotation, scale);
    const CTransform* parent = GetTransformParent();
    constexpr unsigned char kIgnoreRotationAndScale = TF_IgnoreParentRotation | TF_IgnoreParentScale;
    // A parent that is the transform itself is treated like no parent, which avoids reading its
    // own matrix.
    if (!parent || parent == this)
        m_WorldMatrix = local;
    else if ((m_TFlags & kIgnoreRotationAndScale) == kIgnoreRotationAndScale)
    {
        m_WorldMatrix = local;
        if (!(m_TFlags & TF_IgnoreParentTranslation))
        {
            m_WorldMatrix.m[12] += parent->m_WorldMatrix.m[12];
            m_WorldMatrix.m[13] += parent->m_WorldMatrix.m[13];
            m_WorldMatrix.m[14] += parent->m_WorldMatrix.m[14];
        }
    }
    else
        m_WorldMatrix = parent->m_WorldMatrix * local;
    if (m_TFlags & TF_SnapToPixel)
    {
        // Rounds the x and y translation to the nearest whole number, with halves going up: 3.5
        // becomes 4 and -2.5 becomes -2.
        m_WorldMatrix.m[12] = std::floor(m_WorldMatrix.m[12] + 0.5f);
        m_WorldMatrix.m[13] = std::floor(m_WorldMatrix.m[13] + 0.5f);
    }
    // Records the frame in which the matrix was last recomputed.
    m_UpdateFrame = GFrameNr;
}

Vector3 CTransform::GetWorldRotation() const
{
    // Element (row r, column c) of the row-vector form is m[r * 4 + c].
    const float* m = m_WorldMatrix.m;
    constexpr float kToDegrees = 57.29577951308232f;
    // The value is clamped first, because rounding can push m[2] just past 1 or -1, and asin would
    // then return NaN.
    const float a = std::asin(std::fmax(-1.0f, std::fmin(1.0f, m[2])));
    const float c = std::cos(-a);
    Vector3 angles;
    angles.y = -a * kToDegrees;
    // A cosine near zero means y is at plus or minus 90 degrees. x and z can then not be told
    // apart, so x is set to 0 and z takes the whole turn.
    if (std::fabs(c) > 1e-8f)
    {
        angles.x = std::atan2(m[6] / c, m[10] / c) * kToDegrees;
        angles.z = std::atan2(m[1] / c, m[0] / c) * kToDegrees;
    }
    else
    {
        angles.x = 0.0f;
        angles.z = std::atan2(-m[4], m[5]) * kToDegrees;
    }
    // Negative angles are moved into 0 to 360: -90 becomes 270.
    for (int i = 0; i < 3; ++i)
        if (angles[i] < 0.0f)
            angles[i] += 360.0f;
    return angles;
}

Vector3 CTransform::GetWorldScale() const
{
    const float* m = m_WorldMatrix.m;
    constexpr float kEpsilon = 1e-6f;
    // A matrix with no rotation returns its diagonal as it is, so a mirrored axis keeps its sign.
    // The row lengths below are never negative: scale (-2, 1, 1) gives (-2, 1, 1) unrotated, but
    // (2, 1, 1) once turned about z.
    const bool diagonal = std::fabs(m[1]) <= kEpsilon && std::fabs(m[2]) <= kEpsilon && std::fabs(m[4]) <= kEpsilon &&
                          std::fabs(m[6]) <= kEpsilon && std::fabs(m[8]) <= kEpsilon && std::fabs(m[9]) <= kEpsilon;
    if (diagonal)
        return Vector3(m[0], m[5], m[10]);
    return Vector3(Vector3(m[0], m[1], m[2]).Length(), Vector3(m[4], m[5], m[6]).Length(),
                   Vector3(m[8], m[9], m[10]).Length());
}
