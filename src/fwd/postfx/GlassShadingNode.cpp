/*
 * Ray traces glass reflection and refraction in compute shaders and draws the result over a render
 * layer's composition buffer. Render only queues a job on the deferred pass; the work is in
 * ApplyPostProcess, which refreshes the scene octree, binds the frame's inputs, gathers screen
 * pixels into a refraction and a reflection list, traces each list with an indirect dispatch and
 * composites. The octree and the last composite target can outlive a run, until
 * ReleaseFrameResources or the destructor lets them go. The pixel lists and trace outputs are
 * borrowed from the render-target cache and handed back within the run.
 */
#include "fwd/postfx/GlassShadingNode.h"

#include "d3d11/ConstantBuffer.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/raytrace/OmniLightPacking.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Only the initialiser matters: it lists the parameter table during static initialisation, and
// nothing here reads the flag.
[[maybe_unused]] const bool g_glassParametersListed =
        Scenegraph::ListParameterTable("GlassShadingNode", kGlassShadingNodeParameters);

// One slot for the class: each node's m_classEffect refers to it, so nodes without a shader of
// their own share the effect.
BaseShader* g_glassEffect = nullptr;
namespace OC = ObjectCompute;
namespace PP = PostEffectPasses;

} // namespace

// The octree is made even without a render device, but the GPU buffers then stay null; Trace and
// BindFrame test the dispatch arguments and the light buffer for that.
GlassShadingNode::GlassShadingNode() : m_classEffect(g_glassEffect, "GlassShader.fx"), m_octree(std::make_unique<TriangleOctree>())
{
    Scenegraph::DeclareParameters(*this, kGlassShadingNodeParameters);
    if (!D3D11::RenderDevice::GetInstance()) return;
    m_dispatchArgs.Reset(new D3D11::DrawIndirectArgumentBuffer());
    m_dispatchArgs->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
    m_refractionCount.Reset(new D3D11::RawBuffer());
    m_refractionCount->Create(16, true, false);
    m_reflectionCount.Reset(new D3D11::RawBuffer());
    m_reflectionCount->Create(16, true, false);
    m_lightBuffer.Reset(new D3D11::ConstantBuffer());
    m_lightBuffer->Create(sizeof(ShaderShared::DeferredLightBufferStruct));
}

GlassShadingNode::~GlassShadingNode()
{
    if (m_octree) m_octree->ReleaseBuffers();
    PP::GiveBack(m_compositeTarget);
}

// The returned number has to match the entries pushed: three here plus those of the base class.
int32_t GlassShadingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_skybox);
    out.PushBack(&m_objects);
    return 3 + BasePostProcessNode::GetNodeInputs(out);
}

void GlassShadingNode::SetOctreeEffect(BaseShader* effect)
{
    if (m_octree) m_octree->SetEffect(effect);
}

// A shader set on the node takes precedence over the class effect. Render and ApplyPostProcess
// give up when the result is null.
BaseShader* GlassShadingNode::CurrentEffect() { return m_shader ? m_shader : m_classEffect.Acquire(); }

// Hashing the previous seed changes the random numbers from run to run, while the same starting
// seed still repeats the same sequence.
uint32_t GlassShadingNode::AdvanceSeed(uint32_t seed) { return RaytraceHash(seed); }

// Clearing m_octreeBuilt makes the next BuildOctree build even for a static scene, and without a
// composite target the next Composite starts from a previous weight of 0.
void GlassShadingNode::ReleaseFrameResources()
{
    if (m_octree) m_octree->ReleaseBuffers();
    m_octreeBuilt = false;
    PP::GiveBack(m_compositeTarget);
}

void GlassShadingNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager || !CurrentEffect()) return;
    RenderPass* pass = manager->GetRenderPass(kDeferredPassType);
    PostProcessPostOperation* job = GetPostOperation();
    if (!pass || !job) return;
    job->m_priority = kPriority;
    pass->AddPostRenderJob(job);
}

