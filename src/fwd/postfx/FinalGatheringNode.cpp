/*
 * Lights the scene by ray tracing in compute shaders and writes the result into the first layer's
 * composition buffer. Render just queues a job; ApplyPostProcess does the work: it captures the
 * triangles into an octree, uploads the lights, has GatherLightCache light a square cache of
 * surface points and turn it into a light volume, then traces the screen against both. The output,
 * its history, the previous camera matrices and the random seed carry over between frames, while
 * most other buffers are borrowed for one frame, so the order of binding, running and giving back
 * matters throughout.
 */
#include "fwd/postfx/FinalGatheringNode.h"

#include "d3d11/ConstantBuffer.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUNode.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_finalGatheringParametersListed =
        Scenegraph::ListParameterTable("FinalGatheringNode", kFinalGatheringNodeParameters);

BaseShader* g_finalGatherEffect = nullptr;
namespace OC = ObjectCompute;
namespace PP = PostEffectPasses;

} // namespace

FinalGatheringNode::FinalGatheringNode()
    : m_classEffect(g_finalGatherEffect, "FinalGatherShader.fx"), m_octree(std::make_unique<TriangleOctree>())
{
    Scenegraph::DeclareParameters(*this, kFinalGatheringNodeParameters);
    // Without a device the constant buffer stays null, and ApplyPostProcess tests for that before
    // it uploads lights.
    if (!D3D11::RenderDevice::GetInstance()) return;
    m_areaLightBuffer.Reset(new D3D11::ConstantBuffer());
    m_areaLightBuffer->Create(kAreaLightBufferBytes);
}

FinalGatheringNode::~FinalGatheringNode()
{
    // These buffers are borrowed from a cache, so they are handed back and not deleted.
    if (m_octree) m_octree->ReleaseBuffers();
    PP::GiveBack(m_outputBuffer);
    PP::GiveBack(m_historyBuffer);
    PP::GiveBack(m_lightVolume);
    PP::GiveBack(m_cachedLight);
    PP::GiveBack(m_particleVolume);
}

int32_t FinalGatheringNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_lights);
    out.PushBack(&m_gridBounds);
    out.PushBack(&m_particleNodes);
    // The 4 counts the inputs pushed above and has to change with them.
    return 4 + BasePostProcessNode::GetNodeInputs(out);
}

BaseShader* FinalGatheringNode::CurrentEffect() { return m_shader ? m_shader : m_classEffect.Acquire(); }

// The 64-bit argument is clamped before it is narrowed: 5000000000 becomes kMaxBounces, where a
// plain cast would give 705032704. Negative counts become 0.
int32_t FinalGatheringNode::ClampBounces(int64_t bounces)
{
    return int32_t(std::clamp<int64_t>(bounces, 0, kMaxBounces));
}

// Writes rows of four floats whose order is a contract with the shader: colour times brightness
// with the brightness itself last, an empty row, the position from the matrix's translation row,
// the matrix's diagonal, and the two attenuation distances. A red of 0.5 at brightness 2 is stored
// as 1.0. Both distances are raised to at least kMinAttenuationDistance.
void FinalGatheringNode::FillAreaLight(const Scenegraph::LightNode& light, float out[kAreaLightFloats])
{
    const float brightness = light.m_brightness.GetValue();
    const Core::Matrix44& world = light.m_worldMatrix;
    const float record[kAreaLightFloats] = {
            light.m_colourR.GetValue() * brightness,
            light.m_colourG.GetValue() * brightness,
            light.m_colourB.GetValue() * brightness,
            brightness,
            0, 0, 0, 0,
            world.m[3][0], world.m[3][1], world.m[3][2], 1.0f,
            world.m[0][0], world.m[1][1], world.m[2][2], 0,
            std::max(light.m_innerAttenuationDistance.GetValue(), kMinAttenuationDistance),
            std::max(light.m_attenuationDistance.GetValue(), kMinAttenuationDistance),
            1.0f, 0};
    std::copy(record, record + kAreaLightFloats, out);
}

