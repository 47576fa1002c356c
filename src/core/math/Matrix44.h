#pragma once
// The engine's 4x4 matrix: row-major, used with row vectors multiplied on
// the left. A point (x, y, z) is the row (x, y, z, 1) times the matrix, so
// an affine matrix carries its translation in elements 12, 13 and 14 and
// A * B applies A first, then B. Angles are in radians; coordinates are
// left-handed (the view looks down +z).

#include "core/math/MathUtils.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

namespace Tessarine::Core {

struct Matrix44 {
    float m[4][4];

    // Identity.
    Matrix44() { SetIdentity(); }

    float* Data() { return &m[0][0]; }
    const float* Data() const { return &m[0][0]; }
    // Element by index 4 * row + col.
    float& Element(int index) { return m[index >> 2][index & 3]; }
    float Element(int index) const { return m[index >> 2][index & 3]; }

    void SetIdentity()
    {
        SetRows(1, 0, 0, 0,
                0, 1, 0, 0,
                0, 0, 1, 0,
                0, 0, 0, 1);
    }

    void Set(const Matrix44& other) { *this = other; }

    // this * rhs.
    Matrix44 operator*(const Matrix44& rhs) const
    {
        Matrix44 r(NoInit{});
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[i][j] = m[i][0] * rhs.m[0][j] + m[i][1] * rhs.m[1][j] + m[i][2] * rhs.m[2][j]
                          + m[i][3] * rhs.m[3][j];
        return r;
    }

    // this = this * rhs; rhs may be this matrix itself.
    Matrix44& operator*=(const Matrix44& rhs)
    {
        *this = *this * rhs;
        return *this;
    }

    void SetTranspose(const Matrix44& src)
    {
        const Matrix44 t = src; // src may be this matrix
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m[i][j] = t.m[j][i];
    }

    void SetRotationX(const float& angle)
    {
        const float c = Cos(angle), s = Sin(angle);
        SetRows(1, 0, 0, 0,
                0, c, s, 0,
                0, -s, c, 0,
                0, 0, 0, 1);
    }

    void SetRotationY(const float& angle)
    {
        const float c = Cos(angle), s = Sin(angle);
        SetRows(c, 0, -s, 0,
                0, 1, 0, 0,
                s, 0, c, 0,
                0, 0, 0, 1);
    }

    void SetRotationZ(const float& angle)
    {
        const float c = Cos(angle), s = Sin(angle);
        SetRows(c, s, 0, 0,
                -s, c, 0, 0,
                0, 0, 1, 0,
                0, 0, 0, 1);
    }

    static Matrix44* MakeRotationZ(Matrix44* out, float angle)
    {
        out->SetRotationZ(angle);
        return out;
    }

    // Rx(x) * Ry(y) * Rz(z): a row vector turns about X first, then Y, then Z.
    void SetRotationXYZ(const float& x, const float& y, const float& z)
    {
        const float sx = Sin(x), cx = Cos(x);
        const float sy = Sin(y), cy = Cos(y);
        const float sz = Sin(z), cz = Cos(z);
        SetRows(cy * cz, cy * sz, -sy, 0,
                sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0,
                cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0,
                0, 0, 0, 1);
    }

    // The rotation of q, used as it is (not normalised).
    void SetRotationQuaternion(const Quaternion& q)
    {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        SetRows(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y, 0,
                2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x, 0,
                2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0,
                0, 0, 0, 1);
    }

    void SetTranslation(const float& x, const float& y, const float& z)
    {
        SetRows(1, 0, 0, 0,
                0, 1, 0, 0,
                0, 0, 1, 0,
                x, y, z, 1);
    }

    void SetScale(const float& x, const float& y, const float& z)
    {
        SetRows(x, 0, 0, 0,
                0, y, 0, 0,
                0, 0, z, 0,
                0, 0, 0, 1);
    }

    // Left-handed perspective; fovY is the full vertical field of view.
    // Depth maps zNear to 0 and zFar to 1.
    void SetPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
    {
        const float yScale = 1.0f / float(std::tan(double(fovY * 0.5f)));
        const float xScale = yScale / aspect;
        const float range = zFar - zNear;
        SetRows(xScale, 0, 0, 0,
                0, yScale, 0, 0,
                0, 0, zFar / range, 1,
                0, 0, -zNear * zFar / range, 0);
    }