// One sample times one sub-frame is an ordinary frame: 1 x 1 gives false, 4 x 2 gives true.
bool GlassShadingNode::RendersSubFrames(const RenderContext* context)
{
    return context->m_motionBlurEnabled && context->m_motionBlurSamples * context->m_motionBlurSubFrames > 1;
}

// Leaves the context's world matrix set to that of the last linked bounding box; ApplyPostProcess
// saves the matrix before the call and restores it at its end. With no box linked, the current
// world matrix stays in use.
void GlassShadingNode::BuildOctree(RenderContext* context, RenderManager* manager)
{
    if (m_boundingBox.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* box = m_boundingBox.GetNode(m_boundingBox.GetNumLinks() - 1)) {
            context->m_world = box->m_worldMatrix;
            context->UpdateWorldMatrices();
        }
    const bool subFrames = RendersSubFrames(context);
    // A kept octree is refreshed for a dynamic scene or while the time is below kSettleTime. Under
    // motion blur, sub-frame 0 does not refresh: in a dynamic scene ApplyPostProcess released the
    // octree after the last sub-frame, so !m_octreeBuilt triggers that build, and sub-frames from
    // 1 on go through refresh.
    const bool refresh = (m_dynamicScene != 0 || context->m_time < kSettleTime) &&
                         (!subFrames || context->m_accumulatedSubFrames != 0);
    if (!m_octreeBuilt || refresh) {
        // The texture array's slices follow the materials' texture indices.
        DynamicArray<D3D11::Texture*> textures;
        // The list grows with nulls up to the highest index used: indices 0 and 3 give four
        // entries, with 1 and 2 empty. Batches whose index is out of range are left out, and when
        // two share an index the later one wins.
        for (int32_t i = 0; i < manager->GetDrawCallBatchCount(); ++i) {
            const DrawCallBatch& batch = manager->GetDrawCallBatch(i);
            if (batch.m_textureIndex < 0 || batch.m_textureIndex >= int32_t(TriangleOctree::kColourArraySlices)) continue;
            while (textures.GetCount() <= batch.m_textureIndex) textures.PushBack(nullptr);
            // The key is an untyped pointer, so this cast holds only as long as batches store a
            // D3D11::Texture in it.
            textures[batch.m_textureIndex] =
                    static_cast<D3D11::Texture*>(const_cast<void*>(batch.m_textureKey));
        }
        m_octree->SetSceneTextures(textures);
        m_octree->Build(context, manager, &m_objects, nullptr, false, true);
        m_octreeBuilt = true;
    }
    // Runs even when the octree was kept, so the object nodes are updated on each run.
    m_octree->UpdateObjectNodes(context, &m_objects, nullptr);
}

