/*
 * Traces the caller's buffer of rays through a triangle octree on the GPU and leaves one 16-byte
 * result per ray in an output buffer that is kept from trace to trace. Trace is the entry point:
 * it advances the seed, binds the scene, lights and sky to one effect, and then runs either a
 * shadow-style pass or the eye path passes, depending on the mode. The eye paths can be preceded
 * by light paths, which are stored as nodes sorted by coarse voxel. Passes hand data to each other
 * through borrowed buffers bound by semantic, so a buffer is taken off its write semantic before a
 * later pass reads it. The output and the last shadow result outlive a trace, while the emissive
 * list and light path buffers are returned before Trace ends.
 */
#include "fwd/raytrace/BidirectionalPathTracer.h"

#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "fwd/raytrace/OmniLightPacking.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "d3d11/RenderTarget.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// Shared by every tracer of the process; the last tracer lets them go.
uint32_t g_pathTracerUsers = 0;
Core::Ref<BaseShader> g_pathTracerEffect;
// Made by the first constructor that finds a render device. If that fails it stays null, and the
// next tracer constructed tries again.
Core::Ref<D3D11::Texture> g_pathTracerUniformRandom;

// A pass over the caller's rays: 64 threads a ray group over the ray
// buffer's capacity, each thread past the count in the ray count buffer
// doing nothing. (Group counts written on the GPU and copied into an
// indirect argument buffer reached the dispatch one trace late here.)
bool PathTracerRunOverRays(BaseShader* e, RenderContext* context, const char* technique,
                           D3D11::StructuredBuffer* rays)
{
    // 65535 is the most thread groups D3D11 accepts in one dimension of a dispatch. At 64 threads
    // a group that allows 4,194,240 threads.
    const uint32_t groups = std::min(CoveringGroups(rays->GetElementCount(), 64), 65535u);
    return Raytrace::Run(e, context, technique, groups, 1, 1);
}

// Makes a square texture from tightly packed floats, so a row is size * 4 * channels bytes. Only 4
// channels select the four-component format and every other count gets the single-float one, so
// callers should pass 1 or 4. Returns a null reference when creation fails.
Core::Ref<D3D11::Texture> PathTracerFloatTexture(uint32_t size, const float* texels, uint32_t channels)
{
    Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
    const Gpu::Format format = channels == 4 ? Gpu::FORMAT_R32G32B32A32_FLOAT : Gpu::FORMAT_R32_FLOAT;
    if (!texture->Create(size, size, 1, format, false, texels, size * 4 * channels, format, false, Gpu::FORMAT_UNKNOWN))
        return Core::Ref<D3D11::Texture>();
    return texture;
}

} // namespace

BidirectionalPathTracer::BidirectionalPathTracer()
{
    // A plain integer without a lock, so tracers must not be constructed or destroyed on several
    // threads at once. Each increment is matched by the decrement in the destructor.
    ++g_pathTracerUsers;
    m_lightBuffer.Reset(new D3D11::ConstantBuffer());
    m_lightBuffer->Create(sizeof(ShaderShared::DeferredLightBufferStruct));
    const uint32_t n = kRandomDirectionTextureSize;
    std::vector<float> texels(n * n * 4);
    FillRandomDirectionTexels(texels.data());
    m_randomDirections = PathTracerFloatTexture(n, texels.data(), 4);
    // The same array is filled a second time for the spread texture, so the direction texture has
    // to be created before this line.
    FillRandomRaySpreadTexels(texels.data());
    m_randomSpread = PathTracerFloatTexture(n, texels.data(), 4);
    if (!g_pathTracerUniformRandom && D3D11::RenderDevice::GetInstance()) {
        std::vector<float> uniform(size_t(kUniformRandomTextureSize) * kUniformRandomTextureSize);
        FillUniformRandomTexels(uniform.data(), uniform.size());
        g_pathTracerUniformRandom = PathTracerFloatTexture(kUniformRandomTextureSize, uniform.data(), 1);
    }
    m_uniformRandom = g_pathTracerUniformRandom;
    m_emptySkybox = CreateEmptyCube();
}

BidirectionalPathTracer::~BidirectionalPathTracer()
{
    Reset();
    m_uniformRandom.Reset();
    m_sharedEffect.Reset();
    // This tracer has already dropped its own references, so the last one out releases what the
    // globals hold. A tracer constructed afterwards starts again from empty globals.
    if (--g_pathTracerUsers == 0) {
        g_pathTracerEffect.Reset();
        g_pathTracerUniformRandom.Reset();
    }
}

