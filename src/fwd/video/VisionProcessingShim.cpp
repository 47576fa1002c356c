// SHIM (removed before merging the shared framework)
#include "fwd/video/VisionProcessingUtils.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

void VisionProcessingUtils::RGBToHSV(const float c[4], float hsv[4])
{
    const float high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]}), delta = high - low;
    float hue = 0.0f;
    // A grey has no spread between its channels, so its hue stays 0 and the divisions by delta are
    // skipped.
    if (delta > 0.0f) {
        float h;
        if (c[0] > c[1] && c[0] > c[2]) h = (c[1] - c[2]) / delta;
        else if (c[1] > c[2]) h = (c[2] - c[0]) / delta + 2.0f;
        else h = (c[0] - c[1]) / delta + 4.0f;
        // h counts sixths of a turn and is negative for reds nearer blue; dropping the whole turns
        // leaves a hue from 0 to below 1. (1, 0, 0.5) gives h = -0.5, t = 0.917 and hue 0.917.
        const float t = h * 60.0f / 360.0f + 1.0f;
        hue = t - std::floor(t);
    }
    hsv[0] = hue;
    hsv[1] = high > 0.0f ? delta : 0.0f;
    hsv[2] = high;
    hsv[3] = c[3];
}

void VisionProcessingUtils::SetRegionConstants(Scenegraph::Region2DNode* const*, int32_t) {}
void VisionProcessingUtils::SmoothInPlace(D3D11::RenderTarget*, RenderContext*) {}

} // namespace Tessarine::Fwd
