/*
 * Builds a triangle mesh from a tree of distance fields on the GPU and draws it with an indirect
 * draw, so no count comes back to the CPU. Render queues the draw element and two jobs. The pre
 * job narrows the grid from blocks to sub-blocks to cells, emits vertices and triangles, smooths
 * them, makes normals and runs the deformers. The element is queued before its buffers exist, so
 * the pre job ends by attaching them to the geometry and to the queued elements. The post job
 * returns the borrowed buffers, which motion blur holds over for its later sub-frames.
 */
#include "fwd/meshing/MeshingMeshGeneratorNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/BufferLimits.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/GenerateDrawCall.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/GeneratedGeometry.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshing/MarchingCubesMesher.h"
#include "fwd/meshing/MeshingObjectDeformers.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/render/Shader.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_meshingMeshGeneratorNodeListed =
        Scenegraph::ListParameterTable("MeshingMeshGeneratorNode", kMeshingMeshGeneratorNodeParameters);

} // namespace

namespace GG = GeneratedGeometry;

// The root's two jobs: the pre job builds the mesh, the post job gives its
// buffers back.
class MeshingMeshGeneratorJob : public RenderJob {
public:
    MeshingMeshGeneratorJob(MeshingMeshGeneratorNode* owner, MeshingMeshGeneratorNode::JobKind kind)
        : m_owner(owner), m_kind(kind)
    {
    }
    int32_t GetPriority() override
    {
        return m_kind == MeshingMeshGeneratorNode::kPreJob ? MeshingMeshGeneratorNode::kPrePriority
                                                           : MeshingMeshGeneratorNode::kPostPriority;
    }
    void Execute(RenderContext* context, RenderManager* manager) override
    {
        // A job queue can hold its reference longer than the node lives; the node's destructor
        // nulls the owner, and such a job then does nothing.
        if (!m_owner || !context) return;
        if (m_kind == MeshingMeshGeneratorNode::kPreJob) m_owner->GenerateDistanceFieldMesh(context, manager);
        else m_owner->RunPostJob(context);
    }

    // Not owned: the node holds the job, and a reference back would keep both alive for good.
    MeshingMeshGeneratorNode* m_owner;
    MeshingMeshGeneratorNode::JobKind m_kind;
};

