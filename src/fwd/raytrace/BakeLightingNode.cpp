/*
 * Bakes the light of the linked lights onto the objects below this node, either into one texture
 * per object or into one colour per triangle corner. RenderChildren sends the children into a
 * private layer and queues jobs that run before the frame's passes. The bake job lights each
 * object that has no cached result, hands the results to the render elements, takes the objects
 * out of the linked lights' live light and moves the elements to the parent's layer. Results stay
 * in m_bakeCache, keyed by node, until the node is switched off, destroyed or set to bake
 * continuously.
 */
#include "fwd/raytrace/BakeLightingNode.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/RenderTarget.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/meshing/BakedSurfaceNetNode.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderManager.h"
#include "fwd/familybase/SkyLight.h"
#include "core/system/LogMessage.h"
#include "platform/gpu/Context.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_bakeLightingNodeListed =
        Scenegraph::ListParameterTable("BakeLightingNode", kBakeLightingNodeParameters);

} // namespace

namespace {

const char* const kSource = "Raytrace\\BakeLightingNode";
// Without this pass in the render manager RenderChildren bakes nothing and draws the children as
// usual.
constexpr int32_t kGBufferPass = -5;
// The group size and the record size below have to agree with what the compute shaders declare.
constexpr uint32_t kGroupSize = 64;
constexpr uint32_t kGBufferRecordBytes = 48;
// One effect for all instances; each holds its reference in m_sharedEffect.
BaseShader* g_effect = nullptr;

// Runs the technique over `count` items, 64 to a group, folding groups past
// 65,535 into y; false without the technique.
bool DispatchItems(BaseShader* e, RenderContext* context, const char* technique, uint32_t count)
{
    if (!e->SetTechnique(e->GetTechnique(technique))) return false;
    // For example, 3000 corners need 47 groups, since 46 groups cover only 2944. Direct3D 11
    // allows at most 65,535 groups per dimension, hence the second one; the shader is told the row
    // length x because y counts rows of that length.
    const GroupGrid grid = CoveringGroupGrid(count, kGroupSize);
    Raytrace::BindUInt(e, "DISPATCHGROUPCOUNT", grid.x);
    e->DispatchAllPasses(*context, grid.x, grid.y, 1);
    return true;
}

void UnbindComputeWrites()
{
    // Direct3D 11 does not let a resource be read while it is still bound for writing, so the
    // eight compute write slots are emptied before a later step reads what was written.
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

void GiveBackTarget(D3D11::RenderTarget*& target)
{
    if (target)
        if (D3D11::RenderTargetCache* cache = Raytrace::Cache()) cache->UnlockRenderTarget(target);
    target = nullptr;
}

bool IsLightNode(Scenegraph::BaseNode* node) { return node && node->IsKindOf(Scenegraph::LightNode::kTypeId); }

} // namespace

// Fills the instance with the buffers and matrices a vertex-colour bake reads, trying three
// sources in turn: the ordinary object input, a baked surface net, then a 3D shape. False means
// that the node has no usable mesh now.
bool BakeLightingNode::GetBakeInstance(ObjectInstanceData& instance, RenderContext& context,
                                       Scenegraph::BaseNode* node)
{
    if (!node) return false;
    // A temporary input with a single link lets the node be asked in the same way as an object
    // linked to a real input.
    ObjectNodeInput input("Baked Object", 1);
    input.AddLink(node);
    if (input.GetObjectInstance(instance, context, true, 0)) return true;
    // A baked surface net's instance is the frame it prepared: its points
    // and normals, one corner per point.
    if (node->IsKindOf(BakedSurfaceNetNode::kTypeId)) {
        auto* net = static_cast<BakedSurfaceNetNode*>(node);
        // A net that has prepared no frame yet, or an empty one, has nothing to bake.
        if (net->GetPreparedVertexCount() == 0 || !net->GetPositionBuffer() || !net->GetNormalBuffer()) return false;
        instance.m_world = net->m_worldMatrix;
        instance.m_previousWorld = net->m_previousWorldMatrix;
        instance.m_vertexBuffer = net->GetPositionBuffer();
        instance.m_vertexNormalBuffer = net->GetNormalBuffer();
        instance.m_triangleIndexBuffer = net->GetCornerPointBuffer();
        instance.m_vertexCount = net->GetPreparedVertexCount();
        instance.m_triangleCount = net->GetPreparedTriangleCount();
        return true;
    }
    // A "Shape 3D" is no object-input provider: its instance is its mesh as
    // this frame drew it (its deformed points and normals, the corners'
    // points).
    if (!node->IsKindOf(Primitive3DNode::kTypeId)) return false;
    auto* shape = static_cast<Primitive3DNode*>(node);
    const BaseGeometry* mesh = shape->GetMeshGeometry();
    const ObjectGeometryState& drawn = shape->GetLastGeometryState();
    D3D11::StructuredBuffer* points = drawn.m_objectPositionBuffer;
    // The bake counts three corners per triangle, so other topologies such as strips are refused.
    if (!mesh || !points || mesh->m_topology != Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST) return false;
    instance.m_world = shape->m_worldMatrix;
    instance.m_previousWorld = shape->m_previousWorldMatrix;
    instance.m_vertexBuffer = points;
    // Normals from this frame's draw come first, because they match the deformed points; the
    // shape's own buffers stand in when the draw made none.
    instance.m_vertexNormalBuffer =
        drawn.m_vertexNormalBuffer ? drawn.m_vertexNormalBuffer : shape->GetBuffer(Primitive3DNode::kPointNormals);
    instance.m_normalBuffer = drawn.m_normalBuffer ? drawn.m_normalBuffer : shape->GetBuffer(Primitive3DNode::kCornerNormals);
    instance.m_triangleIndexBuffer = shape->GetBuffer(Primitive3DNode::kCornerRemap);
    instance.m_vertexCount = shape->GetPointCount();
    instance.m_triangleCount = mesh->m_primitiveCount;
    return true;
}

void BakeLightingSetMasksJob::Execute(RenderContext*, RenderManager* manager)
{
    // The node's destructor clears m_node, so a job that is still queued then does nothing.
    if (m_node) m_node->MarkBakedObjects(manager);
}

void BakeLightingJob::Execute(RenderContext* context, RenderManager* manager)
{
    if (m_node) m_node->BakeObjects(context, manager);
}

void BakeLightingPreviewJob::Execute(RenderContext* context, RenderManager*)
{
    if (m_node) m_node->DrawPreview(context);
}

BakeLightingNode::BakeLightingNode()
    : m_bakeLights("Bake Lights", Scenegraph::NodeInput::kMaxLinks), m_setMasksJob(new BakeLightingSetMasksJob(this)),
      m_bakeJob(new BakeLightingJob(this)), m_previewJob(new BakeLightingPreviewJob(this))
{
    Scenegraph::NameParameters(*this, kBakeLightingNodeParameters);
    m_bakeLights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    m_bakeLights.AddAcceptedType(kSkyLightNodeTypeId);
    // The layer stays disabled until RenderChildren sets it up for a frame, and BakeObjects
    // disables it again after the bake.
    m_layer.m_ownerNode = this;
    m_layer.m_ownDepthBuffer = true;
    m_layer.m_enabled = false;
    m_layer.m_deferred = false;
    m_layer.m_alpha = 0.0f;
}

BakeLightingNode::~BakeLightingNode()
{
    // The jobs are objects of their own and can outlive the node in the manager's lists, so their
    // way back is cut before anything is released.
    m_setMasksJob->m_node = nullptr;
    m_bakeJob->m_node = nullptr;
    m_previewJob->m_node = nullptr;
    ReleaseBakeCache();
    m_layer.ReleaseTargets();
    ReleaseShared(m_sharedEffect, g_effect);
}

int32_t BakeLightingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The node's own input comes first, followed by those of the base class; the count returned
    // covers both.
    out.PushBack(&m_bakeLights);
    return 1 + BaseNode::GetNodeInputs(out);
}

