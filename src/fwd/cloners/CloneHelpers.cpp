/*
 * Runs the compute passes that turn clone records into instance matrices, multiply one cloner's
 * records by another's and match clones between frames. The number of clones stays on the GPU: a
 * pass leaves it in a count buffer, and the arguments of the next indirect dispatch are generated
 * from that. RunGeneration fills records and count, effectors may change them using
 * GetDispatchArguments, and GenerateCloneTransforms writes the matrices into a context. Contexts
 * from AddContext are kept for one more frame, with EndFrame making the current list the previous
 * one. The helpers' own passes share one effect and one argument buffer, so each binds, dispatches
 * and unbinds before another starts.
 */
#include "fwd/cloners/CloneHelpers.h"

#include "core/math/MatrixFunctions.h"
#include "core/math/PrimeTable.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

namespace OC = ObjectCompute;

// Shared by the CloneHelpers objects: AcquireEffect takes it through TakeShared and the destructor
// gives it back through ReleaseShared.
BaseShader* g_cloneHelpersEffect = nullptr;

// Empties the compute stage's first eight unordered access slots, so that a buffer just written
// can be bound for reading by the next pass.
void HelpersUnbindViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// Unbinds every buffer semantic of the helpers' effect.
void HelpersUnbindAll(BaseShader* effect)
{
    // A pass that binds a further semantic needs it added here, or its buffer stays on the shared
    // effect after the pass. The views are cleared last, once the effect no longer refers to the
    // buffers.
    for (const char* semantic :
         {"CLONEINSTANCEBUFFER", "CLONECOUNTBUFFER", "PARENTCLONEBUFFER", "PARENTCLONECOUNTBUFFER", "CHILDCLONEBUFFER",
          "PREVINDEXBUFFER", "PARENTCLONECOLOURBUFFER", "RWCLONEBUFFER", "RWCLONEINVERSETRANSPOSEBUFFER",
          "RWCLONECOLOURBUFFER", "RWPREVINDEXBUFFER", "RWCLONEINSTANCEBUFFER", "RWPREVIOUSCLONETRANSFORMBUFFER",
          "RWCLONECOUNTBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    HelpersUnbindViews();
}

// This is the room in the buffer, not the number of clones in it, which only the GPU count holds.
// A null buffer has room for 0.
uint32_t CapacityOf(const D3D11::StructuredBuffer* buffer)
{
    return buffer ? buffer->GetElementCount() : 0;
}

} // namespace

// Returns null without a device or cache, or for a count of 0, so callers must test the result.
// CloneClones shows the other half of the loan: a buffer goes back through GiveBack.
D3D11::StructuredBuffer* CloneHelpers::Borrow(uint32_t count, uint32_t elementSize, bool counter)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    D3D11::StructuredBuffer* buffer =
        cache && count ? cache->GetStructuredBuffer(count, elementSize, false, counter) : nullptr;
    // A cached buffer can still carry the count of its last use, and appending would then start
    // behind old records.
    if (buffer && counter) buffer->ResetCounter();
    return buffer;
}

void CloneHelpers::SetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& value)
{
    // A null effect or a semantic the effect lacks is skipped without an error.
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(value);
}

void CloneHelpers::SetFloat3(BaseShader* effect, const char* semantic, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetFloat3(v);
}

CloneHelpers::CloneHelpers()
{
    // The result may still be null here, so methods call AcquireEffect again instead of relying on
    // the constructor.
    AcquireEffect();
}

BaseShader* CloneHelpers::AcquireEffect()
{
    // Made again on use when the first try came before the device.
    if (!m_effect && D3D11::RenderDevice::GetInstance())
        m_effect = TakeShared(g_cloneHelpersEffect,
                              [] { return BaseShader::CreateFromEmbedded("CloneHelpersShader.fx").Detach(); });
    return m_effect;
}

CloneHelpers::~CloneHelpers()
{
    ReleaseShared(m_effect, g_cloneHelpersEffect);
}

