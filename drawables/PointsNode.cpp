/*
 * Keeps a node's editable point list together with what is derived from it: Catmull-Rom samples in
 * the two curve modes, the total length, and triangle indices in convex mode. UpdateCurve derives
 * all three. OnInitialize runs it directly, while a property change or a moved editor handle first
 * clears the samples and length so that it rebuilds them. OnEditorSelect adds one handle child per
 * point, and each handle's move event writes back the point it stands for. Point queries read the
 * samples in the curve modes and the raw points otherwise.
 */
#include "drawables/PointsNode.h"

#include "core/Check.h"
#include "core/math/CatmullRomCurve.h"
#include "core/math/CurveWalker.h"
#include "core/math/Triangulate.h"
#include "drawables/EditPointNode.h"
#include "reflection/PropertyBuilder.h"

#include <cmath>

VESK_IMPLEMENT_ENUM(EPointsVisualizer)
{
    builder.Add("EPV_Points", EPV_Points)
        .Add("EPV_Lines", EPV_Lines)
        .Add("EPV_Area", EPV_Area)
        .Add("EPV_CatmullRom", EPV_CatmullRom)
        .Add("EPV_ClosedCatmullRom", EPV_ClosedCatmullRom)
        .Add("EPV_Convex", EPV_Convex);
}

VESK_IMPLEMENT_CLASS(CPointsNode, 0)

CPointsNode::CPointsNode()
{
    SetFlag(NF_ReceivesInput | 0x80);
}

CPointsNode::~CPointsNode() = default;

void CPointsNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Visualizer, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Points, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Color, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Length, 0);
    VESK_PROPERTY(builder, InterpolatedPoints, 0);
}

unsigned CPointsNode::GetNumPoints() const
{
    return unsigned(IsCurve() ? m_InterpolatedPoints.size() : m_Points.size());
}

const Vector3& CPointsNode::GetLocalControlPoint(unsigned index) const
{
    static const Vector3 s_None;
    // In the curve modes an index counts samples, not control points.
    const std::vector<Vector3>& points = IsCurve() ? m_InterpolatedPoints : m_Points;
    // Out of range, a shared default-constructed vector is returned instead of reading past the
    // list.
    VESK_CHECK_V(index < points.size(), s_None, "Points '%s': point %u of %u", m_Name.c_str(), index,
                 unsigned(points.size()));
    return points[index];
}

Vector3 CPointsNode::GetWorldControlPoint(unsigned index) const
{
    Vector3 point = GetLocalControlPoint(index);
    // Only the transform's position is added, with no rotation or scale.
    if (CTransform* transform = GetNearestTransform())
        point += transform->GetWorldPosition();
    return point;
}

void CPointsNode::UpdateCurve()
{
    if (IsCurve() && !m_Points.empty())
    {
        if (!m_Curve)
            m_Curve = std::make_unique<CatmullRomCurve>();
        m_Curve->Clear();
        for (const Vector3& point : m_Points)
            m_Curve->AddPoint(point);
        const bool closed = m_Visualizer == EPV_ClosedCatmullRom;
        if (closed)
            m_Curve->AddPoint(m_Points.front());
        m_Curve->SetClosed(closed);
        // Samples are rebuilt only when there are none, so every caller that changes the points
        // clears m_InterpolatedPoints first.
        if (m_InterpolatedPoints.empty())
        {
            // The samples always start on the first control point and end on the last one (the
            // first again when closed), whatever the walker yields in between.
            m_InterpolatedPoints.push_back(m_Points.front());
            if (m_Curve->GetNumPoints() >= 2)
            {
                CurveWalker walker(m_Curve.get());
                while (walker.Advance(SampleStep))
                {
                    // Stopping at size + 1 leaves room for the end point pushed below, so the
                    // samples never exceed MaxSamples: at most 4095 from the walk plus the end.
                    if (m_InterpolatedPoints.size() + 1 >= MaxSamples)
                    {
                        VeskLog(LOG_General, "Points '%s': the curve is longer than %u samples; cut short",
                                m_Name.c_str(), MaxSamples);
                        break;
                    }
                    m_InterpolatedPoints.push_back(walker.GetPosition());
                }
            }
            m_InterpolatedPoints.push_back(closed ? m_Points.front() : m_Points.back());
            // The length is measured along the samples, so it follows the curve rather than the
            // straight lines between control points.
            m_Length = 0.0f;
            for (size_t i = 1; i < m_InterpolatedPoints.size(); ++i)
                m_Length += m_InterpolatedPoints[i].Distance(m_InterpolatedPoints[i - 1]);
        }
    }
    // This covers the non-curve modes and a curve whose length came out zero: straight segments
    // between control points, e.g. (0,0,0), (3,4,0), (3,4,2) gives 5 + 2 = 7.
    if (m_Length == 0.0f && m_Points.size() >= 2)
        for (size_t i = 1; i < m_Points.size(); ++i)
            m_Length += m_Points[i].Distance(m_Points[i - 1]);

    m_ConvexIndices.clear();
    if (m_Visualizer == EPV_Convex && m_Points.size() >= 3)
    {
        // The triangulation works in XY only, so z is dropped.
        std::vector<Vector2> contour, triangles;
        contour.reserve(m_Points.size());
        for (const Vector3& point : m_Points)
            contour.emplace_back(point.x, point.y);
        if (Triangulate::Process(contour, triangles))
            for (const Vector2& corner : triangles)
            {
                // Triangulate returns corner positions, which are mapped back to point indices by
                // an exact x,y match. With duplicate points the first match wins, and a corner
                // that matches none gets NoPoint. The search stops at NoPoint, so a found index
                // always fits in 16 bits.
                uint16_t index = NoPoint;
                for (size_t i = 0; i < m_Points.size() && i < NoPoint; ++i)
                    if (m_Points[i].x == corner.x && m_Points[i].y == corner.y)
                    {
                        index = uint16_t(i);
                        break;
                    }
                m_ConvexIndices.push_back(index);
            }
    }
}

void CPointsNode::OnInitialize()
{
    CNode::OnInitialize();
    UpdateCurve();
}

void CPointsNode::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
    // Cleared so that UpdateCurve recomputes both the samples and the length from the new
    // properties.
    m_Length = 0.0f;
    m_InterpolatedPoints.clear();
    UpdateCurve();
}

void CPointsNode::OnEditPointMoifiedTransform(CNode* handle, unsigned char, void*)
{
    if (!handle || !handle->GetTransform())
        return;
    unsigned index = 0;
    // A handle's point index is the number of CEditPointNode children before it. This matches the
    // point order as long as the handles were added in OnEditorSelect's order with no other
    // edit-point children ahead of them.
    for (CNode* child = GetChildren(); child && child != handle; child = child->GetNextSibling())
        if (child->IsA<CEditPointNode>())
            ++index;
    // A handle counted past the end of the point list changes nothing.
    if (index >= m_Points.size())
        return;
    m_Points[index] = handle->GetTransform()->GetPosition();
    m_InterpolatedPoints.clear();
    m_Length = 0.0f;
    UpdateCurve();
}

void CPointsNode::OnEditorSelect()
{
    for (size_t i = 0; i < m_Points.size(); ++i)
    {
        CEditPointNode* handle = CObject::CreateObject<CEditPointNode>();
        handle->m_Owner = this;
        handle->CreateTransform()->SetPosition(m_Points[i]);
        handle->SetFlag(NF_NotSaveable);
        AddChild(handle);
        handle->GetEventListener(NE_EditHandleMoved)->Connect(this, &CPointsNode::OnEditPointMoifiedTransform);
    }
}
