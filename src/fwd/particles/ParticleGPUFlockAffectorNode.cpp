/*
 * Steers a GPU particle system as a flock. ApplyAffector sorts the particles into a uniform grid
 * with a chain of compute passes, has BuildFlockGoals and BuildObstacles fill one record per
 * particle slot, and then runs the pass that updates velocities from all of these. The passes talk
 * through buffers bound by semantic on one effect, kept in m_effect, so they must run in the order
 * given. Working buffers are borrowed for a single update, while the goal buffer is held in
 * m_goals and offered to the next update as input. BindFlockParameters has to run before the goals
 * are built, because it also advances the Kinect fade that weighs them.
 */
#include "fwd/particles/ParticleGPUFlockAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/objects/DistanceFieldCache.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectNode.h"
#include "fwd/particles/ParticleAffectorGridPasses.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUSPHAffectorNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/devices/KinectSkeletonNode.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUFlockAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUFlockAffectorNode", kParticleGPUFlockAffectorNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
namespace Grid = ParticleAffectorGrid;

// Shared by the nodes of this class; each takes its reference in GetEffect and returns it in the
// destructor.
BaseShader* g_flockEffect = nullptr;
constexpr float kFlockPi = 3.14159265358979f;
// Sides of an obstacle's distance volume, and the fewest surface samples
// the goal objects' mesh data carries.
constexpr int32_t kObstacleVolumeSide = 64;
// A floor under the particle count: 1000 particles still ask for 16384 samples, while 50000 ask
// for 50000.
constexpr uint32_t kMinMeshGoalSamples = 16384;

// An effect that lacks the semantic is passed over, so a custom shader need not declare every
// matrix.
void BindFlockMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& m)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(m);
}

} // namespace

ParticleGPUFlockAffectorNode::ParticleGPUFlockAffectorNode()
{
    m_flockGoalNodes.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_gridTransformNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    m_obstacleNodes.AddAcceptedType(ObjectNode::kTypeId);
    m_kinectSkeleton.AddAcceptedType(Scenegraph::KinectSkeletonNode::kTypeId);
    Scenegraph::DeclareParameters(*this, kParticleGPUFlockAffectorNodeParameters);
}

ParticleGPUFlockAffectorNode::~ParticleGPUFlockAffectorNode()
{
    // Gives back the held goal buffer, the one borrowed buffer that outlives an update.
    ReleaseFrameResources();
    m_meshGoalState.Release();
    ReleaseShared(m_classEffect, g_flockEffect);
}

int32_t ParticleGPUFlockAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    for (Scenegraph::NodeInput* input : {&m_flockGoalNodes, &m_gridTransformNode, &m_obstacleNodes, &m_kinectSkeleton})
        out.PushBack(input);
    // The 4 must match the list above, as the caller gets the total including the base class's
    // inputs.
    return 4 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

// Uses the SPH affector's rule, so both affectors accept the same grid sizes.
int32_t ParticleGPUFlockAffectorNode::RoundGridResolution(int32_t resolution)
{
    return ParticleGPUSPHAffectorNode::RoundGridResolution(resolution);
}

void ParticleGPUFlockAffectorNode::ReleaseFrameResources()
{
    // Also called from ApplyAffector, both when the particle count changes and when new goals
    // replace the old.
    OC::GiveBack(m_goals);
    m_goals = nullptr;
}

