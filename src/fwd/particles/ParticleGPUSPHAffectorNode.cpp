/*
 * Simulates forces between particles with compute passes over a uniform grid. ApplyAffector binds
 * the buffers and parameters, then picks a path by mode: the cell grid path builds a count pyramid
 * and updates velocities from it, while the neighbour path collects a neighbour list per particle
 * and then either computes forces or runs an iterative position solver. The passes hand results on
 * through buffers bound to the one effect in m_effect, so the order of binds and runs matters: a
 * buffer is unbound as writable before a later pass reads it. Working buffers are borrowed per
 * update and given back, save for a neighbour list kept on request.
 */
#include "fwd/particles/ParticleGPUSPHAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/GPUTimer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particles/ParticleAffectorGridPasses.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <initializer_list>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUSPHAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUSPHAffectorNode", kParticleGPUSPHAffectorNodeParameters);

} // namespace

namespace {

namespace OC = ObjectCompute;
namespace Grid = ParticleAffectorGrid;

BaseShader* g_sphEffect = nullptr;
// Fill value for index and neighbour slots before a pass writes them. Zero would not do, because
// it is also the index of a particle.
constexpr uint32_t kEmpty = 0xFFFFFFFFu;
// Pyramid passes fold their cells into rows of this many groups.
constexpr uint32_t kPyramidRowGroups = 4096;

// Rounds up so that a partly filled last group still runs: a count of kGroupSize gives 1 group,
// kGroupSize + 1 gives 2, and 0 gives 0.
uint32_t SPHGroups(uint32_t count)
{
    return (count + ParticleGPUAffectorNode::kGroupSize - 1) / ParticleGPUAffectorNode::kGroupSize;
}

bool SPHHasTechnique(BaseShader* effect, const char* technique) { return effect->GetTechnique(technique) != nullptr; }

// Scope guard for a GPU timer section: the section lasts as long as the object, so the braces
// around it in the paths below set what is timed. Without a device or a timer it does nothing.
struct SPHSection {
    explicit SPHSection(const char* name, void* owner)
    {
        D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
        m_timer = device ? device->GetGPUTimer() : nullptr;
        if (m_timer) m_timer->BeginSection(name, owner);
    }
    ~SPHSection()
    {
        if (m_timer) m_timer->EndSection();
    }
    // Looked up once, so that EndSection goes to the same timer that BeginSection went to; null
    // when there is none.
    D3D11::GPUTimer* m_timer;
};

} // namespace

ParticleGPUSPHAffectorNode::ParticleGPUSPHAffectorNode()
{
    m_gridTransformNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kParticleGPUSPHAffectorNodeParameters);
}

ParticleGPUSPHAffectorNode::~ParticleGPUSPHAffectorNode()
{
    // Called for its side effect, which is to give back a neighbour list still held from the last
    // update.
    SetKeepNeighbourLists(false);
    ReleaseShared(m_classEffect, g_sphEffect);
}

int32_t ParticleGPUSPHAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_gridTransformNode);
    return 1 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

// Drops the list held now whichever value is passed, so even true leaves none until the next run
// of the neighbour path stores a fresh one.
void ParticleGPUSPHAffectorNode::SetKeepNeighbourLists(bool keep)
{
    m_keepNeighbours = keep;
    OC::GiveBack(m_keptNeighbours);
    m_keptNeighbours = nullptr;
}

bool ParticleGPUSPHAffectorNode::RunsInStage(int32_t stage)
{
    // The inter-particle force mode writes to the affector velocity buffer and runs in stage 1;
    // the other modes change velocities or positions directly and run in stage 2.
    return m_mode == kModeInterParticleForce ? stage == 1 : stage == 2;
}

// Rounds down to a power of two within 32 to 256: 100 gives 64, 20 gives 32 and 1000 gives 256.
// The pyramid in RunCellGridPath halves the edge level by level down to 1, which needs such a
// size.
int32_t ParticleGPUSPHAffectorNode::RoundGridResolution(int32_t resolution)
{
    int32_t n = 32;
    while (n < 256 && n * 2 <= resolution) n *= 2;
    return n;
}