namespace {

constexpr const char* kMeshGeneratorEffect = "MeshingShader.fx";
constexpr int32_t kMgColourPass = 1;
constexpr uint32_t kMgMaterialTypeId = 1667;
// Multiplies the half diagonal of a cell: 1.0 would be the sphere that just encloses the cell, so
// 1.2 leaves a margin of a fifth around it. A smaller factor risks dropping cells that the surface
// just touches.
constexpr float kMgBlockRadiusFactor = 1.2f;
BaseShader* g_meshingShader = nullptr; // the class effect, shared by every node
// The class's lookup tables: triangles per corner mask (256 x 1, R8_UINT)
// and the three edges of each triangle (16 x 256, R8G8B8A8_UINT).
D3D11::Texture* g_mgLookups[2] = {};

// The texels must be tightly packed, since the row pitch is width times bytesPerTexel. The caller
// gets the one reference, or null when creation fails, in which case the half-made texture is
// released here.
D3D11::Texture* MgMakeTexture(uint32_t width, uint32_t height, Platform::Gpu::Format format, const void* texels,
                              uint32_t bytesPerTexel)
{
    auto* texture = new D3D11::Texture();
    if (!texture->Create(width, height, 1, format, false, texels, width * bytesPerTexel, format, false,
                         Platform::Gpu::FORMAT_UNKNOWN)) {
        texture->Release();
        return nullptr;
    }
    return texture;
}

// Texel 3t + j of row c: edge j of triangle t of corner mask c as the
// edge's lower corner (x, y, z) and its axis.
D3D11::Texture* MgMakeLookup(int which)
{
    // Corners 0 to 3 go round the z = 0 face and 4 to 7 round the z = 1 face in the same order.
    // This numbering and the edge list below must agree with the one the triangle table was
    // written for, or the triangles join the wrong edges.
    static constexpr int32_t kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Edges 0 to 3 lie in the z = 0 face, 4 to 7 in the z = 1 face, and 8 to 11 run along z
    // between them. The two corners of a pair differ in one coordinate, which the axis search
    // below relies on.
    static constexpr int32_t kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const auto& table = MarchingCubesMesher::TriangleTable();
    if (which == 0) {
        uint8_t counts[256] = {};
        // A row holds up to five triangles of three edge numbers and a negative number ends it
        // early, so testing the first edge of a triangle is enough. An empty row, as for a cell
        // wholly on one side of the surface, counts 0.
        for (int c = 0; c < 256; ++c)
            while (counts[c] < 5 && table[c][counts[c] * 3] >= 0) ++counts[c];
        return MgMakeTexture(256, 1, Platform::Gpu::FORMAT_R8_UINT, counts, 1);
    }
    // Five triangles fill 15 of the 16 texels in a row; those past a row's last triangle stay 0,
    // and the count texture tells how many are real.
    std::vector<uint32_t> texels(16 * 256, 0);
    for (int c = 0; c < 256; ++c)
        for (int k = 0; k < 15 && table[c][k] >= 0; ++k) {
            const int32_t* a = kCorner[kEdgeCorners[table[c][k]][0]];
            const int32_t* b = kCorner[kEdgeCorners[table[c][k]][1]];
            int32_t axis = -1, differing = 0;
            for (int32_t i = 0; i < 3; ++i)
                if (a[i] != b[i]) axis = i, ++differing;
            // An edge that does not run along exactly one axis has no encoding; it is logged and
            // its texel stays 0 while the rest of the table is still built.
            if (differing != 1) {
                TESS_LOG(2, "MeshingMeshGeneratorNode", differing > 1 ? "eidx == 3" : "eidx < 3") << "Error";
                continue;
            }
            // Naming an edge by its lower corner gives the cells that share it the same lattice
            // point and axis, so they find the same vertex. Edge 5 joins corners (1,0,1) and
            // (1,1,1): the axis is 1, the lower corner (1,0,1) and the texel 0x01010001, with x in
            // the lowest byte, which is the red channel.
            const int32_t* low = a[axis] < b[axis] ? a : b;
            texels[size_t(c) * 16 + size_t(k)] =
                    uint32_t(low[0]) | uint32_t(low[1]) << 8 | uint32_t(low[2]) << 16 | uint32_t(axis) << 24;
        }
    return MgMakeTexture(16, 256, Platform::Gpu::FORMAT_R8G8B8A8_UINT, texels.data(), 4);
}

void MgSetTexture(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    // A semantic the effect does not declare is skipped without an error, so a document's own
    // effect may leave the lookup out.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

void MgSetUnorderedVolume(BaseShader* shader, const char* semantic, D3D11::VolumeTexture* volume)
{
    MeshingPass::BindVolume(shader, semantic, volume);
}

// In Direct3D 11 a resource bound for unordered access cannot be read as a shader resource at the
// same time. The passes here read what the one before wrote, so the eight slots are emptied after
// each run.
void MgUnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

bool MgRun(RenderContext* context, BaseShader* shader, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    // The views are unbound even when the technique did not run, so a failed pass leaves no output
    // bound for the next one.
    const bool ran = MeshingPass::Run(context, shader, technique, x, y, z);
    MgUnbindComputeViews();
    return ran;
}

bool MgRunIndirect(RenderContext* context, BaseShader* shader, const char* technique,
                   D3D11::DrawIndirectArgumentBuffer* arguments)
{
    const bool ran = MeshingPass::RunIndirect(context, shader, technique, arguments);
    MgUnbindComputeViews();
    return ran;
}

// A list with a hidden counter (reset) for IncrementCounter.
D3D11::StructuredBuffer* MgBorrowList(uint32_t count)
{
    // Null without a device, without a cache or for a count of 0. A borrowed buffer can still
    // carry the counter of its last user, and the reset makes appending start at element 0.
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    D3D11::StructuredBuffer* list = cache && count ? cache->GetStructuredBuffer(count, 4, false, true) : nullptr;
    if (list) list->ResetCounter();
    return list;
}

D3D11::StructuredBuffer* MgBorrowCleared(uint32_t count, uint32_t elementSize)
{
    // For buffers the kernels count up in: what the last borrower left would otherwise be added to
    // this frame's numbers. Null when the borrow fails.
    D3D11::StructuredBuffer* buffer = MeshingPass::BorrowBuffer(count, elementSize, false);
    if (buffer) buffer->ClearUnorderedAccessView(0);
    return buffer;
}

bool MgLaterSubFrame(const RenderContext* context)
{
    // True from the second motion-blur sub-frame on. Those reuse the mesh of the first, which is
    // why RunPostJob keeps the buffers while there is more than one sub-frame.
    return context->m_motionBlurSubFrames > 1 && context->m_accumulatedSubFrames > 0;
}

// The cell radius at a level of n cells an axis: f times the half
// diagonal of one cell, in world units.
float MgCellRadius(const Core::Matrix44& gridToWorld, float f, float nx, float ny, float nz)
{
    // The grid box runs from -1 to 1, so half a cell is 1/n on an axis. The vector goes through
    // the matrix rows without the translation, so the box's scale counts but not its place. With
    // an identity matrix, f = 1.2 and n = 8 the components are 0.15 and the radius is about 0.26.
    const float v[3] = {f / nx, f / ny, f / nz};
    float out[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c] += v[r] * gridToWorld.m[r][c];
    return std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
}

void MgSetLevel(BaseShader* shader, const Core::Matrix44& gridToWorld, float factor, uint32_t w, uint32_t h,
                uint32_t d)
{
    // Size and radius change together: a radius left over from a coarser level would keep far too
    // many cells at this one.
    MeshingPass::SetGrid(shader, w, h, d);
    MeshingPass::SetFloat(shader, "GRIDCELLRADIUS", MgCellRadius(gridToWorld, factor, float(w), float(h), float(d)));
}

} // namespace

MeshingMeshGeneratorNode::MeshingMeshGeneratorNode()
    : m_preRender(new MeshingMeshGeneratorJob(this, kPreJob))
    , m_postRender(new MeshingMeshGeneratorJob(this, kPostJob))
{
    Scenegraph::NameParameters(*this, kMeshingMeshGeneratorNodeParameters);
    m_materialInput.AddAcceptedType(kMgMaterialTypeId);
    m_renderTransform.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_proceduralRoot.AddAcceptedType(MeshingBaseRootNode::kTypeId);
    // The mesh always lies in the grid box.
    const float lo[3] = {-1.0f, -1.0f, -1.0f}, hi[3] = {1.0f, 1.0f, 1.0f};
    if (m_geometry) m_geometry->SetBounds(lo, hi);
    // Without a device the node still exists with its inputs and parameters, but has no effect,
    // lookups or argument buffers; the drawing methods test for them and return.
    if (!D3D11::RenderDevice::GetInstance()) return;
    // Two sets, because the per-vertex passes run after the cell passes and need their own size;
    // m_dispatchArguments is rewritten between the levels.
    for (auto* arguments : {&m_dispatchArguments, &m_vertexArguments})
        MeshingPass::DispatchArguments(*arguments);
    m_drawArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
    m_drawArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDrawInstanced);
    m_generateDrawCall.Reset(new D3D11::GenerateDrawCall());
    BaseShader* shared =
            TakeShared(g_meshingShader, [] { return BaseShader::CreateFromEmbedded(kMeshGeneratorEffect).Detach(); });
    // The node's Ref takes a reference of its own, so the one from TakeShared is returned on the
    // next line. That leaves a single reference, which the destructor gives back.
    m_classShader = Core::Ref<BaseShader>::Share(shared);
    ReleaseShared(shared, g_meshingShader);
    for (int i = 0; i < 2; ++i) m_lookups[i] = TakeShared(g_mgLookups[i], [i] { return MgMakeLookup(i); });
    m_uberShader = Shader::AcquireDefaultUberShader();
}