bool CloneHelpers::RunGeneration(BaseShader* effect, const char* technique, uint32_t threads,
                                 RenderContext* context, D3D11::StructuredBuffer* records,
                                 D3D11::StructuredBuffer* count)
{
    if (!effect || !records || !count) return false;
    // The clear comes before the technique test, so a missing technique leaves a count of 0 and
    // later passes do not act on a stale number.
    count->ClearUnorderedAccessView(0);
    if (!OC::HasTechnique(effect, technique)) return false;
    // Tells two kinds of kernel apart: one that writes the count itself through this semantic, and
    // one that appends and leaves the number in the hidden counter of records.
    const bool counted = effect->GetVariableBySemantic("RWCLONECOUNTBUFFER") != nullptr;
    OC::Bind(effect, "RWCLONEINSTANCEBUFFER", records);
    OC::Bind(effect, "RWCLONECOUNTBUFFER", count);
    const bool ran = OC::Run(effect, technique, threads, context);
    OC::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
    OC::Bind(effect, "RWCLONECOUNTBUFFER", nullptr);
    // For an appending kernel the counter is copied into the count buffer, after both buffers are
    // unbound. Doing so for a counting kernel would overwrite the number it wrote.
    if (!counted) records->CopyCountTo(count);
    return ran;
}

// Mixes an index into a repeatable number from 0 to 0x3FFFFFFF. The unsigned arithmetic wraps by
// design of the type, so large indices are well defined. Index 0 gives n = 0 and v = 1376312589,
// and the result is 688156294.
uint32_t CloneHelpers::Hash(uint32_t index)
{
    uint32_t n = index * 2u;
    n = n ^ (n << 13);
    const uint32_t v = n * (n * n * 15731u + 789221u) + 1376312589u;
    return (v >> 1) & 0x3FFFFFFFu;
}

D3D11::GenerateDrawCall* CloneHelpers::GetGenerateDrawCall()
{
    if (!m_generateDrawCall) m_generateDrawCall.Reset(new D3D11::GenerateDrawCall());
    return m_generateDrawCall.Get();
}

// The one argument buffer is rewritten on each call, so use the result before asking again for
// another count. It is separate from m_ownArguments, so the helpers' own passes do not disturb
// arguments handed to an effector.
D3D11::DrawIndirectArgumentBuffer* CloneHelpers::GetDispatchArguments(D3D11::StructuredBuffer* countBuffer)
{
    if (!countBuffer) return nullptr;
    if (!m_effectorArguments) {
        // The new buffer becomes a member only after Create succeeds; a failure leaves the member
        // empty and the next call tries again.
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) return nullptr;
        m_effectorArguments = std::move(arguments);
    }
    GetGenerateDrawCall()->GenerateDispatch(m_effectorArguments.Get(), countBuffer, 0, kGroupSize,
                                            kMaxDispatchRecords);
    return m_effectorArguments.Get();
}

// Fills m_ownArguments from the count for the dispatch that follows directly. On false the
// arguments were not written, and callers skip their dispatch.
bool CloneHelpers::WriteOwnDispatch(D3D11::StructuredBuffer* countBuffer)
{
    if (!countBuffer) return false;
    if (!m_ownArguments) {
        Core::Ref<D3D11::DrawIndirectArgumentBuffer> arguments(new D3D11::DrawIndirectArgumentBuffer());
        if (!arguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch)) return false;
        m_ownArguments = std::move(arguments);
    }
    GetGenerateDrawCall()->GenerateDispatch(m_ownArguments.Get(), countBuffer, 0, kGroupSize, kMaxDispatchRecords);
    return true;
}

// Sets are paired between frames by the order in which they are added: the third set takes its
// previous transform from the third of the frame before. Adding them in another order would give
// them each other's motion.
void CloneHelpers::AddContext(const CloneInstanceContext& record)
{
    CloneInstanceContext copy = record;
    const size_t index = m_contexts.size();
    // A set without one the frame before has not moved.
    copy.m_previousTransform = index < m_previousContexts.size() ? m_previousContexts[index].m_transform : copy.m_transform;
    // Grows the list 16, 32, 64 and so on. Growth moves the entries, so a pointer from GetContext
    // does not outlast a later AddContext.
    if (m_contexts.capacity() == m_contexts.size())
        m_contexts.reserve(std::max<size_t>(16, m_contexts.capacity() * 2));
    m_contexts.push_back(copy);
}

const CloneInstanceContext* CloneHelpers::GetContext(uint32_t i) const
{
    return i < m_contexts.size() ? &m_contexts[i] : nullptr;
}

// Reads the list that EndFrame set aside; null when the frame before had fewer sets.
const CloneInstanceContext* CloneHelpers::GetPreviousContext(uint32_t i) const
{
    return i < m_previousContexts.size() ? &m_previousContexts[i] : nullptr;
}

