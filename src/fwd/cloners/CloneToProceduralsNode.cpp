/*
 * Turns the cells of a voxel grid that a generated distance-field effect marks as covered into
 * clone records on the GPU. RenderChildren comes first: it stores the render time, renders the
 * modelling children, brings the generated effect up to date and starts the clone invocation.
 * GenerateClones relies on that effect and time; it sets the grid's values, updates the voxels for
 * the first records of a frame, appends the records and hands them to the shared cloner code. Two
 * borrowed volumes carry the smoothed cell state from one update to the next, and each update
 * replaces both together. The context's world, time and clone instances are changed along the way,
 * so the order in which they are put back matters.
 */
#include "fwd/cloners/CloneToProceduralsNode.h"

#include "core/math/Colour.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/CloneSetRendering.h"
#include "fwd/cloners/ClonerBaseNode.h"
#include "fwd/cloners/CloneToVoxelsNode.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cloneToProceduralsNodeListed =
        Scenegraph::ListParameterTable("CloneToProceduralsNode", kCloneToProceduralsNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
namespace MP = MeshingPass;
using CloneToProceduralsCloner = Scenegraph::ClonerNode;

constexpr const char* kCloneToProceduralsSource = "CloneToProceduralsNode";

// A null effect or a semantic the effect lacks is skipped silently, since generated code need not
// declare each matrix.
void SetProceduralMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(m);
}

// What a pass bound goes off the effect, so that no returned volume stays on it.
void UnbindProceduralVolumes(BaseShader* effect, std::initializer_list<const char*> semantics)
{
    for (const char* s : semantics) MP::BindVolume(effect, s, nullptr);
}

} // namespace

BaseShader* CloneToProceduralsNode::m_sharedEffect = nullptr;

CloneToProceduralsNode::CloneToProceduralsNode() : WithParameters(m_sharedEffect, kEffectName)
{
    // The link takes procedural roots, which GetShapeRoot relies on. The identity gives
    // DrawInViewport a defined matrix before the first generation has stored one.
    Scenegraph::NameParameters(*this, kCloneToProceduralsNodeParameters);
    m_proceduralRoot.AddAcceptedType(MeshingBaseRootNode::kTypeId);
    m_gridTransform.SetIdentity();
}

CloneToProceduralsNode::~CloneToProceduralsNode()
{
    m_helpers.ReleaseContexts();
    // The volumes are borrowed, so they are given back, not deleted.
    ReleaseVolumes();
}

int32_t CloneToProceduralsNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_proceduralRoot);
    out.PushBack(&m_effectors);
    out.PushBack(&m_boundingBox);
    // The result counts the three inputs pushed here plus those the base adds, so a new input must
    // change the 3 as well.
    return 3 + Node::GetNodeInputs(out);
}

uint32_t CloneToProceduralsNode::GetVoxelsX() const
{
    return CloneSetRendering::CellCount(m_numVoxelsX.GetValue(), kMaxVoxelsPerAxis);
}

uint32_t CloneToProceduralsNode::GetVoxelsY() const
{
    return CloneSetRendering::CellCount(m_numVoxelsY.GetValue(), kMaxVoxelsPerAxis);
}

uint32_t CloneToProceduralsNode::GetVoxelsZ() const
{
    return CloneSetRendering::CellCount(m_numVoxelsZ.GetValue(), kMaxVoxelsPerAxis);
}

Core::Matrix44 CloneToProceduralsNode::GetGridTransform() const
{
    // Matrices act on row vectors, so the left factor applies first: the cell position 0.5 becomes
    // 0, the centre of the box, and 1 becomes 1, its face.
    return MP::UnitToSigned() * BoxWorldOrOwn(m_boundingBox);
}

void CloneToProceduralsNode::ReleaseVolumes()
{
    // Coverage, normals and colours smoothed so far go with the volumes; the next update then has
    // no previous state to blend from.
    MP::GiveBack(m_voxelVolume);
    MP::GiveBack(m_voxelColourVolume);
}

void CloneToProceduralsNode::ReleaseFrameResources()
{
    m_helpers.ReleaseContexts();
    ReleaseVolumes();
}