MeshingMeshGeneratorNode::~MeshingMeshGeneratorNode()
{
    // The shared noise textures may go before the generated effect.
    if (m_noiseTextures) NoiseTextures::Unbind(m_generator.GetShader());
    // Inside a destructor this virtual call reaches this class's version, not one of a derived
    // class. It must run while m_geometry still exists, since it clears the geometry's buffer
    // pointers too.
    ReleaseFrameResources();
    for (Core::Ref<MeshingMeshGeneratorJob>* job : {&m_preRender, &m_postRender})
        if (*job) (*job)->m_owner = nullptr;
    if (m_geometry) {
        m_geometry->m_indices = nullptr;
        m_geometry->m_positions = m_geometry->m_normals = m_geometry->m_uvs = m_geometry->m_colours = nullptr;
    }
    for (int i = 0; i < 2; ++i) ReleaseShared(m_lookups[i], g_mgLookups[i]);
    if (m_uberShader) Shader::ReleaseDefaultUberShader();
    // Render may have stored the class effect here as the fallback, so this reference has to go
    // before the node gives up its shared one.
    m_documentShader.Reset();
    if (m_classShader) {
        // Detach hands the raw reference to ReleaseShared, so the Ref's own destructor does not
        // release it a second time.
        BaseShader* shared = m_classShader.Detach();
        ReleaseShared(shared, g_meshingShader);
    }
}

int32_t MeshingMeshGeneratorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_proceduralRoot);
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_renderTransform);
    out.PushBack(&m_materialInput);
    // The 4 must match the number of inputs pushed above; the base class appends its own after
    // them.
    return 4 + MeshingBaseRootNode::GetNodeInputs(out);
}

int32_t MeshingMeshGeneratorNode::BlocksForResolution(int32_t voxels)
{
    // Below 80 voxels, zero and negative values included, the grid gets 4 blocks. From 80 up the
    // division rounds down, so voxels short of a whole block are dropped, and kMaxBlocks is the
    // upper limit.
    const int32_t blocks = voxels >= 80 ? voxels / kBlockSize : 4;
    return std::min(blocks, kMaxBlocks);
}

uint32_t MeshingMeshGeneratorNode::VertexCapacity(int32_t w, int32_t h, int32_t d)
{
    // The estimate grows with the area of the grid's faces, not its volume, since a surface
    // crosses few of the cells. At 64 cells an axis it gives 12 x 3 x 4096 = 147456 vertices,
    // against 786432 at three edges a cell. The products are 64-bit so that large grids reach the
    // limit instead of wrapping, and sizes below 1 count as 1.
    const uint64_t x = uint64_t(std::max(w, 1)) * kBlockSize, y = uint64_t(std::max(h, 1)) * kBlockSize,
                   z = uint64_t(std::max(d, 1)) * kBlockSize;
    return uint32_t(std::min<uint64_t>(kMaxVertices, 12 * (x * y + y * z + x * z)));
}

uint32_t MeshingMeshGeneratorNode::TriangleCapacity(int32_t w, int32_t h, int32_t d)
{
    // A closed triangle mesh has about two triangles per vertex, hence the factor of 2.
    return uint32_t(std::min<uint64_t>(kMaxTriangles, 2 * uint64_t(VertexCapacity(w, h, d))));
}

int32_t MeshingMeshGeneratorNode::SmoothingPasses(float iterations)
{
    // Below 1, and for NaN, there is no smoothing at all. The fraction is dropped, so 2.5 gives
    // two passes, and 64 is the most that run.
    return iterations >= 1.0f ? int32_t(std::min(iterations, 64.0f)) : 0;
}

float MeshingMeshGeneratorNode::SmoothingWeight(float iterations, int32_t pass)
{
    return std::min(iterations - float(pass), 1.0f);
}

MeshingBaseRootNode* MeshingMeshGeneratorNode::GetEffectiveRoot() const { return LinkedRootOrThis(m_proceduralRoot); }

Core::Matrix44 MeshingMeshGeneratorNode::GetGridToWorld() const
{
    const Scenegraph::BaseNode* box = m_boundingBox.GetNode(0);
    return box ? box->m_worldMatrix : m_worldMatrix;
}

Core::Matrix44 MeshingMeshGeneratorNode::GetDrawWorld() const
{
    const Scenegraph::BaseNode* transform = m_renderTransform.GetNode(0);
    // Matrices apply left to right: the mesh leaves the grid box first and is then moved by the
    // linked transform. The field is sampled with GetGridToWorld alone, so this link moves the
    // drawn mesh without changing its shape.
    return transform ? GetGridToWorld() * transform->m_worldMatrix : GetGridToWorld();
}

// ---- per frame

void MeshingMeshGeneratorNode::DrawInViewport(Scenegraph::RenderContext* sceneContext)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!context || !m_geometry || !D3D11::RenderDevice::GetInstance()) return;
    if (!m_boundsDrawer) m_boundsDrawer = std::make_unique<BoundingBoxDrawer>();
    // Shows the box of the last mesh built, as PrepareFrame stored it, which can be a frame behind
    // a box that is being moved.
    GG::DrawBounds(context, *m_boundsDrawer, m_geometry.Get(), m_lastGridToWorld);
}