void CloneHelpers::GenerateCloneTransforms(RenderContext* context, CloneInstanceContext& record,
                                           D3D11::StructuredBuffer* cloneBuffer, uint32_t indexOffset,
                                           uint32_t indexStride, D3D11::StructuredBuffer* countBuffer, bool colours,
                                           int32_t spawnMode)
{
    BaseShader* effect = AcquireEffect();
    if (!context || !effect || !cloneBuffer || !countBuffer) return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateCloneTransforms");
    if (!technique) return;
    // Buffers are made only for a record that has none, at the full kMaxDispatchRecords, because
    // the real number of clones is not known on the CPU.
    if (!record.m_transformBuffer && !record.AllocateBuffers(kMaxDispatchRecords, colours, false)) return;
    if (!record.m_argumentBuffer) return;

    SetMatrix(effect, "INVCHILDTRANSFORM", Core::MatrixInverse(nullptr, context->m_world));
    OC::BindUInt(effect, "CLONEINDEXOFFSET", indexOffset);
    // A stride of 0 is raised to 1, so the kernel does not receive a zero step.
    OC::BindUInt(effect, "CLONEINDEXSTRIDE", std::max(indexStride, 1u));
    // Any non-zero value switches the kernel to hashed routing.
    uint32_t prime = 0;
    // Only spawn mode 2 passes a prime, chosen from the buffer's capacity and not its live count.
    // The limit of 1 keeps a zero capacity out of the lookup.
    if (spawnMode == 2) {
        static const Core::PrimeTable primes;
        prime = primes.FloorPrime(std::max(CapacityOf(cloneBuffer), 1u));
    }
    OC::BindUInt(effect, "CLONEPRIME", prime);
    OC::BindUInt(effect, "HASCLONECOLOURS", colours && record.m_colourBuffer ? 1u : 0u);
    OC::BindUInt(effect, "HASPREVINDEX", record.m_indexBuffer ? 1u : 0u);
    OC::Bind(effect, "CLONEINSTANCEBUFFER", cloneBuffer);
    OC::Bind(effect, "CLONECOUNTBUFFER", countBuffer);
    OC::Bind(effect, "RWCLONEBUFFER", record.m_transformBuffer);
    OC::Bind(effect, "RWCLONEINVERSETRANSPOSEBUFFER", record.m_inverseTransposeBuffer);
    // Unused slots take the transform buffer's views so that every bound
    // view is valid; the kernel does not write them.
    OC::Bind(effect, "RWCLONECOLOURBUFFER",
             colours && record.m_colourBuffer ? record.m_colourBuffer : record.m_inverseTransposeBuffer);
    OC::Bind(effect, "RWPREVINDEXBUFFER", record.m_indexBuffer ? record.m_indexBuffer : record.m_inverseTransposeBuffer);
    // Fills the index buffer with kNoSlot first, so an entry the kernel does not write reads as
    // having no slot instead of an index from earlier use.
    if (record.m_indexBuffer) record.m_indexBuffer->ClearUnorderedAccessView(kNoSlot);
    // The kernel adds each group's matrices to the count and gives back what
    // did not fit: it ends at the number written, never past the buffer.
    record.m_argumentBuffer->ClearUnorderedAccessView(0);
    OC::Bind(effect, "RWCLONECOUNTBUFFER", record.m_argumentBuffer);

    // The dispatch is sized by the source count. If it cannot be set up, the cleared argument
    // buffer stays at 0 and the set holds no clones; the unbinding below runs either way.
    if (WriteOwnDispatch(countBuffer) && effect->SetTechnique(technique))
        effect->DispatchAllPassesIndirect(*context, m_ownArguments.Get());
    HelpersUnbindAll(effect);
}

