/*
 * Keeps a triangle octree of the linked objects up to date and ray traces it for shadows, a lit
 * cell cache, a voxel view and metrics text. Render does no tracing itself: it refreshes per-frame
 * state and queues small job objects on the render passes, which call back into the node when
 * those passes run. The update job has to come first, since the others read the built octree and
 * its world-to-grid matrix. Targets are borrowed from the device's cache and must be handed back,
 * and digests of the inputs decide whether the cell passes are drawn again. The tracer effect and
 * metrics font are shared by all nodes.
 */
#include "fwd/raytrace/TriangleOctreeNode.h"

#include "core/system/Digest.h"
#include "core/system/LogMessage.h"
#include "d3d11/BitmapText.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/Texture.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/DepthStencil.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/RayTracedShadows.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_triangleOctreeNodeListed =
        Scenegraph::ListParameterTable("TriangleOctreeNode", kTriangleOctreeNodeParameters);

} // namespace

namespace {

constexpr const char* kTracerEffectName = "TriangleOctreeTracer.fx";
// The builds of every octree node so far (main thread only).
uint64_t g_octreeBuildSerial = 0;
constexpr const char* kMetricsFont = "DejaVu Sans Mono";
constexpr uint32_t kMetricsFontSize = 20;
constexpr float kMetricsColour[4] = {1, 1, 1, 1};

// One instance serves all octree nodes and is counted by users, which the node constructor raises
// and the destructor lowers. The text object is a raw pointer released by hand; the tracer is held
// through a Ref.
struct OctreeNodeShared {
    Core::Ref<BaseShader> tracer;
    // Remembers a failed load, so that Render does not try to create the effect again on each
    // call. It is cleared when the last node goes, which gives a node made later a fresh attempt.
    bool tracerFailed = false;
    D3D11::BitmapText* text = nullptr;
    int32_t users = 0;
};

OctreeNodeShared& OctreeNodeCommon()
{
    static OctreeNodeShared shared;
    return shared;
}

// Like the two setters below, looks the variable up by semantic and skips it when the effect has
// none, so an effect may leave out parameters it does not use.
void OctreeNodeSetMatrix(BaseShader* e, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

void OctreeNodeSetFloat3(BaseShader* e, const char* semantic, float x, float y, float z)
{
    const float v[3] = {x, y, z};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetFloat3(v);
}

void OctreeNodeSetUInt(BaseShader* e, const char* semantic, uint32_t value)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetUInt(value);
}

// A point (w 1) or direction (w 0) through a matrix, row vectors.
void OctreeNodeTransform(const Core::Matrix44& m, const float in[3], float w, float out[3])
{
    // Row 3 is the translation, and w switches it on or off: with no rotation and a translation of
    // (5, 0, 0), the input (1, 2, 3) gives (6, 2, 3) for w 1 and (1, 2, 3) for w 0. There is no
    // divide by w, so the matrix must be affine. The output may not be the input array, because
    // in[0] is read again after out[0] is written.
    for (int c = 0; c < 3; ++c) out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + w * m.m[3][c];
}

void OctreeNodeViewport(uint32_t width, uint32_t height)
{
    if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance()) {
        // Value initialisation leaves the origin and minimum depth at zero. The maximum depth must
        // then be set, or the depth range would collapse to nothing.
        Platform::Gpu::Viewport viewport{};
        viewport.Width = float(width);
        viewport.Height = float(height);
        viewport.MaxDepth = 1.0f;
        device->GetRenderTargetStack().SetViewport(viewport);
    }
}

} // namespace

// The jobs are separate objects that point back at the node, as the passes hold on to them after
// Render returns. The destructor has to cut those back pointers.
TriangleOctreeNode::TriangleOctreeNode()
    : m_objectNodes("Object Nodes", 1000)
    , m_boundingBox("Bounding Box", 1)
    , m_boundingAccelerators("Bounding Accelerators", 1000)
    , m_affectingLights("Affecting Lights", 1000)
    , m_excludedLights("Excluded Lights", 1000)
    , m_updateJob(new UpdateJob(this))
    , m_shadowJob(new ShadowJob(this))
    , m_metricsJob(new MetricsJob(this))
    , m_gbufferJob(new GenerateGBufferJob(this))
    , m_showVoxelsJob(new ShowVoxelsJob(this))
{
    Scenegraph::NameParameters(*this, kTriangleOctreeNodeParameters);
    m_affectingLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_excludedLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    // Must be matched by the decrement in the destructor, which frees the shared effect and font
    // when the count reaches zero.
    ++OctreeNodeCommon().users;
    m_acceleratorBuffer = new D3D11::ConstantBuffer();
    // A failed creation leaves the pointer null. UpdateAccelerators and the destructor both test
    // for that, so the node goes on without the buffer.
    if (!m_acceleratorBuffer->Create(kAcceleratorBufferSize)) {
        m_acceleratorBuffer->Release();
        m_acceleratorBuffer = nullptr;
    }
}

