/*
 * Simulates photons on the GPU: lights emit rays, the rays are traced through a linked triangle
 * octree, and the recorded hits become line and point light buffers. Render only queues a job; the
 * work happens when that job calls ExecuteJob, which checks the inputs and runs SimulatePhotons.
 * Emission is paced on the CPU by a fractional accumulator, while path and hit counts stay on the
 * GPU and size the indirect dispatches. Emission and hit buffers persist between executions until
 * ReleaseFrameResources, but the output buffers are replaced on each simulation.
 */
#include "fwd/raytrace/PhotonVisualiserNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_photonVisualiserNodeListed =
        Scenegraph::ListParameterTable("PhotonVisualiserNode", kPhotonVisualiserNodeParameters);

} // namespace

namespace OC = ObjectCompute;

namespace {

const char* const kPhotonVisualiserSource = "Raytrace\\PhotonVisualiserNode";

// One effect shared by the nodes of this class: the constructor takes it through TakeShared and
// the destructor lets go of it through ReleaseShared.
BaseShader* g_photonEffect = nullptr;

// Simulation restarts while the timeline is this near its start (seconds).
constexpr float kRestartTime = 0.05f;

D3D11::RenderTargetCache* PhotonCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A zeroed buffer from the cache (with a hidden counter when asked), or null.
D3D11::StructuredBuffer* PhotonBorrow(uint32_t count, uint32_t stride, bool counter = false)
{
    // Null is an ordinary result here (no device, no cache or a count of 0), so callers test each
    // buffer before using it.
    D3D11::RenderTargetCache* cache = PhotonCache();
    if (!cache || count == 0) return nullptr;
    D3D11::StructuredBuffer* buffer = cache->GetStructuredBuffer(count, stride, false, counter);
    if (buffer) buffer->ClearUnorderedAccessView(0);
    return buffer;
}

// Takes the pointer by reference and nulls it, because SimulatePhotons reads a null member as not
// borrowed yet, and a null hit buffer as the first frame.
void PhotonGiveBack(D3D11::StructuredBuffer*& buffer)
{
    OC::GiveBack(buffer);
    buffer = nullptr;
}

} // namespace

void PhotonVisualiserRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The node's destructor clears m_node, so a job still queued at that point does nothing.
    if (m_node) m_node->ExecuteJob(context, manager);
}

PhotonVisualiserNode::PhotonVisualiserNode()
{
    Scenegraph::NameParameters(*this, kPhotonVisualiserNodeParameters);
    m_lightNodes.AddAcceptedType(Scenegraph::LightNode::kPrime);
    m_triangleOctree.AddAcceptedType(TriangleOctreeNode::kPrime);
    // Without a device the node has neither its own effect nor dispatch arguments; Render and
    // SimulatePhotons test for both and stop.
    if (D3D11::RenderDevice::GetInstance()) {
        m_ownEffect = TakeShared(g_photonEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
        m_dispatchArgs.Reset(new D3D11::DrawIndirectArgumentBuffer());
        // A first word of 0 means zero thread groups, so an indirect dispatch does nothing until a
        // real count has been written.
        const uint32_t words[4] = {0, 1, 1, 1};
        m_dispatchArgs->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch, words);
    }
}

PhotonVisualiserNode::~PhotonVisualiserNode()
{
    // The queued job can outlive the node, so it is detached before anything it would use is
    // released.
    m_job->m_node = nullptr;
    ReleaseFrameResources();
    // m_shader may be just an alias of the shared effect, which the next line releases, so the
    // alias is dropped first.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_photonEffect);
}

int32_t PhotonVisualiserNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lightNodes);
    out.PushBack(&m_triangleOctree);
    return 2 + BaseNode::GetNodeInputs(out);
}

