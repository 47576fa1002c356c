/*
 * Bakes traced light for the linked objects into an 8-bit map, laid out by a camera's view or by
 * texture coordinates, or into colours for triangle corners. Render does not bake at once but
 * queues jobs around the render passes. A bake chooses a triangle octree, fills a buffer of rays
 * for the current mode, traces it in one or more passes and emits the result. Buffers, textures
 * and targets are borrowed from a shared cache, so every path has to hand them back, and shader
 * slots are cleared once a step is done with them. The accumulated map and the vertex colours
 * outlive a bake; the 8-bit map is dropped when the next one starts.
 */
#include "fwd/lights/LightingBakeNode.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderTarget.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/meshing/BakedSurfaceNetNode.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/raytrace/BakeLightingNode.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/raytrace/RaytraceSky.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_lightingBakeNodeListed =
        Scenegraph::ListParameterTable("LightingBakeNode", kLightingBakeNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

constexpr int32_t kGBufferPass = -5;
constexpr int32_t kColourPass2 = 1;
// Group sizes for turning work into dispatch counts, which must agree with the effect's thread
// groups. Image passes go in tiles of 8 x 8, so 100 texels across need 13 groups; linear lists of
// rays, texels or corners go in runs of 64.
constexpr uint32_t kTileGroup = 8;
constexpr uint32_t kBakeRayGroup = 64;
constexpr int32_t kMaxRefinementPasses = 500;

// Counts the living nodes so that the last one to go can drop the shared effect. It is a plain
// integer, so nodes must not be made and destroyed on several threads at once.
uint32_t g_lightingBakeUsers = 0;
Core::Ref<BaseShader> g_lightingBakeEffect;

// Hands back a render target borrowed from the cache.
void GiveBackTarget(D3D11::RenderTarget*& target)
{
    // The pointer is passed by reference and ends as null in every case, so callers may pass a
    // target they never got or give one back twice.
    if (target)
        if (D3D11::RenderTargetCache* cache = Raytrace::Cache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

} // namespace

LightingBakeNode::LightingBakeNode()
    : m_boundingBox("Bounding Box", 1)
    , m_skybox("Skybox", 1)
    , m_objects("Objects", 1000)
    , m_camera("Camera", 1)
    , m_triangleOctree("Triangle Octree", 1)
    , m_bakeJob(new BakeJob(this))
    , m_applyJob(new ApplyJob(this))
    , m_previewJob(new PreviewJob(this))
{
    Scenegraph::NameParameters(*this, kLightingBakeNodeParameters);
    ++g_lightingBakeUsers;
    m_boundingBox.AddAcceptedType(3);
    m_skybox.AddAcceptedType(631);
    m_objects.AddAcceptedType(ObjectNode::kPrime);
    // The bake passes draw and count baked surface nets too.
    m_objects.AddAcceptedType(BakedSurfaceNetNode::kPrime);
    m_camera.AddAcceptedType(Scenegraph::BaseCameraNode::kPrime);
    m_triangleOctree.AddAcceptedType(TriangleOctreeNode::kPrime);
}

LightingBakeNode::~LightingBakeNode()
{
    // The jobs are reference counted and point back at the node with a bare pointer. It is cleared
    // first, so a job still held elsewhere does not keep the address of a dead node.
    m_bakeJob->m_node = nullptr;
    m_applyJob->m_node = nullptr;
    m_previewJob->m_node = nullptr;
    ReleaseFrameResources();
    Raytrace::GiveBack(m_previousLightmap);
    Raytrace::GiveBack(m_currentLightmap);
    ReleaseVertexColours();
    m_octree.ReleaseBuffers();
    m_exportStaging.Reset();
    m_classEffect.Reset();
    // The node's own reference went just above. The file-level one goes with the last node, and a
    // node made later loads the effect again.
    if (--g_lightingBakeUsers == 0) g_lightingBakeEffect.Reset();
}

BaseShader* LightingBakeNode::GetEffect()
{
    // An effect set as in use takes precedence over the shared one. Otherwise the shared effect is
    // made on first demand; if that fails the pointers stay null and the next call tries again.
    if (m_effectInUse) return m_effectInUse;
    if (!m_classEffect) {
        if (!g_lightingBakeEffect) g_lightingBakeEffect = BaseShader::CreateFromEmbedded("LightingBakeShader.fx");
        m_classEffect = g_lightingBakeEffect;
    }
    return m_classEffect.Get();
}

LightingBakeNode::DispatchShape LightingBakeNode::GetDispatchShape(uint32_t items, uint32_t maxGroupsX)
{
    // Spreads a linear list over rows of groups, since D3D11 allows at most 65,535 groups in one
    // dimension. A map of 2048 x 2048 has 4,194,304 texels, which is 65,536 groups of 64 and
    // already one too many for a single row. Callers also bind x as EMITGROUPSX, so that the
    // shader can work out a group's place in the list.
    return CoveringGroupGrid(items, kBakeRayGroup, maxGroupsX);
}

// Sizes and dispatches in this code use these clamped values, not the raw parameters, so a width
// of 0 bakes as 4.
uint32_t LightingBakeNode::GetWidth() const { return uint32_t(std::clamp(m_width, 4, int32_t(kMaxSize))); }
uint32_t LightingBakeNode::GetHeight() const { return uint32_t(std::clamp(m_height, 4, int32_t(kMaxSize))); }

int32_t LightingBakeNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input : {&m_objects, &m_triangleOctree, &m_boundingBox, &m_skybox, &m_camera})
        out.PushBack(input);
    // The 5 must match the number of inputs in the list above.
    return 5 + BaseNode::GetNodeInputs(out);
}

void LightingBakeNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                              Scenegraph::BaseRenderManager* manager)
{
    // Requested during the update, ahead of Render, and without looking at m_enabled.
    if (manager) static_cast<RenderManager*>(manager)->m_secondColourTarget = true;
    BaseNode::Update(parent, context, manager);
}

void LightingBakeNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    // GetEffect may load the effect here. Without it no job is queued, so the frame runs as if the
    // node were disabled.
    if (!m_enabled || !manager || !GetEffect()) return;
    manager->m_secondColourTarget = true;
    if (RenderPass* pass = manager->GetRenderPass(kGBufferPass)) {
        // The bake runs ahead of the G-buffer pass, so the elements have their baked light before
        // that pass draws them.
        pass->AddPreRenderJob(m_bakeJob.Get());
        pass->AddPostRenderJob(m_applyJob.Get());
    } else {
        // With no G-buffer pass the bake still runs before rendering, but the apply job has no
        // pass to follow and is not queued.
        manager->AddPreRenderOperation(m_bakeJob.Get());
    }
    if (RenderPass* pass = manager->GetRenderPass(kColourPass2)) pass->AddPostRenderJob(m_previewJob.Get());
}

// Resets the path tracer alone; the accumulated map and the vertex colours stay for the next bake.
void LightingBakeNode::ReleaseFrameResources() { m_pathTracer.Reset(); }

bool LightingBakeNode::IsLinkedObject(const Scenegraph::BaseNode* node) const
{
    // Null is accepted so that callers can pass the parent of a node that has none. The search
    // below is linear and runs for each render element, so its cost is elements times links.
    if (!node) return false;
    for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i)
        if (m_objects.GetNode(i) == node) return true;
    return false;
}

TriangleOctree* LightingBakeNode::ChooseOctree(RenderContext* context, RenderManager* manager)
{
    // A linked octree is used as it stands and is not built here. The pointer returned belongs to
    // the linked node or to this one, so the caller must not free it.
    Scenegraph::BaseNode* linked = m_triangleOctree.GetNumLinks() ? m_triangleOctree.GetNode(0) : nullptr;
    if (linked && linked->IsKindOf(TriangleOctreeNode::kTypeId))
        return &static_cast<TriangleOctreeNode*>(linked)->GetOctree();

    // The own octree, built again every bake over the scene in the box of
    // the "Bounding Box" link or of the node itself.
    Scenegraph::BaseNode* boxNode = m_boundingBox.GetNumLinks() ? m_boundingBox.GetNode(0) : nullptr;
    // The octree takes its box from the context's world matrix, which is therefore swapped for the
    // build and put back afterwards, together with the matrices derived from it.
    const Core::Matrix44 savedWorld = context->m_world;
    Core::Matrix44 box;
    if (boxNode && boxNode->GetNumInstances() > 0) box = boxNode->GetInstance(0).world;
    else if (GetNumInstances() > 0) box = GetInstance(0).world;
    context->m_world = box;
    context->UpdateWorldMatrices();
    m_octree.ReleaseBuffers();
    m_octree.Build(context, manager, nullptr, nullptr, false, true);
    m_octree.UpdateObjectNodes(context, &m_objects, nullptr);
    context->m_world = savedWorld;
    context->UpdateWorldMatrices();
    return &m_octree;
}

void LightingBakeNode::BindObjectMask(RenderManager* manager, TriangleOctree* octree)
{
    // With nothing linked every bit is set and no object is left out. With links the mask starts
    // empty and gains a bit for each drawn element that belongs to a linked object.
    uint32_t mask = 0xFFFFFFFFu;
    if (m_objects.GetNumLinks() > 0 && manager) {
        mask = 0;
        for (int32_t i = 0; i < manager->GetElementCount(); ++i) {
            RenderElement* element = manager->GetElement(i);
            const int32_t index = element ? element->GetObjectIndex() : -1;
            if (index < 0 || index >= 256) continue;
            Scenegraph::BaseNode* node = element->m_node;
            // The parent is tested too, so elements of a linked object's clones count. Indices
            // fold into 32 bits: objects 5 and 37 share bit 5, and linking one of them lets both
            // through.
            if (IsLinkedObject(node) || (node && node->GetNumParents() > 0 && IsLinkedObject(node->GetParent(0)))) mask |= 1u << (index % 32);
        }
    }
    // The node's effect and the path tracer's hold separate parameters, so both need the mask and
    // the grid transform. The tracer may not have an effect yet and is then passed over.
    for (BaseShader* e : {GetEffect(), m_pathTracer.GetEffect()}) {
        if (!e) continue;
        Raytrace::BindUInt(e, "AFFECTINGOBJECTMASK", mask);
        Raytrace::BindMatrix(e, "WORLDTOGRIDTRANSFORM", octree->GetWorldToGrid());
    }
}

