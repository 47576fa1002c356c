#pragma once
// A 3x3 matrix, row-major. As the rotation of an oriented box its rows are
// the box's unit axes.

#include "core/math/Matrix44.h"
#include "core/math/Vector3.h"

namespace Tessarine::Core {

struct Matrix33 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    // out = this * b^T: out[i][j] = row i of this . row j of b.
    Matrix33& MulTransposed(Matrix33& out, const Matrix33& b) const
    {
        const Matrix33 a = *this; // out may be this matrix or b
        const Matrix33 bb = b;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out.m[i][j] = a.m[i][0] * bb.m[j][0] + a.m[i][1] * bb.m[j][1] + a.m[i][2] * bb.m[j][2];
        return out;
    }

    // out = identity with its upper-left 3x3 set to this * b^T.
    Matrix44& MulTransposedTo44(Matrix44& out, const Matrix33& b) const
    {
        Matrix33 r;
        MulTransposed(r, b);
        out.SetIdentity();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out.m[i][j] = r.m[i][j];
        return out;
    }

    // out = M * v with v as a column: out.x = row 0 . v, and so on.
    Vector3& Transform(Vector3& out, const Vector3& v) const
    {
        const Vector3 c = v;
        out = Vector3(m[0][0] * c.x + m[0][1] * c.y + m[0][2] * c.z,
                      m[1][0] * c.x + m[1][1] * c.y + m[1][2] * c.z,
                      m[2][0] * c.x + m[2][1] * c.y + m[2][2] * c.z);
        return out;
    }
};

} // namespace Tessarine::Core
