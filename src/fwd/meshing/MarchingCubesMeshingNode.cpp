/*
 * Turns the distance field described by a node's children into a triangle mesh on the GPU and
 * draws it. Render queues jobs and one draw element. The pre job keeps a mesh whose inputs have
 * not changed, meshes the field anew through SampleField or GenerateOctree, or collects one mesh
 * per Voronoi cell in the capture mesher; the element's callback then draws the chosen mesher's
 * result. A non-zero m_meshKey marks a kept mesh. m_currentDistance and m_previousDistance may
 * name the same volume, so code that gives them back compares them first. Volumes and buffers are
 * borrowed from a cache and have to be returned.
 */
#include "fwd/meshing/MarchingCubesMeshingNode.h"

#include "core/system/Digest.h"
#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RawBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/BaseObjectDeformerNode.h"
#include "fwd/particlebase/ParticleSystemSource.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshing/MeshingObjectDeformers.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/meshing/MeshingVoronoiNode.h"
#include "fwd/meshing/SurfaceNetBakeRecorder.h"
#include "fwd/objects/DistanceFieldCache.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/DrawCallBatch.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shading/MaterialNode.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"

#include <algorithm>
#include <string_view>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_marchingCubesMeshingNodeListed =
        Scenegraph::ListParameterTable("MarchingCubesMeshingNode", kMarchingCubesMeshingNodeParameters);

} // namespace

// The root's three jobs: the pre job builds the mesh, the post job frees
// what only the frame needed, the lighting job hands the field to the
// lighting shader.
class MarchingCubesMeshingJob : public RenderJob {
public:
    MarchingCubesMeshingJob(MarchingCubesMeshingNode* owner, MarchingCubesMeshingNode::JobKind kind)
        : m_owner(owner), m_kind(kind)
    {
    }
    int32_t GetPriority() override
    {
        // The post job shares the pre job's priority although it is queued on another pass; the
        // lighting job alone has its own.
        return m_kind == MarchingCubesMeshingNode::kLightingJob ? MarchingCubesMeshingNode::kLightingPriority
                                                                : MarchingCubesMeshingNode::kPrePriority;
    }
    // Meshing, releasing and setting the lighting shader's inputs write no
    // layer's G-buffer.
    bool LeavesGBuffer() const override { return true; }
    void Execute(RenderContext* context, RenderManager* manager) override
    {
        if (!m_owner || !context) return;
        switch (m_kind) {
        case MarchingCubesMeshingNode::kPreJob:
            m_owner->RunPreJob(context, manager);
            break;
        case MarchingCubesMeshingNode::kPostJob:
            m_owner->RunPostJob(context);
            break;
        case MarchingCubesMeshingNode::kLightingJob:
            m_owner->SetLightingShaderParameters(context, manager);
            break;
        }
    }

    // Not owned. The node's destructor sets it to null, so a job that outlives its node does
    // nothing when executed.
    MarchingCubesMeshingNode* m_owner;
    MarchingCubesMeshingNode::JobKind m_kind;
};

namespace {

constexpr const char* kMarchingCubesMeshingEffect = "MarchingCubesMeshingShader.fx";
// Taken from the mesher so that the octree built here and the one the mesher walks start from the
// same 16 cells per axis.
constexpr uint32_t kMcmLevelZeroSize = MarchingCubesMesher::kOctreeBaseLevelSize;
constexpr int32_t kMcmGBufferPass = -5;
constexpr int32_t kMcmColourPass = 1;
// For this pass type the mesher copies triangles into the scene's list instead of drawing them,
// and DrawCurrentMesh moves the context's triangle offset on afterwards.
constexpr int32_t kMcmCapturePass = -15;
// FillMaterialState compares against this id before it casts a linked node to MaterialNode, so the
// number has to stay the id of that class.
constexpr uint32_t kMcmMaterialTypeId = 1667;
BaseShader* g_marchingCubesMeshingShader = nullptr; // shared by every root

D3D11::RenderTargetCache* McmCache()
{
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    return device ? device->GetRenderTargetCache() : nullptr;
}

// Clears the first eight compute write slots. Direct3D 11 does not let a resource be bound for
// writing and reading at once, so a volume or buffer left here would read as unbound in the next
// pass that takes it as input.
void McmUnbindComputeViews()
{
    if (Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext()) {
        Platform::Gpu::UnorderedAccessView* none[8] = {};
        gpu->CSSetUnorderedAccessViews(0, 8, none, nullptr);
    }
}

// Runs the technique and lets go of the views it wrote; false when the
// effect lacks it.
bool McmDispatch(RenderContext* context, BaseShader* shader, const char* technique, uint32_t x, uint32_t y, uint32_t z)
{
    const bool ran = MeshingPass::Run(context, shader, technique, x, y, z);
    McmUnbindComputeViews();
    return ran;
}

// Rounds up so that a partly filled group is still dispatched: 33 cells in groups of 4 give (33 +
// 3) / 4 = 9 groups, the last one covering a single cell.
uint32_t McmGroups(uint32_t cells, uint32_t groupSize) { return (cells + groupSize - 1) / groupSize; }

// A count of 1 is an ordinary frame; sub-frames start at 2.
bool McmRendersSubFrames(const RenderContext* context) { return context->m_motionBlurSubFrames > 1; }

// True when the field effect's one time variable is the CurrentTime every
// generated text declares and nothing in the text reads it again: its draws
// stay the same as time runs.
bool McmDrawReadsNoTime(const BaseShader& effect, const std::string& text)
{
    // No time variable means true, two or more mean false. With exactly one, the name may occur
    // once in the text, as its declaration. The search is a plain substring match, so a longer
    // identifier that contains the name also counts as a use; that errs towards false, which
    // merely costs a redraw.
    const int32_t variables = effect.CountTimeVariables();
    if (variables != 1) return variables == 0;
    constexpr std::string_view kDeclared = "CurrentTime";
    const size_t first = text.find(kDeclared);
    return first != std::string::npos && text.find(kDeclared, first + kDeclared.size()) == std::string::npos;
}

// True from the second sub-frame of a motion-blurred frame on. GenerateMesh returns at once for
// these, and RunPreJob records no key for them.
bool McmLaterSubFrame(const RenderContext* context)
{
    return McmRendersSubFrames(context) && context->m_accumulatedSubFrames > 0;
}

} // namespace

