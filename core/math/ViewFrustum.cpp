#include "core/math/ViewFrustum.h"

#include <cmath>

void ViewFrustum::setFrom(const Matrix& m)
{
    // A clip-space coordinate is row i of m dotted with the point, and the volume is
    // -w <= x, y, z <= w, so each plane is row 3 plus or minus one of the other rows.
    auto row = [&m](int i) { return Plane(Vector3(m[i], m[4 + i], m[8 + i]), m[12 + i]); };
    auto add = [](const Plane& a, const Plane& b) { return Plane(a.normal + b.normal, a.distance + b.distance); };
    auto sub = [](const Plane& a, const Plane& b) { return Plane(a.normal - b.normal, a.distance - b.distance); };

    const Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    m_Planes[FP_Far] = sub(r3, r2);
    m_Planes[FP_Near] = add(r3, r2);
    m_Planes[FP_Left] = add(r3, r0);
    m_Planes[FP_Right] = sub(r3, r0);
    m_Planes[FP_Bottom] = add(r3, r1);
    m_Planes[FP_Top] = sub(r3, r1);
    for (Plane& plane : m_Planes)
        plane.Normalize();

    m_Matrix = m;
    m_Transform = Matrix();
    recalculateBoundingBox();
}

void ViewFrustum::transform(const Matrix& m)
{
    // Normals go through the cofactor matrix of the 3x3 part (the inverse transpose times the
    // determinant), which needs no inverse; the determinant's sign keeps them pointing inwards
    // under a mirroring transform. The distance follows from one point of each plane.
    const Vector3 a0(m[0], m[1], m[2]);
    const Vector3 a1(m[4], m[5], m[6]);
    const Vector3 a2(m[8], m[9], m[10]);
    const Vector3 c0 = a1.Cross(a2), c1 = a2.Cross(a0), c2 = a0.Cross(a1);
    const float sign = a0.Dot(c0) < 0.0f ? -1.0f : 1.0f;

    for (Plane& plane : m_Planes)
    {
        const Vector3 onPlane = m.TransformPoint(plane.normal * -plane.distance);
        Vector3 normal = (c0 * plane.normal.x + c1 * plane.normal.y + c2 * plane.normal.z) * sign;
        // A singular transform flattens the plane's direction away; keep the old normal then.
        if (normal.Normalize() == 0.0f)
            normal = plane.normal;
        plane = Plane(normal, -normal.Dot(onPlane));
    }

    m_Apex = m.TransformPoint(m_Apex);
    m_Transform = m * m_Transform;
    recalculateBoundingBox();
}

Vector3 ViewFrustum::FarCorner(EFrustumPlane side, EFrustumPlane topOrBottom) const
{
    Vector3 corner;
    if (!Plane::IntersectPlanes(m_Planes[FP_Far], m_Planes[side], m_Planes[topOrBottom], corner))
        return ZeroVector;
    return corner;
}

Vector3 ViewFrustum::getFarLeftUp() const
{
    return FarCorner(FP_Left, FP_Top);
}

Vector3 ViewFrustum::getFarLeftDown() const
{
    return FarCorner(FP_Left, FP_Bottom);
}

Vector3 ViewFrustum::getFarRightUp() const
{
    return FarCorner(FP_Right, FP_Top);
}

Vector3 ViewFrustum::getFarRightDown() const
{
    return FarCorner(FP_Right, FP_Bottom);
}

void ViewFrustum::recalculateBoundingBox()
{
    m_BoundingBox.SetEmpty();
    m_BoundingBox.AddPoint(m_Apex);
    m_BoundingBox.AddPoint(getFarLeftUp());
    m_BoundingBox.AddPoint(getFarLeftDown());
    m_BoundingBox.AddPoint(getFarRightUp());
    m_BoundingBox.AddPoint(getFarRightDown());
}

void ViewFrustum::setApex(const Vector3& apex)
{
    m_Apex = apex;
    recalculateBoundingBox();
}

bool ViewFrustum::IsAABBVisible(const AxisAlignedBox& box) const
{
    for (const Plane& plane : m_Planes)
    {
        // The corner farthest along the normal: if even that one is behind, all of them are.
        const Vector3 corner(plane.normal.x < 0.0f ? box.Min.x : box.Max.x,
                             plane.normal.y < 0.0f ? box.Min.y : box.Max.y,
                             plane.normal.z < 0.0f ? box.Min.z : box.Max.z);
        if (plane.normal.Dot(corner) <= -plane.distance)
            return false;
    }
    return true;
}

bool ViewFrustum::IsPointVisible(const Vector3& p) const
{
    for (const Plane& plane : m_Planes)
        if (plane.GetDistanceTo(p) <= 0.0f)
            return false;
    return true;
}

bool ViewFrustum::clipLine(Line& line) const
{
    bool moved = false;
    for (const Plane& plane : m_Planes)
    {
        Vector3 hit;
        if (plane.GetDistanceTo(line.start) < 0.0f && plane.IntersectLine(line.start, line.end, hit))
        {
            line.start = hit;
            moved = true;
        }
        if (plane.GetDistanceTo(line.end) < 0.0f && plane.IntersectLine(line.start, line.end, hit))
        {
            line.end = hit;
            moved = true;
        }
    }
    return moved;
}