void CloneToProceduralsNode::DrawInViewport(Scenegraph::RenderContext* sceneContext)
{
    if (!sceneContext || !D3D11::RenderDevice::GetInstance()) return;
    auto* context = static_cast<RenderContext*>(sceneContext);
    if (!m_boundsDrawer) m_boundsDrawer = std::make_unique<BoundingBoxDrawer>();
    // The drawer's cube spans -1..1; the grid transform takes 0..1 there.
    Core::Matrix44 half;
    half.SetScale(0.5f, 0.5f, 0.5f);
    Core::Matrix44 centre;
    centre.SetTranslation(0.5f, 0.5f, 0.5f);
    // Read from left to right: the cube's corner -1 is halved to -0.5 and moved to 0, and 1
    // becomes 0.5 and then 1, which is the range the grid transform expects.
    const Core::Matrix44 world = half * centre * m_gridTransform;
    m_boundsDrawer->DrawBoxLines(context, world, Core::Colour(1.0f, 1.0f, 1.0f, 0.8f));
}

BaseShader* CloneToProceduralsNode::PrepareShapeEffect()
{
    MeshingBaseRootNode* root = GetShapeRoot();
    // Compiling is costly, so it happens only when the generator reports a change of template or
    // tree. The shader returned may still be null, and RenderChildren stops in that case.
    if (m_generator.NeedsRecompile(m_effect, root)) m_generator.CompileForChildren(m_effect, root, false, true);
    return m_generator.GetShader();
}

// ---- rendering

void CloneToProceduralsNode::RenderChildren(Scenegraph::BaseNode*, Scenegraph::RenderContext* sceneContext,
                                            Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!context || !manager) return;
    if (!m_effect) m_effect = AcquireClassEffect();
    if (!m_effect) return;
    // Kept for SetGridParameters, which evaluates the shape at this time and not at whatever time
    // the context holds when the clones are generated.
    m_renderTime = context->m_time;
    // The modelling children are rendered for their own per-frame work.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    context->PushNode(this);
    for (uint32_t i = 0; i < GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = GetChild(i);
        if (!child) {
            Core::LogMessage(2, kCloneToProceduralsSource, 162, "node");
            continue;
        }
        // This walks the node's own children, while SetGridParameters walks those of the shape
        // root, which may be a linked node.
        if (child->IsKindOf(MeshingBaseNode::kTypeId)) child->RenderHierarchy(this, context, manager);
    }
    context->PopNode();
    // Leaving is possible only after PopNode, so the context's node stack stays balanced.
    if (!PrepareShapeEffect()) return;

    CloneSetRendering::Invocation invocation;
    if (!BeginRendering(context, manager, invocation)) return;
    // Effectors that work on clone colours need them even when the node's own switch is off.
    const bool colours = m_colourClones != 0 || CloneToProceduralsCloner::EffectorsUseCloneColours(m_effectors);
    const uint32_t x = GetVoxelsX(), y = GetVoxelsY(), z = GetVoxelsZ();
    // An axis without cells leaves nothing to generate. The saved clone instances below are
    // restored whether or not this block runs.
    if (x > 0 && y > 0 && z > 0 && m_enabled && IsInRangeAt(context->m_absoluteTime)) {
        const float uvDeltas[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        CloneSetRendering::RenderInvocation(*this, context, manager, m_helpers, invocation, m_spawnMode, kMaxClones,
                                            colours, uvDeltas, CloneToProceduralsCloner::kLinearUVDeltaStride,
                                            m_worldMatrix, kCloneToProceduralsSource);
    }
    context->m_cloneInstances = invocation.m_saved;
}