void LightingBakeNode::BakePass(RenderContext* context, RenderManager* manager)
{
    // Bake has many early exits, and the assignment is kept out here so that none of them skips
    // it. After a switch to another mode, the vertex colours are given back on the next pass.
    Bake(context, manager);
    // The last vertex bake shows on the objects, also in a frame whose bake
    // stopped early.
    if (m_mode == kVertexColours) AssignVertexColours(manager);
    else ReleaseVertexColours();
}

void LightingBakeNode::Bake(RenderContext* context, RenderManager* manager)
{
    // The 8-bit map goes first, so a bake that stops early leaves none, and drawing, assigning and
    // exporting all test for that. The accumulated map is kept, so one failed bake does not
    // restart the accumulation.
    Raytrace::GiveBack(m_currentLightmap);
    m_lastRayCount = 0;
    m_lastPreviousWeight = 0.0f;
    BaseShader* e = GetEffect();
    if (!e || !context) return;
    TriangleOctree* octree = ChooseOctree(context, manager);
    if (!octree || !octree->IsTraceable() || !octree->GetTriangleBuffer()) return;
    const RaytraceSky sky = FindLinkedSky(m_skybox);
    // This binds the octree to the node's own effect, which generates the rays and emits the
    // results; the path tracer is handed the octree separately in Trace.
    octree->BindToShader(e);
    BindObjectMask(manager, octree);

    D3D11::StructuredBuffer* rays = nullptr;
    if (m_mode == kCameraMap) rays = GenerateCameraMapRays(context, manager);
    else if (m_mode == kUVMap) rays = GenerateLightMapRays(context, manager);
    else if (m_mode == kVertexColours) rays = GenerateVertexRays(context);
    // A generator that fails has already returned what it borrowed, so there is nothing to give
    // back here.
    if (!rays) return;
    m_lastRayCount = rays->GetElementCount();
    // Every slot is traced; slots without a surface carry no location.
    D3D11::StructuredBuffer* count = Raytrace::BorrowBuffer(4, 4);
    if (count) {
        // The tracer takes its ray count from a GPU buffer. Clearing the buffer to the count
        // writes that number into it without an upload.
        count->ClearUnorderedAccessView(m_lastRayCount);
        // Dropped before tracing, so that an output buffer found after the passes belongs to this
        // bake and not to the one before.
        m_pathTracer.ReleaseOutput();
        m_pathTracer.m_skyWorldToCube = sky.worldToCube;
        const int32_t passes = std::clamp(m_refinementPasses, 1, kMaxRefinementPasses);
        // ChooseOctree returns either the node's own octree or that of the first link, so
        // comparing addresses tells which. In the second case it has already checked the link's
        // type, which is what makes the cast valid.
        TriangleOctreeNode* octreeNode = octree == &m_octree ? nullptr
                                                             : static_cast<TriangleOctreeNode*>(m_triangleOctree.GetNode(0));
        {
            GpuMarker marker("LightingBakeTrace");
            // Every pass traces the same rays again. At least one pass runs even when the
            // parameter is 0 or negative.
            for (int32_t pass = 0; pass < passes; ++pass)
                m_pathTracer.Trace(context, manager, octree, octreeNode, rays, count, sky.cube,
                                   m_emissiveScale.GetValue());
        }
        if (m_pathTracer.GetOutputBuffer() && m_mode == kVertexColours) {
            EmitVertexColours(context, rays);
        } else if (m_pathTracer.GetOutputBuffer()) {
            Emit(context, rays);
            // A camera map is laid out by the view and not by the objects' texture coordinates, so
            // it is not put on their surfaces.
            if (m_mode == kUVMap) AssignToObjects(manager);
        }
    }
    Raytrace::GiveBack(count);
    Raytrace::GiveBack(rays);
}

