#pragma once
#include "core/math/Rect.h"
#include "drawables/DrawableNode.h"
#include "reflection/EngineTypes.h"
#include "render/TriangleBuffer.h"

#include <vector>

// A scrolling list whose items are its children, one after another along the axis: dragged with the
// pointer, thrown by a flick (with inertia), shown only where they meet its window (Rect, relative to the
// node) and, when vertical, with a scroll bar to the right. With ClipChildren the items get the window as
// scissor rectangle, which the renderer cuts them at in 2D passes. A tap on an enabled item selects it and
// reports node event 6 with a pointer to the selected index. Items are laid out lazily, only when the scroll position or the
// set of children changes.
//
//   CListCtrlNode* list = CObject::CreateObject<CListCtrlNode>();
//   list->CreateTransform()->SetPosition(Vector3(300, 100, 0));
//   list->m_Rect = IRect(0, 0, 400, 300);
//   list->m_ItemRect = IRect(0, 0, 400, 60);
//   for (CNode* row : rows) list->AddChild(row);
//
// Main thread only.
class CListCtrlNode : public CDrawableNode
{
    VESK_DECLARE_CLASS(CListCtrlNode, CDrawableNode)
public:
    CListCtrlNode();
    void InitClass(CPropertyBuilder& builder);

    // Clamps into [0, total length - window length]; the ends stop any motion.
    void SetScrollPosition(float position);
    float GetScrollPosition() const { return m_ScrollPosition; }
    float GetVelocity() const { return m_Velocity; }
    float GetTotalLength() const { return m_TotalLength; }
    void ClearSelection() { m_Selection = -1; }
    int GetSelection() const { return m_Selection; }
    void SetItemEnabled(unsigned index, bool enabled);
    // Along-axis position and size of item `index`.
    void SetItemRect(unsigned index, short pos, unsigned short width, unsigned short height);
    int GetFirstVisibleItem() const { return m_FirstVisible; }
    int GetLastVisibleItem() const { return m_LastVisible; }
    int GetDraggedItem() const { return m_DraggedItem; }
    bool IsScrollable() const { return true; }
    void AllowDragScroll(bool on) { m_DragScrollAllowed = on; }
    const TriangleBuffer& GetScrollBar() const { return m_ScrollBar; }

    void OnInitialize() override;
    void OnChildAdded(CNode* child) override;
    void OnTick(float dt) override;
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data) override;
    bool OnInputHitTest(const Vector3& position) override;
    void CreateRenderObjects() override;
    void GenerateEditorRenderFragments() override;

    // --- Reflected ---
    EGUIOrientation m_Orientation = OR_Vertical;
    IRect m_Rect;
    bool m_CenterItem = false;
    bool m_ShowScrollBar = true;
    IRect m_ItemRect{0, 0, 50, 20};
    bool m_ClipChildren = true;
    bool m_ClipOnlyHorizontal = false;
    bool m_DragAndDrop = false;

protected:
    // The item under `position` (the node's pass); -1 for none.
    int PositionToItemIndex(const Vector3& position) const;

private:
    struct SItem
    {
        int m_X = 0;
        int m_Y = 0;
        int m_Width = 0;
        int m_Height = 0;
        bool m_Enabled = true;
    };

    int Axis() const { return m_Orientation == OR_Vertical ? 1 : 0; }
    float WindowLength() const { return float(m_Orientation == OR_Vertical ? m_Rect.height : m_Rect.width); }
    float ItemLength(const SItem& item) const { return float(m_Orientation == OR_Vertical ? item.m_Height : item.m_Width); }
    bool HasScrollBar() const { return m_Orientation == OR_Vertical && m_ShowScrollBar; }
    // Gives every child an item record; new ones are hidden and clipped.
    void SyncItems();
    void RecomputeLength();
    void Layout();
    void UpdateScrollBar();
    Vector3 ToPlane(const Vector3& position) const;

    std::vector<SItem> m_Items;
    float m_TotalLength = 0.0f;
    float m_ScrollPosition = 0.0f;
    float m_LastLayout = -1.0f;
    bool m_LayoutDirty = true;
    int m_FirstVisible = -1;
    int m_LastVisible = -1;
    float m_Velocity = 0.0f;
    bool m_Pressing = false;
    bool m_Moved = false;
    bool m_DragScrollAllowed = true;
    int m_DraggedItem = -1;
    bool m_Dragging = false;
    int m_Selection = -1;
    float m_PressTime = 0.0f;
    Vector3 m_LastPointer;
    FRect m_ClipRect;
    TriangleBuffer m_ScrollBar;
};
