/*
 * Adds new light paths to accumulators in each job and draws the filtered result over the first
 * render layer. Render only queues the job; ExecuteJob then picks an octree, carries over or drops
 * the accumulators, generates rays, traces them and composites. Reprojection must run before the
 * normal-depth texture and the view-projection matrix are replaced, since it compares with last
 * frame's. The steps communicate through parameters bound on one effect, so a buffer is unbound
 * from writing before a later step reads it. Rays live for one job, while the accumulators, result
 * and normals stay for the next.
 */
#include "fwd/raytrace/LightmapBaker.h"

#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderTarget.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/raytrace/OmniLightPacking.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shaders/common/DeferredLightingStructures.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_lightmapBakerListed =
        Scenegraph::ListParameterTable("LightmapBaker", kLightmapBakerParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

const char* const kLightmapBakerSource = "LightmapBaker";

// Counts live bakers, so that the last one destroyed drops the effect they share.
uint32_t g_lightmapBakerUsers = 0;
Core::Ref<BaseShader> g_lightmapBakerEffect;

// Shader thread-group sizes: 8 is used along each side of screen dispatches, 64 for dispatches
// over a linear list of rays or accumulators.
constexpr uint32_t kBakerGroup = 8;
constexpr uint32_t kBakerRayGroup = 64;

} // namespace

void LightmapBaker::Job::Execute(RenderContext* context, RenderManager* manager)
{
    // The pointer is null once the baker is destroyed, so a job still queued then does nothing.
    if (m_node) m_node->ExecuteJob(context, manager);
}

LightmapBaker::LightmapBaker()
    : m_boundingBox("Bounding Box", 1)
    , m_skybox("Skybox", 1)
    , m_objects("Objects")
    , m_camera("Camera", 1)
    , m_triangleOctree("Triangle Octree", 1)
    , m_job(new Job(this))
{
    Scenegraph::NameParameters(*this, kLightmapBakerParameters);
    ++g_lightmapBakerUsers;
    m_boundingBox.AddAcceptedType(3);
    m_skybox.AddAcceptedType(631);
    m_objects.AddAcceptedType(ObjectNode::kPrime);
    m_camera.AddAcceptedType(Scenegraph::BaseCameraNode::kPrime);
    m_triangleOctree.AddAcceptedType(TriangleOctreeNode::kTypeId);
    // The baker lights with the omni lights only.
    m_pathTracer.m_lightKindMask = OmniLightKindMask;
    m_lightBuffer.Reset(new D3D11::ConstantBuffer());
    // Allocated once here; BindDirectLightBlend refills it for each composite.
    m_lightBuffer->Create(sizeof(ShaderShared::DeferredLightBufferStruct));
}

LightmapBaker::~LightmapBaker()
{
    // The job is reference counted and a render pass may still hold it, so it must lose its way
    // back to this node before the members go.
    m_job->m_node = nullptr;
    ReleaseFrameResources();
    m_defaultEffect.Reset();
    if (--g_lightmapBakerUsers == 0) g_lightmapBakerEffect.Reset();
}

// An effect given to SetShader wins. Otherwise the embedded one is loaded on first use and shared
// by all bakers; if loading yields nothing, the next call tries again.
BaseShader* LightmapBaker::GetEffect()
{
    if (m_currentEffect) return m_currentEffect;
    if (!m_defaultEffect) {
        if (!g_lightmapBakerEffect) g_lightmapBakerEffect = BaseShader::CreateFromEmbedded(kEffectName);
        m_defaultEffect = g_lightmapBakerEffect;
    }
    return m_defaultEffect.Get();
}

int32_t LightmapBaker::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input : {&m_objects, &m_triangleOctree, &m_boundingBox, &m_skybox, &m_camera})
        out.PushBack(input);
    // The 5 must match the number of inputs pushed above, as the base class adds its own count to
    // it.
    return 5 + BaseNode::GetNodeInputs(out);
}

void LightmapBaker::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                           Scenegraph::BaseRenderManager* manager)
{
    if (manager) static_cast<RenderManager*>(manager)->m_secondColourTarget = true;
    BaseNode::Update(parent, context, manager);
}

void LightmapBaker::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !baseContext || !manager || !GetEffect()) return;
    manager->m_secondColourTarget = true;
    // No tracing happens here. The work waits for the pass to run its post-render jobs, and
    // without that pass this frame queues nothing.
    if (RenderPass* pass = manager->GetRenderPass(-5)) pass->AddPostRenderJob(m_job.Get());
}