void FinalGatheringNode::FillAreaLights(Scenegraph::NodeInput& lights, AreaLightBuffer& out)
{
    // The whole block is reset because all of it is uploaded, unused records included. Links that
    // are not lights take no slot, and lights beyond kMaxAreaLights are dropped in link order.
    out = AreaLightBuffer();
    for (uint32_t i = 0; i < lights.GetNumLinks() && out.m_count < kMaxAreaLights; ++i) {
        Scenegraph::BaseNode* node = lights.GetNode(i);
        if (!node || !node->IsKindOf(Scenegraph::LightNode::kTypeId)) continue;
        FillAreaLight(*static_cast<Scenegraph::LightNode*>(node), out.m_records[out.m_count++]);
    }
}

void FinalGatheringNode::ReleaseFrameResources()
{
    if (m_octree) m_octree->ReleaseBuffers();
    PP::GiveBack(m_outputBuffer);
    PP::GiveBack(m_historyBuffer);
    PP::GiveBack(m_lightVolume);
    PP::GiveBack(m_cachedLight);
    PP::GiveBack(m_particleVolume);
    // A size of zero cannot match a real screen, so the next frame counts as resized and starts
    // without history.
    m_outputWidth = m_outputHeight = 0;
}

// Divides the square cache into one square block per triangle. Ten triangles need 4 blocks a row,
// as 3 * 3 is too few; with a cache size of 512 each block is then 128 points wide.
FinalGatheringNode::CacheLayout FinalGatheringNode::LayoutCache(int32_t lightmapSize, uint32_t triangles)
{
    CacheLayout layout;
    layout.size = uint32_t(std::clamp(lightmapSize, kMinCacheSize, kMaxCacheSize));
    // The block size is left unset here, and GatherLightCache takes a block of 0 to mean there is
    // nothing to light.
    if (triangles == 0) return layout;
    uint32_t perRow = 1;
    while (uint64_t(perRow) * perRow < triangles) ++perRow;
    // With more triangles than points along both sides can hold, the block would round down to 0,
    // so it stops at 1 and the cache no longer has room for every triangle.
    layout.block = std::max(layout.size / perRow, 1u);
    // Counted again because rounding the block down can leave room for more: 10000 triangles at
    // size 512 ask for 100 a row, get blocks of 5 points, and 102 of those fit.
    layout.blocksPerRow = layout.size / layout.block;
    return layout;
}

// Rounds the setting up to one of three grid sizes: 17 gives 32, 33 gives 64, and anything above
// 64 stays at 64.
uint32_t FinalGatheringNode::GatherResolution(int32_t gridSize)
{
    if (gridSize <= 16) return 16;
    return gridSize <= 32 ? 32 : 64;
}

// Spreads the light of the point cache over the splat grid and resolves that into m_lightVolume.
// The caller must have bound the points to read as POINTILLUMINATIONBUFFER and set m_cacheSize.
// The light volume is left bound for reading, ready for the next bounce or the screen trace.
void FinalGatheringNode::FillLightVolume(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer* splat,
                                         uint32_t resolution)
{
    // The splat buffer is reused for each bounce, so light from the fill before has to be wiped
    // first.
    splat->ClearUnorderedAccessView(0);
    OC::Bind(effect, "RWSPLATVOLUMEBUFFER", splat);
    OC::Run(effect, "SplatPointCache", m_cacheSize * m_cacheSize, context);
    // Direct3D 11 does not allow one buffer to be written and read in the same dispatch, so the
    // write slot is emptied before the read slot is filled.
    OC::Bind(effect, "RWSPLATVOLUMEBUFFER", nullptr);
    OC::Bind(effect, "SPLATVOLUMEBUFFER", splat);
    // The previous fill left the light volume bound for reading; that has to go before it is bound
    // for writing.
    OC::Bind(effect, "LIGHTVOLUMEBUFFER", nullptr);
    OC::Bind(effect, "RWLIGHTVOLUMEBUFFER", m_lightVolume);
    OC::Run(effect, "ResolveLightVolume", resolution * resolution * resolution, context);
    // Resolving rewrites the light volume, so the particles are copied in after it, and again on
    // every fill.
    if (m_particleVolume) {
        OC::Bind(effect, "PARTICLEVOLUMEBUFFER", m_particleVolume);
        OC::Run(effect, "CopyParticleVolume", resolution * resolution * resolution, context);
        OC::Bind(effect, "PARTICLEVOLUMEBUFFER", nullptr);
    }
    OC::Bind(effect, "RWLIGHTVOLUMEBUFFER", nullptr);
    OC::Bind(effect, "SPLATVOLUMEBUFFER", nullptr);
    OC::Bind(effect, "LIGHTVOLUMEBUFFER", m_lightVolume);
}