BaseShader* ParticleGPUFlockAffectorNode::GetEffect()
{
    // The node's own shader comes first. The shared effect is taken only when needed, and a null
    // result is tried again on the next call.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect =
            TakeShared(g_flockEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

// Moves the fade by the time step and so must run once per update. With one skeleton linked,
// motion above the threshold raises it by 0.5 a second, taking 2 s from 0 to 1, and otherwise it
// falls by 10 a second, gone in 0.1 s. Links that are empty or of another type do not count.
float ParticleGPUFlockAffectorNode::UpdateKinectFactor(float step)
{
    bool linked = false;
    for (uint32_t i = 0; i < m_kinectSkeleton.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_kinectSkeleton.GetNode(i);
        if (!node || !node->IsKindOf(Scenegraph::KinectSkeletonNode::kTypeId)) continue;
        linked = true;
        if (m_kinectMotionThreshold.GetValue() > 1.0f) m_kinectFade += 0.5f * step;
        else m_kinectFade -= 10.0f * step;
        m_kinectFade = std::clamp(m_kinectFade, 0.0f, 1.0f);
    }
    m_kinectLinked = linked;
    // Without a skeleton the factor is 1, so mesh seeking runs at full strength. With one it never
    // quite reaches 0, stopping at 0.0001.
    m_kinectFactor = linked ? std::max(m_kinectFade, 1e-4f) : 1.0f;
    return m_kinectFactor;
}

// Turns an angle into a cosine, which can be compared with a dot product of unit vectors: 60
// degrees gives 0.5, 90 gives 0 and 180 gives -1. A wider angle gives a smaller value.
float ParticleGPUFlockAffectorNode::VisibilityCosineOf(float degrees) { return std::cos(degrees * kFlockPi / 180.0f); }

// The reciprocal of the distance, so 4 gives 0.25. Distances below 0.001, zero and negatives
// included, all give 1000 instead of dividing by zero.
float ParticleGPUFlockAffectorNode::SlowdownScaleOf(float distance) { return 1.0f / std::max(distance, 0.001f); }

// Expects m_effect to be set and the context to hold this update's time step. Calling it twice in
// an update would advance the Kinect fade twice.
void ParticleGPUFlockAffectorNode::BindFlockParameters(RenderContext* context)
{
    BaseShader* effect = m_effect;
    const float cellSize = m_cellSize.GetValue();
    effect->SetFloat("CELLSIZE", cellSize);
    // A cell size of 0 is passed on with an inverse of 0 rather than infinity.
    effect->SetFloat("INVCELLSIZE", cellSize != 0.0f ? 1.0f / cellSize : 0.0f);
    effect->SetFloat("MESHGOALSEEKING", m_meshGoalSeeking.GetValue() * UpdateKinectFactor(context->m_deltaTime));
    FeedParameters(effect, *this, kParticleGPUFlockAffectorNodeParameters);
    // Degrees per second become radians for this step: a limit of 180 at 1/60 s is 3 degrees,
    // about 0.052.
    effect->SetFloat("ROTATIONANGLELIMIT", m_rotationLimit.GetValue() * context->m_deltaTime * kFlockPi / 180.0f);
    const float maxSpeed = m_maxSpeed.GetValue();
    effect->SetFloat("MAXSPEED", maxSpeed);
    // The lower limit gives way to the upper one, so the shader never gets a reversed range: a
    // minimum of 5 with a maximum of 3 is sent as 3.
    effect->SetFloat("MINSPEED", std::min(m_minSpeed.GetValue(), maxSpeed));
    OC::BindUInt(effect, "IS2D", m_2D ? 1u : 0u);
    const float n = float(m_gridResolution);
    Grid::SetVector(effect, "GRIDSIZE", n, n, n);
    Grid::SetVector(effect, "INVGRIDSIZE", 1.0f / n, 1.0f / n, 1.0f / n);
    for (const char* semantic : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(effect, semantic, m_gridResolution);
    Scenegraph::BaseNode* grid = m_gridTransformNode.GetNumLinks() > 0 ? m_gridTransformNode.GetNode(0) : nullptr;
    // The grid sits on the first linked transform, or on this node when the link is empty.
    const Core::Matrix44 gridToWorld = grid ? grid->m_worldMatrix : m_worldMatrix;
    BindFlockMatrix(effect, "GRIDTOWORLDTRANSFORM", gridToWorld);
    BindFlockMatrix(effect, "WORLDTOGRIDTRANSFORM", Core::MatrixInverse(nullptr, gridToWorld));
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
}

// Gathers the linked goal objects into one mesh data record and sets their transforms relative to
// the given world matrix. Null means there is no mesh to seek: no buffers, no record, or a record
// without a vertex buffer.
ParticleGPUMeshData* ParticleGPUFlockAffectorNode::PrepareMeshGoal(RenderContext* context,
                                                                  ParticleGPUBufferSet* buffers,
                                                                  const Core::Matrix44& world)
{
    if (!buffers) return nullptr;
    ParticleGPUEmitterObject objects[ParticleGPUMeshData::kMaxObjects];
    const uint32_t count = CollectEmitterObjects(objects, ParticleGPUMeshData::kMaxObjects, m_flockGoalNodes);
    ParticleGPUMeshData* data = ParticleGPUMeshDataCache::Acquire(
            objects, count, m_meshDataKey, std::max(buffers->m_particleCount, kMinMeshGoalSamples));
    if (!data || !data->GetVertexBuffer()) return nullptr;
    if (m_meshGoalState.Create())
        data->UpdateTransforms(m_meshGoalState, context, Core::MatrixInverse(nullptr, world), objects, count);
    return data;
}

// Returns a borrowed buffer that the caller must give back, or null if none could be had. Its
// records start cleared, so with no usable goal the result is a buffer of zeros, not null. It uses
// m_effect without a check, so ApplyAffector must have set it.
D3D11::StructuredBuffer* ParticleGPUFlockAffectorNode::BuildFlockGoals(RenderContext* context,
                                                                      ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = m_effect;
    const uint32_t capacity = buffers->m_particleCount;
    // Rounds up, so a last partial group of particles is still processed.
    const uint32_t groups = (capacity + kGroupSize - 1) / kGroupSize;
    // The goals of the previous update are bound for reading while the new ones go to a separate
    // buffer. This is why m_goals is replaced only after the velocity pass.
    OC::Bind(effect, "FLOCKGOALBUFFER", m_goals);
    OC::BindUInt(effect, "FLOCKGOALALLOCATIONMODE", m_goalAllocationMode);
    float goals[kMaxPointGoals][4] = {};
    uint32_t count = 0;
    D3D11::StructuredBuffer* next = Grid::BorrowCleared(capacity, 16, 0);
    if (!next) return nullptr;
    OC::Bind(effect, "RWFLOCKGOALBUFFER", next);
    const Core::Matrix44 toLocal = Core::MatrixInverse(nullptr, m_worldMatrix);
    bool surface = false, meshTried = false;
    for (uint32_t i = 0; i < m_flockGoalNodes.GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = m_flockGoalNodes.GetNode(i);
        if (!node) continue;
        if (node->IsKindOf(ObjectNode::kTypeId)) {
            // One mesh data record holds every goal object: its samples
            // are written once, at the first object link.
            if (meshTried) continue;
            meshTried = true;
            ParticleGPUMeshData* data = PrepareMeshGoal(context, buffers, m_worldMatrix);
            D3D11::StructuredBuffer *vertices = nullptr, *normals = nullptr;
            if (data && data->GetTriangleBuffer() && OC::HasTechnique(effect, "CalculateMeshFlockGoals") &&
                data->GenerateVertexPositions(vertices, normals, context, effect)) {
                OC::Bind(effect, "MESHVERTEXBUFFER", data->GetVertexBuffer());
                OC::Bind(effect, "MESHTRIANGLEBUFFER", data->GetTriangleBuffer());
                OC::Bind(effect, "VERTEXBUFFER", vertices);
                OC::Bind(effect, "NORMALBUFFER", normals);
                // The surface points are made in world space.
                BindFlockMatrix(effect, "WORLDTOAFFECTORTRANSFORM", toLocal);
                OC::Bind(effect, "RWFLOCKGOALBUFFER", next);
                // Remembers whether surface goals were really written, which decides the weight of
                // the point goals below.
                surface = Grid::Run(effect, context, "CalculateMeshFlockGoals", groups);
                for (const char* semantic : {"MESHVERTEXBUFFER", "MESHTRIANGLEBUFFER", "VERTEXBUFFER", "NORMALBUFFER"})
                    OC::Bind(effect, semantic, nullptr);
            }
            // Reached even when no vertices were generated; both pointers are then still null.
            OC::GiveBack(vertices);
            OC::GiveBack(normals);
            continue;
        }
        // Point goals past the array's size are dropped, while later object links are still looked
        // at.
        if (count >= kMaxPointGoals) continue;
        // Takes the node's position from the fourth matrix row and moves it into this affector's
        // space, with row vectors. A node at x = 5 and an unrotated affector at x = 2 give a local
        // x of 3.
        const Core::Matrix44& w = node->m_worldMatrix;
        for (int c = 0; c < 3; ++c)
            goals[count][c] = w.m[3][0] * toLocal.m[0][c] + w.m[3][1] * toLocal.m[1][c] +
                              w.m[3][2] * toLocal.m[2][c] + toLocal.m[3][c];
        goals[count][3] = 1.0f;
        ++count;
    }
    if (count > 0 && effect->GetTechnique("CalculateFlockGoals")) {
        // Point goals give way to surface goals: wholly without a Kinect
        // link, as the link's fade rises with one.
        const float share = !surface ? 1.0f : m_kinectLinked ? 1.0f - m_kinectFade : 0.0f;
        // The weight replaces the 1 stored earlier. With no surface goals the share is 1. With
        // them and a skeleton at fade 0.25 it is 0.75, and with them but no skeleton it is 0.
        for (uint32_t i = 0; i < count; ++i) goals[i][3] = kPointGoalWeight * share;
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("FLOCKGOALPOSITIONS"))
            p->SetFloat4Array(&goals[0][0], count);
        OC::BindUInt(effect, "NUMFLOCKGOALPOSTIIONS", count);
        OC::Bind(effect, "RWFLOCKGOALBUFFER", next);
        // Runs after the surface pass on the same buffer, so it adds to or overrides goals that
        // are already there.
        Grid::Run(effect, context, "CalculateFlockGoals", groups);
    }
    OC::Bind(effect, "RWFLOCKGOALBUFFER", nullptr);
    return next;
}

// Returns a borrowed buffer for the caller to give back. Only the first obstacle link is used. If
// it is no object, has no layer or the effect lacks the technique, the cleared buffer is returned,
// so the velocity pass still has something to read.
D3D11::StructuredBuffer* ParticleGPUFlockAffectorNode::BuildObstacles(RenderContext* context,
                                                                     ParticleGPUBufferSet* buffers)
{
    // Falls back to GetEffect so that it also works before ApplyAffector has set m_effect.
    BaseShader* effect = m_effect ? m_effect : GetEffect();
    if (!effect || !context || !buffers || !buffers->HasParticleBuffers()) return nullptr;
    const uint32_t capacity = buffers->m_particleCount;
    D3D11::StructuredBuffer* obstacles = Grid::BorrowCleared(capacity, 16, 0);
    if (!obstacles) return nullptr;
    Scenegraph::BaseNode* first = m_obstacleNodes.GetNumLinks() > 0 ? m_obstacleNodes.GetNode(0) : nullptr;
    ObjectLayer* layer =
            first && first->IsKindOf(ObjectNode::kTypeId) ? static_cast<ObjectNode*>(first)->GetCurrentLayer() : nullptr;
    if (!layer || !OC::HasTechnique(effect, "CalculateMeshObstacle")) return obstacles;
    ObjectSDF* sdf = ObjectSDFCache::GetOrCreate(layer, kObstacleVolumeSide, kObstacleVolumeSide, kObstacleVolumeSide);
    if (sdf) MeasureObstacle(context, buffers, *sdf, first->m_worldMatrix, obstacles);
    return obstacles;
}

// Runs one pass that samples the object's distance volume at the particles' positions. It writes
// into the caller's buffer, does not take it over, and leaves it as it was if an input is missing.
void ParticleGPUFlockAffectorNode::MeasureObstacle(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                   const ObjectSDF& sdf, const Core::Matrix44& objectWorld,
                                                   D3D11::StructuredBuffer* obstacles)
{
    BaseShader* effect = m_effect ? m_effect : GetEffect();
    if (!effect || !context || !buffers || !obstacles || !sdf.GetDistanceVolume()) return;
    // "World" here is the particle system's space, where the positions are.
    const Core::Matrix44 sdfToObject = Core::MatrixInverse(nullptr, sdf.GetTransform());
    // Read from left to right: distance volume to object, object to world, world to particle
    // system. The inverse is bound as well, to take a particle's position into the volume.
    const Core::Matrix44 sdfToSystem =
            sdfToObject * objectWorld * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    BindFlockMatrix(effect, "SDFTOOBJECTTRANSFORM", sdfToObject);
    BindFlockMatrix(effect, "OBJECTTOSDFTRANSFORM", sdf.GetTransform());
    BindFlockMatrix(effect, "SDFTOWORLDTRANSFORM", sdfToSystem);
    BindFlockMatrix(effect, "WORLDTOSDFTRANSFORM", Core::MatrixInverse(nullptr, sdfToSystem));
    D3D11::ShaderParam* texture = effect->GetVariableBySemantic("SDFTEXTURE");
    if (texture) texture->SetVolumeTexture(sdf.GetDistanceVolume());
    OC::Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(effect, "RWOBSTACLEBUFFER", obstacles);
    Grid::Run(effect, context, "CalculateMeshObstacle", (buffers->m_particleCount + kGroupSize - 1) / kGroupSize);
    OC::Bind(effect, "RWOBSTACLEBUFFER", nullptr);
    if (texture) texture->SetVolumeTexture(nullptr);
}

// Does nothing for an empty system, and otherwise leaves the particles' velocities alone if one of
// the grid buffers cannot be borrowed.
void ParticleGPUFlockAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    m_effect = GetEffect();
    if (!m_effect || !context || !buffers || !buffers->HasParticleBuffers() || buffers->m_particleCount == 0) return;
    const uint32_t capacity = buffers->m_particleCount;
    // Goals are stored per particle slot, so a buffer made for another particle count no longer
    // lines up and is dropped.
    if (m_goals && m_goals->GetElementCount() != capacity) ReleaseFrameResources();
    const SavedTime saved(*context);
    context->m_world = m_localMatrix;
    context->UpdateWorldProducts();
    m_falloffWeightsValid = false;
    BaseShader* effect = m_effect;
    BindParticleBuffers(buffers, effect);
    // The step of this update, as the kernel affectors take it.
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    BindFlockParameters(context);
    const uint32_t n = uint32_t(m_gridResolution), cells = n * n * n;
    // Particle passes run in groups along the slots, cell passes in blocks of 4 cells a side: n =
    // 32 gives 32768 cells and 8 groups per axis. Below 4 there is still one group.
    const uint32_t groups = (capacity + kGroupSize - 1) / kGroupSize, cellGroups = std::max(n / 4, 1u);
    D3D11::StructuredBuffer* counts = Grid::BorrowCleared(cells, 4, 0);
    D3D11::StructuredBuffer* offsets = Grid::BorrowCleared(cells, 4, 0);
    // Filled with 0xFFFFFFFF rather than 0, because 0 is the index of a real particle.
    D3D11::StructuredBuffer* indices = Grid::BorrowCleared(capacity, 4, 0xFFFFFFFFu);
    D3D11::StructuredBuffer* counter = Grid::BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer *goals = nullptr, *obstacles = nullptr;
    if (counts && offsets && indices && counter) {
        OC::Bind(effect, "RWCELLCOUNTBUFFER", counts);
        Grid::Run(effect, context, "GenerateCellCounts", groups);
        OC::Bind(effect, "RWCELLCOUNTBUFFER", counts);
        OC::Bind(effect, "RWCELLOFFSETBUFFER", offsets);
        OC::Bind(effect, "RWCOUNTERBUFFER", counter);
        // Needs the finished counts, as it works out where each cell's entries begin in the index
        // buffer.
        Grid::Run(effect, context, "GenerateCellOffsets", cellGroups, cellGroups, cellGroups);
        OC::Bind(effect, "RWCELLOFFSETBUFFER", nullptr);
        OC::Bind(effect, "RWCOUNTERBUFFER", nullptr);
        // The counts have served the offsets and are cleared so that FillCells can count again
        // from zero. Clearing any earlier would lose the input of the offsets pass; not clearing
        // would start the second count at the old totals.
        counts->ClearUnorderedAccessView(0);
        OC::Bind(effect, "CELLOFFSETBUFFER", offsets);
        OC::Bind(effect, "RWCELLCOUNTBUFFER", counts);
        OC::Bind(effect, "RWCELLINDEXBUFFER", indices);
        Grid::Run(effect, context, "FillCells", groups);
        OC::Bind(effect, "RWCELLCOUNTBUFFER", nullptr);
        // Changes from write to read binding, which D3D11 does not allow at the same time for one
        // resource.
        OC::Bind(effect, "CELLCOUNTBUFFER", counts);
        // Parallel filling leaves the order within a cell to chance. Sorting makes it repeatable,
        // at the cost of another pass, so it is done only on request.
        if (buffers->m_deterministic) {
            OC::Bind(effect, "RWCELLINDEXBUFFER", indices);
            Grid::Run(effect, context, "SortIndices", cellGroups, cellGroups, cellGroups);
        }
        OC::Bind(effect, "RWCELLINDEXBUFFER", nullptr);
        OC::Bind(effect, "CELLINDEXBUFFER", indices);
        goals = BuildFlockGoals(context, buffers);
        OC::Bind(effect, "FLOCKGOALBUFFER", goals);
        obstacles = BuildObstacles(context, buffers);
        OC::Bind(effect, "OBSTACLEBUFFER", obstacles);
        OC::Bind(effect, "MOTIONBUFFER", buffers->m_motion);
        OC::Bind(effect, "RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity);
        // Missing obstacles do not stop this pass, but missing goals or motion do.
        if (goals && buffers->m_motion) Grid::Run(effect, context, "UpdateVelocities", groups);
    }
    for (const char* semantic :
         {"CELLCOUNTBUFFER", "CELLOFFSETBUFFER", "CELLINDEXBUFFER", "FLOCKGOALBUFFER", "OBSTACLEBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    // The goal buffer is left out of this list because it stays in use after the update. Entries
    // can be null when a borrow failed.
    for (D3D11::StructuredBuffer* b : {counts, offsets, indices, counter, obstacles}) OC::GiveBack(b);
    // The old goals were input to this update and can go back now. If no new ones were made, the
    // old stay for the next update.
    if (goals) {
        ReleaseFrameResources();
        m_goals = goals;
    }
}

} // namespace Tessarine::Fwd