D3D11::StructuredBuffer* LightingBakeNode::DispatchRays(RenderContext* context, const char* technique)
{
    BaseShader* e = GetEffect();
    const uint32_t w = GetWidth(), h = GetHeight();
    D3D11::StructuredBuffer* rays = Raytrace::BorrowBuffer(w * h, BidirectionalPathTracer::kRayStride);
    if (!rays) return nullptr;
    // All bits set marks every slot as having no texel, so a slot the shader leaves alone reads as
    // empty.
    rays->ClearUnorderedAccessView(0xFFFFFFFFu);
    Raytrace::Bind(e, "RWRAYINPUTBUFFER", rays);
    Raytrace::BindUInt(e, "LIGHTMAPWIDTH", w);
    Raytrace::BindUInt(e, "LIGHTMAPHEIGHT", h);
    BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
    const bool ran = Raytrace::Run(e, context, technique, CoveringGroups(w, kTileGroup), CoveringGroups(h, kTileGroup), 1);
    // The tracer reads this buffer next, and D3D11 does not let a resource be bound for writing
    // and reading at once.
    Raytrace::Bind(e, "RWRAYINPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    // GiveBack leaves the pointer null, so after a failed dispatch the count below is skipped and
    // the caller gets null.
    if (!ran) Raytrace::GiveBack(rays);
    if (rays && m_countCoveredTexels) {
        // Word 3 of a ray holds its texel, 0xFFFFFFFF for none.
        m_lastCoveredTexels = 0;
        // Counting needs the rays on the CPU: they are copied to a staging buffer and read back,
        // which waits for the GPU. That cost is paid when m_countCoveredTexels is set.
        Core::Ref<D3D11::StructuredBuffer> staging(new D3D11::StructuredBuffer());
        Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
        if (gpu && staging->CreateStaging(rays->GetElementCount(), rays->GetElementSize())) {
            gpu->CopyResource(staging->GetBuffer(), rays->GetBuffer());
            if (const auto* words = static_cast<const uint32_t*>(staging->LockRead(true))) {
                for (uint32_t r = 0; r < rays->GetElementCount(); ++r)
                    m_lastCoveredTexels += words[size_t(r) * (BidirectionalPathTracer::kRayStride / 4) + 3] !=
                                           0xFFFFFFFFu;
                staging->Unlock();
            }
        }
    }
    return rays;
}

D3D11::StructuredBuffer* LightingBakeNode::GenerateCameraMapRays(RenderContext* context, RenderManager* manager)
{
    Scenegraph::BaseNode* linked = m_camera.GetNumLinks() ? m_camera.GetNode(0) : nullptr;
    Scenegraph::BaseCameraNode* camera = linked && linked->IsKindOf(Scenegraph::BaseCameraNode::kTypeId)
                                             ? static_cast<Scenegraph::BaseCameraNode*>(linked)
                                             : context->m_camera;
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!camera || !cache || !device || !manager) return nullptr;
    const uint32_t w = GetWidth(), h = GetHeight();

    Scenegraph::CameraState saved;
    // The context is switched to the baking camera until the rays are made. The early exits lie
    // above this line, so every path from here reaches the restore at the end.
    context->GetCameraState(saved);
    // The projection is read after the aspect ratio is set, so that it fits the map: 1024 x 512
    // gives a ratio of 2.
    camera->SetAspectRatio(float(w) / float(h));
    context->m_view = camera->m_view;
    context->m_projection = camera->m_projection;
    context->m_nearPlane = camera->GetNearPlane();
    context->m_farPlane = camera->GetFarPlane();
    context->UpdateViewMatrices();
    // Kept on the node because ExportLightmap hands out their product, and by then the context has
    // its own camera back.
    m_view = camera->m_view;
    m_projection = camera->m_projection;

    D3D11::RenderTarget* colour = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    D3D11::RenderTarget* normal = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    D3D11::DepthStencil* depth = cache->GetDepthStencil(int32_t(w), int32_t(h), Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
    D3D11::StructuredBuffer* rays = nullptr;
    if (colour && normal && depth) {
        // Only linked objects are drawn into these targets. Pixels that show none of them keep the
        // cleared values: zero colour and normal, and a depth of 1.
        colour->Clear(0, 0, 0, 0);
        normal->Clear(0, 0, 0, 0);
        depth->Clear(1.0f);
        D3D11::RenderTarget* targets[2] = {colour, normal};
        if (device->PushRenderTargets(targets, 2, depth, false)) {
            for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i)
                if (Scenegraph::BaseNode* node = m_objects.GetNode(i))
                    manager->RenderNodeElements(context, node, kGBufferPass, true, false);
            // The targets have to be unbound before their textures can be read as shader inputs.
            device->PopRenderTargets();
            BaseShader* e = GetEffect();
            e->SetTexture("COLOURBUFFER", colour->GetTexture());
            e->SetTexture("NORMALBUFFER", normal->GetTexture());
            e->SetTexture("DEPTHBUFFER", depth->GetTexture());
            // Runs before the camera state is restored, because DispatchRays binds the standard
            // semantics from the context and the shader has to see the view that filled the depth
            // buffer.
            rays = DispatchRays(context, "GenerateCameraMapRays");
            for (const char* semantic : {"COLOURBUFFER", "NORMALBUFFER", "DEPTHBUFFER"}) e->SetTexture(semantic, nullptr);
        }
    }
    // Also reached when one of the targets could not be had, so each is checked for null. The
    // depth buffer lives in another list of the cache and goes back by its own call.
    GiveBackTarget(colour);
    GiveBackTarget(normal);
    if (depth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
    context->SetCameraState(saved);
    context->UpdateViewMatrices();
    return rays;
}

D3D11::StructuredBuffer* LightingBakeNode::GenerateLightMapRays(RenderContext* context, RenderManager* manager)
{
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!cache || !device || !manager) return nullptr;
    const uint32_t w = GetWidth(), h = GetHeight();
    D3D11::RenderTarget* colour = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    D3D11::RenderTarget* normal = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
    D3D11::RenderTarget* position = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
    D3D11::StructuredBuffer* rays = nullptr;
    if (colour && normal && position) {
        for (D3D11::RenderTarget* target : {colour, normal, position}) target->Clear(0, 0, 0, 0);
        // The linked objects drawn at their texture coordinates: the
        // G-buffer pass then writes each texel's world normal (n x 0.5 +
        // 0.5) and world position, both with a coverage of 1.
        Scenegraph::CameraState saved;
        context->GetCameraState(saved);
        // Wireframe or a debug shading mode would change what the G-buffer pass writes into the
        // texels. Both are switched off for this draw and restored after it.
        const bool wireframe = manager->m_wireframe;
        const int32_t shading = manager->m_viewportShadingMode;
        manager->m_wireframe = false;
        manager->m_viewportShadingMode = 0;
        m_uvCamera.Evaluate(nullptr, context);
        context->m_camera = &m_uvCamera;
        context->m_view.SetIdentity();
        context->m_projection.SetIdentity();
        context->UpdateViewMatrices();
        const Core::Matrix44 savedWorld = context->m_world;
        // The position belongs in the fifth output of the G-buffer pass, so the two outputs
        // between are left empty to keep the slots in place. No depth buffer is bound, since
        // surfaces laid out by texture coordinates do not hide one another.
        D3D11::RenderTarget* targets[5] = {colour, normal, nullptr, nullptr, position};
        if (device->PushRenderTargets(targets, 5, nullptr, false)) {
            // The flag covers just these draws; left set, later passes would be drawn in texture
            // space as well.
            context->m_uvRender = 1;
            for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i) {
                Scenegraph::BaseNode* node = m_objects.GetNode(i);
                if (!node || !(node->IsKindOf(ObjectNode::kTypeId) || node->IsKindOf(Primitive3DNode::kTypeId))) continue;
                // Reset for each node, because drawing the one before may have left its own matrix
                // on the context.
                context->m_world.SetIdentity();
                context->UpdateWorldMatrices();
                manager->RenderNodeElements(context, node, kGBufferPass, true, true);
            }
            context->m_uvRender = 0;
            device->PopRenderTargets();
        }
        manager->m_wireframe = wireframe;
        manager->m_viewportShadingMode = shading;
        context->SetCameraState(saved);
        context->m_world = savedWorld;
        context->UpdateViewMatrices();
        context->UpdateWorldMatrices();

        BaseShader* e = GetEffect();
        e->SetTexture("POSITIONBUFFER", position->GetTexture());
        e->SetTexture("NORMALBUFFER", normal->GetTexture());
        rays = DispatchRays(context, "GenerateLightMapRays");
        for (const char* semantic : {"POSITIONBUFFER", "NORMALBUFFER"}) e->SetTexture(semantic, nullptr);
    }
    GiveBackTarget(colour);
    GiveBackTarget(normal);
    GiveBackTarget(position);
    return rays;
}

