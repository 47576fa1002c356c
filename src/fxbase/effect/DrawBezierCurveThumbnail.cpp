/*
 * Fits four control values into a pixel rectangle and emits the drawing in painting order, so that
 * the control boxes lie over the curve. The value range is settled first, because the mapping from
 * a value to a pixel row depends on it.
 */
#include "fxbase/effect/DrawBezierCurveThumbnail.h"

#include "fxbase/application/dragobject/ThumbnailCommandList.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::FXBase {

void DrawBezierCurveThumbnail(ThumbnailCommandList& commands, const int32_t rect[4], float p0, float p1, float p2,
                              float p3, bool nonNegative, bool unitRange)
{
    const float p[4] = {p0, p1, p2, p3};
    float lo = std::min({p0, p1, p2, p3});
    float hi = std::max({p0, p1, p2, p3});
    if (nonNegative) {
        lo = std::max(lo, 0.0f);
        hi = std::max(hi, 0.0f);
    }
    // With both flags the range is fixed at 0 to 1; with unitRange alone it still follows the
    // values, cut off at 1.
    if (unitRange) {
        lo = std::min(lo, 1.0f);
        hi = std::min(hi, 1.0f);
        if (nonNegative) {
            lo = 0.0f;
            hi = 1.0f;
        }
    }
    const int32_t ya = rect[1], yb = rect[3];
    const int32_t x0 = rect[0] + 2, x1 = rect[2] - 2;
    // Computed in double: a value far outside the range still maps to an
    // integer without overflow (clamped to the int32 range).
    const auto y = [&](float v) {
        // Rows grow downwards, so the factor is negative: with ya 0 and yb 60 it is -56, and over
        // a range of 0 to 1 the value 0 lands on row 58 and 1 on row 3.
        const double t = std::trunc(double(v - lo) / double(hi + 0.00001f - lo) * double(ya - yb + 4));
        // The added 0.00001 can be lost in float rounding when large values are equal; the
        // quotient is then not finite and counts as 0.
        const double clamped = std::isfinite(t) ? std::clamp(t, -1.0e9, 1.0e9) : 0.0;
        return int32_t(clamped) + yb - 2;
    };
    const auto clampValue = [&](float v) {
        if (nonNegative)
            v = std::max(v, 0.0f);
        if (unitRange)
            v = std::min(v, 1.0f);
        return v;
    };

    if (!nonNegative) {
        const int32_t zero = y(0.0f);
        if (yb - 2 <= zero && zero < ya + 2) {
            commands.SetColour(0x505050);
            commands.MoveTo(x0, zero);
            commands.LineTo(x1, zero);
        }
    }

    commands.SetColour(0x000000);
    for (int32_t x = x0; x < x1; ++x) {
        const float u = float(x - x0) / float(x1 - x0);
        const float a = 1.0f - u;
        const float v = clampValue(a * a * a * p0 + 3 * u * a * a * p1 + 3 * u * u * a * p2 + u * u * u * p3);
        if (x == x0)
            commands.MoveTo(x0, y(v));
        else
            commands.LineTo(x, y(v));
    }

    for (int32_t j = 0; j < 4; ++j) {
        // The boxes sit at thirds of the width: for 96 pixels at x0 plus 0, 32, 64 and 96.
        const int32_t xj = x0 + int32_t(float(x1 - x0) * float(j) * 0.33333334f);
        const int32_t yj = y(clampValue(p[j]));
        commands.FillRect(DragRect{xj - 2, yj - 2, xj + 2, yj + 2}, 0x323232);
        if (j == 1 || j == 2) {
            commands.SetColour(0x969696);
            commands.MoveTo(xj, yb);
            commands.LineTo(xj, ya);
        }
    }
}

} // namespace Tessarine::FXBase