    // Left-handed orthographic projection centred on the axis.
    void SetOrthographic(float width, float height, float zNear, float zFar)
    {
        const float range = zFar - zNear;
        SetRows(2 / width, 0, 0, 0,
                0, 2 / height, 0, 0,
                0, 0, 1 / range, 0,
                0, 0, -zNear / range, 1);
    }

    // Left-handed view matrix. Note the order: target first, then eye.
    void SetLookAt(const Vector3& target, const Vector3& eye, const Vector3& up)
    {
        Vector3 zAxis = target - eye;
        const float zLen2 = zAxis.LengthSquared();
        if (zLen2 != 0.0f)
            zAxis *= 1.0f / Sqrt(zLen2);
        else
            zAxis = Vector3(0, 0, 0);
        Vector3 xAxis = Cross(up, zAxis);
        const float xLen2 = xAxis.LengthSquared();
        if (xLen2 != 0.0f)
            xAxis *= 1.0f / Sqrt(xLen2);
        const Vector3 yAxis = Cross(zAxis, xAxis);
        SetRows(xAxis.x, yAxis.x, zAxis.x, 0,
                xAxis.y, yAxis.y, zAxis.y, 0,
                xAxis.z, yAxis.z, zAxis.z, 0,
                -Dot(xAxis, eye), -Dot(yAxis, eye), -Dot(zAxis, eye), 1);
    }

    // The determinant of the upper-left 3x3 block only.
    float Determinant() const
    {
        return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1]
             - m[0][2] * m[1][1] * m[2][0] - m[0][1] * m[1][0] * m[2][2] - m[0][0] * m[1][2] * m[2][1];
    }

    // this = inverse of src (src may be this matrix). Nothing tests for a zero
    // determinant.
    //  - affine: for matrices whose fourth column is (0, 0, 0, 1); factor, when
    //    given, is the 3x3 determinant and the result is divided by it.
    //  - general: factor, when given, is the reciprocal of the determinant and
    //    the adjugate is multiplied by it.
    void SetInverse(const Matrix44& src, bool affine, const float* factor)
    {
        if (affine)
            SetAffineInverse(src, factor);
        else
            SetGeneralInverse(src, factor);
    }

    void SetRows(float a00, float a01, float a02, float a03,
                 float a10, float a11, float a12, float a13,
                 float a20, float a21, float a22, float a23,
                 float a30, float a31, float a32, float a33)
    {
        m[0][0] = a00; m[0][1] = a01; m[0][2] = a02; m[0][3] = a03;
        m[1][0] = a10; m[1][1] = a11; m[1][2] = a12; m[1][3] = a13;
        m[2][0] = a20; m[2][1] = a21; m[2][2] = a22; m[2][3] = a23;
        m[3][0] = a30; m[3][1] = a31; m[3][2] = a32; m[3][3] = a33;
    }

private:
    struct NoInit {};
    explicit Matrix44(NoInit) {}

