#pragma once
#include "core/math/Vector3.h"
#include "scene/Node.h"

#include <vector>

// Gives its parent sprite's quad four corners of its own ("Verts", in strip order). Main thread only.
class CSpriteDeformerVerts : public CNode
{
    VESK_DECLARE_CLASS(CSpriteDeformerVerts, CNode)
public:
    CSpriteDeformerVerts();
    void InitClass(CPropertyBuilder& builder);

    // An empty list starts as the unit quad.
    void OnInitialize() override;
    void CreateRenderObjects() override;
    void OnPropertyPostChange(IProperty* property) override;

    // --- Reflected ---
    std::vector<Vector3> m_Verts;
};