TriangleOctreeNode::~TriangleOctreeNode()
{
    // A job may still be queued, or referenced elsewhere, when the node dies. With the back
    // pointer null its Execute does nothing instead of calling into a destroyed node.
    for (NodeJob* job : {static_cast<NodeJob*>(m_updateJob.Get()), static_cast<NodeJob*>(m_shadowJob.Get()),
                         static_cast<NodeJob*>(m_metricsJob.Get()), static_cast<NodeJob*>(m_gbufferJob.Get()),
                         static_cast<NodeJob*>(m_showVoxelsJob.Get())})
        job->m_node = nullptr;
    // Hands the borrowed targets back to the cache while the members that record them still exist.
    ReleaseFrameResources();
    if (m_acceleratorBuffer) m_acceleratorBuffer->Release();
    OctreeNodeShared& shared = OctreeNodeCommon();
    if (--shared.users <= 0) {
        shared.users = 0;
        shared.tracer.Reset();
        shared.tracerFailed = false;
        if (shared.text) shared.text->Release();
        shared.text = nullptr;
    }
}

// Queues the node's work for the frame. The order matters: the octree is updated before the
// G-buffer pass, while shadows and the cell cache are traced after it.
void TriangleOctreeNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    OctreeNodeShared& shared = OctreeNodeCommon();
    // The shared tracer is loaded on first need: when this node has no effect of its own, no other
    // node has loaded it and no earlier attempt failed.
    if (!m_effect && !shared.tracer && !shared.tracerFailed) {
        shared.tracer = BaseShader::CreateFromEmbedded(kTracerEffectName);
        shared.tracerFailed = !shared.tracer;
    }
    m_sharedEffect = shared.tracer.Get();
    context->m_world = m_worldMatrix;
    // Without a G-buffer pass the octree is still updated, as an operation ahead of the manager's
    // rendering, but neither shadows nor the light cache are queued.
    if (RenderPass* gbuffer = manager->GetRenderPass(kGBufferPass)) {
        if (m_renderShadows) gbuffer->AddPostRenderJob(m_shadowJob.Get());
        gbuffer->AddPreRenderJob(m_updateJob.Get());
    } else {
        manager->AddPreRenderOperation(m_updateJob.Get());
    }
    if (m_showVoxels)
        if (RenderPass* colour = manager->GetRenderPass(1)) colour->AddPostRenderJob(m_showVoxelsJob.Get());
    if (m_showMetrics) manager->AddPostRenderOperation(m_metricsJob.Get());
    // The layer holds its own copies of these values, so they are refreshed on each call to follow
    // parameter changes.
    m_lightCacheLayer.m_specularScale = m_specularScale.GetValue();
    for (int k = 0; k < 4; ++k) m_lightCacheLayer.m_ambientColour[k] = m_ambientColour[k];
    if (m_hasLightCache && manager->GetRenderPass(kGBufferPass)) {
        m_lightCacheCamera.Evaluate(nullptr, context);
        m_lightCacheLayer.m_camera = &m_lightCacheCamera;
        m_lightCacheLayer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y,
                                            context->m_cameraPosition.z);
        RenderContext::CopyCameraData(m_lightCacheLayer.m_viewState, context->m_activeViewState);
        // Both lists are rebuilt from the links on each call. Emptying them first keeps lights
        // that have been unlinked from lingering.
        m_frameAffectingLights.SetCount(0);
        m_frameExcludedLights.SetCount(0);
        for (auto [input, list] : {std::pair{&m_affectingLights, &m_frameAffectingLights},
                                   std::pair{&m_excludedLights, &m_frameExcludedLights}})
            for (uint32_t i = 0; i < input->GetNumLinks(); ++i) {
                Scenegraph::BaseNode* node = input->GetNode(i);
                // Empty links and nodes of other kinds are passed over; the kind test is what
                // makes the static cast below valid.
                if (node && node->IsKindOf(Scenegraph::LightNode::kPrime))
                    list->PushBack(static_cast<Scenegraph::LightNode*>(node));
            }
        // Render runs again and again, so the flag keeps the same layer from being added to the
        // manager more than once.
        if (!m_layerRegistered) {
            manager->AddRenderLayer(&m_lightCacheLayer);
            m_layerRegistered = true;
        }
        manager->GetRenderPass(kGBufferPass)->AddPostRenderJob(m_gbufferJob.Get());
    }
}

// Returns what the node has borrowed and drops the octree's buffers. Clearing m_built makes the
// next UpdateAndBuild take the rebuild branch whatever the dynamic and settle states are.
void TriangleOctreeNode::ReleaseFrameResources()
{
    m_octree.ReleaseBuffers();
    SetAccumulatedIndirectLight(nullptr);
    ReturnCellOrdinalMask();
    ReturnBakedShadowBuffers();
    m_lightCacheLayer.ReleaseGBuffers();
    m_built = false;
}

int32_t TriangleOctreeNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input :
         {&m_objectNodes, &m_boundingBox, &m_boundingAccelerators, &m_affectingLights, &m_excludedLights})
        out.PushBack(input);
    // The 5 is the number of inputs pushed above and has to change with that list; the base class
    // adds its own inputs and their count.
    return 5 + Node::GetNodeInputs(out);
}

