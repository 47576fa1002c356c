/*
 * Turns scene geometry, or the points of a linked point cache, into voxel volumes with a mip chain
 * and traces cones through them in compute passes to light render layers and point buffers. Render
 * registers two jobs for the frame: one builds the trees after the G-buffer pass, the other traces
 * them during lighting. Building leaves its results in m_worldToGrid and the tree pointers, which
 * tracing and the debug cubes read, so generation has to run first. The trees are borrowed from
 * the render target cache and held until the next build, ReleaseFrameResources or the destructor.
 */
#include "fwd/raytrace/VoxelConeRaytraceNode.h"

#include "core/math/BoundingBox.h"
#include "core/math/MatrixFunctions.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/TextureArray.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/cloners/CloneToVoxelsNode.h"
#include "fwd/deferred/DeferredRenderer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/geometry/KinectMeshNode.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/geometry/TextNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particles/ParticleGPUMeshWrapRenderNode.h"
#include "fwd/raytrace/GlossyReflectionRaytraceNode.h"
#include "fwd/raytrace/PointCacheNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderElement.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/raytrace/PrefilteredCubeSource.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "scenegraph/Node.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_voxelConeRaytraceNodeListed =
        Scenegraph::ListParameterTable("VoxelConeRaytraceNode", kVoxelConeRaytraceNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;

namespace {

BaseShader* g_voxelConeShader = nullptr; // the effect every node without a "Shader" of its own shares

constexpr Gpu::Format kOcclusionFormat = Gpu::FORMAT_R11G11B10_FLOAT;
constexpr Gpu::Format kColourFormat = Gpu::FORMAT_R16G16B16A16_FLOAT;
// Render looks up this pass to hang the generator job behind it, so the trees exist by the time
// the lighting job traces.
constexpr int32_t kGBufferPass = -5;
// The most groups a dispatch may ask for along x.
constexpr uint32_t kMaxGroups = 65535;
// Groups a row of a tree pass's dispatch holds (the effect's TREEGROUPSPERROW).
constexpr uint32_t kTreeGroupsPerRow = 32768;

// Gives null when there is no device, so callers can test one pointer for both a missing device
// and a missing cache.
D3D11::RenderTargetCache* VoxelConeCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// A tree: r^3, every level, each level written through its own view.
D3D11::VolumeTexture* BorrowTree(uint32_t resolution, Gpu::Format format)
{
    D3D11::RenderTargetCache* cache = VoxelConeCache();
    // Zero has to be refused here, because log2 of zero is minus infinity and its conversion to an
    // integer is undefined.
    if (!cache || !resolution) return nullptr;
    // A full chain down to one voxel, capped at kTreeLevels. Before the cap, 64 gives 6 + 1 = 7
    // levels; 100 gives log2 of about 6.64, truncated to 6, so also 7 levels, with edges 100, 50,
    // 25, 12, 6, 3 and 1.
    const uint32_t levels = std::min<uint32_t>(VoxelConeRaytraceNode::kTreeLevels, uint32_t(std::log2(resolution)) + 1);
    return cache->GetVolumeTexture(resolution, resolution, resolution, format, format, levels, true);
}

// A semantic the effect does not have is skipped without an error, so effects may leave out
// variables they do not use.
void SetMatrix(BaseShader* e, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

void SetUAV(BaseShader* e, const char* semantic, Gpu::UnorderedAccessView* view)
{
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic(semantic)) p->SetUnorderedAccessView(view);
}

// Direct3D 11 does not let a resource be bound for writing and reading at once: a shader resource
// binding is dropped while the view is still on a write slot. Passes that read what an earlier one
// wrote therefore call this in between. It empties compute slots 0 to 7.
void UnbindComputeViews()
{
    if (Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// AXISVECTOR: `sign` on the axis of direction i (-X, +X, -Y, +Y, -Z, +Z),
// with the opposite sign for the even (negative) directions.
void SetAxisVector(BaseShader* e, uint32_t i, float sign)
{
    // Bit 0 of i picks the sign and the remaining bits the axis. With sign 1, i = 4 gives (0, 0,
    // -1) and i = 5 gives (0, 0, 1); with sign -1 the two swap.
    const float s = (i & 1) ? sign : -sign;
    MeshingPass::SetFloat3(e, "AXISVECTOR", (i >> 1) == 0 ? s : 0.0f, (i >> 1) == 1 ? s : 0.0f, (i >> 1) == 2 ? s : 0.0f);
}

// Grid space [-1, 1]^3 to [0, 1]^3.
Core::Matrix44 SignedToUnit()
{
    Core::Matrix44 m;
    // Vectors are rows here, so the offset sits in the last row: x = -1 becomes -0.5 + 0.5 = 0 and
    // x = 1 becomes 1.
    m.SetRows(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);
    return m;
}

// Division rounded up, with zero treated as one so that a dispatch has at least one group: 65
// items in groups of 64 give (65 + 63) / 64 = 2, and 0 items give 1.
uint32_t Groups(uint32_t n, uint32_t size) { return (std::max(n, 1u) + size - 1) / size; }

// The box of a linked node in the world; the empty box for kinds that give none.
Core::BoundingBox LinkedBox(Scenegraph::BaseNode* node)
{
    // Stays empty unless a kind below supplies usable bounds, and an empty box adds nothing to the
    // union in BuildBoxToWorld.
    Core::BoundingBox box;
    if (!node) return box;
    float lo[3], hi[3];
    bool found = false;
    if (node->IsKindOf(ObjectNode::kTypeId)) {
        if (const auto* layer = static_cast<ObjectNode*>(node)->GetCurrentLayer()) {
            std::copy(layer->m_boundsMin, layer->m_boundsMin + 3, lo);
            std::copy(layer->m_boundsMax, layer->m_boundsMax + 3, hi);
            found = true;
        }
    } else if (node->IsKindOf(Primitive3DNode::kTypeId)) {
        float bounds[6];
        static_cast<Primitive3DNode*>(node)->GetBounds(bounds);
        std::copy(bounds, bounds + 3, lo);
        std::copy(bounds + 3, bounds + 6, hi);
        found = true;
    } else if (node->IsKindOf(TextNode::kTypeId)) {
        const float* bounds = static_cast<TextNode*>(node)->GetBounds();
        std::copy(bounds, bounds + 3, lo);
        std::copy(bounds + 3, bounds + 6, hi);
        found = true;
    }
    // Stops at the first axis that is infinite, not a number or inverted. One such box in the
    // union would otherwise spoil the grid for the other linked objects.
    for (int a = 0; found && a < 3; ++a) found = std::isfinite(lo[a]) && std::isfinite(hi[a]) && lo[a] <= hi[a];
    if (!found) return box;
    box = Core::BoundingBox(Core::Vector3(lo[0], lo[1], lo[2]), Core::Vector3(hi[0], hi[1], hi[2]));
    // Up to here the bounds are in the node's own space. Nodes without a placement in the scene
    // fail the cast and keep their box as it is.
    if (auto* placed = dynamic_cast<Scenegraph::Node*>(node)) Core::BoundingBox::Transformed(box, box, placed->m_worldMatrix);
    return box;
}

} // namespace

// ---------------------------------------------------------------- jobs

void VoxelConeGeneratorRenderJob::Execute(RenderContext* context, RenderManager* manager)
{
    // The node's destructor clears m_node, so a job that is still held elsewhere after that does
    // nothing.
    if (m_node) m_node->GenerateVoxelTrees(context, manager);
}

void VoxelConeRaytraceRenderJob::EvaluateLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    if (m_node) m_node->TraceRenderLayer(context, manager, layer);
}

void VoxelConeRaytraceRenderJob::EvaluateLightingBuffer(D3D11::StructuredBuffer* output, RenderContext* context,
                                                        RenderManager* manager, D3D11::StructuredBuffer* points,
                                                        D3D11::RawBuffer* pointCount, RenderLayer* layer,
                                                        int32_t mode)
{
    // Serves lighting of free-standing sample points, where EvaluateLayer serves the pixels of a
    // layer. Both read the trees the generator job left in the node.
    if (m_node) m_node->TraceSampleBuffer(output, context, manager, points, pointCount, layer, mode);
}

// ---------------------------------------------------------------- the node

VoxelConeRaytraceNode::VoxelConeRaytraceNode()
    : m_generatorJob(new VoxelConeGeneratorRenderJob(this)), m_raytraceJob(new VoxelConeRaytraceRenderJob(this)),
      m_debugCubeGeometry(new BaseGeometry())
{
    Scenegraph::NameParameters(*this, kVoxelConeRaytraceNodeParameters);
    for (uint32_t type : {ObjectNode::kTypeId, TextNode::kTypeId, Primitive3DNode::kTypeId, KinectMeshNode::kTypeId,
                          ParticleGPUMeshWrapRenderNode::kTypeId})
        m_objects.AddAcceptedType(type);
    // Accepts the base type, so a link may turn out to be a node without a transform;
    // BuildBoxToWorld checks for that and falls back to the linked objects.
    m_boundingBox.AddAcceptedType(Scenegraph::BaseNode::kTypeId);
    m_environmentMap.AddAcceptedType(kEnvironmentMapNodeTypeId);
    m_pointCache.AddAcceptedType(PointCacheNode::kTypeId);
    m_worldToGrid.SetIdentity();
    // A node outside a document traces with its defaults.
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = GetEnvelopes(envelopes);
    for (int32_t i = 0; i < count; ++i) envelopes[i]->SetValue(envelopes[i]->GetDefaultValue());
    MeshingPass::TakeClassEffect(m_classShader, g_voxelConeShader, kEffectName);

    float directions[256][4];
    GlossyReflectionRaytraceNode::MakeSampleDirections(directions);
    // Without a device neither the direction texture nor the draw call generator is made. The
    // methods that dispatch indirectly test the generator and return early, so the node can still
    // be created and hold parameters.
    if (D3D11::RenderDevice::GetInstance()) {
        m_sampleDirectionTexture.Reset(new D3D11::Texture());
        // The 256 directions of four floats fill 8 x 32 texels, with a row pitch of 8 * 16 = 128
        // bytes. If creation fails the reference is dropped, and tracing binds a null texture.
        if (!m_sampleDirectionTexture->Create(8, 32, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, directions, 8 * 16,
                                              Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN))
            m_sampleDirectionTexture.Reset();
        m_drawCallGenerator.Reset(new D3D11::GenerateDrawCall());
    }
}

VoxelConeRaytraceNode::~VoxelConeRaytraceNode()
{
    // The trees belong to the cache, so they go back before the node disappears. The jobs are then
    // cut loose, because they may outlive it, and m_shader is dropped ahead of the class effect
    // since Render may have made both refer to the same effect.
    GiveBackTrees();
    m_generatorJob->m_node = nullptr;
    m_raytraceJob->m_node = nullptr;
    m_shader.Reset();
    MeshingPass::ReleaseClassEffect(m_classShader, g_voxelConeShader);
}

LightingRenderJob* VoxelConeRaytraceNode::GetRaytraceJob() const { return m_raytraceJob.Get(); }

RenderJob* VoxelConeRaytraceNode::GetGeneratorJob() const { return m_generatorJob.Get(); }

void VoxelConeRaytraceNode::SetEffect(BaseShader* effect)
{
    // Shares ownership of the given effect. Passing null makes the next Render pick the class
    // effect again.
    m_shader = Core::Ref<BaseShader>::Share(effect);
}

int32_t VoxelConeRaytraceNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    Scenegraph::NodeInput* own[] = {&m_objects, &m_boundingBox, &m_environmentMap, &m_pointCache};
    for (Scenegraph::NodeInput* input : own) out.PushBack(input);
    // The node's own inputs are appended ahead of those of the base class, and the result is the
    // total number added by both.
    return int32_t(std::size(own)) + BaseNode::GetNodeInputs(out);
}

void VoxelConeRaytraceNode::MakeConeVectors(float (*vectors)[4])
{
    // The first cone points straight up along +Y. The other nine lean away from it and differ from
    // it in their fourth component, 0.7 against 1.
    vectors[0][0] = 0.0f, vectors[0][1] = 1.0f, vectors[0][2] = 0.0f, vectors[0][3] = 1.0f;
    for (int k = 1; k < 10; ++k) {
        // Nine equal steps of 40 degrees around the Y axis; dividing by 9 and not 8 keeps the last
        // cone from landing on the first.
        const float t = float(k - 1) / 9.0f * 2.0f * 3.14159265f;
        const float s = std::sin(t), c = std::cos(t);
        // 0.333737 is 0.5777 squared, so this is the length of (s, 0.5777, c), about 1.155. For k
        // = 1 the unit vector is roughly (0, 0.5, 0.866), which is 60 degrees from the up axis.
        const float length = std::sqrt(s * s + 0.333737f + c * c);
        vectors[k][0] = s / length;
        vectors[k][1] = 0.5777f / length;
        vectors[k][2] = c / length;
        vectors[k][3] = 0.7f;
    }
}

// The loop takes its pointers by reference because the rest of the class relies on GiveBack
// leaving null in the variable passed: a null tree is how tracing knows there is nothing to read.
void VoxelConeRaytraceNode::GiveBackTrees()
{
    MeshingPass::GiveBack(m_occlusionTree);
    for (D3D11::VolumeTexture*& tree : m_colourTrees) MeshingPass::GiveBack(tree);
}

void VoxelConeRaytraceNode::ReleaseFrameResources()
{
    GiveBackTrees();
}

PointCacheNode* VoxelConeRaytraceNode::GetLinkedPointCache() const
{
    // Considers the first link and no others. A null result sends GenerateVoxelTrees down the path
    // that voxelises geometry.
    Scenegraph::BaseNode* node = m_pointCache.GetNumLinks() > 0 ? m_pointCache.GetNode(0) : nullptr;
    return node && node->IsKindOf(PointCacheNode::kTypeId) ? static_cast<PointCacheNode*>(node) : nullptr;
}

D3D11::TextureArray* VoxelConeRaytraceNode::GetEnvironmentCube() const
{
    Scenegraph::BaseNode* node = m_environmentMap.GetNumLinks() > 0 ? m_environmentMap.GetNode(0) : nullptr;
    // Goes by interface and not by node type, so whatever node supplies a prefiltered cube will
    // do; others give null and the trace runs without a cube.
    const auto* source = dynamic_cast<const PrefilteredCubeSource*>(node);
    return source ? source->GetPrefilteredCube() : nullptr;
}

// Builds a 32-bit set of object indices for the shader. With nothing linked every bit is set, so
// no object is left out; with links, objects that match none of them leave their bit clear, and
// the mask can end up zero.
uint32_t VoxelConeRaytraceNode::BuildAffectingObjectMask(RenderManager* manager) const
{
    if (m_objects.GetNumLinks() == 0) return 0xFFFFFFFFu;
    uint32_t mask = 0;
    for (int32_t i = 0; manager && i < manager->GetElementCount(); ++i) {
        const RenderElement* element = manager->GetElement(i);
        const int32_t index = element ? element->GetObjectIndex() : -1;
        // Elements without an object index or a node cannot be matched, and indices from 256 up
        // are passed over.
        if (index < 0 || index >= 256 || !element->m_node) continue;
        for (uint32_t link = 0; link < m_objects.GetNumLinks(); ++link) {
            const Scenegraph::BaseNode* linked = m_objects.GetNode(link);
            bool hit = element->m_node == linked;
            // Compares the direct parents too, so linking a parent covers the elements of its
            // immediate children, but not those of deeper descendants.
            for (uint32_t p = 0; !hit && p < element->m_node->GetNumParents(); ++p)
                hit = element->m_node->GetParent(p) == linked;
            // 256 indices share 32 bits, so objects 5 and 37 both use bit 5. Linking one of them
            // also marks the other as affecting.
            if (hit) mask |= 1u << (index % 32);
        }
    }
    return mask;
}

Core::Matrix44 VoxelConeRaytraceNode::BuildBoxToWorld() const
{
    // A linked box node defines the grid by itself: its world matrix carries the cube from -1 to 1
    // onto the region to voxelise, rotation included, and the objects' bounds are not consulted.
    if (m_boundingBox.GetNumLinks() > 0)
        if (auto* box = dynamic_cast<Scenegraph::Node*>(m_boundingBox.GetNode(0))) return box->m_worldMatrix;
    Core::BoundingBox bounds;
    for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i)
        Core::BoundingBox::Union(bounds, bounds, LinkedBox(m_objects.GetNode(i)));
    // No bounds: a small box about the origin.
    if (bounds.IsEmpty()) bounds = Core::BoundingBox(Core::Vector3(0, 0, 0), Core::Vector3(0, 0, 0));
    const float lo[3] = {bounds.min.x, bounds.min.y, bounds.min.z}, hi[3] = {bounds.max.x, bounds.max.y, bounds.max.z};
    float half[3], centre[3];
    for (int a = 0; a < 3; ++a) {
        // The half extents become the diagonal of a matrix that GenerateVoxelConeBuffer inverts,
        // so none may be zero. Flat objects and the fallback box, whose two corners coincide,
        // depend on the padding for this.
        half[a] = CloneToVoxelsNode::PaddedHalfExtent(lo[a], hi[a]);
        // For an axis running from 1 to 5 the centre is 3, and it goes into the last row as the
        // translation.
        centre[a] = (lo[a] + hi[a]) * 0.5f;
    }
    Core::Matrix44 m;
    m.SetRows(half[0], 0, 0, 0, 0, half[1], 0, 0, 0, 0, half[2], 0, centre[0], centre[1], centre[2], 1);
    return m;
}

