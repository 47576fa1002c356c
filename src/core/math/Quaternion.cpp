/*
 * Converts a rotation matrix for row vectors to a quaternion. It first derives whichever component
 * can be taken from a square root well away from zero, then gets the others from sums and
 * differences of mirrored elements divided by it. A positive trace selects w, otherwise the
 * largest diagonal element selects x, y or z.
 */
#include "core/math/Quaternion.h"

#include "core/math/Matrix44.h"

namespace Tessarine::Core {

Quaternion& Quaternion::SetFromMatrix(const Matrix44& mat)
{
    const auto& m = mat.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        // For a rotation trace + 1 = 4w^2, so s = 2w; the identity gives s = 2 and w = 1.
        const float s = Sqrt(trace + 1.0f);
        w = s * 0.5f;
        const float f = 0.5f / s;
        x = (m[1][2] - m[2][1]) * f;
        y = (m[2][0] - m[0][2]) * f;
        z = (m[0][1] - m[1][0]) * f;
        return *this;
    }

    // The largest diagonal element; ties keep the lower index.
    int i = m[0][0] < m[1][1] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;

    // s is twice the size of component i. A half turn about x has the diagonal (1, -1, -1), so s =
    // 2, x = 1 and w = 0.
    const float s = Sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    if (s < 1.1920929e-7f) {
        *this = Quaternion();
        return *this;
    }
    float q[3];
    q[i] = s * 0.5f;
    const float t = 0.5f / s;
    w = (m[j][k] - m[k][j]) * t;
    q[j] = (m[j][i] + m[i][j]) * t;
    q[k] = (m[k][i] + m[i][k]) * t;
    x = q[0];
    y = q[1];
    z = q[2];
    return *this;
}

} // namespace Tessarine::Core
