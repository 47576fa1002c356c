/*
 * Turns picture settings into plain numbers for the image nodes: sheet page, UV transform, quad
 * scale and blend code. The functions keep no state, so the results depend on the arguments alone.
 * AnimationPageTransform builds on AnimationPage and relies on it to raise the sheet counts to at
 * least 1 before it divides by them; AspectScaleMatrix wraps AspectScale in the same way.
 */
#include "fwd/images/ImageRules.h"

#include "core/math/Matrix44.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd::ImageRules {

namespace {

// The whole frame number toward zero, 0 for anything below 1 or not a
// number; huge times saturate instead of overflowing the conversion.
int64_t WholeFrame(float value)
{
    // The negated test also catches NaN, since every comparison with NaN is false.
    if (!(value >= 1.0f)) return 0;
    constexpr float kLargest = 9.0e18f;
    return value >= kLargest ? int64_t(kLargest) : int64_t(value);
}

} // namespace

int64_t AnimationPage(float frameRate, float time, float frameOffset, int32_t& framesX, int32_t& framesY,
                      float loopEndFrame)
{
    const int64_t frame = WholeFrame(frameRate * time + frameOffset);
    framesX = std::max(framesX, 1);
    framesY = std::max(framesY, 1);
    // 64 bits: the product of two 32-bit counts does not overflow.
    int64_t count = int64_t(framesX) * int64_t(framesY);
    // A 4 x 2 sheet has 8 pages; with a loop end of 6.5 the count becomes 6, so frame 7 shows page
    // 1. The lower bound of 1 keeps the modulo from dividing by zero.
    if (float(count) > loopEndFrame) count = std::max<int64_t>(WholeFrame(loopEndFrame), 1);
    return frame % count;
}

UVTransform AnimationPageTransform(float frameRate, float time, float frameOffset, int32_t& framesX, int32_t& framesY,
                                   float loopEndFrame)
{
    const int64_t page = AnimationPage(frameRate, time, frameOffset, framesX, framesY, loopEndFrame);
    UVTransform t;
    t.m_scale[0] = 1.0f / float(framesX);
    t.m_scale[1] = 1.0f / float(framesY);
    // Page 5 of a 4 x 2 sheet is column 1, row 1: offset 0.25, 0.5 with scale 0.25, 0.5.
    t.m_offset[0] = float(page % framesX) / float(framesX);
    t.m_offset[1] = float(page / framesX) / float(framesY);
    return t;
}

void AspectScale(int32_t mode, uint32_t width, uint32_t height, float& scaleX, float& scaleY)
{
    scaleX = scaleY = 1.0f;
    if (width == 0 || height == 0) return;
    const float r = float(width) / float(height);
    switch (mode) {
    case kAspectScaleX: scaleX = r; break;
    case kAspectScaleY: scaleY = 1.0f / r; break;
    case kAspectLarger:
        // A 200 x 100 picture gets X scale 2 here and Y scale 0.5 under kAspectSmaller. Equal
        // sides give 1 either way.
        if (width < height) scaleY = 1.0f / r;
        else scaleX = r;
        break;
    case kAspectSmaller:
        if (height < width) scaleY = 1.0f / r;
        else scaleX = r;
        break;
    default: break;
    }
}

Core::Matrix44& AspectScaleMatrix(Core::Matrix44& out, int32_t mode, uint32_t width, uint32_t height)
{
    float x, y;
    AspectScale(mode, width, height, x, y);
    out.SetIdentity();
    out.m[0][0] = x;
    out.m[1][1] = y;
    return out;
}

int32_t BlendCodeOfFunction(int32_t blendFunction)
{
    static constexpr int32_t kCodes[8] = {1, 2, 3, 0, 4, 5, 6, 7};
    if (blendFunction < 0) return blendFunction;
    if (blendFunction > 7) return blendFunction + 1;
    return kCodes[blendFunction];
}

bool PremultipliesColour(int32_t blendFunction)
{
    return blendFunction == 7 || blendFunction == 9;
}

} // namespace Tessarine::Fwd::ImageRules