bool CloneToProceduralsNode::SetGridParameters(RenderContext* context)
{
    BaseShader* effect = m_generator.GetShader();
    if (!context || !effect) return false;
    // The caller's time is put back at the end; in between, the context carries the render time
    // and each child's local time.
    const float savedTime = context->m_time;
    context->m_time = m_renderTime;
    MeshingBaseRootNode* root = GetShapeRoot();
    const uint32_t x = GetVoxelsX(), y = GetVoxelsY(), z = GetVoxelsZ();
    const Core::Matrix44 world = BoxWorldOrOwn(m_boundingBox);
    const Core::Matrix44 grid = GetGridTransform();

    // The modelling children's grids, each at its own local time.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    for (uint32_t i = 0; i < root->GetNumChildren(); ++i) {
        Scenegraph::BaseNode* child = root->GetChild(i);
        if (!child || !child->IsKindOf(MeshingBaseNode::kTypeId)) continue;
        // Start times count in hundredths of the context's time unit. With a render time of 10,
        // this node starting at 200 and the child at 50, the child sees 10 + 150 x 0.01 = 11.5.
        context->m_time = m_renderTime + (float(m_startTime) - float(child->m_startTime)) * 0.01f;
        static_cast<MeshingBaseNode*>(child)->PrepareGridResources(context, grid, int32_t(x), int32_t(y), int32_t(z), 0,
                                                                   1);
    }
    // Without this the tree's values below would be evaluated at the last child's local time.
    context->m_time = m_renderTime;

    if (!m_noiseTextures) m_noiseTextures = std::make_unique<NoiseTextures>();
    m_noiseTextures->Bind(effect);
    MP::SetInt(effect, "OCTREELEVELOFFSETFROMLEAF", 0);
    MP::SetGrid(effect, x, y, z);
    if (x > 0 && y > 0 && z > 0) {
        const float cx = 2.0f / float(x), cy = 2.0f / float(y), cz = 2.0f / float(z);
        // The diagonal of one cell, measured in the grid's -1..1 cube and not in world units. For
        // 64 cells per axis an edge is 2 / 64 = 0.03125 and the diagonal about 0.054.
        MP::SetFloat(effect, "MINIMUMDISTANCETHRESHOLD", std::sqrt(cx * cx + cy * cy + cz * cz));
    }
    // Ray limits and bounds for generated code that reads them.
    float farthest = 13.0f;
    float low[3] = {-10000.0f, -10000.0f, -10000.0f}, high[3] = {10000.0f, 10000.0f, 10000.0f};
    // Only a linked box narrows the limits; without one the wide defaults stay, even though the
    // grid then follows the node's own world.
    if (Scenegraph::BaseNode* box = m_boundingBox.GetNode(0)) {
        farthest = -1e30f;
        for (int i = 0; i < 3; ++i) {
            low[i] = 1e30f;
            high[i] = -1e30f;
        }
        const Core::Matrix44& m = box->m_worldMatrix;
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of the corner number picks the sign of one axis: corner 5, binary 101, is
            // (1, -1, 1).
            const float c[3] = {corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
            float p[3];
            for (int j = 0; j < 3; ++j) p[j] = c[0] * m.m[0][j] + c[1] * m.m[1][j] + c[2] * m.m[2][j] + m.m[3][j];
            for (int j = 0; j < 3; ++j) {
                low[j] = std::min(low[j], p[j]);
                high[j] = std::max(high[j], p[j]);
            }
            const Core::Matrix44& v = context->m_view;
            // The third column of the view matrix gives the depth along the view axis, so this
            // ends as the depth of the farthest corner.
            farthest = std::max(farthest, p[0] * v.m[0][2] + p[1] * v.m[1][2] + p[2] * v.m[2][2] + v.m[3][2]);
        }
    }
    MP::SetFloat(effect, "MAXRAYDISTANCE", farthest);
    // Fog starts one unit before the farthest depth but never nearer than 12: a depth of 20 gives
    // 19, and 12.5 gives 12.
    MP::SetFloat(effect, "FOGSTARTDISTANCE", farthest - 1.0f > 12.0f ? farthest - 1.0f : 12.0f);
    MP::SetFloat3(effect, "VOXELBOUNDSMIN", low[0], low[1], low[2]);
    MP::SetFloat3(effect, "VOXELBOUNDSMAX", high[0], high[1], high[2]);
    // Feeds the two distance thresholds, the only table entries with a semantic; GenerateClones
    // binds the stiffness rates, clone scale and resolution itself.
    FeedParameters(effect, *this, kCloneToProceduralsNodeParameters);

    // The tree's values, with the grid as the context's world.
    context->m_world = grid;
    context->UpdateWorldMatrices();
    // DrawInViewport draws the box from this copy, so the outline matches the grid last generated.
    m_gridTransform = grid;
    m_generator.SetNodeParameters(context, root, effect);
    // The grid stood in as world for the tree's values only; later passes expect the node's own
    // world again.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();

    SetProceduralMatrix(effect, "GRIDTOWORLD", grid);
    SetProceduralMatrix(effect, "WORLDTOGRID", Core::MatrixInverse(nullptr, grid));
    // The sum of the three basis rows, which is the direction (1, 1, 1) taken through the box's
    // world without its translation. An unrotated scale of 2, 3, 4 gives (2, 3, 4).
    MP::SetFloat3(effect, "CELLWORLDSCALE", world.m[0][0] + world.m[1][0] + world.m[2][0],
                  world.m[0][1] + world.m[1][1] + world.m[2][1], world.m[0][2] + world.m[1][2] + world.m[2][2]);
    context->m_time = savedTime;
    return true;
}