void MeshingMeshGeneratorNode::Render(Scenegraph::RenderContext* sceneContext,
                                      Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_preRender) {
        Core::LogMessage(2, "MeshingMeshGeneratorNode", 190, "m_preRender");
        return;
    }
    // A document without an effect of its own uses the class effect from here on.
    if (!m_documentShader) m_documentShader = m_classShader;
    if (!m_documentShader || !m_uberShader) return;
    MeshingBaseRootNode* root = GetEffectiveRoot();
    // The tree's field code is compiled into the effect, so a new one is made just when the
    // generator asks for it. If no effect results, the node queues neither jobs nor an element.
    if (m_generator.NeedsRecompile(m_documentShader.Get(), root))
        m_generator.CompileForChildren(m_documentShader.Get(), root, false, true);
    if (!m_generator.GetShader()) return;

    // Render can run more than once a frame, for instance for several layers. The jobs are queued
    // while the pre job is not yet in use, so one mesh serves the later draws as well.
    if (m_preRender->GetUsageCount() == 0) {
        manager->AddPreRenderOperation(m_preRender.Get());
        if (RenderPass* colour = manager->GetRenderPass(kMgColourPass)) colour->AddPostRenderJob(m_postRender.Get());
    }

    const TessarineResource::MaterialParameters& material = GG::ChooseMaterial(m_materialInput, m_material, context);
    context->m_world = GetDrawWorld();
    context->m_previousWorld = m_worldMatrix;
    context->UpdateWorldMatrices();
    context->m_drawSettings.Reset();
    ObjectGeometryState& state = context->m_objectDeformContext;
    // The state is shared through the context, so what the last node left in it is cleared before
    // this node's tessellation values go in.
    state.Reset();
    state.m_tessellation = m_tessellationEnabled;
    state.m_maxTessellationFactor = m_maxTessellationFactor.GetValue();
    const int32_t savedDrawEnabled = context->m_drawEnabled;
    // This turns off the draw but not the mesh: the pre job queued above does not look at the
    // visibility. EndDraw gets the saved value so that the next nodes draw as before.
    if (m_visible.GetValue() < 0.0001f) context->m_drawEnabled = 0;
    if (EffectRenderElement* element = manager->AddUberShaderRenderElement(context, m_geometry.Get(), m_uberShader)) {
        GG::ApplyMaterialToElement(*element, material, m_material, this);
        // The job fills these arguments later in the frame; until then the CPU has no triangle
        // count to give.
        element->m_drawArguments = m_drawArguments.Get();
        // The real extent of the mesh is known just on the GPU, so the whole grid box stands for
        // it. With the draw world still in the context, the world bounds include the linked
        // transform.
        const float bounds[6] = {-1, -1, -1, 1, 1, 1};
        std::copy(bounds, bounds + 6, element->m_localBounds);
        element->SetWorldBounds(element->m_localBounds, context->m_world);
    }
    GG::EndDraw(context, savedDrawEnabled);
}

void MeshingMeshGeneratorNode::RunPostJob(RenderContext* context)
{
    // With motion blur the later sub-frames still draw this mesh, so it stays borrowed; the next
    // build returns it before borrowing anew.
    if (context && context->m_motionBlurSubFrames > 1) return;
    ReleaseFrameResources();
}

void MeshingMeshGeneratorNode::GiveBackMesh()
{
    for (D3D11::StructuredBuffer** buffer :
         {&m_positions, &m_normals, &m_colours, &m_uvs, &m_indices, &m_vertexCount, &m_triangleCount, &m_indexCount,
          &m_vertexListCounts, &m_vertexLists})
        MeshingPass::GiveBack(*buffer);
    // The geometry holds plain pointers to these buffers. They are cleared because the cache may
    // lend the buffers to someone else, and a draw would then read foreign data.
    if (m_geometry) {
        m_geometry->m_indices = nullptr;
        m_geometry->m_positions = m_geometry->m_normals = m_geometry->m_uvs = m_geometry->m_colours = nullptr;
    }
}

void MeshingMeshGeneratorNode::ReleaseFrameResources()
{
    GiveBackMesh();
    MeshingBaseRootNode::ReleaseFrameResources();
}

// Readies the context and the effect for the field passes and returns the compiled effect, or null
// without one. The block counts must already be clamped, because the voxel sizes handed to the
// tree come from them.
BaseShader* MeshingMeshGeneratorNode::PrepareFrame(RenderContext* context, MeshingBaseRootNode* root)
{
    BaseShader* shader = m_generator.GetShader();
    if (!shader) return nullptr;
    const Core::Matrix44 gridToWorld = GetGridToWorld();
    context->m_world = gridToWorld;
    context->UpdateWorldMatrices();
    m_lastGridToWorld = gridToWorld;
    const int32_t w = m_gridWidth * kBlockSize, h = m_gridHeight * kBlockSize, d = m_gridDepth * kBlockSize;
    root->PrepareChildResources(context, gridToWorld, w, h, d, 0, 1);
    if (!m_noiseTextures) m_noiseTextures = std::make_unique<NoiseTextures>();
    m_noiseTextures->Bind(shader);
    m_generator.SetNodeParameters(context, root, nullptr);
    // The world is set again because preparing the tree may leave another one in the context, and
    // the passes that follow sample the field in the grid's world.
    context->m_world = gridToWorld;
    context->UpdateWorldMatrices();
    // After the tree's values, which clear the switch on every frame.
    MeshingPass::SetUInt(shader, "SEALBOUNDARIES", m_sealBoundaries ? 1u : 0u);
    return shader;
}