// ---------------------------------------------------------------- per frame

void VoxelConeRaytraceNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    // An effect set through SetEffect wins. Otherwise the shared class effect is used, and it is
    // asked for again here in case the constructor did not get it.
    if (!m_shader) {
        if (!m_classShader) MeshingPass::TakeClassEffect(m_classShader, g_voxelConeShader, kEffectName);
        m_shader = m_classShader;
    }
    if (!m_shader) return;
    // Render can run several times in a frame, for instance once per layer. The usage count keeps
    // the generator from being attached, and the trees from being built, more than once.
    if (m_generatorJob->GetUsageCount() == 0)
        if (RenderPass* gbuffer = manager->GetRenderPass(kGBufferPass)) gbuffer->AddPostRenderJob(m_generatorJob.Get());
    // A job not yet registered this frame starts a new list of layers.
    if (m_raytraceJob->GetUsageCount() == 0) m_raytraceJob->m_layers.SetCount(0);
    RenderLayer* layer = context->m_currentRenderLayer;
    if (!layer && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    // The empty list is tested on its own so that the first layer is recorded whatever AppliesTo
    // answers for an empty list. After that a layer the job already applies to is not added twice.
    if (layer && (m_raytraceJob->m_layers.GetCount() == 0 || !m_raytraceJob->AppliesTo(layer)))
        m_raytraceJob->m_layers.PushBack(layer);
    manager->AddLightingJob(m_raytraceJob.Get());

    if (m_viewVoxels && m_showMipLevel >= 0 && m_showMipLevel < 32) {
        // Edge length of the chosen level in voxels. The test for a level below 32 matters because
        // shifting a 32-bit value by 32 or more is undefined. The 64-bit type keeps the vertex
        // count from wrapping: 512 cubed times 36 is 4831838208, over the limit tested below,
        // while 256 cubed times 36 is 603979776 and passes.
        const uint64_t n = m_gridResolution >> m_showMipLevel;
        // Larger levels than the grid has give no cubes.
        if (n == 0 || n * n * n * 36 > 0x7FFFFFFFull) return;
        m_debugCubeGeometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
        // Each voxel is a cube of 12 triangles, which without an index buffer takes 36 vertices.
        m_debugCubeGeometry->m_vertexCount = uint32_t(36 * n * n * n);
        m_debugCubeGeometry->m_primitiveCount = uint32_t(12 * n * n * n);
        // The cubes stand wherever the grid is: never culled.
        const float lo[3] = {-1e5f, -1e5f, -1e5f}, hi[3] = {1e5f, 1e5f, 1e5f};
        m_debugCubeGeometry->SetBounds(lo, hi);
        if (EffectRenderElement* element = manager->AddEffectRenderElement(context, m_debugCubeGeometry.Get(), m_shader.Get())) {
            element->m_node = this;
            element->SetInt("DEBUGMIPLEVEL", m_showMipLevel);
            element->SetInt("DEBUGAXIS", m_showAxis);
            element->m_techniqueName = "VisualiseOctree";
            for (int i = 0; i < 3; ++i) {
                element->m_localBounds[i] = lo[i];
                element->m_localBounds[3 + i] = hi[i];
            }
            // Drawn after the lighting job, in pass 1 (the blended list),
            // from the trees of this frame.
            element->m_blended = true;
            if (D3D11::ShaderTechnique* technique = m_shader->GetTechnique("VisualiseOctree"))
                element->AddPassOverride(1, technique);
            element->m_callbackUser = this;
            element->m_callback = [](void* user, EffectRenderElement*, RenderContext* c, RenderManager*, int32_t,
                                     BaseShader* effect) {
                // The draw happens through the callback because the trees do not exist yet when
                // the element is queued; it looks them up at draw time.
                static_cast<VoxelConeRaytraceNode*>(user)->DrawDebugCubes(c, effect);
                return false;
            };
        }
    }
}