MarchingCubesMeshingNode::MarchingCubesMeshingNode()
    : m_preRender(new MarchingCubesMeshingJob(this, kPreJob))
    , m_postRender(new MarchingCubesMeshingJob(this, kPostJob))
    , m_lightingRender(new MarchingCubesMeshingJob(this, kLightingJob))
{
    Scenegraph::NameParameters(*this, kMarchingCubesMeshingNodeParameters);
    m_renderTransform.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_boundingBox.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_morphTargets.AddAcceptedType(211);
    m_materialInput.AddAcceptedType(kMcmMaterialTypeId);
    // Without a device the class shader stays null. GetDrawingShader then has nothing to return
    // unless a document shader is set, and Render stops before queuing anything.
    if (D3D11::RenderDevice::GetInstance()) {
        m_octreeDispatchArguments.Reset(new D3D11::DrawIndirectArgumentBuffer());
        m_octreeDispatchArguments->Create(D3D11::DrawIndirectArgumentBuffer::kDispatch);
        BaseShader* shared = TakeShared(g_marchingCubesMeshingShader, [] {
            return BaseShader::CreateFromEmbedded(kMarchingCubesMeshingEffect).Detach();
        });
        // The node takes its own reference before the one from TakeShared goes back, so the count
        // does not drop to zero between the two steps.
        m_classShader = Core::Ref<BaseShader>::Share(shared);
        ReleaseShared(shared, g_marchingCubesMeshingShader);
    }
}

MarchingCubesMeshingNode::~MarchingCubesMeshingNode()
{
    ReleaseFrameResources();
    // ReleaseFrameResources leaves this buffer alone, because GenerateOctree replaces it at the
    // next build; the last one has to go back here.
    MeshingPass::GiveBack(m_levelOffsetBuffer);
    // The render passes may still hold references to the jobs, so they are cut off from the node
    // rather than assumed gone with it.
    for (Core::Ref<MarchingCubesMeshingJob>* job : {&m_preRender, &m_postRender, &m_lightingRender})
        if (*job) (*job)->m_owner = nullptr;
    m_documentShader.Reset();
    if (m_classShader) {
        // Detach hands the node's reference to ReleaseShared, which also gets the shared pointer;
        // letting the Ref drop it would bypass that bookkeeping.
        BaseShader* shared = m_classShader.Detach();
        ReleaseShared(shared, g_marchingCubesMeshingShader);
    }
}

// With null the lighting job finds no shader and leaves the context untouched.
void MarchingCubesMeshingNode::SetLightingShader(BaseShader* shader)
{
    m_lightingShader = Core::Ref<BaseShader>::Share(shader);
}

// Null makes the meshers fall back to their own effect. The shader reaches them in
// ConfigureMesher, Shatter and RenderMesh, and it is part of the mesh key, so changing it meshes
// the field again.
void MarchingCubesMeshingNode::SetMesherShader(BaseShader* shader)
{
    m_mesherShader = Core::Ref<BaseShader>::Share(shader);
}

int32_t MarchingCubesMeshingNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_boundingBox);
    out.PushBack(&m_morphTargets);
    out.PushBack(&m_renderTransform);
    out.PushBack(&m_materialInput);
    // The 4 counts the inputs pushed above and has to change with them; the base class's inputs
    // follow after these.
    return 4 + MeshingBaseRootNode::GetNodeInputs(out);
}

BaseShader* MarchingCubesMeshingNode::GetDrawingShader() const
{
    return m_documentShader ? m_documentShader.Get() : m_classShader.Get();
}

uint32_t MarchingCubesMeshingNode::ClampGridSize(uint32_t size) { return std::clamp(size, kMinGridSize, kMaxGridSize); }

// The smallest number of doublings of 16 that reaches the width, at most 4. A width of 16 gives 0,
// 100 gives 3 (128 cells per axis), and 300 gives 4, where the finest level stays at 256.
int32_t MarchingCubesMeshingNode::OctreeLevels(uint32_t width)
{
    int32_t levels = 0;
    while ((kMcmLevelZeroSize << levels) < width && levels < MarchingCubesMesher::kMaxOctreeLevels) ++levels;
    return levels;
}

// Cells to reserve for level 0 and the given number of levels below it, all stored in one buffer.
// Two levels need 4,096 + 32,768 + 262,144 = 299,008 cells, four levels 2,920,448.
uint64_t MarchingCubesMeshingNode::OctreeCapacity(int32_t levels)
{
    uint64_t cells = uint64_t(kMcmLevelZeroSize) * kMcmLevelZeroSize * kMcmLevelZeroSize;
    for (int32_t i = 1; i <= levels; ++i) {
        const uint64_t m = uint64_t(kMcmLevelZeroSize) << i;
        // Up to 64 cells per axis a level is reserved in full. Beyond that the reserve grows with
        // the square of the size, as the cells near a surface do: m = 128 gives 2,097,152 / 4 =
        // 524,288 and m = 256 gives 16,777,216 / 8 = 2,097,152, both 32 m².
        cells += m <= 64 ? m * m * m : m * m * m / (2 * (m / 64));
    }
    return cells;
}

float MarchingCubesMeshingNode::DownsampleThreshold(uint32_t width, uint32_t height, uint32_t depth, bool subFrames)
{
    // So large that the coarse field cannot rule anything out; SampleField also fills that field
    // with zeros while sub-frames are rendered.
    if (subFrames) return 100000.0f;
    // The shortest axis decides, and half of it is kept at 1 or more so that the division holds
    // for tiny grids. A 128 x 128 x 64 grid gives half = 32 and a threshold of 0.125.
    const uint32_t half = std::max(std::min({width, height, depth}) / 2, 1u);
    return 4.0f / float(half);
}

// The octree is a choice of this node that the mesher does not know as a method, so it is handed
// on as surface nets. Called before m_octreeMode is read in Render, MeshInputsKey and
// GenerateMesh, since the setting may change between them.
void MarchingCubesMeshingNode::UpdateMethod()
{
    m_octreeMode = m_meshGenerationMethod == kOctreeSurfaceNets;
    m_mainMesher.m_method = m_octreeMode ? MarchingCubesMesher::kSurfaceNets : m_meshGenerationMethod;
}

Core::Matrix44 MarchingCubesMeshingNode::GetGridToWorldTransform() const
{
    // A linked bounding box places the grid instead of the node's own matrix.
    const Scenegraph::BaseNode* box = m_boundingBox.GetNode(0);
    const Core::Matrix44& world = box ? box->m_worldMatrix : m_worldMatrix;
    const float w = float(ClampGridSize(m_gridWidth)), h = float(ClampGridSize(m_gridHeight)),
                d = float(ClampGridSize(m_gridDepth));
    // Widens the 0 to 1 grid by one cell's width on either side. With w = 64, 0 maps to -1/64 and
    // 1 to 65/64; the next matrix turns these into -1.03125 and 1.03125, just outside the -1 to 1
    // box.
    Core::Matrix44 s;
    s.m[0][0] = 1.0f + 2.0f / w;
    s.m[1][1] = 1.0f + 2.0f / h;
    s.m[2][2] = 1.0f + 2.0f / d;
    s.m[3][0] = -1.0f / w;
    s.m[3][1] = -1.0f / h;
    s.m[3][2] = -1.0f / d;
    Core::Matrix44 u;
    u.m[0][0] = u.m[1][1] = u.m[2][2] = 2.0f;
    u.m[3][0] = u.m[3][1] = u.m[3][2] = -1.0f;
    // Vectors are rows (the translation sits in row 3), so the product applies from left to right:
    // widen, map to -1 to 1, then place in the world.
    return s * u * world;
}