void MeshingMeshGeneratorNode::GenerateDistanceFieldMesh(RenderContext* context, RenderManager* manager)
{
    // A later sub-frame must leave before GiveBackMesh, or it would throw away the mesh it is
    // meant to reuse.
    if (!context || MgLaterSubFrame(context) || !m_documentShader) return;
    if (!m_generator.GetShader() || !m_generateDrawCall || !m_drawArguments || !m_lookups[0] || !m_lookups[1]) return;
    GiveBackMesh();
    // The clamped values are written back to the settings. At least one block an axis keeps the
    // buffer sizes and the divisions by the grid size away from zero.
    m_gridWidth = std::clamp(m_gridWidth, 1, kMaxBlocks);
    m_gridHeight = std::clamp(m_gridHeight, 1, kMaxBlocks);
    m_gridDepth = std::clamp(m_gridDepth, 1, kMaxBlocks);
    const uint32_t W = uint32_t(m_gridWidth), H = uint32_t(m_gridHeight), D = uint32_t(m_gridDepth);
    const uint32_t blocks = W * H * D;
    BaseShader* shader = PrepareFrame(context, GetEffectiveRoot());
    if (!shader) return;
    // PrepareFrame stores this matrix, so it is this frame's only after the call above.
    const Core::Matrix44& gridToWorld = m_lastGridToWorld;
    // A negative tolerance would shrink the cell radius below the fixed factor and open holes, so
    // it counts as 0.
    const float tolerance = std::max(m_errorTolerance.GetValue(), 0.0f);
    // No buffer may be larger than the device binds as one view.
    const uint64_t bindable = std::min<uint64_t>(D3D11::GetMaxStorageBufferView(), 0xFFFFFFF0u);
    // A vertex takes 16 bytes, so a device that binds 128 MiB allows 8388608 of them. The floor of
    // 1 keeps a limit of 0 from asking for an empty buffer.
    m_vertexCapacity = uint32_t(std::max<uint64_t>(
            std::min<uint64_t>({VertexCapacity(m_gridWidth, m_gridHeight, m_gridDepth), m_vertexLimit, bindable / 16}),
            1));
    // Three indices of 4 bytes make 12 bytes a triangle, so here the same 128 MiB allows 11184810.
    m_triangleCapacity = uint32_t(std::max<uint64_t>(
            std::min<uint64_t>({TriangleCapacity(m_gridWidth, m_gridHeight, m_gridDepth), m_triangleLimit,
                                bindable / 12}),
            1));
    // Vertices past this number get no triangle list, because a list takes kTrianglesPerVertexList
    // words for its vertex whether they are used or not.
    const uint32_t listedVertices =
            uint32_t(std::min<uint64_t>({m_vertexCapacity, kMaxListedVertices, bindable / (4 * kTrianglesPerVertexList)}));
    // Sub-blocks: 64 cell words each.
    const uint32_t subBlocks = uint32_t(std::min<uint64_t>(64ull * blocks, bindable / (64 * 4)));
    // The kernels get the same limits the buffers below are borrowed with. Change one and the
    // other must follow, or the kernels work with a wrong idea of the buffers' ends.
    MeshingPass::SetUInt(shader, "SUBBLOCKCAPACITY", subBlocks);
    MeshingPass::SetUInt(shader, "VERTEXCAPACITY", m_vertexCapacity);
    MeshingPass::SetUInt(shader, "TRIANGLECAPACITY", m_triangleCapacity);
    MeshingPass::SetUInt(shader, "VERTEXTRIANGLECAPACITY", listedVertices);
    MgSetTexture(shader, "TRIANGLECOUNTLOOKUPTEXTURE", m_lookups[0]);
    MgSetTexture(shader, "EDGELOOKUPTABLE", m_lookups[1]);
    GpuMarker section("GenerateDistanceFieldMesh");

    // Level 0: the blocks near the surface.
    D3D11::VolumeTexture* blockIndices = MeshingPass::BorrowVolume(W, H, D, Platform::Gpu::FORMAT_R32_UINT);
    D3D11::StructuredBuffer* blockList = MgBorrowList(blocks);
    // Level N: their sub-blocks near the surface, and the map from a listed
    // block's sub-block to its place in the sub-block list.
    D3D11::StructuredBuffer* subBlockMap = MeshingPass::BorrowBuffer(64 * blocks, 4, false);
    D3D11::StructuredBuffer* subBlockList = MgBorrowList(subBlocks);
    D3D11::StructuredBuffer* cellEdges = MeshingPass::BorrowBuffer(64 * subBlocks, 4, false);
    D3D11::StructuredBuffer* vertexOffsets = MeshingPass::BorrowBuffer(subBlocks, 4, false);
    m_positions = MeshingPass::BorrowBuffer(m_vertexCapacity, 16, false);
    m_vertexCount = MgBorrowCleared(4, 4);
    m_indices = MeshingPass::BorrowBuffer(m_triangleCapacity * 3, 4, false);
    m_triangleCount = MgBorrowCleared(4, 4);
    m_indexCount = MgBorrowCleared(4, 4);
    m_vertexListCounts = MgBorrowCleared(listedVertices, 4);
    m_vertexLists = MeshingPass::BorrowBuffer(listedVertices * kTrianglesPerVertexList, 4, false);
    m_normals = MeshingPass::BorrowBuffer(m_vertexCapacity, 16, false);
    auto giveBackWork = [&] {
        MeshingPass::GiveBack(blockIndices);
        for (D3D11::StructuredBuffer** b : {&blockList, &subBlockMap, &subBlockList, &cellEdges, &vertexOffsets})
            MeshingPass::GiveBack(*b);
    };
    // One failed borrow gives up the mesh for this frame: everything borrowed so far goes back and
    // the geometry is left without buffers.
    if (!blockIndices || !blockList || !subBlockMap || !subBlockList || !cellEdges || !vertexOffsets || !m_positions
        || !m_vertexCount || !m_indices || !m_triangleCount || !m_indexCount || !m_vertexListCounts || !m_vertexLists
        || !m_normals) {
        giveBackWork();
        GiveBackMesh();
        return;
    }

    {
        GpuMarker level("GenerateDistanceFieldLevel0");
        MgSetLevel(shader, gridToWorld, kMgBlockRadiusFactor, W, H, D);
        MgSetUnorderedVolume(shader, "RWGRIDCELLINDEXTEXTURE", blockIndices);
        MeshingPass::BindBuffer(shader, "RWCELLLISTBUFFER", blockList);
        // The division by 4 rounds up so that a partial group at the edge still runs: 5 blocks
        // need 2 groups.
        MgRun(context, shader, "GenerateDistanceFieldLevel0", (W + 3) / 4, (H + 3) / 4, (D + 3) / 4);
        // Unbound as an output here because the triangle pass reads the same volume.
        MgSetUnorderedVolume(shader, "RWGRIDCELLINDEXTEXTURE", nullptr);
        // The list's hidden counter sizes the next dispatch directly on the GPU, so level N runs
        // for the listed blocks and the empty part of the grid costs nothing more.
        m_generateDrawCall->GenerateDispatchRaw(m_dispatchArguments.Get(), blockList, 0, 1, kMaxDispatchGroups);
    }
    {
        GpuMarker level("GenerateDistanceFieldLevelN");
        // Four times finer an axis, so the radius falls to a quarter before the tolerance is
        // added. A box of scale 1 with 8 blocks goes from about 0.26 to about 0.065.
        MgSetLevel(shader, gridToWorld, kMgBlockRadiusFactor + tolerance, 4 * W, 4 * H, 4 * D);
        MeshingPass::BindBuffer(shader, "RWCELLLISTBUFFER", subBlockList);
        MeshingPass::BindBuffer(shader, "CELLINDEXBUFFER", blockList);
        MeshingPass::BindBuffer(shader, "RWCELLLISTINDEXBUFFER", subBlockMap);
        MgRunIndirect(context, shader, "GenerateDistanceFieldLevelN", m_dispatchArguments.Get());
        MeshingPass::BindBuffer(shader, "CELLINDEXBUFFER", nullptr);
        // The same argument buffer is rewritten for the sub-blocks, which must wait until the
        // dispatch above has used it. The cap keeps the groups within the sub-blocks that have
        // storage.
        m_generateDrawCall->GenerateDispatchRaw(m_dispatchArguments.Get(), subBlockList, 0, 1,
                                                std::min(subBlocks, kMaxDispatchGroups));
    }
    {
        GpuMarker pass("GenerateDistanceFieldVertices");
        // Down to single cells, 4 to a sub-block's side. The triangle pass relies on this grid
        // size and on the CELLINDEXBUFFER bound here, as it sets neither itself.
        MgSetLevel(shader, gridToWorld, kMgBlockRadiusFactor + tolerance, 16 * W, 16 * H, 16 * D);
        MeshingPass::BindBuffer(shader, "CELLINDEXBUFFER", subBlockList);
        MeshingPass::BindBuffer(shader, "RWCELLEDGEBUFFER", cellEdges);
        MeshingPass::BindBuffer(shader, "RWVERTEXCOUNTBUFFER", m_vertexCount);
        MeshingPass::BindBuffer(shader, "RWVERTEXPOSITIONBUFFER", m_positions);
        MeshingPass::BindBuffer(shader, "RWCELLVERTEXOFFSETBUFFER", vertexOffsets);
        MgRunIndirect(context, shader, "GenerateDistanceFieldVertices", m_dispatchArguments.Get());
    }
    {
        GpuMarker pass("GenerateDistanceFieldTriangles");
        // A pass of its own, because a triangle may use vertices on edges that belong to a
        // neighbouring cell, even in another sub-block, so the vertices must be numbered first.
        // The block volume and the sub-block map lead from a cell's position to that neighbour's
        // entries.
        MgSetUnorderedVolume(shader, "GRIDCELLINDEXTEXTURE", blockIndices);
        MeshingPass::BindBuffer(shader, "CELLLISTINDEXBUFFER", subBlockMap);
        MeshingPass::BindBuffer(shader, "CELLEDGEINDEXBUFFER", cellEdges);
        MeshingPass::BindBuffer(shader, "CELLVERTEXOFFSETBUFFER", vertexOffsets);
        MeshingPass::BindBuffer(shader, "RWTRIANGLECOUNTBUFFER", m_triangleCount);
        MeshingPass::BindBuffer(shader, "RWTRIANGLEINDEXSTRUCTUREDBUFFER", m_indices);
        MeshingPass::BindBuffer(shader, "RWVERTEXINDEXCOUNTBUFFER", m_vertexListCounts);
        MeshingPass::BindBuffer(shader, "RWVERTEXINDEXBUFFER", m_vertexLists);
        MgRunIndirect(context, shader, "GenerateDistanceFieldTriangles", m_dispatchArguments.Get());
    }
    // The inputs are unbound before the work buffers go back, since the cache may lend them out
    // again as outputs of a later pass.
    for (const char* semantic : {"CELLINDEXBUFFER", "CELLLISTINDEXBUFFER", "CELLEDGEINDEXBUFFER",
                                 "CELLVERTEXOFFSETBUFFER"})
        MeshingPass::BindBuffer(shader, semantic, nullptr);
    MgSetUnorderedVolume(shader, "GRIDCELLINDEXTEXTURE", nullptr);
    giveBackWork();

    // The counts within the capacities; the draw and the per-vertex passes.
    MeshingPass::BindBuffer(shader, "RWVERTEXCOUNTBUFFER", m_vertexCount);
    MeshingPass::BindBuffer(shader, "RWTRIANGLECOUNTBUFFER", m_triangleCount);
    MeshingPass::BindBuffer(shader, "RWINDEXCOUNTBUFFER", m_indexCount);
    // Must come before the two calls below: they turn the counts into draw and dispatch sizes, and
    // a count past its capacity would reach beyond the buffers.
    MgRun(context, shader, "GenerateIndexCount", 1, 1, 1);
    m_generateDrawCall->GenerateDraw(m_drawArguments.Get(), m_triangleCount, 0, 3);
    // The cap is in vertices, at 64 to a group, so it is the group limit times 64.
    m_generateDrawCall->GenerateDispatch(m_vertexArguments.Get(), m_vertexCount, 0, 64,
                                         std::min<uint32_t>(m_vertexCapacity, kMaxDispatchGroups * 64));
    MeshingPass::BindBuffer(shader, "VERTEXCOUNTBUFFER", m_vertexCount);
    MeshingPass::BindBuffer(shader, "TRIANGLEINDEXBUFFER", m_indices);

    // Runs before smoothing, so colours and coordinates are taken at the positions the field
    // itself gave and then stay with their vertices as these move.
    if (m_generateColours || m_generateUVs) {
        GpuMarker pass("GenerateColoursAndUvs");
        if (m_generateColours) m_colours = MeshingPass::BorrowBuffer(m_vertexCapacity, 4, false);
        if (m_generateUVs) m_uvs = MeshingPass::BorrowBuffer(m_vertexCapacity, 16, false);
        // The kernel writes both: the one that is off goes to a stand-in.
        D3D11::StructuredBuffer* colourSink = m_colours ? nullptr : MeshingPass::BorrowBuffer(m_vertexCapacity, 4, false);
        D3D11::StructuredBuffer* uvSink = m_uvs ? nullptr : MeshingPass::BorrowBuffer(m_vertexCapacity, 16, false);
        MeshingPass::BindBuffer(shader, "RWVERTEXCOLOURBUFFER", m_colours ? m_colours : colourSink);
        MeshingPass::BindBuffer(shader, "RWVERTEXUVBUFFER", m_uvs ? m_uvs : uvSink);
        MeshingPass::BindBuffer(shader, "VERTEXPOSITIONBUFFER", m_positions);
        MgRunIndirect(context, shader, "GenerateColoursAndUvs", m_vertexArguments.Get());
        MeshingPass::GiveBack(colourSink);
        MeshingPass::GiveBack(uvSink);
    }

    SmoothAndMakeNormals(context, shader);
    ApplyObjectDeformers(context);
    for (const char* semantic : {"VERTEXPOSITIONBUFFER", "VERTEXNORMALBUFFER", "VERTEXINDEXCOUNTBUFFER",
                                 "VERTEXINDEXBUFFER", "TRIANGLEINDEXBUFFER", "VERTEXCOUNTBUFFER"})
        MeshingPass::BindBuffer(shader, semantic, nullptr);
    // Last, because smoothing replaces m_positions and the deformers may replace m_normals;
    // buffers attached earlier could be ones already given back.
    AttachBuffers(manager);
}