BaseShader* BakeLightingNode::GetEffect()
{
    // An effect assigned to the node wins over the shared one. Without a device the result is
    // null, and the next call tries again.
    if (m_effect) return m_effect;
    if (!m_sharedEffect && D3D11::RenderDevice::GetInstance())
        m_sharedEffect =
            TakeShared(g_effect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_sharedEffect;
}

uint32_t BakeLightingNode::SamplesPerVertex() const
{
    return std::clamp(m_samplesPerVertex, 1u, kMaxSamplesPerVertex);
}

void BakeLightingNode::ReportSamplesPerVertex()
{
    const uint32_t used = SamplesPerVertex();
    // Each out-of-range value is logged once, not once per frame. A setting of 0 bakes with 1
    // sample and logs one line; another out-of-range value logs again.
    if (used == m_samplesPerVertex || m_samplesPerVertex == m_reportedSamples) return;
    TESS_LOG(Core::LogLevel::Warning, kSource, "")
        << "Samples per vertex " << m_samplesPerVertex << " clamped to " << used;
    m_reportedSamples = m_samplesPerVertex;
}

const BakeLightingNode::CacheEntry* BakeLightingNode::FindCacheEntry(const Scenegraph::BaseNode* node) const
{
    // Nodes are compared by address alone. The result points into the cache, so it must be used
    // before an entry is added or the cache is released.
    for (const CacheEntry& entry : m_bakeCache)
        if (entry.m_node == node) return &entry;
    return nullptr;
}

void BakeLightingNode::ReleaseBakeCache()
{
    // m_lastResult only borrows the target of a cache entry, so it must not outlive the entries
    // given back below.
    m_lastResult = nullptr;
    for (CacheEntry& entry : m_bakeCache) {
        GiveBackTarget(entry.m_target);
        Raytrace::GiveBack(entry.m_colours);
    }
    m_bakeCache.SetCount(0);
}

template <class Visit>
void BakeLightingNode::ForEachBakedElement(RenderManager* manager, Visit&& visit) const
{
    // Baked elements are recognised by the private layer's id, so this finds them only between
    // RenderChildren and the end of BakeObjects, which moves them to the parent's layer.
    const int32_t layer = m_layer.m_layerId;
    for (int32_t i = 0; i < manager->GetOpaqueCount(); ++i)
        if (RenderElement* e = manager->GetOpaque(i); e && e->GetLayerId() == layer) visit(e);
    for (int32_t i = 0; i < manager->GetBlendedCount(); ++i)
        if (RenderElement* e = manager->GetBlended(i); e && e->GetLayerId() == layer) visit(e);
}

uint32_t BakeLightingNode::ComputeObjectMask(const RenderManager* manager) const
{
    uint32_t mask = 0;
    // While the layer is not in use by a manager, no element can belong to it.
    if (!manager || m_layer.m_usageRefCount == 0) return 0;
    ForEachBakedElement(const_cast<RenderManager*>(manager), [&](RenderElement* e) {
        const int32_t index = e->GetObjectIndex();
        // The mask has 32 bits and indices wrap around: objects 5 and 37 share bit 5, and a light
        // that leaves out one also leaves out the other. Elements with a negative index set no
        // bit.
        if (index >= 0) mask |= 1u << (uint32_t(index) % 32u);
    });
    return mask;
}

// ---------------------------------------------------------------- the traversal

void BakeLightingNode::RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* baseContext,
                                      Scenegraph::BaseRenderManager* baseManager)
{
    if (!baseContext || !baseManager) return;
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    BaseShader* effect = GetEffect();
    // Kept for BakeObjects, which gives the elements this layer id once they are baked.
    m_parentLayerIndex = context->m_layerId;
    // When nothing can be baked the cache is dropped too, so switching the node off and on again
    // forces a fresh bake.
    if (!m_enabled || m_passThrough || m_bakeLights.GetNumLinks() == 0 || !effect ||
        !manager->GetRenderPass(kGBufferPass)) {
        ReleaseBakeCache();
        BaseNode::RenderChildren(parent, context, manager);
        return;
    }
    // Continuous baking finds an empty cache each time and therefore lights every object anew.
    if (ContinuousBaking()) ReleaseBakeCache();
    const int32_t width = std::clamp(m_width, kMinSize, kMaxSize), height = std::clamp(m_height, kMinSize, kMaxSize);
    // Both sizes are packed into one key, width in the upper half and height in the lower, so that
    // a wrong pair is logged once. The unsigned cast keeps the sign bits of a negative height out
    // of the width's half.
    const int64_t asked = int64_t(m_width) << 32 | uint32_t(m_height);
    if ((width != m_width || height != m_height) && asked != m_reportedSize) {
        TESS_LOG(Core::LogLevel::Warning, kSource, "")
            << "Bake texture size " << m_width << " x " << m_height << " clamped to " << width << " x " << height;
        m_reportedSize = asked;
    }
    // The clamped size is written back because BakeTextures and DrawPreview read these fields
    // directly.
    m_width = width;
    m_height = height;
    if (m_bakeTarget == kVertexColours) ReportSamplesPerVertex();

    // The children are traversed with this context, so its view state, current layer and layer id
    // are put back once they are done.
    const MultiViewState savedViews = context->m_sourceViewState;
    m_layer.ReleaseTargets();
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    BakeLightingRenderLayer& layer = m_layer;
    layer.m_width = uint32_t(m_width);
    layer.m_height = uint32_t(m_height);
    layer.m_deferred = true;
    layer.m_hasGBufferContent = true;
    layer.m_enabled = true;
    layer.m_lightingEnabled = 1;
    layer.m_halfResolution = false;
    layer.m_ownDepthBuffer = true;
    layer.m_alpha = 0.0f;
    layer.m_ownerNode = this;
    layer.SetCameraPosition(context->m_cameraPosition.x, context->m_cameraPosition.y, context->m_cameraPosition.z);
    layer.SetClearColour(0, 0, 0, 0);
    layer.m_compositeKey = -100.0f;
    // The layer is seen through the UV camera alone: the frame's views would
    // give its lighting the main camera's matrices.
    RenderContext::CopyCameraData(layer.m_viewState, MultiViewState());
    layer.m_camera = &m_uvCamera;
    layer.m_gbufferWritesWorldPosition = true;
    // The layer and its two jobs are added together and only while the layer is unused, so another
    // traversal in the same frame does not queue the bake twice. The mask job is queued ahead of
    // the bake job.
    if (layer.m_usageRefCount == 0) {
        manager->AddRenderLayer(&layer);
        manager->AddPreRenderOperation(m_setMasksJob.Get());
        manager->AddPreRenderOperation(m_bakeJob.Get());
    }

    RenderLayer* const previousLayer = context->m_currentRenderLayer;
    const int32_t previousIndex = context->m_layerId;
    // Elements the children create from here on belong to the private layer, which is how
    // ForEachBakedElement finds them later.
    context->m_currentRenderLayer = &layer;
    context->m_layerId = layer.m_layerId;
    BaseNode::RenderChildren(parent, context, manager);
    context->m_currentRenderLayer = previousLayer;
    context->m_layerId = previousLayer ? previousIndex : 0;
    context->m_sourceViewState = savedViews;

    // The preview is drawn after the frame, over its finished image.
    if (m_showRenderedTexture) manager->AddPostRenderOperation(m_previewJob.Get());
}

