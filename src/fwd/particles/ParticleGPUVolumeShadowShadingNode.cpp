/*
 * Shades a particle buffer set with shadows from the linked light, running a full pass for a light
 * record that matches it. Apply first sorts the particles in the light's view by swapping that
 * view into the render context, then fills a grid of opacity samples and hands the grid to the
 * shading dispatch. Sort, fill and shading must keep that order, because the fill reads the sorted
 * indices and the shading reads the grid. The grid buffers stay in members between calls, so
 * ReturnSampleBuffers runs before new ones are borrowed and again on destruction.
 */
#include "fwd/particles/ParticleGPUVolumeShadowShadingNode.h"

#include "fwd/render/FeedParameters.h"
#include "core/math/Random.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUJobs.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUVolumeShadowShadingNodeListed = Scenegraph::ListParameterTable(
        "ParticleGPUVolumeShadowShadingNode", kParticleGPUVolumeShadowShadingNodeParameters);

} // namespace

namespace {

BaseShader* g_volumeShadowEffect = nullptr;
constexpr int32_t kVolumeShadowSpotKind = 2;
// A shift of 1/128 in normalised device x or y is halved by ShadowSampleTransform to 1/256 of the
// 0..1 range, the width of one cell in a 256-cell row.
constexpr float kJitter = 1.0f / 128.0f;

} // namespace

ParticleGPUVolumeShadowShadingNode::ParticleGPUVolumeShadowShadingNode()
{
    m_lightNode.AddAcceptedType(Scenegraph::LightNode::kPrime);
    Scenegraph::DeclareParameters(*this, kParticleGPUVolumeShadowShadingNodeParameters);
}

ParticleGPUVolumeShadowShadingNode::~ParticleGPUVolumeShadowShadingNode()
{
    ReturnSampleBuffers();
    ReleaseShadingEffect(m_shader, g_volumeShadowEffect);
}

int32_t ParticleGPUVolumeShadowShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lightNode);
    return 1 + ParticleGPUShadingNode::GetNodeInputs(out);
}

// An override wins and takes no reference on the shared effect, so the destructor has nothing to
// release for it.
BaseShader* ParticleGPUVolumeShadowShadingNode::GetEffect()
{
    if (m_overrideShader) return m_overrideShader;
    return TakeShadingEffect(m_shader, g_volumeShadowEffect, kEffectName);
}

// Nulling the members makes repeated calls harmless to the cache: Apply calls this twice before it
// borrows, and the same buffer must not be given back twice.
void ParticleGPUVolumeShadowShadingNode::ReturnSampleBuffers()
{
    ObjectCompute::GiveBack(m_sampleBuffer);
    ObjectCompute::GiveBack(m_sampleCountBuffer);
    m_sampleBuffer = nullptr;
    m_sampleCountBuffer = nullptr;
}

// Matrices act on row vectors, so row 3 holds the offsets. They are multiplied by w and so survive
// the perspective divide: x of -1 becomes 0 and x of 1 becomes 1. y is scaled the same way,
// without a flip. A zBias of 100 lowers the divided depth by 0.0001.
Core::Matrix44 ParticleGPUVolumeShadowShadingNode::ShadowSampleTransform(const Core::Matrix44& view,
                                                                         const Core::Matrix44& projection, float zBias)
{
    Core::Matrix44 grid;
    grid.SetIdentity();
    grid.m[0][0] = 0.5f;
    grid.m[1][1] = 0.5f;
    grid.m[3][0] = 0.5f;
    grid.m[3][1] = 0.5f;
    grid.m[3][2] = -(zBias * 0.000001f);
    return view * projection * grid;
}