// Takes over a target locked in the cache and unlocks the one held before. Passing null just gives
// the old one back; passing the target already held changes nothing, so it is not unlocked while
// in use.
void TriangleOctreeNode::SetAccumulatedIndirectLight(D3D11::RenderTarget* target)
{
    if (m_accumulatedIndirectLight && m_accumulatedIndirectLight != target)
        if (D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance())
            if (D3D11::RenderTargetCache* cache = device->GetRenderTargetCache())
                cache->UnlockRenderTarget(m_accumulatedIndirectLight);
    if (m_accumulatedIndirectLight != target) {
        // What is known about the old target's contents does not carry over. The zero key makes
        // the next cell pass light again, and the null pointer makes a masked pass clear first,
        // even if the cache lends the same target back.
        m_litCellsKey = 0;
        m_litCellsClearedTarget = nullptr;
    }
    m_accumulatedIndirectLight = target;
}

// The box is the world matrix of the last linked node that is not null, so with two links the
// second wins. With no links it is the node's own world matrix.
Core::Matrix44 TriangleOctreeNode::GetBoxToWorld(RenderContext*)
{
    Core::Matrix44 box = m_worldMatrix;
    for (uint32_t i = 0; i < m_boundingBox.GetNumLinks(); ++i)
        if (Scenegraph::BaseNode* node = m_boundingBox.GetNode(i)) box = node->m_worldMatrix;
    return box;
}

// Chooses between keeping the octree and rebuilding it, with the context's world matrix swapped
// for the bounding box's meanwhile. The caller's matrix is put back at the end, and the derived
// matrices are updated after both changes so that they match.
void TriangleOctreeNode::UpdateAndBuild(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager) return;
    const Core::Matrix44 world = context->m_world;
    context->m_world = GetBoxToWorld(context);
    context->UpdateWorldMatrices();
    // Until the context's time reaches this limit, even a static octree is rebuilt, apart from the
    // motion blur case below.
    const bool settled = context->m_time >= kStaticSettleTime;
    if (m_built && !m_dynamic && settled) {
        // A static octree follows its box without a rebuild.
        m_octree.SetGridTransform(context);
        m_octree.UpdateObjectNodes(context, &m_objectNodes, nullptr);
    } else if (m_built && context->m_motionBlurEnabled && context->m_accumulatedSubFrames == 0) {
        // With motion blur on, a call with an accumulated sub-frame count of 0 keeps the built
        // octree, dynamic or not, and refreshes the object nodes alone. With any other count it
        // falls through to a rebuild.
        m_octree.UpdateObjectNodes(context, &m_objectNodes, nullptr);
    } else {
        m_octree.ReleaseBuffers();
        m_octree.Build(context, manager, &m_objectNodes, nullptr, false, m_hasLightCache);
        m_built = true;
        ++m_buildCount;
        // The build count is this node's own, so two nodes can share a value; the serial is drawn
        // from one counter for all nodes, so it tells their builds apart.
        m_buildSerial = ++g_octreeBuildSerial;
        // The lit cells are indexed by the ordinals of the former build, so the target is given up
        // here. GenerateCellGBuffer borrows another when it next lights the cells.
        SetAccumulatedIndirectLight(nullptr);
    }
    // Comes after the branches above, because the boxes are expressed in the grid the octree has
    // just been given.
    UpdateAccelerators(context);
    context->m_world = world;
    context->UpdateWorldMatrices();
}

// Turns each linked node, taken as the cube from -1 to 1 in its own space, into an axis-aligned
// box in grid space by transforming its eight corners. If the combined matrix halves the cube and
// moves it 0.25 along x, the box runs from -0.25 to 0.75 on x.
void TriangleOctreeNode::UpdateAccelerators(RenderContext*)
{
    const Core::Matrix44& toGrid = m_octree.GetWorldToGrid();
    // Resets the slots that will stay unused. The constant buffer and the lit-cells key both take
    // the whole structure, so an old box left there would be uploaded and hashed.
    m_acceleratorBoxes = AcceleratorBoxes();
    const uint32_t n = std::min(m_boundingAccelerators.GetNumLinks(), kMaxAccelerators);
    uint32_t count = 0;
    for (uint32_t i = 0; i < n; ++i) {
        Scenegraph::BaseNode* node = m_boundingAccelerators.GetNode(i);
        // Null links are skipped without taking a slot, so count can lag behind i and the boxes
        // stay packed from 0. Skipped links still use up the limit n.
        if (!node) continue;
        // With row vectors the left matrix applies first: node to world, then world to grid.
        const Core::Matrix44 m = node->m_worldMatrix * toGrid;
        // The limits start inverted, so the first corner replaces both whatever its value.
        float lo[3] = {3.4e38f, 3.4e38f, 3.4e38f}, hi[3] = {-3.4e38f, -3.4e38f, -3.4e38f};
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of the corner number pick the signs of x, y and z: corner 5, binary 101, is
            // (1, -1, 1).
            const float p[3] = {(corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f};
            float q[3];
            OctreeNodeTransform(m, p, 1.0f, q);
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], q[a]);
                hi[a] = std::max(hi[a], q[a]);
            }
        }
        for (int a = 0; a < 3; ++a) {
            m_acceleratorBoxes.m_boxes[count][0][a] = lo[a];
            m_acceleratorBoxes.m_boxes[count][1][a] = hi[a];
        }
        m_acceleratorBoxes.m_boxes[count][0][3] = m_acceleratorBoxes.m_boxes[count][1][3] = 1.0f;
        ++count;
    }
    m_acceleratorBoxes.m_count = count;
    if (m_acceleratorBuffer)
        if (void* data = m_acceleratorBuffer->Lock()) {
            // Copies the whole structure, so the buffer size the constructor asked for must be at
            // least that of the structure.
            std::memcpy(data, &m_acceleratorBoxes, sizeof(m_acceleratorBoxes));
            m_acceleratorBuffer->Unlock();
        }
}

