/*
 * Runs the frame side of four test nodes that trace rays or distance fields against the linked
 * objects. In each node, Render checks its conditions and queues the node's post operation on a
 * render pass, and the GPU work of the two raytracers is in their ApplyPostProcess. A raytracer
 * keeps its acceleration structure together with the layer it was captured from and builds it
 * again when the linked layer changes. Targets and buffers are borrowed from shared caches, so
 * each exit has to give them back and clear the shader slots that used them. Passes run in a fixed
 * order, because each one reads what an earlier one wrote.
 */
#include "fwd/postfx/RaytraceTestNodes.h"

#include "core/system/LogMessage.h"
#include "d3d11/ConstantBuffer.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/RenderTargetStack.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/objects/DistanceFieldCache.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/postfxbase/PostEffectPasses.h"
#include "fwd/raytrace/BoundingBoxHierarchy.h"
#include "fwd/raytrace/RayGrid.h"
#include "fwd/raytrace/RaytraceBinding.h"
#include "fwd/raytrace/RaytraceRandom.h"
#include "fwd/geometry/TriangleOctree.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "platform/gpu/GpuTypes.h"
#include "scenegraph/Node.h"
#include "scenegraph/lights/LightNode.h"

#include <algorithm>
#include <bit>

namespace Tessarine::Fwd {

namespace {

// The initialiser is what matters here: it lists the parameter table while the program's static
// objects are set up, before any node needs it. The bool only gives the call a place to run, hence
// maybe_unused.
[[maybe_unused]] const bool g_singleSheetParametersListed =
        Scenegraph::ListParameterTable("SingleSheetScatteringNode", kSingleSheetScatteringNodeParameters);

[[maybe_unused]] const bool g_reflectionRaytracerParametersListed =
        Scenegraph::ListParameterTable("ReflectionRaytracerNode", kReflectionRaytracerNodeParameters);

constexpr const char* kSource = "PostProcessing\\RaytraceTestNodes";
constexpr uint32_t kSkyboxPrime = 631;
constexpr uint32_t kRaytraceTestSeedModulus = 151051u;

namespace RT = Raytrace;
namespace Passes = PostEffectPasses;
using Platform::Gpu::FORMAT_D24_UNORM_S8_UINT;
using Platform::Gpu::FORMAT_R16G16B16A16_FLOAT;
using Platform::Gpu::FORMAT_R32G32B32A32_FLOAT;

// Looks the slot up by variable name, whereas most bindings below go by semantic. An effect
// without that variable is skipped silently.
void SetConstantBufferByName(BaseShader* effect, const char* name, D3D11::ConstantBuffer* buffer)
{
    if (D3D11::ShaderParam* p = effect->GetVariableByName(name)) p->SetConstantBuffer(buffer);
}

// The layer of the linked node when it is an object node.
ObjectLayer* LinkedObjectLayer(Scenegraph::BaseNode* node)
{
    // The kind test has to come before the cast, since a static_cast checks nothing at run time. A
    // null node, a node of another kind and an object node without a layer all come back as null,
    // so callers can't tell them apart.
    return node && node->IsKindOf(ObjectNode::kTypeId) ? static_cast<ObjectNode*>(node)->GetCurrentLayer() : nullptr;
}

// A ray grid or hierarchy of the layer's triangles, in place; null for no layer.
template <class Structure> std::unique_ptr<Structure> BuildOverLayer(TessarineResource::ObjectLayer* layer)
{
    if (!layer) return nullptr;
    auto structure = std::make_unique<Structure>();
    // With an identity matrix the triangles go in untransformed, so the structure is in the
    // layer's own space and the linked node's world matrix plays no part in it.
    Core::Matrix44 identity;
    identity.SetIdentity();
    structure->Build(layer, identity);
    return structure;
}

// The post operation at the priority on the pass's pre or post list;
// false without the pass.
bool QueuePostOperation(BasePostProcessNode& node, RenderManager* manager, int32_t passType, int32_t priority,
                        bool preList)
{
    RenderPass* pass = manager ? manager->GetRenderPass(passType) : nullptr;
    PostProcessPostOperation* job = node.GetPostOperation();
    // Both are checked before the job is touched, so a false return leaves its priority unchanged
    // and nothing queued.
    if (!pass || !job) return false;
    job->m_priority = priority;
    if (preList) pass->AddPreRenderJob(job);
    else pass->AddPostRenderJob(job);
    return true;
}

// A 256 x 256 atlas target of the format, cleared when asked.
D3D11::RenderTarget* BorrowAtlasTarget(D3D11::RenderTargetCache* cache, Platform::Gpu::Format format, bool clear)
{
    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(RaytracerNode::kAtlasSize),
                                                         int32_t(RaytracerNode::kAtlasSize), format, 1);
    // A target from the cache can still hold what its last user drew. Callers pass false for clear
    // only where a full pass writes the target before its content matters. Null is passed on, so
    // the caller has to test the result.
    if (target && clear) target->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    return target;
}

// The two lighting pairs after a light-cache pass: the cache into E and F,
// the composited lighting into D and C.
void CopyLightingTargets(BaseShader* e, RenderContext* context, BaseGeometry* quad, D3D11::RenderTarget* const* ef,
                         D3D11::RenderTarget* const* dc)
{
    // Each call fills two targets at once, so the array order decides which shader output goes
    // where: the first output of the second pass lands in D and the second in C.
    Passes::DrawPass(e, "CopyBufferToTexture", quad, context, ef, 2);
    Passes::DrawPass(e, "CopyCompositedLighting", quad, context, dc, 2);
}

} // namespace