// Uses the matrix stored when the mesh was built, so the drawn mesh and its vertices always belong
// together. The render transform comes after it and is not part of the mesh key: moving it moves a
// kept mesh without meshing again.
Core::Matrix44 MarchingCubesMeshingNode::DrawWorldMatrix() const
{
    if (const Scenegraph::BaseNode* transform = m_renderTransform.GetNode(0))
        return m_gridToWorld * transform->m_worldMatrix;
    return m_gridToWorld;
}

void MarchingCubesMeshingNode::ReleaseFrameResources()
{
    // Cleared along with the mesh so that RunPreJob cannot take the released mesh for a kept one.
    // m_lastMeshKey stays, because the test for renders that rasterize nothing needs to recognise
    // a field after its mesh is gone.
    m_meshKey = 0;
    m_keptFrames = 0;
    m_mainMesher.ReleaseFrame();
    // Both pointers may name one volume; dropping one of them first keeps it from going back to
    // the cache twice.
    if (m_currentDistance == m_previousDistance) m_currentDistance = nullptr;
    MeshingPass::GiveBack(m_currentDistance);
    MeshingPass::GiveBack(m_previousDistance);
    MeshingPass::GiveBack(m_octreeBuffer);
    MeshingBaseRootNode::ReleaseFrameResources();
}

// ---- per frame

void MarchingCubesMeshingNode::Render(Scenegraph::RenderContext* sceneContext,
                                      Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!m_enabled || !context || !manager) return;
    if (!m_preRender) {
        Core::LogMessage(2, "MarchingCubesMeshingNode", 214, "m_preRender");
        return;
    }
    // Has to come first, since the generated shader is prepared for the octree or the dense grid
    // according to m_octreeMode.
    UpdateMethod();
    if (!GetDrawingShader() || !PrepareGeneratedShader(m_octreeMode, false)) return;

    const bool opaque = m_material.m_modes[TessarineResource::MaterialParameters::kAlphaMode] == 0;
    // The pre job's usage count stands for all the jobs: when it is already queued, a further
    // Render call in the same frame adds another element but no second set of jobs.
    if (m_preRender->GetUsageCount() == 0) {
        RenderPass* gbuffer = manager->GetRenderPass(kMcmGBufferPass);
        // An opaque mesh has to exist before the G-buffer pass draws it, and the lighting inputs
        // can be set once that pass has filled its targets. Otherwise the mesh is built ahead of
        // the manager's passes and no lighting job is queued.
        if (gbuffer && opaque) {
            gbuffer->AddPreRenderJob(m_preRender.Get());
            gbuffer->AddPostRenderJob(m_lightingRender.Get());
        } else {
            manager->AddPreRenderOperation(m_preRender.Get());
        }
        // The current field is given back after the colour pass, because the draws in that pass
        // still bind it.
        if (RenderPass* colour = manager->GetRenderPass(kMcmColourPass)) colour->AddPostRenderJob(m_postRender.Get());
    }

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    FillMaterialState(context->m_materialState, context);
    EffectRenderElement* element = manager->AddEffectRenderElement(context, nullptr, nullptr);
    if (!element) return;
    const float bounds[6] = {-1, -1, -1, 1, 1, 1};
    std::copy(bounds, bounds + 6, element->m_localBounds);
    element->SetWorldBounds(element->m_localBounds, m_worldMatrix);
    // The bounds are the -1 to 1 cube under the node's own matrix, while the mesh may be placed by
    // the bounding box input or the render transform. Culling by them could drop a mesh that is in
    // view.
    element->m_frustumCull = false;
    // Alpha mode 1 is neither: it does not take the G-buffer route of mode 0, and it is not
    // blended like the modes above it.
    element->m_blended = m_material.m_modes[TessarineResource::MaterialParameters::kAlphaMode] > 1;
    element->m_callback = &MarchingCubesMeshingNode::DrawElement;
    element->m_digestCallback = &MarchingCubesMeshingNode::DigestElement;
    element->m_callbackUser = this;
    element->m_node = this;
}

void MarchingCubesMeshingNode::FillMaterialState(MaterialShadingState& state, RenderContext* context)
{
    state.Reset();
    MaterialNode* linked = nullptr;
    // The first link that is enabled and has exactly the material's type id wins, and later ones
    // are not looked at. With none, the node's own material settings are used.
    for (uint32_t i = 0; i < m_materialInput.GetNumLinks() && !linked; ++i) {
        Scenegraph::BaseNode* node = m_materialInput.GetNode(i);
        if (node && node->m_enabled && node->GetTypeId() == kMcmMaterialTypeId)
            linked = static_cast<MaterialNode*>(node);
    }
    if (linked) linked->FillShadingState(state, context);
    else MaterialNode::FillShadingState(m_material, state, context);
}

bool MarchingCubesMeshingNode::DrawElement(void* user, EffectRenderElement*, RenderContext* context, RenderManager*,
                                           int32_t passType, BaseShader*)
{
    auto* node = static_cast<MarchingCubesMeshingNode*>(user);
    if (!node || !context) return false;
    // A visibility below 0.001 removes the mesh from these passes. Other pass types, such as the
    // scene-triangle capture, still get it.
    const bool hiddenPass = passType == 0 || passType == 1 || passType == 3 || passType == -6 || passType == -5;
    if (node->m_visible.GetValue() < 0.001f && hiddenPass) return false;
    node->DrawCurrentMesh(context, passType);
    return false;
}

bool MarchingCubesMeshingNode::DigestElement(void* user, const EffectRenderElement*, RenderContext* context,
                                             RenderManager*, uint64_t& hash)
{
    auto* node = static_cast<MarchingCubesMeshingNode*>(user);
    // False means the draw cannot be summed up in a digest. That holds without a kept mesh, for a
    // shattered one and while sub-frames are rendered. The hash is not touched before all the
    // checks have passed.
    if (!node || !context || node->m_meshKey == 0 || node->m_shattered || !node->m_currentDistance
        || McmRendersSubFrames(context))
        return false;
    const BaseShader* generated = node->GetDrawingShader() ? node->m_generator.GetShader() : nullptr;
    if (!generated || !McmDrawReadsNoTime(*generated, node->m_generator.GetShaderText())) return false;
    const auto fold = [&hash](const auto& value) { Core::FoldDigest(hash, &value, sizeof(value)); };
    fold(node->m_meshKey);
    // Tells apart two meshes built from equal inputs at different times, whose buffers need not be
    // the same.
    fold(node->m_meshCount);
    fold(generated);
    fold(node->m_currentDistance);
    fold(node->DrawWorldMatrix());
    const float values[3] = {node->m_visible.GetValue(), node->m_normalSmoothing.GetValue(),
                             node->m_maxTessellationFactor.GetValue()};
    fold(values);
    fold(node->m_tessellationEnabled);
    return true;
}