void BakeLightingNode::CollectActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t key)
{
    if (m_passThrough)
        BaseNode::CollectActiveCamera(time, best, key);
    else
        OfferCamera(time, best, key);
}

// ---------------------------------------------------------------- the jobs

void BakeLightingNode::MarkBakedObjects(RenderManager* manager)
{
    // Tells linked sky lights which objects are baked, before the bake itself runs. Ordinary
    // lights are passed over here; BakeObjects sets their masks.
    if (ContinuousBaking() || !manager) return;
    const uint32_t mask = ComputeObjectMask(manager);
    for (uint32_t i = 0; i < m_bakeLights.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_bakeLights.GetNode(i);
        if (IsLightNode(node)) continue;
        if (auto* sky = dynamic_cast<SkyLight*>(node)) sky->AddBakedObjects(mask);
    }
}

void BakeLightingNode::BakeObjects(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager || !GetEffect()) return;
    // The texture bake replaces the context's camera and matrices, so they are saved here and
    // restored at the end for the frame's own passes.
    Scenegraph::CameraState camera;
    context->GetCameraState(camera);
    Scenegraph::BaseCameraNode* const savedCamera = context->m_camera;
    RenderLayer* const previousLayer = context->m_currentRenderLayer;
    // A repeated render of the frame (its sub-frames) bakes nothing new: the
    // elements take what the cache holds.
    const bool bake = context->m_accumulatedSubFrames == 0;
    if (bake) {
        m_layer.m_hasGBufferContent = true;
        // Highlights change with the viewing direction and a stored result cannot, so specular
        // light is left out of the bake.
        m_layer.m_specularScale = 0.0f;
        m_layer.m_albedoColourBlend = 0.0f;
        // The bake holds the linked lights' light alone: they leave the
        // baked objects out of their live light below, the others light
        // them live.
        DeferredRenderer* renderer = manager->GetDeferredRenderer();
        if (renderer) renderer->SetLightSelection(&m_bakeLights);
        if (m_bakeTarget == kTextures)
            BakeTextures(context, manager);
        else if (m_bakeTarget == kVertexColours)
            BakeVertexColours(context, manager);
        // The selection is lifted at once; otherwise the frame's live lighting would also be
        // limited to the linked lights.
        if (renderer) renderer->SetLightSelection(nullptr);
    }
    // Elements that already received a result in the bake keep it. On a repeated sub-frame this
    // loop is what supplies them, as the bake step is skipped.
    ForEachBakedElement(manager, [&](RenderElement* e) {
        if (const CacheEntry* entry = e->m_node ? FindCacheEntry(e->m_node) : nullptr) {
            if (entry->m_target && !e->m_bakedLightingTexture) e->m_bakedLightingTexture = entry->m_target->GetTexture();
            if (entry->m_colours && !e->m_bakedVertexColours) e->m_bakedVertexColours = entry->m_colours;
        }
    });
    // Must be computed before the elements change layer below, since it finds them by layer id.
    const uint32_t mask = ComputeObjectMask(manager);
    context->m_currentRenderLayer = previousLayer;
    for (uint32_t i = 0; i < m_bakeLights.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_bakeLights.GetNode(i);
        if (IsLightNode(node))
            static_cast<Scenegraph::LightNode*>(node)->m_bakedObjectMask |= mask;
        else if (auto* sky = dynamic_cast<SkyLight*>(node))
            sky->AddExcludedObjects(mask);
    }
    // The baked objects draw in the parent's layer in the frame's passes;
    // this layer takes no part in them.
    ForEachBakedElement(manager, [&](RenderElement* e) { e->m_objectState.m_layerId = m_parentLayerIndex; });
    m_layer.m_hasGBufferContent = false;
    m_layer.m_deferred = false;
    m_layer.m_enabled = false;
    context->m_currentRenderLayer = previousLayer;
    context->m_camera = savedCamera;
    // The camera state goes back before the matrices are updated, because they are derived from
    // it.
    context->SetCameraState(camera);
    context->UpdateViewMatrices();
    context->UpdateWorldMatrices();
}

