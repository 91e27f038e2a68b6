/*
 * Plays a named animation from a definition on a sprite node. SetAnimation looks the animation up
 * and takes a reference on each of its textures, which DropAnimation gives back. OnTick advances a
 * fractional frame counter by fps × dt × speed and wraps it. SetupFrame rebuilds the first render
 * object's quad from the current frame's texture, offset and pivot. The lifecycle hooks restart
 * the animation on initialize and on property change, set the frame up again after render objects
 * are built and on play, and drop the references on release.
 */
#include "drawables/AnimatedSpriteNode.h"

#include "drawables/SprAnimsDef.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/RenderTables.h"
#include "resources/Texture.h"
#include "scene/Game.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CAnimatedSpriteNode, 0)

CAnimatedSpriteNode::CAnimatedSpriteNode()
{
    SetFlag(NF_Tickable);
}

void CAnimatedSpriteNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Definition, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Animation, IProperty::PF_Editable);
}

// ---------------------------------------------------------------------------------------------------
// Animations

void CAnimatedSpriteNode::DropAnimation()
{
    // Gives back exactly the references SetAnimation took, one per non-null texture.
    if (m_CurrentAnimation)
        for (CTexture* texture : m_CurrentAnimation->m_Textures)
            if (texture)
                texture->DecRef();
    m_CurrentAnimation = nullptr;
    ShowUncountedTexture(nullptr);
}

void CAnimatedSpriteNode::SetAnimation(const std::string& name)
{
    // Because of this early return, passing the current name does nothing; RestartAnimation clears
    // m_Animation first to get past it.
    if (name == m_Animation)
        return;
    DropAnimation();
    m_Animation = name;
    // With an empty definition or name, m_CurrentAnimation stays null after DropAnimation, and
    // SetupFrame makes the object draw nothing.
    if (!m_Definition.empty() && !name.empty())
        m_CurrentAnimation = CSprAnimsDef::Get(CName(m_Definition), CName(name));
    if (m_CurrentAnimation)
        for (CTexture* texture : m_CurrentAnimation->m_Textures)
            if (texture)
                texture->IncRef();
    // m_LastFrame = -1 never matches a real frame, so the first tick after a switch always
    // refreshes the quad.
    m_CurrentFrame = 0.0f;
    m_LastFrame = -1;
    SetupFrame();
}

void CAnimatedSpriteNode::RestartAnimation()
{
    // Copied because m_Animation is cleared on the next line.
    const std::string name = m_Animation;
    m_Animation.clear();
    // With an empty name, SetAnimation("") would return early, since m_Animation is now empty too.
    // The old animation's references are therefore dropped here instead.
    if (name.empty())
        DropAnimation();
    SetAnimation(name);
}

void CAnimatedSpriteNode::SetDefinition(const std::string& name)
{
    m_Definition = name;
    RestartAnimation();
}