void VoxelConeRaytraceNode::DrawDebugCubes(RenderContext* context, BaseShader* e)
{
    // In C++ a remainder keeps the sign of its dividend, so a second step is needed to get an
    // index from 0 to 5: -1 becomes 5 and 7 becomes 1.
    const int32_t axis = ((m_showAxis % 6) + 6) % 6;
    // The two kinds of tree are not built together, so the occlusion tree is shown when there is
    // one and the chosen colour direction otherwise.
    D3D11::VolumeTexture* tree = m_occlusionTree ? m_occlusionTree : m_colourTrees[axis];
    if (!e || !context || !tree || !e->SetTechnique(e->GetTechnique("VisualiseOctree"))) return;
    MeshingPass::BindVolume(e, "VOXELTREETEXTURE", tree);
    // m_worldToGrid ends in the unit cube, so its inverse takes cube positions between 0 and 1
    // back to where the voxels lie in the world.
    SetMatrix(e, "GRIDTOWORLDTRANSFORM", Core::MatrixInverse(nullptr, m_worldToGrid));
    MeshingPass::SetUInt(e, "GRIDRESOLUTION", std::max(m_gridResolution, 1u));
    MeshingPass::SetInt(e, "DEBUGMIPLEVEL", m_showMipLevel);
    m_debugCubeGeometry->Render(context, e);
}