// Adds rate * dt to the accumulator and returns its whole part, at most maxPhotons. It does not
// subtract what it returns; EmitPhotons does that after dispatching. At 1000 photons per second
// and a step of 1/60 s, 16.67 gives 16 and leaves 0.67, so the next step reaches 17.33 and gives
// 17. Photons above the limit stay in the accumulator for later steps.
uint32_t PhotonVisualiserNode::TakeEmission(float& accumulator, float rate, float dt, uint32_t maxPhotons)
{
    const float next = accumulator + rate * dt;
    // A rate or step that is not a number leaves nothing to emit.
    accumulator = std::isfinite(next) ? std::max(next, 0.0f) : 0.0f;
    const float whole = std::min(std::trunc(accumulator), float(maxPhotons));
    return uint32_t(whole);
}

// The number of emission steps in this execution: one for the real frame, plus on the first frame
// one for each whole kPreRollStep in the pre-roll. A pre-roll of 2.5 steps gives 3. The negated
// comparison also sends a NaN pre-roll to the single step.
uint32_t PhotonVisualiserNode::EmissionSteps(bool firstFrame, float preRoll)
{
    if (!firstFrame || !(preRoll > 0.0f)) return 1;
    return uint32_t(std::min(preRoll, kMaxPreRoll) / kPreRollStep) + 1;
}

// Gives back the results of one execution only. This runs at the start of the next simulation
// rather than at the end of the current one, so the results stay readable in between.
void PhotonVisualiserNode::ReleaseOutputs()
{
    PhotonGiveBack(m_lineBuffer);
    PhotonGiveBack(m_lightBuffer);
    PhotonGiveBack(m_lightPointBuffer);
    PhotonGiveBack(m_lightNormalBuffer);
    PhotonGiveBack(m_lightColourBuffer);
    PhotonGiveBack(m_lightCountBuffer);
}

// Drops the persistent simulation as well as the outputs. With the hit buffer gone, the next
// execution counts as a first frame and runs the pre-roll again.
void PhotonVisualiserNode::ReleaseFrameResources()
{
    ReleaseOutputs();
    PhotonGiveBack(m_counterBuffer);
    PhotonGiveBack(m_emissionBuffer);
    PhotonGiveBack(m_hitBuffer);
    PhotonGiveBack(m_hitCountBuffer);
    m_emissionAccumulator = 0.0f;
    m_outputOffset = 0;
}

void PhotonVisualiserNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_shader) m_shader = m_ownEffect;
    if (!m_shader) return;
    // Near the start of the timeline the state is dropped on each Render, so the simulation begins
    // afresh when playback starts or is wound back.
    if (context->m_time < kRestartTime) ReleaseFrameResources();
    // The job runs ahead of pass -5 when the manager has that pass, otherwise as one of the
    // manager's general pre-render operations.
    if (RenderPass* pass = manager->GetRenderPass(-5))
        pass->AddPreRenderJob(m_job.Get());
    else
        manager->AddPreRenderOperation(m_job.Get());
}