// An effect set in m_currentEffect wins; otherwise the process-wide one is created on first use
// and a reference kept here. A failed creation leaves both references null, so the next call tries
// again. Trace tests the result for null once, and the passes below it rely on that test.
BaseShader* BidirectionalPathTracer::GetEffect()
{
    if (m_currentEffect) return m_currentEffect;
    if (!m_sharedEffect) {
        if (!g_pathTracerEffect) g_pathTracerEffect = BaseShader::CreateFromEmbedded("BidirectionalPathTracer.fx");
        m_sharedEffect = g_pathTracerEffect;
    }
    return m_sharedEffect.Get();
}

// Runs more than once in a single trace, since TraceEyePaths and Trace both end with it, so it has
// to stay harmless to repeat.
void BidirectionalPathTracer::ReleaseLightPaths()
{
    Raytrace::GiveBack(m_emissiveTriangles);
    Raytrace::GiveBack(m_emissiveCount);
    Raytrace::GiveBack(m_lightPathNodes);
    Raytrace::GiveBack(m_lightPathRuns);
}

// Makes the next Trace borrow and clear a new output buffer. The counters and the previous shadow
// result are kept, so the random seeds carry on instead of repeating.
void BidirectionalPathTracer::DropAccumulators()
{
    Raytrace::GiveBack(m_outputBuffer);
    ReleaseLightPaths();
}

// Restarts the counters as well. Trace increments the iteration counter before it binds anything,
// so the next trace takes its seed from iteration 2 and gets ITERATIONINDEX 0. The previous shadow
// result survives; only Reset drops it.
void BidirectionalPathTracer::ReleaseOutput()
{
    DropAccumulators();
    m_iterationCounter = 1;
    m_frameCounter = 0;
}

// Without a previous shadow result, the next shadow-style pass runs with a reprojection weight of
// 0.
void BidirectionalPathTracer::Reset()
{
    ReleaseOutput();
    Raytrace::GiveBack(m_previousShadowResult);
}

void BidirectionalPathTracer::BindLights(RenderContext* context, TriangleOctree* octree)
{
    auto* buffer = static_cast<ShaderShared::DeferredLightBufferStruct*>(m_lightBuffer ? m_lightBuffer->Lock() : nullptr);
    std::unique_ptr<ShaderShared::DeferredLightBufferStruct> scratch;
    if (!buffer) { // still counted for the owner without a device buffer
        scratch = std::make_unique<ShaderShared::DeferredLightBufferStruct>();
        buffer = scratch.get();
    }
    const auto& lights = context->m_lights;
    // The lights are packed with the octree's world-to-grid transform. The count is stored even
    // when only the scratch buffer was filled.
    m_lastLightCount = FillDeferredLightBuffer(*buffer, lights.GetItems(), size_t(lights.GetCount()),
                                               octree->GetWorldToGrid(), m_lightKindMask);
    // Walks the lights again to overwrite each packed type with kind - 1. It relies on the fill
    // above having kept the same lights in the same order: with mask bits 1 and 3 set and kinds 1,
    // 2 and 3, slot 0 gets type 0, kind 2 is skipped and slot 1 gets type 2. A change to the
    // filter on one side must be made on the other.
    for (uint32_t i = 0, j = 0; i < uint32_t(lights.GetCount()) && j < m_lastLightCount; ++i) {
        const int32_t kind = lights[int32_t(i)].kind;
        // The range test comes first because shifting a 32-bit value by a negative amount or by
        // more than 31 is undefined.
        if (kind < 0 || kind > 31 || !(m_lightKindMask & (1u << kind))) continue;
        buffer->DeferredLights[j++].m_lightType = uint32_t(kind - 1);
    }
    // Only a locked buffer is unlocked. When scratch is in use, m_lightBuffer may itself be null.
    if (!scratch) m_lightBuffer->Unlock();
}