// Shared by building and tracing, so both agree on the voxel sizes. The boost is a factor of one
// plus the parameter, which makes 0 neutral, and the smallest diameter is half a voxel in grid
// units: 0.5 / 64 = 0.0078125 for a grid of 64.
void VoxelConeRaytraceNode::SetTreeLevelConstants(uint32_t resolution)
{
    BaseShader* e = m_shader.Get();
    MeshingPass::SetFloat(e, "DISTANCEBOOST", m_distanceIntensityBoost.GetValue() + 1.0f);
    MeshingPass::SetFloat(e, "MINVOXELDIAMETER", 0.5f / float(std::max(resolution, 1u)));
    MeshingPass::SetFloat(e, "MAXVOXELDIAMETER", kMaxVoxelDiameter);
    MeshingPass::SetUInt(e, "GRIDRESOLUTION", resolution);
}

void VoxelConeRaytraceNode::GenerateVoxelTrees(RenderContext* context, RenderManager* manager)
{
    // Comes before the early returns, so a frame that cannot build leaves null pointers and the
    // trace does nothing, where it would otherwise read the trees of an earlier frame.
    GiveBackTrees();
    if (!m_shader || !context || !manager || manager->GetElementCount() == 0) return;
    PointCacheNode* cache = GetLinkedPointCache();
    const uint32_t r = std::max(m_gridResolution, 1u);
    SetTreeLevelConstants(r);
    GpuMarker section("GenerateVoxelTrees");
    // The two occlusion modes need a single tree. The others need six colour trees, one per axis
    // direction, because the light leaving a voxel depends on the side it is seen from.
    const bool occlusion = m_mode == kAmbientOcclusion || m_mode == kAmbientOcclusionColour;
    if (cache) {
        if (occlusion)
            m_occlusionTree = BuildOcclusionTreeFromPointCache(context, cache);
        else
            BuildColourTreesFromPointCache(context, cache, r, m_colourTrees);
        return;
    }
    D3D11::VolumeTexture* colours = nullptr;
    // Returns the normals and hands the colours back through the reference. Both volumes are
    // scratch: the trees copy what they need, so the volumes go back to the cache at the end of
    // this method.
    D3D11::VolumeTexture* normals = GenerateVoxelConeBuffer(colours, context, manager, r);
    if (normals && occlusion) m_occlusionTree = BuildOcclusionTreeFromVoxels(context, normals);
    if (normals && colours && !occlusion) BuildColourTreesFromVoxels(context, normals, colours, r, m_colourTrees);
    MeshingPass::GiveBack(normals);
    MeshingPass::GiveBack(colours);
}

// Rasterises the objects into two r x r x r volumes that the pixel stage writes directly. On
// success the caller owns both and has to give them back; a null result means that neither was
// kept.
D3D11::VolumeTexture* VoxelConeRaytraceNode::GenerateVoxelConeBuffer(D3D11::VolumeTexture*& colour,
                                                                     RenderContext* context, RenderManager* manager,
                                                                     uint32_t resolution)
{
    colour = nullptr;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = VoxelConeCache();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!device || !cache || !gpu || !context || !manager || !resolution) return nullptr;
    const Core::Matrix44 boxToWorld = BuildBoxToWorld();
    // World space goes first to the box's -1 to 1 and then to 0 to 1, the range of texture
    // coordinates. The order matters, since with row vectors the left matrix applies first.
    m_worldToGrid = Core::MatrixInverse(nullptr, boxToWorld) * SignedToUnit();

    const uint32_t r = resolution;
    D3D11::VolumeTexture* colours = MeshingPass::BorrowVolume(r, r, r, Gpu::FORMAT_R32_UINT);
    D3D11::VolumeTexture* normals = MeshingPass::BorrowVolume(r, r, r, Gpu::FORMAT_R32_UINT);
    // Supplies an r x r target for the rasteriser to cover. Its colours are not read here; the
    // result is what lands in the two volumes.
    D3D11::RenderTarget* raster = cache->GetRenderTarget(int32_t(r), int32_t(r), Gpu::FORMAT_R8G8B8A8_UNORM, 1);
    if (!colours || !normals || !raster) {
        MeshingPass::GiveBack(colours);
        MeshingPass::GiveBack(normals);
        if (raster) cache->UnlockRenderTarget(raster);
        return nullptr;
    }
    // Volumes from the cache can still hold earlier contents. Voxels that no element touches stay
    // zero after this.
    colours->ClearUnorderedAccessView(0u);
    normals->ClearUnorderedAccessView(0u);
    raster->Clear(0.0f, 0.0f, 0.0f, 0.0f);

    // The context as the voxelised elements see it: clip space is the
    // grid's box, depth 0..1 for z -1..1.
    RenderLayer* savedLayer = context->m_currentRenderLayer;
    D3D11::VolumeTexture* savedTargets[2] = {context->m_voxelTargets[0], context->m_voxelTargets[1]};
    const bool savedWireframe = manager->m_wireframe;
    const int32_t savedShading = manager->m_viewportShadingMode;

    RenderContextMatrixScope matrices(context);
    context->m_currentRenderLayer = nullptr;
    context->m_world.SetIdentity();
    // Taking the inverse of the box matrix as the view brings the box's corners to -1 and 1, so
    // the projection below only has to adjust depth and geometry outside the box is clipped.
    context->m_view = Core::MatrixInverse(nullptr, boxToWorld);
    context->m_projection.SetRows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 1);
    context->UpdateViewMatrices();
    {
        GpuMarker section("GenerateVoxelConeBuffer");
        if (device->PushRenderTargets(&raster, 1, nullptr, false)) {
            const float side = float(r);
            // Three equal viewports, so a triangle sent to index 0, 1 or 2 covers the same square
            // of r x r pixels.
            const Gpu::Viewport viewports[3] = {{0, 0, side, side, 0, 1}, {0, 0, side, side, 0, 1}, {0, 0, side, side, 0, 1}};
            gpu->RSSetViewports(3, viewports);
            context->m_voxelTargets[0] = colours;
            context->m_voxelTargets[1] = normals;
            context->m_camera = nullptr;
            context->m_currentNode = nullptr;
            // Wireframe would fill only the voxels along triangle edges. Both manager settings are
            // put back before the targets are popped, because the normal passes share this
            // manager.
            manager->m_wireframe = false;
            manager->m_viewportShadingMode = 1;
            if (m_objects.GetNumLinks() > 0) {
                for (uint32_t i = 0; i < m_objects.GetNumLinks(); ++i) {
                    Scenegraph::BaseNode* node = m_objects.GetNode(i);
                    // Linked objects are drawn one at a time, so the checks for being enabled and
                    // for the current time are made here.
                    if (!node || !node->m_enabled || !node->IsInRangeAt(context->m_absoluteTime)) continue;
                    // Starts each object from identity, so a transform left behind by the previous
                    // one cannot carry over.
                    context->m_world.SetIdentity();
                    context->UpdateWorldMatrices();
                    manager->RenderNodeElements(context, node, kVoxelPass, true, true);
                }
            } else if (manager->GatherPassElements(context, kVoxelPass) > 0) {
                // With nothing linked, whatever the manager gathers for the voxel pass is drawn.
                manager->RenderBufferedDrawcalls(context, kVoxelPass);
            }
            manager->m_wireframe = savedWireframe;
            manager->m_viewportShadingMode = savedShading;
            context->m_voxelTargets[0] = savedTargets[0];
            context->m_voxelTargets[1] = savedTargets[1];
            // The pixel stage's writes stay bound until unbound.
            gpu->OMSetRenderTargetsAndUnorderedAccessViews(0, nullptr, nullptr, 0, 0, nullptr, nullptr);
            device->PopRenderTargets();
        }
    }
    cache->UnlockRenderTarget(raster);
    context->m_currentRenderLayer = savedLayer;
    colour = colours;
    return normals;
}

