#pragma once
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "reflection/TypeName.h"
#include "scene/Node.h"

#include <cstdint>
#include <memory>
#include <vector>

class CatmullRomCurve;

// How a points node reads and shows its points.
enum EPointsVisualizer : int
{
    EPV_Points = 0,
    EPV_Lines = 1,
    EPV_Area = 2,
    EPV_CatmullRom = 3,
    EPV_ClosedCatmullRom = 4,
    EPV_Convex = 5,
};
VESK_DECLARE_ENUM(EPointsVisualizer)

// An editable list of points, local to the node: a polyline, an area, a convex shape, or a route
// smoothed into a Catmull-Rom curve sampled every 0.2 units ("MoveToPoint" walks it point by point).
// Samples are capped (MaxSamples) so that a path with absurd coordinates cannot take unbounded memory.
// Main thread only.
class CPointsNode : public CNode
{
    VESK_DECLARE_CLASS(CPointsNode, CNode)
public:
    static constexpr unsigned MaxSamples = 4096;
    static constexpr float SampleStep = 0.2f;
    // Index given to a convex-mode vertex that matches no point.
    static constexpr uint16_t NoPoint = 60000;

    CPointsNode();
    ~CPointsNode() override;
    void InitClass(CPropertyBuilder& builder);

    // Rebuilds the curve and its samples (when there are none yet), the length and the convex triangles.
    void UpdateCurve();
    // Samples in the Catmull-Rom modes, control points otherwise.
    unsigned GetNumPoints() const;
    const Vector3& GetLocalControlPoint(unsigned index) const;
    // The point plus the world position of the nearest transform (its rotation and scale are not applied).
    Vector3 GetWorldControlPoint(unsigned index) const;
    const std::vector<uint16_t>& GetConvexIndices() const { return m_ConvexIndices; }

    // An editor handle moved: the point of the handle's index takes its position.
    void OnEditPointMoifiedTransform(CNode* handle, unsigned char event, void* payload);
    void OnEditorSelect() override;
    void OnInitialize() override;
    void OnPropertyPostChange(IProperty* property) override;
    void GenerateEditorRenderFragments() override {}
    bool OnInputEvent(int, InputAction::EInputAction, const Vector3&, void*) override { return false; }
    void SetPosition(const Vector3&) {}

    // --- Reflected ---
    EPointsVisualizer m_Visualizer = EPV_Lines;
    std::vector<Vector3> m_Points;
    Color m_Color = Color(1.0f, 1.0f, 0.5f, 1.0f);
    float m_Length = 0.0f;
    std::vector<Vector3> m_InterpolatedPoints;

private:
    bool IsCurve() const { return m_Visualizer == EPV_CatmullRom || m_Visualizer == EPV_ClosedCatmullRom; }

    std::unique_ptr<CatmullRomCurve> m_Curve;
    std::vector<uint16_t> m_ConvexIndices;
};