void BidirectionalPathTracer::BindSceneParameters(RenderContext* context, RenderManager* manager,
                                                  TriangleOctree* octree, D3D11::TextureArray* skybox,
                                                  float emissiveScale)
{
    BaseShader* e = GetEffect();
    // The ambient colours of all the context's lights are summed, including lights whose kind
    // m_lightKindMask leaves out of the light buffer.
    float ambient[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < context->m_lights.GetCount(); ++i)
        for (int c = 0; c < 4; ++c) ambient[c] += context->m_lights[i].ambientColour[c];
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SCENEAMBIENTCOLOUR")) p->SetFloat4(ambient);
    // The clamped count is remembered because TraceShadowMode splits it into passes and binds it
    // again afterwards.
    m_lastRays = ClampAmbientOcclusionRays(m_ambientOcclusionRays);
    Raytrace::BindUInt(e, "NUMAMBIENTOCCLUSIONRAYSPERPIXEL", m_lastRays);
    e->SetTexture("RANDOMDIRECTIONTEXTURE", m_randomDirections.Get());
    e->SetTexture("RANDOMRAYSPREADTEXTURE", m_randomSpread.Get());
    e->SetTexture("UNIFORMRANDOMTEXTURE", m_uniformRandom.Get());
    // The seed depends only on the iteration counter, which Trace has already advanced, so
    // successive traces get their seeds from successive iterations.
    m_lastSeed = RaytraceBaseSeed(m_iterationCounter);
    Raytrace::BindUInt(e, "BASERANDOMSEED", m_lastSeed);
    Raytrace::BindUInt(e, "ITERATIONINDEX", m_frameCounter);
    octree->BindToShader(e);
    // One batch buffer serves both material semantics. Without a manager both are bound to null.
    D3D11::StructuredBuffer* materials = manager ? manager->GetBatchBuffer() : nullptr;
    Raytrace::Bind(e, "MATERIALPARAMETERSBUFFER", materials);
    Raytrace::Bind(e, "RENDEREDMATERIALPARAMETERSBUFFER", materials);
    BindLights(context, octree);
    if (D3D11::ShaderParam* p = e->GetVariableByName("DeferredLightBuffer")) p->SetConstantBuffer(m_lightBuffer.Get());
    RaytraceSky sky;
    sky.cube = skybox;
    sky.worldToCube = m_skyWorldToCube;
    BindRaytraceSky(e, sky, m_envmapBrightness, m_emptySkybox.Get());
    Raytrace::BindFloat(e, "EMISSIVESURFACEINTENSITYSCALE", emissiveScale);
}

// Does nothing, and leaves the counters alone, when the effect, context, rays, ray count or a
// built octree is missing. The octree node and the manager may be null.
void BidirectionalPathTracer::Trace(RenderContext* context, RenderManager* manager, TriangleOctree* octree,
                                    TriangleOctreeNode* octreeNode, D3D11::StructuredBuffer* rays,
                                    D3D11::StructuredBuffer* rayCount, D3D11::TextureArray* skybox,
                                    float emissiveScale)
{
    BaseShader* e = GetEffect();
    if (!e || !context || !octree || !octree->GetTriangleBuffer() || !octree->GetBrickIndexTexture() || !rays ||
        !rayCount)
        return;
    // The passes draw into no layer; the caller's layer is back on return.
    RenderLayer* const callerLayer = context->m_currentRenderLayer;
    // Every return below this line must put callerLayer back, as the early one after a failed
    // borrow does.
    context->m_currentRenderLayer = nullptr;
    // Has to come before BindSceneParameters, which derives the seed from it.
    ++m_iterationCounter;
    BindSceneParameters(context, manager, octree, skybox, emissiveScale);

    Raytrace::Bind(e, "RAYSOURCEINPUTBUFFER", rays);
    // Borrowed and cleared once, then kept so that later traces accumulate into it. Its size is
    // the ray buffer's capacity at that moment and is not compared again, so a ray buffer of
    // another capacity needs DropAccumulators first.
    if (!m_outputBuffer) {
        m_outputBuffer = Raytrace::BorrowBuffer(rays->GetElementCount(), 16);
        if (m_outputBuffer) m_outputBuffer->ClearUnorderedAccessView(0);
    }
    if (!m_outputBuffer) {
        context->m_currentRenderLayer = callerLayer;
        return;
    }

    // The ray passes read the ray count on the GPU.
    Raytrace::Bind(e, "RAYINPUTCOUNTBUFFER", rayCount);

    switch (m_mode) {
    case kDirectLighting:
        ListEmissiveTriangles(context, octree);
        TraceShadowMode(context, "TraceDirectLight", "TraceDirectLighting", rays);
        break;
    case kAmbientOcclusion:
        TraceShadowMode(context, "BidirTraceAmbientOcclusion", "TraceAmbientOcclusionRays", rays);
        break;
    case kFinalGather: {
        // The octree node's light cache: its lit cells and their normals
        // (none until the node has baked them).
        D3D11::RenderTarget* lit = octreeNode ? octreeNode->GetAccumulatedIndirectLight() : nullptr;
        D3D11::RenderTarget* normals = octreeNode ? octreeNode->GetLightCacheLayer().m_normalTarget : nullptr;
        e->SetTexture("VOXELLITTEXTURE", lit ? lit->GetTexture() : nullptr);
        e->SetTexture("VOXELNORMALTEXTURE", normals ? normals->GetTexture() : nullptr);
        TraceShadowMode(context, "BidirTraceFinalGather", "BidirTraceFinalGather", rays);
        break;
    }
    // Covers both eye path modes; TraceEyePaths tells kEyeToSkybox apart itself.
    default:
        TraceEyePaths(context, octree, rays, rayCount);
        break;
    }
    // Direct lighting has no release of its own, so its emissive list goes back here.
    ReleaseLightPaths();
    // Results become readable only now. The passes have cleared RWOUTPUTBUFFER, and D3D11 does not
    // let a resource be bound for reading and writing at the same time.
    Raytrace::Bind(e, "RAYOUTPUTBUFFER", m_outputBuffer);
    m_previousView = context->m_view;
    m_previousProjection = context->m_projection;
    // Counts completed traces. A trace that could not borrow its output advances the iteration
    // counter but not this one.
    ++m_frameCounter;
    context->m_currentRenderLayer = callerLayer;
}