// Fills a tree from the finest level up: level0 reads the source its caller has bound, and mip
// reduces the level below. It returns false before any dispatch if a technique or a level view is
// absent, so the caller can give the tree back.
bool VoxelConeRaytraceNode::BuildTreeLevels(RenderContext* context, D3D11::VolumeTexture* tree, const char* level0,
                                            const char* mip)
{
    BaseShader* e = m_shader.Get();
    if (!e || !tree || !e->GetTechnique(level0) || !e->GetTechnique(mip)) return false;
    const Gpu::Texture3DDesc& desc = tree->GetDesc();
    const uint32_t levels = desc.MipLevels;
    if (tree->GetLevelUnorderedAccessViewCount() < levels) return false;
    // Each level is written in place through its own view while the level
    // below is read through another: the passes write every voxel, so the
    // tree needs no clear.
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t w = std::max(desc.Width >> level, 1u), h = std::max(desc.Height >> level, 1u),
                       d = std::max(desc.Depth >> level, 1u);
        // One edge is enough for the shader because trees are cubes.
        MeshingPass::SetUInt(e, "TARGETLEVELSIZE", w);
        // Level 0 has nothing below it, so the view is cleared and cannot point at a level of the
        // previously built tree.
        SetUAV(e, "RWVOXELTREELEVELBELOW", level > 0 ? tree->GetLevelUnorderedAccessView(level - 1) : nullptr);
        SetUAV(e, "RWVOXELTREELEVEL", tree->GetLevelUnorderedAccessView(level));
        GpuMarker section(level == 0 ? "GenerateVoxelTreeLevel0" : "GenerateVoxelTreeMips");
        // Flat groups of 64 voxels, rows of kTreeGroupsPerRow groups.
        const uint32_t groups = Groups(w * h * d, 64);
        MeshingPass::Run(context, e, level == 0 ? level0 : mip, std::min(groups, kTreeGroupsPerRow),
                         Groups(groups, kTreeGroupsPerRow), 1);
        // The next turn binds this level again as its source, so the slots and the effect's own
        // variables are emptied before moving on.
        UnbindComputeViews();
        SetUAV(e, "RWVOXELTREELEVEL", nullptr);
        SetUAV(e, "RWVOXELTREELEVELBELOW", nullptr);
    }
    return true;
}

D3D11::VolumeTexture* VoxelConeRaytraceNode::BuildOcclusionTreeFromVoxels(RenderContext* context,
                                                                          D3D11::VolumeTexture* normals)
{
    BaseShader* e = m_shader.Get();
    if (!e || !normals) return nullptr;
    MeshingPass::BindVolume(e, "RENDEREDVOXELBUFFER", normals);
    // The tree takes its size from the volume, so level 0 matches it voxel for voxel.
    // BuildTreeLevels also rejects a null tree, which covers a failed borrow.
    D3D11::VolumeTexture* tree = BorrowTree(normals->GetDesc().Width, kOcclusionFormat);
    {
        GpuMarker section("GenerateVoxelTree");
        // A tree the effect cannot build goes back unwritten.
        if (!BuildTreeLevels(context, tree, "GenerateVoxelTreeOcclusionLevel0Rendered", "GenerateVoxelTreeOcclusion"))
            MeshingPass::GiveBack(tree);
    }
    MeshingPass::BindVolume(e, "RENDEREDVOXELBUFFER", nullptr);
    return tree;
}

D3D11::VolumeTexture* VoxelConeRaytraceNode::BuildOcclusionTreeFromPointCache(RenderContext*, PointCacheNode*)
{
    // The point cache's hierarchy has no voxel layout to read yet: no tree.
    return nullptr;
}

// Builds one tree per axis direction from the same two volumes, changing only the axis between
// turns. A direction that fails leaves null in its slot and the rest go on, so a true result does
// not promise six trees.
bool VoxelConeRaytraceNode::BuildColourTreesFromVoxels(RenderContext* context, D3D11::VolumeTexture* normals,
                                                       D3D11::VolumeTexture* colours, uint32_t resolution,
                                                       D3D11::VolumeTexture* out[kColourTrees])
{
    BaseShader* e = m_shader.Get();
    if (!e || !normals || !colours) return false;
    MeshingPass::BindVolume(e, "RENDEREDVOXELBUFFER", normals);
    MeshingPass::BindVolume(e, "RENDEREDVOXELCOLOURBUFFER", colours);
    MeshingPass::SetUInt(e, "AXISSIZE", resolution);
    GpuMarker section("GenerateVoxelTree");
    for (uint32_t i = 0; i < kColourTrees; ++i) {
        out[i] = BorrowTree(resolution, kColourFormat);
        // With sign 1 the axis points the way the surfaces face: tree 0 is for -X, tree 1 for +X.
        // The diffuse trace passes -1 with the same index, because its rays run against those
        // surfaces.
        SetAxisVector(e, i, 1.0f);
        MeshingPass::SetUInt(e, "AXISINDEX", i);
        if (out[i] && !BuildTreeLevels(context, out[i], "GenerateVoxelTreeColourLevel0Rendered", "GenerateVoxelTreeColour"))
            MeshingPass::GiveBack(out[i]); // a tree the effect cannot build goes back unwritten
    }
    MeshingPass::BindVolume(e, "RENDEREDVOXELBUFFER", nullptr);
    MeshingPass::BindVolume(e, "RENDEREDVOXELCOLOURBUFFER", nullptr);
    return true;
}

