/*
 * Adds traced glossy reflections to a layer's lighting buffer through a job queued behind the
 * G-buffer pass. Render picks an effect and queues the job; when the job runs, ExecuteJob checks
 * the linked octree and passes its light cache and accelerators to Trace, which binds everything
 * and dispatches one pass per sample. Nodes without their own effect share a single one, counted
 * by the constructor and destructor. The effect must be set by Render or SetEffect before the job
 * runs, or the job does nothing.
 */
#include "fwd/raytrace/GlossyReflectionRaytraceNode.h"

#include "core/math/Sobol.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/Node.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_glossyReflectionRaytraceNodeListed =
        Scenegraph::ListParameterTable("GlossyReflectionRaytraceNode", kGlossyReflectionRaytraceNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;

// The effect every node without a "Shader" of its own shares: made by the
// first node that needs it, let go with the last node.
struct GlossySharedEffect {
    Core::Ref<BaseShader> effect;
    // Counts every living node, including those with an effect of their own.
    int32_t users = 0;
    // Remembers a failed creation, so that it is not tried again each frame.
    bool failed = false;
};

// A function-local static is made at the first call, so it exists whenever a node's constructor
// asks for it.
GlossySharedEffect& GlossyShared()
{
    static GlossySharedEffect shared;
    return shared;
}

// Creates the effect at most once until the last node goes. Returns null after a failure, and
// Render then queues nothing.
BaseShader* GlossyDefaultEffect()
{
    GlossySharedEffect& shared = GlossyShared();
    if (!shared.effect && !shared.failed) {
        shared.effect = BaseShader::CreateFromEmbedded(GlossyReflectionRaytraceNode::kEffectName);
        shared.failed = !shared.effect;
    }
    return shared.effect.Get();
}

} // namespace

// The node clears m_node in its destructor, so a job still held elsewhere by then does nothing.
void GlossyReflectionRaytraceNode::Job::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->ExecuteJob(context, manager);
}

GlossyReflectionRaytraceNode::GlossyReflectionRaytraceNode()
    : m_skybox("Skybox", 1), m_objects("Objects", 1000), m_triangleOctree("Triangle Octree", 1), m_job(new Job(this))
{
    Scenegraph::NameParameters(*this, kGlossyReflectionRaytraceNodeParameters);
    m_skybox.AddAcceptedType(Scenegraph::Node::kTypeId * kSkyBoxPrime);
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
    m_triangleOctree.AddAcceptedType(TriangleOctreeNode::kTypeId);
    // Paired with the decrement in the destructor; every node counts, whichever effect it uses.
    ++GlossyShared().users;

    float directions[256][4];
    MakeSampleDirections(directions);
    m_sampleDirections.Reset(new D3D11::Texture());
    // 8 x 32 texels hold the 256 directions, one each; a row is 8 texels of 16 bytes, 128 bytes in
    // all.
    if (!m_sampleDirections->Create(8, 32, 1, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false, directions, 8 * 16,
                                    Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN))
        m_sampleDirections.Reset(); // no device yet: the effect does not read it
}

GlossyReflectionRaytraceNode::~GlossyReflectionRaytraceNode()
{
    m_job->m_node = nullptr;
    // Assigning a fresh record drops the shared reference and also clears the failed flag, so a
    // node made later tries the creation again.
    if (--GlossyShared().users == 0) GlossyShared() = GlossySharedEffect();
}

// After null, the next enabled Render fills the empty reference with the shared effect.
void GlossyReflectionRaytraceNode::SetEffect(BaseShader* effect)
{
    m_effect = Core::Ref<BaseShader>::Share(effect);
}

void GlossyReflectionRaytraceNode::MakeSampleDirections(float (*directions)[4])
{
    for (uint32_t i = 0; i < 256; ++i) {
        // The second Sobol value e sets the tilt. Taking sqrt(e) as the radius on the unit disc
        // and sqrt(1 - e) as the height gives a cosine-weighted hemisphere. The added 0.05 keeps z
        // above zero: e = 0 gives (0, 0, 1.05), normalised to (0, 0, 1), while e = 1 gives a z of
        // about 0.05 instead of 0.
        const float theta = Core::Sobol::Sample(i, 0) * 6.21f, e = Core::Sobol::Sample(i, 1);
        float d[3] = {std::cos(theta) * std::sqrt(e), std::sin(theta) * std::sqrt(e), std::sqrt(1.0f - e) + 0.05f};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int c = 0; c < 3; ++c) directions[i][c] = length > 0.0f ? d[c] / length : d[c];
        directions[i][3] = 1.0f;
    }
}

