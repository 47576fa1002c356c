#pragma once
// The picture rules the image nodes share (image plane, 2D image, drop
// shadow): which page of a texture-animation sheet shows at a time, how a
// picture's aspect ratio scales the quad, and how an image plane's "Blend
// Function" list maps onto the renderer's blend codes.

#include <cstdint>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::Fwd::ImageRules {

// Texture-coordinate scale and offset: uv' = uv x scale + offset.
struct UVTransform {
    float m_scale[2] = {1.0f, 1.0f};
    float m_offset[2] = {0.0f, 0.0f};
};

// The page of a sheet of framesX columns and framesY rows shown at frame
// frameRate x time + frameOffset (whole frames toward zero, never below 0),
// pages running left to right, then top to bottom, looping every
// columns x rows pages or, when "Loop End Frame" is smaller, every
// loopEndFrame pages (at least 1). Column and row counts below 1 are raised
// to 1 and written back.
int64_t AnimationPage(float frameRate, float time, float frameOffset, int32_t& framesX, int32_t& framesY,
                      float loopEndFrame);
// The UV transform that shows that page.
UVTransform AnimationPageTransform(float frameRate, float time, float frameOffset, int32_t& framesX, int32_t& framesY,
                                   float loopEndFrame);

// Aspect-based scaling modes.
enum AspectMode : int32_t { kAspectDisabled, kAspectScaleX, kAspectScaleY, kAspectLarger, kAspectSmaller };

// The X and Y scale of a picture of width x height under the mode (1, 1
// for "Disabled", an unknown mode or a picture without size).
void AspectScale(int32_t mode, uint32_t width, uint32_t height, float& scaleX, float& scaleY);
// The same as a scale matrix (Z scale 1), written into out and returned.
Core::Matrix44& AspectScaleMatrix(Core::Matrix44& out, int32_t mode, uint32_t width, uint32_t height);

// Blend codes of the material state: 0 solid, 1 blend, 2 additive,
// 3 subtractive, 4 multiply, 5 max, 6 min, 7 screen, 8 light, 9 pre-multiplied
// blend.
// The code of an image plane's "Blend Function" value (0 "Blend", 1 "Add",
// 2 "Subtract", 3 "Solid", 4 "Multiply", 5 "Max", 6 "Min", 7 "Screen";
// above 7: value + 1). Negative values are not in the list and stay as
// they are (the renderer clamps codes to 0 to 10).
int32_t BlendCodeOfFunction(int32_t blendFunction);
// Whether the function's colour is pre-multiplied by the alpha ("Screen"
// and the list value 9).
bool PremultipliesColour(int32_t blendFunction);

} // namespace Tessarine::Fwd::ImageRules