BaseGeometry* MarchingCubesMeshingNode::DrawCurrentMesh(RenderContext* context, int32_t passType)
{
    if (!GetDrawingShader()) return nullptr;
    // Once shattered, the collected cells are drawn; the main mesher has been emptied by then.
    MarchingCubesMesher& mesher = m_shattered ? m_captureMesher : m_mainMesher;
    BaseGeometry* drawn = RenderMesh(context, passType, mesher);
    // The scene-triangle capture writes one record per triangle from the
    // context's offset on; the next capture starts after them.
    if (passType == kMcmCapturePass && context && context->m_sceneTriangles && m_generator.GetShader())
        context->m_sceneTriangleIndexOffset += ReadTriangleCount(mesher);
    return drawn;
}

// The triangle count exists on the GPU alone, so it is copied to a staging buffer and read at
// once, which makes the CPU wait for the work queued so far. DrawCurrentMesh therefore asks for it
// in the capture pass and in no other.
uint32_t MarchingCubesMeshingNode::ReadTriangleCount(MarchingCubesMesher& mesher)
{
    D3D11::RawBuffer* counts = mesher.GetTriangleCountBuffer();
    D3D11::StructuredBuffer* triangles = mesher.GetTriangleList();
    Platform::Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    if (!counts || !counts->GetBuffer() || !triangles || !gpu) return 0;
    const uint32_t words = std::max(counts->GetSize() / 4, 1u);
    // CopyResource demands buffers of equal size, so the staging buffer is kept between calls and
    // made again when the number of words differs.
    if (!m_countReadBack || m_countReadBack->GetElementCount() != words) {
        m_countReadBack.Reset(new D3D11::StructuredBuffer());
        if (!m_countReadBack->CreateStaging(words, 4)) {
            m_countReadBack.Reset();
            return 0;
        }
    }
    gpu->CopyResource(m_countReadBack->GetBuffer(), counts->GetBuffer());
    const auto* count = static_cast<const uint32_t*>(m_countReadBack->LockRead(true));
    if (!count) return 0;
    // Multiplied in 64 bits, because the scaled count may pass the end of the list before it is
    // limited: 300,000 x 4 = 1,200,000 against a list of 524,288 returns 524,288. It is worked out
    // before Unlock, after which the pointer is no longer valid.
    const uint64_t scaled = uint64_t(count[0]) * mesher.GetTriangleCountScale();
    m_countReadBack->Unlock();
    // The copy stops where the triangle list ends.
    return uint32_t(std::min<uint64_t>(scaled, triangles->GetElementCount()));
}

// Draws the mesh that already stands once more, with this node's own matrix and material. Nothing
// is sampled or meshed here, so without an earlier pre job there is nothing to show.
void MarchingCubesMeshingNode::RenderInstance(Scenegraph::RenderContext* sceneContext,
                                              Scenegraph::BaseRenderManager* sceneManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(sceneManager);
    if (!context) return;
    context->m_world = DrawWorldMatrix();
    context->UpdateWorldMatrices();
    FillMaterialState(context->m_materialState, context);
    if (manager)
        context->m_drawSettings.m_materialIndex =
                manager->FindOrAddDrawCallBatch(DrawCallBatch(context->m_materialState));
    DrawCurrentMesh(context, 0);
}

BaseGeometry* MarchingCubesMeshingNode::RenderMesh(RenderContext* context, int32_t passType,
                                                   MarchingCubesMesher& mesher)
{
    BaseShader* generated = m_generator.GetShader();
    if (!generated || !context) return nullptr;
    context->m_world = DrawWorldMatrix();
    context->UpdateWorldMatrices();
    // The deformation context is shared by whatever is drawn with this render context. It starts
    // from defaults here and is reset after the draw, so that the tessellation settings do not
    // leak into the next object.
    context->m_objectDeformContext.Reset();
    context->m_objectDeformContext.m_tessellation = m_tessellationEnabled;
    context->m_objectDeformContext.m_maxTessellationFactor = m_maxTessellationFactor.GetValue();
    mesher.SetComputeShader(m_mesherShader.Get());
    if (RenderManager* manager = context->GetRenderManager())
        MeshingPass::BindBuffer(generated, "MATERIALPARAMETERSBUFFER", manager->GetBatchBuffer());
    // The surface level 0 is the one GenerateMesh extracts at; the two have to stay equal.
    BaseGeometry* drawn =
            mesher.RenderGeometry(context, generated, m_currentDistance, 0.0f, passType, m_normalSmoothing.GetValue());
    context->m_objectDeformContext.Reset();
    return drawn;
}

void MarchingCubesMeshingNode::RunPreJob(RenderContext* context, RenderManager*)
{
    if (MeshingVoronoiNode* voronoi = UpdateShatterState(context)) {
        // Shattering uses the main mesher as its workbench, so no kept mesh survives it and the
        // frame after it has to mesh afresh.
        m_meshKey = 0;
        m_keptFrames = 0;
        Shatter(context, *voronoi);
        return;
    }
    // Without a shattering Voronoi child the main mesh is drawn again.
    m_shattered = false;
    const uint64_t key = context ? MeshInputsKey(context) : 0;
    if (key != 0 && key == m_meshKey && m_currentDistance) {
        // One record when a field starts to stand, none for the frames
        // that follow.
        if (m_keptFrames++ == 0)
            TESS_LOG(0, "MarchingCubesMeshingNode", "") << "the field stands: mesh " << m_meshCount << " kept";
        return;
    }
    // A render whose draws rasterize nothing (the player's warm-up repeats)
    // shows nothing of a field it meshed already and let go since: it is
    // not sampled and meshed again for it.
    if (key != 0 && key == m_lastMeshKey && !D3D11::RenderDevice::DrawsRasterized()) {
        m_meshKey = 0;
        return;
    }
    // And one when a kept field's inputs change.
    if (m_meshKey != 0 && m_keptFrames > 0)
        TESS_LOG(0, "MarchingCubesMeshingNode", "")
                << "the field changed after " << m_keptFrames << " frames kept: sampled and meshed again";
    m_keptFrames = 0;
    m_meshKey = 0;
    m_mainMesher.ReleaseFrame();
    GenerateMesh(context, m_mainMesher);
    m_mainMesher.ReleaseConnectivity();
    // A key is recorded when a dense field was really sampled; a failed sampling leaves it at 0
    // and the next frame tries again. Inputs that cannot be kept have key 0 as well, so storing it
    // has the same effect.
    if (context && !McmLaterSubFrame(context) && m_currentDistance) {
        ++m_meshCount;
        m_meshKey = m_lastMeshKey = key;
    }
}

