/*
 * Runs a carousel whose children are items laid out across editable slots; the slot marked
 * Selected holds the centred item. m_ScrollPosition is a fractional item index. Drags, flicks and
 * scroll targets change it, and OnTick coasts, settles and clamps it. OnTick then shows the
 * children near it and blends each one between two neighbouring slots by the fractional part. Taps
 * are mapped to a slot offset and reported as events, and an optional sprite's texture scrolls in
 * step through a matrix this node owns. Initialization, added children and property changes force
 * the next tick to redo the layout.
 */
#include "gui/CoverFlowNode.h"

#include "core/Check.h"
#include "drawables/DrawableServices.h"
#include "drawables/SpriteNode.h"
#include "gui/GuiSounds.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/Renderer.h"
#include "resources/Texture.h"
#include "scene/Input.h"

#include <algorithm>
#include <cmath>
#include <limits>

VESK_IMPLEMENT_CLASS(CCoverFlowNode, 0)

namespace
{
// Below this speed a released carousel settles on an item instead of coasting.
constexpr float kCoastSpeed = 13.0f;
// A press on a carousel moving faster than this only stops it.
constexpr float kStopSpeed = 10.0f;
constexpr float kTapSeconds = 0.4f;
constexpr float kTapDrag = 4.0f;
} // namespace

CCoverFlowNode::CCoverFlowNode()
{
    SetFlag(NF_Shown | NF_ReceivesInput | NF_Tickable);
    m_RenderPasses = RPASS_MAIN_3D ? RPASS_MAIN_3D : 4;
}

void CCoverFlowNode::InitClass(CPropertyBuilder& builder)
{
    constexpr unsigned char E = IProperty::PF_Editable;
    VESK_PROPERTY(builder, Orientation, E);
    VESK_PROPERTY(builder, SlideRect, E);
    VESK_PROPERTY(builder, Slots, E);
    VESK_PROPERTY(builder, ScrollRange, E);
    VESK_PROPERTY(builder, SlideScaler, E);
    VESK_PROPERTY(builder, UVSprite, E);
}

void CCoverFlowNode::OnInitialize()
{
    CDrawableNode::OnInitialize();
    FindSelectedSlot();
    if (m_Slots.empty())
        VeskLog(LOG_General, "Cover flow '%s': no slots, so no item is shown", m_Name.c_str());
    else if (m_SelectedSlot < 0)
        VeskLog(LOG_General, "Cover flow '%s': no slot is Selected, taps only scroll", m_Name.c_str());
    if (!GetChildren())
        VeskLog(LOG_General, "Cover flow '%s': no items", m_Name.c_str());
    if (m_SlideScaler == 0.0f)
        VeskLog(LOG_General, "Cover flow '%s': SlideScaler 0 makes it stand still", m_Name.c_str());
    for (CNode* child = GetChildren(); child; child = child->GetNextSibling())
    {
        // Its own transform before it makes render objects, which keep the matrix they were given.
        child->CreateTransform();
        // Every item starts hidden; ShowItemsAround shows the ones in range on the next tick.
        child->Show(false);
    }
    m_LayoutForced = true;
}

void CCoverFlowNode::OnRelease()
{
    // The sprite's render object points at this node's matrix.
    if (CSpriteNode* sprite = m_UVSprite.Get())
        for (RenderObject* object : sprite->GetRenderObjects())
            if (object->m_TexMatrix == &m_UVMatrix)
                object->m_TexMatrix = nullptr;
    CDrawableNode::OnRelease();
}

void CCoverFlowNode::OnChildAdded(CNode* child)
{
    child->CreateTransform();
    child->Show(false);
    // The minimum int never equals a real floor index, so the next tick reruns ShowItemsAround and
    // the new child gets its visibility.
    m_LastFloor = std::numeric_limits<int>::min();
    m_LayoutForced = true;
}

void CCoverFlowNode::OnPropertyPostChange(IProperty* property)
{
    CDrawableNode::OnPropertyPostChange(property);
    FindSelectedSlot();
    m_LastFloor = std::numeric_limits<int>::min();
    m_LayoutForced = true;
}

void CCoverFlowNode::FindSelectedSlot()
{
    m_SelectedSlot = -1;
    // The first slot flagged Selected wins. With none, m_SelectedSlot stays -1 and the layout
    // treats slot 0 as selected.
    for (size_t i = 0; i < m_Slots.size() && m_SelectedSlot < 0; ++i)
        if (m_Slots[i].m_Selected)
            m_SelectedSlot = int(i);
}