// Reads the previous volumes and writes a fresh pair, then swaps them in. The caller makes sure
// that there is a generated effect and that no axis is zero.
void CloneToProceduralsNode::UpdateVoxels(RenderContext* context, uint32_t x, uint32_t y, uint32_t z)
{
    BaseShader* effect = m_generator.GetShader();
    GpuMarker marker("CloneToProceduralsUpdate");
    D3D11::VolumeTexture* next = MP::BorrowVolume(x, y, z, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT);
    D3D11::VolumeTexture* nextColour = MP::BorrowVolume(x, y, z, Platform::Gpu::FORMAT_R16G16B16A16_FLOAT);
    // One volume without the other is of no use, so both go back and the previous pair stays in
    // place for this frame's clones.
    if (!next || !nextColour) {
        MP::GiveBack(next);
        MP::GiveBack(nextColour);
        return;
    }
    MP::BindVolume(effect, "PREVIOUSVOXELBUFFER", m_voxelVolume);
    MP::BindVolume(effect, "PREVIOUSVOXELCOLOURBUFFER", m_voxelColourVolume);
    // Blending needs both old volumes. On the first update the flag is 0, which tells the shader
    // that there is no history.
    MP::SetUInt(effect, "HASPREVIOUSVOXELBUFFER", m_voxelVolume && m_voxelColourVolume ? 1u : 0u);
    MP::BindVolume(effect, "RWVOXELBUFFER", next);
    MP::BindVolume(effect, "RWVOXELCOLOURBUFFER", nextColour);
    if (!MP::Run(context, effect, "UpdateVoxelBuffer", CloneSetRendering::Groups(x, 4), CloneSetRendering::Groups(y, 4),
                 CloneSetRendering::Groups(z, 4))) {
        // When the pass did not run, nothing has written the new volumes; zeros replace their
        // undefined contents before they become the current state.
        next->ClearUnorderedAccessViewFloat(0.0f);
        nextColour->ClearUnorderedAccessViewFloat(0.0f);
    }
    UnbindProceduralVolumes(
            effect, {"PREVIOUSVOXELBUFFER", "PREVIOUSVOXELCOLOURBUFFER", "RWVOXELBUFFER", "RWVOXELCOLOURBUFFER"});
    // The old pair may go only now, after the pass has read it and it is off the effect.
    ReleaseVolumes();
    m_voxelVolume = next;
    m_voxelColourVolume = nextColour;
}