// Exclusion is tested first and wins, so a light linked to both inputs is not shaded. An empty
// affecting list stands for all lights that are not excluded; once it has a link, just the linked
// lights pass.
bool TriangleOctreeNode::ShadesLight(const Scenegraph::LightRecord& light)
{
    const Scenegraph::BaseNode* node = light.lightNode;
    for (uint32_t i = 0; i < m_excludedLights.GetNumLinks(); ++i)
        if (m_excludedLights.GetNode(i) == node) return false;
    if (m_affectingLights.GetNumLinks() == 0) return true;
    for (uint32_t i = 0; i < m_affectingLights.GetNumLinks(); ++i)
        if (m_affectingLights.GetNode(i) == node) return true;
    return false;
}

void TriangleOctreeNode::RenderShadows(RenderContext* context, RenderManager* manager)
{
    // Lights that cast ray-traced shadows (shadow map type 3; directional
    // lights among them) take them from the octree: each gets a baked shadow buffer of the layer's size, and
    // the deferred lighting reads its shadow channel from there instead of
    // a shadow map. A light that already carries a buffer is traced into it.
    ReturnBakedShadowBuffers();
    // The buffers of the previous call have gone back by now, so leaving here does not keep them
    // locked.
    BaseShader* e = GetTracerEffect();
    if (!e || !context || !m_octree.IsTraceable()) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    DeferredRenderer* deferred = manager ? manager->GetDeferredRenderer() : nullptr;
    RenderLayer* layer = context->m_currentRenderLayer;
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    for (Scenegraph::LightRecord& light : context->m_lights) {
        if (!ShadesLight(light)) continue;
        const bool rayTraced = HasRayTracedShadows(light) && light.lightNode;
        // A buffer is borrowed just for a light that has none, casts ray-traced shadows and has a
        // light node, and when there is a deferred renderer to attach it to and a depth buffer to
        // size it from.
        if (!light.bakedShadowBuffer && rayTraced && deferred && cache && depth) {
            D3D11::RenderTarget* buffer = cache->GetRenderTarget(int32_t(depth->GetWidth()),
                                                                 int32_t(depth->GetHeight()),
                                                                 Platform::Gpu::FORMAT_R8G8B8A8_UNORM, 1);
            // If the cache lends nothing, this light goes without a baked shadow and the remaining
            // lights still get their turn.
            if (!buffer) continue;
            // Records the buffers borrowed here and no others, so ReturnBakedShadowBuffers does
            // not unlock one the light brought with it.
            m_bakedShadowBuffers.PushBack(buffer);
            light.bakedShadowBuffer = buffer;
        }
        if (!light.bakedShadowBuffer) continue;
        TraceShadows(context, light);
        // A light that brought its own buffer but does not cast ray-traced shadows is traced above
        // without being attached here.
        if (deferred && rayTraced) deferred->AttachBakedShadow(light.lightNode, light.bakedShadowBuffer);
    }
}

// Unlocks the borrowed buffers and empties the list, so a second call in a row does nothing. The
// list is emptied even when there is no cache left to return them to.
void TriangleOctreeNode::ReturnBakedShadowBuffers()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    for (D3D11::RenderTarget* buffer : m_bakedShadowBuffers)
        if (cache) cache->UnlockRenderTarget(buffer);
    m_bakedShadowBuffers.SetCount(0);
}

