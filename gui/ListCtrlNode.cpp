/*
 * Implements a scrolling list whose items are its children. SyncItems keeps one size record per
 * child and the total length along the axis. Layout shows and places only the children that
 * overlap the window at the current scroll position. OnTick lays out again when the layout is
 * stale, tracks the press and drag state, and decays flick velocity. Input moves the scroll
 * position directly while a press lasts and turns a short, still press into a selection. The
 * scroll bar is one quad in a triangle buffer, copied into the node's render object.
 */
#include "gui/ListCtrlNode.h"

#include "core/Check.h"
#include "drawables/DrawableServices.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/Renderer.h"
#include "scene/Game.h"
#include "scene/Input.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CListCtrlNode, 0)

namespace
{
// A press on a list moving faster than this only stops it.
constexpr float kStopSpeed = 10.0f;
// Seconds of game time a press may last and still count as a tap.
constexpr float kTapSeconds = 0.25f;
// Pointer travel after which a press counts as a scroll (kScrollDrag) or, with DragAndDrop, as an
// item drag (kItemDrag).
constexpr float kScrollDrag = 5.0f;
constexpr float kItemDrag = 3.0f;
// The scissor band of ClipOnlyHorizontal lists.
constexpr float kClipBandWidth = 480.0f;

// Without a game the clock reads 0, so press durations never pass kTapSeconds.
float Now() { return GGame ? GGame->m_GameTime : 0.0f; }
} // namespace

CListCtrlNode::CListCtrlNode()
{
    SetFlag(NF_Shown | NF_ReceivesInput | NF_Tickable);
    m_BlendMode = BM_Alpha;
}

void CListCtrlNode::InitClass(CPropertyBuilder& builder)
{
    constexpr unsigned char E = IProperty::PF_Editable;
    VESK_PROPERTY(builder, Orientation, E);
    VESK_PROPERTY(builder, Rect, E);
    VESK_PROPERTY(builder, CenterItem, E);
    VESK_PROPERTY(builder, ShowScrollBar, E);
    VESK_PROPERTY(builder, ItemRect, E);
    VESK_PROPERTY(builder, ClipChildren, E);
    VESK_PROPERTY(builder, ClipOnlyHorizontal, E);
    VESK_PROPERTY(builder, DragAndDrop, E);
}

void CListCtrlNode::OnInitialize()
{
    CDrawableNode::OnInitialize();
    if (m_Rect.width <= 0 || m_Rect.height <= 0)
        VeskLog(LOG_General, "List '%s': empty window (Rect %d x %d), nothing shows", m_Name.c_str(), m_Rect.width,
                m_Rect.height);
    if (!GetChildren())
        VeskLog(LOG_General, "List '%s': no items", m_Name.c_str());
    SyncItems();
    CreateRenderObjects();
}

void CListCtrlNode::OnChildAdded(CNode* child)
{
    SyncItems();
    m_LayoutDirty = true;
}

void CListCtrlNode::SyncItems()
{
    const size_t count = GetNumChildren();
    // Records match children by index. Surplus records are dropped from the end, and only children
    // past the existing count get new records, sized from ItemRect.
    if (m_Items.size() > count)
        m_Items.resize(count);
    size_t index = 0;
    for (CNode* child = GetChildren(); child; child = child->GetNextSibling(), ++index)
    {
        if (index < m_Items.size())
            continue;
        SItem item;
        item.m_Width = m_ItemRect.width;
        item.m_Height = m_ItemRect.height;
        m_Items.push_back(item);
        // Its own transform before it makes render objects, which keep the matrix they were given.
        child->CreateTransform();
        // New children stay hidden until Layout finds that they overlap the window.
        child->Show(false);
        if (m_ClipChildren)
            child->SetScissorRect(&m_ClipRect);
    }
    RecomputeLength();
    m_LayoutDirty = true;
}

void CListCtrlNode::RecomputeLength()
{
    m_TotalLength = 0.0f;
    for (const SItem& item : m_Items)
        m_TotalLength += ItemLength(item);
}