// Has to follow BuildOctree and the seed step, because it reads the octree's texture count and
// world-to-grid matrix as well as m_seed. The light buffer comes last, so a failed lock leaves out
// only the lights.
void GlassShadingNode::BindFrame(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    BaseShader* effect = CurrentEffect();
    effect->SetTexture("DEFERREDENVMAPTEXTURE", m_environmentTexture);
    OC::BindFloat(effect, "RAYJITTERAMOUNT", RendersSubFrames(context) ? kSubFrameJitter : 0.0f);
    BindRaytraceSky(effect, FindLinkedSky(m_skybox), m_envmapBrightness.GetValue(), nullptr);
    m_octree->BindToShader(effect);
    OC::BindUInt(effect, "BASERANDOMSEED", BaseRandomSeed(m_seed));
    OC::BindUInt(effect, "SCENETEXTURECOUNT", m_octree->GetSceneTextureCount());
    effect->SetTexture("DEPTHBUFFER", layer->GetDepthBuffer(context));
    PP::SetTarget(effect, "COLOURBUFFER", layer->m_colourTarget);
    PP::SetTarget(effect, "NORMALBUFFER", layer->m_normalTarget);
    PP::SetTarget(effect, "SPECULARBUFFER", layer->m_specularTarget);
    OC::Bind(effect, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    OC::Bind(effect, "TRIANGLEMATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    OC::BindFloat(effect, "GLASSREFRACTIONINDEX", m_refractionIndex.GetValue());
    // The factor makes the parameter a percentage: 5 is bound as 0.05.
    OC::BindFloat(effect, "CHROMATICABERATION", m_chromaticAberation.GetValue() * 0.01f);
    PP::SetTarget(effect, "COMPOSITEBUFFER", layer->m_compositionBuffer);
    // Adds up the ambient colours of the context's lights, fourth channel included; without lights
    // the sum is zero.
    float ambient[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < context->m_lights.GetCount(); ++i)
        for (int32_t c = 0; c < 4; ++c) ambient[c] += context->m_lights[i].ambientColour[c];
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("SCENEAMBIENTCOLOUR")) p->SetFloat4(ambient);

    if (!m_lightBuffer) return;
    auto* lights = static_cast<ShaderShared::DeferredLightBufferStruct*>(m_lightBuffer->Lock());
    if (!lights) return;
    // Locked memory may hold old or undefined data, so entries that the fill does not reach are
    // zeroed first.
    std::memset(static_cast<void*>(lights), 0, sizeof(*lights));
    FillDeferredLightBuffer(*lights, context->m_lights.GetItems(), size_t(context->m_lights.GetCount()),
                            m_octree->GetWorldToGrid(), OmniLightKindMask);
    m_lightBuffer->Unlock();
    if (D3D11::ShaderParam* p = effect->GetVariableByName("DeferredLightBuffer"))
        p->SetConstantBuffer(m_lightBuffer.Get());
}

// Each list has room for every pixel, 2073600 entries at 1920 x 1080, so neither can overflow if a
// pixel is appended once. False means that at least one buffer was unavailable; the other may
// still be set, and the caller has to give it back.
bool GlassShadingNode::AnalyseScreen(RenderContext* context, uint32_t width, uint32_t height,
                                     D3D11::StructuredBuffer* lists[2])
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderTargetCache* cache = PP::TargetCache();
    const uint32_t pixels = width * height;
    for (int i = 0; i < 2; ++i) {
        lists[i] = cache ? cache->GetStructuredBuffer(pixels, kListStride, false, true) : nullptr;
        // A buffer from the cache may carry the counter of an earlier use; both the appends and
        // the copied count rely on starting from zero.
        if (lists[i]) lists[i]->ResetCounter();
    }
    if (!lists[0] || !lists[1]) return false;
    PP::SetUAV(effect, "RWREFRACTIONPIXELBUFFER", lists[0]);
    PP::SetUAV(effect, "RWREFLECTIONPIXELBUFFER", lists[1]);
    {
        GpuMarker marker("AnalyseScreen");
        // Groups cover the layer, rounded up; the shader skips pixels past it.
        D3D11::ShaderTechnique* t = effect->GetTechnique("AnalyseScreen");
        if (t && effect->SetTechnique(t))
            effect->DispatchAllPasses(*context, CoveringGroups(width, kTileSize), CoveringGroups(height, kTileSize), 1);
        // The list lengths are copied on the GPU, without a read-back to the CPU. If the technique
        // could not be set, the counters are still zero and the traces get empty lists.
        lists[0]->CopyCountTo(m_refractionCount.Get());
        lists[1]->CopyCountTo(m_reflectionCount.Get());
    }
    // Trace binds the same buffers for reading, so they must no longer be bound as outputs. The
    // cast gives the null a buffer type to choose the overload.
    PP::SetUAV(effect, "RWREFRACTIONPIXELBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    PP::SetUAV(effect, "RWREFLECTIONPIXELBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    return true;
}

// The caller has to give the returned buffer back. Null means that no buffer was available; if the
// technique cannot be set, the cleared buffer is returned and the composite still runs.
D3D11::StructuredBuffer* GlassShadingNode::Trace(RenderContext* context, const char* section, const char* technique,
                                                 const char* listSemantic, D3D11::StructuredBuffer* list,
                                                 D3D11::RawBuffer* count, uint32_t pixels)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderTargetCache* cache = PP::TargetCache();
    D3D11::StructuredBuffer* output = cache ? cache->GetStructuredBuffer(pixels, kOutputStride, false, false) : nullptr;
    if (!output) return nullptr;
    // The cached buffer may hold an earlier trace; entries that this trace does not write have to
    // read as zero.
    output->ClearUnorderedAccessView(0);
    // Both traces share m_dispatchArgs, so the arguments are generated anew before each dispatch.
    // A list of 130 pixels gives 3 groups.
    GpuMarker marker(section);
    // The list's length sizes the dispatch on the GPU: ceil(n / 64) groups.
    if (D3D11::GenerateDrawCall* generator = m_dispatchArgs ? m_dispatchArgs->GetGenerator() : nullptr)
        generator->GenerateDispatchRaw(m_dispatchArgs.Get(), count, 0, kGroupSize, pixels);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("COUNTBUFFER")) p->SetRawBuffer(count);
    OC::Bind(effect, listSemantic, list);
    PP::SetUAV(effect, "RWOUTPUTBUFFER", output);
    if (D3D11::ShaderTechnique* t = effect->GetTechnique(technique))
        if (m_dispatchArgs && effect->SetTechnique(t)) effect->DispatchAllPassesIndirect(*context, m_dispatchArgs.Get());
    PP::SetUAV(effect, "RWOUTPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    return output;
}

