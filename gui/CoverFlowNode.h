#pragma once
#include "core/math/Matrix.h"
#include "core/math/Ranges.h"
#include "core/math/Rect.h"
#include "drawables/DrawableNode.h"
#include "gui/CoverFlowSlot.h"
#include "reflection/EngineTypes.h"
#include "reflection/ObjectReference.h"

#include <vector>

class CSpriteNode;

// A carousel: its children are the items, placed on the authored Slots and gliding between them as the
// scroll position (an item index, fractional while moving) changes. Dragging inside SlideRect scrolls,
// a flick throws, and at rest the position settles on the nearest item. Node events: 2 the centred
// item was tapped, 3 the centred item changed (with the sound "cover_next"), 6 another visible item was
// tapped (payload: a pointer to its index).
//
//   carousel->m_Slots = {left, centre (m_Selected), right};
//   carousel->m_SlideRect = FRect(-400, -150, 800, 300);
//   for (CNode* cover : covers) carousel->AddChild(cover);
//   carousel->SelectItem(lastPlayedLevel);
//
// Items are laid out lazily, only when the position or the set of children changes. Main thread only.
class CCoverFlowNode : public CDrawableNode
{
    VESK_DECLARE_CLASS(CCoverFlowNode, CDrawableNode)
public:
    CCoverFlowNode();
    void InitClass(CPropertyBuilder& builder);

    // Jumps to item `index` without announcing the change.
    void SelectItem(unsigned index);
    void SelectBestItem();
    // Glides to item `index`.
    void ScrollToItem(unsigned index);
    void SetRange(unsigned min, unsigned max);
    // The centred item; -1 without items.
    int GetSelectedIndex() const;
    // Stops and rests on the nearest item now.
    void Snap();
    void EnableScroll(bool on) { m_ScrollEnabled = on; }

    float GetScrollPosition() const { return m_ScrollPosition; }
    float GetVelocity() const { return m_Velocity; }
    int GetSelectedSlot() const { return m_SelectedSlot; }
    int GetClickedIndex() const { return m_ClickedIndex; }
    const Matrix& GetUVMatrix() const { return m_UVMatrix; }

    void OnInitialize() override;
    void OnRelease() override;
    void OnChildAdded(CNode* child) override;
    void OnTick(float dt) override;
    void OnPropertyPostChange(IProperty* property) override;
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data) override;
    bool OnInputHitTest(const Vector3& position) override;
    void GenerateEditorRenderFragments() override;

    // --- Reflected ---
    EGUIOrientation m_Orientation = OR_Vertical;
    FRect m_SlideRect;
    std::vector<CFSlot> m_Slots;
    IntRange m_ScrollRange{0, 9999};
    float m_SlideScaler = 1.0f;
    CObjectReference<CSpriteNode> m_UVSprite;

protected:
    // Keeps the position inside the scroll range; a bound stops the motion.
    void Clamp();

private:
    int Axis() const { return m_Orientation == OR_Vertical ? 1 : 0; }
    int Count() const { return int(GetNumChildren()); }
    int NearestIndex(float position) const;
    // The pointer on the z = 0 plane of a perspective pass; unchanged in 2D passes.
    Vector3 ToPlane(const Vector3& position) const;
    void FindSelectedSlot();
    void UpdateUVSprite();
    void ShowItemsAround(int floorIndex);
    void PlaceItems(int floorIndex);
    // Which item a tap at `pointer` (relative to the node) hit, as an offset from the centred one.
    bool TappedOffset(const Vector3& pointer, int& offset) const;

    float m_ScrollPosition = 0.0f;
    float m_LastPosition = -1.0f;
    int m_LastFloor = -1000000;
    float m_Velocity = 0.0f;
    bool m_Pressing = false;
    bool m_FlickingAtPress = false;
    bool m_SuppressChangeEvent = false;
    bool m_LayoutForced = true;
    int m_SelectedSlot = -1;
    bool m_ScrollEnabled = true;
    int m_ScrollTarget = -1;
    int m_ClickedIndex = -1;
    Vector3 m_LastPointer;
    Matrix m_UVMatrix;
};