// Draws the linked GPU particle systems into one shared volume and returns whether there is one.
// Disabled nodes, other node types and systems without buffers are passed over.
bool FinalGatheringNode::RenderParticleVolume(RenderContext* context, BaseShader* effect)
{
    PP::GiveBack(m_particleVolume);
    for (uint32_t i = 0; i < m_particleNodes.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_particleNodes.GetNode(i);
        if (!node || !node->m_enabled || !node->IsKindOf(ParticleGPUNode::kTypeId)) continue;
        const ParticleGPUBufferSet* set = static_cast<ParticleGPUNode*>(node)->GetBufferSet();
        if (!set || !set->HasParticleBuffers()) continue;
        // The volume is borrowed and cleared at the first usable system and not before, so a scene
        // without particles costs nothing and later systems add to what is already there.
        if (!m_particleVolume) {
            constexpr uint32_t n = kParticleVolumeResolution;
            m_particleVolume = OC::Borrow(n * n * n * kParticleVolumeWords, 4);
            if (!m_particleVolume) return false;
            m_particleVolume->ClearUnorderedAccessView(0);
            OC::BindUInt(effect, "VOLUMEGRIDSIZE", n);
            OC::Bind(effect, "RWPARTICLEVOLUMEBUFFER", m_particleVolume);
        }
        // The shaded colour carries the emitter's material colour and fade.
        OC::Bind(effect, "PARTICLEPOSITIONBUFFER", set->m_positionLife);
        OC::Bind(effect, "PARTICLEVELOCITYBUFFER", set->m_velocityTime);
        OC::Bind(effect, "PARTICLECOLOURBUFFER", set->m_shadedColour ? set->m_shadedColour : set->m_colour);
        OC::Bind(effect, "DISPLACEMENTBUFFER", set->m_displacement);
        OC::BindUInt(effect, "NUMPARTICLES", set->m_particleCount);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("PARTICLESYSTEMTRANSFORM"))
            p->SetMatrix(set->m_systemTransform);
        OC::Run(effect, "RenderParticlesToVolume", set->m_particleCount, context);
    }
    for (const char* semantic :
         {"RWPARTICLEVOLUMEBUFFER", "PARTICLEPOSITIONBUFFER", "PARTICLEVELOCITYBUFFER", "PARTICLECOLOURBUFFER",
          "DISPLACEMENTBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    // False is a normal result: FillLightVolume then leaves out its particle step.
    return m_particleVolume != nullptr;
}

// Blurs the points along X into a borrowed buffer and along Y back into the original, so the
// caller's pointer still holds the result. If a technique or the buffer is lacking, the points
// stay unblurred and the bounce is used as it is.
void FinalGatheringNode::BlurPoints(RenderContext* context, BaseShader* effect, D3D11::StructuredBuffer*& points,
                                    uint32_t count)
{
    if (!OC::HasTechnique(effect, "SeparableBlurX") || !OC::HasTechnique(effect, "SeparableBlurY")) return;
    D3D11::StructuredBuffer* across = OC::Borrow(count, kCachePointStride);
    if (!across) return;
    OC::Bind(effect, "POINTILLUMINATIONBUFFER", points);
    OC::Bind(effect, "RWPOINTILLUMINATIONBUFFER", across);
    OC::Run(effect, "SeparableBlurX", count, context);
    OC::Bind(effect, "POINTILLUMINATIONBUFFER", across);
    OC::Bind(effect, "RWPOINTILLUMINATIONBUFFER", points);
    OC::Run(effect, "SeparableBlurY", count, context);
    OC::Bind(effect, "RWPOINTILLUMINATIONBUFFER", nullptr);
    // The read slot is moved back to the points before the scratch buffer is returned, so the
    // effect keeps no hold on a buffer the cache may lend out again.
    OC::Bind(effect, "POINTILLUMINATIONBUFFER", points);
    OC::GiveBack(across);
}

// Lights the cache directly, then bounces that light, adding each pass to a running sum. With two
// bounces the sum is direct + first + second, while each bounce is lit just by the pass before it.
// Returns false when there are no triangles or a buffer could not be borrowed; no light volume or
// cached light is kept then.
bool FinalGatheringNode::GatherLightCache(RenderContext* context, BaseShader* effect)
{
    const CacheLayout layout = LayoutCache(m_lightmapSize, m_octree->GetTriangleCount());
    const uint32_t resolution = GatherResolution(m_gridResolution);
    // Last frame's results go back before the early return, so a frame without triangles cannot
    // trace with old light.
    PP::GiveBack(m_lightVolume);
    PP::GiveBack(m_cachedLight);
    if (layout.block == 0) return false;
    m_cacheSize = layout.size;
    const uint32_t count = layout.size * layout.size;
    OC::BindUInt(effect, "CACHESIZE", layout.size);
    OC::BindUInt(effect, "CACHEBLOCK", layout.block);
    OC::BindUInt(effect, "CACHEBLOCKSPERROW", layout.blocksPerRow);
    OC::BindUInt(effect, "CACHETRIANGLES", m_octree->GetTriangleCount());
    OC::BindUInt(effect, "GRIDRESOLUTION", resolution);
    const float background[4] = {0, 0, 0, 0};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GLOBALBACKGROUNDCOLOUR")) p->SetFloat4(background);

    GpuMarker marker("IlluminatePoints");
    D3D11::StructuredBuffer* points = OC::Borrow(count, kCachePointStride);
    D3D11::StructuredBuffer* sums = OC::Borrow(count, kCachePointStride);
    D3D11::StructuredBuffer* splat = OC::Borrow(kSplatResolution * kSplatResolution * kSplatResolution * kSplatWords, 4);
    m_lightVolume = OC::Borrow(resolution * resolution * resolution * kLightVolumeRecords, 16);
    const bool ready = points && sums && splat && m_lightVolume;
    if (ready) {
        // The result is ignored because particles are optional. It runs before the first fill,
        // which is where the volume is read.
        RenderParticleVolume(context, effect);
        // The add pass accumulates into this buffer, and a borrowed one may still hold older data.
        sums->ClearUnorderedAccessView(0);
        OC::Bind(effect, "RWPOINTILLUMINATIONBUFFER", points);
        OC::Run(effect, "DirectIlluminatePointCache", count, context);
        OC::Bind(effect, "RWPOINTILLUMINATIONBUFFER", nullptr);
        OC::Bind(effect, "POINTILLUMINATIONBUFFER", points);
        OC::Bind(effect, "RWPOINTSUMBUFFER", sums);
        OC::Run(effect, "AddPointIllumination", count, context);
        for (int32_t bounce = 1; bounce <= m_bounceCount && OC::HasTechnique(effect, "BounceIlluminatePointCache");
             ++bounce) {
            D3D11::StructuredBuffer* next = OC::Borrow(count, kCachePointStride);
            // Running out of buffers merely ends the bounces; the passes summed so far still give
            // a usable result.
            if (!next) break;
            // The points bound here are those of the previous pass and not the sum, otherwise
            // earlier light would be bounced again.
            FillLightVolume(context, effect, splat, resolution);
            OC::BindUInt(effect, "BOUNCEINDEX", uint32_t(bounce));
            OC::Bind(effect, "RWPOINTILLUMINATIONBUFFER", next);
            OC::Run(effect, "BounceIlluminatePointCache", count, context);
            OC::Bind(effect, "RWPOINTILLUMINATIONBUFFER", nullptr);
            // The old points are returned after the dispatch that had them bound, and the new ones
            // become the source for the next bounce.
            OC::GiveBack(points);
            points = next;
            BlurPoints(context, effect, points, count);
            // Bound again because the blur may have returned early, leaving the slot on the buffer
            // just given back.
            OC::Bind(effect, "POINTILLUMINATIONBUFFER", points);
            OC::Bind(effect, "RWPOINTSUMBUFFER", sums);
            OC::Run(effect, "AddPointIllumination", count, context);
        }
        OC::Bind(effect, "RWPOINTSUMBUFFER", nullptr);
        // The screen gathers the light of every pass.
        OC::BindUInt(effect, "BOUNCEINDEX", 0);
        OC::Bind(effect, "POINTILLUMINATIONBUFFER", sums);
        FillLightVolume(context, effect, splat, resolution);
    }
    OC::Bind(effect, "POINTILLUMINATIONBUFFER", nullptr);
    // The last pass's light stands in for the lights where the screen's
    // shadow rays meet a triangle.
    if (ready) std::swap(points, m_cachedLight);
    // After a swap this holds what m_cachedLight held, which was emptied at the top, so the kept
    // points are not returned here. On failure it returns the points themselves.
    OC::GiveBack(points);
    OC::GiveBack(sums);
    OC::GiveBack(splat);
    PP::GiveBack(m_particleVolume);
    // The light volume may have been borrowed even though another buffer failed; it was never
    // filled, so it is not kept.
    if (!ready) PP::GiveBack(m_lightVolume);
    return ready;
}

// Draws nothing itself: the node's post operation is queued to run ahead of the render pass of
// kPassType. Without that pass the node does nothing this frame.
void FinalGatheringNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager || !CurrentEffect()) return;
    RenderPass* pass = manager->GetRenderPass(kPassType);
    PostProcessPostOperation* job = GetPostOperation();
    if (pass && job) pass->AddPreRenderJob(job);
}