// Draws a new composite on top of the previous one, then replaces the layer's composition buffer
// with a copy for the screen. Expects BindFrame's bindings and both trace outputs to be in place.
void GlassShadingNode::Composite(RenderContext* context, RenderLayer* layer, uint32_t width, uint32_t height)
{
    BaseShader* effect = CurrentEffect();
    D3D11::RenderTargetCache* cache = PP::TargetCache();
    D3D11::RenderTarget* input = layer->m_compositionBuffer;
    BaseGeometry* quad = GetQuadGeometry();
    if (!cache || !input || !quad) return;

    // The first run after a release has no previous composite: null is bound and the weight is 0.
    // Later runs bind the kept target with weight 1.
    PP::SetTarget(effect, "RESULTTARGET", m_compositeTarget);
    OC::BindFloat(effect, "PREVIOUSWEIGHT", m_compositeTarget ? 1.0f : 0.0f);
    D3D11::RenderTarget* composite =
            cache->GetRenderTarget(int32_t(width), int32_t(height), Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    if (!composite) return;
    PP::DrawPass(effect, "CompositeGlass", quad, context, &composite, 1);
    // The old target is given back only after the draw that reads it. The new one was borrowed
    // while the old was still locked, so the cache could not hand out the same target for both.
    PP::GiveBack(m_compositeTarget);
    m_compositeTarget = composite;

    // Takes the input's format, so the layer's buffer keeps its format for later passes. If no
    // target is available, the layer keeps its old buffer and the new composite still serves the
    // next run.
    D3D11::RenderTarget* output = cache->GetRenderTarget(int32_t(width), int32_t(height), input->GetFormat(), 1);
    if (!output) return;
    PP::SetTarget(effect, "RESULTTARGET", composite);
    {
        GpuMarker marker("RenderGlass");
        PP::DrawPass(effect, "CopyToScreen", quad, context, &output, 1);
    }
    // The input has been bound as COMPOSITEBUFFER since BindFrame; it is unbound before it returns
    // to the cache, where it can be reused as a target.
    PP::SetTarget(effect, "COMPOSITEBUFFER", nullptr);
    PP::SetTarget(effect, "RESULTTARGET", nullptr);
    // Ownership changes hands here: the old buffer's lock is released and the layer takes over the
    // new one.
    cache->UnlockRenderTarget(input);
    layer->m_compositionBuffer = output;
}

// The octree is brought up to date even when the layer turns out to be unusable and nothing is
// traced.
void GlassShadingNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = CurrentEffect();
    if (!effect || !context || !manager || !m_octree) return;
    const Core::Matrix44 savedWorld = context->m_world;
    BuildOctree(context, manager);

    RenderLayer* layer = nullptr;
    if (manager->GetRenderLayerCount() > 0)
        layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    D3D11::RenderTarget* input = layer ? layer->m_compositionBuffer : nullptr;
    // The traced colours go over the layer's own composition buffer; a
    // multisampled one is resolved later in the frame and is left alone.
    if (depth && input && input->GetSampleCount() <= 1 && m_octree->IsTraceable()) {
        const uint32_t width = depth->GetWidth(), height = depth->GetHeight();
        // Stepped before BindFrame, which passes it to the shader; runs that trace nothing leave
        // the seed as it is.
        m_seed = AdvanceSeed(m_seed);
        BindFrame(context, manager, layer);
        OC::BindUInt(effect, "OUTPUTBUFFERWIDTH", width);
        OC::BindUInt(effect, "OUTPUTBUFFERHEIGHT", height);
        D3D11::StructuredBuffer* lists[2] = {nullptr, nullptr};
        if (width > 0 && height > 0 && AnalyseScreen(context, width, height, lists)) {
            const uint32_t pixels = width * height;
            D3D11::StructuredBuffer* reflection = Trace(context, "RenderReflection", "RenderReflection",
                                                        "REFLECTIONPIXELBUFFER", lists[1], m_reflectionCount.Get(), pixels);
            // Bound before the refraction trace starts, so the reflection result is already
            // available to that pass.
            OC::Bind(effect, "REFLECTIONOUTPUTBUFFER", reflection);
            D3D11::StructuredBuffer* refraction = Trace(context, "RenderRefraction", "RenderRefraction",
                                                        "REFRACTIONPIXELBUFFER", lists[0], m_refractionCount.Get(), pixels);
            OC::Bind(effect, "REFRACTIONOUTPUTBUFFER", refraction);
            if (reflection && refraction) Composite(context, layer, width, height);
            // The buffers are unbound before they go back to the cache, so that their next
            // borrower can bind them as outputs.
            OC::Bind(effect, "REFLECTIONOUTPUTBUFFER", nullptr);
            OC::Bind(effect, "REFRACTIONOUTPUTBUFFER", nullptr);
            OC::Bind(effect, "REFLECTIONPIXELBUFFER", nullptr);
            OC::Bind(effect, "REFRACTIONPIXELBUFFER", nullptr);
            OC::GiveBack(reflection);
            OC::GiveBack(refraction);
        }
        // Also reached when AnalyseScreen failed after obtaining only one list.
        OC::GiveBack(lists[0]);
        OC::GiveBack(lists[1]);
    }
    // Later passes of the frame bind no deep pixels.
    context->m_deepPixels = nullptr;
    // Undoes BuildOctree's change; the update has to follow the assignment so that matrices
    // derived from m_world match it again.
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();

    // Sub-frames count from 0, so 4 samples of 2 sub-frames end at 7. A dynamic scene's octree is
    // dropped after that one, or after each ordinary frame; a static scene keeps its octree.
    const bool lastSubFrame = context->m_accumulatedSubFrames ==
                              context->m_motionBlurSamples * context->m_motionBlurSubFrames - 1;
    if (m_dynamicScene != 0 && (!RendersSubFrames(context) || lastSubFrame)) {
        m_octree->ReleaseBuffers();
        m_octreeBuilt = false;
    }
}

} // namespace Tessarine::Fwd
