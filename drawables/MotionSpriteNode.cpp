/*
 * Plays a motion resource as a node. The motion name picks a resource file, and the animation name
 * picks an index into its animations. OnTick advances a fractional frame by the motion's fps and
 * AnimSpeed, and handles loops, queued animations and the end of an animation. It rebuilds the
 * node matrix every tick but calls ShowFrame only when the whole frame changes. ShowFrame points
 * one render object per piece at the resource's vertex data, the shared quad indices and the atlas
 * taken in CreateRenderObjects.
 */
#include "drawables/MotionSpriteNode.h"

#include "core/Check.h"
#include "core/RandomGenerator.h"
#include "reflection/Enum.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/RenderTables.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Game.h"
#include "scene/WorldServices.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CMotionSpriteNode, 0)

namespace
{
constexpr unsigned kFlags2D = 0x8004;
constexpr unsigned kFlagsCamera = 0x8024;
constexpr unsigned short kDefaultGUIPass = 8;
// Names no animation, so that selecting the real name again is never skipped.
const char kNoAnimation[] = "?X?X?";
} // namespace

CMotionSpriteNode::CMotionSpriteNode()
{
    int pass = kDefaultGUIPass;
    if (!GetRenderPassesEnum()->FindValue(CName("GUI2D"), pass))
        pass = kDefaultGUIPass;
    m_RenderPasses = (unsigned short)pass;
    m_BlendMode = BM_Alpha;
    SetTickPriority(130);
    SetFlag(NF_Tickable);
}

void CMotionSpriteNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, MotionSprite, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Animation, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Size, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AnchorPoint, IProperty::PF_Editable);
    VESK_PROPERTY(builder, AnimSpeed, IProperty::PF_Editable);
}

// ---------------------------------------------------------------------------------------------------
// Resource and animations

void CMotionSpriteNode::RequestResource()
{
    m_Resource = nullptr;
    if (!m_MotionSprite || !GResourceManager)
        return;
    const std::string path = std::string("$data/definitions/") + m_MotionSprite.c_str() + ".mspr";
    m_Resource = GResourceManager->GetResource<CMotionResource>(path);
    if (!m_Resource)
        VeskLog(LOG_General, "Motion sprite '%s' cannot be loaded (node '%s')", path.c_str(), m_Name.c_str());
}

void CMotionSpriteNode::SetMotionSprite(const std::string& name)
{
    m_MotionSprite = CName(name);
    RequestResource();
    // The animation index is looked up again in the new resource, and an attached node rebuilds
    // its render objects at once.
    RestartAnimation();
    if (IsAttached())
        CreateRenderObjects();
}

void CMotionSpriteNode::SetAnimation(const std::string& name, unsigned char loops)
{
    // With loops, the animation playing now is queued to return to once they run out; without
    // loops, any queued animation is dropped.
    if (loops > 0)
        m_QueuedAnimation = m_Animation;
    else
        m_QueuedAnimation.clear();
    m_LoopsLeft = loops;
    // Naming the current animation only resets the loops and the queue, not the frame.
    if (name == m_Animation)
        return;
    m_Animation = name;
    m_CurrentAnimation = -1;
    // The first animation with that name wins; -1 means no resource or no match, and then OnTick
    // does nothing.
    if (m_Resource)
        for (size_t i = 0; i < m_Resource->m_Animations.size() && m_CurrentAnimation < 0; ++i)
            if (m_Resource->m_Animations[i].m_Name == name)
                m_CurrentAnimation = int(i);
    m_CurrentFrame = 0.0f;
    m_LastFrame = -1;
}

void CMotionSpriteNode::RestartAnimation()
{
    const std::string name = m_Animation;
    // The sentinel defeats SetAnimation's same-name check, so the index is searched again in the
    // current resource and the frame goes back to 0.
    m_Animation = kNoAnimation;
    SetAnimation(name, 0);
}

void CMotionSpriteNode::QueueAnimation(const std::string& name)
{
    m_QueuedAnimation = name;
    m_LoopsLeft = 0;
}

bool CMotionSpriteNode::HasAnimation(const std::string& name) const
{
    return m_Resource && m_Resource->HasAnimation(name);
}