void MeshingMeshGeneratorNode::SmoothAndMakeNormals(RenderContext* context, BaseShader* shader)
{
    const float iterations = m_smoothingIterations.GetValue();
    const int32_t passes = SmoothingPasses(iterations);
    const uint32_t listedVertices = std::min(m_vertexCapacity, kMaxListedVertices);
    if (passes > 0) {
        // The neighbour lists get buffers of their own because MakeNormals still needs the
        // original lists afterwards.
        D3D11::StructuredBuffer* neighbours = MeshingPass::BorrowBuffer(listedVertices * kTrianglesPerVertexList, 4, false);
        D3D11::StructuredBuffer* neighbourCounts = MgBorrowCleared(listedVertices, 4);
        if (neighbours && neighbourCounts) {
            GpuMarker connect("GenerateConnectedVertices");
            MeshingPass::BindBuffer(shader, "RWVERTEXINDEXBUFFER", neighbours);
            MeshingPass::BindBuffer(shader, "RWVERTEXINDEXCOUNTBUFFER", neighbourCounts);
            MeshingPass::BindBuffer(shader, "VERTEXINDEXBUFFER", m_vertexLists);
            MeshingPass::BindBuffer(shader, "VERTEXINDEXCOUNTBUFFER", m_vertexListCounts);
            MgRunIndirect(context, shader, "PruneConnectedVertices", m_vertexArguments.Get());
        }
        const char* technique = m_hqSmoothing ? "SmoothConnectedVerticesHQ" : "SmoothConnectedVertices";
        // An effect without this technique, or a failed borrow, skips the smoothing but not the
        // normals below.
        if (neighbours && neighbourCounts && shader->GetTechnique(technique)) {
            GpuMarker smooth("SmoothConnectedVertices");
            for (int32_t i = 0; i < passes; ++i) {
                // Repeated inside the loop, since the pass before moved the vertices and their old
                // normals no longer fit.
                if (m_hqSmoothing) {
                    // The HQ weights compare the vertices' normals.
                    MeshingPass::BindBuffer(shader, "VERTEXPOSITIONBUFFER", m_positions);
                    MeshingPass::BindBuffer(shader, "RWVERTEXNORMALBUFFER", m_normals);
                    MeshingPass::SetFloat(shader, "DISTANCEFIELDNORMALEPSILON", 0.001f);
                    MgRunIndirect(context, shader, "GenerateDistanceFieldVertexNormals", m_vertexArguments.Get());
                    MeshingPass::BindBuffer(shader, "VERTEXNORMALBUFFER", m_normals);
                }
                // Each pass reads the old positions and writes to a new buffer. In place, a vertex
                // could mix neighbours already moved with others not yet moved, and the result
                // would depend on the order of the threads.
                D3D11::StructuredBuffer* next = MeshingPass::BorrowBuffer(m_vertexCapacity, 16, false);
                // Without a buffer the smoothing ends early and m_positions still holds the
                // complete result of the last pass.
                if (!next) break;
                MeshingPass::BindBuffer(shader, "VERTEXINDEXBUFFER", neighbours);
                MeshingPass::BindBuffer(shader, "VERTEXINDEXCOUNTBUFFER", neighbourCounts);
                MeshingPass::BindBuffer(shader, "VERTEXPOSITIONBUFFER", m_positions);
                MeshingPass::SetFloat(shader, "SMOOTHINGWEIGHT", SmoothingWeight(iterations, i));
                MeshingPass::BindBuffer(shader, "RWVERTEXPOSITIONBUFFER", next);
                MgRunIndirect(context, shader, technique, m_vertexArguments.Get());
                // Unbound before the old buffer goes back, because the next turn may borrow that
                // very buffer as its output.
                MeshingPass::BindBuffer(shader, "VERTEXPOSITIONBUFFER", nullptr);
                MeshingPass::BindBuffer(shader, "VERTEXNORMALBUFFER", nullptr);
                MeshingPass::GiveBack(m_positions);
                m_positions = next;
            }
        }
        MeshingPass::GiveBack(neighbours);
        MeshingPass::GiveBack(neighbourCounts);
    }
    // Set again because the high-quality passes leave their finer step of 0.001 in the effect.
    MeshingPass::SetFloat(shader, "DISTANCEFIELDNORMALEPSILON", 0.01f);
    MakeNormals(context, shader, m_distanceFieldNormals ? "GenerateDistanceFieldVertexNormals" : "GenerateMeshNormals",
                m_normals);
}

