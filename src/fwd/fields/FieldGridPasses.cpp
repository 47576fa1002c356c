/*
 * Draws a quad over a 2D target or over the slices of a volume, and supplies the grid size and the
 * effect such draws need. Both draw functions check their inputs, set INVGRIDSIZE, push the
 * target, draw and pop. TakeEffect is called beforehand to settle which effect a node uses.
 */
#include "fwd/fields/FieldGridPasses.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd::FieldGridPasses {

namespace {

void SetGridSize(BaseShader* effect, uint32_t width, uint32_t height, float third)
{
    D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic("INVGRIDSIZE") : nullptr;
    if (!p) return;
    // Sizes are raised to at least 1 to avoid dividing by zero. A 256 x 128 target gives 1/256 and
    // 1/128.
    const float inverse[3] = {1.0f / float(std::max(width, 1u)), 1.0f / float(std::max(height, 1u)), third};
    p->SetFloat3(inverse);
}

} // namespace

bool DrawCells2D(RenderContext* context, BaseShader* effect, BaseGeometry* quad, D3D11::RenderTarget* target)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !context || !effect || !quad || !target) return false;
    SetInvGridSize(effect, target);
    // A failed push returns without a pop; after a successful one the pop runs whether or not the
    // quad was drawn, which keeps the stack balanced.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    const bool drawn = quad->Render(context, effect);
    device->PopRenderTargets();
    return drawn;
}

bool DrawCells3D(RenderContext* context, BaseShader* effect, BaseGeometry* quad, D3D11::VolumeTexture* volume,
                 uint32_t slices)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !context || !effect || !quad || !volume || !volume->GetRenderTarget()) return false;
    const Platform::Gpu::Texture3DDesc& desc = volume->GetDesc();
    // Slices past the volume's last one would be written nowhere defined.
    slices = std::min(slices, desc.Depth);
    // Tested before the push, so an empty request leaves the target stack untouched.
    if (slices == 0) return false;
    SetInvGridSize(effect, volume);
    D3D11::RenderTarget* target = volume->GetRenderTarget();
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    // Covers one whole slice; the fields not set here, such as MinDepth, are zero.
    Platform::Gpu::Viewport viewport{};
    viewport.Width = float(desc.Width);
    viewport.Height = float(desc.Height);
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
    // One instance per slice: 100 slices asked of a volume 64 deep have been cut to 64 by now.
    const bool drawn = quad->DrawInstanced(context, effect, nullptr, slices);
    device->PopRenderTargets();
    return drawn;
}

void SetInvGridSize(BaseShader* effect, D3D11::VolumeTexture* volume)
{
    if (!volume) return;
    const Platform::Gpu::Texture3DDesc& desc = volume->GetDesc();
    SetGridSize(effect, desc.Width, desc.Height, 1.0f / float(std::max(desc.Depth, 1u)));
}

void SetInvGridSize(BaseShader* effect, D3D11::RenderTarget* target)
{
    if (target) SetGridSize(effect, target->GetWidth(), target->GetHeight(), 1.0f);
}

// Once inUse is set, later calls return it at once. If a node clears inUse, classEffect is reused
// and no second reference is taken. Without a device both stay null and the next call tries again.
// inUse is a plain copy of the pointer, so the caller releases classEffect alone.
BaseShader* TakeEffect(BaseShader*& inUse, BaseShader*& classEffect, BaseShader*& shared, const char* file)
{
    if (!inUse) {
        if (!classEffect && D3D11::RenderDevice::GetInstance())
            classEffect = TakeShared(shared, [file] { return BaseShader::CreateFromEmbedded(file).Detach(); });
        inUse = classEffect;
    }
    return inUse;
}

} // namespace Tessarine::Fwd::FieldGridPasses
