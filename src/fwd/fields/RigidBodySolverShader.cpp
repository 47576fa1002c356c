/*
 * Keeps the rigid bodies in GPU buffers and advances, draws and exchanges them with clones by
 * running compute techniques of one effect. The current state is the pair m_bodies and
 * m_bodyCount. A substep reads that pair and fills a borrowed buffer, which then replaces
 * m_bodies. The number of live bodies exists on the GPU, so passes run over the whole capacity
 * with the count buffer bound beside it. Passes share the effect's variables by semantic, so what
 * one pass leaves bound is what the next one sees. Both buffers have to exist before a step, and a
 * failed borrow leaves either no bodies or the previous ones.
 */
#include "fwd/fields/RigidBodySolverShader.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/fields/RigidBodyForceAffectorNode.h"
#include "fwd/fields/RigidBodyNode.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/fields/FieldGridPasses.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/shaders/fields/RigidBodyShared.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace OC = ObjectCompute;

namespace {

constexpr const char* kSource = "Fields\\RigidBodySolverShader";

// The built-in effect shared by the solvers of the process; Release hands it to ReleaseShared
// together with the solver's own reference.
BaseShader* g_rigidBodySolverEffect = nullptr;

// The buffers are created with kRecordSize as their stride, so a field added to the shared record
// without changing the constant stops the build here rather than shifting the records.
static_assert(sizeof(ShaderShared::RigidBody) == RigidBodySolverShader::kRecordSize);

// A null effect, or an effect that has no variable of this semantic, is passed over, so a
// document's own effect may leave the matrix out.
void SetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& value)
{
    if (D3D11::ShaderParam* p = effect ? effect->GetVariableBySemantic(semantic) : nullptr) p->SetMatrix(value);
}

// A per-body pass inside a GPU timer section of its own name.
void RunMarked(BaseShader* effect, const char* technique, uint32_t count, RenderContext* context)
{
    GpuMarker marker(technique);
    OC::Run(effect, technique, count, context);
}

// Callers pass the results of several borrows at once, some of them null when a borrow failed.
void GiveBackAll(std::initializer_list<D3D11::StructuredBuffer*> buffers)
{
    for (D3D11::StructuredBuffer* b : buffers) OC::GiveBack(b);
}

} // namespace

// The initialiser list runs before the body, so the saved values are those from before the node's
// matrices go in. Time and time delta are not changed here; they are saved so that the code inside
// the scope may change them.
RigidBodyPassScope::RigidBodyPassScope(RenderContext* context, const Core::Matrix44& world,
                                       const Core::Matrix44& previousWorld, bool setPreviousWorld)
    : m_context(context), m_savedWorld(context->m_world), m_savedTime(context->m_time),
      m_savedDelta(context->m_deltaTime)
{
    context->m_world = world;
    if (setPreviousWorld) context->m_previousWorld = previousWorld;
    // The matrices derived from the world matrix are stale once m_world is replaced, so they are
    // made again before a pass reads them.
    context->UpdateWorldMatrices();
    context->GetWorldInverse();
}

// Puts the world matrix back first and then derives the dependent matrices from it; in the other
// order they would still belong to the node.
RigidBodyPassScope::~RigidBodyPassScope()
{
    m_context->m_world = m_savedWorld;
    m_context->m_time = m_savedTime;
    m_context->m_deltaTime = m_savedDelta;
    m_context->UpdateWorldMatrices();
}

RigidBodySolverShader::RigidBodySolverShader() : m_boxGeometry(CreateBoxGeometry(false, false, 1.0f, false, 1.0f, 1.0f))
{
    Effect();
}

RigidBodySolverShader::~RigidBodySolverShader()
{
    ReleaseBuffers();
    Release();
}

void RigidBodySolverShader::Release()
{
    ReleaseShared(m_builtInEffect, g_rigidBodySolverEffect);
    if (m_boxGeometry) m_boxGeometry->Release();
    m_boxGeometry = nullptr;
}

void RigidBodySolverShader::ReleaseBuffers()
{
    OC::GiveBack(m_bodies);
    OC::GiveBack(m_bodyCount);
    m_bodies = m_bodyCount = nullptr;
}

BaseShader* RigidBodySolverShader::Effect()
{
    return FieldGridPasses::TakeEffect(m_currentEffect, m_builtInEffect, g_rigidBodySolverEffect, kEffectName);
}

