#pragma once
#include "reflection/ObjectReference.h"
#include "scene/Node.h"

// An editor handle on a point of another object ("Owner"). Input is handed to the owner through the
// hook physics installs for convex shapes; while the handle is the world's selected node and has been
// moved, it places itself at once every tick and emits event 5. Main thread only.
class CEditPointNode : public CNode
{
    VESK_DECLARE_CLASS(CEditPointNode, CNode)
public:
    CEditPointNode();
    void InitClass(CPropertyBuilder& builder);

    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data) override;
    void OnTick(float dt) override;
    void GenerateEditorRenderFragments() override {}
    void OnRelease() override;

    // --- Reflected ---
    CObjectReference<CObject> m_Owner;
};