// A digest of what shapes the mesh, or 0 when the mesh must not be kept.
uint64_t MarchingCubesMeshingNode::MeshInputsKey(RenderContext* context)
{
    UpdateMethod();
    BaseShader* generated = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    // These cases change the mesh without showing in the values folded below: feedback blends in
    // the previous field on each frame, and morph targets and deformers bring in state of other
    // nodes.
    if (!generated || m_octreeMode || McmRendersSubFrames(context) || m_previousFrameFeedback.GetValue() >= 0.00001f
        || m_morphTargets.GetNumLinks() > 0
        || MeshingDeformers::HasAny(this, context->m_time, MeshingDeformers::kAllStages))
        return 0;
    const Core::Matrix44 gridToWorld = GetGridToWorldTransform();
    // The generator's values are set under the same matrix as in GenerateMesh, so the digest
    // covers what the field kernel would really receive. The node's matrix is put back afterwards
    // for the code that follows.
    context->m_world = gridToWorld;
    m_generator.SetNodeParameters(context, this, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    const uint64_t values = m_generator.ValuesDigest();
    if (values == 0) return 0;

    uint64_t hash = Core::kDigestSeed;
    const auto fold = [&hash](const auto& value) { Core::FoldDigest(hash, &value, sizeof(value)); };
    fold(values);
    fold(gridToWorld);
    const BaseShader* mesherShader = m_mesherShader.Get();
    fold(generated);
    fold(mesherShader);
    // Clamped as GenerateMesh does it, so a size beyond the limits and the limit itself give the
    // same key.
    const uint32_t grid[3] = {ClampGridSize(m_gridWidth), ClampGridSize(m_gridHeight), ClampGridSize(m_gridDepth)};
    fold(grid);
    const int32_t settings[5] = {m_meshGenerationMethod, m_optimiseFieldGeneration, m_subdivisionIterations,
                                 m_coloursEnabled, int32_t(m_relaxIterations.GetValue())};
    fold(settings);
    const float values2[5] = {m_smoothingIterations.GetValue(), m_normalSmoothing.GetValue(),
                              m_maxCollapseEdgeLength.GetValue(), m_collapseWeightingNoiseScale.GetValue(),
                              m_collapseEdgeIterations.GetValue()};
    fold(values2);
    // 0 is reserved for a mesh that cannot be kept, so a digest that happens to be 0 becomes 1.
    return hash == 0 ? 1 : hash;
}

// ---- shatter

MeshingVoronoiNode* MarchingCubesMeshingNode::UpdateShatterState(RenderContext* context)
{
    if (!context) return nullptr;
    // The start time is in hundredths of a second: 250 means 2.5 s. Near the start, or before it
    // when time has been wound back, the flag is cleared so that the object is taken apart anew.
    if (context->m_time - float(m_startTime) * 0.01f < kReshatterTime) m_shattered = false;
    MeshingVoronoiNode* found = nullptr;
    // The loop does not stop at a match, so the last Voronoi child that is in range and has a
    // particle node wins.
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child || !child->IsKindOf(MeshingVoronoiNode::kTypeId) || !child->IsInRangeAt(context->m_time)) continue;
        auto* voronoi = static_cast<MeshingVoronoiNode*>(child);
        // A Voronoi node of the point grid has no cells to take apart: it
        // shapes the field like any other node.
        if (voronoi->GetParticleNode()) found = voronoi;
    }
    return found;
}

void MarchingCubesMeshingNode::Shatter(RenderContext* context, MeshingVoronoiNode& voronoi)
{
    Scenegraph::BaseNode* particles = voronoi.GetParticleNode();
    // The cells are meshed once. While m_shattered is set, later frames draw the capture again
    // without further work.
    if (!context || !particles || m_shattered) return;
    const ParticleGPUBufferSet* set = ParticleSystemSource::BuffersOf(particles);
    uint32_t cells = set ? set->m_particleCount : 0u;
    if (cells > kMaxShatterCells) {
        // One record for a system of that size, however often it shatters.
        if (m_shatterLimitRecorded != cells)
            TESS_LOG(1, "MarchingCubesMeshingNode", "cells <= 256")
                    << "shatter meshes the first " << kMaxShatterCells << " of " << cells << " Voronoi cells";
        m_shatterLimitRecorded = cells;
        cells = kMaxShatterCells;
    }
    GpuMarker section("Shatter");
    // Clamped before BeginCapture, so that the capture is set up for the same grid GenerateMesh
    // uses for the cells.
    m_gridWidth = ClampGridSize(m_gridWidth);
    m_gridHeight = ClampGridSize(m_gridHeight);
    m_gridDepth = ClampGridSize(m_gridDepth);
    m_captureMesher.ReleaseFrame();
    m_captureMesher.SetComputeShader(m_mesherShader.Get());
    m_captureMesher.BeginCapture(m_gridWidth, m_gridHeight, m_gridDepth);
    // The loop borrows the Voronoi node's own settings to select one cell after another; both are
    // put back after it so that the node goes on shaping the field as before.
    const int32_t savedIndex = voronoi.m_particleIndex;
    voronoi.m_keepSelectedCell = true;
    for (uint32_t j = 0; j < cells; ++j) {
        voronoi.m_particleIndex = int32_t(j);
        m_mainMesher.ReleaseFrame();
        GenerateMesh(context, m_mainMesher);
        // The mesh has to be appended before the main mesher gives its buffers back, and they go
        // back before the next cell is extracted into it.
        m_mainMesher.CaptureVertices(&m_captureMesher, context);
        m_mainMesher.ReleaseConnectivity();
        m_mainMesher.ReleaseFrame();
    }
    voronoi.m_keepSelectedCell = false;
    voronoi.m_particleIndex = savedIndex;
    // Done once after the last cell, when the capture's counts are final.
    m_captureMesher.UpdateIndexDrawArguments(context);
    m_captureMesher.ReleaseConnectivity();
    m_shattered = true;
}

// ---- morph targets

void MarchingCubesMeshingNode::ApplyMorphTargets(MarchingCubesMesher& mesher, const Core::Matrix44& gridToWorld)
{
    // Targets act in link order, each on the vertices the one before has already moved.
    for (uint32_t i = 0; i < m_morphTargets.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_morphTargets.GetNode(i);
        if (!node || !node->IsKindOf(ObjectNode::kTypeId)) continue;
        auto* object = static_cast<ObjectNode*>(node);
        ObjectLayer* layer = object->GetCurrentLayer();
        // The field is sampled at 64 points per axis and cached for the layer, so a target that
        // stands still or merely moves is not sampled again; its place in the world comes in
        // through the matrix instead.
        ObjectSDF* sdf = layer ? ObjectSDFCache::GetOrCreate(layer, 64, 64, 64) : nullptr;
        if (sdf) MorphOntoObject(mesher, *sdf, object->m_worldMatrix, gridToWorld);
    }
}

void MarchingCubesMeshingNode::MorphOntoObject(MarchingCubesMesher& mesher, const ObjectSDF& sdf,
                                               const Core::Matrix44& objectWorld, const Core::Matrix44& gridToWorld)
{
    D3D11::VolumeTexture* volume = sdf.GetDistanceVolume();
    if (!volume) return;
    // The morph kernel reads the volume's rows from the top (row 0 at the
    // highest y), the cache stores them from the bottom: the coordinates it
    // is handed are turned upside down first, which brings it back onto the
    // cache's rows.
    Core::Matrix44 rowsFromTop;
    // y becomes 1 - y, so 0.25 turns into 0.75, while x and z stay as they are.
    rowsFromTop.m[1][1] = -1.0f;
    rowsFromTop.m[3][1] = 1.0f;
    // Read from left to right: turn the rows over, go from volume coordinates back to the object's
    // space, then into the world.
    const Core::Matrix44 sdfToWorld = rowsFromTop * Core::MatrixInverse(nullptr, sdf.GetTransform()) * objectWorld;
    mesher.MorphToSdf(volume, sdfToWorld, gridToWorld, sdf.GetUnitDistanceScale());
}