void CListCtrlNode::SetScrollPosition(float position)
{
    // Example: total 1000 and window 300 give a maximum of 700, so 750 clamps to 700. Content
    // shorter than the window gives a maximum of 0.
    const float maximum = std::max(0.0f, m_TotalLength - WindowLength());
    // NaN keeps the current position, which is then clamped again.
    if (std::isnan(position))
        position = m_ScrollPosition;
    const float clamped = std::clamp(position, 0.0f, maximum);
    // Reaching either end also zeroes the velocity, so a flick stops at the edge instead of
    // pressing against it.
    if (clamped != position || clamped == 0.0f || clamped == maximum)
        m_Velocity = 0.0f;
    if (clamped != m_ScrollPosition)
        m_LayoutDirty = true;
    m_ScrollPosition = clamped;
}

void CListCtrlNode::SetItemEnabled(unsigned index, bool enabled)
{
    if (index >= m_Items.size())
    {
        VeskLog(LOG_General, "List '%s': no item %u to enable (%zu items)", m_Name.c_str(), index, m_Items.size());
        return;
    }
    m_Items[index].m_Enabled = enabled;
}

void CListCtrlNode::SetItemRect(unsigned index, short pos, unsigned short width, unsigned short height)
{
    if (index >= m_Items.size())
    {
        VeskLog(LOG_General, "List '%s': no item %u to size (%zu items)", m_Name.c_str(), index, m_Items.size());
        return;
    }
    SItem& item = m_Items[index];
    (m_Orientation == OR_Vertical ? item.m_Y : item.m_X) = pos;
    item.m_Width = width;
    item.m_Height = height;
    // The total may have shrunk below the current scroll, so the length is recomputed and the
    // position re-clamped.
    RecomputeLength();
    SetScrollPosition(m_ScrollPosition);
    m_LayoutDirty = true;
}

void CListCtrlNode::OnTick(float dt)
{
    if (!GGame || !GGame->m_Playing || !m_Transform)
        return;
    // With drag-scroll off, any flick momentum is cancelled on every tick.
    if (!m_DragScrollAllowed)
        m_Velocity = 0.0f;

    if (m_ClipChildren)
    {
        const Vector3 origin = m_Transform->GetWorldPosition();
        // Rebuilt every tick from the world position. Children were given the address of
        // m_ClipRect, so the rectangle changes in place as the list moves.
        m_ClipRect = FRect(origin.x + float(m_Rect.x), origin.y + float(m_Rect.y), float(m_Rect.width - 1),
                           float(m_Rect.height - 1));
        if (m_ClipOnlyHorizontal)
        {
            m_ClipRect.x = 0.0f;
            m_ClipRect.width = kClipBandWidth;
        }
    }

    // Catches child-count changes that OnChildAdded did not see. The resync is followed by a
    // re-clamp because the total length may have dropped.
    if (m_Items.size() != GetNumChildren())
    {
        SyncItems();
        SetScrollPosition(m_ScrollPosition);
    }
    // Layout runs only when marked dirty or when the position differs from the one last laid out.
    if (m_LayoutDirty || m_ScrollPosition != m_LastLayout)
        Layout();

    if (m_Pressing && !m_Moved && GInput)
    {
        const float dragged = GInput->m_DragSum.Length();
        // With DragAndDrop, travel past kItemDrag picks up the enabled item under the pointer.
        // While m_Dragging is set, moves leave the scroll position alone.
        if (m_DragAndDrop && dragged > kItemDrag)
        {
            m_Moved = true;
            const int item = PositionToItemIndex(ToPlane(GInput->m_MousePos));
            if (item >= 0 && m_Items[size_t(item)].m_Enabled)
            {
                m_DraggedItem = item;
                m_Dragging = true;
            }
        }
        else if (!m_DragAndDrop && dragged > kScrollDrag)
            m_Moved = true;
        // A long press is no tap.
        if (Now() - m_PressTime > kTapSeconds)
            m_Moved = true;
    }

    if (m_Velocity != 0.0f)
    {
        // Velocity decays each tick. Example: dt 0.1 and velocity 100 give 85, which scrolls by
        // 0.1 × 85 × 5 = 42.5. Below 2 it snaps to 0 and the list stops.
        m_Velocity -= m_Velocity * dt * 1.5f;
        if (std::fabs(m_Velocity) < 2.0f)
            m_Velocity = 0.0f;
        SetScrollPosition(m_ScrollPosition + dt * m_Velocity * 5.0f);
    }
}