bool VoxelConeRaytraceNode::BuildColourTreesFromPointCache(RenderContext* context, PointCacheNode* cache,
                                                           uint32_t resolution, D3D11::VolumeTexture* out[kColourTrees])
{
    BaseShader* e = m_shader.Get();
    // Points and their count are required. The light results are optional, and a flag set further
    // down tells the shader whether they are there.
    if (!e || !cache || !cache->GetPointBuffer() || !cache->GetPointCountBuffer() || !resolution) return false;
    // The grid comes from the cache here and not from BuildBoxToWorld, so tracing has to use this
    // matrix to find the voxels the points were written to.
    m_worldToGrid = cache->GetWorldToGrid() * SignedToUnit();
    MeshingPass::BindBuffer(e, "POINTCACHEPOINTBUFFER", cache->GetPointBuffer());
    MeshingPass::BindBuffer(e, "POINTCACHELIGHTRESULTBUFFER", cache->GetLightResultBuffer());
    MeshingPass::SetUInt(e, "POINTCACHELIGHTPRESENT", cache->GetLightResultBuffer() ? 1u : 0u);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("POINTCACHECOUNTBUFFER"))
        p->SetRawBuffer(cache->GetPointCountBuffer());
    MeshingPass::SetUInt(e, "AXISSIZE", resolution);
    // Chains the cache's own transform with the grid's, so the shader takes a stored point to its
    // place between 0 and 1 in one step.
    SetMatrix(e, "POINTTOVOXELTRANSFORM", cache->GetTransform() * m_worldToGrid);

    // One thread a point, as many as the cache holds.
    D3D11::DrawIndirectArgumentBuffer* arguments = MeshingPass::DispatchArguments(m_tileDispatchArgs);
    // One volume serves the six directions in turn. That is why it is cleared inside the loop:
    // points splatted for one direction would otherwise show up in the next.
    D3D11::VolumeTexture* splat = MeshingPass::BorrowVolume(resolution, resolution, resolution, Gpu::FORMAT_R32_UINT);
    const bool techniques =
        e->GetTechnique("RenderVoxelTreeColourLevel0PointCache") && e->GetTechnique("GenerateVoxelTreeColour");
    {
        GpuMarker section("GenerateVoxelTree");
        for (uint32_t i = 0; i < kColourTrees; ++i) {
            out[i] = BorrowTree(resolution, kColourFormat);
            // A tree the effect cannot build goes back unwritten.
            if (!splat || !arguments || !m_drawCallGenerator || !techniques) MeshingPass::GiveBack(out[i]);
            if (!out[i]) continue;
            SetAxisVector(e, i, 1.0f);
            MeshingPass::SetUInt(e, "AXISINDEX", i);
            splat->ClearUnorderedAccessView(0u);
            MeshingPass::BindVolume(e, "RWPOINTSPLATBUFFER", splat);
            // 256 points a group: a full cache stays within a dispatch's 65535 groups.
            m_drawCallGenerator->GenerateDispatchRaw(arguments, cache->GetPointCountBuffer(), 0, 256,
                                                     std::min(cache->GetPointBuffer()->GetElementCount(), kMaxGroups * 256));
            // The group count was written on the GPU from the cache's point count, so the
            // processor does not have to read that count back.
            MeshingPass::RunIndirect(context, e, "RenderVoxelTreeColourLevel0PointCache", arguments);
            // The splat volume changes from output to input here. It has to leave the write slot
            // before BuildTreeLevels can read it as its source.
            UnbindComputeViews();
            MeshingPass::BindVolume(e, "RWPOINTSPLATBUFFER", nullptr);
            MeshingPass::BindVolume(e, "RENDEREDVOXELBUFFER", splat);
            BuildTreeLevels(context, out[i], "GenerateVoxelTreeColourLevel0PointCache", "GenerateVoxelTreeColour");
            MeshingPass::BindVolume(e, "RENDEREDVOXELBUFFER", nullptr);
        }
    }
    MeshingPass::GiveBack(splat);
    MeshingPass::BindBuffer(e, "POINTCACHEPOINTBUFFER", nullptr);
    MeshingPass::BindBuffer(e, "POINTCACHELIGHTRESULTBUFFER", nullptr);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("POINTCACHECOUNTBUFFER")) p->SetRawBuffer(nullptr);
    return true;
}

// ---------------------------------------------------------------- tracing

void VoxelConeRaytraceNode::BindTraceParameters(RenderContext* context, RenderManager* manager)
{
    BaseShader* e = m_shader.Get();
    if (!e || !context) return;
    SetTreeLevelConstants(std::max(m_gridResolution, 1u));
    MeshingPass::BindVolume(e, "VOXELTREETEXTURE", m_occlusionTree ? m_occlusionTree : m_colourTrees[0]);
    static const char* const kTrees[kColourTrees] = {"VOXELTREETEXTURE0", "VOXELTREETEXTURE1", "VOXELTREETEXTURE2",
                                                     "VOXELTREETEXTURE3", "VOXELTREETEXTURE4", "VOXELTREETEXTURE5"};
    for (uint32_t i = 0; i < kColourTrees; ++i) MeshingPass::BindVolume(e, kTrees[i], m_colourTrees[i]);
    // Feeds the parameter table first, so the limited values set further down take the place of
    // table values with the same semantic.
    FeedParameters(e, *this, kVoxelConeRaytraceNodeParameters);
    float cones[10][4];
    MakeConeVectors(cones);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CONEVECTORS")) p->SetRawValue(cones, sizeof(cones));
    D3D11::StructuredBuffer* materials = manager ? manager->GetBatchBuffer() : nullptr;
    MeshingPass::BindBuffer(e, "MATERIALPARAMETERSBUFFER", materials);
    MeshingPass::BindBuffer(e, "RENDEREDMATERIALPARAMETERSBUFFER", materials);
    MeshingPass::SetUInt(e, "AFFECTINGOBJECTMASK", BuildAffectingObjectMask(manager));
    SetMatrix(e, "WORLDTOGRIDTRANSFORM", m_worldToGrid);
    const Core::Matrix44 gridToWorld = Core::MatrixInverse(nullptr, m_worldToGrid);
    SetMatrix(e, "GRIDTOWORLDTRANSFORM", gridToWorld);
    Core::Vector3 eye;
    // Rays march in grid space, so the camera position is moved there as well. A camera outside
    // the box gets coordinates below 0 or above 1.
    Core::TransformCoord(eye, context->m_cameraPosition, m_worldToGrid);
    MeshingPass::SetFloat3(e, "GRIDSPACECAMERAPOSITION", eye.x, eye.y, eye.z);
    // Values the marches could not survive are held to working ranges.
    auto held = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; };
    // Infinite values and values that are not numbers fall to the lower limit, not the nearest
    // one. The lower limit of 0.01 also keeps the reciprocal sent below finite, at 100 or less.
    const float maxDistance = held(m_maxRayDistance.GetValue(), 0.01f, 10.0f);
    MeshingPass::SetFloat(e, "CONERADIUS", held(m_coneRadius.GetValue(), 0.05f, 1.0f));
    MeshingPass::SetFloat(e, "RAYSTARTOFFSET", held(m_rayStartOffset.GetValue(), 0.01f, 100.0f));
    MeshingPass::SetFloat(e, "MAXRAYDISTANCE", maxDistance);
    MeshingPass::SetFloat(e, "INVMAXRAYDISTANCE", 1.0f / maxDistance);
    MeshingPass::SetUInt(e, "NUMSAMPLES", m_numSamples);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("SAMPLEDIRECTIONTEXTURE"))
        p->SetTexture(m_sampleDirectionTexture.Get());
    D3D11::TextureArray* cube = GetEnvironmentCube();
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("CUBEENVMAP")) p->SetTextureArray(cube);
    // Without a cube the occlusion passes see a white sky.
    MeshingPass::SetUInt(e, "CUBEENVMAPPRESENT", cube ? 1u : 0u);
    // Plain ambient occlusion is the one mode that gets 0 here.
    MeshingPass::SetFloat(e, "MATERIALCOLOURBLENDAMOUNT", m_mode != kAmbientOcclusion ? 1.0f : 0.0f);
}

