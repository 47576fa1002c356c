/*
 * Sets shader variables by semantic, hands out grid targets and volumes, and draws a quad into
 * them for the fluid passes. The drawing functions build on one another: a push binds the
 * destination with a matching viewport, DrawInto wraps the draw between a push and Pop, and the
 * IntoNew functions add a borrowed destination that replaces the caller's source. The technique
 * must already be selected, since no drawing function selects one. A push that returned false
 * bound nothing and must not be followed by Pop.
 */
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/fields/FieldPassDraws.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"

#include <algorithm>
#include <cstdint>

namespace Tessarine::Fwd::FluidPass {

namespace Gpu = Platform::Gpu;

namespace {

// The setters below go through this lookup, so a null effect or an undeclared semantic makes them
// do nothing instead of failing.
D3D11::ShaderParam* FluidPassVariable(BaseShader* effect, const char* semantic)
{
    return effect ? effect->GetVariableBySemantic(semantic) : nullptr;
}

} // namespace

void SetFloat(BaseShader* effect, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic)) p->SetFloat(value);
}

void SetFloat2(BaseShader* effect, const char* semantic, float x, float y)
{
    const float values[2] = {x, y};
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic)) p->SetFloat2(values);
}

void SetFloat3(BaseShader* effect, const char* semantic, float x, float y, float z)
{
    const float values[3] = {x, y, z};
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic)) p->SetFloat3(values);
}

void SetFloat4(BaseShader* effect, const char* semantic, const float values[4])
{
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic)) p->SetFloat4(values);
}

void SetInt(BaseShader* effect, const char* semantic, int32_t value)
{
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic)) p->SetInt(value);
}

void SetInt2(BaseShader* effect, const char* semantic, int32_t x, int32_t y)
{
    const int32_t values[2] = {x, y};
    // Sent as raw bytes, 8 for the two 32-bit integers, so the shader variable has to be laid out
    // as two consecutive ints.
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic)) p->SetRawValue(values, sizeof(values));
}

void SetInt3(BaseShader* effect, const char* semantic, int32_t x, int32_t y, int32_t z)
{
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic)) p->SetInt3(x, y, z);
}

void SetVolume(BaseShader* effect, const char* semantic, D3D11::VolumeTexture* volume)
{
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic)) p->SetVolumeTexture(volume);
}

void SetTarget(BaseShader* effect, const char* semantic, D3D11::RenderTarget* target)
{
    if (D3D11::ShaderParam* p = FluidPassVariable(effect, semantic))
        p->SetTexture(target ? target->GetTexture() : nullptr);
}

bool Select(BaseShader* effect, const char* technique)
{
    if (!effect) return false;
    D3D11::ShaderTechnique* found = effect->GetTechnique(technique);
    // True needs both steps to succeed: the technique exists and the effect accepts it. After
    // false, a draw would not use the technique asked for.
    return found && effect->SetTechnique(found);
}

D3D11::RenderTargetCache* Cache() { return FieldTargetCache(); }

D3D11::VolumeTexture* BorrowVolume(uint32_t width, uint32_t height, uint32_t depth, Gpu::Format format)
{
    return BorrowFieldVolume(width, height, depth, format);
}

D3D11::VolumeTexture* BorrowVolumeLike(const D3D11::VolumeTexture* volume) { return BorrowFieldVolumeLike(volume); }

void ReturnVolume(D3D11::VolumeTexture*& volume) { ReturnFieldVolume(volume); }

D3D11::RenderTarget* BorrowTarget(uint32_t width, uint32_t height, Gpu::Format format)
{
    // The field borrowing takes signed sizes. Clamping first keeps a large unsigned size from
    // turning negative in the cast: 3000000000 becomes 2147483647.
    const uint32_t largest = uint32_t(INT32_MAX);
    return BorrowFieldTarget(int32_t(std::min(width, largest)), int32_t(std::min(height, largest)), format);
}

D3D11::RenderTarget* BorrowTargetLike(const D3D11::RenderTarget* target) { return BorrowFieldTargetLike(target); }

void ReturnTarget(D3D11::RenderTarget*& target) { ReturnFieldTarget(target); }