// Moves the stored seed on by one hash step and returns it reduced to 0 to 151050. The stored
// value keeps all its bits, so the reduction doesn't shorten the sequence: a hash of 151052 is
// stored as such and returned as 1.
uint32_t AdvanceFrameSeed(uint32_t& seed)
{
    seed = RaytraceHash(seed);
    return seed % kRaytraceTestSeedModulus;
}

// ---------------------------------------------------------------- Raytracer

RaytracerNode::RaytracerNode()
    : m_triangleGeometry(new BaseGeometry()), m_gridGeometry(new BaseGeometry())
{
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
    m_lights.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    // Only counts are set on this geometry, three vertices for each triangle. No vertex data is
    // supplied here, so the shader has to make the positions itself.
    m_gridGeometry->m_vertexCount = kGridVisualisationPrimitives * 3;
    m_gridGeometry->m_primitiveCount = kGridVisualisationPrimitives;
}

// The output buffer is the one borrowed resource that outlives a frame, so it has to be given back
// here.
RaytracerNode::~RaytracerNode()
{
    ReleaseOutputBuffer();
}

int32_t RaytracerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    out.PushBack(&m_lights);
    // The node's own inputs come first in the list and the base's follow. The number added here
    // must match the PushBack calls above, or the returned total is wrong.
    return 2 + BasePostProcessNode::GetNodeInputs(out);
}

// Out-of-range counts are pulled in and not refused: -3 becomes 0, which leaves direct light only,
// and anything above kMaxBounces becomes kMaxBounces.
void RaytracerNode::SetBounceCount(int32_t count)
{
    m_bounceCount = std::clamp(count, 0, kMaxBounces);
}

void RaytracerNode::CaptureLayer(TessarineResource::ObjectLayer* layer)
{
    // The old grid goes first, so the two are not in memory together. The layer is recorded even
    // when it is null, which leaves the node without a grid until another layer is linked.
    m_rayGrid.reset();
    m_capturedLayer = layer;
    m_rayGrid = BuildOverLayer<RayGrid>(layer);
}

// Takes ownership of a ready grid. Clearing the captured layer marks it as belonging to no layer,
// so it stays while no object layer is linked, but the next Render with one replaces it.
void RaytracerNode::SetRayGrid(std::unique_ptr<RayGrid> grid)
{
    m_capturedLayer = nullptr;
    m_rayGrid = std::move(grid);
}

// Reads the first linked light afresh at each call. Without a link, or with a node of another
// kind, the defaults of SphereLight are returned.
RaytracerNode::SphereLight RaytracerNode::GetSphereLight() const
{
    SphereLight light;
    Scenegraph::BaseNode* linked = m_lights.GetNumLinks() > 0 ? m_lights.GetNode(0) : nullptr;
    if (!linked || !linked->IsKindOf(Scenegraph::LightNode::kTypeId)) return light;
    const auto* node = static_cast<const Scenegraph::LightNode*>(linked);
    // Row 3 of the world matrix holds the translation.
    for (int i = 0; i < 3; ++i) light.position[i] = node->m_worldMatrix.m[3][i];
    // The lower bound keeps a light with zero or negative inner distance from shrinking to a point
    // or turning inside out.
    light.radius = std::max(node->m_innerAttenuationDistance.GetValue(), kMinLightRadius);
    const float brightness = node->m_brightness.GetValue();
    // Colour is multiplied by brightness here, and the plain brightness goes into the fourth
    // component. Red 0.5 at brightness 4 gives 2.0 in colour[0] and 4.0 in colour[3].
    light.colour[0] = node->m_colourR.GetValue() * brightness;
    light.colour[1] = node->m_colourG.GetValue() * brightness;
    light.colour[2] = node->m_colourB.GetValue() * brightness;
    light.colour[3] = brightness;
    return light;
}