// ---------------------------------------------------------------- texture bakes

void BakeLightingNode::RenderObjectToUVs(RenderContext* context, RenderManager* manager, RenderElement* element)
{
    GpuMarker marker("RenderObjectToUvs");
    // The layer's G-buffer serves one object at a time, so BakeTextures lights and composites each
    // object before the next one is drawn. The list of multisampled tiles is built from the
    // finished G-buffer, hence after EndPass.
    m_layer.BeginPass(context, manager, kGBufferPass, nullptr, 2, 0);
    element->Draw(context, manager, kGBufferPass);
    m_layer.EndPass(context, manager, kGBufferPass, 0);
    if (DeferredRenderer* renderer = manager->GetDeferredRenderer())
        renderer->GenerateTileMSAAList(context, manager, &m_layer);
}

void BakeLightingNode::BakeTextures(RenderContext* context, RenderManager* manager)
{
    DeferredRenderer* renderer = manager->GetDeferredRenderer();
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    // Checked before any state is changed, so leaving here needs no restoring.
    if (!renderer || !cache) return;
    const MultiViewState savedViews = context->m_activeViewState;
    // With no active views the passes use the single UV camera instead of the frame's views.
    context->m_activeViewState.m_viewCount = 0;
    // Objects are laid out flat by their UV channel 1, so each surface point lands on its own
    // texel only if that channel has no overlaps.
    m_uvCamera.m_uvChannel = 1;
    m_uvCamera.Evaluate(nullptr, context);
    const bool wireframe = manager->m_wireframe;
    const int32_t shading = manager->m_viewportShadingMode;
    // The viewport's wireframe and shading modes are switched off so that they do not end up in
    // the stored light; both are restored after the loop.
    manager->m_wireframe = false;
    manager->m_viewportShadingMode = 0;
    context->m_camera = &m_uvCamera;
    // Identity matrices replace the frame's camera, and the combined matrices are rebuilt to
    // match.
    context->m_view.SetIdentity();
    context->m_projection.SetIdentity();
    context->UpdateViewMatrices();
    context->UpdateWorldMatrices();
    context->m_currentRenderLayer = &m_layer;
    {
        GpuMarker marker("BakeLighting");
        ForEachBakedElement(manager, [&](RenderElement* element) {
            if (!element->m_node) return;
            // A cached node is not lit again. Several elements of one node therefore share the
            // texture made for the first.
            if (const CacheEntry* entry = FindCacheEntry(element->m_node); entry && entry->m_target) {
                element->m_bakedLightingTexture = entry->m_target->GetTexture();
                element->m_bakedLightingWord = 0;
                m_lastResult = entry->m_target;
                return;
            }
            RenderObjectToUVs(context, manager, element);
            renderer->EvaluateLightingForLayer(context, manager, &m_layer);
            // Half-float channels keep light values above 1, which an 8-bit format would cut off.
            D3D11::RenderTarget* target =
                cache->GetRenderTarget(m_width, m_height, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT, 1);
            if (!target) return;
            renderer->CompositeLightingForLayer(target, context, manager, &m_layer);
            // Colour is spread past the edges of the UV islands so that filtered lookups there do
            // not mix in empty texels. When a spread copy comes back it replaces the first target,
            // which returns to the cache; otherwise the first is kept.
            if (D3D11::RenderTarget* spread = m_vision.SpreadGutterPixels(target->GetTexture(), kGutterPasses, context)) {
                GiveBackTarget(target);
                target = spread;
            }
            element->m_bakedLightingTexture = target->GetTexture();
            element->m_bakedLightingWord = 0;
            // From here the cache entry is responsible for the target, and ReleaseBakeCache gives
            // it back. The element holds only its texture.
            CacheEntry entry;
            entry.m_node = element->m_node;
            entry.m_target = target;
            m_bakeCache.PushBack(entry);
            m_lastResult = target;
        });
    }
    manager->m_wireframe = wireframe;
    manager->m_viewportShadingMode = shading;
    context->m_activeViewState = savedViews;
}