bool PushVolume(D3D11::VolumeTexture* volume)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // The volume is bound through its own render target view object; without one there is nothing
    // to push and the call fails.
    D3D11::RenderTarget* target = volume ? volume->GetRenderTarget() : nullptr;
    if (!device || !target || !device->PushRenderTargets(&target, 1, nullptr, false)) return false;
    // Value initialisation leaves the origin and MinDepth at 0, so only the size and MaxDepth need
    // setting.
    Gpu::Viewport viewport{};
    viewport.Width = float(volume->GetDesc().Width);
    viewport.Height = float(volume->GetDesc().Height);
    viewport.MaxDepth = 1.0f;
    // Set after the push, so that it applies to the targets just bound and not to the ones beneath
    // them on the stack.
    device->GetRenderTargetStack().SetViewport(viewport);
    return true;
}

bool PushTargets(D3D11::RenderTarget* const* targets, uint32_t count)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    // The count is tested before targets[0] is read, so an empty array is never dereferenced. Only
    // the first entry is checked for null here.
    if (!device || count == 0 || !targets[0] || !device->PushRenderTargets(targets, count, nullptr, false))
        return false;
    // One viewport serves all the targets and takes its size from the first, so targets pushed
    // together should share that size.
    Gpu::Viewport viewport{};
    viewport.Width = float(targets[0]->GetWidth());
    viewport.Height = float(targets[0]->GetHeight());
    viewport.MaxDepth = 1.0f;
    device->GetRenderTargetStack().SetViewport(viewport);
    return true;
}

void Pop()
{
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) device->PopRenderTargets();
}

bool DrawInto(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::RenderTarget* target)
{
    // The push comes last in the condition: when any argument is null nothing has been bound, and
    // the early return leaves the target stack balanced.
    if (!effect || !quad || !context || !target || !PushTargets(&target, 1)) return false;
    const bool drawn = quad->Render(context, effect);
    // Popped whether or not the quad was drawn, so a failed draw does not leave the target bound
    // for later passes.
    Pop();
    return drawn;
}

bool DrawInto(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::VolumeTexture* volume)
{
    if (!effect || !quad || !context || !volume || !PushVolume(volume)) return false;
    // One instance per slice: a volume 64 deep is drawn with 64 instances in a single call.
    const bool drawn = quad->DrawInstanced(context, effect, nullptr, volume->GetDesc().Depth);
    Pop();
    return drawn;
}

bool DrawVolumeIntoNew(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::VolumeTexture*& volume)
{
    return DrawVolumeIntoNewAs(effect, quad, context, volume, "SOURCE3DTEXTURE");
}

bool DrawVolumeIntoNewAs(BaseShader* effect, BaseGeometry* quad, RenderContext* context,
                         D3D11::VolumeTexture*& volume, const char* semantic)
{
    if (!effect || !quad || !context || !volume) return false;
    const Gpu::Texture3DDesc& desc = volume->GetDesc();
    SetVolume(effect, semantic, volume);
    // One texel's step in texture coordinates on each axis. A 128 x 64 x 32 volume gives
    // 0.0078125, 0.015625 and 0.03125.
    SetFloat3(effect, "INV3DTEXTURESIZE", 1.0f / float(desc.Width), 1.0f / float(desc.Height), 1.0f / float(desc.Depth));
    // The result may be null when nothing can be borrowed; DrawInto then returns false and the
    // failure path below is taken.
    D3D11::VolumeTexture* result = BorrowVolumeLike(volume);
    const bool drawn = DrawInto(effect, quad, context, result);
    // Unbound before either return path, because the source may soon be drawn into again, and
    // Direct3D 11 does not allow a resource to be read and written as a target at once.
    SetVolume(effect, semantic, nullptr);
    if (!drawn) {
        ReturnVolume(result);
        return false;
    }
    // The source is given back only after a successful draw. The caller's pointer is then
    // replaced, so other copies of the old pointer must no longer be used.
    ReturnVolume(volume);
    volume = result;
    return true;
}

bool DrawTargetIntoNew(BaseShader* effect, BaseGeometry* quad, RenderContext* context, D3D11::RenderTarget*& target,
                       const char* semantic)
{
    if (!effect || !quad || !context || !target) return false;
    // Works like the volume version, but sets no inverse size; a shader that needs one must get it
    // from the caller beforehand.
    SetTarget(effect, semantic, target);
    D3D11::RenderTarget* result = BorrowTargetLike(target);
    const bool drawn = DrawInto(effect, quad, context, result);
    SetTarget(effect, semantic, nullptr);
    if (!drawn) {
        ReturnTarget(result);
        return false;
    }
    ReturnTarget(target);
    target = result;
    return true;
}

} // namespace Tessarine::Fwd::FluidPass
