/*
 * Implements a slider whose track is its own transform (the position is the start, the scale along
 * the axis is the length) and whose knob is its first child. SetValue clamps a value and places
 * the knob. Pointer presses and moves go through UpdateFromCursor, which derives the value from
 * the pointer's offset along the track and reports it as a value-changed event.
 */
#include "gui/SliderNode.h"

#include "core/Check.h"
#include "drawables/DrawableServices.h"
#include "gui/InputAreaNode.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/Renderer.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CSliderNode, 0)

CSliderNode::CSliderNode() { SetFlag(NF_ReceivesInput); }

void CSliderNode::InitClass(CPropertyBuilder& builder)
{
    constexpr unsigned char E = IProperty::PF_Editable;
    VESK_PROPERTY(builder, Orientation, E);
    VESK_PROPERTY(builder, Value, E);
    VESK_PROPERTY(builder, Range, E);
    VESK_PROPERTY(builder, ButtonRadius, E);
}

void CSliderNode::OnInitialize()
{
    CNode::OnInitialize();
    if (!m_Transform)
        VeskLog(LOG_General, "Slider '%s': no transform, so no track; it ignores the pointer", m_Name.c_str());
    if (!GetChildren())
        VeskLog(LOG_General, "Slider '%s': no knob (first child); only the value changes", m_Name.c_str());
    SetValue(m_Value);
}

void CSliderNode::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
    // Re-applying the value after any property edit keeps the knob in step with the edited Value,
    // Range or Orientation. Before attachment, OnInitialize does this instead.
    if (IsAttached())
        SetValue(m_Value);
}

float CSliderNode::TrackLength() const { return m_Transform ? m_Transform->GetScale()[Axis()] : 0.0f; }

void CSliderNode::SetValue(float value)
{
    // The bounds are sorted so a reversed range still clamps. The negated test also catches NaN,
    // which falls to the low bound.
    const float low = std::min(m_Range.Min, m_Range.Max), high = std::max(m_Range.Min, m_Range.Max);
    if (!(value >= low && value <= high))
    {
        const float clamped = std::isnan(value) ? low : std::clamp(value, low, high);
        VeskLog(LOG_General, "Slider '%s': value %g is outside %g .. %g, using %g", m_Name.c_str(), double(value),
                double(low), double(high), double(clamped));
        value = clamped;
    }
    m_Value = value;
    // An empty range puts the knob at the start rather than dividing by zero.
    const float span = m_Range.Max - m_Range.Min;
    // The fraction is measured from Min, so a reversed range runs backwards. Example: Min 10, Max
    // 0 and value 2.5 give (2.5 − 10) / −10 = 0.75 of the track.
    const float fraction = span != 0.0f ? (value - m_Range.Min) / span : 0.0f;
    PlaceKnob(fraction * TrackLength());
}

void CSliderNode::PlaceKnob(float offset)
{
    CNode* knob = GetChildren();
    if (!knob || !m_Transform)
        return;
    CTransform* knobTransform = knob->CreateTransform();
    Vector3 local = knobTransform->GetPosition();
    // The knob's point on the track, in the space its transform is relative to: a knob that inherits the
    // slider's translation is placed relative to the track's start.
    float along = m_Transform->GetPosition()[Axis()] + offset;
    if (!(knobTransform->GetFlags() & TF_IgnoreParentTranslation))
        along = offset;
    local[Axis()] = along;
    knobTransform->SetPosition(local);
}

void CSliderNode::UpdateFromCursor(const Vector3& pointer)
{
    if (!m_Transform)
        return;
    const float length = TrackLength();
    // The offset is clamped to the track, and a negative scale leaves a zero-length track.
    const float offset = std::clamp(pointer[Axis()] - m_Transform->GetWorldPosition()[Axis()], 0.0f,
                                    std::max(length, 0.0f));
    PlaceKnob(offset);
    // Example: track scale 200, Range 0 to 1 and a pointer 50 past the track's world position give
    // 0.25. The value is written directly, not through SetValue.
    m_Value = length > 0.0f ? m_Range.Min + (m_Range.Max - m_Range.Min) * offset / length : m_Range.Min;
    if (HasEventListener(NE_ValueChanged))
        EmitEvent(NE_ValueChanged, &m_Value);
}

Vector3 CSliderNode::ToPlane(const Vector3& position) const
{
    return IsOrtho() ? position : Drawables::ToPassPlane(GetRenderPass(), position);
}

bool CSliderNode::OnInputHitTest(const Vector3& pointer)
{
    if (!m_Transform)
        return false;
    const Vector3 position = ToPlane(pointer);
    if (CNode* knob = GetChildren())
        if (CTransform* knobTransform = knob->GetTransform())
        {
            // The knob is hit within ButtonRadius in the xy plane; depth is ignored.
            Vector3 delta = knobTransform->GetWorldPosition() - position;
            delta.z = 0.0f;
            if (delta.Length() <= m_ButtonRadius)
                return true;
        }
    const FRect track = CInputAreaNode::AreaOf(m_Transform->GetWorldMatrix());
    return position.x >= track.x && position.y >= track.y && position.x <= track.x + track.width &&
           position.y <= track.y + track.height;
}

bool CSliderNode::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& windowPoint, void*)
{
    using namespace InputAction;
    if (device != INPUT_POINTER)
        return false;
    const Vector3 position = ToPlane(windowPoint);
    switch (action)
    {
    case IA_Press:
        // Gets the unmapped point because OnInputHitTest maps it to the plane itself.
        if (!OnInputHitTest(windowPoint))
            return false;
        m_Dragging = true;
        UpdateFromCursor(position);
        return true;
    case IA_Move:
        if (m_Dragging)
            UpdateFromCursor(position);
        // Moves are consumed only while a drag is running.
        return m_Dragging;
    case IA_Release:
        // A release ends any drag wherever it happens and is not consumed.
        m_Dragging = false;
        return false;
    default:
        return false;
    }
}

void CSliderNode::GenerateEditorRenderFragments()
{
    if (!HasFlag(NF_Selected) || !m_Transform || !GRenderer)
        return;
    // Editor outline of the track in red, drawn above the node's layer.
    if (RenderObject* object = GRenderer->AddRect(m_RenderPasses, CInputAreaNode::AreaOf(m_Transform->GetWorldMatrix()),
                                                  Color(1.0f, 0.0f, 0.0f, 0.7f), false, false, true))
        object->m_Depth = int16_t(GetAbsoluteLayer() + 10);
}
