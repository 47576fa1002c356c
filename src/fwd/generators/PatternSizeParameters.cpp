/*
 * Computes pattern proportions from plain sizes and sets them on an effect. The aspect functions
 * need no graphics objects; the setters read the sizes from a target or volume and pass the
 * results on by semantic.
 */
#include "fwd/generators/PatternSizeParameters.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/BaseShader.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

void SetFloat3(BaseShader* shader, const char* semantic, const PatternVector3& value)
{
    // An effect without the semantic is left as it is.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat3(value.data());
}

} // namespace

PatternVector3 PatternAspect2D(uint32_t width, uint32_t height)
{
    // A zero side counts as square, which also keeps zero out of the divisions below.
    if (width == 0 || height == 0 || width == height) return {1.0f, 1.0f, 1.0f};
    if (width < height) return {float(width) / float(height), 1.0f, 1.0f};
    return {1.0f, float(height) / float(width), 1.0f};
}

PatternVector3 PatternAspect3D(uint32_t width, uint32_t height, uint32_t depth)
{
    // The extra 1 keeps the divisor above zero when all sides are 0; 64 x 128 x 32 gives (0.5, 1,
    // 0.25).
    const float longest = float(std::max({width, height, depth, 1u}));
    return {float(width) / longest, float(height) / longest, float(depth) / longest};
}

void SetPatternAspect2D(BaseShader* shader, const D3D11::RenderTarget* target)
{
    if (!shader) return;
    SetFloat3(shader, "NOISEASPECT",
              target ? PatternAspect2D(target->GetWidth(), target->GetHeight()) : PatternVector3{1.0f, 1.0f, 1.0f});
}

void SetPatternVolumeSize(BaseShader* shader, const D3D11::VolumeTexture* volume)
{
    if (!shader || !volume) return;
    const auto& desc = volume->GetDesc();
    // The inverses use sides raised to 1, while the aspect below takes them unchanged: a depth of
    // 0 gives an inverse of 1 but an aspect of 0.
    SetFloat3(shader, "INVGRIDSIZE",
              {1.0f / float(std::max(desc.Width, 1u)), 1.0f / float(std::max(desc.Height, 1u)),
               1.0f / float(std::max(desc.Depth, 1u))});
    SetFloat3(shader, "NOISEASPECT", PatternAspect3D(desc.Width, desc.Height, desc.Depth));
}

} // namespace Tessarine::Fwd