// Traces one light's shadows over the current layer in a full-screen draw. The caller has already
// checked that the effect exists and the octree can be traced; the device, layer and destination
// are checked here.
void TriangleOctreeNode::TraceShadows(RenderContext* context, const Scenegraph::LightRecord& light)
{
    BaseShader* e = GetTracerEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    RenderLayer* layer = context->m_currentRenderLayer;
    D3D11::RenderTarget* destination = light.bakedShadowBuffer;
    if (!device || !layer || !destination) return;
    GpuMarker marker("RaytraceShadows");
    OctreeNodeSetUInt(e, "AFFECTINGOBJECTMASK", 0xFFFFFFFFu);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("DEPTHBUFFER")) p->SetTexture(layer->GetDepthBuffer(context));
    // A layer without a normal target gets null here, which also clears any texture an earlier
    // draw left in this slot.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("NORMALBUFFER"))
        p->SetTexture(layer->m_normalTarget ? layer->m_normalTarget->GetTexture() : nullptr);
    m_octree.BindToShader(e);
    const Core::Matrix44& toGrid = m_octree.GetWorldToGrid();
    const float position[3] = {light.position.x, light.position.y, light.position.z};
    const float direction[3] = {light.direction.x, light.direction.y, light.direction.z};
    float gridPosition[3], gridDirection[3];
    OctreeNodeTransform(toGrid, position, 1.0f, gridPosition);
    // The direction goes through with w 0, so the grid's offset does not bend it. It is not
    // normalised again: a grid scale of 0.1 turns (0, -1, 0) into (0, -0.1, 0).
    OctreeNodeTransform(toGrid, direction, 0.0f, gridDirection);
    OctreeNodeSetFloat3(e, "VOXELLIGHTPOS", gridPosition[0], gridPosition[1], gridPosition[2]);
    OctreeNodeSetFloat3(e, "VOXELLIGHTDIRECTION", gridDirection[0], gridDirection[1], gridDirection[2]);
    OctreeNodeSetUInt(e, "VOXELLIGHTDIRECTIONAL", light.kind == Scenegraph::kLightDirectional ? 1u : 0u);
    OctreeNodeSetMatrix(e, "TRACERINVERSEVIEWPROJECTION", context->m_viewProjectionInverse);
    // Traced straight into the light's buffer, where its shading reads it.
    D3D11::RenderTarget* targets[1] = {destination};
    // The push must be matched by the pop below, or later draws would land in the shadow buffer.
    device->GetRenderTargetStack().Push(targets, 1, nullptr, false);
    OctreeNodeViewport(destination->GetWidth(), destination->GetHeight());
    e->DrawFullScreen("RaytraceShadows");
    device->GetRenderTargetStack().Pop();
}

void TriangleOctreeNode::FormatMetrics(char lines[3][128]) const
{
    const uint32_t triangles = m_octree.m_metricTriangleCount, bricks = m_octree.m_metricBrickCount;
    const uint32_t links = m_octree.m_metricCellLinkCount;
    // The product has to fit the int it is printed as: a resolution of 1290 gives 2146689000,
    // while 1291 would already exceed 2147483647.
    const uint32_t voxels = TriangleOctree::kVoxelResolution * TriangleOctree::kVoxelResolution *
                            TriangleOctree::kVoxelResolution;
    std::snprintf(lines[0], 128, "Num triangles in scene: %7d", int(triangles));
    // The brick count is widened to 64 bits before the multiplication, since 50 million bricks
    // times 100 is already past 32 bits. The division truncates, so 1 brick in 200 prints as 0 %.
    std::snprintf(lines[1], 128, "Num bricks occupied: %d / %d ; %d %%", int(bricks), int(voxels),
                  int(uint64_t(bricks) * 100 / voxels));
    // The average is links per triangle, so 300 links over 120 triangles print as 2.50. An empty
    // octree prints 0.00 instead of dividing by zero.
    std::snprintf(lines[2], 128, "%d triangle cell links; avg %.2f cells per triangle", int(links),
                  triangles > 0 ? double(links) / double(triangles) : 0.0);
}

void TriangleOctreeNode::DrawMetrics(RenderContext*, RenderManager*)
{
    if (!m_showMetrics || !D3D11::RenderDevice::GetInstance()) return;
    OctreeNodeShared& shared = OctreeNodeCommon();
    // The font is created by the first node that draws metrics and then shared. It is stored after
    // Create succeeds, so a failure leaves the pointer null and the next call tries again.
    if (!shared.text) {
        auto* text = new D3D11::BitmapText();
        if (!text->Create(kMetricsFont, kMetricsFontSize)) {
            text->Release();
            return;
        }
        shared.text = text;
    }
    char lines[3][128];
    FormatMetrics(lines);
    const float rows[3] = {-0.3f, -0.35f, -0.4f};
    for (int i = 0; i < 3; ++i) shared.text->AddText(lines[i], -0.6f, rows[i], kMetricsColour, 1.0f);
    shared.text->Render();
}

