#pragma once
// One closed outline contour in the tagged-point form of font outlines
// flattened into a polyline. The low two bits of a point's tag say what it
// is: 1 a point on the curve, 0 a quadratic control point, 2 the first of
// two cubic control points. Consecutive quadratic control points have an
// implied on-curve point at their midpoint. Each curve segment is cut into
// straight steps no further than m_tolerance from the curve (at most
// m_maxSteps steps a curve); a point equal to the one before is dropped and
// the contour's closing point (its first) is not repeated at the end.
//
//   ContourPolyline polyline;
//   polyline.FlattenContour(points, tags, count);   // points: x, y pairs
//   for (const Vector2& p : polyline.m_points) ...

#include "core/math/Vector2.h"

#include <cstdint>
#include <vector>

namespace Tessarine::Core {

class ContourPolyline {
public:
    // Replaces the polyline with the flattened contour of count points.
    void FlattenContour(const int32_t (*points)[2], const char* tags, int32_t count);

    std::vector<Vector2> m_points;
    float m_tolerance = 0.1f;
    int32_t m_maxSteps = 10;

private:
    void Append(const Vector2& p);
    // The segment from m_start over the controls to m_end, its start not
    // appended again.
    void FlattenQuadratic();
    void FlattenCubic();
    int32_t Steps(float bend) const;

    // The segment being flattened.
    Vector2 m_start, m_control1, m_control2, m_end;
};

} // namespace Tessarine::Core
