/*
 * Works out the rectangle of the back buffer that the frame fills. GetViewportRect tries its cases
 * in order, whole buffer, fixed size, then fitted ratio, and asks GetAspectRatio only for the
 * last.
 */
#include "player/ViewportRule.h"

#include <algorithm>

namespace Tessarine::FXApplication {

void ViewportRule::GetAspectRatio(int32_t mode, int32_t outputWidth, int32_t outputHeight, int32_t& rw, int32_t& rh)
{
    switch (mode) {
    case 0: rw = 16; rh = 12; break;
    case 2: rw = 16; rh = 8; break;
    case 3: rw = 16; rh = 6; break;
    case 4: rw = 16; rh = 4; break;
    case 5: rw = 32; rh = 9; break;
    case 6: rw = 9; rh = 16; break;
    case 7: rw = 9; rh = 32; break;
    case 8: rw = 32; rh = 8; break;
    case 9: rw = 8; rh = 16; break;
    case 10: rw = 8; rh = 32; break;
    case 11: rw = 1; rh = 1; break;
    case 12: rw = outputWidth; rh = outputHeight; break;
    default: rw = 16; rh = 9; break;
    }
    // A project without an output size would divide by zero: it gets the
    // whole buffer's shape instead (handled by the caller as "no ratio").
    if (rw <= 0 || rh <= 0) rw = rh = 0;
}

LaunchRect ViewportRule::GetViewportRect(const LaunchSettings& settings, int32_t widescreenMode, int32_t outputWidth,
                                         int32_t outputHeight, int32_t W, int32_t H)
{
    if (!settings.m_aspectCorrectViewport) return {0, 0, W, H};
    if (settings.m_fixedViewport)
        return {0, 0, std::min(settings.m_fixedViewportWidth, W), std::min(settings.m_fixedViewportHeight, H)};
    int32_t rw = 0, rh = 0;
    GetAspectRatio(widescreenMode, outputWidth, outputHeight, rw, rh);
    if (rw == 0 || W <= 0 || H <= 0) return {0, 0, W, H};
    // f is the height the ratio needs at full width, taken in 64 bits so the product cannot
    // overflow. For 16:9, a 1280 x 1024 buffer gives f = 720 and bars of 152 rows: {0, 152, 1280,
    // 872}.
    const int64_t f = int64_t(W) * rh / rw;
    // Too low for the full width, so the height decides: 2000 x 900 at 16:9 gives v = 1600 and
    // {200, 0, 1800, 900}.
    if (H < f) {
        const int32_t v = int32_t(int64_t(H) * rw / rh);
        const int32_t x = (W - v) / 2;
        return {x, 0, x + v, H};
    }
    const int32_t y = int32_t((H - f) / 2);
    return {0, y, W, y + int32_t(f)};
}

} // namespace Tessarine::FXApplication
