/*
 * Keeps the trail as a doubly linked list of points, oldest at m_Head and newest at m_Tail, fed
 * each tick by OnTick from the nearest transform's world position, aged out after LifeTime, and
 * turned by BuildGeometry into a triangle strip of two vertices per point. Point records are
 * recycled through a static free list: PopOldest pushes them and GetNewNode pops them. The render
 * object points straight at the m_Vertices and m_TexCoords data, and BuildGeometry refreshes those
 * pointers each time it rebuilds. Time is the game's clock when there is a game, otherwise the dt
 * summed in m_OwnTime.
 */
#include "drawables/TrailFXNode.h"

#include "core/Check.h"
#include "reflection/Enum.h"
#include "reflection/PropertyBuilder.h"
#include "render/Camera.h"
#include "render/RenderObject.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <cmath>

VESK_IMPLEMENT_CLASS(CTrailFXNode, 0)

std::vector<CTrailFXNode::TrailNode*> CTrailFXNode::s_FreeTrailNodes;

namespace
{
constexpr unsigned short kDefaultMainPass = 4;
constexpr unsigned kTextureFlags = 0x24;
} // namespace

// When the enum has no "Main3D" value, the pass falls back to the default.
CTrailFXNode::CTrailFXNode()
{
    int pass = kDefaultMainPass;
    if (!GetRenderPassesEnum()->FindValue(CName("Main3D"), pass))
        pass = kDefaultMainPass;
    m_RenderPasses = (unsigned short)pass;
    SetFlag(NF_Tickable);
}

void CTrailFXNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Texture, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Width, IProperty::PF_Editable);
    VESK_PROPERTY(builder, LifeTime, IProperty::PF_Editable);
}

// A recycled record is reset to defaults first, so no stale links or position carry over from its
// last trail.
CTrailFXNode::TrailNode* CTrailFXNode::GetNewNode()
{
    TrailNode* node;
    if (!s_FreeTrailNodes.empty())
    {
        node = s_FreeTrailNodes.back();
        s_FreeTrailNodes.pop_back();
        *node = TrailNode();
    }
    else
        node = new TrailNode();
    node->m_Created = GGame ? GGame->m_GameTime : 0.0f;
    return node;
}

// Only records on the free list are deleted; points still linked in live trails are not touched.
// shrink_to_fit also gives back the list's storage.
void CTrailFXNode::ReleaseCache()
{
    for (TrailNode* node : s_FreeTrailNodes)
        delete node;
    s_FreeTrailNodes.clear();
    s_FreeTrailNodes.shrink_to_fit();
}

float CTrailFXNode::Now() const { return GGame ? GGame->m_GameTime : m_OwnTime; }

