/*
 * Small helpers for compute passes over a grid. Run selects a technique, dispatches it and then
 * clears the writable views, so that a following pass can bind the same buffers for reading.
 */
#include "fwd/particles/ParticleAffectorGridPasses.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

namespace Tessarine::Fwd::ParticleAffectorGrid {

bool Run(BaseShader* effect, RenderContext* context, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    if (!t || !effect->SetTechnique(t)) return false;
    // A zero group count skips the dispatch, yet the result is still true: it tells that the
    // technique was selected, not that work was done.
    if (x > 0 && y > 0 && z > 0) effect->DispatchAllPasses(*context, x, y, z);
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
    return true;
}

void SetVector(BaseShader* effect, const char* semantic, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetFloat3(v);
}

D3D11::StructuredBuffer* BorrowCleared(uint32_t count, uint32_t elementSize, uint32_t value)
{
    D3D11::StructuredBuffer* b = ObjectCompute::Borrow(count, elementSize);
    // The clear sets whole 32-bit words, whatever the element size.
    if (b) b->ClearUnorderedAccessView(value);
    return b;
}

} // namespace Tessarine::Fwd::ParticleAffectorGrid
