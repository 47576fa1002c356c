/*
 * Runs compute techniques of shared, lazily made effects over element counts that may exceed one
 * dispatch. A user acquires an effect, binds its buffers by semantic, runs a technique and later
 * gives the effect back. The run functions select the technique first, then either issue one
 * dispatch or hand the range to one loop that splits it into pieces, and they unbind the unordered
 * views after dispatching. The effects table and the dispatch limit are process-wide state, so a
 * binding or a limit set by one caller is seen by the next.
 */
#include "fwd/familybase/ObjectComputePass.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/render/BaseShader.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/ShaderInclude.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/os/QuitRequest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

constexpr const char* kObjectComputeSource = "ObjectComputePass";

// One table entry. The slot keeps the single reference from creation, and m_users counts the
// holders on top of it; m_effect is null while nobody holds the effect.
struct SharedObjectEffect {
    const char* m_file;
    BaseShader* m_effect = nullptr;
    uint32_t m_users = 0;
};

// In the order of ObjectEffect.
SharedObjectEffect g_effects[] = {
    {"ObjectDeformShader.fx"}, {"ObjectSubdivisionShader.fx"}, {"SplineDeformerShader.fx"},
    {"ParentToVertexShader.fx"}, {"TransformDeformerShader.fx"}, {"CloneAffectorsShader.fx"},
    {"TextGeneratorShader.fx"},
    {"ParticleUpdateShader.fx"},
    {"ParticleMeshDeformerShader.fx"},
    {"ParticleMeshDeformerEmitterShader.fx"},
    {"CloneToMeshShader.fx"},
    {"CloneToSplineShader.fx"},
    {"CloneToTransformArrayShader.fx"},
    {"CloneToParticlesShader.fx"},
};

// The enumerator's value is the table index, so a new effect goes at the same position in both
// lists: kCloneAffectors is 5 and finds CloneAffectorsShader.fx.
SharedObjectEffect& ObjectComputeSlot(ObjectEffect which) { return g_effects[static_cast<int>(which)]; }

} // namespace

BaseShader* AcquireObjectEffect(ObjectEffect which)
{
    SharedObjectEffect& slot = ObjectComputeSlot(which);
    if (!slot.m_effect) {
        const EmbeddedEffect* source = FindEmbeddedEffect(slot.m_file);
        if (!source || !D3D11::RenderDevice::GetInstance()) return nullptr;
        ShaderInclude include;
        auto* effect = new BaseShader();
        effect->SetName(slot.m_file);
        effect->SetCompileInBackground(true);
        if (!effect->CreateFromSource(slot.m_file, source->m_data, source->m_size, &include, nullptr, 0)) {
            TESS_LOG(2, kObjectComputeSource, "") << "Error: the effect " << slot.m_file << " could not be made.";
            // The slot is filled only after success, so a failed effect leaves it empty and the
            // next acquire tries again.
            effect->Release();
            return nullptr;
        }
        slot.m_effect = effect;
        slot.m_users = 0;
    }
    ++slot.m_users;
    return slot.m_effect;
}

void ReleaseObjectEffect(ObjectEffect which)
{
    SharedObjectEffect& slot = ObjectComputeSlot(which);
    // A release without a holder does nothing, which keeps the unsigned count from wrapping below
    // zero.
    if (!slot.m_effect || slot.m_users == 0) return;
    if (--slot.m_users == 0) {
        slot.m_effect->Release();
        slot.m_effect = nullptr;
    }
}

namespace ObjectCompute {

void Bind(BaseShader* effect, const char* semantic, D3D11::StructuredBuffer* buffer)
{
    if (!effect) return;
    D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic);
    if (!p) return;
    // The prefix alone chooses the kind of view. A null buffer is still passed on, which clears
    // the variable instead of leaving the earlier buffer bound.
    if (std::strncmp(semantic, "RW", 2) == 0)
        p->SetUnorderedAccessView(buffer ? buffer->GetUnorderedAccessView() : nullptr);
    else
        p->SetStructuredBuffer(buffer);
}

