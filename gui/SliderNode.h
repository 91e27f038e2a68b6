#pragma once
#include "core/math/Ranges.h"
#include "drawables/DrawableNode.h"
#include "reflection/EngineTypes.h"

// A knob dragged along a track. The track is the node's own transform: it starts at the transform's
// position and is as long as its scale along the axis (x for horizontal, y for vertical). The knob is
// the first child. Dragging sets Value within Range and reports node event 6 with a pointer to the value.
//
//   CSliderNode* volume = CObject::CreateObject<CSliderNode>();
//   volume->CreateTransform()->SetPosition(Vector3(300, 400, 0));
//   volume->m_Transform->SetScale(Vector3(200, 24, 1));     // 200 long, 24 high to grab
//   volume->AddChild(knobSprite);
//   volume->SetValue(0.8f);
//
// Main thread only.
class CSliderNode : public CNode
{
    VESK_DECLARE_CLASS(CSliderNode, CNode)
public:
    CSliderNode();
    void InitClass(CPropertyBuilder& builder);

    // Clamps into Range (an out-of-range value is logged) and places the knob.
    void SetValue(float value);
    float GetValue() const { return m_Value; }
    bool IsDragging() const { return m_Dragging; }

    void OnInitialize() override;
    void OnPropertyPostChange(IProperty* property) override;
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data) override;
    bool OnInputHitTest(const Vector3& position) override;
    void GenerateEditorRenderFragments() override;

    // --- Reflected ---
    EGUIOrientation m_Orientation = OR_Horizontal;
    float m_Value = 1.0f;
    FloatRange m_Range{0.0f, 1.0f};
    float m_ButtonRadius = 0.25f;

protected:
    // Value and knob from the pointer (in the node's pass) along the track.
    void UpdateFromCursor(const Vector3& pointer);

private:
    int Axis() const { return m_Orientation == OR_Vertical ? 1 : 0; }
    float TrackLength() const;
    // The pointer on the z = 0 plane of a perspective pass; unchanged in 2D passes.
    Vector3 ToPlane(const Vector3& position) const;
    // Puts the knob at `offset` along the track from its start.
    void PlaceKnob(float offset);

    bool m_Dragging = false;
};