// Runs a technique with one group per tile, taking the number of tiles from a GPU buffer. maxTiles
// bounds that count. It returns false without dispatching when the technique or a needed buffer is
// missing.
bool VoxelConeRaytraceNode::DispatchTiles(RenderContext* context, const char* technique, D3D11::RawBuffer* tileCount,
                                          uint32_t maxTiles)
{
    BaseShader* e = m_shader.Get();
    D3D11::DrawIndirectArgumentBuffer* arguments = MeshingPass::DispatchArguments(m_tileDispatchArgs);
    if (!e || !e->GetTechnique(technique) || !arguments || !m_drawCallGenerator || !tileCount) return false;
    m_drawCallGenerator->GenerateDispatchRaw(arguments, tileCount, 0, 1, std::min(maxTiles, 4194304u));
    return MeshingPass::RunIndirect(context, e, technique, arguments);
}

void VoxelConeRaytraceNode::TraceRenderLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer)
{
    BaseShader* e = m_shader.Get();
    DeferredRenderer* deferred = manager ? manager->GetDeferredRenderer() : nullptr;
    DeferredLayerTiles* tiles = deferred && layer ? deferred->GetLayerTiles(layer) : nullptr;
    if (!e || !context || !tiles || !tiles->m_lighting || !tiles->m_tileInfo || !layer->GetColourTarget()) return;
    // Nothing was built this frame, so the layer's lighting is left as it is. The first colour
    // tree stands in for the six.
    if (!m_occlusionTree && !m_colourTrees[0]) return;
    // The context is handed to other code below, so the camera is saved here and put back at the
    // end for the jobs that follow.
    const Core::Vector3 savedEye = context->m_cameraPosition;
    Scenegraph::BaseCameraNode* savedCamera = context->m_camera;

    BindTraceParameters(context, manager);
    deferred->BindGBuffer(context, layer, e);
    deferred->BindTiles(e, *tiles);
    MeshingPass::BindBuffer(e, "RWLIGHTINGMSAABUFFER", tiles->m_lighting);
    MeshingPass::SetUInt(e, "GBUFFERSAMPLECOUNT", tiles->m_samples);
    MeshingPass::SetUInt(e, "RENDERTARGETWIDTH", layer->GetColourTarget()->GetWidth());
    MeshingPass::SetUInt(e, "RENDERTARGETHEIGHT", layer->GetColourTarget()->GetHeight());
    const uint32_t maxTiles = tiles->TileCount();

    // kDiffuseAndReflection enters this block and the next, so its two parts share the bindings
    // made above.
    if (m_mode == kDiffuseBounce || m_mode == kDiffuseAndReflection) {
        GpuMarker section("TraceDiffuseRays");
        for (uint32_t d = 0; d < kColourTrees; ++d) {
            if (!m_colourTrees[d]) continue;
            // Rays run against the facing of the tree: for d = 1, the +X surfaces, the axis is
            // (-1, 0, 0).
            SetAxisVector(e, d, -1.0f);
            MeshingPass::BindVolume(e, "VOXELTREETEXTURE", m_colourTrees[d]);
            DispatchTiles(context, "TraceDiffuseRay", tiles->m_tileCount, maxTiles);
        }
    }
    // The techniques are looked up first, so an effect without glossy rays still gives the diffuse
    // part.
    if ((m_mode == kDiffuseAndReflection || m_mode == kReflection) && e->GetTechnique("PreprocessGlossyRays") &&
        e->GetTechnique("EvaluateGlossyRays")) {
        GpuMarker section("TraceReflectionRays");
        TraceGlossyRays(context, *tiles, layer->GetColourTarget()->GetWidth() * layer->GetColourTarget()->GetHeight());
    }
    if (m_mode == kAmbientOcclusion || m_mode == kAmbientOcclusionColour) {
        GpuMarker section("TraceAmbientOcclusionRays");
        // Uses the tree that BindTraceParameters put in VOXELTREETEXTURE, which is the occlusion
        // tree in these modes.
        DispatchTiles(context, "TraceOcclusionRays", tiles->m_tileCount, maxTiles);
    }
    MeshingPass::BindBuffer(e, "RWLIGHTINGMSAABUFFER", nullptr);
    context->m_cameraPosition = savedEye;
    context->m_camera = savedCamera;
    // The tree the debug view draws.
    const int32_t axis = ((m_showAxis % 6) + 6) % 6;
    MeshingPass::BindVolume(e, "VOXELTREETEXTURE", m_occlusionTree ? m_occlusionTree : m_colourTrees[axis]);
}