D3D11::StructuredBuffer* FinalGatheringNode::OutputBufferFor(uint32_t width, uint32_t height)
{
    // A buffer of an earlier, smaller screen would be written past its end.
    if (m_outputBuffer && (m_outputWidth != width || m_outputHeight != height)) PP::GiveBack(m_outputBuffer);
    if (!m_outputBuffer) {
        D3D11::RenderTargetCache* cache = PP::TargetCache();
        m_outputBuffer = cache ? cache->GetStructuredBuffer(width * height, kOutputStride, false, false) : nullptr;
        // A failed borrow records a size of 0, so the next frame takes the resize path and tries
        // again.
        m_outputWidth = m_outputBuffer ? width : 0;
        m_outputHeight = m_outputBuffer ? height : 0;
    }
    return m_outputBuffer;
}

void FinalGatheringNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    BaseShader* effect = CurrentEffect();
    if (!effect || !context || !manager || !m_octree || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = manager->GetRenderLayer(0);
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    D3D11::RenderTarget* colour = layer ? layer->m_compositionBuffer : nullptr;
    if (!depth || !colour) return;

    // The objects inside the grid's box, captured again every frame.
    const Core::Matrix44 savedWorld = context->m_world;
    // The octree build takes its box from the context's world matrix. With no bounds linked, the
    // default matrix defines it.
    context->m_world = Core::Matrix44();
    if (m_gridBounds.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* bounds = m_gridBounds.GetNode(0)) context->m_world = bounds->m_worldMatrix;
    context->UpdateWorldMatrices();
    m_octree->Build(context, manager, &m_objects, nullptr, false, true);
    context->m_world = savedWorld;
    // Matrices derived from the world matrix must be refreshed after the restore as well as after
    // the change, or later draws would use the box's.
    context->UpdateWorldMatrices();
    if (!m_octree->IsTraceable()) return;

    AreaLightBuffer lights;
    FillAreaLights(m_lights, lights);
    if (m_areaLightBuffer)
        if (void* mapped = m_areaLightBuffer->Lock()) {
            // Copies the whole struct, count and all records, so AreaLightBuffer must not outgrow
            // kAreaLightBufferBytes.
            std::memcpy(mapped, &lights, sizeof(lights));
            m_areaLightBuffer->Unlock();
            if (D3D11::ShaderParam* p = effect->GetVariableByName("AreaLightConstantBuffer"))
                p->SetConstantBuffer(m_areaLightBuffer.Get());
        }
    // The seed moves on each frame so the rays differ from the last ones. The shader gets a value
    // from 0 to 151050, while the member keeps the full hash.
    m_seed = RaytraceHash(m_seed);
    OC::BindUInt(effect, "BASERANDOMSEED", m_seed % 151051u);
    OC::BindFloat(effect, "SINGLESHEETSCATTERSCALE", m_sssScatterScale.GetValue());
    OC::BindFloat(effect, "DIRECTILLUMINATIONSCALE", m_directIlluminationScale.GetValue());
    OC::BindFloat(effect, "INDIRECTILLUMINATIONSCALE", m_indirectIlluminationScale.GetValue());
    OC::BindFloat(effect, "DIRECTLIGHTRAYRANDOMBIAS", m_directRayRandomBias.GetValue());
    m_octree->BindToShader(effect);
    OC::Bind(effect, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    effect->SetTexture("DEPTHBUFFER", layer->GetDepthBuffer(context));
    PP::SetTarget(effect, "NORMALBUFFER", layer->m_normalTarget);
    PP::SetTarget(effect, "ALBEDOBUFFER", layer->m_colourTarget);

    const uint32_t width = depth->GetWidth(), height = depth->GetHeight();
    if (width == 0 || height == 0) return;
    // Last frame's output is this frame's history while the size holds.
    const bool sameSize = m_outputWidth == width && m_outputHeight == height;
    if (!sameSize) PP::GiveBack(m_historyBuffer);
    // The two buffers alternate. The first frame at a size borrows A and has no history; the
    // second reads A and borrows B; the third writes A again and reads B.
    if (sameSize) std::swap(m_outputBuffer, m_historyBuffer);
    D3D11::StructuredBuffer* output = OutputBufferFor(width, height);
    if (!output) return;
    const bool history = m_historyBuffer != nullptr;
    OC::BindUInt(effect, "OUTPUTBUFFERWIDTH", width);
    OC::BindUInt(effect, "OUTPUTBUFFERHEIGHT", height);
    OC::BindUInt(effect, "HISTORYVALID", history ? 1u : 0u);
    OC::Bind(effect, "PREVIOUSOUTPUTBUFFER", m_historyBuffer);
    // Still the matrices of the frame that wrote the history, which lets the shader find where a
    // point was on that screen.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("REPROJECTVIEWPROJECTION"))
        p->SetMatrix(m_previousView * m_previousProjection);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("REPROJECTVIEW")) p->SetMatrix(m_previousView);
    // On failure the slot is emptied, since it could still name a volume that has gone back to the
    // cache.
    if (!GatherLightCache(context, effect)) OC::Bind(effect, "LIGHTVOLUMEBUFFER", nullptr);
    OC::Bind(effect, "LIGHTINGCACHEBUFFER", m_cachedLight);
    {
        GpuMarker marker("RaytraceGBuffer");
        PP::SetUAV(effect, "RWOUTPUTBUFFER", output);
        // Groups cover the screen, rounded up; the shader skips pixels past it.
        D3D11::ShaderTechnique* t = effect->GetTechnique("RaytraceGBuffer");
        if (t && effect->SetTechnique(t))
            effect->DispatchAllPasses(*context, CoveringGroups(width, kTileSize), CoveringGroups(height, kTileSize), 1);
        // The output is read by the copy below, so its write binding has to end first.
        PP::SetUAV(effect, "RWOUTPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    }
    OC::Bind(effect, "PREVIOUSOUTPUTBUFFER", nullptr);
    OC::Bind(effect, "LIGHTVOLUMEBUFFER", nullptr);
    OC::Bind(effect, "LIGHTINGCACHEBUFFER", nullptr);
    // The cached light serves this one trace and is returned, unlike the output, which becomes the
    // next frame's history.
    PP::GiveBack(m_cachedLight);
    OC::Bind(effect, "OUTPUTBUFFER", output);
    PP::DrawPass(effect, "CopyToScreen", GetQuadGeometry(), context, &colour, 1);
    OC::Bind(effect, "OUTPUTBUFFER", nullptr);
    m_octree->ReleaseBuffers();
    // Stored last, after the trace has used the old values; saving them earlier would reproject
    // the history with the current camera.
    m_previousView = context->m_view;
    m_previousProjection = context->m_projection;
}

} // namespace Tessarine::Fwd