void BindUInt(BaseShader* effect, const char* semantic, uint32_t value)
{
    if (!effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

void BindFloat(BaseShader* effect, const char* semantic, float value)
{
    if (effect) effect->SetFloat(semantic, value);
}

namespace {

// Whole groups: every piece but the last covers its groups fully.
uint32_t WholeGroups(uint64_t elements)
{
    // Rounds down to whole groups and clamps: 100 gives 64, 10 rounds to 0 and is raised to 64,
    // and anything above kMaxElements is cut to it. Zero means no limit was asked for and gives
    // kMaxElements.
    return elements == 0 ? kMaxElements
                         : uint32_t(std::clamp<uint64_t>(elements / kGroupSize * kGroupSize, kGroupSize, kMaxElements));
}

// Lowered by tests only: in process, or for a run of the player through
// TESS_TEST_DISPATCH_ELEMENTS.
uint32_t g_mostElementsPerDispatch = [] {
    const char* text = std::getenv("TESS_TEST_DISPATCH_ELEMENTS");
    // Text that is not a number parses as 0, so it has the same effect as an unset variable.
    return WholeGroups(text ? std::strtoull(text, nullptr, 10) : 0);
}();

// One dispatch of ceil(count / 64) groups of the selected technique.
void Dispatch(BaseShader* effect, uint32_t count, RenderContext* context)
{
    // Rounds up, so 65 elements take 2 groups. Callers keep count within kMaxElements, so the
    // addition cannot overflow.
    const uint32_t groups = (count + kGroupSize - 1) / kGroupSize;
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (context) {
        effect->DispatchAllPasses(*context, groups, 1, 1);
        return;
    }
    const uint32_t passes = effect->Begin();
    for (uint32_t i = 0; i < passes; ++i) {
        // A pass that fails to begin ends the loop, but End still runs to close the Begin above.
        if (!effect->BeginPass(i)) break;
        if (gpu) gpu->Dispatch(groups, 1, 1);
        effect->EndPass();
    }
    effect->End();
}

// The pass over [0, count) in pieces of at most `piece` elements, each told
// its first element; a quit request is answered before each piece when
// asked. False when a quit request stopped it.
bool RunPieces(BaseShader* effect, D3D11::ShaderParam* firstElement, const char* technique, uint32_t count,
               uint32_t piece, bool answerQuit, RenderContext* context,
               const std::function<void(uint32_t, uint32_t)>* bindPiece = nullptr)
{
    bool ran = true;
    // For 40000 elements in pieces of 16384 the starts are 0, 16384 and 32768, and the last piece
    // has 7232 elements, or 113 groups. The step is capped by what remains, so start never passes
    // count or wraps.
    for (uint32_t start = 0; start < count; start += std::min(piece, count - start)) {
        if (answerQuit && Platform::IsQuitRequested()) {
            TESS_LOG(1, kObjectComputeSource, "") << "Quit requested: " << technique << " stopped after " << start << " of "
                                     << count << " elements.";
            ran = false;
            break;
        }
        // Set before the dispatch, because the thread index begins at 0 again in each one and the
        // shader needs the offset to find its elements.
        firstElement->SetUInt(start);
        if (bindPiece) (*bindPiece)(start, std::min(piece, count - start));
        // Each piece selects its technique, as a run of its own would.
        if (!SelectTechnique(effect, technique)) break;
        Dispatch(effect, std::min(piece, count - start), context);
        if (count - start <= piece) break;
    }
    // The effect is shared, and a run that fits one dispatch does not set this variable; a
    // leftover offset would shift that run's elements.
    firstElement->SetUInt(0);
    UnbindUnorderedViews();
    return ran;
}

} // namespace

void UnbindUnorderedViews()
{
    // Direct3D 11 does not let a resource be bound for unordered writes and for reading at once,
    // so the views must go before a later pass can read what this one wrote.
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

bool SelectTechnique(BaseShader* effect, const char* technique)
{
    if (!effect) return false;
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    return t && effect->SetTechnique(t);
}

uint32_t GetMostElementsPerDispatch() { return g_mostElementsPerDispatch; }

uint32_t GetSliceElements() { return std::min(kSliceElements, g_mostElementsPerDispatch); }

void SetMostElementsPerDispatch(uint32_t elements) { g_mostElementsPerDispatch = WholeGroups(elements); }

bool RunInSlices(BaseShader* effect, const char* technique, uint32_t count, RenderContext* context)
{
    D3D11::ShaderParam* firstElement = effect ? effect->GetVariableBySemantic("FIRSTELEMENT") : nullptr;
    // A count of 0 also goes through Run, which still reports a missing effect or technique.
    if (!firstElement || count == 0) return Run(effect, technique, count, context);
    if (!SelectTechnique(effect, technique)) return false;
    return RunPieces(effect, firstElement, technique, count, GetSliceElements(), true, context);
}

bool RunInViewSlices(BaseShader* effect, const char* technique, uint32_t count, uint32_t mostElements, uint32_t unit,
                     const std::function<void(uint32_t, uint32_t)>& bindSlice, RenderContext* context)
{
    D3D11::ShaderParam* firstElement = effect ? effect->GetVariableBySemantic("FIRSTELEMENT") : nullptr;
    D3D11::ShaderParam* viewFirst = effect ? effect->GetVariableBySemantic("VIEWFIRSTELEMENT") : nullptr;
    if (!firstElement || !viewFirst) {
        TESS_LOG(2, kObjectComputeSource, "") << "Error: " << technique << " cannot run over range views: not run.";
        return false;
    }
    if (!SelectTechnique(effect, technique)) return false;
    if (count == 0) return true;
    unit = std::max(unit, 1u);
    // The slice is cut to a multiple of unit: with a limit of 16384 and a unit of 192 it is 85 ×
    // 192 = 16320 elements. It is at least one unit, since a piece of 0 would never advance the
    // loop.
    const uint32_t piece = std::max(std::min(mostElements, GetSliceElements()) / unit * unit, unit);
    // Called for each piece before its technique is selected and dispatched, so the range views
    // and their first element always change together.
    const std::function<void(uint32_t, uint32_t)> bind = [&](uint32_t first, uint32_t elements) {
        viewFirst->SetUInt(first);
        bindSlice(first, elements);
    };
    const bool ran = RunPieces(effect, firstElement, technique, count, piece, true, context, &bind);
    viewFirst->SetUInt(0);
    return ran;
}

bool HasTechnique(BaseShader* effect, const char* technique)
{
    return effect && effect->GetTechnique(technique) != nullptr;
}

bool Run(BaseShader* effect, const char* technique, uint32_t count, RenderContext* context)
{
    if (!SelectTechnique(effect, technique)) return false;
    // Nothing to do counts as success, but only once the technique is known to exist.
    if (count == 0) return true;
    // Pieces made here do not answer quit requests, unlike those of RunInSlices, so a large pass
    // started through Run is not cut short by one.
    if (count > g_mostElementsPerDispatch) {
        // The effect places its pieces itself; without that it cannot run.
        if (D3D11::ShaderParam* firstElement = effect->GetVariableBySemantic("FIRSTELEMENT"))
            return RunPieces(effect, firstElement, technique, count, g_mostElementsPerDispatch, false, context);
        TESS_LOG(2, kObjectComputeSource, "") << "Error: " << technique << " over " << count << " elements exceeds "
                                 << g_mostElementsPerDispatch << ": not run.";
        return false;
    }
    Dispatch(effect, count, context);
    UnbindUnorderedViews();
    return true;
}

D3D11::StructuredBuffer* Make(uint32_t count, uint32_t elementSize, const void* data, bool unorderedAccess)
{
    if (count == 0 || elementSize == 0) return nullptr;
    auto* buffer = new D3D11::StructuredBuffer();
    if (!buffer->Create(count, elementSize, false, unorderedAccess, data)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

D3D11::StructuredBuffer* Borrow(uint32_t count, uint32_t elementSize)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !device->GetRenderTargetCache() || count == 0) return nullptr;
    return device->GetRenderTargetCache()->GetStructuredBuffer(count, elementSize, false, false);
}

void GiveBack(D3D11::StructuredBuffer* buffer)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!buffer || !device || !device->GetRenderTargetCache()) return;
    D3D11::RenderTargetCache* cache = device->GetRenderTargetCache();
    // The buffer is unlocked in the cache's list and not released, so this pairs with Borrow and
    // not with Make.
    cache->UnlockCacheEntry(cache->GetStructuredBufferList(), buffer);
}

void Copy(D3D11::StructuredBuffer* destination, D3D11::StructuredBuffer* source)
{
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // CopyResource needs two existing buffers, so a missing one makes the copy a no-op. The caller
    // must pass buffers of equal size.
    if (!gpu || !destination || !source || !destination->GetBuffer() || !source->GetBuffer()) return;
    gpu->CopyResource(destination->GetBuffer(), source->GetBuffer());
}

} // namespace ObjectCompute
} // namespace Tessarine::Fwd