// Drops everything that was built up over frames. Clearing m_octreeBuilt makes the next
// ChooseOctree that uses the baker's own octree measure the objects and build again.
void LightmapBaker::ReleaseFrameResources()
{
    m_octree.ReleaseBuffers();
    m_pathTracer.Reset();
    Raytrace::GiveBack(m_resultTarget);
    Raytrace::GiveBack(m_normalDepth);
    m_octreeBuilt = false;
    m_reprojectedFrames = 0;
}

uint32_t LightmapBaker::AccumulatorCount(int32_t samplingMode, uint32_t pixels, uint32_t triangles)
{
    // Triangle and corner accumulators are indexed by triangle: sized by
    // the triangle count, not by the pixels, so every triangle has one.
    if (samplingMode == kTriangleFacets) return triangles;
    // Saturates instead of wrapping: 1,431,655,765 triangles still fit as 4,294,967,295 corners,
    // but one more would wrap round to 2.
    if (samplingMode == kVertexColours) return triangles > 0xFFFFFFFFu / 3 ? 0xFFFFFFFFu : triangles * 3;
    return pixels;
}

// The comparison comes first because it is false for NaN, whereas std::min(value, 1.0f) would hand
// the NaN back. So 2.5 gives 1 and -1 gives 0.
float LightmapBaker::ReprojectionWeighting(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }

uint32_t LightmapBaker::GetAmbientOcclusionRays() const { return ClampAmbientOcclusionRays(m_ambientOcclusionRays); }

void LightmapBaker::DownsampledSize(uint32_t width, uint32_t height, int32_t shift, uint32_t& w, uint32_t& h)
{
    // The clamp keeps the shift below the width of the type, and the floor of 1 avoids empty
    // textures. 1920 x 1080 with shift 2 gives 480 x 270; a width of 5 with shift 3 gives 1, not
    // 0.
    const uint32_t s = uint32_t(std::clamp(shift, 0, 15));
    w = std::max(width >> s, 1u);
    h = std::max(height >> s, 1u);
}