// ---- bake

void MarchingCubesMeshingNode::RecordBakeFrame(SurfaceNetBakeRecorder& recorder)
{
    // The previous field is used because RunPostJob leaves it in place when it lets go of the
    // current one. In octree mode there is no such volume and nothing is recorded.
    if (!m_previousDistance) return;
    // The masks use the mesher's passes: the next frame meshes afresh.
    m_meshKey = 0;
    ConfigureMesher(m_mainMesher);
    // The sizes come from the volume itself, as the node's grid settings may have changed since it
    // was sampled.
    const auto& desc = m_previousDistance->GetDesc();
    D3D11::StructuredBuffer* frame = recorder.GetFrameBuffer(desc.Width, desc.Height, desc.Depth);
    if (frame) m_mainMesher.GenerateSurfaceNetMasks(0.0f, frame, m_previousDistance);
}

void MarchingCubesMeshingNode::RegisterMaterial(RenderContext* context)
{
    if (!m_enabled || !context) return;
    RenderManager* manager = context->GetRenderManager();
    if (!manager) return;
    MaterialShadingState state;
    FillMaterialState(state, context);
    // The returned index is not needed; the call makes sure that the manager has a batch for this
    // material.
    manager->FindOrAddDrawCallBatch(DrawCallBatch(state));
}

void MarchingCubesMeshingNode::RunPostJob(RenderContext* context)
{
    if (McmRendersSubFrames(context)) return;
    ReleaseChildResources();
    m_mainMesher.ReleaseConnectivity();
    // A kept mesh keeps the field it was drawn with.
    if (m_meshKey != 0 && !m_shattered) return;
    // When both pointers name one volume it stays with m_previousDistance, which feedback and
    // RecordBakeFrame read later; a separate current field goes back here.
    if (m_currentDistance != m_previousDistance) MeshingPass::GiveBack(m_currentDistance);
    m_currentDistance = nullptr;
}

void MarchingCubesMeshingNode::SetLightingShaderParameters(RenderContext* context, RenderManager* manager)
{
    BaseShader* shader = m_lightingShader.Get();
    if (!shader || !m_currentDistance) return;
    // The G-buffer the pass just filled: the current layer's, else the
    // manager's first.
    RenderLayer* layer = context->m_currentRenderLayer;
    if (!layer && manager && manager->GetRenderLayerCount() > 0) layer = manager->GetRenderLayer(0);
    D3D11::DepthStencil* depth = layer ? layer->GetDepthStencil(context) : nullptr;
    auto bindTexture = [shader](const char* semantic, D3D11::Texture* texture) {
        if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetTexture(texture);
    };
    // Missing targets are bound as null, so the shader does not keep a texture from an earlier
    // frame.
    bindTexture("DEPTHBUFFER", depth ? depth->GetTexture() : nullptr);
    bindTexture("COLOURBUFFER", layer && layer->m_colourTarget ? layer->m_colourTarget->GetTexture() : nullptr);
    bindTexture("NORMALBUFFER", layer && layer->m_normalTarget ? layer->m_normalTarget->GetTexture() : nullptr);
    MeshingPass::BindBuffer(shader, "MATERIALPARAMETERSBUFFER", manager ? manager->GetBatchBuffer() : nullptr);
    MeshingPass::SetGrid(shader, ClampGridSize(m_gridWidth), ClampGridSize(m_gridHeight), ClampGridSize(m_gridDepth));
    MeshingPass::BindVolume(shader, "SDFTEXTURE", m_currentDistance);
    // The context is left with the grid's matrix when the job ends, and the render transform is
    // not part of it.
    context->m_world = m_gridToWorld;
    context->UpdateWorldMatrices();
}

void MarchingCubesMeshingNode::ConfigureMesher(MarchingCubesMesher& mesher)
{
    // Written back to the member, because GenerateMesh takes the number of its subdivision rounds
    // from there.
    m_subdivisionIterations = std::min(m_subdivisionIterations, kMaxSubdivisionIterations);
    mesher.m_smoothingIterations = m_smoothingIterations.GetValue();
    mesher.SetComputeShader(m_mesherShader.Get());
    mesher.m_subdivisionIterations = m_subdivisionIterations;
    mesher.m_relaxIterations = int32_t(m_relaxIterations.GetValue());
}

// Samples the field in two steps: a coarse volume first, then the full one, whose kernel reads the
// coarse values to skip points far from the surface. On success m_currentDistance holds the field
// and the caller has to give back the colours; on failure both volumes have gone back.
bool MarchingCubesMeshingNode::SampleField(RenderContext* context, BaseShader* shader, D3D11::VolumeTexture*& colour)
{
    using Gpu = Platform::Gpu::Format;
    const uint32_t w = m_gridWidth, h = m_gridHeight, d = m_gridDepth;
    const bool subFrames = McmRendersSubFrames(context);

    // The coarse field: every fourth grid point, or zeros (evaluate
    // everywhere) when the optimisation is off.
    MeshingPass::SetInt(shader, "GRIDDOWNSAMPLESCALE", 4);
    MeshingPass::SetFloat(shader, "USEDOWNSAMPLETHRESHOLD", DownsampleThreshold(w, h, d, subFrames));
    // Rounded up so that the last, partly covered block has a coarse point too: 130 grid points
    // give 33 coarse ones, which take 9 groups of 4.
    const uint32_t cw = McmGroups(w, 4), ch = McmGroups(h, 4), cd = McmGroups(d, 4);
    D3D11::VolumeTexture* coarse = MeshingPass::BorrowVolume(cw, ch, cd, Gpu::FORMAT_R32_FLOAT);
    if (!coarse) return false;
    if (!m_optimiseFieldGeneration || subFrames) {
        coarse->ClearUnorderedAccessViewFloat(0.0f);
    } else {
        GpuMarker section("RenderDownsampledDistanceField");
        MeshingPass::BindVolume(shader, "RWGRIDTEXTURE", coarse);
        if (!McmDispatch(context, shader, "GenerateDistanceFieldCompute", McmGroups(cw, 4), McmGroups(ch, 4),
                         McmGroups(cd, 4)))
            coarse->ClearUnorderedAccessViewFloat(0.0f);
        // The coarse volume is released from its output variable before it is bound as input for
        // the full pass.
        MeshingPass::BindVolume(shader, "RWGRIDTEXTURE", nullptr);
    }
    MeshingPass::BindVolume(shader, "DOWNSAMPLEDGRIDTEXTURE", coarse);

    // The full field and its colours.
    D3D11::VolumeTexture* distance = MeshingPass::BorrowVolume(w, h, d, Gpu::FORMAT_R16_FLOAT);
    colour = MeshingPass::BorrowVolume(w, h, d, Gpu::FORMAT_R8G8B8A8_UNORM);
    bool sampled = false;
    if (distance && colour) {
        GpuMarker section("RenderDistanceField");
        MeshingPass::BindVolume(shader, "RWDISTANCETEXTURE", distance);
        MeshingPass::BindVolume(shader, "RWCOLOURTEXTURE", colour);
        sampled = McmDispatch(context, shader, "GenerateDistanceFieldVolume", McmGroups(w, 4), McmGroups(h, 4),
                              McmGroups(d, 4));
        MeshingPass::BindVolume(shader, "RWDISTANCETEXTURE", nullptr);
        MeshingPass::BindVolume(shader, "RWCOLOURTEXTURE", nullptr);
    }
    // Unbound before the volume goes back to the cache, where another pass may borrow it and write
    // to it.
    MeshingPass::BindVolume(shader, "DOWNSAMPLEDGRIDTEXTURE", nullptr);
    MeshingPass::BindVolume(shader, "PREVIOUSFRAMEDISTANCETEXTURE", nullptr);
    MeshingPass::GiveBack(coarse);
    if (!sampled) {
        MeshingPass::GiveBack(distance);
        MeshingPass::GiveBack(colour);
        return false;
    }
    m_currentDistance = distance;
    return true;
}