void CListCtrlNode::Layout()
{
    m_LayoutDirty = false;
    m_LastLayout = m_ScrollPosition;
    m_FirstVisible = m_LastVisible = -1;
    const float window = WindowLength();
    const int axis = Axis();
    float offset = 0.0f;
    int index = 0;
    for (CNode* child = GetChildren(); child && size_t(index) < m_Items.size();
         child = child->GetNextSibling(), ++index)
    {
        const SItem& item = m_Items[size_t(index)];
        const float length = ItemLength(item);
        // An item is visible when it overlaps [scroll, scroll + window). Example: scroll 100,
        // window 300 and 60-high items show items 1 (60–120) through 6 (360–420), but not 0 or 7.
        const bool visible = offset < m_ScrollPosition + window && offset + length > m_ScrollPosition;
        child->Show(visible);
        if (visible)
        {
            if (m_ClipChildren)
                child->SetScissorRect(&m_ClipRect);
            if (m_FirstVisible < 0)
                m_FirstVisible = index;
            m_LastVisible = index;
            Vector3 position;
            // Only the along-axis coordinate is set. It is relative to the window start and is
            // shifted by the Rect origin below, while the child's own z is kept.
            position[axis] = offset - m_ScrollPosition;
            if (m_CenterItem)
            {
                position.x += float(item.m_Width) * 0.5f;
                position.y += float(item.m_Height) * 0.5f;
            }
            CTransform* transform = child->CreateTransform();
            transform->SetPosition(Vector3(position.x + float(m_Rect.x), position.y + float(m_Rect.y),
                                           transform->GetPosition().z));
        }
        offset += length;
    }
    UpdateScrollBar();
}

void CListCtrlNode::UpdateScrollBar()
{
    if (!HasScrollBar())
        return;
    m_ScrollBar.Clear();
    const float window = WindowLength();
    // The visible fraction of the content; an empty list counts as fully visible.
    const float ratio = m_TotalLength > 0.0f ? window / m_TotalLength : 1.0f;
    const float x = float(m_Rect.x + m_Rect.width + 1);
    // Content that fits gets a zero-size quad instead of no geometry.
    if (ratio >= 0.99f)
        m_ScrollBar.AddQuad2D(Vector2(x, float(m_Rect.y)), Vector2(0.0f, 0.0f));
    else
    {
        // Example: window 300 of a total of 1000 gives a ratio of 0.3 and a bar 90 long. At scroll
        // 700 its y is Rect.y + 210 + 45.
        const float length = ratio * window;
        m_ScrollBar.AddQuad2D(Vector2(x, float(m_Rect.y) + ratio * m_ScrollPosition + length * 0.5f),
                              Vector2(2.0f, length));
    }
    if (!GetRenderObjects().empty())
        m_ScrollBar.SetToRenderObject(GetRenderObjects().front());
}

void CListCtrlNode::CreateRenderObjects()
{
    ReleaseRenderObjects();
    if (!HasScrollBar() || !IsAttached() || !m_Transform)
        return;
    // Seeds a zero-size quad so the render object has geometry before the first layout.
    if (m_ScrollBar.GetVertices().empty())
        m_ScrollBar.AddQuad2D(Vector2(float(m_Rect.x + m_Rect.width + 1), float(m_Rect.y)), Vector2(0.0f, 0.0f));
    RenderObject* object = NewRenderObject(false);
    if (!object)
        return;
    m_ScrollBar.SetToRenderObject(object);
    // The render object points at the transform's world matrix, so it follows the node without
    // per-frame updates.
    object->m_Matrix = &m_Transform->m_WorldMatrix;
    object->m_BlendMode = int(BM_Alpha);
    object->m_MaterialKind = RenderObject::RM_Color;
    // Light blue, half transparent.
    object->m_Color = Color(0.8f, 0.8f, 1.0f, 0.5f);
    object->m_Depth = int16_t(GetAbsoluteLayer() + 2);
}

Vector3 CListCtrlNode::ToPlane(const Vector3& position) const
{
    return IsOrtho() ? position : Drawables::ToPassPlane(GetRenderPass(), position);
}