// Replaces the caller's two buffers with borrowed ones holding the child records repeated for the
// parent's clones. The early returns leave both pointers as they were; past them the old buffers
// are given back, so the caller must keep no other copy of those pointers.
void CloneHelpers::CloneClones(RenderContext* context, D3D11::StructuredBuffer*& cloneBuffer,
                               D3D11::StructuredBuffer*& countBuffer, const Core::Matrix44& childClonerTransform,
                               const CloneInstanceContext& parent)
{
    BaseShader* effect = AcquireEffect();
    if (!context || !effect || !parent.m_transformBuffer || !parent.m_argumentBuffer || !cloneBuffer || !countBuffer)
        return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("CloneClones");
    if (!technique) return;
    GpuMarker marker("CloneClones");
    // The product is formed in 64 bits, since 100000 by 100000 is 10000000000 and would wrap to
    // 1410065408 in 32 bits, slipping past a proper limit. The result is capped at
    // kMaxDispatchRecords.
    const uint64_t product = uint64_t(CapacityOf(cloneBuffer)) * uint64_t(CapacityOf(parent.m_transformBuffer));
    const uint32_t capacity = product > kMaxDispatchRecords - 1 ? kMaxDispatchRecords : uint32_t(product);
    D3D11::StructuredBuffer* records = Borrow(std::max(capacity, 1u), kCloneRecordSize, true);
    D3D11::StructuredBuffer* counts = Borrow(4, 4, false);
    if (!records || !counts) {
        // One of the two loans may have succeeded, so both are handed back before leaving.
        OC::GiveBack(records);
        OC::GiveBack(counts);
        return;
    }
    // The product of the two counts sizes the dispatch, so it has to be in place before
    // WriteOwnDispatch reads it.
    GetGenerateDrawCall()->MultiplyCount(counts, countBuffer, parent.m_argumentBuffer);
    if (WriteOwnDispatch(counts) && effect->SetTechnique(technique)) {
        SetMatrix(effect, "CHILDCLONERTRANSFORM", childClonerTransform);
        OC::Bind(effect, "RWCLONEINSTANCEBUFFER", records);
        OC::Bind(effect, "CLONECOUNTBUFFER", countBuffer);
        OC::Bind(effect, "CLONEINSTANCEBUFFER", cloneBuffer);
        OC::Bind(effect, "PARENTCLONEBUFFER", parent.m_transformBuffer);
        OC::Bind(effect, "PARENTCLONECOUNTBUFFER", parent.m_argumentBuffer);
        OC::Bind(effect, "PARENTCLONECOLOURBUFFER", parent.m_colourBuffer);
        effect->DispatchAllPassesIndirect(*context, m_ownArguments.Get());
        HelpersUnbindAll(effect);
    }
    OC::GiveBack(cloneBuffer);
    OC::GiveBack(countBuffer);
    // Replaces the product with the number of records really appended. If the dispatch did not
    // run, the reset counter makes this 0 and the caller gets an empty list.
    records->CopyCountTo(counts);
    cloneBuffer = records;
    countBuffer = counts;
}

// Matches this frame's clones to the last frame's matrices through the previous index buffer and
// writes them to m_previousTransformBuffer. It needs both sets complete, so it belongs after
// GenerateCloneTransforms has filled record and before EndFrame releases previous.
void CloneHelpers::RemapToCurrentFrameIndices(RenderContext* context, CloneInstanceContext& record,
                                              const CloneInstanceContext& previous)
{
    BaseShader* effect = AcquireEffect();
    if (!context || !effect || !record.m_transformBuffer || !previous.m_transformBuffer) return;
    if (!record.m_previousTransformBuffer || !record.m_argumentBuffer || !previous.m_argumentBuffer ||
        !previous.m_indexBuffer)
        return;
    D3D11::ShaderTechnique* technique = effect->GetTechnique("RemapToCurrentFrameIndices");
    if (!technique || !WriteOwnDispatch(record.m_argumentBuffer) || !effect->SetTechnique(technique)) return;
    // The kernel's CHILD names stand for the current frame here and its PARENT names for the
    // previous one. The dispatch was sized by the current count.
    OC::Bind(effect, "CHILDCLONEBUFFER", record.m_transformBuffer);
    OC::Bind(effect, "PARENTCLONEBUFFER", previous.m_transformBuffer);
    OC::Bind(effect, "CLONECOUNTBUFFER", record.m_argumentBuffer);
    OC::Bind(effect, "PARENTCLONECOUNTBUFFER", previous.m_argumentBuffer);
    OC::Bind(effect, "PREVINDEXBUFFER", previous.m_indexBuffer);
    OC::Bind(effect, "RWPREVIOUSCLONETRANSFORMBUFFER", record.m_previousTransformBuffer);
    effect->DispatchAllPassesIndirect(*context, m_ownArguments.Get());
    HelpersUnbindAll(effect);
}

// Drops both frames at once, so sets added afterwards find no predecessor and start as not having
// moved.
void CloneHelpers::ReleaseContexts()
{
    for (CloneInstanceContext& record : m_contexts) record.Release();
    m_contexts.clear();
    for (CloneInstanceContext& record : m_previousContexts) record.Release();
    m_previousContexts.clear();
}

// Call once per frame, after the last use of the previous contexts. A set's buffers survive the
// first EndFrame after it was added and are released by the second.
void CloneHelpers::EndFrame()
{
    for (CloneInstanceContext& record : m_previousContexts) record.Release();
    m_previousContexts.clear();
    // The swap with the emptied list moves the current sets over without copying them and leaves
    // m_contexts empty for the next frame.
    m_previousContexts.swap(m_contexts);
}

} // namespace Tessarine::Fwd