void ParticleGPUVolumeShadowShadingNode::Apply(RenderContext* context, ParticleGPUBufferSet* buffers, int32_t pass)
{
    if (pass != kShadingPass || !context || !buffers || !buffers->m_shadedColour) return;
    Scenegraph::BaseNode* light = m_lightNode.GetNumLinks() > 0 ? m_lightNode.GetNode(0) : nullptr;
    BaseShader* effect = light ? GetEffect() : nullptr;
    if (!effect) return;
    // The clamp keeps n from exceeding the particle count. The parameter table feeds this value to
    // no semantic, so it is set by hand below.
    const float use = std::clamp(m_particleUseAmount.GetValue(), 0.0f, 1.0f);
    FeedParameters(effect, *this, kParticleGPUVolumeShadowShadingNodeParameters);
    ObjectCompute::BindUInt(effect, "MAXSAMPLECOUNT", kMaxSampleCount);
    effect->SetFloat("PARTICLEUSEAMOUNT", use);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SAMPLEBUFFERSIZE")) {
        const uint32_t size[2] = {kGridSize, kGridSize};
        p->SetRawValue(size, sizeof(size));
    }
    BindCommonParticleInputs(buffers, context, effect);
    // With 1000 particles and an amount of 0.5, n is 500; 500 / 64 gives 7 groups, which cover 448
    // particles.
    const uint32_t n = uint32_t(float(buffers->m_particleCount) * use);

    // Done before the search, so a frame with no matching record leaves both getters returning
    // null.
    ReturnSampleBuffers();
    for (const Scenegraph::LightRecord& record : context->m_lights) {
        if (record.kind != kVolumeShadowSpotKind || (record.lightNode != light && record.sourceLightNode != light))
            continue;
        ReturnSampleBuffers();
        // Frames with a jittered projection jitter the light's too, by up to
        // half a grid cell, drawn afresh each frame.
        Core::Matrix44 projection = record.projection;
        if (context->m_projectionJitter[0] != 0.0f || context->m_projectionJitter[1] != 0.0f) {
            uint32_t counter = 16u * uint32_t(context->m_frameCounter);
            Core::Matrix44 jitter;
            jitter.SetIdentity();
            jitter.m[3][0] = Core::RandomRange(counter, -kJitter, kJitter);
            jitter.m[3][1] = Core::RandomRange(counter, -kJitter, kJitter);
            projection = projection * jitter;
        }
        const Core::Matrix44 transform = ShadowSampleTransform(record.view, projection, record.zBias);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SHADOWSAMPLETRANSFORM")) p->SetMatrix(transform);
        // Sort in the light's view: nearest to the light first.
        {
            // The sorter gets its view from the context, so the light's matrices stand in for the
            // camera's during the sort. UpdateViewMatrices must follow both the swap and the
            // restore, or the derived matrices would belong to the other view when shading runs.
            const Core::Matrix44 savedView = context->m_view, savedProjection = context->m_projection;
            context->m_view = record.view;
            context->m_projection = projection;
            context->UpdateViewMatrices();
            m_depthSorter.Sort(0.0f, context, buffers, kSortFarDepth);
            context->m_view = savedView;
            context->m_projection = savedProjection;
            context->UpdateViewMatrices();
        }
        D3D11::DrawIndirectArgumentBuffer* arguments = m_depthSorter.GetDrawArguments();
        m_sampleCountBuffer = ObjectCompute::Borrow(kCellCount, 4);
        m_sampleBuffer = ObjectCompute::Borrow(kSampleCount, 4);
        if (!m_sampleCountBuffer || !m_sampleBuffer || !arguments) {
            ReturnSampleBuffers();
            return;
        }
        // Only the counts are reset; the sample buffer keeps its old contents. If the fill
        // technique cannot be selected, shading still runs with counts of zero.
        m_sampleCountBuffer->ClearUnorderedAccessView(0);
        ObjectCompute::Bind(effect, "SORTINDEXBUFFER", m_depthSorter.GetCellIndexBuffer());
        ObjectCompute::Bind(effect, "SORTCOUNTBUFFER", arguments->GetTwin());
        ObjectCompute::Bind(effect, "RWSAMPLEBUFFER", m_sampleBuffer);
        ObjectCompute::Bind(effect, "RWSAMPLECOUNTBUFFER", m_sampleCountBuffer);
        if (SelectTechnique(effect, "GenerateShadowBuffer")) {
            // Whole groups only: the rest of n below a multiple of 64 casts nothing.
            const ParticleDispatchSize size = FoldDispatchGroups(n / 64);
            ObjectCompute::BindUInt(effect, "DISPATCHGROUPCOUNT", size.x);
            DispatchGroups(context, effect, size.x, size.y, 1);
        }
        // Direct3D 11 does not let a resource be bound for writing and reading at once, so the
        // write bindings are cleared before the same buffers are bound as shading inputs.
        ObjectCompute::Bind(effect, "RWSAMPLEBUFFER", nullptr);
        ObjectCompute::Bind(effect, "RWSAMPLECOUNTBUFFER", nullptr);
        ObjectCompute::Bind(effect, "SHADOWSAMPLEBUFFER", m_sampleBuffer);
        ObjectCompute::Bind(effect, "SAMPLECOUNTBUFFER", m_sampleCountBuffer);
        DispatchShading(context, buffers, effect);
        ObjectCompute::Bind(effect, "SHADOWSAMPLEBUFFER", nullptr);
        ObjectCompute::Bind(effect, "SAMPLECOUNTBUFFER", nullptr);
    }
}

} // namespace Tessarine::Fwd