int CCoverFlowNode::NearestIndex(float position) const
{
    // Rounds half up and clamps into the items: 2.5 gives 3 and -0.4 gives 0. With no items the
    // result is 0.
    return std::clamp(int(std::floor(position + 0.5f)), 0, std::max(Count() - 1, 0));
}

int CCoverFlowNode::GetSelectedIndex() const { return Count() ? NearestIndex(m_ScrollPosition) : -1; }

void CCoverFlowNode::SelectItem(unsigned index)
{
    if (!Count())
    {
        VeskLog(LOG_General, "Cover flow '%s': item %u selected, but there are no items", m_Name.c_str(), index);
        return;
    }
    // Capping at 2^30 keeps the unsigned index from turning negative as an int. The position is
    // kept below the range maximum and set at once, and the next tick's change sound and event are
    // skipped.
    int position = std::min(int(std::min(index, 1u << 30)), Count() - 1);
    position = std::min(position, m_ScrollRange.Max - 1);
    m_ScrollPosition = float(position);
    m_SuppressChangeEvent = true;
}

void CCoverFlowNode::SelectBestItem() { m_ScrollPosition = float(int(m_Slots.size()) / 2 + 2); }

void CCoverFlowNode::ScrollToItem(unsigned index)
{
    if (!Count() || int(index) == GetSelectedIndex())
        return;
    // Sets a target that OnTick turns into a velocity each tick until the centred index reaches
    // it.
    int target = std::clamp(int(std::min(index, 1u << 30)), m_ScrollRange.Min, Count() - 1);
    m_ScrollTarget = std::min(target, m_ScrollRange.Max - 1);
}

void CCoverFlowNode::SetRange(unsigned min, unsigned max)
{
    m_ScrollRange.Min = int(std::min(min, 1u << 30));
    m_ScrollRange.Max = int(std::min(max, 1u << 30));
}

void CCoverFlowNode::Snap()
{
    m_Velocity = 0.0f;
    m_ScrollPosition = float(NearestIndex(m_ScrollPosition));
}

void CCoverFlowNode::Clamp()
{
    // Allows half an item of overscroll at the start and just under half at the end. With Min 0,
    // Max 10 and 4 items the range is [-0.5, 3.49], and 3.49 still rounds to item 3. Hitting
    // either edge stops the motion.
    const float low = float(m_ScrollRange.Min) - 0.5f;
    const float high = float(std::min(m_ScrollRange.Max, Count())) - 0.51f;
    if (high < low)
        return;
    if (m_ScrollPosition < low)
    {
        m_ScrollPosition = low;
        m_Velocity = 0.0f;
    }
    else if (m_ScrollPosition > high)
    {
        m_ScrollPosition = high;
        m_Velocity = 0.0f;
    }
}

void CCoverFlowNode::OnTick(float dt)
{
    const int count = Count();
    if (!count)
        return;
    // A target overrides any flick. At position 2 with target 5 the velocity is -300, which the
    // coasting branch turns into about 15 items per second toward 5. Once within 0.13 items, the
    // speed falls under kCoastSpeed and the settle branch takes over.
    if (!m_ScrollEnabled)
        m_Velocity = 0.0f;
    else if (m_ScrollTarget >= 0)
        m_Velocity = (m_ScrollPosition - float(m_ScrollTarget)) * 100.0f;

    UpdateUVSprite();

    // While the carousel is pressed, drags move the position directly and nothing coasts or
    // settles.
    if (!m_Pressing)
    {
        if (std::fabs(m_Velocity) > kCoastSpeed)
        {
            // The velocity loses three times dt of itself each tick. Below kCoastSpeed the
            // carousel instead eases toward the nearest item by up to 6.5 times dt of the gap, and
            // snaps once it is within 0.005.
            m_Velocity -= m_Velocity * dt * 3.0f;
            m_ScrollPosition -= dt * m_Velocity * 0.05f;
        }
        else
        {
            m_Velocity = 0.0f;
            const float rest = std::floor(std::clamp(m_ScrollPosition, 0.0f, float(count - 1)) + 0.5f);
            if (std::fabs(rest - m_ScrollPosition) > 0.005f)
                m_ScrollPosition += (rest - m_ScrollPosition) * std::min(dt * 6.5f, 1.0f);
            else
                m_ScrollPosition = rest;
        }
    }
    Clamp();

    const int floorIndex = int(std::floor(m_ScrollPosition));
    const bool shownChanged = floorIndex != m_LastFloor;
    if (shownChanged)
        ShowItemsAround(floorIndex);

    const int centred = NearestIndex(m_ScrollPosition);
    // Fires once per change of the centred item between ticks, except on the tick after
    // SelectItem.
    if (centred != NearestIndex(m_LastPosition) && !m_SuppressChangeEvent)
    {
        GuiSounds().PlaySample("cover_next");
        EmitEvent(3, nullptr);
    }
    m_SuppressChangeEvent = false;
    if (centred == m_ScrollTarget)
    {
        m_ScrollTarget = -1;
        m_Velocity = 0.0f;
    }

    // The layout is redone only when the position moved, the visible set changed or a rebuild was
    // forced.
    if (m_ScrollPosition != m_LastPosition || shownChanged || m_LayoutForced)
        PlaceItems(floorIndex);
    m_LastPosition = m_ScrollPosition;
    m_LayoutForced = false;
}