// With 4 samples s is 2 and there are 2 columns, so pass 3 lands in column 1, row 1: offset (0.75,
// 0.75), size (0.25, 0.25). Zero samples would divide by zero here, but Trace then has no passes
// and never calls this.
void GlossyReflectionRaytraceNode::SampleGridOffset(uint32_t pass, uint32_t samples, float offset[2], float size[2])
{
    const float s = std::sqrt(float(samples));
    // At least one column, as the integer remainder and division below need a divisor other than
    // zero.
    const uint32_t columns = std::max(1u, uint32_t(std::floor(s)));
    offset[0] = (float(pass % columns) + 0.5f) / s;
    offset[1] = (float(pass / columns) + 0.5f) / s;
    size[0] = size[1] = 0.5f / s;
}

// Rebuilt for each job from the manager's current elements. Objects share bits: index 35 sets bit
// 3, as does index 3, so a set bit can stand for up to eight objects. With links but no matching
// element, or no manager, the mask is 0.
uint32_t GlossyReflectionRaytraceNode::AffectingObjectMask(RenderManager* manager)
{
    if (m_objects.GetNumLinks() == 0) return 0xFFFFFFFFu;
    uint32_t mask = 0;
    for (uint32_t link = 0; link < m_objects.GetNumLinks(); ++link) {
        const Scenegraph::BaseNode* linked = m_objects.GetNode(link);
        for (int32_t i = 0; manager && i < manager->GetElementCount(); ++i) {
            const RenderElement* element = manager->GetElement(i);
            const int32_t index = element ? element->GetObjectIndex() : -1;
            // The index is -1 for a missing element; indices from 256 up set no bit.
            if (index < 0 || index >= 256 || !element->m_node) continue;
            bool hit = element->m_node == linked;
            // Looks one level up only: a link to a grandparent does not match.
            for (uint32_t p = 0; !hit && p < element->m_node->GetNumParents(); ++p) hit = element->m_node->GetParent(p) == linked;
            if (hit) mask |= 1u << (index % 32);
        }
    }
    return mask;
}

// Returns the number of inputs appended, the base's included, so the 3 must follow the pushes
// above it.
int32_t GlossyReflectionRaytraceNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_triangleOctree);
    out.PushBack(&m_skybox);
    return 3 + BaseNode::GetNodeInputs(out);
}

// Draws nothing itself: the tracing has to wait until the G-buffer has been rendered, so the job
// goes behind that pass. Without such a pass no job is queued for the frame.
void GlossyReflectionRaytraceNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager) return;
    // The reference is kept by the node afterwards, so the shared effect is looked up only while
    // the node has none.
    if (!m_effect) m_effect = Core::Ref<BaseShader>::Share(GlossyDefaultEffect());
    if (!m_effect) return;
    if (RenderPass* gbuffer = manager->GetRenderPass(-5)) gbuffer->AddPostRenderJob(m_job.Get());
}