BaseShader* ParticleGPUSPHAffectorNode::GetEffect()
{
    // A replacement shader wins and is not released by this node. The class effect is created only
    // when first needed, and its reference is dropped in the destructor.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect =
            TakeShared(g_sphEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

void ParticleGPUSPHAffectorNode::ApplyCollision(RenderContext*, ParticleGPUBufferSet*)
{
    // Only resolves the effect; the simulation runs from ApplyAffector.
    GetEffect();
}

Core::Matrix44 ParticleGPUSPHAffectorNode::GetGridToWorldTransform() const
{
    Core::Matrix44 s;
    // Maps grid coordinates 0 to 1 onto -1 to 1 on each axis: 0 goes to -1, 0.5 to 0 and 1 to 1.
    s.m[0][0] = s.m[1][1] = s.m[2][2] = 2.0f;
    s.m[3][0] = s.m[3][1] = s.m[3][2] = -1.0f;
    Scenegraph::BaseNode* grid = m_gridTransformNode.GetNumLinks() > 0 ? m_gridTransformNode.GetNode(0) : nullptr;
    // The scale comes first in the product, so a linked node moves, turns and sizes the -1 to 1
    // cube. Without a link that cube stands in the world as it is.
    return grid ? s * grid->m_worldMatrix : s;
}

void ParticleGPUSPHAffectorNode::BindSimulationParameters(RenderContext* context)
{
    BaseShader* effect = m_effect;
    // Both floors keep the divisions below away from zero. A cell size of 0.1 with an area scale
    // of 2 gives h = 0.05 and an inverse of 20.
    const float areaScale = std::max(m_areaScale.GetValue(), 1e-5f);
    const float h = std::max(m_cellSize.GetValue(), 1e-5f) / areaScale;
    effect->SetFloat("CELLSIZE", h);
    effect->SetFloat("INVCELLSIZE", 1.0f / h);
    // The derived values below are written after the table's raw ones, so where both name the same
    // semantic the derived one stands.
    FeedParameters(effect, *this, kParticleGPUSPHAffectorNodeParameters);
    // Negated, so a positive gravity pulls towards negative y.
    Grid::SetVector(effect, "GRAVITY", 0.0f, -m_gravity.GetValue(), 0.0f);
    // Scaled by the step, which makes the setting a rate over time: 0.5 with a step of 0.02 gives
    // 0.01.
    effect->SetFloat("DAMPENING", m_dampening.GetValue() * context->m_deltaTime);
    // The kernels divide by it.
    effect->SetFloat("AREASCALE", 1.0f / areaScale);
    const float n = float(m_gridResolution);
    Grid::SetVector(effect, "GRIDSIZE", n, n, n);
    Grid::SetVector(effect, "INVGRIDSIZE", 1.0f / n, 1.0f / n, 1.0f / n);
    for (const char* semantic : {"GRIDWIDTH", "GRIDHEIGHT", "GRIDDEPTH"}) OC::BindUInt(effect, semantic, m_gridResolution);
    const Core::Matrix44 gridToWorld = GetGridToWorldTransform();
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDTOWORLDTRANSFORM")) p->SetMatrix(gridToWorld);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("WORLDTOGRIDTRANSFORM"))
        p->SetMatrix(Core::MatrixInverse(nullptr, gridToWorld));
    // The weight scales all four life coefficients alike, so a weight of 0 turns the life effect
    // off.
    const float weight = m_weight.GetValue();
    const float coeffs[4] = {m_lifeEffectCoeffs[0] * weight, m_lifeEffectCoeffs[1] * weight,
                             m_lifeEffectCoeffs[2] * weight, m_lifeEffectCoeffs[3] * weight};
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(coeffs);
    // In 2D the z factor is 0, which takes the z part out of whatever velocity the shader scales
    // by it.
    Grid::SetVector(effect, "VELOCITYSCALEVECTOR", 1.0f, 1.0f, m_2D ? 0.0f : 1.0f);
}

void ParticleGPUSPHAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    // Stored first because the helpers below read m_effect and do not resolve the effect again.
    m_effect = GetEffect();
    if (!m_effect || !context || !buffers || !buffers->HasParticleBuffers() || buffers->m_particleCount == 0) return;
    // Gives back the previous update's list before a new one is stored, while passing the flag
    // unchanged. An update that returns above leaves the old list in place.
    if (m_keptNeighbours) SetKeepNeighbourLists(m_keepNeighbours);
    const SavedTime saved(*context);
    // The world becomes the node's local matrix, and the products derived from it must be
    // refreshed before anything is bound from them.
    context->m_world = m_localMatrix;
    context->UpdateWorldProducts();
    m_falloffWeightsValid = false;
    BindParticleBuffers(buffers, m_effect);
    // The step of this update, as the other affectors take it.
    m_effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    // The passes read the system's positions and velocities; a buffer that
    // is bound writable at the same time reads back empty here, so the
    // writable views are bound only by the passes that write them.
    OC::Bind(m_effect, "RWPOSITIONLIFEBUFFER", nullptr);
    OC::Bind(m_effect, "RWVELOCITYTIMEBUFFER", nullptr);
    BindSimulationParameters(context);
    // Only these two modes need neighbour lists; any other value takes the cell grid path.
    if (m_mode == kModePositionBased || m_mode == kModeInterParticleForce)
        RunNeighbourPath(context, buffers);
    else
        RunCellGridPath(context, buffers);
}

void ParticleGPUSPHAffectorNode::RunCellGridPath(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = m_effect;
    const uint32_t capacity = buffers->m_particleCount;
    const uint32_t n = uint32_t(m_gridResolution);
    const uint32_t groups = SPHGroups(capacity);
    // Level l of the pyramid holds (n >> l)^3 cells in Morton order, the
    // levels one after another from the full grid up to its single top.
    uint32_t levels = 0, total = 0, bases[16] = {};
    // For n = 32 this gives 6 levels with bases 0, 32768, 36864, 37376, 37440 and 37448, and a
    // total of 37449 cells. The loop ends because 1 / 2 is 0. An edge of 256 makes 9 levels, well
    // within the 16 bases.
    for (uint32_t edge = n; edge >= 1; edge /= 2) {
        bases[levels++] = total;
        total += edge * edge * edge;
    }
    D3D11::StructuredBuffer* counts = nullptr;
    D3D11::StructuredBuffer* offsets = nullptr;
    D3D11::StructuredBuffer* occupancy = nullptr;
    D3D11::StructuredBuffer* indices = nullptr;
    D3D11::StructuredBuffer* velocities = nullptr;
    {
        SPHSection section("GenerateCells", this);
        // Both buffers span the whole pyramid, not just the full grid, and start at zero so that
        // untouched cells count as empty.
        counts = Grid::BorrowCleared(total, 4, 0);
        offsets = Grid::BorrowCleared(total, 4, 0);
        if (counts && offsets) {
            OC::Bind(effect, "RWCELLCOUNTBUFFER", counts);
            Grid::Run(effect, context, "CountParticlesMorton", groups);
            // Goes from fine to coarse, as each level is made from the one before it. For n = 32
            // the first round fills the 4096 cells at base 32768 from the full grid at base 0.
            for (uint32_t l = 1; l < levels; ++l) {
                const uint32_t edge = n >> l, cells = edge * edge * edge;
                OC::BindUInt(effect, "PYRAMIDLEVELBASE", bases[l]);
                OC::BindUInt(effect, "PYRAMIDLEVELEDGE", edge);
                OC::BindUInt(effect, "PYRAMIDOTHERBASE", bases[l - 1]);
                OC::Bind(effect, "RWCELLCOUNTBUFFER", counts);
                Grid::Run(effect, context, "HistopyramidCountDown", SPHGroups(cells));
            }
            // Direct3D 11 does not let a buffer be readable and writable at once, so the writable
            // view goes before the readable one is bound.
            OC::Bind(effect, "RWCELLCOUNTBUFFER", nullptr);
            OC::Bind(effect, "CELLCOUNTBUFFER", counts);
            // The test comes before the decrement, so with 6 levels the body sees 4 down to 0. The
            // single top cell is left out: its offset is the 0 from the clear. Each level needs
            // the offsets of the coarser one, hence the downward order.
            for (uint32_t l = levels - 1; l-- > 0;) {
                // As an example of the row split, 10000 groups go out as 4096 by 3, with the last
                // row only partly needed.
                const uint32_t edge = n >> l, cells = edge * edge * edge, g = SPHGroups(cells);
                OC::BindUInt(effect, "PYRAMIDLEVELBASE", bases[l]);
                OC::BindUInt(effect, "PYRAMIDLEVELEDGE", edge);
                OC::BindUInt(effect, "PYRAMIDOTHERBASE", bases[l + 1]);
                OC::Bind(effect, "RWCELLOFFSETTEXTURE", offsets);
                // Rows of kPyramidRowGroups groups: the cell is the thread's x
                // plus its row times the row's cells.
                Grid::Run(effect, context, "HistopyramidCountUp", std::min(g, kPyramidRowGroups),
                       (g + kPyramidRowGroups - 1) / kPyramidRowGroups);
            }
            OC::Bind(effect, "RWCELLOFFSETTEXTURE", nullptr);
            OC::Bind(effect, "CELLOFFSETTEXTURE", offsets);
            // These cover the full grid and the particle slots only; the coarser levels have
            // served their purpose once the offsets exist.
            occupancy = Grid::BorrowCleared(n * n * n, 4, 0);
            indices = Grid::BorrowCleared(capacity, 4, kEmpty);
            if (occupancy && indices) {
                OC::Bind(effect, "RWCELLOCCUPYCOUNTBUFFER", occupancy);
                OC::Bind(effect, "RWCELLINDEXBUFFER", indices);
                Grid::Run(effect, context, "FillCellIndices", groups);
                OC::Bind(effect, "RWCELLOCCUPYCOUNTBUFFER", nullptr);
                OC::Bind(effect, "RWCELLINDEXBUFFER", nullptr);
                OC::Bind(effect, "CELLINDEXBUFFER", indices);
            }
        }
    }
    // If any borrow failed, the velocities stay as they were and only the clean-up below runs.
    if (counts && offsets && occupancy && indices) {
        SPHSection section("EvaluateSPH", this);
        // Sized by the buffer's own element count, not the particle count, so the copies cover it
        // whole. Copying first means that slots the kernel does not write keep their old velocity.
        velocities = OC::Borrow(buffers->m_velocityTime->GetElementCount(), 16);
        if (velocities) {
            // The kernel reads the old velocities and writes the copy; the
            // copy then goes back into the system's buffer.
            OC::Copy(velocities, buffers->m_velocityTime);
            OC::Bind(effect, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
            OC::Bind(effect, "RWVELOCITYTIMEBUFFER", velocities);
            Grid::Run(effect, context, "UpdateVelocities", groups);
            // The writable view is dropped before the buffer becomes the source of the copy back.
            OC::Bind(effect, "RWVELOCITYTIMEBUFFER", nullptr);
            OC::Copy(buffers->m_velocityTime, velocities);
        }
    }
    // The effect must not hold on to buffers that are about to go back for others to borrow.
    for (const char* semantic : {"CELLCOUNTBUFFER", "CELLOFFSETTEXTURE", "CELLINDEXBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    // Declared ahead of the blocks above so that this one list covers both success and an early
    // failure, where the later entries are still null.
    for (D3D11::StructuredBuffer* b : {counts, offsets, occupancy, indices, velocities}) OC::GiveBack(b);
}

void ParticleGPUSPHAffectorNode::RunNeighbourPath(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = m_effect;
    const uint32_t capacity = buffers->m_particleCount;
    const uint32_t n = uint32_t(m_gridResolution), cells = n * n * n;
    const uint32_t groups = SPHGroups(capacity);
    // Used twice: first for the particle totals per cell, then, once cleared, while the particles
    // are assigned to their cells.
    D3D11::StructuredBuffer* occupancy = Grid::BorrowCleared(cells, 4, 0);
    D3D11::StructuredBuffer* counter = Grid::BorrowCleared(4, 4, 0);
    D3D11::StructuredBuffer* counts = Grid::BorrowCleared(cells, 4, 0);
    D3D11::StructuredBuffer* offsets = Grid::BorrowCleared(cells, 4, 0);
    D3D11::StructuredBuffer* indices = Grid::BorrowCleared(capacity, 4, kEmpty);
    // Gives each particle kNeighbourSlots entries; the ones left at kEmpty hold no neighbour.
    D3D11::StructuredBuffer* neighbours = Grid::BorrowCleared(capacity * kNeighbourSlots, 4, kEmpty);
    if (occupancy && counter && counts && offsets && indices && neighbours) {
        {
            SPHSection section("AssignParticlesToCells", this);
            OC::Bind(effect, "RWCELLOCCUPYCOUNTBUFFER", occupancy);
            Grid::Run(effect, context, "CountParticlesInCells", groups);
            OC::Bind(effect, "RWCELLOCCUPYCOUNTBUFFER", occupancy);
            OC::Bind(effect, "RWCOUNTERBUFFER", counter);
            OC::Bind(effect, "RWCELLCOUNTBUFFER", counts);
            OC::Bind(effect, "RWCELLOFFSETTEXTURE", offsets);
            // A quarter of the edge per axis, so n = 64 runs 16 x 16 x 16 groups and each has 4 x
            // 4 x 4 cells to cover.
            const uint32_t g = std::max(n / 4, 1u);
            Grid::Run(effect, context, "GenerateCellOffsetsCounts", g, g, g);
            for (const char* semantic : {"RWCOUNTERBUFFER", "RWCELLCOUNTBUFFER", "RWCELLOFFSETTEXTURE"})
                OC::Bind(effect, semantic, nullptr);
            // The totals have been turned into counts and offsets by now. Without this clear the
            // assignment would start from full cells instead of empty ones.
            occupancy->ClearUnorderedAccessView(0);
            OC::Bind(effect, "CELLOFFSETTEXTURE", offsets);
            OC::Bind(effect, "RWCELLOCCUPYCOUNTBUFFER", occupancy);
            OC::Bind(effect, "RWCELLINDEXBUFFER", indices);
            Grid::Run(effect, context, "AssignParticlesToCells", groups);
            OC::Bind(effect, "RWCELLOCCUPYCOUNTBUFFER", nullptr);
            OC::Bind(effect, "RWCELLINDEXBUFFER", nullptr);
        }
        {
            SPHSection section("CollectNearestNeighbours", this);
            OC::Bind(effect, "CELLCOUNTBUFFER", counts);
            OC::Bind(effect, "CELLINDEXBUFFER", indices);
            OC::Bind(effect, "RWNEIGHBOURHOODINDEXBUFFER", neighbours);
            Grid::Run(effect, context, "CollectNearestNeighbours2", groups);
            // The list changes from output to input here, for the force pass or the position
            // solver that follows.
            OC::Bind(effect, "RWNEIGHBOURHOODINDEXBUFFER", nullptr);
            OC::Bind(effect, "NEIGHBOURHOODINDEXBUFFER", neighbours);
        }
        // Forces go to the affector velocity buffer and leave the particle velocities alone,
        // whereas the solver moves the particles itself.
        if (m_mode == kModeInterParticleForce) {
            OC::Bind(effect, "RWAFFECTORVELOCITYBUFFER", buffers->m_affectorVelocity);
            Grid::Run(effect, context, "CalculateInterParticleForces", groups);
        } else {
            RunPositionBasedSolver(context, buffers, neighbours);
        }
    }
    for (const char* semantic :
         {"CELLCOUNTBUFFER", "CELLOFFSETTEXTURE", "CELLINDEXBUFFER", "NEIGHBOURHOODINDEXBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    // Ownership passes to m_keptNeighbours, and the local is nulled so that the loop below does
    // not give the list back. If another borrow failed, the list kept holds only kEmpty.
    if (m_keepNeighbours && neighbours) {
        m_keptNeighbours = neighbours;
        neighbours = nullptr;
    }
    for (D3D11::StructuredBuffer* b : {occupancy, counter, counts, offsets, indices, neighbours}) OC::GiveBack(b);
}

// The unnamed argument is not used, since the caller has already bound the list as
// NEIGHBOURHOODINDEXBUFFER.
void ParticleGPUSPHAffectorNode::RunPositionBasedSolver(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                        D3D11::StructuredBuffer*)
{
    BaseShader* effect = m_effect;
    // A replacement shader may lack these techniques; then the particles stay where they are.
    if (!SPHHasTechnique(effect, "CalculatePositionBasedFluidDensity") ||
        !SPHHasTechnique(effect, "ApplyPositionBasedFluidIteration") ||
        !SPHHasTechnique(effect, "UpdatePositionBasedFluidVelocity") || !buffers->m_previousPositionLife)
        return;
    SPHSection section("EvaluatePositionBasedFluid", this);
    const uint32_t capacity = buffers->m_particleCount;
    const uint32_t groups = SPHGroups(capacity);
    const uint32_t elements = buffers->m_positionLife->GetElementCount();
    effect->SetFloat("ITERATIONSTEP", kIterationStep);
    // Each iteration reads current and writes a fresh buffer: the first reads the system's
    // positions and writes A, the second reads A, writes B and gives A back. The system's own
    // buffer stays unchanged until the final pass.
    D3D11::StructuredBuffer* current = buffers->m_positionLife;
    for (int32_t iteration = 0; iteration < kPositionIterations; ++iteration) {
        D3D11::StructuredBuffer* next = OC::Borrow(elements, 16);
        D3D11::StructuredBuffer* density = OC::Borrow(capacity, 4);
        // One borrow may have succeeded, so both are handed back. The loop stops with the result
        // of the iterations done so far still in current.
        if (!next || !density) {
            OC::GiveBack(next);
            OC::GiveBack(density);
            break;
        }
        OC::Bind(effect, "POSITIONLIFEBUFFER", current);
        OC::Bind(effect, "RWDENSITYBUFFER", density);
        Grid::Run(effect, context, "CalculatePositionBasedFluidDensity", groups);
        // The density just written is the input of the next pass, so its view has to change from
        // writable to readable.
        OC::Bind(effect, "RWDENSITYBUFFER", nullptr);
        OC::Bind(effect, "DENSITYBUFFER", density);
        OC::Bind(effect, "RWNEWPOSITIONLIFEBUFFER", next);
        Grid::Run(effect, context, "ApplyPositionBasedFluidIteration", groups);
        OC::Bind(effect, "RWNEWPOSITIONLIFEBUFFER", nullptr);
        OC::Bind(effect, "DENSITYBUFFER", nullptr);
        OC::GiveBack(density);
        // The system's buffer was never borrowed, so it must not be given back.
        if (current != buffers->m_positionLife) OC::GiveBack(current);
        current = next;
    }
    // No iteration completed, so there is no new position to apply and nothing borrowed left to
    // return.
    if (current == buffers->m_positionLife) return;
    // The system's buffers are about to be written, so their readable views have to go first.
    OC::Bind(effect, "POSITIONLIFEBUFFER", nullptr);
    OC::Bind(effect, "RWPOSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(effect, "RWVELOCITYTIMEBUFFER", buffers->m_velocityTime);
    OC::Bind(effect, "VELOCITYTIMEBUFFER", nullptr);
    // The last iteration's positions are the input; the pass has the system's position and
    // velocity buffers as its outputs.
    OC::Bind(effect, "NEWPOSITIONLIFEBUFFER", current);
    Grid::Run(effect, context, "UpdatePositionBasedFluidVelocity", groups);
    OC::Bind(effect, "NEWPOSITIONLIFEBUFFER", nullptr);
    OC::Bind(effect, "POSITIONLIFEBUFFER", buffers->m_positionLife);
    OC::Bind(effect, "VELOCITYTIMEBUFFER", buffers->m_velocityTime);
    // Only the last borrowed buffer is left, as the loop has already returned the earlier ones.
    OC::GiveBack(current);
}

} // namespace Tessarine::Fwd