// NaN and infinite values fail the test too. The warning is logged once per node, while the false
// result repeats every tick and makes OnTick drop every point.
bool CTrailFXNode::HasUsableSettings()
{
    if (std::isfinite(m_Width) && m_Width > 0.0f && std::isfinite(m_LifeTime) && m_LifeTime > 0.0f)
        return true;
    if (!m_Warned)
        VeskLog(LOG_General, "Trail '%s': width %g and life time %g must be above 0; it draws nothing", m_Name.c_str(),
                double(m_Width), double(m_LifeTime));
    m_Warned = true;
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Points

void CTrailFXNode::Append(const Vector3& position, const Vector3& direction)
{
    // At the cap the oldest point is dropped first, so a trail never holds more than 512 points
    // and 1,024 strip vertices, within the 16-bit count.
    if (m_NumPoints >= MaxPoints)
        PopOldest();
    TrailNode* node = GetNewNode();
    node->m_Created = Now();
    node->m_Position = position;
    node->m_Direction = direction;
    // The new point is linked after the newest; on an empty list it is also the head.
    node->m_Prev = m_Tail;
    if (m_Tail)
        m_Tail->m_Next = node;
    else
        m_Head = node;
    m_Tail = node;
    ++m_NumPoints;
}

// The dropped record keeps its links on the free list; GetNewNode clears them when it is reused.
// An empty list is left as it is.
void CTrailFXNode::PopOldest()
{
    TrailNode* node = m_Head;
    if (!node)
        return;
    m_Head = node->m_Next;
    if (m_Head)
        m_Head->m_Prev = nullptr;
    else
        m_Tail = nullptr;
    --m_NumPoints;
    s_FreeTrailNodes.push_back(node);
}

void CTrailFXNode::ReleasePoints()
{
    while (m_Head)
        PopOldest();
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CTrailFXNode::OnInitialize()
{
    CDrawableNode::OnInitialize();
    m_Vertices.reserve(32);
    m_TexCoords.reserve(32);
    // Both positions start at the node's location, so the first tick measures no jump from the
    // origin.
    if (CTransform* transform = GetNearestTransform())
        m_LastPosition = m_LastSample = transform->GetWorldPosition();
}

void CTrailFXNode::CreateRenderObjects()
{
    ReleaseRenderObjects();
    m_RenderObject = nullptr;
    HoldTexture(m_TextureObject, m_Texture, kTextureFlags);
    RenderObject* object = NewRenderObject(false);
    if (!object)
        return;
    m_RenderObject = object;
    object->m_Primitive = RenderObject::RP_TriangleStrip;
    object->m_Flags |= RenderObject::RF_WorldSpace;
    object->m_VertexFormat = 0;
    object->m_Texture = m_TextureObject;
    object->m_MaterialKind = m_TextureObject ? RenderObject::RM_Texture : RenderObject::RM_Color;
    object->m_BlendMode = int(m_BlendMode);
    object->m_ColorRef = &m_Color;
    // m_Count stays 0 until BuildGeometry has at least two points to draw.
    object->m_Depth = int16_t(GetAbsoluteLayer() - 1);
    object->m_Count = 0;
}

void CTrailFXNode::OnRelease()
{
    ReleasePoints();
    m_RenderObject = nullptr;
    // An empty name makes HoldTexture let go of the held texture.
    HoldTexture(m_TextureObject, std::string(), 0);
    CDrawableNode::OnRelease();
}

void CTrailFXNode::OnTick(float dt)
{
    if (std::isfinite(dt) && dt > 0.0f)
        m_OwnTime += dt;
    const float now = Now();
    const bool usable = HasUsableSettings();
    CTransform* transform = GetNearestTransform();
    const Vector3 p = transform ? transform->GetWorldPosition() : m_LastPosition;
    m_Moved += p.Distance(m_LastPosition);

    // Points older than LifeTime leave from the head; with unusable settings every point goes.
    while (m_Head && (!usable || now - m_Head->m_Created > m_LifeTime))
        PopOldest();

    if (!m_Detached && usable)
    {
        const bool moved = p.DistanceSquared(m_LastPosition) > 1e-12f;
        // Distance builds up in m_Moved: with Width 0.5, ticks moving 0.2 each lay a point on the
        // third tick (0.6). While fewer than two points exist any movement lays one, so a trail
        // starts right away.
        if (m_Moved >= m_Width || (m_NumPoints < 2 && moved))
        {
            Vector3 direction = m_Tail ? m_Tail->m_Direction : Vector3(1.0f, 0.0f, 0.0f);
            // The old newest point now points along the step from the last sample to here.
            if (m_Tail && p != m_LastSample)
                m_Tail->m_Direction = direction = (p - m_LastSample).GetNormalized();
            m_LastSample = p;
            m_Moved = 0.0f;
            Append(p, direction);
        }
    }
    m_LastPosition = p;

    if (m_NumPoints <= 1)
    {
        if (m_RenderObject)
            m_RenderObject->m_Count = 0;
        if (m_Detached)
            Destroy();
        return;
    }
    // The newest point follows the node every tick between samples, so the ribbon reaches the
    // node.
    m_Tail->m_Position = p;
    if (p != m_LastSample)
        m_Tail->m_Direction = (p - m_LastSample).GetNormalized();
    else if (m_Tail->m_Prev)
        m_Tail->m_Direction = m_Tail->m_Prev->m_Direction;
    BuildGeometry(now);
}

void CTrailFXNode::BuildGeometry(float now)
{
    // Without a default camera the view is taken as looking down -z.
    Vector3 forward(0.0f, 0.0f, -1.0f), right, up;
    if (CWorld* world = GetWorld())
        if (CCamera* camera = Cast<CCamera>(world->GetDefaultCamera()))
            camera->GetCameraVectors(forward, right, up);
    m_Vertices.clear();
    m_TexCoords.clear();
    const float half = m_Width * 0.5f;
    for (const TrailNode* node = m_Head; node; node = node->m_Next)
    {
        // The side vector is perpendicular to both the trail and the view, so the ribbon faces the
        // camera.
        const Vector3 side = node->m_Direction.Cross(forward) * half;
        // u is age over LifeTime: a point laid 0.25 ago with LifeTime 0.5 gets 0.5, and the oldest
        // point gets 0.99 whatever its age.
        const float a = node == m_Head ? 0.99f : (now - node->m_Created) / m_LifeTime;
        m_Vertices.push_back(node->m_Position + side);
        m_Vertices.push_back(node->m_Position - side);
        m_TexCoords.emplace_back(a, 0.0f);
        m_TexCoords.emplace_back(a, 1.0f);
    }
    if (!m_RenderObject)
        return;
    m_RenderObject->m_Vertices = m_Vertices.data();
    m_RenderObject->m_TexCoords = m_TexCoords.data();
    m_RenderObject->m_Count = uint16_t(m_Vertices.size());
}