int CListCtrlNode::PositionToItemIndex(const Vector3& position) const
{
    if (!m_Transform)
        return -1;
    const int axis = Axis();
    const Vector3 origin = m_Transform->GetWorldPosition();
    // Distance along the axis from the window start, plus the scroll. Example: origin y 100,
    // Rect.y 0, pointer y 250 and scroll 100 give 250, which with 60-high items is item 4
    // (240–300).
    const float along = position[axis] - origin[axis] - float(axis == 1 ? m_Rect.y : m_Rect.x) + m_ScrollPosition;
    if (along < 0.0f)
        return -1;
    float offset = 0.0f;
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        offset += ItemLength(m_Items[i]);
        if (along < offset)
            return int(i);
    }
    return -1;
}

bool CListCtrlNode::OnInputHitTest(const Vector3& pointer)
{
    if (!m_Transform)
        return false;
    const Vector3 position = ToPlane(pointer);
    const Vector3 origin = m_Transform->GetWorldPosition();
    // The window is half-open and relative to the node's world position.
    const float x = position.x - origin.x - float(m_Rect.x), y = position.y - origin.y - float(m_Rect.y);
    return x >= 0.0f && y >= 0.0f && x < float(m_Rect.width) && y < float(m_Rect.height);
}

bool CListCtrlNode::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& windowPoint, void* data)
{
    using namespace InputAction;
    if (device != INPUT_POINTER)
        return false;
    const Vector3 position = ToPlane(windowPoint);
    switch (action)
    {
    case IA_Press:
        if (!OnInputHitTest(windowPoint))
            return false;
        // A press on a list moving faster than kStopSpeed is pre-marked as moved, so it only stops
        // the list and never selects.
        m_Moved = std::fabs(m_Velocity) > kStopSpeed;
        m_Pressing = true;
        m_Velocity = 0.0f;
        m_PressTime = Now();
        m_LastPointer = position;
        return true;
    case IA_Move:
    {
        if (!m_Pressing)
            return false;
        // Subtracting the delta makes the content follow the pointer: a pointer moving 10 toward
        // lower coordinates lowers the scroll by 10, so items move along with it.
        const float delta = position[Axis()] - m_LastPointer[Axis()];
        m_LastPointer = position;
        if (m_DragScrollAllowed && !m_Dragging)
            SetScrollPosition(m_ScrollPosition - delta);
        return true;
    }
    case IA_Flick:
    {
        const auto* flick = static_cast<const CInput::SFlick*>(data);
        if (flick && flick->m_Node == this && m_DragScrollAllowed)
            m_Velocity = -(m_Orientation == OR_Vertical ? flick->m_Vector.y : flick->m_Vector.x);
        return false;
    }
    case IA_Release:
    {
        if (!m_Pressing)
            return false;
        // A tap needs no moved flag and a total drag within kScrollDrag.
        const bool tap = !m_Moved && GInput && GInput->m_DragSum.Length() <= kScrollDrag;
        m_Pressing = false;
        m_Dragging = false;
        m_DraggedItem = -1;
        if (tap)
        {
            const int item = PositionToItemIndex(position);
            // Tapping the item that is already selected emits nothing.
            if (item >= 0 && m_Items[size_t(item)].m_Enabled && item != m_Selection)
            {
                m_Selection = item;
                EmitEvent(NE_ValueChanged, &m_Selection);
            }
        }
        return false;
    }
    default:
        return false;
    }
}

void CListCtrlNode::GenerateEditorRenderFragments()
{
    if (!HasFlag(NF_Selected) || !m_Transform || !GRenderer)
        return;
    const Vector3 origin = m_Transform->GetWorldPosition();
    const FRect window(origin.x + float(m_Rect.x), origin.y + float(m_Rect.y), float(m_Rect.width),
                       float(m_Rect.height));
    // Editor outline of the window in green, drawn above the node's layer.
    if (RenderObject* object = GRenderer->AddRect(m_RenderPasses, window, Color(0.0f, 1.0f, 0.0f, 0.7f), false,
                                                  false, true))
        object->m_Depth = int16_t(GetAbsoluteLayer() + 10);
}