// Writes to the buffer it is given, so a caller can keep the old normals until the new ones exist.
// It does not bind TRIANGLEINDEXBUFFER or VERTEXCOUNTBUFFER, so the caller must have done so.
void MeshingMeshGeneratorNode::MakeNormals(RenderContext* context, BaseShader* shader, const char* technique,
                                           D3D11::StructuredBuffer* normals)
{
    GpuMarker pass(technique);
    MeshingPass::BindBuffer(shader, "RWVERTEXNORMALBUFFER", normals);
    MeshingPass::BindBuffer(shader, "VERTEXPOSITIONBUFFER", m_positions);
    // Bound here because smoothing leaves its neighbour lists on these two semantics.
    MeshingPass::BindBuffer(shader, "VERTEXINDEXCOUNTBUFFER", m_vertexListCounts);
    MeshingPass::BindBuffer(shader, "VERTEXINDEXBUFFER", m_vertexLists);
    MgRunIndirect(context, shader, technique, m_vertexArguments.Get());
}

void MeshingMeshGeneratorNode::ApplyObjectDeformers(RenderContext* context)
{
    BaseShader* shader = m_generator.GetShader();
    if (!context || !shader || !m_positions || !m_normals || !m_vertexArguments
        || !MeshingDeformers::HasAny(this, context->m_time, MeshingDeformers::kAllStages))
        return;
    // Nothing is read back from this struct, so the moved vertices are expected in the same
    // buffers that go in.
    DeformerBuffers buffers;
    buffers.m_positions = m_positions;
    buffers.m_normals = m_normals;
    buffers.m_uvs = m_uvs;
    buffers.m_colours = m_colours;
    // The deformers get the draw world, so they meet the mesh where it is seen, with the linked
    // transform included. If none applied, the normals made before still fit and are kept.
    if (MeshingDeformers::Apply(context, this, MeshingDeformers::kAllStages, GetDrawWorld(), buffers,
                                m_vertexArguments.Get())
        == 0)
        return;
    // The moved mesh's own normals, into a buffer of their own.
    D3D11::StructuredBuffer* normals = MeshingPass::BorrowBuffer(m_vertexCapacity, 16, false);
    // If the borrow fails, the mesh is drawn moved but with its earlier normals.
    if (!normals) return;
    MeshingPass::BindBuffer(shader, "TRIANGLEINDEXBUFFER", m_indices);
    MeshingPass::BindBuffer(shader, "VERTEXCOUNTBUFFER", m_vertexCount);
    // Taken from the triangles even when the node is set to field normals, because the field knows
    // nothing of the deformers' movement.
    MakeNormals(context, shader, "GenerateMeshNormals", normals);
    MeshingPass::BindBuffer(shader, "RWVERTEXNORMALBUFFER", nullptr);
    MeshingPass::GiveBack(m_normals);
    m_normals = normals;
}