D3D11::StructuredBuffer* LightingBakeNode::GenerateVertexRays(RenderContext* context)
{
    // The linked nodes' geometry as this frame draws it, their rays one
    // after another; colours kept for nodes no longer baked go back.
    std::vector<VertexObject> objects;
    // Runs parallel to objects: entry i of both describes the same node, so they must be filled
    // together. The instance data is not kept beyond this call.
    std::vector<ObjectInstanceData> instances;
    uint32_t total = 0;
    for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_objects.GetNode(i);
        ObjectInstanceData instance;
        if (!BakeLightingNode::GetBakeInstance(instance, *context, node) || !instance.m_vertexBuffer ||
            !instance.m_vertexNormalBuffer)
            continue;
        VertexObject object;
        object.m_node = node;
        // The offset is the number of rays before this object. With 100 and 250 vertices the
        // offsets are 0 and 100 and the buffer holds 350 rays. The vertex count is the smallest of
        // the three sizes, so no ray reads past a buffer's end.
        object.m_offset = total;
        object.m_vertices = std::min({instance.m_vertexCount, instance.m_vertexBuffer->GetElementCount(),
                                      instance.m_vertexNormalBuffer->GetElementCount()});
        object.m_cornerPoints = instance.m_triangleIndexBuffer;
        if (object.m_vertices == 0) continue;
        // A node baked before keeps its colour buffer. The swap moves it into the new entry and
        // leaves the old one without it, so the release below does not hand back a buffer still in
        // use.
        for (VertexObject& kept : m_vertexObjects)
            if (kept.m_node == node) std::swap(object.m_colours, kept.m_colours);
        total += object.m_vertices;
        objects.push_back(object);
        instances.push_back(instance);
    }
    // Must come after the swaps and before the new list is moved in: what is still in the old list
    // belongs to nodes that are no longer baked.
    ReleaseVertexColours();
    m_vertexObjects = std::move(objects);
    BaseShader* e = GetEffect();
    // With no vertices at all nothing is borrowed, and Bake stops on the null it gets.
    D3D11::StructuredBuffer* rays = total ? Raytrace::BorrowBuffer(total, BidirectionalPathTracer::kRayStride) : nullptr;
    if (!rays) return nullptr;
    rays->ClearUnorderedAccessView(0xFFFFFFFFu);
    BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
    Raytrace::Bind(e, "RWRAYINPUTBUFFER", rays);
    bool ran = true;
    m_lastVertexRayShape = DispatchShape();
    // One dispatch for each object, writing to its own range of the shared ray buffer. The first
    // failure ends the loop and the whole buffer is given back, so a partly filled one is never
    // traced.
    for (size_t i = 0; i < m_vertexObjects.size() && ran; ++i) {
        const VertexObject& object = m_vertexObjects[i];
        Raytrace::Bind(e, "INPOSITIONBUFFER", instances[i].m_vertexBuffer);
        Raytrace::Bind(e, "INNORMALBUFFER", instances[i].m_vertexNormalBuffer);
        Raytrace::BindUInt(e, "OUTPUTOFFSET", object.m_offset);
        Raytrace::BindUInt(e, "NUMVERTICES", object.m_vertices);
        Raytrace::BindMatrix(e, "OBJECTWORLD", instances[i].m_world);
        const DispatchShape shape = GetDispatchShape(object.m_vertices, m_maxEmitGroupsX);
        Raytrace::BindUInt(e, "EMITGROUPSX", shape.x);
        ran = Raytrace::Run(e, context, "GenerateVertexRays", shape.x, shape.y, 1);
        m_lastVertexRayShape = shape;
    }
    for (const char* semantic : {"RWRAYINPUTBUFFER", "INPOSITIONBUFFER", "INNORMALBUFFER"})
        Raytrace::Bind(e, semantic, static_cast<D3D11::StructuredBuffer*>(nullptr));
    if (!ran) Raytrace::GiveBack(rays);
    return rays;
}