// Counts are rounded up so that a partly covered group at the right or bottom edge still runs.
// With a group size of 8, for example, a width of 1283 needs 161 groups, the last covering only 3
// pixels.
void RaytracerNode::TraceGroups(uint32_t width, uint32_t height, uint32_t& groupsX, uint32_t& groupsY)
{
    groupsX = CoveringGroups(width, kTraceGroupSize);
    groupsY = CoveringGroups(height, kTraceGroupSize);
}

void RaytracerNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !manager) return;
    Scenegraph::BaseNode* linked = m_objects.GetNumLinks() > 0 ? m_objects.GetNode(0) : nullptr;
    if (linked && linked->IsKindOf(ObjectNode::kTypeId)) {
        TessarineResource::ObjectLayer* layer = LinkedObjectLayer(linked);
        // Comparing pointers keeps the build to frames where the link changed. An object node
        // without a layer drops a captured grid, but leaves one handed over by SetRayGrid, because
        // both sides are then null.
        if (layer != m_capturedLayer) CaptureLayer(layer);
    }
    // Without a grid nothing is queued, so the pass costs nothing.
    if (m_rayGrid) QueuePostOperation(*this, manager, kPassType, kPriority, true);
}

bool RaytracerNode::EnsureOutputBuffer(uint32_t width, uint32_t height)
{
    const uint32_t count = width * height;
    // Only the element count is compared. A change from 640 x 360 to 360 x 640 keeps the same
    // 230400 elements, which works because width and height are bound again for each trace. A
    // buffer that is kept is not cleared.
    if (m_outputBuffer && m_outputBuffer->GetElementCount() == count) return true;
    ReleaseOutputBuffer();
    m_outputBuffer = RT::BorrowBuffer(count, kOutputElementSize);
    if (m_outputBuffer) m_outputBuffer->ClearUnorderedAccessView(0);
    return m_outputBuffer != nullptr;
}

void RaytracerNode::ReleaseOutputBuffer()
{
    RT::GiveBack(m_outputBuffer);
}

void RaytracerNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = m_shader;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = RT::Cache();
    // Everything the passes below dereference is tested before anything is borrowed, so this
    // return has nothing to give back.
    if (!e || !m_gridEffect || !m_rayGrid || !context || !manager || !device || !cache) return;
    BaseGeometry* quad = GetQuadGeometry();

    // 1. The grid of this frame.
    m_rayGrid->SetEffect(m_gridEffect);
    m_rayGrid->GenerateRayGrid(context);
    // The count is read after GenerateRayGrid so that it belongs to this frame's grid. 200
    // triangles make 600 vertices, and the triangle data reaches the shader through
    // TRIANGLEBUFFER.
    const uint32_t triangles = m_rayGrid->GetTriangles().Count();
    m_triangleGeometry->m_vertexCount = triangles * 3;
    m_triangleGeometry->m_primitiveCount = triangles;

    // 2 to 4. Light, seed and the grid's resources.
    const SphereLight light = GetSphereLight();
    const uint32_t seed = AdvanceFrameSeed(m_seed);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SPHERELIGHTPOSITION")) p->SetFloat3(light.position);
    RT::BindFloat(e, "SPHERELIGHTRADIUS", light.radius);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SPHERELIGHTCOLOUR")) p->SetFloat4(light.colour);
    RT::BindUInt(e, "BASERANDOMSEED", seed);
    RT::Bind(e, "TRIANGLEBUFFER", m_rayGrid->GetTriangleBuffer());
    SetConstantBufferByName(e, "MaterialBuffer", m_rayGrid->GetMaterialBuffer());
    RT::BindMatrix(e, "GRIDTRANSFORM", m_rayGrid->GetGridTransform());
    // Bound as a pair with GRIDTRANSFORM and taken from the same matrix, so the two directions
    // agree. Change one and the other must follow.
    RT::BindMatrix(e, "INVGRIDTRANSFORM", Core::MatrixInverse(nullptr, m_rayGrid->GetGridTransform()));
    RT::BindUInt(e, "GRIDRESOLUTION", kGridResolution);
    RT::Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    RT::Bind(e, "GRIDTRIANGLECOUNTBUFFER", m_rayGrid->GetCellOccupancy());
    RT::Bind(e, "GRIDTRIANGLEINDEXBUFFER", m_rayGrid->GetCellIndices());
    RT::Bind(e, "DIRECTIONALTRIANGLECOUNTBUFFER", m_rayGrid->GetOptimisedOccupancy());
    RT::Bind(e, "DIRECTIONALTRIANGLEINDEXBUFFER", m_rayGrid->GetOptimisedIndices());
    RT::Bind(e, "CELLOFFSETBUFFER", m_rayGrid->GetCellOffsets());
    RT::Bind(e, "CELLCOUNTBUFFER", m_rayGrid->GetPyramid());

    // 5. The lighting atlases.
    D3D11::RenderTarget* c = BorrowAtlasTarget(cache, FORMAT_R16G16B16A16_FLOAT, true);
    D3D11::RenderTarget* d = BorrowAtlasTarget(cache, FORMAT_R16G16B16A16_FLOAT, true);
    D3D11::RenderTarget* ef[2] = {BorrowAtlasTarget(cache, FORMAT_R16G16B16A16_FLOAT, false),
                                  BorrowAtlasTarget(cache, FORMAT_R16G16B16A16_FLOAT, false)};
    // The point positions get 32-bit floats, while the lighting atlases manage with 16-bit ones.
    D3D11::RenderTarget* a = BorrowAtlasTarget(cache, FORMAT_R32G32B32A32_FLOAT, true);
    D3D11::StructuredBuffer* points = RT::BorrowBuffer(kCachePoints, kCachePointSize);
    D3D11::RenderTarget* g = nullptr;
    // D is first and C second, matching their later use as the front and back illumination.
    D3D11::RenderTarget* dc[2] = {d, c};
    // Shared cleanup for every exit after borrowing. It captures by reference, so it returns the
    // buffer that points refers to at that moment, which changes with each bounce, and g once it
    // is assigned. Clearing the slots keeps the effect from holding on to resources another user
    // may get next.
    auto giveBackAll = [&] {
        RT::GiveBack(points);
        for (D3D11::RenderTarget** t : {&a, &c, &d, &ef[0], &ef[1], &g}) Passes::GiveBack(*t);
        for (const char* s : {"LIGHTINGFRONTBUFFER", "LIGHTINGBACKBUFFER", "ATLASBUFFER", "FRONTILLUMINATIONBUFFER",
                              "BACKILLUMINATIONBUFFER", "FIRSTHITBUFFER", "BLURSOURCEBUFFER"})
            Passes::SetTarget(e, s, nullptr);
        for (const char* s : {"POINTILLUMINATIONBUFFER", "RWPOINTILLUMINATIONBUFFER", "OUTPUTBUFFER", "RWOUTPUTBUFFER"})
            RT::Bind(e, s, static_cast<D3D11::StructuredBuffer*>(nullptr));
    };
    // Tested together after all the borrowing, so whatever part succeeded is given back by the
    // same call.
    if (!c || !d || !ef[0] || !ef[1] || !a || !points) {
        giveBackAll();
        return;
    }
    Passes::SetTarget(e, "LIGHTINGFRONTBUFFER", ef[0]);
    Passes::SetTarget(e, "LIGHTINGBACKBUFFER", ef[1]);

    // 6. The triangles' points laid out over the atlas.
    Passes::DrawPass(e, "RenderTrianglePointPositions", m_triangleGeometry.Get(), context, &a, 1);
    Passes::SetTarget(e, "ATLASBUFFER", a);

    {
        GpuMarker marker("IlluminatePoints");
        // 7 and 8. Direct light into the point cache.
        RT::Bind(e, "RWPOINTILLUMINATIONBUFFER", points);
        RT::Run(e, context, "DirectIlluminatePointCache", kCacheGroups, kCacheGroups, 1);
        // D3D11 doesn't allow a resource to be bound for reading and for unordered writes at the
        // same time. The write slot is therefore emptied before the same buffer is bound as input.
        RT::Bind(e, "RWPOINTILLUMINATIONBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        RT::Bind(e, "POINTILLUMINATIONBUFFER", points);
        CopyLightingTargets(e, context, quad, ef, dc);

        // 9. Bounces, each blurred.
        const bool bounces = e->GetTechnique("BounceIlluminatePointCache") != nullptr;
        // Each bounce reads the cache left by the one before and writes a new one. With a count of
        // 2, the first bounce reads the direct light and the second reads the result of the first.
        // An effect without the bounce technique skips the loop.
        for (int32_t i = 1; bounces && i <= m_bounceCount; ++i) {
            D3D11::StructuredBuffer* next = RT::BorrowBuffer(kCachePoints, kCachePointSize);
            // Running out of buffers ends the bounces early, and the light gathered so far is
            // still used.
            if (!next) break;
            RT::Bind(e, "POINTILLUMINATIONBUFFER", points);
            RT::Bind(e, "RWPOINTILLUMINATIONBUFFER", next);
            RT::BindUInt(e, "BOUNCEINDEX", uint32_t(i));
            RT::Run(e, context, "BounceIlluminatePointCache", kCacheGroups, kCacheGroups, 1);
            RT::Bind(e, "RWPOINTILLUMINATIONBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
            // The old cache can go back only now, because the pass above was still reading it.
            // After the swap there is again just one cache to release.
            RT::GiveBack(points);
            points = next;
            RT::Bind(e, "POINTILLUMINATIONBUFFER", points);
            CopyLightingTargets(e, context, quad, ef, dc);
            if (e->GetTechnique("SeparableBlurX") && e->GetTechnique("SeparableBlurY")) {
                // One scratch target serves both sides in turn: the X pass goes from the side into
                // the scratch target and the Y pass goes back. If it can't be borrowed, this
                // bounce simply stays unblurred.
                D3D11::RenderTarget* t = BorrowAtlasTarget(cache, FORMAT_R16G16B16A16_FLOAT, false);
                for (D3D11::RenderTarget* side : ef) {
                    if (!t) break;
                    Passes::SetTarget(e, "BLURSOURCEBUFFER", side);
                    Passes::DrawPass(e, "SeparableBlurX", quad, context, &t, 1);
                    Passes::SetTarget(e, "BLURSOURCEBUFFER", t);
                    Passes::DrawPass(e, "SeparableBlurY", quad, context, &side, 1);
                }
                // Unbound before it is given back, so the slot doesn't keep a target that now
                // belongs to the cache.
                Passes::SetTarget(e, "BLURSOURCEBUFFER", nullptr);
                Passes::GiveBack(t);
            }
        }
        // 10.
        Passes::SetTarget(e, "FRONTILLUMINATIONBUFFER", d);
        Passes::SetTarget(e, "BACKILLUMINATIONBUFFER", c);
    }

    // 11. First hit over the viewport.
    const D3D11::RenderTargetStack::Entry* top = device->GetRenderTargetStack().GetTop();
    const Platform::Gpu::Viewport& viewport = top ? top->m_viewport : device->GetViewport();
    // Negative sizes become 0 before the conversion to unsigned, which would otherwise be
    // undefined. Fractions are cut, so 1279.5 gives 1279.
    const uint32_t width = uint32_t(std::max(viewport.Width, 0.0f));
    const uint32_t height = uint32_t(std::max(viewport.Height, 0.0f));
    // An empty viewport ends the frame here, after the lighting but before any target of size 0 is
    // requested.
    if (width == 0 || height == 0 || !EnsureOutputBuffer(width, height)) {
        giveBackAll();
        return;
    }
    g = cache->GetRenderTarget(int32_t(width), int32_t(height), FORMAT_R32G32B32A32_FLOAT, 1);
    D3D11::DepthStencil* depth = cache->GetDepthStencil(int32_t(width), int32_t(height), FORMAT_D24_UNORM_S8_UINT, 1);
    if (g && depth) {
        // No hit yet: far away, and an all-ones triangle index.
        g->Clear(1000.0f, std::bit_cast<float>(0xFFFFFFFFu), 0.0f, 0.0f);
        // 1.0 is the far end of the depth range, so the first triangle drawn at a pixel can pass a
        // less-than test.
        depth->Clear(1.0f);
        D3D11::ShaderTechnique* t = e->GetTechnique("RenderTriangles");
        // The pop belongs inside this condition: it must run only after a successful push, or it
        // would take someone else's entry off the stack.
        if (t && device->PushRenderTargets(&g, 1, depth, false)) {
            e->SetTechnique(t);
            m_triangleGeometry->Render(context, e);
            device->PopRenderTargets();
        }
    }
    // Depth is needed only to sort the first hits, so it goes back at once. It is released before
    // the test of g, which covers the case where only the depth target was obtained.
    if (depth) cache->UnlockCacheEntry(cache->GetDepthStencilList(), depth);
    if (!g) {
        giveBackAll();
        return;
    }
    Passes::SetTarget(e, "FIRSTHITBUFFER", g);

    // 12. The trace: whole groups over the viewport, the edges included.
    {
        GpuMarker marker("Raytrace");
        uint32_t groupsX = 0, groupsY = 0;
        TraceGroups(width, height, groupsX, groupsY);
        // The group counts are rounded up, so the shader needs the exact size to tell real pixels
        // from the overhang of the last groups.
        RT::BindUInt(e, "RENDERTARGETWIDTH", width);
        RT::BindUInt(e, "RENDERTARGETHEIGHT", height);
        RT::Bind(e, "RWOUTPUTBUFFER", m_outputBuffer);
        RT::Run(e, context, "RaytraceGBuffer", groupsX, groupsY, 1);
        // Written first, then read: the buffer leaves the write slot before CopyToScreen gets it
        // as OUTPUTBUFFER.
        RT::Bind(e, "RWOUTPUTBUFFER", static_cast<D3D11::StructuredBuffer*>(nullptr));
        RT::Bind(e, "OUTPUTBUFFER", m_outputBuffer);
    }

    // 13. Into the target bound now.
    if (D3D11::ShaderTechnique* t = e->GetTechnique("CopyToScreen"); t && quad) {
        e->SetTechnique(t);
        quad->Render(context, e);
    }
    // The grid is drawn on top of the copied image, and only when the effect contains this
    // technique.
    if (D3D11::ShaderTechnique* t = e->GetTechnique("VisualiseGrid")) {
        e->SetTechnique(t);
        m_gridGeometry->Render(context, e);
    }
    // 14.
    giveBackAll();
}

// ---------------------------------------------------------------- Reflection raytracer

ReflectionRaytracerNode::ReflectionRaytracerNode()
    : m_octree(std::make_unique<TriangleOctree>()), m_boxLines(CreateBoxLinesGeometry())
{
    Scenegraph::NameParameters(*this, kReflectionRaytracerNodeParameters);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
}

ReflectionRaytracerNode::~ReflectionRaytracerNode() = default;

int32_t ReflectionRaytracerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_objects);
    return 2 + BasePostProcessNode::GetNodeInputs(out);
}

