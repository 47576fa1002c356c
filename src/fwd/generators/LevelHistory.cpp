/*
 * Turns frame time into whole history steps and runs the effect's compute pass that writes the
 * next history texture from the previous one. An update borrows a new cache entry, lets the caller
 * bind the old texture for reading, dispatches, then unlocks the old entry and keeps the new one.
 * At most one entry stays held between updates, and Reset gives it back, as does the destructor.
 */
#include "fwd/generators/LevelHistory.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

const char* const kLevelHistorySource = "Generators\\LevelHistory";

D3D11::RenderTargetCache* Cache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

void BindOutput(BaseShader* shader, D3D11::Texture* texture)
{
    // A null texture clears the parameter, so the effect keeps no view of an output that is no
    // longer being written.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("RWHISTORYTEXTURE"))
        p->SetUnorderedAccessView(texture ? texture->GetUnorderedAccessView() : nullptr);
}

} // namespace

LevelHistory::~LevelHistory() { Reset(); }

int32_t LevelHistory::TakeSteps(double& carried, double dt)
{
    carried = std::min(carried + dt, kMaxCarry);
    // The cap itself is ten whole steps, whatever the rounding of the division.
    const int32_t steps = carried >= kMaxCarry ? int32_t(kMaxCarry * 60.0 + 0.5) : int32_t(carried / kStep);
    // The fraction stays for the next frame: 0.04 s is 2.4 steps, so 2 are taken and about 0.0067
    // s remains.
    carried -= double(steps) * kStep;
    // Rounding in the subtraction can leave a tiny or slightly negative rest, which becomes
    // exactly zero.
    if (!(carried > 1e-12)) carried = 0.0;
    return steps;
}

void LevelHistory::Reset()
{
    if (m_texture)
        if (D3D11::RenderTargetCache* cache = Cache()) cache->UnlockCacheEntry(cache->GetTextureList(), m_texture);
    m_texture = nullptr;
    m_carried = 0.0;
    m_lastSteps = 0;
}

void LevelHistory::Update(RenderContext* context, BaseShader* shader, float dt, float decay,
                          const std::function<void()>& setParameters)
{
    // Written as a negated test so that a NaN time also leaves here.
    if (!(dt > 0.0f) || !shader || !context) return;
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache) return;
    // The previous texture is still held at this point, so the pass reads one texture and writes
    // another.
    D3D11::Texture* next = cache->GetTexture(kWidth, kHeight, Gpu::FORMAT_R16_FLOAT, Gpu::FORMAT_R16_FLOAT, 1, true,
                                             Gpu::FORMAT_R16_FLOAT);
    if (!next) {
        TESS_LOG(1, kLevelHistorySource, "GetTexture") << "no history texture: the history stays as it was";
        return;
    }
    // Runs first, so the output, steps and decay set below are the values in force at the
    // dispatch.
    if (setParameters) setParameters();
    BindOutput(shader, next);
    m_lastSteps = TakeSteps(m_carried, double(dt));
    shader->SetInt("NUMUPDATESTEPS", m_lastSteps);
    shader->SetFloat("DECAY", 240.0f * (decay > 0.001f ? decay : 0.001f));
    if (D3D11::ShaderTechnique* technique = shader->GetTechnique("UpdateHistory");
        technique && shader->SetTechnique(technique)) {
        shader->DispatchAllPasses(*context, 2, 1, 1);
        if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
            // Direct3D 11 does not let a texture be read while it is still bound for unordered
            // access, so the compute slots are emptied before the emits sample it.
            Gpu::UnorderedAccessView* none[8] = {};
            gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
        }
    }
    BindOutput(shader, nullptr);
    if (m_texture) cache->UnlockCacheEntry(cache->GetTextureList(), m_texture);
    m_texture = next;
    // The emits read the new history.
    shader->SetTexture("HISTORYTEXTURE", m_texture);
}

} // namespace Tessarine::Fwd
