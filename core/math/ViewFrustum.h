#pragma once
#include "core/math/AxisAlignedBox.h"
#include "core/math/Line.h"
#include "core/math/Matrix.h"
#include "core/math/Plane.h"
#include "core/math/Vector3.h"

// The six planes of a camera's view volume with their normals pointing inwards, the apex (eye)
// and a bounding box of the apex and the far corners. Used for culling and for finding what a
// camera sees. Plain value: copying is cheap and there is no shared state.
class ViewFrustum
{
public:
    enum EFrustumPlane
    {
        FP_Far = 0,
        FP_Near,
        FP_Left,
        FP_Right,
        FP_Bottom,
        FP_Top,
        FP_Count
    };

    // Apex at the origin, every plane (0, 1, 0) through the origin, an empty bounding box.
    ViewFrustum() = default;
    explicit ViewFrustum(const Matrix& projectionTimesView) { setFrom(projectionTimesView); }

    // Extracts the planes from a projection * view matrix (points in the view's world space) and
    // refreshes the bounding box. The apex is not derived from the matrix; see setApex.
    void setFrom(const Matrix& projectionTimesView);
    // Moves the planes and the apex by m (points p become m * p) and refreshes the bounding box.
    void transform(const Matrix& m);

    // Corners of the far plane: where it meets one side plane and the top or bottom plane.
    // Zero when the planes do not meet in a point.
    Vector3 getFarLeftUp() const;
    Vector3 getFarLeftDown() const;
    Vector3 getFarRightUp() const;
    Vector3 getFarRightDown() const;

    void recalculateBoundingBox();
    const AxisAlignedBox& getBoundingBox() const { return m_BoundingBox; }

    const Vector3& getApex() const { return m_Apex; }
    void setApex(const Vector3& apex);
    const Plane& getPlane(EFrustumPlane which) const { return m_Planes[which]; }
    // The matrix last given to setFrom, and the product of the matrices given to transform since.
    const Matrix& getMatrix() const { return m_Matrix; }
    const Matrix& getTransform() const { return m_Transform; }

    // False only when the whole box lies behind one plane (or touches it from behind); boxes that
    // cross a plane count as visible, so a few invisible boxes may pass.
    bool IsAABBVisible(const AxisAlignedBox& box) const;
    // Same rule for a single point: on a plane counts as outside.
    bool IsPointVisible(const Vector3& p) const;

    // Moves each end that lies behind a plane onto that plane along the line, plane by plane in
    // order. True when an end moved. A line wholly outside is not rejected: it comes back squeezed
    // onto a plane, so callers that care test visibility first.
    bool clipLine(Line& line) const;

private:
    Vector3 m_Apex;
    Plane m_Planes[FP_Count];
    AxisAlignedBox m_BoundingBox;
    Matrix m_Matrix;
    Matrix m_Transform;

    Vector3 FarCorner(EFrustumPlane side, EFrustumPlane topOrBottom) const;
};