void CCoverFlowNode::UpdateUVSprite()
{
    CSpriteNode* sprite = m_UVSprite.Get();
    if (!sprite || m_SlideScaler == 0.0f)
        return;
    // The texture shifts 0.36 in v per SlideScaler of scroll, against the scroll direction, with
    // clamping off on both axes. Only the sprite's first render object gets the matrix.
    m_UVMatrix = Matrix::MakeTranslation(Vector3(0.0f, -m_ScrollPosition / m_SlideScaler * 0.36f, 0.0f));
    if (CTexture* texture = sprite->GetTextureObject())
        texture->SetClamping(false, false);
    if (!sprite->GetRenderObjects().empty())
        sprite->GetRenderObjects().front()->m_TexMatrix = &m_UVMatrix;
}

void CCoverFlowNode::ShowItemsAround(int floorIndex)
{
    m_LastFloor = floorIndex;
    const int slots = int(m_Slots.size());
    const int selected = std::max(m_SelectedSlot, 0);
    int i = 0;
    // Child i is shown when floor - selected < i < floor + slots - selected. With 5 slots,
    // Selected slot 2 and floor 3, children 2 to 5 are shown.
    for (CNode* child = GetChildren(); child; child = child->GetNextSibling(), ++i)
        child->Show(floorIndex - selected < i && i < floorIndex + slots - selected);
}

void CCoverFlowNode::PlaceItems(int floorIndex)
{
    const int slots = int(m_Slots.size());
    const int selected = std::max(m_SelectedSlot, 0);
    // w is 1 at a whole position and falls toward 0 as the next item nears. At 3.25, w is 0.75, so
    // each item sits three quarters of the way from slot i - 1 to slot i and takes slot i's layer.
    const float w = 1.0f - (m_ScrollPosition - float(floorIndex));
    const float scale = m_Transform ? m_Transform->GetScale().x : 1.0f;
    for (int i = 0; i < slots; ++i)
    {
        // Slot i holds item floor + i - selected, and negative indexes are skipped. Slot 0
        // interpolates with itself, because the source slot is max(i - 1, 0).
        CNode* item = GetChild(unsigned(std::max(floorIndex + i - selected, 0)));
        if (floorIndex + i - selected < 0 || !item)
            continue;
        const CFSlot& from = m_Slots[size_t(std::max(i - 1, 0))];
        const CFSlot& to = m_Slots[size_t(i)];
        CTransform* transform = item->CreateTransform();
        transform->SetPosition((from.m_Position + (to.m_Position - from.m_Position) * w) * scale);
        transform->SetRotation(from.m_Rotation + (to.m_Rotation - from.m_Rotation) * w);
        transform->SetScale((from.m_Scale + (to.m_Scale - from.m_Scale) * w) * scale);
        item->SetTransparency(from.m_Alpha + (to.m_Alpha - from.m_Alpha) * w);
        item->SetLayer(w > 0.5f ? to.m_Layer : from.m_Layer);
    }
}

Vector3 CCoverFlowNode::ToPlane(const Vector3& position) const
{
    return IsOrtho() ? position : Drawables::ToPassPlane(GetRenderPass(), position);
}

bool CCoverFlowNode::OnInputHitTest(const Vector3& pointer)
{
    const Vector3 position = ToPlane(pointer);
    // An empty carousel lets presses through to what lies beneath.
    if (!Count())
        return false;
    const Vector3 origin = m_Transform ? m_Transform->GetWorldPosition() : Vector3();
    const float x = position.x - origin.x, y = position.y - origin.y;
    return x >= m_SlideRect.x && y >= m_SlideRect.y && x <= m_SlideRect.x + m_SlideRect.width &&
           y <= m_SlideRect.y + m_SlideRect.height;
}