// The capacity counts records, not live bodies: a buffer of 1000 records with 27 live bodies gives
// 1000 here. No bodies give 0.
uint32_t RigidBodySolverShader::GetCapacity() const { return m_bodies ? m_bodies->GetElementCount() : 0; }

float RigidBodySolverShader::StepMass() const
{
    // The NaN test has to be separate: std::max(NaN, kMinimumMass) compares false and returns its
    // first argument, the NaN.
    return std::isnan(m_mass) ? kMinimumMass : std::max(m_mass, kMinimumMass);
}

// A time delta of 1/60 s gives 4 substeps, and 0.5 s is cut to 0.1 s and gives 24. A delta of
// 0.001 s comes to 0.24 and is raised to 1, so a very short frame still advances by a whole
// substep. The negated comparison also returns 0 for NaN, which has to be caught before the
// conversion to an integer.
uint32_t RigidBodySolverShader::SubstepsFor(float dt)
{
    if (!(dt > 0.0f)) return 0;
    // The small margin keeps a whole number of substeps (0.1 s is 24) from
    // rounding down to one fewer.
    const float steps = std::min(dt, kMaxFrameStep) / kSubstep + 1e-4f;
    return std::clamp(uint32_t(steps), 1u, kMaxSubsteps);
}

uint32_t RigidBodySolverShader::BodyCapacityFor(uint32_t cloneCapacity)
{
    return std::min<uint32_t>(cloneCapacity, RIGID_BODY_REINDEX_SIZE);
}

// May return null, which the callers check together with their other borrows. The passes that
// append bodies count up from this 0.
D3D11::StructuredBuffer* RigidBodySolverShader::BorrowCount()
{
    D3D11::StructuredBuffer* count = OC::Borrow(4, 4);
    if (count) count->ClearUnorderedAccessView(0);
    return count;
}

// Copies the records into a buffer borrowed by the solver. A null buffer just removes the bodies,
// and a record size other than kRecordSize or a failed borrow leaves the solver empty as well.
void RigidBodySolverShader::SetBodies(D3D11::StructuredBuffer* bodies, uint32_t count)
{
    ReleaseBuffers();
    if (!bodies) return;
    m_bodies = OC::Borrow(bodies->GetElementCount(), kRecordSize);
    m_bodyCount = BorrowCount();
    if (!m_bodies || !m_bodyCount || bodies->GetElementSize() != kRecordSize) {
        ReleaseBuffers();
        return;
    }
    OC::Copy(m_bodies, bodies);
    // Replaces the 0 from BorrowCount with the number of live bodies.
    m_bodyCount->ClearUnorderedAccessView(count);
}

void RigidBodySolverShader::InitRigidBodies(RenderContext* context)
{
    BaseShader* effect = Effect();
    // Comes before the early return, so a missing effect or context leaves no bodies instead of
    // the old scene.
    ReleaseBuffers();
    if (!effect || !context) return;
    m_bodies = OC::Borrow(kTestSceneBodies, kRecordSize);
    m_bodyCount = OC::Borrow(4, 4);
    if (!m_bodies || !m_bodyCount) {
        ReleaseBuffers();
        return;
    }
    // The number of bodies is known here, so the count is written directly instead of being
    // counted up by the pass.
    m_bodyCount->ClearUnorderedAccessView(kTestSceneBodies);
    OC::Bind(effect, "RIGIDBODYCOUNTBUFFER", m_bodyCount);
    OC::Bind(effect, "RWRIGIDBODYBUFFER", m_bodies);
    OC::BindUInt(effect, "NUMRIGIDBODIES", kTestSceneBodies);
    OC::BindFloat(effect, "MASS", StepMass());
    OC::Run(effect, "InitRigidBodies", kTestSceneBodies, context);
    // D3D11 does not let a buffer be read while it is bound for writing, and the next substep or
    // draw reads this one.
    OC::Bind(effect, "RWRIGIDBODYBUFFER", nullptr);
}