void LightingBakeNode::EmitVertexColours(RenderContext* context, D3D11::StructuredBuffer* rays)
{
    BaseShader* e = GetEffect();
    Raytrace::Bind(e, "RESULTOUTPUTBUFFER", m_pathTracer.GetOutputBuffer());
    Raytrace::Bind(e, "RAYINPUTBUFFER", rays);
    m_lastCornerShape = DispatchShape();
    for (VertexObject& object : m_vertexObjects) {
        // Rays are traced for vertices but colours are stored for triangle corners: a quad of two
        // triangles has 4 vertices and 6 corners, so 4 results become 6 colours.
        const uint32_t corners = object.m_cornerPoints ? object.m_cornerPoints->GetElementCount() : 0;
        // A buffer of another size belongs to an earlier shape of the mesh. GiveBack nulls the
        // pointer, which makes the next test borrow one that fits.
        if (object.m_colours && object.m_colours->GetElementCount() != corners) Raytrace::GiveBack(object.m_colours);
        if (!object.m_colours && corners) {
            // Corners not baked yet show black.
            object.m_colours = Raytrace::BorrowBuffer(corners, 4);
            if (object.m_colours) object.m_colours->ClearUnorderedAccessView(0xFF000000u);
        }
        if (!object.m_colours) continue;
        Raytrace::Bind(e, "CORNERPOINTBUFFER", object.m_cornerPoints);
        Raytrace::Bind(e, "RWCORNERCOLOURBUFFER", object.m_colours);
        Raytrace::BindUInt(e, "OUTPUTOFFSET", object.m_offset);
        Raytrace::BindUInt(e, "NUMVERTICES", object.m_vertices);
        const DispatchShape shape = GetDispatchShape(corners, m_maxEmitGroupsX);
        Raytrace::BindUInt(e, "EMITGROUPSX", shape.x);
        Raytrace::Run(e, context, "EmitVertexColours", shape.x, shape.y, 1);
        m_lastCornerShape = shape;
        // Unbound inside the loop, so that the buffer is free to be read when the objects are
        // drawn.
        Raytrace::Bind(e, "RWCORNERCOLOURBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        object.m_cornerPoints = nullptr; // this frame's only
    }
    for (const char* semantic : {"RESULTOUTPUTBUFFER", "RAYINPUTBUFFER", "CORNERPOINTBUFFER"})
        Raytrace::Bind(e, semantic, static_cast<D3D11::StructuredBuffer*>(nullptr));
}

void LightingBakeNode::AssignVertexColours(RenderManager* manager)
{
    if (!manager) return;
    for (int32_t i = 0; i < manager->GetElementCount(); ++i) {
        RenderElement* element = manager->GetElement(i);
        Scenegraph::BaseNode* node = element ? element->m_node : nullptr;
        if (!node) continue;
        Scenegraph::BaseNode* owner = node->GetNumParents() > 0 ? node->GetParent(0) : nullptr;
        // The node's own colours come first and the parent's serve clones. An element that finds
        // neither is left untouched.
        D3D11::StructuredBuffer* colours = GetVertexColours(node);
        if (!colours && owner) colours = GetVertexColours(owner);
        if (colours) element->m_bakedVertexColours = colours;
    }
}

D3D11::StructuredBuffer* LightingBakeNode::GetVertexColours(const Scenegraph::BaseNode* node) const
{
    // A node linked twice has two entries, and the first one answers. Null can also mean that the
    // node is listed but has no colours yet.
    for (const VertexObject& object : m_vertexObjects)
        if (node && object.m_node == node) return object.m_colours;
    return nullptr;
}

void LightingBakeNode::ReleaseVertexColours()
{
    // The buffers are borrowed, so they must go back to the cache before the list that holds their
    // pointers is cleared.
    for (VertexObject& object : m_vertexObjects) Raytrace::GiveBack(object.m_colours);
    m_vertexObjects.clear();
}

void LightingBakeNode::Emit(RenderContext* context, D3D11::StructuredBuffer* rays)
{
    BaseShader* e = GetEffect();
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    const uint32_t w = GetWidth(), h = GetHeight();
    if (!cache || !device || !gpu) return;
    // A previous map of another size starts the accumulation again.
    if (m_previousLightmap && (m_previousLightmap->GetWidth() != w || m_previousLightmap->GetHeight() != h))
        Raytrace::GiveBack(m_previousLightmap);
    D3D11::Texture* accumulated = Raytrace::BorrowTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT);
    // Leaving here keeps the previous map, so the accumulation can go on with the next bake.
    if (!accumulated) return;
    accumulated->ClearUnorderedAccessViewFloat(0, 0, 0, 0);
    Raytrace::Bind(e, "RWCURRENTLIGHTMAP", accumulated);
    Raytrace::Bind(e, "RESULTOUTPUTBUFFER", m_pathTracer.GetOutputBuffer());
    Raytrace::Bind(e, "RAYINPUTBUFFER", rays);
    Raytrace::Bind(e, "PREVIOUSRESULTLIGHTMAP", m_previousLightmap);
    Raytrace::BindUInt(e, "LIGHTMAPWIDTH", w);
    Raytrace::BindUInt(e, "LIGHTMAPHEIGHT", h);
    // The earlier result has no weight when there is none, or when the context's time is at or
    // near 0, so rewinding to the start begins a fresh accumulation.
    m_lastPreviousWeight = m_previousLightmap && context->m_time > 0.0001f ? m_previousFrameBlend.GetValue() : 0.0f;
    Raytrace::BindFloat(e, "PREVIOUSFRAMEWEIGHT", m_lastPreviousWeight);
    const DispatchShape shape = GetDispatchShape(w * h, m_maxEmitGroupsX);
    Raytrace::BindUInt(e, "EMITGROUPSX", shape.x);
    Raytrace::Run(e, context, "EmitLightmapResult", shape.x, shape.y, 1);
    Raytrace::Bind(e, "RWCURRENTLIGHTMAP", static_cast<D3D11::Texture*>(nullptr));
    Raytrace::Bind(e, "PREVIOUSRESULTLIGHTMAP", static_cast<D3D11::Texture*>(nullptr));
    // The old map is given back only now, after the dispatch that read it and after its slot was
    // cleared. The new one takes its place before any cleanup, so the cleaned and 8-bit versions
    // never feed back into the accumulation.
    Raytrace::GiveBack(m_previousLightmap);
    m_previousLightmap = accumulated;

    D3D11::Texture* cleaned = Raytrace::BorrowTexture(w, h, Gpu::FORMAT_R32G32B32A32_FLOAT);
    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(w), int32_t(h), Gpu::FORMAT_R8_UNORM, 1);
    if (cleaned && target) {
        Raytrace::Bind(e, "RWCURRENTLIGHTMAP", cleaned);
        Raytrace::Bind(e, "CURRENTLIGHTMAP", accumulated);
        Raytrace::Run(e, context, "CleanupLightmapResult", CoveringGroups(w, kTileGroup), CoveringGroups(h, kTileGroup), 1);
        Raytrace::Bind(e, "RWCURRENTLIGHTMAP", static_cast<D3D11::Texture*>(nullptr));
        // The cleaned map changes from output to input, which is why its write slot is emptied
        // first.
        Raytrace::Bind(e, "CURRENTLIGHTMAP", cleaned);
        if (device->PushRenderTargets(&target, 1, nullptr, false)) {
            BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
            e->DrawFullScreen("CompressTo8Bit");
            device->PopRenderTargets();
        }
        Raytrace::Bind(e, "CURRENTLIGHTMAP", static_cast<D3D11::Texture*>(nullptr));
        // The node needs a texture of its own, since the render target goes back to the cache
        // below. Both have the same size and format, as CopyResource requires. The texture is held
        // until the next bake or the destructor gives it back.
        m_currentLightmap = cache->GetTexture(w, h, Gpu::FORMAT_R8_UNORM, Gpu::FORMAT_R8_UNORM, 1, false,
                                              Gpu::FORMAT_UNKNOWN);
        if (m_currentLightmap && target->GetTexture())
            gpu->CopyResource(m_currentLightmap->GetTexture(), target->GetTexture()->GetTexture());
    }
    GiveBackTarget(target);
    Raytrace::GiveBack(cleaned);
}