// Works in two stages, each skipped while its digest is unchanged: the cell G-buffer is drawn
// first, then the lights are applied to it. Moving a light therefore repeats the second stage
// alone, while a rebuild or a changed material repeats both.
void TriangleOctreeNode::GenerateCellGBuffer(RenderContext* context, RenderManager* manager)
{
    // Each compacted cell ordinal is one pixel of a 4096 x 512 G-buffer
    // (colour, normal, specular, a spare target, world position) in the
    // light-cache layer's slots; the cells are then lit into the
    // accumulated-indirect-light target, which linked ray tracers read.
    BaseShader* e = GetTracerEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!e || !context || !cache || !m_octree.IsTraceable() || !m_octree.GetCellReversePixelOffsetTexture()) return;
    const int32_t w = int32_t(TriangleOctree::kCellTextureWidth), h = int32_t(TriangleOctree::kCellTextureHeight);
    RenderLayer& layer = m_lightCacheLayer;
    // A target lent anew holds whatever the cache had in it.
    bool lentAnew = false;
    // Keeps a slot's target while size and format still match, otherwise returns it and borrows
    // another. It reports whether the slot is filled, and lentAnew tells the code below that some
    // target has unknown contents.
    auto borrow = [&](D3D11::RenderTarget*& slot, Platform::Gpu::Format format) {
        if (slot && (int32_t(slot->GetWidth()) != w || int32_t(slot->GetHeight()) != h || slot->GetFormat() != format)) {
            cache->UnlockRenderTarget(slot);
            slot = nullptr;
        }
        if (!slot) {
            slot = cache->GetRenderTarget(w, h, format, 1);
            lentAnew = true;
        }
        return slot != nullptr;
    };
    // The chain stops at the first slot that cannot be filled; targets already borrowed stay in
    // the layer for the next call.
    const bool held = borrow(layer.m_colourTarget, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT) &&
                      borrow(layer.m_normalTarget, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT) &&
                      borrow(layer.m_specularTarget, Platform::Gpu::FORMAT_R8G8B8A8_UNORM) &&
                      borrow(layer.m_bakedLightingTarget, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT) &&
                      borrow(layer.m_worldPositionTarget, Platform::Gpu::FORMAT_R32G32B32A32_FLOAT);
    if (!held) {
        // Needed because slots filled in this failed call count as held next time and would not
        // set lentAnew. The zero key forces the draw that they have not had yet.
        m_cellGBufferKey = 0;
        return;
    }
    D3D11::RenderTarget* targets[5] = {layer.m_colourTarget, layer.m_normalTarget, layer.m_specularTarget,
                                       layer.m_bakedLightingTarget, layer.m_worldPositionTarget};
    // Has to come before the mask is requested, because CellOrdinalMask draws with this effect and
    // does not bind the octree itself.
    m_octree.BindToShader(e);
    // Both passes below shade the ordinals that hold a cell alone.
    D3D11::DepthStencil* mask = CellOrdinalMask(e);
    // The draw number stands for the mask's contents: it rises with each mask draw, so a redrawn
    // mask changes the G-buffer key below. Zero stands for drawing without a mask.
    const uint64_t cellSet = mask ? m_cellOrdinalMaskDraws : 0;
    // The G-buffer keeps, in targets held since it was drawn, while the
    // cells, their triangles, the grid and the materials stay.
    const uint64_t gbufferKey = CellGBufferKey(manager) ^ cellSet;
    if (lentAnew || gbufferKey != m_cellGBufferKey) {
        GpuMarker marker("GenerateCellGBuffers");
        // The cells take the colour of the material each triangle was
        // captured with.
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("MATERIALPARAMETERSBUFFER"))
            p->SetStructuredBuffer(manager ? manager->GetBatchBuffer() : nullptr);
        // A masked draw leaves an ordinal without a cell as it is; it holds
        // the zero the pass gives it once the targets were cleared, or drawn
        // over, for the same cells. An unmasked draw writes every texel.
        if (mask && (lentAnew || m_cellGBufferCellSet != cellSet))
            for (D3D11::RenderTarget* target : targets) target->Clear(0, 0, 0, 0);
        device->GetRenderTargetStack().Push(targets, 5, mask, true);
        OctreeNodeViewport(uint32_t(w), uint32_t(h));
        const bool drawn = e->DrawFullScreen("GenerateCellGBuffers");
        device->GetRenderTargetStack().Pop();
        // A failed draw stores zero, so the next call tries again instead of trusting targets that
        // were not filled.
        m_cellGBufferKey = drawn ? gbufferKey : 0;
        m_cellGBufferCellSet = drawn ? cellSet : 0;
    }
    D3D11::RenderTarget* lit = m_accumulatedIndirectLight;
    if (!lit) {
        lit = cache->GetRenderTarget(w, h, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
        if (!lit) return;
        // Hands the borrowed target to the node, which returns it later, and resets the lit-cells
        // key, so the test below cannot skip lighting a fresh target.
        SetAccumulatedIndirectLight(lit);
    }
    // The lights of the frame the node shades, at most eight.
    constexpr uint32_t kMaxCellLights = 8;
    // Zeroed because both arrays are uploaded at their full length, whatever the number of lights
    // found.
    float positions[kMaxCellLights][4] = {}, colours[kMaxCellLights][4] = {};
    uint32_t count = 0;
    for (const Scenegraph::LightRecord& light : context->m_lights) {
        // Lights the node does not shade take no slot. Past eight, the later ones in the frame's
        // list are dropped.
        if (count >= kMaxCellLights || !ShadesLight(light)) continue;
        if (light.kind == Scenegraph::kLightDirectional) {
            const float* d = &light.direction.x;
            // A directional light is stored as the vector towards it, with w 0 to mark it: light
            // travelling along (0, -1, 0) is stored as (0, 1, 0, 0). Other kinds store their
            // position with w 1. Indexing from the address of x needs the three components to lie
            // next to each other.
            for (int c = 0; c < 3; ++c) positions[count][c] = -d[c];
            positions[count][3] = 0.0f;
        } else {
            positions[count][0] = light.position.x;
            positions[count][1] = light.position.y;
            positions[count][2] = light.position.z;
            positions[count][3] = 1.0f;
        }
        for (int c = 0; c < 3; ++c) colours[count][c] = light.colour[c];
        colours[count][3] = 1.0f;
        ++count;
    }
    // The lit cells keep while nothing they are lit from has changed.
    const uint64_t key = LitCellsKey(manager, positions, colours, count);
    // A key of zero means that the last lighting draw failed or the target changed, so zero is not
    // taken as a match.
    if (key != 0 && key == m_litCellsKey) return;
    m_litCellsKey = key;
    GpuMarker marker("LightCells");
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CELLLIGHTPOSITIONS")) p->SetFloat4Array(&positions[0][0], kMaxCellLights);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CELLLIGHTCOLOURS")) p->SetFloat4Array(&colours[0][0], kMaxCellLights);
    OctreeNodeSetUInt(e, "CELLLIGHTCOUNT", count);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CELLAMBIENTCOLOUR")) p->SetFloat4(m_ambientColour);
    // The G-buffer targets can be read here because they were popped from the target stack above.
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("COLOURBUFFER")) p->SetTexture(layer.m_colourTarget->GetTexture());
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("NORMALBUFFER")) p->SetTexture(layer.m_normalTarget->GetTexture());
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("WORLDPOSITIONBUFFER"))
        p->SetTexture(layer.m_worldPositionTarget->GetTexture());
    // A masked draw leaves the texels without a cell as they are: the
    // clear gives them the zero the whole-atlas pass wrote there (the
    // target may hold another build's cells, or whatever the cache lent).
    // Cleared once while lent to this node and masked by the same cells,
    // they keep that zero: only this pass writes the target.
    if (mask && (m_litCellsClearedTarget != lit || m_litCellsClearedMask != cellSet)) {
        lit->Clear(0, 0, 0, 0);
        m_litCellsClearedTarget = lit;
        m_litCellsClearedMask = cellSet;
    }
    D3D11::RenderTarget* out[1] = {lit};
    device->GetRenderTargetStack().Push(out, 1, mask, true);
    OctreeNodeViewport(uint32_t(w), uint32_t(h));
    // Clearing the key on failure makes the next call light the cells again.
    if (!e->DrawFullScreen("LightCells")) m_litCellsKey = 0;
    device->GetRenderTargetStack().Pop();
    // The same textures become render targets when the G-buffer is next drawn, and Direct3D 11
    // does not allow a resource to be bound as shader input and output at once.
    for (const char* semantic : {"COLOURBUFFER", "NORMALBUFFER", "WORLDPOSITIONBUFFER"})
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetTexture(nullptr);
}