// ---------------------------------------------------------------- vertex-colour bakes

void BakeLightingNode::BakeVertexColours(RenderContext* context, RenderManager* manager)
{
    // Unlike the texture bake this one leaves the camera alone and only switches off the multiple
    // views, then rebuilds the matrices on both sides of the loop.
    const MultiViewState savedViews = context->m_activeViewState;
    context->m_activeViewState.m_viewCount = 0;
    context->UpdateViewMatrices();
    context->UpdateWorldMatrices();
    {
        GpuMarker marker("BakeLighting");
        ForEachBakedElement(manager, [&](RenderElement* element) {
            if (!element->m_node) return;
            if (const CacheEntry* entry = FindCacheEntry(element->m_node); entry && entry->m_colours) {
                element->m_bakedVertexColours = entry->m_colours;
                return;
            }
            ObjectInstanceData instance;
            // An object without a usable mesh gets no cache entry, so the next bake tries it
            // again.
            if (!GetBakeInstance(instance, *context, element->m_node)) return;
            // A negative material index means none here and is sent as 0, since the shader takes
            // an unsigned number.
            const uint32_t material = uint32_t(std::max(element->m_drawSettings.m_materialIndex, 0));
            D3D11::StructuredBuffer* colours = BakeObjectVertexColours(context, manager, instance, material);
            if (!colours) return;
            element->m_bakedVertexColours = colours;
            CacheEntry entry;
            entry.m_node = element->m_node;
            entry.m_colours = colours;
            m_bakeCache.PushBack(entry);
        });
    }
    context->m_activeViewState = savedViews;
    context->UpdateViewMatrices();
    context->UpdateWorldMatrices();
}