void LightingBakeNode::AssignToObjects(RenderManager* manager)
{
    // Every surface of a linked object (or of its clones) this frame takes
    // the 8-bit map as its baked light, read as grey light.
    if (!manager || !m_currentLightmap) return;
    for (int32_t i = 0; i < manager->GetElementCount(); ++i) {
        RenderElement* element = manager->GetElement(i);
        Scenegraph::BaseNode* node = element ? element->m_node : nullptr;
        if (!node) continue;
        Scenegraph::BaseNode* owner = node->GetNumParents() > 0 ? node->GetParent(0) : nullptr;
        // Either the element's node or its parent may be the linked one. A missing parent is null,
        // for which IsLinkedObject returns false.
        if (IsLinkedObject(node) || IsLinkedObject(owner)) element->SetBakedLightMap(m_currentLightmap);
    }
}

void LightingBakeNode::DrawLightmap(RenderContext* context, D3D11::RenderTarget* target)
{
    BaseShader* e = GetEffect();
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!e || !device || !m_currentLightmap || m_mode == kVertexColours) return;
    Raytrace::Bind(e, "CURRENTLIGHTMAP", m_currentLightmap);
    // Without a target the map is drawn into whatever is bound at the time, which is how
    // DrawInViewport uses it. With one, the target is pushed and popped around the draw.
    if (!target) {
        e->DrawFullScreen("CopyToScreen");
    } else if (device->PushRenderTargets(&target, 1, nullptr, false)) {
        if (context) BaseShader::BindStandardSemantics(*context, e->GetStandardParameters());
        e->DrawFullScreen("CopyToScreen");
        device->PopRenderTargets();
    }
    Raytrace::Bind(e, "CURRENTLIGHTMAP", static_cast<D3D11::Texture*>(nullptr));
}

