/*
 * Drives a texture transform for the sprite found in OnInitialize, which is the parent or, under a
 * grid deformer, the grandparent. Each tick it advances the offset and rotation by their speeds,
 * picks a scale, adds a camera-dependent shift, and composes the result into m_TextureMatrix. It
 * then points the parent's first render object at that matrix and switches a newly seen texture to
 * repeat, so the transformed coordinates tile instead of smearing the edge texels.
 */
#include "drawables/SpriteDeformerTexture.h"

#include "drawables/SpriteDeformerGrid.h"
#include "drawables/SpriteNode.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "resources/Texture.h"
#include "scene/World.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CSpriteDeformerTexture, 0)

namespace
{
// Scrolling wraps to the opposite edge, not to the fractional remainder.
float WrapUnit(float value)
{
    // Examples: 1.02 becomes 0 and -0.01 becomes 1; values in [0, 1] pass unchanged.
    if (value < 0.0f)
        return 1.0f;
    if (value > 1.0f)
        return 0.0f;
    return value;
}

float SafeRatio(float value, float divisor)
{
    // A zero divisor returns the numerator unchanged instead of dividing by zero.
    return divisor != 0.0f ? value / divisor : value;
}
} // namespace

CSpriteDeformerTexture::CSpriteDeformerTexture()
{
    SetFlag(NF_Tickable);
}

void CSpriteDeformerTexture::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Scale, IProperty::PF_Editable);
    VESK_PROPERTY(builder, ScaleProportionalToSize, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Offset, IProperty::PF_Editable);
    VESK_PROPERTY(builder, ScrollSpeed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Rotation, IProperty::PF_Editable);
    VESK_PROPERTY(builder, RotationSpeed, IProperty::PF_Editable);
    VESK_PROPERTY(builder, CameraDependency, IProperty::PF_Editable);
}

void CSpriteDeformerTexture::OnInitialize()
{
    CNode::OnInitialize();
    CNode* parent = GetParent();
    m_Sprite = Cast<CSpriteNode>(parent);
    if (!m_Sprite && parent && parent->IsA<CSpriteDeformerGrid>())
        m_Sprite = Cast<CSpriteNode>(parent->GetParent());
}

void CSpriteDeformerTexture::OnTick(float dt)
{
    CNode* parent = GetParent();
    // Nothing is driven until the parent has built a render object to carry the matrix.
    if (!parent || parent->GetRenderObjects().empty())
        return;
    // Example: offset 0.98 with speed 0.5 and dt 0.1 gives 1.03, which wraps to 0.
    m_Offset.x = WrapUnit(m_Offset.x + m_ScrollSpeed.x * dt);
    m_Offset.y = WrapUnit(m_Offset.y + m_ScrollSpeed.y * dt);
    m_Rotation += m_RotationSpeed * dt;

    Vector3 scale(m_Scale.x, m_Scale.y, 1.0f);
    if (m_ScaleProportionalToSize && m_Sprite)
    {
        // Sizes above one unit take the repeat count from the sprite's size over m_Scale: a width
        // of 256 with scale 64 gives 4 repeats. Otherwise the transform's scale is used the same
        // way.
        if (m_Sprite->m_Size.x > 1.0f)
            scale = Vector3(SafeRatio(std::fabs(m_Sprite->m_Size.x), m_Scale.x),
                            SafeRatio(std::fabs(m_Sprite->m_Size.y), m_Scale.y), 1.0f);
        else if (CTransform* transform = parent->GetNearestTransform())
            scale = Vector3(SafeRatio(transform->GetScale().x, m_Scale.x),
                            SafeRatio(transform->GetScale().y, m_Scale.y), 1.0f);
    }
    Vector3 offset(m_Offset.x, m_Offset.y, 0.0f);
    CWorld* world = GetWorld();
    // With no world, default camera or camera transform, the offset keeps only the scrolled part.
    if (CNode* camera = world ? world->GetDefaultCamera() : nullptr)
        if (CTransform* transform = camera->GetTransform())
        {
            const Vector3 position = transform->GetWorldPosition();
            offset.x += position.x * m_CameraDependency.x;
            offset.y += position.y * m_CameraDependency.y;
        }
    m_TextureMatrix = Matrix::Compose(offset, Vector3(0.0f, 0.0f, m_Rotation), scale);

    RenderObject* object = parent->GetRenderObjects().front();
    // The render object keeps a pointer to this member, so the matrix is read live each frame
    // without a rebuild.
    object->m_TexMatrix = &m_TextureMatrix;
    // Each texture is set to repeat once, when it first differs from the one remembered.
    if (object->m_Texture && object->m_Texture != m_RepeatingTexture)
    {
        object->m_Texture->SetClamping(false, false);
        m_RepeatingTexture = object->m_Texture;
    }
}