// Called by ChooseOctree while its own octree is not built. The bounds measured here stay in use
// until the resources are next released.
void LightmapBaker::ResetAccumulation()
{
    ReleaseFrameResources();
    // The box starts inverted, so the first corner replaces both ends. With no usable object it
    // stays inverted, which ChooseOctree recognises by the minimum lying above the maximum.
    float lo[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    float hi[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_objects.GetNode(i);
        if (!node || !node->IsKindOf(ObjectNode::kTypeId)) continue;
        auto* object = static_cast<ObjectNode*>(node);
        ObjectLayer* layer = object->GetCurrentLayer();
        if (!layer) continue;
        // The eight corners of the layer's box in world space.
        for (int c = 0; c < 8; ++c) {
            // Each bit of c picks the maximum or minimum on one axis: c = 5 takes maximum x,
            // minimum y and maximum z. All eight are needed because a rotation can make any of
            // them the outermost.
            const float p[3] = {c & 1 ? layer->m_boundsMax[0] : layer->m_boundsMin[0],
                                c & 2 ? layer->m_boundsMax[1] : layer->m_boundsMin[1],
                                c & 4 ? layer->m_boundsMax[2] : layer->m_boundsMin[2]};
            const Core::Matrix44& m = object->m_world;
            for (int k = 0; k < 3; ++k) {
                const float v = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
                lo[k] = std::min(lo[k], v);
                hi[k] = std::max(hi[k], v);
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        // The margin gives flat geometry some thickness: a floor at y = 0 spans -0.2 to 0.2. It is
        // too small to change the huge values of an inverted box, so the test for no objects still
        // works.
        m_boundsMin[k] = lo[k] - 0.2f;
        m_boundsMax[k] = hi[k] + 0.2f;
    }
    m_frameCounter = 1;
}

TriangleOctree* LightmapBaker::ChooseOctree(RenderContext* context, RenderManager* manager)
{
    // A linked octree is used as it is: the baker's own is then neither built nor updated, and the
    // bounding box input is not read.
    Scenegraph::BaseNode* linked = m_triangleOctree.GetNumLinks() ? m_triangleOctree.GetNode(0) : nullptr;
    if (linked && linked->IsKindOf(TriangleOctreeNode::kTypeId)) return &static_cast<TriangleOctreeNode*>(linked)->GetOctree();

    // Must come before the bounds are read below, since this call is what measures them.
    if (!m_octreeBuilt) ResetAccumulation();
    Scenegraph::BaseNode* boxNode = m_boundingBox.GetNumLinks() ? m_boundingBox.GetNode(0) : nullptr;
    const bool linkedBox = boxNode && boxNode->GetNumInstances() > 0;
    // Without a linked box the gathered objects' bounds span the octree.
    if (!linkedBox && m_boundsMin[0] > m_boundsMax[0]) return nullptr;
    // The octree's box travels to Build and UpdateObjectNodes as the context's world matrix. The
    // caller's matrix is saved here and put back afterwards, or later drawing would use the box as
    // its transform.
    const Core::Matrix44 savedWorld = context->m_world;
    Core::Matrix44 box;
    if (linkedBox) {
        box = boxNode->GetInstance(0).world;
    } else {
        // Half extents on the diagonal and the centre in the last row map the cube from -1 to 1
        // onto the bounds. For x from -0.2 to 4.2 the scale is 2.2 and the offset 2, so -1 lands
        // on -0.2 and 1 on 4.2.
        box.SetRows(0.5f * (m_boundsMax[0] - m_boundsMin[0]), 0, 0, 0, 0, 0.5f * (m_boundsMax[1] - m_boundsMin[1]), 0,
                    0, 0, 0, 0.5f * (m_boundsMax[2] - m_boundsMin[2]), 0, 0.5f * (m_boundsMax[0] + m_boundsMin[0]),
                    0.5f * (m_boundsMax[1] + m_boundsMin[1]), 0.5f * (m_boundsMax[2] + m_boundsMin[2]), 1);
    }
    context->m_world = box;
    context->UpdateWorldMatrices();
    if (!m_octreeBuilt) {
        m_octree.ReleaseBuffers();
        m_octree.Build(context, manager, &m_objects, nullptr, false, true);
        m_octreeBuilt = true;
    }
    // Runs for each job and not just after a build, while the world matrix still holds the box.
    m_octree.UpdateObjectNodes(context, &m_objects, nullptr);
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
    return &m_octree;
}

// Borrows and fills one ray slot per accumulator. On success the caller must give back both the
// returned rays and the counter; on failure whichever was obtained is given back here and the
// result is null.
D3D11::StructuredBuffer* LightmapBaker::GenerateEyeRays(RenderContext* context, TriangleOctree* octree, uint32_t w,
                                                        uint32_t h, uint32_t triangles,
                                                        D3D11::StructuredBuffer*& counter)
{
    BaseShader* e = GetEffect();
    counter = nullptr;
    const uint32_t count = AccumulatorCount(m_samplingMode, w * h, triangles);
    D3D11::StructuredBuffer* rays = Raytrace::BorrowBuffer(count, BidirectionalPathTracer::kRayStride);
    counter = Raytrace::BorrowBuffer(4, 4);
    if (!rays || !counter) {
        Raytrace::GiveBack(rays);
        Raytrace::GiveBack(counter);
        return nullptr;
    }
    // Slots that the generating pass does not write keep this pattern of all ones.
    rays->ClearUnorderedAccessView(0xFFFFFFFFu);
    // Every slot is a ray (those without a surface carry no location).
    counter->ClearUnorderedAccessView(count);
    octree->BindToShader(e);
    Raytrace::Bind(e, "RWBAKERRAYBUFFER", rays);
    Raytrace::BindUInt(e, "BAKERRAYCOUNT", count);
    Raytrace::BindUInt(e, "NUMSCENETRIANGLES", triangles);
    m_lastAccumulators = count;
    // Triangle and corner modes walk a linear list in groups of 64 and so cover surfaces that are
    // off screen too; pixel mode walks the downsampled frame in 8 x 8 groups.
    if (m_samplingMode == kTriangleFacets || m_samplingMode == kVertexColours) {
        const bool corners = m_samplingMode == kVertexColours;
        GpuMarker marker(corners ? "AnalyseScreenVertices" : "AnalyseScreenTriangles");
        Raytrace::Run(e, context, corners ? "BidirGenerateVertexEyeRays" : "BidirGenerateTriangleEyeRays",
                      CoveringGroups(count, kBakerRayGroup), 1, 1);
    } else {
        GpuMarker marker("AnalyseScreen");
        Raytrace::Run(e, context, "BidirAnalyseScreen", CoveringGroups(w, kBakerGroup), CoveringGroups(h, kBakerGroup),
                      1);
    }
    // Direct3D 11 does not let a buffer be bound for writing and read as a shader input at the
    // same time, so the write binding goes before the tracer takes the rays.
    Raytrace::Bind(e, "RWBAKERRAYBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    return rays;
}

// Runs one frame of the bake. The early returns come before any accumulator is touched, so a frame
// without a layer, depth buffer or octree data leaves the sums as they were, unless ChooseOctree
// itself had to reset them.
void LightmapBaker::ExecuteJob(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = GetEffect();
    if (!e || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    if (m_samplingMode < kViewportPixels || m_samplingMode > kVertexColours || m_lightingMode < kPathTrace ||
        m_lightingMode > kAmbientOcclusionOnly) {
        // Recorded once in the life of the node. The members themselves are corrected below, one
        // by one: sampling mode 7 becomes 0 while a valid lighting mode beside it is kept.
        if (!m_badModeRecorded)
            TESS_LOG(1, kLightmapBakerSource, "") << "Lightmap Baker: mode " << m_samplingMode << " / lighting mode "
                                     << m_lightingMode << " unknown; viewport pixels and path tracing used";
        m_badModeRecorded = true;
        m_samplingMode = std::clamp(m_samplingMode, 0, 2) == m_samplingMode ? m_samplingMode : kViewportPixels;
        m_lightingMode = m_lightingMode == kAmbientOcclusionOnly ? m_lightingMode : kPathTrace;
    }
    RenderLayer* layer = manager->GetRenderLayer(0);
    if (!layer || !layer->GetDepthBuffer(context) || !layer->GetCompositionBuffer()) return;
    TriangleOctree* octree = ChooseOctree(context, manager);
    if (!octree || !octree->GetTriangleBuffer() || !octree->GetBrickIndexTexture()) return;
    // A reset sets the counter to 1 inside ChooseOctree, so the first frame traced after it counts
    // as 2.
    ++m_frameCounter;
    const Gpu::Viewport& viewport = D3D11::RenderDevice::GetInstance()->GetViewport();
    const uint32_t fullW = uint32_t(viewport.Width), fullH = uint32_t(viewport.Height);
    uint32_t w = 0, h = 0;
    DownsampledSize(fullW, fullH, m_downsampleShift, w, h);
    m_lastSize[0] = w;
    m_lastSize[1] = h;

    const bool sameMode = m_samplingMode == m_lastSamplingMode;
    // The result texture is otherwise kept from frame to frame; giving it back on a change of mode
    // keeps an image of the old mode from being shown again.
    if (!sameMode) Raytrace::GiveBack(m_resultTarget);
    m_lastSamplingMode = m_samplingMode;

    layer->BindGBufferTextures(context, e);
    Raytrace::BindUInt(e, "OUTPUTBUFFERWIDTH", w);
    Raytrace::BindUInt(e, "OUTPUTBUFFERHEIGHT", h);
    Raytrace::BindUInt(e, "DOWNSAMPLEAMOUNT", uint32_t(std::clamp(m_downsampleShift, 0, 15)));
    Raytrace::BindUInt(e, "SAMPLINGMODE", uint32_t(m_samplingMode));
    FeedParameters(e, *this, kLightmapBakerParameters);

    // Pixel accumulators follow their surfaces from frame to frame (read
    // before this frame's normals replace last frame's); triangle and
    // corner ones start from zero every frame, and so do pixels after a
    // reset or a change of size or mode. The seeds go on: a frame that
    // starts from zero still draws new paths (only a reset starts them over).
    const bool carried = m_samplingMode == kViewportPixels && sameMode && ReprojectHistory(context, octree, layer, w, h);
    if (!carried) m_pathTracer.DropAccumulators();
    m_reprojectedFrames = carried ? m_reprojectedFrames + 1 : 0;
    // Stored only after ReprojectHistory has used the previous value; earlier, this frame would be
    // compared with itself and camera movement would be lost.
    m_lastViewProjection = context->m_view * context->m_projection;

    const uint32_t triangles = octree->GetCapturedTriangleCount();
    D3D11::StructuredBuffer* counter = nullptr;
    D3D11::StructuredBuffer* rays = GenerateEyeRays(context, octree, w, h, triangles, counter);
    // Done even when no rays could be borrowed, so that the next frame's reprojection compares
    // with the surfaces of this one.
    UpdateNormalDepth(context, w, h);
    if (rays) {
        m_pathTracer.m_mode = m_lightingMode == kAmbientOcclusionOnly ? BidirectionalPathTracer::kAmbientOcclusion
                                                                       : BidirectionalPathTracer::kBidirectional;
        m_pathTracer.m_ambientOcclusionRays = int32_t(GetAmbientOcclusionRays());
        const RaytraceSky sky = FindLinkedSky(m_skybox);
        m_pathTracer.m_skyWorldToCube = sky.worldToCube;
        m_pathTracer.m_envmapBrightness = m_envmapBrightness.GetValue();
        m_pathTracer.Trace(context, manager, octree, nullptr, rays, counter, sky.cube, 1.0f);
        Composite(context, w, h);
    }
    // Both are loans for this job only, returned once the tracer and the composite have finished
    // with them.
    Raytrace::GiveBack(rays);
    Raytrace::GiveBack(counter);

    // Without any result so far there is nothing to draw. If only this frame's rays failed, the
    // image kept from an earlier frame is drawn again.
    if (!m_resultTarget) return;
    // The composite: surface colour times the filtered light.
    octree->BindToShader(e);
    layer->BindGBufferTextures(context, e);
    Raytrace::Bind(e, "RESULTTARGET", m_resultTarget);
    Raytrace::Bind(e, "NORMALDEPTHTARGET", m_normalDepth);
    BindDirectLightBlend(context, octree);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTarget* target = layer->GetCompositionBuffer();
    // The pop belongs to a successful push only. No depth buffer is bound, since the pass covers
    // the whole screen.
    if (device->PushRenderTargets(&target, 1, nullptr, false)) {
        BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
        e->DrawFullScreen("CompositeToScreen");
        device->PopRenderTargets();
    }
}

// Moves last frame's pixel sums to where their surfaces are now. False means that there is no
// usable history, and the caller then drops the accumulators and starts from zero.
bool LightmapBaker::ReprojectHistory(RenderContext* context, TriangleOctree* octree, RenderLayer* layer, uint32_t w,
                                     uint32_t h)
{
    BaseShader* e = GetEffect();
    D3D11::StructuredBuffer* output = m_pathTracer.GetOutputBuffer();
    const uint32_t n = w * h;
    // The element count alone is not enough: 1920 x 1080 and 960 x 2160 both have 2,073,600
    // pixels, so the sides of the normal texture are compared as well.
    if (!output || output->GetElementCount() != n || !m_normalDepth || m_normalDepth->GetWidth() != w ||
        m_normalDepth->GetHeight() != h)
        return false;
    // The reprojection reads last frame's sums from a copy and writes the
    // accumulators the tracer adds into.
    D3D11::StructuredBuffer* history = Raytrace::BorrowBuffer(n, 16);
    if (!history) return false;
    GpuMarker marker("TemporalReproject");
    octree->BindToShader(e);
    Raytrace::Bind(e, "RAYOUTPUTBUFFER", output);
    Raytrace::Bind(e, "RWOUTPUTBUFFER", history);
    bool ran = Raytrace::Run(e, context, "CopyAccumulators", CoveringGroups(n, kBakerRayGroup), 1, 1);
    // The copy was just written through this binding; it must be released before the same buffer
    // is read as RAYOUTPUTBUFFER below.
    Raytrace::UnbindComputeWrites();
    D3D11::RenderTarget* motion = layer->m_motionTarget;
    // A multisampled motion buffer is treated as absent, and the shader learns of it through
    // MOTIONBUFFERENABLED.
    if (motion && motion->GetSampleCount() != 1) motion = nullptr;
    Raytrace::BindUInt(e, "MOTIONBUFFERENABLED", motion ? 1u : 0u);
    Raytrace::Bind(e, "MOTIONBUFFER", motion ? motion->GetTexture() : nullptr);
    // Still last frame's texture at this point, because UpdateNormalDepth runs later in the job.
    Raytrace::Bind(e, "PREVIOUSNORMALDEPTHTARGET", m_normalDepth);
    Raytrace::BindMatrix(e, "REPROJECTVIEWPROJECTION", m_lastViewProjection);
    // By hand: the weighting is shaped from the envelope's value.
    Raytrace::BindFloat(e, "TEMPORALREPROJECTIONWEIGHTING", ReprojectionWeighting(m_temporalWeighting.GetValue()));
    Raytrace::Bind(e, "RAYOUTPUTBUFFER", history);
    Raytrace::Bind(e, "RWOUTPUTBUFFER", output);
    // Skipped when the copy did not run, as the history buffer would then hold whatever its last
    // borrower left.
    ran = ran && Raytrace::Run(e, context, "TemporalReproject", CoveringGroups(w, kBakerGroup),
                               CoveringGroups(h, kBakerGroup), 1);
    Raytrace::UnbindComputeWrites();
    // The effect must not keep pointing at the history buffer once it is given back, because
    // another borrower may receive it.
    Raytrace::Bind(e, "RWOUTPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::Bind(e, "RAYOUTPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::Bind(e, "PREVIOUSNORMALDEPTHTARGET", static_cast<D3D11::Texture*>(nullptr));
    Raytrace::Bind(e, "MOTIONBUFFER", static_cast<D3D11::Texture*>(nullptr));
    Raytrace::GiveBack(history);
    return ran;
}

void LightmapBaker::BindDirectLightBlend(RenderContext* context, TriangleOctree* octree)
{
    BaseShader* e = GetEffect();
    float ambient[4] = {0, 0, 0, 0};
    // The ambient of all lights in the context is summed per channel: reds of 0.1 and 0.2 give
    // 0.3. With no lights it stays zero.
    for (int32_t i = 0; i < context->m_lights.GetCount(); ++i)
        for (int c = 0; c < 4; ++c) ambient[c] += context->m_lights[i].ambientColour[c];
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SCENEAMBIENTCOLOUR")) p->SetFloat4(ambient);
    // Takes the octree's world-to-grid matrix, so the lights must be packed with the same octree
    // that was bound for the composite.
    FillOmniLightConstantBuffer(m_lightBuffer.Get(), context->m_lights.GetItems(), size_t(context->m_lights.GetCount()),
                                octree->GetWorldToGrid());
    if (D3D11::ShaderParam* p = e->GetVariableByName("DeferredLightBuffer")) p->SetConstantBuffer(m_lightBuffer.Get());
}

void LightmapBaker::UpdateNormalDepth(RenderContext* context, uint32_t w, uint32_t h)
{
    BaseShader* e = GetEffect();
    Raytrace::GiveBack(m_normalDepth);
    // Borrowed anew at the current size in each job. If that fails the member is null, and the
    // next ReprojectHistory finds no history to use.
    m_normalDepth = Raytrace::BorrowTexture(w, h, Gpu::FORMAT_R16G16B16A16_FLOAT);
    if (!m_normalDepth) return;
    m_normalDepth->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    GpuMarker marker("UpdateNormalDepthBuffer");
    Raytrace::Bind(e, "RWNORMALDEPTHTARGET", m_normalDepth);
    Raytrace::Run(e, context, "UpdateNormalDepthBuffer", CoveringGroups(w, kBakerGroup), CoveringGroups(h, kBakerGroup),
                  1);
    Raytrace::Bind(e, "RWNORMALDEPTHTARGET", static_cast<D3D11::Texture*>(nullptr));
}

void LightmapBaker::Composite(RenderContext* context, uint32_t w, uint32_t h)
{
    BaseShader* e = GetEffect();
    // Borrowed only when none is held, so the same texture serves one frame after another until a
    // change of mode or a release gives it back.
    if (!m_resultTarget) m_resultTarget = Raytrace::BorrowTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT);
    if (!m_resultTarget) return;
    m_resultTarget->ClearUnorderedAccessViewFloat(0, 0, 0, 0.000001f);
    Raytrace::Bind(e, "RWRESULTTARGET", m_resultTarget);
    Raytrace::Bind(e, "RAYOUTPUTBUFFER", m_pathTracer.GetOutputBuffer());
    static const char* const kTechniques[] = {"CompositeResults", "CompositeTriangleResults", "CompositeVertexResults"};
    // The table is in the order of the SamplingMode values 0, 1 and 2, so a new mode needs its
    // technique at the matching place. The clamp keeps the index inside the table.
    const char* technique = kTechniques[std::clamp(m_samplingMode, 0, 2)];
    // The dispatch covers the downsampled frame in all three modes, since the result is a screen
    // image even where the accumulators belong to triangles or corners.
    Raytrace::Run(e, context, technique, CoveringGroups(w, kBakerGroup), CoveringGroups(h, kBakerGroup), 1);
    // Released from writing because ExecuteJob binds the same texture as RESULTTARGET for the
    // final draw.
    Raytrace::Bind(e, "RWRESULTTARGET", static_cast<D3D11::Texture*>(nullptr));
}

} // namespace Tessarine::Fwd