// Lights one mesh in three steps: a compute pass writes k surface samples per corner, the deferred
// renderer lights them, and a second pass turns the k results of each corner into one 4-byte
// colour. The caller owns the returned buffer; null means that something needed was absent.
D3D11::StructuredBuffer* BakeLightingNode::BakeObjectVertexColours(RenderContext* context, RenderManager* manager,
                                                                   const ObjectInstanceData& instance,
                                                                   uint32_t materialIndex)
{
    BaseShader* e = GetEffect();
    D3D11::RenderTargetCache* cache = Raytrace::Cache();
    DeferredRenderer* renderer = manager ? manager->GetDeferredRenderer() : nullptr;
    if (!e || !cache || !renderer || !instance.m_vertexBuffer || !instance.m_triangleIndexBuffer ||
        instance.m_vertexCount == 0 || instance.m_triangleCount == 0)
        return nullptr;
    const uint32_t k = SamplesPerVertex();
    const uint32_t corners = instance.m_triangleCount * 3;
    // With 1000 triangles and k = 4 there are 3000 corners and 12000 samples, which take 576,000
    // bytes of surface records, 96,000 bytes of lighting and 12,000 bytes of colours.
    const uint32_t samples = k * corners;

    D3D11::RawBuffer* count = cache->GetRawBuffer(16);
    D3D11::StructuredBuffer* gbuffer = Raytrace::BorrowBuffer(samples, kGBufferRecordBytes);
    D3D11::StructuredBuffer* lighting = Raytrace::BorrowBuffer(samples, 8);
    D3D11::StructuredBuffer* colours = Raytrace::BorrowBuffer(corners, 4);
    // The colour buffer is left out because it is the result; only the failure path below gives it
    // back as well.
    auto giveBackScratch = [&] {
        if (count) cache->UnlockCacheEntry(cache->GetRawBufferList(), count);
        Raytrace::GiveBack(gbuffer);
        Raytrace::GiveBack(lighting);
    };
    // Some of the four may have been obtained when another was not, so those are returned before
    // leaving.
    if (!count || !gbuffer || !lighting || !colours) {
        giveBackScratch();
        Raytrace::GiveBack(colours);
        return nullptr;
    }
    // Borrowed buffers can still hold an earlier user's data. The counter has to start at zero,
    // and samples that receive no light must read as black.
    count->ClearUnorderedAccessView();
    lighting->ClearUnorderedAccessView(0);

    Raytrace::Bind(e, "RWGBUFFER", gbuffer);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("RWCOUNTGBUFFER"))
        p->SetUnorderedAccessView(count->GetUnorderedAccessView());
    Raytrace::Bind(e, "POSITIONBUFFER", instance.m_vertexBuffer);
    // Corner normals: an instance without them has its normals per corner
    // in the vertex-normal slot.
    Raytrace::Bind(e, "VERTEXNORMALBUFFER",
                   instance.m_normalBuffer ? instance.m_normalBuffer : instance.m_vertexNormalBuffer);
    Raytrace::Bind(e, "INDEXBUFFER", instance.m_triangleIndexBuffer);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("OBJECTWORLD")) p->SetMatrix(instance.m_world);
    Raytrace::BindUInt(e, "OBJECTMATERIALIDX", materialIndex);
    Raytrace::BindUInt(e, "NUMOVERSAMPLES", k);
    FeedParameters(e, *this, kBakeLightingNodeParameters);
    DispatchItems(e, context, "GenerateGBuffer", corners);
    // The lighting step reads the records and their counter, so both are first released from
    // writing, in the effect as well as on the device.
    Raytrace::Bind(e, "RWGBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("RWCOUNTGBUFFER")) p->SetUnorderedAccessView(nullptr);
    UnbindComputeWrites();

    renderer->GenerateLightingBuffer(lighting, context, manager, gbuffer, count, &m_layer, 0);

    // The colours are written per corner and not per point, so corners that share a point can keep
    // different light across a hard edge.
    Raytrace::Bind(e, "RWCOLOURBUFFER", colours);
    Raytrace::Bind(e, "LIGHTINGRESULTBUFFER", lighting);
    DispatchItems(e, context, "GenerateVertexColours", corners);
    Raytrace::Bind(e, "RWCOLOURBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    Raytrace::Bind(e, "LIGHTINGRESULTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
    // The effect is shared, so it must not go on referring to this mesh's buffers after the bake.
    for (const char* semantic : {"POSITIONBUFFER", "VERTEXNORMALBUFFER", "INDEXBUFFER"})
        Raytrace::Bind(e, semantic, static_cast<D3D11::StructuredBuffer*>(nullptr));
    UnbindComputeWrites();
    giveBackScratch();
    return colours;
}

// ---------------------------------------------------------------- the preview

void BakeLightingNode::DrawPreview(RenderContext* context)
{
    BaseShader* e = g_effect;
    // m_lastResult is set by texture bakes alone, so after a vertex-colour bake there is nothing
    // to show.
    if (!e || !context || !m_lastResult || !m_lastResult->GetTexture() || !e->GetTechnique("ColorNormal")) return;
    const float outputAspect = context->m_frameHeight ? float(context->m_frameWidth) / float(context->m_frameHeight) : 1.0f;
    const float bakeAspect = float(m_width) / float(std::max(m_height, 1));
    // Fits the whole bake into the output without distortion. A 1920 x 1080 output and a square
    // bake give a = 1.78 and a scale of (0.5625, 1); an output half as wide in proportion as the
    // bake gives a = 0.5 and a scale of (1, 0.5).
    const float a = outputAspect / bakeAspect;
    const float s = 1.0f / std::max(1.0f, a);
    const float scale[2] = {s, s * a};
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("RTTTEXTURESCALE")) p->SetFloat2(scale);
    Raytrace::Bind(e, "RTTTEXTURE", m_lastResult->GetTexture());
    e->DrawFullScreen("ColorNormal");
    Raytrace::Bind(e, "RTTTEXTURE", static_cast<D3D11::Texture*>(nullptr));
}

} // namespace Tessarine::Fwd