// The order matters: the field is sampled, extracted, deformed, smoothed, collapsed, subdivided
// and morphed, and after that the index buffer and the normals are made from the final triangles
// and positions.
void MarchingCubesMeshingNode::GenerateMesh(RenderContext* context, MarchingCubesMesher& mesher)
{
    if (!context || McmLaterSubFrame(context)) return;
    m_gridWidth = ClampGridSize(m_gridWidth);
    m_gridHeight = ClampGridSize(m_gridHeight);
    m_gridDepth = ClampGridSize(m_gridDepth);

    // Last frame's volumes.
    if (m_currentDistance != m_previousDistance) MeshingPass::GiveBack(m_currentDistance);
    m_currentDistance = nullptr;
    // Without feedback the old field has no further use. With it, a field of another size is
    // dropped as well, since its points no longer match the grid.
    if (m_previousFrameFeedback.GetValue() < 0.00001f) MeshingPass::GiveBack(m_previousDistance);
    if (m_previousDistance) {
        const auto& desc = m_previousDistance->GetDesc();
        if (desc.Width != m_gridWidth || desc.Height != m_gridHeight || desc.Depth != m_gridDepth)
            MeshingPass::GiveBack(m_previousDistance);
    }
    // While time stands still the previous field is not replaced, so drawing the same moment
    // repeatedly does not blend the result further each time. The new field is then a separate
    // volume with its own return.
    const bool replacePrevious = !m_previousDistance || context->m_deltaTime > 0.0f;

    UpdateMethod();
    BaseShader* generated = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    if (!generated) return;

    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    const Core::Matrix44 gridToWorld = GetGridToWorldTransform();
    MeshingPass::GiveBack(m_octreeBuffer);
    const int32_t levels = OctreeLevels(m_gridWidth);

    if (m_octreeMode) {
        // The octree is a cube, so the width sets all three sizes.
        m_gridHeight = m_gridDepth = m_gridWidth;
        m_octreeBuffer = GenerateOctree(context, levels);
    } else {
        context->m_world = m_worldMatrix;
        PrepareChildResources(context, gridToWorld, int32_t(m_gridWidth), int32_t(m_gridHeight), int32_t(m_gridDepth),
                              0, 0);
    }

    // GenerateOctree leaves its own grid size and level offset on the shader, so these are set
    // again for the passes below.
    MeshingPass::SetInt(generated, "OCTREELEVELOFFSETFROMLEAF", 0);
    MeshingPass::SetGrid(generated, m_gridWidth, m_gridHeight, m_gridDepth);
    // Without a previous field there is nothing to blend towards.
    MeshingPass::SetFloat(generated, "PREVIOUSFRAMEFEEDBACK",
                          m_previousDistance ? std::clamp(m_previousFrameFeedback.GetValue(), 0.0f, 1.0f) : 0.0f);
    MeshingPass::BindVolume(generated, "PREVIOUSFRAMEDISTANCETEXTURE", m_previousDistance);
    // The generator reads the matrix from the context, so the grid's matrix stands there during
    // this call and the node's is put back afterwards.
    context->m_world = gridToWorld;
    m_generator.SetNodeParameters(context, this, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    D3D11::VolumeTexture* colour = nullptr;
    // The octree works without a dense volume; fields left from another method go back here.
    if (m_octreeMode) {
        if (m_currentDistance == m_previousDistance) m_currentDistance = nullptr;
        MeshingPass::GiveBack(m_currentDistance);
        MeshingPass::GiveBack(m_previousDistance);
    } else if (SampleField(context, generated, colour)) {
        if (replacePrevious) {
            MeshingPass::GiveBack(m_previousDistance);
            // From here on both pointers name one volume, owned once.
            m_previousDistance = m_currentDistance;
        }
    }

    m_gridToWorld = gridToWorld;
    ConfigureMesher(mesher);
    if (m_octreeMode) {
        mesher.GenerateGeometrySurfaceNetsOctree(context, m_octreeBuffer, m_octreeDispatchArguments.Get(),
                                                 m_levelOffsetBuffer, levels, 0.0f);
    } else if (m_currentDistance) {
        mesher.GenerateMarchingCubesGeometry(0.0f, context, m_currentDistance, colour);
    } else {
        return;
    }
    ApplyMeshDeformers(context, mesher, 0);
    // Without subdivision the vertices are smoothed here; otherwise the loop below smooths after
    // each round, when the new vertices exist.
    if (m_subdivisionIterations == 0) mesher.SmoothVertices();
    const float collapse = m_collapseEdgeIterations.GetValue();
    if (collapse > 0.0001f) {
        const float weights[3] = {1.0f, 1.0f, 1.0f};
        // The iteration setting is limited and then cut to a whole number: 2.7 runs as 2 and 0.5
        // as 0.
        mesher.CollapseEdges(m_maxCollapseEdgeLength.GetValue(), int32_t(std::clamp(collapse, 0.0f, 64.0f)), weights,
                             m_collapseWeightingNoiseScale.GetValue());
    }
    for (int32_t i = 0; i < m_subdivisionIterations; ++i) {
        mesher.Subdivide(context);
        mesher.SmoothVertices();
    }
    // Follows the smoothing and collapsing, which would otherwise pull the vertices away from the
    // target's surface again.
    ApplyMorphTargets(mesher, gridToWorld);
    mesher.GenerateIndexBuffer();
    ApplyMeshDeformers(context, mesher, 1);
    if (m_normalSmoothing.GetValue() > 0.0000001f) mesher.GenerateNormals();
    // The vertices have taken their colours during extraction, so the volume is no longer needed.
    // It is null in octree mode.
    MeshingPass::GiveBack(colour);
}

void MarchingCubesMeshingNode::ApplyMeshDeformers(RenderContext* context, MarchingCubesMesher& mesher, int32_t stage)
{
    // Deformers with a non-zero subdivision order act after the index
    // buffer (stage 1), the others right after extraction (stage 0).
    const auto which = stage != 0 ? MeshingDeformers::kAfterIndexBuffer : MeshingDeformers::kAfterExtraction;
    // Leaves early so that meshes without deformers of this stage do not pay for the normals
    // below.
    if (!MeshingDeformers::HasAny(this, context->m_time, which)) return;
    // The deformers get normals along with the positions, so these are made for the mesh as it
    // stands at this stage.
    mesher.GenerateNormals();
    DeformerBuffers buffers;
    buffers.m_positions = mesher.GetVertexPositions();
    buffers.m_normals = mesher.GetVertexNormals();
    if (buffers.m_normals)
        MeshingDeformers::Apply(context, this, which, DrawWorldMatrix(), buffers, mesher.GetVertexDispatchArguments());
}

// Builds the sparse octree level by level: each level's kernel appends its cells, their count
// becomes the dispatch arguments of the next level, and a small record tells where the level's
// cells lie in the common buffer. The returned buffer belongs to the caller, the last record stays
// in m_levelOffsetBuffer. Null when a buffer cannot be borrowed.
D3D11::StructuredBuffer* MarchingCubesMeshingNode::GenerateOctree(RenderContext* context, int32_t levels)
{
    BaseShader* shader = GetDrawingShader() ? m_generator.GetShader() : nullptr;
    D3D11::RenderTargetCache* cache = McmCache();
    if (!shader || !cache || !m_octreeDispatchArguments) return nullptr;
    // The level size, not the requested width: a width of 100 with 3 levels is sampled on 128
    // cells per axis.
    const uint32_t finest = kMcmLevelZeroSize << levels;
    context->m_world = m_worldMatrix;
    const Core::Matrix44 gridToWorld = GetGridToWorldTransform();
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (child && child->IsKindOf(MeshingBaseNode::kTypeId))
            static_cast<MeshingBaseNode*>(child)->PrepareGridResources(context, gridToWorld, int32_t(finest),
                                                                       int32_t(finest), int32_t(finest), 0, 0);
    }
    MeshingPass::SetGrid(shader, finest, finest, finest);
    MeshingPass::SetFloat(shader, "PREVIOUSFRAMEFEEDBACK", 0.0f);
    MeshingPass::BindVolume(shader, "PREVIOUSFRAMEDISTANCETEXTURE", nullptr);
    context->m_world = gridToWorld;
    m_generator.SetNodeParameters(context, this, nullptr);
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    const uint64_t capacity = OctreeCapacity(levels);
    D3D11::StructuredBuffer* octree = cache->GetStructuredBuffer(uint32_t(capacity), 16, false, true);
    D3D11::StructuredBuffer* levelOffsets = MeshingPass::BorrowBuffer(1, 16, false);
    D3D11::StructuredBuffer* counter = MeshingPass::BorrowBuffer(4, 4, false);
    if (!octree || !levelOffsets || !counter) {
        MeshingPass::GiveBack(octree);
        MeshingPass::GiveBack(levelOffsets);
        MeshingPass::GiveBack(counter);
        return nullptr;
    }
    // Level 0 starts from a record of zeros.
    levelOffsets->ClearUnorderedAccessView(0);
    MeshingPass::SetUInt(shader, "INITIALLEVELSIZE", kMcmLevelZeroSize);
    MeshingPass::BindBuffer(shader, "RWOCTREEBUFFER", octree);
    {
        GpuMarker section("GenerateOctree");
        for (int32_t j = 0; j <= levels; ++j) {
            // The hidden counter starts at zero for each level, so the count copied below is that
            // of this level alone.
            octree->ResetCounter();
            MeshingPass::BindBuffer(shader, "RWOCTREEBUFFER", octree);
            MeshingPass::BindBuffer(shader, "LEVELINDEXOFFSETBUFFER", levelOffsets);
            const float inverse = 1.0f / float(kMcmLevelZeroSize << j);
            const float inverse3[3] = {inverse, inverse, inverse};
            MeshingPass::SetFloat3(shader, "INVGRIDSIZE", inverse3[0], inverse3[1], inverse3[2]);
            // Counts down to 0 at the finest level, matching the value GenerateMesh sets for the
            // passes after the octree.
            MeshingPass::SetInt(shader, "OCTREELEVELOFFSETFROMLEAF", levels - j);
            // The test for level 0 comes first, so an octree of a single level is built by the
            // level 0 kernel and the loop then ends.
            const char* technique =
                    j == 0 ? "GenerateOctreeLevel0" : (j == levels ? "GenerateOctreeLevelLast" : "GenerateOctree");
            if (D3D11::ShaderTechnique* selected = shader->GetTechnique(technique);
                selected && shader->SetTechnique(selected)) {
                // Level 0 has a fixed size; the number of cells in deeper levels is known to the
                // GPU alone and comes from the arguments written at the end of the round before.
                if (j == 0) shader->DispatchAllPasses(*context, 4, 4, 4);
                else shader->DispatchAllPassesIndirect(*context, m_octreeDispatchArguments.Get());
                McmUnbindComputeViews();
            }
            // Leaves before the counters are updated, so the record still describes the last
            // level, the one the mesher reads.
            if (j == levels) break;
            counter->ClearUnorderedAccessView(0);
            octree->CopyCountTo(counter);
            // The kernel reads the old record while it writes the new one, which needs two
            // buffers; the old one goes back after the dispatch.
            D3D11::StructuredBuffer* next = MeshingPass::BorrowBuffer(1, 16, false);
            if (!next) break;
            MeshingPass::BindBuffer(shader, "LEVELINDEXOFFSETBUFFER", levelOffsets);
            MeshingPass::BindBuffer(shader, "COUNTERBUFFER", counter);
            MeshingPass::BindBuffer(shader, "RWLEVELINDEXOFFSETBUFFER", next);
            MeshingPass::BindBuffer(shader, "RWDRAWCALLBUFFER", m_octreeDispatchArguments->GetTwin());
            McmDispatch(context, shader, "UpdateOctreeLevelCounters", 1, 1, 1);
            MeshingPass::GiveBack(levelOffsets);
            levelOffsets = next;
            m_octreeDispatchArguments->UpdateCountBuffer();
        }
    }
    MeshingPass::BindBuffer(shader, "LEVELINDEXOFFSETBUFFER", levelOffsets);
    MeshingPass::GiveBack(counter);
    MeshingPass::GiveBack(m_levelOffsetBuffer);
    // Kept beyond this call because the mesher reads it right after; the record of the previous
    // build was given back just before.
    m_levelOffsetBuffer = levelOffsets;
    return octree;
}

} // namespace Tessarine::Fwd