// Returns a depth buffer marking the ordinals that hold a cell, redrawn when the effect or the
// cell map changes. Null tells the caller to draw unmasked, which costs more but still covers the
// cells.
D3D11::DepthStencil* TriangleOctreeNode::CellOrdinalMask(BaseShader* effect)
{
    const D3D11::Texture* source = m_octree.GetCellReversePixelOffsetTexture();
    const uint64_t generation = m_octree.GetBuffersGeneration();
    // The texture pointer alone would not be enough, as a rebuilt map could have the same address
    // or be refilled in place; the generation is compared as well.
    if (m_cellOrdinalMask && m_cellOrdinalMaskEffect == effect && m_cellOrdinalMaskSource == source &&
        m_cellOrdinalMaskGeneration == generation)
        return m_cellOrdinalMask;
    ReturnCellOrdinalMask();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache || !source || !effect->GetTechnique("MarkCellOrdinals")) return nullptr;
    GpuMarker marker("MarkCellOrdinals");
    D3D11::DepthStencil* mask = cache->GetDepthStencil(int32_t(TriangleOctree::kCellTextureWidth),
                                                       int32_t(TriangleOctree::kCellTextureHeight),
                                                       Platform::Gpu::FORMAT_D16_UNORM, 1);
    if (!mask) return nullptr;
    mask->Clear(1.0f);
    // No colour target is pushed, so the marking pass writes depth alone, over the 1.0 just
    // cleared.
    device->GetRenderTargetStack().Push(nullptr, 0, mask, false);
    const bool drawn = effect->DrawFullScreen("MarkCellOrdinals");
    device->GetRenderTargetStack().Pop();
    // Stored before the result is known, so that on failure ReturnCellOrdinalMask finds the mask
    // and unlocks it.
    m_cellOrdinalMask = mask;
    // Counts failed draws too and is not reset when a mask is returned, so two masks of this node
    // do not share a number.
    ++m_cellOrdinalMaskDraws;
    if (!drawn) {
        ReturnCellOrdinalMask();
        return nullptr;
    }
    m_cellOrdinalMaskEffect = effect;
    m_cellOrdinalMaskSource = source;
    m_cellOrdinalMaskGeneration = generation;
    return m_cellOrdinalMask;
}

void TriangleOctreeNode::ReturnCellOrdinalMask()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    // Depth buffers sit in a list of their own in the cache, so the unlock names that list. The
    // fields are cleared in any case, which makes the next request draw a new mask.
    if (cache && m_cellOrdinalMask) cache->UnlockCacheEntry(cache->GetDepthStencilList(), m_cellOrdinalMask);
    m_cellOrdinalMask = nullptr;
    m_cellOrdinalMaskEffect = nullptr;
    m_cellOrdinalMaskSource = nullptr;
    m_cellOrdinalMaskGeneration = 0;
}