void PhotonVisualiserNode::ExecuteJob(RenderContext* context, RenderManager* manager)
{
    if (!m_shader || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    // Stopping here or at the checks below leaves the previous outputs in place, since they are
    // given back only in SimulatePhotons and ReleaseFrameResources.
    if (m_lightNodes.GetNumLinks() == 0 || m_triangleOctree.GetNumLinks() == 0) return;
    Scenegraph::BaseNode* linked = m_triangleOctree.GetNode(0);
    // The type is checked before the downcast below, which does no check of its own.
    if (!linked || !linked->IsKindOf(TriangleOctreeNode::kTypeId)) return;
    TriangleOctree& octree = static_cast<TriangleOctreeNode*>(linked)->GetOctree();
    // Photons are traced only through a built octree.
    if (!octree.IsTraceable()) return;
    OC::Bind(m_shader, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    OC::Bind(m_shader, "RENDEREDMATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("WORLDTOGRIDTRANSFORM"))
        p->SetMatrix(octree.GetWorldToGrid());
    SimulatePhotons(context, octree, manager);
}

void PhotonVisualiserNode::Dispatch(const char* technique, RenderContext* context, uint32_t groups)
{
    D3D11::ShaderTechnique* t = m_shader->GetTechnique(technique);
    // Zero groups, or a technique the effect lacks, skips the dispatch without an error.
    if (!t || groups == 0 || !m_shader->SetTechnique(t)) return;
    m_shader->DispatchAllPasses(*context, groups, 1, 1);
}

// The group count comes from m_dispatchArgs, so GenerateDispatch must have filled it for this
// technique first; SimulatePhotons refills it between tracing and line generation.
void PhotonVisualiserNode::DispatchIndirect(const char* technique, RenderContext* context)
{
    D3D11::ShaderTechnique* t = m_shader->GetTechnique(technique);
    if (!t || !m_dispatchArgs || !m_shader->SetTechnique(t)) return;
    m_shader->DispatchAllPassesIndirect(*context, m_dispatchArgs.Get());
}

// Runs the emission steps and returns the photons emitted over all lights and steps. Each matching
// light record emits the full n of its step, so two lights at n = 16 add 32. The context's time is
// changed during the loop and must be restored before returning.
uint32_t PhotonVisualiserNode::EmitPhotons(RenderContext* context, RenderManager* manager, bool firstFrame)
{
    const float preRoll = std::max(m_preRollTime.GetValue(), 0.0f);
    // The flag limits the warning to one per node, even though restarts bring further first
    // frames.
    if (firstFrame && preRoll > kMaxPreRoll && !m_preRollWarned) {
        m_preRollWarned = true;
        TESS_LOG(Core::LogLevel::Warning, kPhotonVisualiserSource, "preRoll <= kMaxPreRoll")
                << "Pre-roll of " << preRoll << " s shortened to " << kMaxPreRoll << " s";
    }
    const float savedTime = context->m_time, savedDelta = context->m_deltaTime;
    const uint32_t steps = EmissionSteps(firstFrame, preRoll);
    const float rate = m_emissionRate.GetValue();
    D3D11::ShaderParam* lightParam = m_shader->GetVariableBySemantic("CURRENTDEFERREDLIGHT");
    uint32_t emitted = 0;
    for (uint32_t k = 0; k < steps; ++k) {
        const bool last = k + 1 == steps;
        // Pre-roll steps run at negative times and the last step is the real frame. With a
        // pre-roll of 2.5 steps, k = 0 and 1 run at -2.5 and -1.5 steps, and k = 2 uses the saved
        // time and delta.
        context->m_time = last ? savedTime : float(k) * kPreRollStep - preRoll;
        const float dt = last ? savedDelta : kPreRollStep;
        const uint32_t n = TakeEmission(m_emissionAccumulator, rate, dt, m_maxPhotons);
        if (n == 0) continue;
        OC::BindUInt(m_shader, "NUMEMISSIONS", n);
        OC::BindFloat(m_shader, "CURRENTTIME", context->m_time);
        for (uint32_t i = 0; i < m_lightNodes.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* light = m_lightNodes.GetNode(i);
            if (!light) continue;
            // Records are matched to the linked node by pointer, so a light with several records
            // emits once for each, and a linked light without a record this frame emits nothing.
            for (int32_t r = 0; r < context->m_lights.GetCount(); ++r) {
                const Scenegraph::LightRecord& record = context->m_lights[r];
                if (static_cast<Scenegraph::BaseNode*>(record.lightNode) != light) continue;
                OC::BindUInt(m_shader, "PHOTONOUTPUTOFFSET", m_outputOffset);
                DeferredLightEntry entry;
                entry.m_light = record;
                ShaderShared::DeferredLight packed;
                DeferredRenderer::FillDeferredLight(packed, entry, manager);
                if (lightParam) lightParam->SetRawValue(&packed, sizeof(packed));
                // Rounds up, so a count one above kGroupSize takes two groups.
                Dispatch("EmitPhotonRays", context, (n + kGroupSize - 1) / kGroupSize);
                emitted += n;
                // The offset wraps at the photon limit, so new photons take the place of the
                // oldest. With a limit of 1000, offset 900 and n = 200 give 100.
                m_outputOffset = (m_outputOffset + n) % std::max(m_maxPhotons, 1u);
            }
        }
        // Subtracted once per step, not per light, and also when no light matched, so emission
        // does not pile up while the lights are absent. The fraction is kept for the next step.
        m_emissionAccumulator -= float(n);
    }
    context->m_time = savedTime;
    context->m_deltaTime = savedDelta;
    OC::BindFloat(m_shader, "CURRENTTIME", savedTime);
    return emitted;
}

// Runs emission, tracing, line generation and light generation in that order, each stage reading
// what the one before wrote. A missing buffer ends the run early, and the outputs not yet borrowed
// stay null.
void PhotonVisualiserNode::SimulatePhotons(RenderContext* context, TriangleOctree& octree, RenderManager* manager)
{
    ReleaseOutputs();
    if (!m_shader || !context || !m_dispatchArgs) return;
    D3D11::GenerateDrawCall* generator = m_dispatchArgs->GetGenerator();
    if (!generator) return;

    octree.BindToShader(m_shader);
    OC::BindUInt(m_shader, "MAXNUMBOUNCES", m_maxNumBounces);
    FeedParameters(m_shader, *this, kPhotonVisualiserNodeParameters);
    // Sent by hand: the effect has no such variable yet (the rate paces the
    // emission on the CPU), and a table row may feed only what it declares.
    OC::BindFloat(m_shader, "EMISSIONRATE", m_emissionRate.GetValue());

    // Both factors are raised to at least 1 because PhotonBorrow returns null for a count of 0.
    // The capacity is one hit per photon and bounce: 1000 photons with 4 bounces give 4000.
    m_maxPhotons = std::max(m_maxPhotons, 1u);
    m_maxNumBounces = std::max(m_maxNumBounces, 1u);
    const uint32_t capacity = m_maxPhotons * m_maxNumBounces;
    if (!m_counterBuffer) m_counterBuffer = PhotonBorrow(4, 4);
    if (!m_emissionBuffer) m_emissionBuffer = PhotonBorrow(m_maxPhotons, kHitNodeStride);
    if (!m_counterBuffer || !m_emissionBuffer) return;
    // By default the photon counter restarts on each execution, so only new photons are traced,
    // while the hit count carries on. Continuous raycasting does the reverse: recorded photons
    // stay counted and are traced again, so the hit count is cleared below instead.
    if (m_continuousRaycasting == 0) m_counterBuffer->ClearUnorderedAccessView(0);
    OC::Bind(m_shader, "RWPHOTONCOUNTERBUFFER", m_counterBuffer);
    OC::Bind(m_shader, "RWPHOTONEMISSIONBUFFER", m_emissionBuffer);

    m_numPathsPerRay = std::clamp(m_numPathsPerRay, 1u, kMaxPathsPerRay);
    OC::BindUInt(m_shader, "NUMPATHSPERRAY", m_numPathsPerRay);

    // Must be read before the hit buffer is borrowed on the next line, since the null pointer is
    // what marks a first frame.
    const bool firstFrame = m_hitBuffer == nullptr;
    if (!m_hitBuffer) m_hitBuffer = PhotonBorrow(capacity, kHitNodeStride);
    if (!m_hitCountBuffer) m_hitCountBuffer = PhotonBorrow(4, 4);
    if (!m_hitBuffer || !m_hitCountBuffer) return;
    if (m_continuousRaycasting != 0) m_hitCountBuffer->ClearUnorderedAccessView(0);
    OC::Bind(m_shader, "RWPHOTONHITBUFFER", m_hitBuffer);
    OC::Bind(m_shader, "RWPHOTONHITCOUNTBUFFER", m_hitCountBuffer);

    uint32_t emitted = 0;
    if (m_emissionActive.GetValue() > 0.5f) emitted = EmitPhotons(context, manager, firstFrame);

    // Every path reserved on the counter is traced: those of all lights and
    // pre-roll steps of this execution (or, continuously, every recorded
    // photon), within the emission buffer's capacity.
    const bool trace = m_continuousRaycasting != 0 ? m_outputOffset > 0 || emitted > 0 : emitted > 0;
    if (trace) {
        generator->GenerateDispatch(m_dispatchArgs.Get(), m_counterBuffer, 0, kGroupSize,
                                    m_numPathsPerRay * m_maxPhotons);
        OC::Bind(m_shader, "PHOTONCOUNTERBUFFER", m_counterBuffer);
        OC::Bind(m_shader, "PHOTONEMISSIONBUFFER", m_emissionBuffer);
        // D3D11 does not allow a resource to be bound for reading and unordered access at once, so
        // the writable bindings are cleared before the trace dispatch reads the same buffers.
        OC::Bind(m_shader, "RWPHOTONEMISSIONBUFFER", nullptr);
        OC::Bind(m_shader, "RWPHOTONCOUNTERBUFFER", nullptr);
        DispatchIndirect("TracePhotonRays", context);
        OC::Bind(m_shader, "PHOTONCOUNTERBUFFER", nullptr);
        OC::Bind(m_shader, "PHOTONEMISSIONBUFFER", nullptr);
    }

    // Reuses the argument buffer, now sized from the hit count. Both the line and the light
    // dispatch below run on these arguments.
    generator->GenerateDispatch(m_dispatchArgs.Get(), m_hitCountBuffer, 0, kGroupSize, capacity);
    // The hit buffer becomes an input of the next dispatches, so its writable binding has to go
    // first.
    OC::Bind(m_shader, "RWPHOTONHITBUFFER", nullptr);
    m_lineBuffer = PhotonBorrow(capacity, kLineStride);
    if (!m_lineBuffer) return;
    OC::Bind(m_shader, "RWPHOTONLINEBUFFER", m_lineBuffer);
    OC::Bind(m_shader, "PHOTONHITBUFFER", m_hitBuffer);
    DispatchIndirect("GeneratePhotonLines", context);
    OC::Bind(m_shader, "RWPHOTONLINEBUFFER", nullptr);

    m_lightPointBuffer = PhotonBorrow(capacity, 16, true);
    m_lightColourBuffer = PhotonBorrow(capacity, 4);
    m_lightNormalBuffer = PhotonBorrow(capacity, 16, true);
    m_lightBuffer = PhotonBorrow(capacity, kPointLightStride);
    m_lightCountBuffer = PhotonBorrow(4, 4);
    if (!m_lightPointBuffer || !m_lightColourBuffer || !m_lightNormalBuffer || !m_lightBuffer || !m_lightCountBuffer)
        return;
    // Borrowing clears the buffer's contents, but a D3D11 clear leaves the hidden counter alone. A
    // recycled buffer would otherwise start from its last user's count.
    m_lightPointBuffer->ResetCounter();
    OC::Bind(m_shader, "RWPHOTONLIGHTBUFFER", m_lightBuffer);
    OC::Bind(m_shader, "RWPHOTONLIGHTPOINTBUFFER", m_lightPointBuffer);
    OC::Bind(m_shader, "RWPHOTONLIGHTNORMALBUFFER", m_lightNormalBuffer);
    OC::Bind(m_shader, "RWPHOTONLIGHTCOLOURBUFFER", m_lightColourBuffer);
    DispatchIndirect("GeneratePhotonLights", context);
    for (const char* name : {"RWPHOTONLIGHTBUFFER", "RWPHOTONLIGHTPOINTBUFFER", "RWPHOTONLIGHTNORMALBUFFER",
                             "RWPHOTONLIGHTCOLOURBUFFER", "RWPHOTONHITCOUNTBUFFER", "PHOTONHITBUFFER"})
        OC::Bind(m_shader, name, nullptr);
    // Copies the number of appended light points from the hidden counter into an ordinary buffer,
    // so that it can be used without a CPU readback. It has to follow the light dispatch, which
    // does the appending.
    m_lightPointBuffer->CopyCountTo(m_lightCountBuffer);
}

} // namespace Tessarine::Fwd
