/*
 * Computes a growth time per vertex on the GPU and writes it into the position buffer. Grow does
 * the work for both mesh entry points: it seeds some vertices, spreads times along the mesh edges
 * from a vertex stack, finds the largest time, then applies the times to the vertices. The scratch
 * buffers are borrowed for one run, while the status buffers stay with the node. Problems in the
 * spreading step are learned from a later run, when ReportGrowthStatus reads the copied status.
 */
#include "fwd/deformers/FertilizerTimeGeneratorDeformerNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/VertexColourBinding.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <cstring>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_fertilizerTimeGeneratorDeformerNodeParametersListed = Scenegraph::ListParameterTable(
        "FertilizerTimeGeneratorDeformerNode", kFertilizerTimeGeneratorDeformerParameters);

namespace OC = ObjectCompute;

constexpr const char* kSource = "Deformers\\GenerateFertilizerTimes";
// Clear value of both the times and the stack. As an unsigned number it is larger than any edge
// count a mesh can give.
constexpr uint32_t kUnreached = 0xFFFFFFFFu;

BaseShader* g_fertilizerEffect = nullptr;

// Indexed by m_mode, so the order has to follow the Mode enum: kWeightmap is 2 and picks
// "SeedWeightmap".
const char* const kSeedTechniques[] = {"SeedTimes", "SeedRandomPoints", "SeedWeightmap", "SeedImage",
                                       "SeedDirectImage"};

// Borrows 4-byte elements from the cache for use as a stack whose counter Grow resets and copies.
// Gives null without a device, without a cache or for a count of zero; the caller gives the buffer
// back.
D3D11::StructuredBuffer* BorrowCounted(uint32_t count)
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!device || !device->GetRenderTargetCache() || count == 0) return nullptr;
    return device->GetRenderTargetCache()->GetStructuredBuffer(count, 4, false, true);
}

// Groups of the technique's own size, through the context's standard bindings.
void DispatchGroups(BaseShader* effect, const char* technique, uint32_t groups, RenderContext* context)
{
    if (!effect->SetTechnique(effect->GetTechnique(technique))) return;
    effect->DispatchAllPasses(*context, groups, 1, 1);
    // Direct3D 11 does not let a resource be read while it is still bound for writing, so the
    // eight output slots are emptied before a later pass reads these buffers.
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

} // namespace

FertilizerTimeGeneratorDeformerNode::FertilizerTimeGeneratorDeformerNode()
{
    Scenegraph::NameParameters(*this, kFertilizerTimeGeneratorDeformerParameters);
    UseClassEffect(g_fertilizerEffect, "GenerateFertilizerTimesShader.fx");
}

FertilizerTimeGeneratorDeformerNode::~FertilizerTimeGeneratorDeformerNode() = default;

int32_t FertilizerTimeGeneratorDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_image);
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void FertilizerTimeGeneratorDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    OC::BindFloat(effect, "AMOUNT", m_useAmount.GetValue());
    effect->SetTexture("WEIGHTIMAGE", m_image.GetTextureAndTransform(context, nullptr));
    BindCommonParameters(context, effect);
}

void FertilizerTimeGeneratorDeformerNode::ReportGrowthStatus(bool wait)
{
    // Nothing to read until a run has queued a copy.
    if (!m_statusPending || !m_statusCopy) return;
    const auto* words = static_cast<const uint32_t*>(m_statusCopy->LockRead(wait));
    // The pending flag stays set here, so the next call tries the same copy again.
    if (!words) return;
    // Both words are taken before Unlock, after which the mapped memory may no longer be read.
    const bool overflow = words[0] != 0, rounds = words[1] != 0;
    m_statusCopy->Unlock();
    m_statusPending = false;
    if (overflow && !m_reportedOverflow) {
        m_reportedOverflow = true;
        TESS_LOG(1, kSource, "") << "Warning: the vertex stack of the growth times overflowed; some vertices keep "
                                    "unfinished times.";
    }
    if (rounds && !m_reportedRounds) {
        m_reportedRounds = true;
        TESS_LOG(1, kSource, "") << "Warning: the growth times stopped after 10000 rounds; some vertices keep "
                                    "unfinished times.";
    }
}

void FertilizerTimeGeneratorDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    Grow(context, buffers, nullptr);
}

void FertilizerTimeGeneratorDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                                             D3D11::DrawIndirectArgumentBuffer* indirect)
{
    Grow(context, buffers, indirect);
}