void RigidBodySolverShader::Step(RenderContext* context, void*, Scenegraph::NodeInput* forceAffectors,
                                 Scenegraph::NodeInput* colliders)
{
    if (!context || !m_bodies || !m_bodyCount) return;
    const uint32_t substeps = SubstepsFor(context->m_deltaTime);
    BaseShader* effect = Effect();
    if (substeps == 0 || !effect) return;
    GpuMarker marker("StepRigidBodies");
    const float savedDelta = context->m_deltaTime;
    // Affectors and colliders are handed this context, so they have to see the length of a substep
    // and not that of the frame. The frame's value goes back after the loop.
    context->m_deltaTime = kSubstep;
    for (uint32_t i = 0; i < substeps && m_bodies; ++i) Substep(context, effect, forceAffectors, colliders);
    context->m_deltaTime = savedDelta;
}

// Goes from the old state in m_bodies to the new one in next: build the neighbour list, begin the
// step, let affectors and colliders work on next, then solve contacts and move the bodies. If a
// borrow or the grid fails, the substep is skipped and m_bodies stays as it was.
void RigidBodySolverShader::Substep(RenderContext* context, BaseShader* effect, Scenegraph::NodeInput* forceAffectors,
                                    Scenegraph::NodeInput* colliders)
{
    const uint32_t capacity = GetCapacity();
    D3D11::StructuredBuffer* next = OC::Borrow(capacity, kRecordSize);
    if (!next) return;
    // Captures by reference and is called twice, before the grid passes and again after the linked
    // nodes have run.
    const auto bindState = [&] {
        OC::Bind(effect, "RIGIDBODYBUFFER", m_bodies);
        OC::Bind(effect, "RIGIDBODYCOUNTBUFFER", m_bodyCount);
        OC::Bind(effect, "RWRIGIDBODYBUFFER", next);
        OC::BindUInt(effect, "NUMRIGIDBODIES", capacity);
        OC::BindFloat(effect, "TIMEDELTA", kSubstep);
        OC::BindFloat(effect, "GRAVITY", m_gravity);
        OC::BindFloat(effect, "MASS", StepMass());
    };
    // Has to come before the grid is built, since the grid passes read the bodies bound here and
    // the joined count pass also writes into next.
    bindState();
    D3D11::StructuredBuffer* neighbourOffsets = nullptr;
    D3D11::StructuredBuffer* neighbours = nullptr;
    bool built = false;
    // The grid's count and the step's beginning share a pass where the
    // effect has it (a document's own may not).
    const bool joinedBegin = OC::HasTechnique(effect, "CountGridAndBeginStep");
    {
        GpuMarker gridMarker("BuildRigidBodyGrid");
        built = BuildCollisionGrid(context, effect, joinedBegin, neighbourOffsets, neighbours);
    }
    if (!built) {
        // BuildCollisionGrid has already given its own buffers back, so next is the one borrow
        // left to return.
        OC::GiveBack(next);
        return;
    }
    GpuMarker stepMarker("SolveRigidBodySubstep");
    // Without the joined pass the step begins here; it must run before the affectors and
    // colliders, which work on the new bodies.
    if (!joinedBegin) RunMarked(effect, "BeginStepRigidBodies", capacity, context);
    for (uint32_t i = 0; forceAffectors && i < forceAffectors->GetNumLinks(); ++i) {
        // The input can hold empty links and nodes of other types. The type test comes before the
        // cast, so those are skipped.
        Scenegraph::BaseNode* node = forceAffectors->GetNode(i);
        if (node && node->IsKindOf(RigidBodyForceAffectorNode::kTypeId))
            static_cast<RigidBodyForceAffectorNode*>(node)->ApplyForces(context, this, next);
    }
    for (uint32_t i = 0; colliders && i < colliders->GetNumLinks(); ++i) {
        Scenegraph::BaseNode* node = colliders->GetNode(i);
        if (node && node->IsKindOf(RigidBodyNode::kTypeId))
            static_cast<RigidBodyNode*>(node)->ApplyCollision(context, this, next);
    }
    // An affector or collider may share this effect (a document's own).
    bindState();
    // The neighbour buffers come from the grid passes, where they were bound for writing; here the
    // solve reads them.
    OC::Bind(effect, "COLLIDEROFFSETCOUNTBUFFER", neighbourOffsets);
    OC::Bind(effect, "COLLIDERLISTBUFFER", neighbours);
    // One pass for both where the effect has it (a document's own may not).
    if (OC::HasTechnique(effect, "SolveAndTimeStepRigidBodies")) {
        RunMarked(effect, "SolveAndTimeStepRigidBodies", capacity, context);
    } else {
        RunMarked(effect, "SolveRigidBodies", capacity, context);
        RunMarked(effect, "TimeStepRigidBodies", capacity, context);
    }
    OC::Bind(effect, "RIGIDBODYBUFFER", nullptr);
    OC::Bind(effect, "COLLIDEROFFSETCOUNTBUFFER", nullptr);
    OC::Bind(effect, "COLLIDERLISTBUFFER", nullptr);
    // The old bodies go back after the solve, which still reads them. The count buffer is kept,
    // because a substep does not change the number of bodies.
    GiveBackAll({m_bodies, neighbourOffsets, neighbours});
    m_bodies = next;
}