// Digests what the cell G-buffer is drawn from: the effect, the build, the cell map, the grid and
// the material records. An input added to that pass has to be folded in here too, or its changes
// would leave old pixels in place.
uint64_t TriangleOctreeNode::CellGBufferKey(RenderManager* manager) const
{
    uint64_t hash = Core::kDigestSeed;
    const BaseShader* effect = GetTracerEffect();
    // Folds in the pointer's value, not the effect's contents, so switching to another effect
    // object changes the key.
    Core::FoldDigest(hash, &effect, sizeof(effect));
    Core::FoldDigest(hash, &m_buildCount, sizeof(m_buildCount));
    const uint64_t cellMap = m_octree.GetBuffersGeneration();
    Core::FoldDigest(hash, &cellMap, sizeof(cellMap));
    Core::FoldDigest(hash, &m_octree.GetWorldToGrid(), sizeof(Core::Matrix44));
    for (int32_t i = 0; manager && i < manager->GetDrawCallBatchCount(); ++i) {
        // Zeroed first, so that bytes WriteRecord leaves alone do not carry stack contents into
        // the digest and make equal materials look different.
        ShaderShared::MaterialProperties record{};
        manager->GetDrawCallBatch(i).WriteRecord(record);
        Core::FoldDigest(hash, &record, sizeof(record));
    }
    // Zero is reserved for contents that are not valid, so a digest that happens to be zero
    // becomes 1.
    return hash == 0 ? 1 : hash;
}

// Extends the G-buffer key with what the lighting pass adds: accelerator boxes, ambient colour and
// lights. Whatever redraws the G-buffer therefore also lights the cells again.
uint64_t TriangleOctreeNode::LitCellsKey(RenderManager* manager, const float (*positions)[4],
                                         const float (*colours)[4], uint32_t count) const
{
    uint64_t hash = CellGBufferKey(manager);
    Core::FoldDigest(hash, &m_acceleratorBoxes, sizeof(m_acceleratorBoxes));
    Core::FoldDigest(hash, m_ambientColour, sizeof(m_ambientColour));
    Core::FoldDigest(hash, &count, sizeof(count));
    // Covers the used entries alone: three lights fold in 48 bytes of positions and 48 of colours.
    // The count goes in before them, so lists of different lengths stay distinct.
    Core::FoldDigest(hash, positions, sizeof(float[4]) * count);
    Core::FoldDigest(hash, colours, sizeof(float[4]) * count);
    return hash == 0 ? 1 : hash;
}

void TriangleOctreeNode::ShowVoxels(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = GetTracerEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    RenderPass* pass = manager ? manager->GetRenderPass(1) : nullptr;
    // Prefers the layer that pass 1 renders into and falls back to the context's current layer
    // when the pass or its target layer is absent.
    RenderLayer* layer = pass && pass->m_targetLayer ? pass->m_targetLayer : context->m_currentRenderLayer;
    if (!e || !device || !layer || !m_octree.IsTraceable()) return;
    // The deferred layer's colour target; a forward layer draws straight
    // into its composition buffer.
    D3D11::RenderTarget* target = layer->GetColourTarget() ? layer->GetColourTarget() : layer->GetCompositionBuffer();
    if (!target) return;
    m_octree.BindToShader(e);
    // The inverse matrix takes a screen pixel back to world space; with the eye position that is
    // enough to set up a view ray per pixel.
    OctreeNodeSetMatrix(e, "TRACERINVERSEVIEWPROJECTION", context->m_viewProjectionInverse);
    OctreeNodeSetFloat3(e, "TRACEREYEPOSITION", context->m_cameraPosition.x, context->m_cameraPosition.y,
                        context->m_cameraPosition.z);
    D3D11::RenderTarget* targets[1] = {target};
    // Pushed without a depth buffer, so existing scene depth does not hide the voxels.
    device->GetRenderTargetStack().Push(targets, 1, nullptr, false);
    OctreeNodeViewport(target->GetWidth(), target->GetHeight());
    e->DrawFullScreen("RenderVoxels");
    device->GetRenderTargetStack().Pop();
}

// Like the other jobs below, forwards to the node and does nothing once the node's destructor has
// cleared the pointer.
void TriangleOctreeNode::UpdateJob::Execute(RenderContext* c, RenderManager* m) { if (m_node) m_node->UpdateAndBuild(c, m); }
void TriangleOctreeNode::ShadowJob::Execute(RenderContext* c, RenderManager* m) { if (m_node) m_node->RenderShadows(c, m); }
void TriangleOctreeNode::MetricsJob::Execute(RenderContext* c, RenderManager* m) { if (m_node) m_node->DrawMetrics(c, m); }
void TriangleOctreeNode::GenerateGBufferJob::Execute(RenderContext* c, RenderManager* m)
{
    if (m_node) m_node->GenerateCellGBuffer(c, m);
}
void TriangleOctreeNode::ShowVoxelsJob::Execute(RenderContext* c, RenderManager* m) { if (m_node) m_node->ShowVoxels(c, m); }

} // namespace Tessarine::Fwd