void FertilizerTimeGeneratorDeformerNode::Grow(RenderContext* context, const DeformerBuffers& buffers,
                                               D3D11::DrawIndirectArgumentBuffer* indirect)
{
    BaseShader* effect = EffectInUse();
    if (!effect || !context || !buffers.m_positions || !HasUsableSettings()) return;
    // Looks at the previous run's status before this run queues a new copy over it. It does not
    // wait, so a status the GPU has not delivered by then is replaced unread.
    ReportGrowthStatus(false);
    const uint32_t n = buffers.m_positions->GetElementCount();
    if (n == 0) return;
    // The stack below takes four entries per vertex, 4000 for 1000 vertices, so the limit is a
    // quarter of the largest element count.
    if (n > OC::kMaxElements / 4) {
        TESS_LOG(2, kSource, "") << "Error: " << n << " vertices are too many for growth times.";
        return;
    }
    // Made on the first run and kept. The staging copy is stored only if its creation succeeds;
    // without it the times are still made but nothing is reported.
    if (!m_status) {
        const uint32_t zero[4] = {0, 0, 0, 0};
        m_status.Reset(OC::Make(4, 4, zero, true));
        Core::Ref<D3D11::StructuredBuffer> copy(new D3D11::StructuredBuffer());
        if (copy->CreateStaging(4, 4)) m_statusCopy = copy;
    }
    WorldScope world(context, m_worldMatrix);
    BindParameters(context, effect);
    OC::Bind(effect, "NORMALBUFFER", buffers.m_normals);
    OC::Bind(effect, "VERTEXBUFFER", buffers.m_positions);
    BindVertexUVs(effect, buffers.m_uvs);
    OC::BindUInt(effect, "POINTCOUNT", n);
    effect->SetInt("SEED", m_seed);

    D3D11::StructuredBuffer* times = OC::Borrow(n, 4);
    D3D11::StructuredBuffer* stack = BorrowCounted(4 * n);
    D3D11::StructuredBuffer* maximum = OC::Borrow(4, 4);
    // Any of the three may be missing, so all are handed back and the mesh stays unchanged for
    // this run.
    if (!times || !stack || !maximum) {
        OC::GiveBack(times);
        OC::GiveBack(stack);
        OC::GiveBack(maximum);
        return;
    }
    // Borrowed buffers can hold an earlier user's data. Every vertex starts unreached, and the
    // counter is reset apart from the entries so that seeds are pushed onto an empty stack.
    times->ClearUnorderedAccessView(kUnreached);
    stack->ClearUnorderedAccessView(kUnreached);
    stack->ResetCounter();
    if (m_status) m_status->ClearUnorderedAccessView(0);
    OC::Bind(effect, "RWTIMEBUFFER", times);
    OC::Bind(effect, "RWVERTEXSTACK", stack);
    OC::Bind(effect, "RWGROWSTATUSBUFFER", m_status);
    OC::Bind(effect, "CONNECTEDVERTEXOFFSETCOUNTBUFFER", buffers.m_neighbourOffsets);
    OC::Bind(effect, "CONNECTEDVERTEXINDEXBUFFER", buffers.m_neighbourIndices);

    // The range test protects the table index. A mode outside 0 to 4 seeds nothing, and the fill
    // then starts from an empty stack.
    if (m_mode >= kSinglePoint && m_mode <= kImageDirect) OC::Run(effect, kSeedTechniques[m_mode], n, context);
    // In direct image mode each time comes from the image, so there is nothing to spread along
    // edges.
    if (m_mode != kImageDirect) {
        if (D3D11::StructuredBuffer* counts = OC::Borrow(4, 4)) {
            counts->ClearUnorderedAccessView(0);
            // Moves the number of stacked seeds into a buffer the shader can read, without a trip
            // through the CPU.
            stack->CopyCountTo(counts);
            OC::Bind(effect, "STACKCOUNTBUFFER", counts);
            OC::Bind(effect, "RWTIMEBUFFER", times);
            OC::Bind(effect, "RWVERTEXSTACK", stack);
            OC::Bind(effect, "RWGROWSTATUSBUFFER", m_status);
            // A single group runs the entire fill, so its rounds are counted in the shader and the
            // CPU sees only the status words.
            DispatchGroups(effect, "GenerateTimes", 1, context);
            OC::Bind(effect, "STACKCOUNTBUFFER", nullptr);
            OC::GiveBack(counts);
            if (m_status && m_statusCopy) {
                if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
                    // Only queues the copy. The result is picked up by a later ReportGrowthStatus
                    // call.
                    gpu->CopyResource(m_statusCopy->GetBuffer(), m_status->GetBuffer());
                    m_statusPending = true;
                }
            }
        }
    }
    OC::Bind(effect, "TIMEBUFFER", times);
    // The maximum is gathered from zero, after the fill, because ApplyTimes needs the final
    // largest time to normalise by.
    maximum->ClearUnorderedAccessView(0);
    OC::Bind(effect, "RWMAXTIMEBUFFER", maximum);
    OC::Run(effect, "GetMaxTimes", n, context);
    OC::Bind(effect, "MAXTIMEBUFFER", maximum);
    // The positions were bound for reading until now. That binding goes first, since the same
    // buffer is written next.
    OC::Bind(effect, "VERTEXBUFFER", nullptr);
    OC::Bind(effect, "RWVERTEXBUFFER", buffers.m_positions);
    // With the flag off, null is bound in place of the colours, so the mesh's own colours are not
    // painted over.
    BindVertexColours(effect, "RWCOLOURBUFFER", "RWCOLOURFLOAT4BUFFER", m_visualise != 0 ? buffers.m_colours : nullptr);
    if (indirect) {
        // Only this last pass follows the indirect arguments; seeding and the maximum cover all n
        // vertices in both cases.
        if (effect->SetTechnique(effect->GetTechnique("ApplyTimes"))) effect->DispatchAllPassesIndirect(*context, indirect);
    } else {
        OC::Run(effect, "ApplyTimes", n, context);
    }
    // Unbound before the buffers go back to the cache, which may lend them to someone else while
    // the effect lives on.
    OC::Bind(effect, "TIMEBUFFER", nullptr);
    OC::Bind(effect, "MAXTIMEBUFFER", nullptr);
    OC::GiveBack(times);
    OC::GiveBack(stack);
    OC::GiveBack(maximum);
    // The object's material draws with the fertilizer permutation.
    context->m_objectDeformContext.m_perPointGrowTimes = 1;
}

} // namespace Tessarine::Fwd