void BidirectionalPathTracer::ListEmissiveTriangles(RenderContext* context, TriangleOctree* octree)
{
    // The emissive triangles are listed from the captured triangles first:
    // the light samples and light rays start on them.
    BaseShader* e = GetEffect();
    // The lists of an earlier call go back first, because the members are overwritten at the end.
    ReleaseLightPaths();
    D3D11::StructuredBuffer* emissive = Raytrace::BorrowBuffer(kEmissiveTriangles, 4);
    D3D11::StructuredBuffer* emissiveCount = Raytrace::BorrowBuffer(4, 4);
    // If only one borrow succeeds the pass is skipped, yet both pointers are still stored below,
    // so ReleaseLightPaths returns the one that was obtained. TraceLightPaths checks both before
    // it uses them.
    if (emissive && emissiveCount) {
        emissive->ClearUnorderedAccessView(0);
        emissiveCount->ClearUnorderedAccessView(0);
        Raytrace::Bind(e, "RWEMISSIVETRIANGLEINDEXBUFFER", emissive);
        Raytrace::Bind(e, "RWEMISSIVETRIANGLECOUNTBUFFER", emissiveCount);
        Raytrace::BindUInt(e, "NUMSCENETRIANGLES", octree->GetTriangleCount());
        {
            GpuMarker marker("CaptureEmissiveTriangles");
            // The number of threads follows the list's capacity and does not change with the
            // scene, whose triangle count the shader gets as NUMSCENETRIANGLES.
            Raytrace::Run(e, context, "CaptureEmissiveTriangles", CoveringGroups(kEmissiveTriangles, kRayGroupSize),
                          1, 1);
        }
        // The write semantics are cleared before the same buffers are bound for reading.
        Raytrace::Bind(e, "RWEMISSIVETRIANGLEINDEXBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Raytrace::Bind(e, "RWEMISSIVETRIANGLECOUNTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        Raytrace::Bind(e, "EMISSIVETRIANGLEINDEXBUFFER", emissive);
        Raytrace::Bind(e, "EMISSIVETRIANGLECOUNTBUFFER", emissiveCount);
    }
    // Kept bound for the eye passes; handed back after them.
    m_emissiveTriangles = emissive;
    m_emissiveCount = emissiveCount;
}

void BidirectionalPathTracer::TraceLightPaths(RenderContext* context, TriangleOctree* octree, uint32_t lightRays)
{
    BaseShader* e = GetEffect();
    // Done even when lightRays is 0, because the eye paths sample the emissive triangles without
    // light paths too.
    ListEmissiveTriangles(context, octree);
    m_lastLightRays = 0;
    // Stays 0 on the early return, so the eye pass is not told of light paths that were never
    // traced.
    Raytrace::BindUInt(e, "NUMLIGHTRAYS", 0);
    if (!lightRays || !m_emissiveTriangles || !m_emissiveCount) return;
    constexpr uint32_t voxels = kLightPathVoxels * kLightPathVoxels * kLightPathVoxels;
    // Room for a node at every step of every light path, so the linked list cannot outgrow the
    // buffer.
    const uint32_t nodes = lightRays * kLightPathDepth;
    D3D11::StructuredBuffer* rays = Raytrace::BorrowBuffer(lightRays, kRayStride);
    D3D11::StructuredBuffer* counter = Raytrace::BorrowBuffer(4, 4);
    D3D11::StructuredBuffer* linked = Raytrace::BorrowBuffer(nodes, kLightPathNodeSize);
    D3D11::StructuredBuffer* heads = Raytrace::BorrowBuffer(voxels, 4);
    D3D11::StructuredBuffer* runs = Raytrace::BorrowBuffer(voxels, 8);
    // Same capacity as the linked nodes, since the expansion only copies them into another order.
    D3D11::StructuredBuffer* expanded = Raytrace::BorrowBuffer(nodes, kLightPathNodeSize);
    auto unbind = [e](const char* semantic) {
        Raytrace::Bind(e, semantic, static_cast<D3D11::StructuredBuffer*>(nullptr));
    };
    // All six buffers or none: with one missing no light pass runs, and whatever was borrowed goes
    // back at the end.
    if (rays && counter && linked && heads && runs && expanded) {
        Raytrace::BindUInt(e, "NUMLIGHTRAYS", lightRays);
        const uint32_t groups = CoveringGroups(lightRays, kRayGroupSize);
        {
            GpuMarker marker("GenerateLightRays");
            Raytrace::Bind(e, "RWLIGHTRAYBUFFER", rays);
            Raytrace::Run(e, context, "BidirGenerateLightRays", groups, 1, 1);
            unbind("RWLIGHTRAYBUFFER");
        }
        {
            // Every vertex becomes a node linked into its coarse voxel's list.
            GpuMarker marker("TraceLightRays");
            counter->ClearUnorderedAccessView(0);
            // Heads are cleared to all ones and not to zero, because 0 is also the index of the
            // first node.
            heads->ClearUnorderedAccessView(0xFFFFFFFFu);
            Raytrace::Bind(e, "BIDIRRAYBUFFER", rays);
            Raytrace::Bind(e, "RWLIGHTPATHNODELISTBUFFER", linked);
            Raytrace::Bind(e, "RWLIGHTPATHHITLISTBUFFER", heads);
            Raytrace::Bind(e, "RWCOUNTERBUFFER", counter);
            Raytrace::Run(e, context, "BidirTraceLightPaths2", groups, 1, 1);
            unbind("RWLIGHTPATHHITLISTBUFFER");
        }
        {
            // Each voxel's list copied into one contiguous run.
            GpuMarker marker("ExpandLightPathHitList");
            // The counter served the node list in the pass before and starts again at zero for the
            // contiguous runs. It is still bound to RWCOUNTERBUFFER from that pass.
            counter->ClearUnorderedAccessView(0);
            Raytrace::Bind(e, "LIGHTPATHNODELISTBUFFER", linked);
            Raytrace::Bind(e, "LIGHTPATHHITLISTBUFFER", heads);
            // Replaces the linked nodes on the write semantic, so the coming dispatch reads them
            // and writes only the expanded copy.
            Raytrace::Bind(e, "RWLIGHTPATHNODELISTBUFFER", expanded);
            Raytrace::Bind(e, "RWLIGHTPATHHITOFFSETCOUNTBUFFER", runs);
            // One thread a voxel in flat groups of 64: groups of 4 x 4 x 4
            // cost about a millisecond each on the software rasteriser,
            // seconds a trace.
            Raytrace::Run(e, context, "ExpandLightPathHitList", CoveringGroups(voxels, kRayGroupSize), 1, 1);
            unbind("RWLIGHTPATHNODELISTBUFFER");
            unbind("RWLIGHTPATHHITOFFSETCOUNTBUFFER");
            unbind("RWCOUNTERBUFFER");
            unbind("LIGHTPATHHITLISTBUFFER");
        }
        // The read semantic moves from the linked nodes to the expanded ones, which the eye pass
        // finds through the offset and count of each voxel.
        Raytrace::Bind(e, "LIGHTPATHNODELISTBUFFER", expanded);
        Raytrace::Bind(e, "LIGHTPATHHITOFFSETCOUNTBUFFER", runs);
        m_lightPathNodes = expanded;
        m_lightPathRuns = runs;
        // Ownership has passed to the members. Clearing the locals keeps the returns below from
        // handing back buffers the eye pass still needs.
        expanded = runs = nullptr;
        m_lastLightRays = lightRays;
    } else {
        Raytrace::BindUInt(e, "NUMLIGHTRAYS", 0);
    }
    Raytrace::GiveBack(rays);
    Raytrace::GiveBack(counter);
    Raytrace::GiveBack(linked);
    Raytrace::GiveBack(heads);
    Raytrace::GiveBack(runs);
    Raytrace::GiveBack(expanded);
}

void BidirectionalPathTracer::TraceEyePaths(RenderContext* context, TriangleOctree* octree,
                                            D3D11::StructuredBuffer* rays, D3D11::StructuredBuffer* rayCount)
{
    BaseShader* e = GetEffect();
    // Paths to the skybox skip both the emissive list and the light paths.
    const bool toSkybox = m_mode == kEyeToSkybox;
    // One light path per ray the caller's buffer holds.
    if (!toSkybox) TraceLightPaths(context, octree, m_lightPaths ? std::min(rays->GetElementCount(), kLightRays) : 0);
    Raytrace::Bind(e, "RAYINPUTCOUNTBUFFER", rayCount);
    // Must follow TraceLightPaths, which binds its own light rays to this semantic and then
    // returns their buffer.
    Raytrace::Bind(e, "BIDIRRAYBUFFER", rays);
    Raytrace::Bind(e, "RWOUTPUTBUFFER", m_outputBuffer);
    GpuMarker marker("TraceEyeRays");
    PathTracerRunOverRays(e, context, toSkybox ? "BidirTraceEyeToSkyboxPaths" : "BidirTraceEyePaths", rays);
    Raytrace::Bind(e, "RWOUTPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    // The nodes and runs are returned on the next line, so later passes with this effect must not
    // be told that light paths exist.
    Raytrace::BindUInt(e, "NUMLIGHTRAYS", 0);
    ReleaseLightPaths();
}

// Shared by direct lighting, ambient occlusion and final gather. Each run writes a new shadow
// result of 4 bytes per ray while reading the one before it, and the new one then becomes the
// history.
void BidirectionalPathTracer::TraceShadowMode(RenderContext* context, const char* technique, const char* section,
                                              D3D11::StructuredBuffer* rays)
{
    BaseShader* e = GetEffect();
    GpuMarker marker(section);
    Raytrace::Bind(e, "BIDIRRAYBUFFER", rays);
    Raytrace::Bind(e, "RWOUTPUTBUFFER", m_outputBuffer);
    Raytrace::Bind(e, "PREVIOUSSHADOWRESULTBUFFER", m_previousShadowResult);
    // Without a history, as on the first trace or after Reset, the weight is 0 and the null buffer
    // bound above contributes nothing.
    m_lastReprojectWeight = m_previousShadowResult ? 1.0f : 0.0f;
    Raytrace::BindFloat(e, "REPROJECTWEIGHT", m_lastReprojectWeight);
    D3D11::StructuredBuffer* result = Raytrace::BorrowBuffer(rays->GetElementCount(), 4);
    if (result) result->ClearUnorderedAccessView(0);
    Raytrace::Bind(e, "RWSHADOWRESULTBUFFER", result);
    if (m_mode == kAmbientOcclusion || m_mode == kFinalGather) {
        // A shader thread tracing many rays in one loop lost iterations on
        // this GPU layer: the rays per pixel go in passes of at most 16,
        // each with its own seed, adding into the same accumulators.
        for (uint32_t done = 0, pass = 0; done < m_lastRays; done += kRaysPerPass, ++pass) {
            // With 40 rays per pixel and passes of 16, the loop binds 16, 16 and 8 rays with seeds
            // offset by 0, 7919 and 15838.
            Raytrace::BindUInt(e, "NUMAMBIENTOCCLUSIONRAYSPERPIXEL", std::min(kRaysPerPass, m_lastRays - done));
            Raytrace::BindUInt(e, "BASERANDOMSEED", m_lastSeed + pass * 7919u);
            PathTracerRunOverRays(e, context, technique, rays);
        }
        // Puts back the full count and the base seed, which the passes replaced.
        Raytrace::BindUInt(e, "NUMAMBIENTOCCLUSIONRAYSPERPIXEL", m_lastRays);
        Raytrace::BindUInt(e, "BASERANDOMSEED", m_lastSeed);
    } else {
        PathTracerRunOverRays(e, context, technique, rays);
    }
    Raytrace::Bind(e, "RWSHADOWRESULTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::Bind(e, "RWOUTPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    // The old result can go back only now that no pass reads it. If the new one could not be
    // borrowed, the history becomes null and the next trace runs with weight 0.
    Raytrace::GiveBack(m_previousShadowResult);
    m_previousShadowResult = result;
}

} // namespace Tessarine::Fwd