// Sorts the bodies into grid cells in four passes: count the bodies per cell, turn the counts into
// offsets, insert the bodies, then list the neighbours of the bodies. On success the caller owns
// offsets and list and has to give them back; the other four buffers are returned here.
bool RigidBodySolverShader::BuildCollisionGrid(RenderContext* context, BaseShader* effect, bool beginStep,
                                               D3D11::StructuredBuffer*& offsets, D3D11::StructuredBuffer*& list)
{
    const uint32_t capacity = GetCapacity();
    D3D11::StructuredBuffer* cellCounts = OC::Borrow(RIGID_BODY_GRID_CELLS, 4);
    D3D11::StructuredBuffer* cellOffsets = OC::Borrow(RIGID_BODY_GRID_CELLS, 8);
    D3D11::StructuredBuffer* gridList = OC::Borrow(RIGID_BODY_GRID_LIST_SIZE, 4);
    D3D11::StructuredBuffer* counter = OC::Borrow(4, 4);
    offsets = OC::Borrow(capacity, 8);
    list = OC::Borrow(RIGID_BODY_NEIGHBOUR_SLOTS * capacity, 4);
    if (!cellCounts || !cellOffsets || !gridList || !counter || !offsets || !list) {
        GiveBackAll({cellCounts, cellOffsets, gridList, counter, offsets, list});
        // Cleared because the buffers have just been returned; the caller must not bind them or
        // give them back again.
        offsets = list = nullptr;
        return false;
    }
    OC::BindUInt(effect, "GRIDRESOLUTION", RIGID_BODY_GRID_RESOLUTION);
    OC::BindFloat(effect, "WORLDTOGRIDSCALE", 1.0f);

    // The pass adds to the counts, so whatever the borrowed buffer held would be counted as
    // bodies.
    cellCounts->ClearUnorderedAccessView(0);
    OC::Bind(effect, "RWGRIDCOUNTBUFFER", cellCounts);
    RunMarked(effect, beginStep ? "CountGridAndBeginStep" : "CountGrid", capacity, context);

    // The allocation sets the counts back to 0 for the insertion.
    counter->ClearUnorderedAccessView(0);
    OC::Bind(effect, "RWCOUNTERBUFFER", counter);
    OC::Bind(effect, "RWGRIDOFFSETCOUNTBUFFER", cellOffsets);
    // One item handles a run of RIGID_BODY_ALLOCATE_RUN cells. The division drops a remainder, so
    // the number of cells has to be a multiple of the run or the last cells would get no offset.
    RunMarked(effect, "AllocateGrid", RIGID_BODY_GRID_CELLS / RIGID_BODY_ALLOCATE_RUN, context);

    OC::Bind(effect, "GRIDOFFSETCOUNTBUFFER", cellOffsets);
    OC::Bind(effect, "RWGRIDLISTBUFFER", gridList);
    RunMarked(effect, "InsertIntoGrid", capacity, context);

    // The same counter now hands out space in the neighbour list. Without the reset the list would
    // begin where the grid's allocation ended.
    counter->ClearUnorderedAccessView(0);
    OC::Bind(effect, "GRIDLISTBUFFER", gridList);
    OC::Bind(effect, "RWCOLLIDEROFFSETCOUNTBUFFER", offsets);
    OC::Bind(effect, "RWCOLLIDERLISTBUFFER", list);
    RunMarked(effect, "GenerateNeighbourList", capacity, context);
    // Unbinds everything before the buffers go back to the cache. The two neighbour buffers are
    // included because Substep binds them for reading next.
    for (const char* semantic : {"RWGRIDCOUNTBUFFER", "RWCOUNTERBUFFER", "RWGRIDOFFSETCOUNTBUFFER",
                                 "GRIDOFFSETCOUNTBUFFER", "RWGRIDLISTBUFFER", "GRIDLISTBUFFER",
                                 "RWCOLLIDEROFFSETCOUNTBUFFER", "RWCOLLIDERLISTBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    GiveBackAll({cellCounts, cellOffsets, gridList, counter});
    return true;
}

// The effect may be the affector's or collider's own, so the bodies and the count are bound here
// for that effect. The pass covers the whole capacity of the buffer it is given.
void RigidBodySolverShader::RunBodyPass(RenderContext* context, BaseShader* effect, const char* technique,
                                        D3D11::StructuredBuffer* bodies) const
{
    if (!context || !effect || !bodies || !m_bodyCount) return;
    OC::Bind(effect, "RWRIGIDBODYBUFFER", bodies);
    OC::Bind(effect, "RIGIDBODYCOUNTBUFFER", m_bodyCount);
    OC::Run(effect, technique, bodies->GetElementCount(), context);
    OC::Bind(effect, "RWRIGIDBODYBUFFER", nullptr);
}

void RigidBodySolverShader::Visualise(RenderContext* context) { Visualise(context, "VisualiseRigidBodies"); }

void RigidBodySolverShader::Visualise(RenderContext* context, const char* technique)
{
    BaseShader* effect = Effect();
    if (!context || !effect || !m_bodies || !m_bodyCount || !m_boxGeometry) return;
    D3D11::ShaderTechnique* t = effect->GetTechnique(technique);
    if (!t || !effect->SetTechnique(t)) return;
    OC::Bind(effect, "RIGIDBODYBUFFER", m_bodies);
    OC::Bind(effect, "RIGIDBODYCOUNTBUFFER", m_bodyCount);
    // Draws one instance per record of the capacity, since the CPU does not know the live count;
    // the count buffer is bound so that the shader can leave out the rest.
    m_boxGeometry->DrawInstanced(context, effect, nullptr, GetCapacity());
    OC::Bind(effect, "RIGIDBODYBUFFER", nullptr);
}

// The old bodies are dropped first, so any failure leaves the solver without bodies. A buffer of
// 2,000,000 clones gives 1,048,576 bodies and a warning.
void RigidBodySolverShader::InitRigidBodiesFromClones(RenderContext* context, D3D11::StructuredBuffer* clones,
                                                      D3D11::StructuredBuffer* cloneCount,
                                                      const Core::Matrix44& clonerTransform, int32_t initialState)
{
    ReleaseBuffers();
    BaseShader* effect = Effect();
    if (!context || !effect || !clones || !cloneCount) return;
    const uint32_t capacity = BodyCapacityFor(clones->GetElementCount());
    if (capacity < clones->GetElementCount())
        TESS_LOG(Core::LogLevel::Warning, kSource, "")
            << "Rigid bodies: " << clones->GetElementCount() << " clones exceed the " << capacity
            << " that can become bodies; the clones past them stay as they are";
    m_bodies = OC::Borrow(capacity, kRecordSize);
    m_bodyCount = BorrowCount();
    if (!m_bodies || !m_bodyCount) {
        ReleaseBuffers();
        return;
    }
    BindCloneBodies(effect, m_bodies, m_bodyCount, clones, cloneCount, clonerTransform);
    // Any non-zero value becomes 1, so the shader sees just two states.
    OC::BindUInt(effect, "INITIALSTATE", initialState != 0 ? 1u : 0u);
    OC::Run(effect, "InitRigidBodiesFromClones", capacity, context);
    // The clones are later bound for writing by UpdateClonesFromRigidBodies, so they must not stay
    // bound as an input.
    OC::Bind(effect, "CLONEINSTANCEBUFFER", nullptr);
}

// Expects a non-null effect and body buffer; the callers check both. They also unbind the clone
// buffer once their passes are done.
void RigidBodySolverShader::BindCloneBodies(BaseShader* effect, D3D11::StructuredBuffer* bodies,
                                            D3D11::StructuredBuffer* bodyCount, D3D11::StructuredBuffer* clones,
                                            D3D11::StructuredBuffer* cloneCount,
                                            const Core::Matrix44& clonerTransform) const
{
    OC::Bind(effect, "RWRIGIDBODYBUFFER", bodies);
    OC::Bind(effect, "RWRIGIDBODYCOUNTBUFFER", bodyCount);
    OC::BindUInt(effect, "NUMRIGIDBODIES", bodies->GetElementCount());
    OC::Bind(effect, "CLONEINSTANCEBUFFER", clones);
    OC::Bind(effect, "CLONECOUNTBUFFER", cloneCount);
    SetMatrix(effect, "CLONERNODETRANSFORM", clonerTransform);
    OC::BindFloat(effect, "MASS", StepMass());
}

// Works in two passes: the first fills a table that leads from a clone to its old body, the second
// writes the new bodies in clone order with its help. If a borrow fails, the old bodies and their
// count stay in use.
void RigidBodySolverShader::UpdateRigidBodiesFromClones(RenderContext* context, D3D11::StructuredBuffer* clones,
                                                        D3D11::StructuredBuffer* cloneCount,
                                                        const Core::Matrix44& clonerTransform)
{
    BaseShader* effect = Effect();
    if (!context || !effect || !clones || !cloneCount || !m_bodies || !m_bodyCount) return;
    const uint32_t capacity = GetCapacity();
    D3D11::StructuredBuffer* next = OC::Borrow(capacity, kRecordSize);
    D3D11::StructuredBuffer* nextCount = BorrowCount();
    D3D11::StructuredBuffer* reindex = OC::Borrow(RIGID_BODY_REINDEX_SIZE, 4);
    if (!next || !nextCount || !reindex) {
        GiveBackAll({next, nextCount, reindex});
        return;
    }
    OC::Bind(effect, "RIGIDBODYBUFFER", m_bodies);
    OC::Bind(effect, "RIGIDBODYCOUNTBUFFER", m_bodyCount);
    BindCloneBodies(effect, next, nextCount, clones, cloneCount, clonerTransform);
    // Marks all entries as having no body, so a clone that the first pass does not enter is
    // recognised as new.
    reindex->ClearUnorderedAccessView(RIGID_BODY_NO_BODY);
    OC::Bind(effect, "RWREINDEXBUFFER", reindex);
    OC::Run(effect, "ReindexRigidBodies", capacity, context);
    // The table changes from output to input between the two passes, so the write binding has to
    // go first.
    OC::Bind(effect, "RWREINDEXBUFFER", nullptr);
    OC::Bind(effect, "REINDEXBUFFER", reindex);
    OC::Run(effect, "UpdateRigidBodiesFromClones", capacity, context);
    for (const char* semantic : {"REINDEXBUFFER", "RIGIDBODYBUFFER", "CLONEINSTANCEBUFFER"})
        OC::Bind(effect, semantic, nullptr);
    // Here the count is replaced along with the bodies, because clones may have appeared or gone;
    // the two buffers always have to belong together.
    GiveBackAll({reindex, m_bodies, m_bodyCount});
    m_bodies = next;
    m_bodyCount = nextCount;
}

// The reverse direction: the bodies are the input and the clone buffer is written in place. The
// cloner's transform is handed over as in the clone-driven passes, and blendAmount goes to the
// shader unchanged.
void RigidBodySolverShader::UpdateClonesFromRigidBodies(RenderContext* context, D3D11::StructuredBuffer* clones,
                                                        D3D11::StructuredBuffer* cloneCount,
                                                        const Core::Matrix44& clonerTransform, float blendAmount)
{
    BaseShader* effect = Effect();
    if (!context || !effect || !clones || !cloneCount || !m_bodies || !m_bodyCount) return;
    OC::Bind(effect, "RIGIDBODYBUFFER", m_bodies);
    OC::Bind(effect, "RIGIDBODYCOUNTBUFFER", m_bodyCount);
    OC::BindUInt(effect, "NUMRIGIDBODIES", GetCapacity());
    OC::Bind(effect, "RWCLONEINSTANCEBUFFER", clones);
    OC::Bind(effect, "CLONECOUNTBUFFER", cloneCount);
    SetMatrix(effect, "CLONERNODETRANSFORM", clonerTransform);
    OC::BindFloat(effect, "CLONEBLENDAMOUNT", blendAmount);
    OC::Run(effect, "UpdateClonesFromRigidBodies", GetCapacity(), context);
    // Frees the clones for reading by whoever draws or processes them next.
    OC::Bind(effect, "RWCLONEINSTANCEBUFFER", nullptr);
    OC::Bind(effect, "RIGIDBODYBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
