/*
 * Derives aspect and inverse size values from a target or volume and sets them on the effect
 * parameters found by semantic. Parameters the effect does not have are skipped.
 */
#include "fwd/generators/PatternGeneratorSizes.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/BaseShader.h"

#include <algorithm>

namespace Tessarine::Fwd {

std::array<float, 3> PatternAspect2D(const D3D11::RenderTarget* target)
{
    if (!target) return {1.0f, 1.0f, 1.0f};
    const float w = float(target->GetWidth()), h = float(target->GetHeight());
    // Dividing the shorter side by the longer keeps the result at 1 or below and the divisor above
    // zero: 400 x 800 gives (0.5, 1, 1) and 1920 x 1080 gives (1, 0.5625, 1).
    if (w < h) return {w / h, 1.0f, 1.0f};
    if (w > h) return {1.0f, h / w, 1.0f};
    return {1.0f, 1.0f, 1.0f};
}

void SetPatternSizes2D(BaseShader* shader, const D3D11::RenderTarget* target)
{
    if (!shader) return;
    const std::array<float, 3> aspect = PatternAspect2D(target);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NOISEASPECT")) p->SetFloat3(aspect.data());
}

void SetPatternSizes3D(BaseShader* shader, const D3D11::VolumeTexture* volume)
{
    if (!shader || !volume) return;
    const auto& desc = volume->GetDesc();
    // Raising the sides to 1 protects both the inverses and the division by the longest side.
    const float side[3] = {float(std::max(desc.Width, 1u)), float(std::max(desc.Height, 1u)),
                           float(std::max(desc.Depth, 1u))};
    const float longest = std::max({side[0], side[1], side[2]});
    const float inverse[3] = {1.0f / side[0], 1.0f / side[1], 1.0f / side[2]};
    // A 128 x 64 x 32 volume gives (1, 0.5, 0.25).
    const float aspect[3] = {side[0] / longest, side[1] / longest, side[2] / longest};
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("INVGRIDSIZE")) p->SetFloat3(inverse);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NOISEASPECT")) p->SetFloat3(aspect);
}

} // namespace Tessarine::Fwd