void LightingBakeNode::Preview(RenderContext* context, RenderManager* manager)
{
    if (!m_visualiseResults || !manager || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = manager->GetRenderLayer(0);
    // The preview is drawn over the composition buffer of the first render layer; if there is no
    // such layer or buffer it does nothing.
    if (layer && layer->GetCompositionBuffer()) DrawLightmap(context, layer->GetCompositionBuffer());
}

void LightingBakeNode::DrawInViewport(Scenegraph::RenderContext*)
{
    // The opposite test to the one in Preview, so the map is drawn by one of the two and not by
    // both.
    if (!m_visualiseResults) DrawLightmap(nullptr, nullptr);
}

bool LightingBakeNode::ExportLightmap(uint8_t* destination, Core::Matrix44* viewProjection)
{
    // Written before any test, so the caller gets the matrix even when the export returns false.
    // It comes from the last camera-map bake, the one place here that sets the two matrices.
    if (viewProjection) *viewProjection = m_view * m_projection;
    if (m_mode == kVertexColours || !m_currentLightmap || !destination) return false;
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // The destination holds W x H bytes: a map baked at another size is
    // not the one asked for.
    const uint32_t w = GetWidth(), h = GetHeight();
    if (!gpu || m_currentLightmap->GetWidth() != w || m_currentLightmap->GetHeight() != h) return false;
    // The staging texture is kept between exports and made again when the size changes. It is
    // stored on the node after its creation has succeeded, so a failure leaves the pointer null.
    if (m_exportStaging && (m_exportStaging->GetWidth() != w || m_exportStaging->GetHeight() != h))
        m_exportStaging.Reset();
    if (!m_exportStaging) {
        Core::Ref<D3D11::Texture> staging(new D3D11::Texture());
        if (!staging->CreateStaging(w, h, Gpu::FORMAT_R8_UNORM)) return false;
        m_exportStaging = std::move(staging);
    }
    gpu->CopyResource(m_exportStaging->GetTexture(), m_currentLightmap->GetTexture());
    void* data = nullptr;
    uint32_t pitch = 0;
    // Reading waits until the GPU has finished the copy just issued.
    if (!m_exportStaging->LockRead(0, &data, &pitch, true) || !data) return false;
    // Copied row by row, because the mapped rows may be padded while the destination is packed.
    // With a width of 100 and a pitch of 256, row 2 is read from byte 512 and written at byte 200.
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(destination + size_t(y) * w, static_cast<const uint8_t*>(data) + size_t(y) * pitch, w);
    m_exportStaging->Unlock(0);
    return true;
}

} // namespace Tessarine::Fwd