void MeshingMeshGeneratorNode::AttachBuffers(RenderManager* manager)
{
    if (!m_geometry) return;
    m_geometry->m_topology = Platform::Gpu::PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    // Capacities, not real counts: the true number of triangles is in the indirect arguments, and
    // these values just tell how large the buffers are.
    m_geometry->m_vertexCount = m_vertexCapacity;
    m_geometry->m_primitiveCount = m_triangleCapacity;
    m_geometry->m_indices = m_indices;
    m_geometry->m_indexCount = m_triangleCapacity * 3;
    ObjectGeometryState state;
    GG::SetDrawOverrides(state, {m_positions, m_normals, m_uvs, m_colours});
    GG::UseStateStreams(*m_geometry, state);
    if (!manager) return;
    // Render queued these elements before the mesh existed, possibly in several layers, so the
    // ones that belong to this node get this frame's buffers now. Without a manager just the
    // geometry is updated.
    for (int32_t i = 0; i < manager->GetElementCount(); ++i) {
        RenderElement* element = manager->GetElement(i);
        if (!element || element->m_node != this) continue;
        GG::SetDrawOverrides(element->m_geometryState, {m_positions, m_normals, m_uvs, m_colours});
        element->m_geometryState.m_indexBuffer = m_indices;
        element->m_drawArguments = m_drawArguments.Get();
    }
}

} // namespace Tessarine::Fwd