    void SetAffineInverse(const Matrix44& src, const float* factor)
    {
        const auto& a = src.m;
        const float f = 1.0f / (factor ? *factor : src.Determinant());
        float r[3][3];
        r[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * f;
        r[0][1] = (a[2][1] * a[0][2] - a[2][2] * a[0][1]) * f;
        r[0][2] = (a[1][2] * a[0][1] - a[0][2] * a[1][1]) * f;
        r[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * f;
        r[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * f;
        r[1][2] = (a[1][0] * a[0][2] - a[0][0] * a[1][2]) * f;
        r[2][0] = (a[1][0] * a[2][1] - a[2][0] * a[1][1]) * f;
        r[2][1] = (a[2][0] * a[0][1] - a[0][0] * a[2][1]) * f;
        r[2][2] = (a[0][0] * a[1][1] - a[1][0] * a[0][1]) * f;
        float t[3];
        for (int j = 0; j < 3; ++j)
            t[j] = -(a[3][0] * r[0][j] + a[3][1] * r[1][j] + a[3][2] * r[2][j]);
        SetRows(r[0][0], r[0][1], r[0][2], a[0][3],
                r[1][0], r[1][1], r[1][2], a[1][3],
                r[2][0], r[2][1], r[2][2], a[2][3],
                t[0], t[1], t[2], a[3][3]);
    }

    void SetGeneralInverse(const Matrix44& src, const float* factor)
    {
        const float* s = src.Data();
        float r[16]; // the adjugate: the transposed cofactors
        r[0] = s[5] * s[10] * s[15] - s[5] * s[11] * s[14] - s[9] * s[6] * s[15]
             + s[9] * s[7] * s[14] + s[13] * s[6] * s[11] - s[13] * s[7] * s[10];
        r[4] = -s[4] * s[10] * s[15] + s[4] * s[11] * s[14] + s[8] * s[6] * s[15]
             - s[8] * s[7] * s[14] - s[12] * s[6] * s[11] + s[12] * s[7] * s[10];
        r[8] = s[4] * s[9] * s[15] - s[4] * s[11] * s[13] - s[8] * s[5] * s[15]
             + s[8] * s[7] * s[13] + s[12] * s[5] * s[11] - s[12] * s[7] * s[9];
        r[12] = -s[4] * s[9] * s[14] + s[4] * s[10] * s[13] + s[8] * s[5] * s[14]
              - s[8] * s[6] * s[13] - s[12] * s[5] * s[10] + s[12] * s[6] * s[9];
        r[1] = -s[1] * s[10] * s[15] + s[1] * s[11] * s[14] + s[9] * s[2] * s[15]
             - s[9] * s[3] * s[14] - s[13] * s[2] * s[11] + s[13] * s[3] * s[10];
        r[5] = s[0] * s[10] * s[15] - s[0] * s[11] * s[14] - s[8] * s[2] * s[15]
             + s[8] * s[3] * s[14] + s[12] * s[2] * s[11] - s[12] * s[3] * s[10];
        r[9] = -s[0] * s[9] * s[15] + s[0] * s[11] * s[13] + s[8] * s[1] * s[15]
             - s[8] * s[3] * s[13] - s[12] * s[1] * s[11] + s[12] * s[3] * s[9];
        r[13] = s[0] * s[9] * s[14] - s[0] * s[10] * s[13] - s[8] * s[1] * s[14]
              + s[8] * s[2] * s[13] + s[12] * s[1] * s[10] - s[12] * s[2] * s[9];
        r[2] = s[1] * s[6] * s[15] - s[1] * s[7] * s[14] - s[5] * s[2] * s[15]
             + s[5] * s[3] * s[14] + s[13] * s[2] * s[7] - s[13] * s[3] * s[6];
        r[6] = -s[0] * s[6] * s[15] + s[0] * s[7] * s[14] + s[4] * s[2] * s[15]
             - s[4] * s[3] * s[14] - s[12] * s[2] * s[7] + s[12] * s[3] * s[6];
        r[10] = s[0] * s[5] * s[15] - s[0] * s[7] * s[13] - s[4] * s[1] * s[15]
              + s[4] * s[3] * s[13] + s[12] * s[1] * s[7] - s[12] * s[3] * s[5];
        r[14] = -s[0] * s[5] * s[14] + s[0] * s[6] * s[13] + s[4] * s[1] * s[14]
              - s[4] * s[2] * s[13] - s[12] * s[1] * s[6] + s[12] * s[2] * s[5];
        r[3] = -s[1] * s[6] * s[11] + s[1] * s[7] * s[10] + s[5] * s[2] * s[11]
             - s[5] * s[3] * s[10] - s[9] * s[2] * s[7] + s[9] * s[3] * s[6];
        r[7] = s[0] * s[6] * s[11] - s[0] * s[7] * s[10] - s[4] * s[2] * s[11]
             + s[4] * s[3] * s[10] + s[8] * s[2] * s[7] - s[8] * s[3] * s[6];
        r[11] = -s[0] * s[5] * s[11] + s[0] * s[7] * s[9] + s[4] * s[1] * s[11]
              - s[4] * s[3] * s[9] - s[8] * s[1] * s[7] + s[8] * s[3] * s[5];
        r[15] = s[0] * s[5] * s[10] - s[0] * s[6] * s[9] - s[4] * s[1] * s[10]
              + s[4] * s[2] * s[9] + s[8] * s[1] * s[6] - s[8] * s[2] * s[5];

        // det = m's first column . the adjugate's first row
        const float f = factor ? *factor
                               : 1.0f / (s[0] * r[0] + s[4] * r[1] + s[8] * r[2] + s[12] * r[3]);
        float* d = Data();
        for (int i = 0; i < 16; ++i)
            d[i] = r[i] * f;
    }
};

// The inverse of m by the general path; factor, when given, is the
// reciprocal of the determinant to multiply the adjugate by.
inline Matrix44 MatrixInverse(const float* factor, const Matrix44& m)
{
    Matrix44 r;
    r.SetInverse(m, false, factor);
    return r;
}

} // namespace Tessarine::Core