void CloneToProceduralsNode::GenerateClones(RenderContext* context, RenderManager* manager, const ClonerRenderJob& job)
{
    if (!context) return;
    // Copied before BeginGeneration can touch the context, because FinishGeneration needs the
    // instances of the enclosing cloner.
    const CloneInstanceContext saved = context->m_cloneInstances;
    std::vector<Scenegraph::BaseNode*> children;
    const uint32_t n =
            BeginGeneration(context, job, children, kCloneToProceduralsSource, "procedural cloner without children");
    // Without a render layer the grid keeps the values it had.
    if (manager && manager->GetRenderLayerCount() > 0) SetGridParameters(context);
    BaseShader* effect = m_generator.GetShader();
    if (!effect) {
        context->m_cloneInstances.Reset();
        return;
    }
    GpuMarker marker("CloneToProceduralsGenerateClones");
    const uint32_t x = GetVoxelsX(), y = GetVoxelsY(), z = GetVoxelsZ();
    // At 256 cells per axis this is 16777216, 64 times kMaxClones, so a dense shape can cover more
    // cells than there are records.
    const uint64_t total = uint64_t(x) * y * z;
    if (total == 0)
        TESS_LOG(Core::LogLevel::Error, kCloneToProceduralsSource, "numClonesMax")
                << "procedural cloner without voxels";

    OC::BindUInt(effect, "ROTATIONAFFECTSCLONES", m_rotationAffectsClones ? 1u : 0u);
    OC::BindUInt(effect, "SCALEAFFECTSCLONES", m_scaleAffectsClones ? 1u : 0u);
    MP::SetFloat3(effect, "VOXELRESOLUTION", float(x), float(y), float(z));
    // Skipped for an empty grid, where it would divide by zero.
    if (total > 0) MP::SetFloat3(effect, "INVVOXELRESOLUTION", 1.0f / float(x), 1.0f / float(y), 1.0f / float(z));
    const float dt = context->m_deltaTime;
    OC::BindFloat(effect, "ROTATIONADAPTIONRATE", CloneToVoxelsNode::AdaptionRate(m_rotationStiffness.GetValue(), dt));
    OC::BindFloat(effect, "SCALEADAPTIONRATE", CloneToVoxelsNode::AdaptionRate(m_scaleStiffness.GetValue(), dt));
    OC::BindFloat(effect, "CLONESCALE", std::max(m_cloneScale.GetValue(), 0.0f));
    // Later invocations of the frame start at a higher record and reuse the volumes. Updating for
    // them too would advance the smoothing several times a frame.
    if (job.m_firstRecord == 0 && total > 0) UpdateVoxels(context, x, y, z);

    D3D11::StructuredBuffer* instances = CloneSetRendering::BorrowRecords(kMaxClones, true);
    D3D11::StructuredBuffer* count = OC::Borrow(4, 4);
    // If a buffer or volume is missing, no clones are generated, but whatever was borrowed is
    // still given back below.
    if (instances && count && m_voxelVolume && m_voxelColourVolume) {
        Core::Matrix44 identity;
        identity.SetIdentity();
        SetProceduralMatrix(effect, "CHILDCLONERTRANSFORM", identity);
        MP::BindVolume(effect, "VOXELBUFFER", m_voxelVolume);
        MP::BindVolume(effect, "VOXELCOLOURBUFFER", m_voxelColourVolume);
        // A borrowed buffer may still hold the count of an earlier use, and appends would continue
        // from there.
        instances->ResetCounter();
        OC::Bind(effect, "RWCLONEINSTANCEBUFFER", instances);
        MP::Run(context, effect, "GenerateVoxelClones", CloneSetRendering::Groups(x, 4),
                CloneSetRendering::Groups(y, 4), CloneSetRendering::Groups(z, 4));
        OC::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
        UnbindProceduralVolumes(effect, {"VOXELBUFFER", "VOXELCOLOURBUFFER"});
        // The append counter keeps rising past the end of the buffer: 300000 covered cells give a
        // count of 300000, though only 262144 records exist.
        instances->CopyCountTo(count);
        // More covered cells than slots: the count names only the records
        // the buffer holds.
        OC::BindUInt(effect, "CLONECOUNT", kMaxClones);
        OC::Bind(effect, "RWCLONECOUNTBUFFER", count);
        MP::Run(context, effect, "ClampCloneCount", 1, 1, 1);
        OC::Bind(effect, "RWCLONECOUNTBUFFER", nullptr);
        // Must follow the clamp, since it works from the count buffer. The start time is scaled by
        // 0.01 to the context's time unit.
        CloneSetRendering::FinishGeneration(*this, m_effectors, context, manager, m_helpers, job, saved, total > 0, n,
                                            m_spawnMode, instances, count, job.m_world, float(m_startTime) * 0.01f);
    }
    OC::GiveBack(instances);
    OC::GiveBack(count);
    // Leaves no instances of this generation in the context; RenderChildren restores its own saved
    // copy separately.
    context->m_cloneInstances.Reset();
}

} // namespace Tessarine::Fwd
