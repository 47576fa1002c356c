#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"

#include <cmath>
#include <cstring>

namespace Tessarine::fbx {

double FbxVec2d::Length() const { return std::sqrt(LengthSquared()); }

void FbxVec2d::Normalize()
{
    const double length = Length();
    x /= length;
    y /= length;
}

bool FbxVec2d::IsBitwiseZero(int n) const
{
    static const double kZero = 0.0;
    const double* values = GetData();
    for (int i = 0; i < n && i < 2; ++i)
        if (std::memcmp(&values[i], &kZero, sizeof kZero) != 0) return false;
    return true;
}

void FbxVec2d::ZeroNonFinite()
{
    if (!std::isfinite(x)) x = 0.0;
    if (!std::isfinite(y)) y = 0.0;
}

void FbxRgbaValue::Set(double r, double g, double b, double a)
{
    red = Clamp(r);
    green = Clamp(g);
    blue = Clamp(b);
    alpha = Clamp(a);
}

bool FbxRgbaValue::IsValid() const
{
    for (int i = 0; i < 4; ++i) {
        const double c = *(*this)[i];
        if (!(c >= 0.0 && c <= 1.0)) return false;
    }
    return true;
}

bool FbxRgbaValue::operator==(const FbxRgbaValue& o) const
{
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(*(*this)[i] - *o[i]) <= 1e-6)) return false;
    return true;
}

} // namespace Tessarine::fbx