void ReflectionRaytracerNode::SetOctreeEffect(BaseShader* effect)
{
    // Handed straight to the octree, which is created in the constructor and therefore exists for
    // every call.
    m_octree->SetEffect(effect);
}

void ReflectionRaytracerNode::CaptureLayer(TessarineResource::ObjectLayer* layer)
{
    m_hierarchy.reset();
    m_capturedLayer = layer;
    m_hierarchy = BuildOverLayer<BoundingBoxHierarchy>(layer);
}

// Takes ownership of a ready hierarchy. The layer should be the one the node links to:
// ApplyPostProcess compares the two and captures again on a difference, which would discard this
// hierarchy.
void ReflectionRaytracerNode::SetHierarchy(std::unique_ptr<BoundingBoxHierarchy> hierarchy,
                                           TessarineResource::ObjectLayer* layer)
{
    m_hierarchy = std::move(hierarchy);
    m_capturedLayer = layer;
}

// Maps the structure type to its technique: 0 gives RaytraceBrickMap and 3 gives RaytraceBVH.
// Values such as -1 or 4 give null, and the caller then skips the trace but still draws the box
// lines.
const char* ReflectionRaytracerNode::TraceTechnique(int32_t structureType)
{
    static const char* const kTechniques[] = {"RaytraceBrickMap", "RaytraceVoxels", "RaytraceSparseOctree",
                                              "RaytraceBVH"};
    return structureType >= 0 && structureType < 4 ? kTechniques[structureType] : nullptr;
}