bool CCoverFlowNode::TappedOffset(const Vector3& pointer, int& offset) const
{
    const int axis = Axis();
    // Needs m_SelectedSlot >= 0, which the release handler checks before calling.
    const float centre = m_Slots[size_t(m_SelectedSlot)].m_Position[axis];
    // Half the distance to a neighbouring slot decides which slot a tap belongs to.
    float half = std::numeric_limits<float>::max();
    // The gap is taken to the next slot, or to the previous one when the selected slot is last;
    // with a single slot it stays at float max and every tap matches. For slots at x 0 (Selected),
    // 100 and 200 with scale 1, half is 50, so a tap at 140 matches slot 1 and gives offset 1.
    if (size_t(m_SelectedSlot + 1) < m_Slots.size())
        half = std::fabs(m_Slots[size_t(m_SelectedSlot + 1)].m_Position[axis] - centre) / 2.0f;
    else if (m_SelectedSlot > 0)
        half = std::fabs(m_Slots[size_t(m_SelectedSlot - 1)].m_Position[axis] - centre) / 2.0f;
    const float scale = m_Transform ? m_Transform->GetScale().x : 1.0f;
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (std::fabs(m_Slots[i].m_Position[axis] * scale - pointer[axis]) <= half * std::fabs(scale))
        {
            offset = int(i) - m_SelectedSlot;
            return true;
        }
    return false;
}

bool CCoverFlowNode::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& windowPoint,
                                  void* data)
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
        // A press always stops the carousel; if it was moving faster than kStopSpeed, the release
        // does not count as a tap.
        m_FlickingAtPress = std::fabs(m_Velocity) > kStopSpeed;
        m_Pressing = true;
        m_Velocity = 0.0f;
        m_LastPointer = position;
        return true;
    case IA_Move:
    {
        if (!m_Pressing || !Count())
            return false;
        const float delta = position[Axis()] - m_LastPointer[Axis()];
        m_LastPointer = position;
        if (m_ScrollEnabled)
        {
            m_ScrollTarget = -1;
            // The position moves against the pointer: a 50-unit drag with SlideScaler 2 scrolls
            // back one item. Dragging also cancels any target.
            m_ScrollPosition -= m_SlideScaler * delta * 0.01f;
            Clamp();
        }
        return true;
    }
    case IA_Flick:
    {
        const auto* flick = static_cast<const CInput::SFlick*>(data);
        if (!flick || flick->m_Node != this)
            return false;
        const Vector2 vector = flick->m_Vector;
        m_Velocity = m_SlideScaler * (Axis() == 1 ? vector.y : vector.x);
        return false;
    }
    case IA_Release:
    {
        if (!m_Pressing)
            return false;
        m_Pressing = false;
        // A tap is a press shorter than 0.4 s with under 4 units of total drag, not begun on a
        // fast-moving carousel.
        const bool tap = !m_FlickingAtPress && GInput && GInput->m_PressDuration < kTapSeconds &&
                         GInput->m_DragSum.Length() < kTapDrag;
        if (!tap || !Count())
            return false;
        if (m_Slots.empty())
        {
            // Without slots, the event carries the centred index minus 1000.
            m_ClickedIndex = GetSelectedIndex() - 1000;
            EmitEvent(NE_ValueChanged, &m_ClickedIndex);
            return false;
        }
        const Vector3 origin = m_Transform ? m_Transform->GetWorldPosition() : Vector3();
        int offset = 0;
        if (m_SelectedSlot < 0 || !TappedOffset(position - origin, offset))
            return false;
        // A tap on the Selected slot emits event 2. Any other slot emits NE_ValueChanged with the
        // centred index plus the slot offset, which is not clamped to the items.
        if (offset == 0)
            EmitEvent(2, nullptr);
        else
        {
            m_ClickedIndex = GetSelectedIndex() + offset;
            EmitEvent(NE_ValueChanged, &m_ClickedIndex);
        }
        return false;
    }
    default:
        return false;
    }
}

void CCoverFlowNode::GenerateEditorRenderFragments()
{
    if (!HasFlag(NF_Selected) || !GRenderer)
        return;
    const Vector3 origin = m_Transform ? m_Transform->GetWorldPosition() : Vector3();
    const FRect rect(origin.x + m_SlideRect.x, origin.y + m_SlideRect.y, m_SlideRect.width, m_SlideRect.height);
    // While the node is selected in the editor, draws a yellow outline of the slide rectangle ten
    // layers above the node.
    if (RenderObject* object = GRenderer->AddRect(m_RenderPasses, rect, Color(1.0f, 1.0f, 0.0f, 1.0f), false, false, true))
        object->m_Depth = int16_t(GetAbsoluteLayer() + 10);
}
