#pragma once
#include "scene/Node.h"

// An invisible clickable rectangle: the unit square (0, 0)-(1, 1) through the node's world matrix, so
// the transform's position and scale place and size it. What a press or a click does is up to the
// listeners of the node events 0 and 1; without a transform the area is empty. An area with a script
// runs its section "ON_CLICK" on every click, so scene sources can make buttons without code.
//
//   CInputAreaNode* area = CObject::CreateObject<CInputAreaNode>();
//   area->CreateTransform()->SetPosition(Vector3(100, 200, 0));
//   area->m_Transform->SetScale(Vector3(160, 48, 1));
//   area->GetEventListener(CNode::NE_Click)->Connect(&menu, &CMenu::OnPlay);
//
// Main thread only.
class CInputAreaNode : public CNode
{
    VESK_DECLARE_CLASS(CInputAreaNode, CNode)
public:
    CInputAreaNode();
    void InitClass(CPropertyBuilder& builder) {}

    void OnInitialize() override;
    bool OnInputHitTest(const Vector3& position) override;
    void GenerateEditorRenderFragments() override;

    // The unit square through `matrix`, as an axis-aligned rectangle (x, y, width, height).
    static FRect AreaOf(const Matrix& matrix);

private:
    void OnClicked(CNode* node, unsigned char event, void* payload);

    bool m_ScriptConnected = false;
};