void GlossyReflectionRaytraceNode::ExecuteJob(RenderContext* context, RenderManager* manager)
{
    // Reset before the early returns, so GetDispatchCount reads 0 after a job that traced nothing.
    m_dispatches = 0;
    if (!m_effect || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    // Falls back to the first layer when the context has no current one; the count check above
    // guarantees there is one to ask for.
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (m_triangleOctree.GetNumLinks() == 0) return;
    OC::BindUInt(m_effect.Get(), "AFFECTINGOBJECTMASK", AffectingObjectMask(manager));
    // A link to another node type or to an octree not yet built ends the job without tracing.
    auto* octreeNode = dynamic_cast<TriangleOctreeNode*>(m_triangleOctree.GetNode(0));
    if (!octreeNode || !octreeNode->IsBuilt()) return;
    // The light cache's lit cells (one texel per compacted cell, as the
    // cells' pixel offsets address them); none until the cache is baked.
    D3D11::RenderTarget* litColour = octreeNode->GetAccumulatedIndirectLight();
    Trace(context, manager, layer, octreeNode->GetOctree(), litColour ? litColour->GetTexture() : nullptr,
          octreeNode->GetAcceleratorBuffer(), octreeNode->HasBoundingAccelerators());
}

void GlossyReflectionRaytraceNode::Trace(RenderContext* context, RenderManager* manager, RenderLayer* layer,
                                         TriangleOctree& octree, D3D11::Texture* litColour,
                                         D3D11::ConstantBuffer* accelerators, bool accelerated)
{
    // Reset here too, since Trace is public and can be called without ExecuteJob.
    m_dispatches = 0;
    BaseShader* e = m_effect.Get();
    DeferredRenderer* deferred = manager ? manager->GetDeferredRenderer() : nullptr;
    // Null without a manager, a deferred renderer or a layer; the check below then returns before
    // anything is bound or borrowed.
    DeferredLayerTiles* tiles = deferred && layer ? deferred->GetLayerTiles(layer) : nullptr;
    // The layer's lighting buffer and the tile records that list its slots.
    if (!e || !context || !tiles || !tiles->m_lighting || !tiles->m_tileInfo || !layer->GetColourTarget()) return;

    octree.BindToShader(e);
    deferred->BindGBuffer(context, layer, e);
    deferred->BindTiles(e, *tiles);
    // Set even when litColour is null, so no texture from an earlier trace stays on the effect.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("VOXELLITCOLOURMAP")) p->SetTexture(litColour);
    OC::Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    OC::Bind(e, "RENDEREDMATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("WORLDTOGRIDTRANSFORM")) p->SetMatrix(octree.GetWorldToGrid());
    FeedParameters(e, *this, kGlossyReflectionRaytraceNodeParameters);
    OC::BindUInt(e, "NUMSAMPLES", m_numSamples);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SAMPLEDIRECTIONTEXTURE")) p->SetTexture(m_sampleDirections.Get());
    if (D3D11::ShaderParam* p = e->GetVariableByName("BoundingAcceleratorConstantBuffer")) p->SetConstantBuffer(accelerators);
    const uint32_t width = layer->GetColourTarget()->GetWidth(), height = layer->GetColourTarget()->GetHeight();
    OC::BindUInt(e, "RENDERTARGETWIDTH", width);
    OC::BindUInt(e, "RENDERTARGETHEIGHT", height);
    OC::BindUInt(e, "NUMTILESX", tiles->m_tilesX);
    OC::BindUInt(e, "DOWNSAMPLESCALE", 1);
    // Every pass works on this same buffer, so the samples build up in it over the loop.
    OC::Bind(e, "RWLIGHTINGMSAABUFFER", tiles->m_lighting);

    // Spans: four per lighting slot on average; the pass stops handing out
    // spans at the buffer's end.
    const uint32_t slots = tiles->m_lighting->GetElementCount();
    // With 2,073,600 lighting slots this is 8,294,400 elements of 8 bytes, about 66 MB, and the
    // same again for the ranges.
    D3D11::StructuredBuffer* spans = OC::Borrow(4 * slots, 8);
    D3D11::StructuredBuffer* spanRanges = OC::Borrow(4 * slots, 8);
    D3D11::StructuredBuffer* counter = OC::Borrow(4, 4);
    const char* trace = accelerated ? "TraceReflectionRayAccel" : "TraceReflectionRay";
    // Rounds up so that a partial group at the right or bottom edge is still dispatched: a width
    // of 1366 gives 171 groups, which cover 1368 pixels.
    const uint32_t groupsX = (width + 7) / 8, groupsY = (height + 7) / 8;
    {
        GpuMarker marker("TraceReflectionRays");
        // One direction stratum per pass; offset and size must be set before both the span and the
        // trace dispatch of that pass.
        for (uint32_t pass = 0; pass < GetPassCount(); ++pass) {
            float offset[2], size[2];
            SampleGridOffset(pass, m_numSamples, offset, size);
            if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SAMPLEGRIDOFFSET")) p->SetFloat2(offset);
            if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SAMPLEGRIDSIZE")) p->SetFloat2(size);
            if (accelerated && spans && spanRanges && counter) {
                // Each pass builds its spans anew. Without the clear, the count would run on from
                // the previous pass and reach the buffer's end sooner.
                counter->ClearUnorderedAccessView(0);
                OC::Bind(e, "RWCOUNTERBUFFER", counter);
                OC::Bind(e, "RWSPANBUFFER", spans);
                OC::Bind(e, "RWSPANOFFSETCOUNTBUFFER", spanRanges);
                if (OC::HasTechnique(e, "GenerateSpans") && e->SetTechnique(e->GetTechnique("GenerateSpans")))
                    e->DispatchAllPasses(*context, groupsX, groupsY, 1);
                // The write bindings go first, because D3D11 does not allow a buffer to be bound
                // for writing and reading at once.
                OC::Bind(e, "RWSPANBUFFER", nullptr);
                OC::Bind(e, "RWSPANOFFSETCOUNTBUFFER", nullptr);
                OC::Bind(e, "SPANBUFFER", spans);
                OC::Bind(e, "SPANOFFSETCOUNTBUFFER", spanRanges);
            }
            if (OC::HasTechnique(e, trace) && e->SetTechnique(e->GetTechnique(trace))) {
                e->DispatchAllPasses(*context, groupsX, groupsY, 1);
                // Counts trace dispatches only, not the span passes, and stays 0 when the effect
                // lacks the technique.
                ++m_dispatches;
            }
        }
    }
    // Unbinds the buffers before the borrowed ones go back, so the effect keeps no hold on memory
    // that another borrower may get.
    for (const char* s : {"RWLIGHTINGMSAABUFFER", "RWCOUNTERBUFFER", "SPANBUFFER", "SPANOFFSETCOUNTBUFFER"})
        OC::Bind(e, s, nullptr);
    OC::GiveBack(spans);
    OC::GiveBack(spanRanges);
    OC::GiveBack(counter);
}

} // namespace Tessarine::Fwd