bool CAnimatedSpriteNode::HasAnimation(const std::string& name) const
{
    return !m_Definition.empty() && !name.empty() && CSprAnimsDef::Get(CName(m_Definition), CName(name)) != nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CAnimatedSpriteNode::OnInitialize()
{
    // The frames bring their own textures.
    m_Texture.clear();
    CSpriteNode::OnInitialize();
    RestartAnimation();
}

void CAnimatedSpriteNode::OnPlay()
{
    SetupFrame();
}

void CAnimatedSpriteNode::OnRelease()
{
    DropAnimation();
    CSpriteNode::OnRelease();
}

void CAnimatedSpriteNode::CreateRenderObjects()
{
    CSpriteNode::CreateRenderObjects();
    SetupFrame();
}

void CAnimatedSpriteNode::OnPropertyPostChange(IProperty* property)
{
    // A null property skips the restart but still reaches the base class.
    if (property && (property->GetName() == "Animation" || property->GetName() == "Definition"))
        RestartAnimation();
    CSpriteNode::OnPropertyPostChange(property);
}

void CAnimatedSpriteNode::OnTick(float dt)
{
    if (!m_CurrentAnimation || m_CurrentAnimation->m_FrameCount == 0)
        return;
    CSprAnimation* animation = m_CurrentAnimation;
    const float count = float(animation->m_FrameCount);
    // At 10 fps, dt 0.05 and speed 1, the counter gains 0.5 frames per tick. A negative speed runs
    // it backwards.
    m_CurrentFrame += float(animation->m_Fps) * dt * m_AnimationSpeed;
    int frame = int(std::floor(m_CurrentFrame));
    // Wrapping is needed when the counter passes the last frame or goes below zero.
    if (frame >= int(animation->m_FrameCount) || m_CurrentFrame < 0.0f)
    {
        const bool wrappedForward = frame >= int(animation->m_FrameCount);
        // fmod keeps the sign of its input. With 4 frames, 5.5 becomes 1.5, while -0.5 stays -0.5
        // and is then lifted to 3.5.
        m_CurrentFrame = std::fmod(m_CurrentFrame, count);
        if (m_CurrentFrame < 0.0f)
            m_CurrentFrame += count;
        // The min catches float rounding: -1e-8 + 4 rounds to 4.0, whose floor would be frame 4 of
        // 0..3.
        frame = std::min(int(std::floor(m_CurrentFrame)), int(animation->m_FrameCount) - 1);
        // The finish event fires only on a forward wrap, while the game is playing, and for
        // animations of two or more frames. Running backwards past frame 0 never emits it.
        if (wrappedForward && GGame && GGame->m_Playing && animation->m_FrameCount >= 2)
        {
            EmitEvent(NE_AnimationFinished, &m_Animation);
            if (m_DestroyAtEnd)
                Destroy();
            // A listener may have started another animation.
            if (m_CurrentAnimation != animation)
                return;
        }
    }
    // The quad is rebuilt only when the whole-frame index changes, not on every tick.
    if (frame != m_LastFrame)
        SetupFrame();
    m_LastFrame = frame;
}

void CAnimatedSpriteNode::SetupFrame()
{
    CSprAnimation* animation = m_CurrentAnimation;
    // Before CreateRenderObjects there is nothing to set; CreateRenderObjects calls this again
    // once objects exist.
    if (GetRenderObjects().empty())
        return;
    RenderObject* object = GetRenderObjects().front();
    if (!animation || animation->m_Textures.empty())
    {
        object->m_Count = 0;
        return;
    }
    const int last = int(animation->m_Textures.size()) - 1;
    // Clamps to the texture list, not to m_FrameCount, so a shorter list repeats its last image.
    const int frame = std::clamp(int(std::floor(m_CurrentFrame)), 0, last);
    CTexture* texture = animation->m_Textures[frame];
    ShowUncountedTexture(texture);
    object->m_Texture = texture;
    if (!texture)
    {
        // A frame whose image is missing shows nothing.
        object->m_Count = 0;
        return;
    }
    object->m_Count = 4;
    object->m_MaterialKind = RenderObject::RM_Texture;
    // A texture without its own UVs uses the shared g_TexCoords table.
    object->m_TexCoords = texture->GetUVs() ? static_cast<const void*>(texture->GetUVs()) : g_TexCoords;

    const bool ortho = IsOrtho();
    const Vector3* corners = ortho ? g_QuadVerts01 : g_QuadVerts10;
    const float tw = float(texture->GetWidth()), th = float(texture->GetHeight());
    const float ox = float(texture->GetOffsetX()), oy = float(texture->GetOffsetY());
    m_LocalBounds.SetEmpty();
    for (int i = 0; i < 4; ++i)
    {
        const Vector3& c = corners[i];
        float x = c.x * tw + ox - animation->m_PivotX;
        // Outside ortho the vertical offset and pivot are measured from the opposite edge. With th
        // 64, pivotY 16 and oy 0, a corner at c.y 0 lands at -48 and one at c.y 1 at 16.
        float y = ortho ? c.y * th + oy - animation->m_PivotY : c.y * th - oy - (th - animation->m_PivotY);
        // Only a negative size component scales the quad, by its magnitude: m_Size.x = -2 doubles
        // every x.
        if (m_Size.x < 0.0f)
            x *= -m_Size.x;
        if (m_Size.y < 0.0f)
            y *= -m_Size.y;
        m_Quad[i] = Vector3(x, y, c.z);
        // The local bounds cover exactly the four quad corners of the current frame.
        m_LocalBounds.AddPoint(m_Quad[i]);
    }
}
