/*
 * Decides whether two rotated boxes intersect by looking for an axis on which their projections
 * lie apart. Everything is first brought into a's frame, so the tests need just the centre offset,
 * the relative rotation and its absolute values. The first separating axis found ends the search
 * with false, and true is returned after all three loops pass.
 */
#include "core/math/OrientedBox.h"

namespace Tessarine::Core {

bool OrientedBoxesOverlap(const OrientedBox& a, const OrientedBox& b)
{
    // Separating-axis test over the axes of a, the axes of b and their nine
    // cross products, in b's frame expressed along a's axes.
    Vector3 tv;
    a.rotation.Transform(tv, b.centre - a.centre);
    const float t[3] = {tv.x, tv.y, tv.z};
    Matrix33 rm;
    // r[i][j] is the dot product of a's axis i and b's axis j, so rows of r serve a's axes and
    // columns serve b's.
    a.rotation.MulTransposed(rm, b.rotation);
    const auto& r = rm.m;
    float ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ar[i][j] = r[i][j] < 0.0f ? -r[i][j] : r[i][j];
    const float* ea = a.halfExtents;
    const float* eb = b.halfExtents;
    auto abs = [](float v) { return v < 0.0f ? -v : v; };

    // The comparison is strict, so touching boxes overlap: aligned boxes with half extents of 1
    // and centres 2 apart give 2 > 2, which does not separate them.
    for (int i = 0; i < 3; ++i)
        if (abs(t[i]) > ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2])
            return false;

    for (int j = 0; j < 3; ++j) {
        const float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (abs(proj) > eb[j] + ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j])
            return false;
    }

    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // This axis is a's axis i crossed with b's axis j. It is not normalised, because both
            // sides scale by its length. The extents along i and j drop out, being perpendicular
            // to it. Exactly parallel axes give 0 > 0 and so never separate.
            const float lhs = abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            const float rhs = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j] + eb[j1] * ar[i][j2]
                            + eb[j2] * ar[i][j1];
            if (lhs > rhs)
                return false;
        }
    }
    return true;
}

} // namespace Tessarine::Core