const CMotionResource::SAnimation* CMotionSpriteNode::GetCurrentAnimation() const
{
    if (!m_Resource || m_CurrentAnimation < 0 || size_t(m_CurrentAnimation) >= m_Resource->m_Animations.size())
        return nullptr;
    return &m_Resource->m_Animations[m_CurrentAnimation];
}

void CMotionSpriteNode::RandomizeCurrFrame()
{
    const CMotionResource::SAnimation* animation = GetCurrentAnimation();
    if (!animation || animation->m_Frames.empty())
        return;
    const int last = int(animation->m_Frames.size()) - 1;
    // Picks a random start frame from 0 to the last frame when GRand exists, and 0 otherwise.
    m_CurrentFrame = GRand ? float(GRand->RandomRangeInt(0, last)) : 0.0f;
}

void CMotionSpriteNode::CopyAnimationState(const CMotionSpriteNode& other)
{
    SetAnimation(other.m_Animation, 0);
    m_CurrentFrame = other.m_CurrentFrame;
    // Forces the copied frame to be shown on the next tick.
    m_LastFrame = -1;
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CMotionSpriteNode::OnInitialize()
{
    if (m_MotionSprite && !m_Resource)
        RequestResource();
    // The frame set before initialisation survives the restart, which would otherwise reset it to
    // 0.
    const float frame = m_CurrentFrame;
    RestartAnimation();
    m_CurrentFrame = frame;
    CDrawableNode::OnInitialize();
}

void CMotionSpriteNode::ReleaseAtlas()
{
    if (m_Atlas)
        m_Atlas->DecRef();
    m_Atlas = nullptr;
}

void CMotionSpriteNode::CreateRenderObjects()
{
    ReleaseRenderObjects();
    ReleaseAtlas();
    // The pieces are made again on the next tick.
    m_LastFrame = -1;
    if (!m_Resource || !GResourceManager)
        return;
    // Without any frames nothing is drawn, so no atlas is requested.
    bool hasFrames = false;
    for (const CMotionResource::SAnimation& animation : m_Resource->m_Animations)
        hasFrames = hasFrames || !animation.m_Frames.empty();
    if (!hasFrames)
        return;
    // Orthographic and camera passes load the texture with different flags; the reference taken
    // here is dropped in ReleaseAtlas.
    m_Atlas = GResourceManager->GetResource<CTexture>(m_Resource->m_TextureName, IsOrtho() ? kFlags2D : kFlagsCamera);
    if (m_Atlas)
        m_Atlas->IncRef();
}

void CMotionSpriteNode::OnRelease()
{
    ReleaseAtlas();
    m_CurrentAnimation = -1;
    m_Resource = nullptr;
    CDrawableNode::OnRelease();
}

void CMotionSpriteNode::OnPropertyPostChange(IProperty* property)
{
    if (property && property->GetName() == "MotionSprite")
    {
        SetMotionSprite(m_MotionSprite.c_str());
        return CDrawableNode::OnPropertyPostChange(property);
    }
    if (property && property->GetName() == "Animation")
        RestartAnimation();
    CDrawableNode::OnPropertyPostChange(property);
}

// ---------------------------------------------------------------------------------------------------
// Playing

void CMotionSpriteNode::OnTick(float dt)
{
    CTransform* transform = GetNearestTransform();
    const CMotionResource::SAnimation* animation = GetCurrentAnimation();
    if (!animation || !transform || animation->m_Frames.empty())
        return;
    const int count = int(animation->m_Frames.size());
    // For example, 30 fps, speed 1 and a 0.05 s tick add 1.5 frames.
    m_CurrentFrame += float(m_Resource->m_Fps) * dt * m_AnimSpeed;
    int frame = int(std::floor(m_CurrentFrame));
    if (frame >= count || m_CurrentFrame < 0.0f)
    {
        // Only animations of two or more frames count a finished pass. At zero loops left, the
        // queued animation starts, or AnimationFinished is emitted when none is queued.
        // DestroyAtEnd then destroys the node.
        if (frame >= count && count >= 2)
        {
            if (m_LoopsLeft > 0)
                --m_LoopsLeft;
            if (m_LoopsLeft == 0)
            {
                if (!m_QueuedAnimation.empty())
                {
                    const std::string next = m_QueuedAnimation;
                    SetAnimation(next, 0);
                }
                else
                    EmitEvent(NE_AnimationFinished, &m_Animation);
            }
            if (m_DestroyAtEnd)
                Destroy();
        }
        // Playback restarts at frame 0 (a one-frame animation and a backward speed stay in range too).
        m_CurrentFrame -= std::floor(m_CurrentFrame);
        // The animation is fetched again, since a queued one may have replaced it.
        animation = GetCurrentAnimation();
        if (!animation || animation->m_Frames.empty())
            return;
        frame = 0;
    }

    // The matrix divides vertex coordinates by the divisor and shifts them by the anchor's share
    // of the motion's width and height. It then scales by Size over the world scale, with y
    // flipped for non-orthographic passes.
    const float scale = 1.0f / m_Resource->m_WorldScale;
    const float divisor = 1.0f / float(m_Resource->m_Divisor);
    Matrix local;
    local.Scale(m_Size.x * scale, (IsOrtho() ? m_Size.y : -m_Size.y) * scale, 1.0f);
    local.Translate(-m_Resource->m_Width * m_AnchorPoint.x, -m_Resource->m_Height * m_AnchorPoint.y, 0.0f);
    local.Scale(divisor, divisor, 1.0f);
    // Recomputed every tick, so render objects pointing at it follow the transform even when the
    // frame stays the same.
    m_NodeMatrix = transform->GetWorldMatrix() * local;

    // A frame already shown is not rebuilt; -1 forces a rebuild.
    if (frame == m_LastFrame && m_LastFrame >= 0)
        return;
    ShowFrame(*animation, frame);
    m_LastFrame = frame;
}

void CMotionSpriteNode::ShowFrame(const CMotionResource::SAnimation& animation, int frame)
{
    const uint32_t entry = animation.m_Frames[frame];
    // Read has checked that first + pieces stays within the piece list.
    const unsigned first = entry & 0xFFFF, pieces = entry >> 16;
    const bool nodeColored = m_BlendMode == BM_SolidColor || m_BlendMode == BM_Tint;
    const std::vector<RenderObject*>& objects = GetRenderObjects();
    unsigned shown = 0;
    for (; shown < pieces; ++shown)
    {
        // Existing render objects are reused in order, and new ones are made only for extra
        // pieces; if one cannot be made, the rest of the frame is skipped.
        RenderObject* object = shown < objects.size() ? objects[shown] : NewRenderObject(false);
        if (!object)
            break;
        const CMotionResource::SPiece& piece = m_Resource->m_Pieces[first + shown];
        int blend = BM_Alpha;
        if (piece.m_Kind == 2)
            blend = BM_SolidColor;
        else if (piece.m_Kind == 3 || piece.m_Kind == 4)
            blend = BM_AddWithAlpha;
        Color* colorRef = nullptr;
        // A solid-colour or tint node blend overrides every piece except solid-colour ones, and
        // colours those pieces through m_Color.
        if (nodeColored && blend != BM_SolidColor)
        {
            blend = m_BlendMode;
            colorRef = &m_Color;
        }
        // The renderer is told about the object only when its blend or texture changed.
        const bool resort = object->m_BlendMode != blend || object->m_Texture != m_Atlas;
        object->m_Matrix = &m_NodeMatrix;
        object->m_Primitive = RenderObject::RP_Triangles;
        object->m_Indices = g_Indices.data();
        object->m_IndexCount = piece.m_IndexCount;
        object->m_Texture = m_Atlas;
        object->m_TexMatrix = const_cast<Matrix*>(&g_TextureMatrix16);
        object->m_MaterialKind = RenderObject::RM_Texture;
        object->m_BlendMode = blend;
        object->m_ColorRef = colorRef;
        object->m_VertexFormat = CMotionResource::VertexFormat(piece.m_Kind);
        object->m_Vertices = m_Resource->m_VertexData.data() + piece.m_Offset;
        object->m_Count = uint16_t(piece.m_IndexCount / 3);
        if (resort)
            RenderServices().UpdateRenderObject(object);
    }
    // Objects beyond this frame's pieces are kept for reuse but drawn with zero triangles.
    for (unsigned i = shown; i < objects.size(); ++i)
        objects[i]->m_Count = 0;
}