// Without an environment texture the brightness is 0, so the parameter's value can't add light
// from an empty slot.
float ReflectionRaytracerNode::GetEnvmapBrightness() const
{
    return m_environmentTexture ? m_envmapBrightness.GetValue() : 0.0f;
}

void ReflectionRaytracerNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    if (m_enabled) QueuePostOperation(*this, static_cast<RenderManager*>(baseManager), kPassType, kPriority, true);
}

void ReflectionRaytracerNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = m_shader;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    if (!e || !context || !manager || !device) return;

    // 1 and 2. The box (the last link wins) and the object's hierarchy.
    for (uint32_t i = 0; i < m_boundingBox.GetNumLinks(); ++i)
        if (Scenegraph::BaseNode* box = m_boundingBox.GetNode(i)) {
            // The box's matrix becomes the world matrix of the context, and the derived matrices
            // have to be updated before a draw uses them. Without a linked box, the context's
            // current matrix is used.
            context->m_world = box->m_worldMatrix;
            context->UpdateWorldMatrices();
        }
    TessarineResource::ObjectLayer* layer = nullptr;
    for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_objects.GetNode(i);
        // The last object node wins even when it has no layer: it then replaces an earlier layer
        // with null.
        if (node && node->IsKindOf(ObjectNode::kTypeId)) layer = LinkedObjectLayer(node);
    }
    // Also runs when the link is removed: the layer is null, the hierarchy is dropped and the
    // method returns below.
    if (layer != m_capturedLayer) CaptureLayer(layer);

    // 3. The octree of this frame.
    const bool octree = m_structureType >= kBrickMap && m_structureType <= kSparseOctree;
    if (octree) {
        // Last frame's buffers are released before the new build. The octree is rebuilt each time
        // this runs, and only for the structure types that trace through it.
        m_octree->ReleaseBuffers();
        m_octree->Build(context, manager, &m_objects, nullptr, false, true);
    }
    // 4.
    if (!m_hierarchy) return;

    // 5 and 6.
    RT::BindUInt(e, "BASERANDOMSEED", AdvanceFrameSeed(m_seed));
    RT::BindFloat(e, "ENVMAPBRIGHTNESS", GetEnvmapBrightness());
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("DEFERREDENVMAPTEXTURE")) p->SetTexture(m_environmentTexture);
    if (octree) m_octree->BindToShader(e);
    RenderLayer* first = manager->GetRenderLayerCount() > 0 ? manager->GetRenderLayer(0) : nullptr;
    // The first render layer supplies depth, colour and normals as inputs and its composition
    // buffer as the target. With no layers, these inputs are left as they are.
    if (first) {
        if (D3D11::ShaderParam* p = e->GetVariableBySemantic("DEPTHBUFFER")) p->SetTexture(first->GetDepthBuffer(context));
        Passes::SetTarget(e, "COLOURBUFFER", first->m_colourTarget);
        Passes::SetTarget(e, "NORMALBUFFER", first->m_normalTarget);
    }
    RT::Bind(e, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    RT::Bind(e, "BVHNODEBUFFER", m_hierarchy->GetNodeBuffer());
    RT::Bind(e, "BVHTRIANGLEBUFFER", m_hierarchy->GetTriangleBuffer());
    SetConstantBufferByName(e, "BvhMaterialBuffer", m_hierarchy->GetMaterialBuffer());

    // 7 to 10.
    D3D11::RenderTarget* colour = first ? first->m_compositionBuffer : nullptr;
    // When there is no composition buffer or the push fails, the draws below go to whatever target
    // is bound already. The flag remembers which case it was for the pop.
    const bool pushed = colour && device->PushRenderTargets(&colour, 1, nullptr, false);
    {
        GpuMarker marker("Raytrace");
        const char* technique = TraceTechnique(m_structureType);
        D3D11::ShaderTechnique* t = technique ? e->GetTechnique(technique) : nullptr;
        if (t && GetQuadGeometry()) {
            e->SetTechnique(t);
            GetQuadGeometry()->Render(context, e);
        }
    }
    if (D3D11::ShaderTechnique* t = e->GetTechnique("RenderLines"); t && m_boxLines) {
        e->SetTechnique(t);
        // Drawn after the trace and into the same target, so the lines lie over the traced image.
        m_boxLines->DrawInstanced(context, e, nullptr, kLineInstances);
    }
    if (pushed) device->PopRenderTargets();
    // The layer's targets are released from the input slots so that they can be rendered to again.
    // D3D11 doesn't let a texture be input and target at once.
    for (const char* s : {"COLOURBUFFER", "NORMALBUFFER", "DEPTHBUFFER"}) Passes::SetTarget(e, s, nullptr);
}