// Works in two steps: a first pass over the tiles sorts reflection rays by the octant of their
// direction, then one indirect dispatch per octant traces them. Rays of an octant can share three
// trees, one per axis.
void VoxelConeRaytraceNode::TraceGlossyRays(RenderContext* context, DeferredLayerTiles& tiles, uint32_t pixels)
{
    BaseShader* e = m_shader.Get();
    D3D11::DrawIndirectArgumentBuffer* arguments = MeshingPass::DispatchArguments(m_tileDispatchArgs);
    if (!e || !arguments || !m_drawCallGenerator || !tiles.m_lighting) return;
    // An octant has room for every sample of the layer, in steps of 65536.
    const uint32_t samples = std::max(pixels, tiles.m_lighting->GetElementCount());
    // Below this limit an octant holds at most 2^26 rays, so 8 octants of 4 bytes a ray come to at
    // most 2^31 bytes, which still fits 32 bits. Larger layers get no reflections.
    if (samples >= (1u << 26)) return;
    // Rounds up to a step strictly above the sample count: 1920 x 1080 is 2073600 samples, cut to
    // 2031616 and raised to 2097152. An exact multiple of 65536 gains a whole spare step.
    const uint32_t raysPerAxis = (samples & ~0xFFFFu) + 65536u;
    D3D11::StructuredBuffer* rays = MeshingPass::BorrowBuffer(8 * raysPerAxis, 4, false);
    D3D11::StructuredBuffer* counters = MeshingPass::BorrowBuffer(8, 4, false);
    if (rays && counters) {
        // The first pass counts rays into these eight values, so leftovers from an earlier
        // borrower would shift where rays are stored and how many get traced.
        counters->ClearUnorderedAccessView(0u);
        MeshingPass::SetUInt(e, "MAXRAYSPERAXIS", raysPerAxis);
        MeshingPass::BindBuffer(e, "RWWORKLOADBUFFER", rays);
        MeshingPass::BindBuffer(e, "RWAXISCOUNTERSBUFFER", counters);
        DispatchTiles(context, "PreprocessGlossyRays", tiles.m_tileCount, tiles.TileCount());
        // The ray and counter buffers switch from output to input here, so they leave the write
        // slots before being bound under their reading names.
        UnbindComputeViews();
        MeshingPass::BindBuffer(e, "RWWORKLOADBUFFER", nullptr);
        MeshingPass::BindBuffer(e, "RWAXISCOUNTERSBUFFER", nullptr);
        MeshingPass::BindBuffer(e, "WORKLOADBUFFER", rays);
        MeshingPass::BindBuffer(e, "AXISCOUNTERSBUFFER", counters);
        for (uint32_t o = 0; o < 8; ++o) {
            // The trees facing a ray of the octant: +X surfaces for a ray
            // going -X, and so on.
            MeshingPass::SetUInt(e, "WORKLOADOFFSET", o * raysPerAxis);
            // Each bit of o chooses between the two trees of one axis. For o = 5, binary 101,
            // these are trees 1, 2 and 5: the +X, -Y and +Z surfaces, met by rays going -X, +Y and
            // -Z.
            MeshingPass::BindVolume(e, "VOXELTREETEXTURE0", m_colourTrees[o & 1]);
            MeshingPass::BindVolume(e, "VOXELTREETEXTURE1", m_colourTrees[2 + ((o >> 1) & 1)]);
            MeshingPass::BindVolume(e, "VOXELTREETEXTURE2", m_colourTrees[4 + ((o >> 2) & 1)]);
            MeshingPass::BindVolume(e, "VOXELTREETEXTURE", o < kColourTrees ? m_colourTrees[o] : nullptr);
            // Counter o gives the number of rays, split into groups of 64. The cap of 65535 * 64 =
            // 4194240 keeps the dispatch within the group limit.
            m_drawCallGenerator->GenerateDispatch(arguments, counters, o, 64, std::min(raysPerAxis, kMaxGroups * 64));
            MeshingPass::RunIndirect(context, e, "EvaluateGlossyRays", arguments);
        }
        MeshingPass::BindBuffer(e, "WORKLOADBUFFER", nullptr);
        MeshingPass::BindBuffer(e, "AXISCOUNTERSBUFFER", nullptr);
    }
    MeshingPass::GiveBack(rays);
    MeshingPass::GiveBack(counters);
}

void VoxelConeRaytraceNode::TraceSampleBuffer(D3D11::StructuredBuffer* lighting, RenderContext* context,
                                              RenderManager* manager, D3D11::StructuredBuffer* samples,
                                              D3D11::RawBuffer* sampleCount, RenderLayer* layer, int32_t kind)
{
    BaseShader* e = m_shader.Get();
    D3D11::DrawIndirectArgumentBuffer* arguments = MeshingPass::DispatchArguments(m_tileDispatchArgs);
    if (!e || !context || !layer || !lighting || !samples || !sampleCount || !arguments || !m_drawCallGenerator)
        return;
    if (!m_occlusionTree && !m_colourTrees[0]) return;
    // Point samples take diffuse light only, so the occlusion and pure reflection modes leave the
    // buffer untouched.
    if (m_mode != kDiffuseBounce && m_mode != kDiffuseAndReflection) return;
    BindTraceParameters(context, manager);
    // kind selects which of two sample layouts the shader reads. The other input is set to null so
    // that it does not keep a buffer from an earlier call.
    MeshingPass::BindBuffer(e, "DEFERREDGBUFFER", kind == 0 ? samples : nullptr);
    MeshingPass::BindBuffer(e, "DEFERREDPBGIGBUFFER", kind == 1 ? samples : nullptr);
    MeshingPass::SetUInt(e, "USEPBGIBUFFER", kind == 1 ? 1u : 0u);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("POINTCOUNTBUFFER")) p->SetRawBuffer(sampleCount);
    MeshingPass::BindBuffer(e, "RWLIGHTINGMSAABUFFER", lighting);
    // The samples are presented as an image one row high, with as many pixels as the buffer has
    // elements.
    MeshingPass::SetUInt(e, "RENDERTARGETWIDTH", samples->GetElementCount());
    MeshingPass::SetUInt(e, "RENDERTARGETHEIGHT", 1);
    // By hand: the point pass gives the table's brightness variable its own envelope.
    MeshingPass::SetFloat(e, "BRIGHTNESS", m_pointBrightness.GetValue());
    if (e->GetTechnique("TraceDiffuseRayBuffer")) {
        GpuMarker section("TraceDiffuseRays");
        // Bounded by the lighting buffer as well as the samples, so a larger count in the GPU
        // buffer cannot ask for results beyond the end of either.
        const uint32_t most = std::min({samples->GetElementCount(), lighting->GetElementCount(), 4194304u});
        for (uint32_t d = 0; d < kColourTrees; ++d) {
            if (!m_colourTrees[d]) continue;
            SetAxisVector(e, d, -1.0f);
            MeshingPass::BindVolume(e, "VOXELTREETEXTURE", m_colourTrees[d]);
            m_drawCallGenerator->GenerateDispatchRaw(arguments, sampleCount, 0, 256, most);
            MeshingPass::RunIndirect(context, e, "TraceDiffuseRayBuffer", arguments);
        }
    }
    // The lighting buffer is probably read by whoever asked for it, so its write slot is freed,
    // and the effect, which other nodes may share, lets go of the caller's buffers.
    UnbindComputeViews();
    MeshingPass::BindBuffer(e, "RWLIGHTINGMSAABUFFER", nullptr);
    MeshingPass::BindBuffer(e, "DEFERREDGBUFFER", nullptr);
    MeshingPass::BindBuffer(e, "DEFERREDPBGIGBUFFER", nullptr);
    if (D3D11::ShaderParam* p = e->GetVariableBySemantic("POINTCOUNTBUFFER")) p->SetRawBuffer(nullptr);
}

} // namespace Tessarine::Fwd