// ---------------------------------------------------------------- SDF ambient occlusion

SDFAmbientOcclusionNode::SDFAmbientOcclusionNode()
{
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
    m_objectMatrix.SetIdentity();
}

SDFAmbientOcclusionNode::~SDFAmbientOcclusionNode() = default;

int32_t SDFAmbientOcclusionNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_objects);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

// Accepts four sizes and replaces any other with the default, without rounding to the nearest: 100
// and 250 both log a warning and give kDefaultFieldSize. The name only serves the log message.
int32_t SDFAmbientOcclusionNode::FieldSide(int32_t requested, const char* name)
{
    if (requested == 32 || requested == 64 || requested == 128 || requested == 256) return requested;
    TESS_LOG(Core::LogLevel::Warning, kSource, "SDF size")
        << "\"" << name << "\" " << requested << " is not 32, 64, 128 or 256: 64 is used";
    return kDefaultFieldSize;
}

void SDFAmbientOcclusionNode::SetFieldSize(int32_t width, int32_t height, int32_t depth)
{
    // The sides are checked one by one, so a bad height leaves a valid width and depth as
    // requested.
    m_fieldWidth = FieldSide(width, "SDF Width");
    m_fieldHeight = FieldSide(height, "SDF Height");
    m_fieldDepth = FieldSide(depth, "SDF Depth");
}

void SDFAmbientOcclusionNode::SetRayCount(int32_t rays)
{
    // 0 is a permitted count, and negative values end up there too.
    m_rayCount = std::clamp(rays, 0, kMaxRays);
}

ObjectSDF* SDFAmbientOcclusionNode::GetObjectSDF(Core::Matrix44& objectMatrix)
{
    Scenegraph::BaseNode* linked = m_objects.GetNumLinks() > 0 ? m_objects.GetNode(0) : nullptr;
    ObjectLayer* layer = LinkedObjectLayer(linked);
    if (!layer) return nullptr;
    ObjectSDF* sdf = ObjectSDFCache::GetOrCreate(layer, m_fieldWidth, m_fieldHeight, m_fieldDepth);
    // The matrix is written only when there is a field, so on a null return the caller keeps its
    // old one. The linked node can't be null here, because a layer was obtained from it.
    if (sdf) objectMatrix = linked->m_worldMatrix;
    return sdf;
}

void SDFAmbientOcclusionNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    // The pass is looked up before the field, so no distance field is created for a frame that has
    // nowhere to queue the operation.
    if (!m_enabled || !manager || !manager->GetRenderPass(kDeferredPassType)) return;
    // The call also refreshes m_objectMatrix, so a moved object is picked up each frame. The
    // operation goes on the pass's post list, while the two raytracers use the pre list.
    if (GetObjectSDF(m_objectMatrix)) QueuePostOperation(*this, manager, kDeferredPassType, kPriority, false);
}

// ---------------------------------------------------------------- Single-sheet scattering

SingleSheetScatteringNode::SingleSheetScatteringNode() : m_octree(std::make_unique<TriangleOctree>())
{
    Scenegraph::NameParameters(*this, kSingleSheetScatteringNodeParameters);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    // The accepted id is a product, not the plain node id that the bounding box input takes, so
    // the two inputs don't accept the same id.
    m_skybox.AddAcceptedType(Scenegraph::Node::kTypeId * kSkyboxPrime);
    m_objects.AddAcceptedType(ObjectNode::kTypeId);
}

SingleSheetScatteringNode::~SingleSheetScatteringNode() = default;

int32_t SingleSheetScatteringNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_skybox);
    out.PushBack(&m_objects);
    return 3 + BasePostProcessNode::GetNodeInputs(out);
}

void SingleSheetScatteringNode::Render(Scenegraph::RenderContext*, Scenegraph::BaseRenderManager* baseManager)
{
    if (m_enabled)
        QueuePostOperation(*this, static_cast<RenderManager*>(baseManager), kDeferredPassType, kPriority, false);
}

void SingleSheetScatteringNode::ReleaseFrameResources()
{
    // The buffers and the flag have to change together, or the node would count on an octree whose
    // buffers are gone. The base's own release follows last.
    m_octree->ReleaseBuffers();
    m_octreeBuilt = false;
    BasePostProcessNode::ReleaseFrameResources();
}

void SingleSheetScatteringNode::SetOctreeEffect(BaseShader* effect)
{
    m_octree->SetEffect(effect);
}

} // namespace Tessarine::Fwd
