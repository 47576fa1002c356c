/*
 * Runs a grid fluid step over a GPU particle system: particles are drawn as points into a velocity
 * grid, a 2D or 3D solver works on that grid, and a compute pass hands the result back to the
 * particles. ApplyAffector drives it all: it picks the effect, sets the grid's space, clamps the
 * sizes, asks GetSteps how to split the frame, then calls Step3D or Step2D per step. Both steps
 * share the effect's parameters and the render context's time step, so the order of bindings
 * matters. The last solved grid stays in a member for drawing in the viewport until
 * ReleaseFrameResources returns it.
 */
#include "fwd/particles/ParticleGPUFlipAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EditorObjectRenderer.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUFlipAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUFlipAffectorNode", kParticleGPUFlipAffectorNodeParameters);

} // namespace

namespace Gpu = Platform::Gpu;
using namespace FluidPass;

namespace {

// One effect shared by the nodes of this class: GetEffect takes a reference through TakeShared and
// the destructor gives it back through ReleaseShared.
BaseShader* g_flipEffect = nullptr;
constexpr Gpu::Format kFlipGridFormat = Gpu::FORMAT_R16G16B16A16_FLOAT;

// Keeps a grid side in 1..largest: 0 becomes 1, and 600 with a limit of 512 becomes 512. The lower
// bound matters because ApplyAffector divides by each side for INVGRIDSIZE.
uint32_t FlipClamp(uint32_t value, uint32_t largest) { return std::clamp(value, 1u, largest); }

} // namespace

ParticleGPUFlipAffectorNode::ParticleGPUFlipAffectorNode()
{
    m_boundsTransform.AddAcceptedType(Scenegraph::Node::kTypeId);
    // The defaults hold until the node's first evaluation.
    Scenegraph::DeclareParameters(*this, kParticleGPUFlipAffectorNodeParameters);
    // Held by a plain pointer, so the destructor has to release it.
    m_pointGeometry = new BaseGeometry();
    m_pointGeometry->m_topology = Gpu::PRIMITIVE_TOPOLOGY_POINTLIST;
}

ParticleGPUFlipAffectorNode::~ParticleGPUFlipAffectorNode()
{
    // In a destructor this virtual call resolves to this class's own version, so the grids and
    // both solvers' resources go back while the members still exist.
    ReleaseFrameResources();
    if (m_pointGeometry) m_pointGeometry->Release();
    m_pointGeometry = nullptr;
    ReleaseShared(m_classEffect, g_flipEffect);
}

int32_t ParticleGPUFlipAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The bounds link goes in ahead of the base class's inputs, and the returned count covers
    // both.
    out.PushBack(&m_boundsTransform);
    return 1 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

void ParticleGPUFlipAffectorNode::ReleaseFrameResources()
{
    ReturnTarget(m_velocity2D);
    ReturnVolume(m_velocity3D);
    ReturnVolume(m_smoothedPosition);
    m_solver2D.ReleaseTargets();
    m_solver3D.ReleaseFrameResources();
    Scenegraph::Node::ReleaseFrameResources();
}

void ParticleGPUFlipAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    // The radius gizmo is drawn before the checks below, so it does not depend on a render device
    // being there.
    DrawAffectorGizmo(context, 0.0f, m_radius.GetValue());
    if (!context || !D3D11::RenderDevice::GetInstance()) return;
    // The simulation box.
    if (!m_boxRenderer) m_boxRenderer.Reset(new EditorObjectRenderer());
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_boxRenderer->DrawBoxOutline(context, m_worldMatrix, white);
    if (!m_visualiseSolver) return;
    // The cast is unchecked: this node must be drawn with a forward RenderContext. A solver is
    // only visualised while its own velocity grid is held, so there is nothing to show before the
    // first step or after a failed one.
    auto* fwdContext = static_cast<RenderContext*>(context);
    if (m_use3DSolver && m_velocity3D) m_solver3D.Visualise(fwdContext, m_velocity3D);
    else if (!m_use3DSolver && m_velocity2D) m_solver2D.VisualiseTarget(fwdContext, m_velocity2D);
}

// Stores the sizes as given, even 0 or too large. ApplyAffector clamps them and writes the result
// back to the same members; in 2D mode it leaves the depth alone.
void ParticleGPUFlipAffectorNode::SetGridSize(uint32_t width, uint32_t height, uint32_t depth)
{
    m_gridWidth = width;
    m_gridHeight = height;
    m_gridDepth = depth;
}

BaseShader* ParticleGPUFlipAffectorNode::GetEffect()
{
    // A shader set on the node wins and is not owned here. Otherwise the shared effect is taken
    // once and kept; if that yields null, the next call tries again.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect = TakeShared(g_flipEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

void ParticleGPUFlipAffectorNode::ApplyToEmittedParticles(RenderContext*, ParticleGPUBufferSet*)
{
    // Nothing happens to newly emitted particles.
}

// Running mode gives one step of the whole frame. The other modes take their length from the
// update rate, held to at least 1 so the division is sound. At rate 60, an adaptive frame of 1/30
// s gives int(2 + 0.5) = 2 steps of 1/60 s; a frame of 1/144 s rounds to 0 and is raised to 1, so
// that step is longer than the frame. Fixed mode ignores the frame's length and runs m_numSteps.
void ParticleGPUFlipAffectorNode::GetSteps(float frameStep, int32_t& count, float& length)
{
    count = 1;
    length = frameStep;
    if (m_timeStepMode != kFixed && m_timeStepMode != kAdaptive) return;
    const float rate = std::max(m_updateFrameRate.GetValue(), 1.0f);
    length = 1.0f / rate;
    if (m_timeStepMode == kFixed) count = std::max(1, m_numSteps);
    else count = std::max(1, int32_t(frameStep / length + 0.5f));
}

void ParticleGPUFlipAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers) return;
    // At the start of the timeline the time gathered for the fixed solver rate is dropped, so a
    // replay begins from the same state.
    if (context->m_time <= 0.001f) m_timeSinceGridUpdate = 0.0f;
    const SavedTime saved(*context);
    // Read before the loop, which overwrites the context's time step for each step.
    const float frameStep = context->m_deltaTime;
    Scenegraph::BaseNode* bounds = m_boundsTransform.GetNumLinks() > 0 ? m_boundsTransform.GetNode(0) : nullptr;
    // Maps the box's unit space into the particle system's space: box to world, then world to
    // system. A linked bounds node replaces this node's own matrix.
    context->m_world =
            (bounds ? bounds->m_worldMatrix : m_worldMatrix) * Core::MatrixInverse(nullptr, buffers->m_systemTransform);
    context->UpdateWorldProducts();

    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    FeedParameters(effect, *this, kParticleGPUFlipAffectorNodeParameters);
    BindParticleBuffers(buffers, effect);

    if (m_use3DSolver) {
        // The grid of the solver not in use is returned here, so switching solvers does not keep
        // both.
        ReturnTarget(m_velocity2D);
        m_gridWidth = FlipClamp(m_gridWidth, kMaxWidth3D);
        m_gridHeight = FlipClamp(m_gridHeight, kMaxHeight3D);
        m_gridDepth = FlipClamp(m_gridDepth, kMaxDepth3D);
        m_solver3D.SetGridSize(m_gridWidth, m_gridHeight, m_gridDepth, m_gridWidth, m_gridHeight, m_gridDepth);
    } else {
        ReturnVolume(m_velocity3D);
        ReturnVolume(m_smoothedPosition);
        // The plane takes the listed sizes only.
        m_gridWidth = FlipClamp(m_gridWidth, kMaxSize2D);
        m_gridHeight = FlipClamp(m_gridHeight, kMaxSize2D);
        m_solver2D.m_width = m_gridWidth;
        m_solver2D.m_height = m_gridHeight;
    }

    int32_t count = 1;
    float length = 0.0f;
    GetSteps(frameStep, count, length);
    // The plane counts as one cell deep, which makes the inverse depth 1 as well.
    const uint32_t depth = m_use3DSolver ? m_gridDepth : 1u;
    for (int32_t i = 0; i < count; ++i) {
        const float dt = m_simulationSpeed.GetValue() * length;
        // Written as a negated comparison so that NaN is skipped along with zero and negative
        // steps. A simulation speed of 0 therefore leaves particles and gathered time untouched.
        if (!(dt > 0.0f)) continue;
        context->m_deltaTime = dt;
        m_timeSinceGridUpdate += dt;
        SetInt(effect, "AXIS2D", m_axis2D);
        SetFloat3(effect, "GRIDSIZE", float(m_gridWidth), float(m_gridHeight), float(depth));
        SetFloat3(effect, "INVGRIDSIZE", 1.0f / float(m_gridWidth), 1.0f / float(m_gridHeight), 1.0f / float(depth));
        SetInt3(effect, "GRIDDIMENSIONS", int32_t(m_gridWidth), int32_t(m_gridHeight), int32_t(depth));
        if (D3D11::ShaderParam* p = effect->GetVariableByName("ParticleMaterialBuffer"))
            p->SetStructuredBuffer(buffers->m_materialBuffer.Get());
        effect->SetFloat("VELOCITYAMOUNT", m_velocityScale.GetValue());
        effect->SetFloat("SURFACETENSIONAMOUNT", m_surfaceTension.GetValue());
        if (m_use3DSolver) Step3D(context, buffers, effect, m_surfaceTension.GetValue() > 0.0f);
        else Step2D(context, buffers, effect);
    }
}

// Draws count vertices without reading particle data on the CPU. In a point list each vertex is
// one primitive, so both counts are equal.
void ParticleGPUFlipAffectorNode::DrawPoints(RenderContext* context, BaseShader* effect, uint32_t count)
{
    if (!m_pointGeometry || count == 0) return;
    m_pointGeometry->m_vertexCount = count;
    m_pointGeometry->m_primitiveCount = count;
    m_pointGeometry->Render(context, effect);
}

void ParticleGPUFlipAffectorNode::Step3D(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* effect,
                                         bool surfaceTension)
{
    // With the fixed rate, a step is left out while a solved grid is held and too little time has
    // gathered. With steps of 0.01 s the first three reach 0.03 and return; the fourth reaches
    // 0.04, above 1/30, and solves. Without a held grid it solves at once.
    if (m_fixedSolverRate && m_velocity3D && m_timeSinceGridUpdate < kFixedGridStep) return;
    const float savedStep = context->m_deltaTime;
    // Only the solve sees the fixed step. The caller's step is put back before the particles are
    // dispatched.
    if (m_fixedSolverRate) context->m_deltaTime = kFixedGridStep;

    ReturnVolume(m_velocity3D);
    ReturnVolume(m_smoothedPosition);
    D3D11::VolumeTexture* velocity = BorrowVolume(m_gridWidth, m_gridHeight, m_gridDepth, kFlipGridFormat);
    // The position grid exists only for surface tension; without it the splat writes to one target
    // instead of two.
    D3D11::VolumeTexture* positions =
            surfaceTension ? BorrowVolume(m_gridWidth, m_gridHeight, m_gridDepth, kFlipGridFormat) : nullptr;
    if (velocity) velocity->ClearUnorderedAccessViewFloat(0.0f);
    if (positions) positions->ClearUnorderedAccessViewFloat(0.0f);

    // Splat: one point per slot into the cell it falls in.
    SetInt(effect, "FLIPSPLATPLANE", 0);
    if (velocity && Select(effect, "RenderParticlesToGrid")) {
        D3D11::RenderTarget* targets[2] = {velocity->GetRenderTarget(),
                                           positions ? positions->GetRenderTarget() : nullptr};
        if (PushTargets(targets, positions ? 2u : 1u)) {
            DrawPoints(context, effect, buffers->m_particleCount);
            Pop();
        }
    }

    // Solve.
    if (velocity) {
        m_solver3D.FindActiveCells(context, velocity);
        D3D11::VolumeTexture* solved = m_solver3D.NormaliseVelocity(velocity, context);
        // FLIP needs the splatted velocity until SubtractPreviousVelocity has turned the solved
        // field into a change. PIC uses the solved field itself, so the splat can go back to the
        // cache before projection.
        if (m_solverMode != kFlip) ReturnVolume(velocity);
        if (solved) {
            m_solver3D.Project(&solved, context);
            m_solver3D.ApplyVorticityConfinement(&solved, context);
            if (m_solverMode == kFlip) m_solver3D.SubtractPreviousVelocity(context, &solved, velocity);
        }
        ReturnVolume(velocity);
        m_velocity3D = solved;
    }

    SetVolume(effect, "POSITIONTEXTURE3D", positions);
    if (positions) {
        SmoothPositions(context, effect, positions);
        ReturnVolume(positions);
    }

    context->m_deltaTime = savedStep;
    // Starts again from zero, so time beyond the fixed step is not carried over.
    m_timeSinceGridUpdate = 0.0f;
    SetVolume(effect, "SMOOTHEDPOSTIIONTARGET", m_smoothedPosition);
    SetVolume(effect, "VELOCITYTEXTURE3D", m_velocity3D);
    // The technique must match what the grid now holds: a change of velocity for FLIP, a velocity
    // for PIC. If the solve gave no grid, the particles are left alone.
    if (m_velocity3D && Select(effect, m_solverMode == kFlip ? "ApplyVelocitiesFLIP" : "ApplyVelocities"))
        DispatchAffector(buffers, context, effect);
    // Unbinds the volumes, since D3D11 does not let a resource be read by a shader while it is
    // bound for writing.
    SetVolume(effect, "SMOOTHEDPOSTIIONTARGET", nullptr);
    SetVolume(effect, "VELOCITYTEXTURE3D", nullptr);
    SetVolume(effect, "POSITIONTEXTURE3D", nullptr);
}

// Blurs the positions along X, Y and Z in turn, each pass reading the one before. The caller keeps
// ownership of positions; intermediate volumes are returned once read. If a pass cannot run, the
// result of the passes already done is kept, or null if there were none.
void ParticleGPUFlipAffectorNode::SmoothPositions(RenderContext* context, BaseShader* effect,
                                                  D3D11::VolumeTexture* positions)
{
    D3D11::RenderTargetCache* cache = Cache();
    if (!cache) return;
    D3D11::VolumeTexture* input = positions;
    const char* passes[3] = {"SmoothPositionTargetX", "SmoothPositionTargetY", "SmoothPositionTargetZ"};
    for (int32_t pass = 0; pass < 3; ++pass) {
        D3D11::VolumeTexture* output =
                cache->GetVolumeTexture(m_gridWidth, m_gridHeight, m_gridDepth, kFlipGridFormat, kFlipGridFormat, 1, true);
        if (!output || !Select(effect, passes[pass])) {
            ReturnVolume(output);
            break;
        }
        SetVolume(effect, "SMOOTHEDPOSTIIONTARGET", input);
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWSMOOTHEDPOSTIIONTARGET"))
            p->SetUnorderedAccessView(output->GetUnorderedAccessView());
        // Whole groups of four only; cells beyond them are left as they are.
        const uint32_t gx = m_gridWidth / 4, gy = m_gridHeight / 4, gz = m_gridDepth / 4;
        if (gx > 0 && gy > 0 && gz > 0) effect->DispatchAllPasses(*context, gx, gy, gz);
        // The output becomes the next pass's input, so its write binding has to be cleared first.
        if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("RWSMOOTHEDPOSTIIONTARGET"))
            p->SetUnorderedAccessView(nullptr);
        SetVolume(effect, "SMOOTHEDPOSTIIONTARGET", nullptr);
        if (input != positions) ReturnVolume(input);
        input = output;
    }
    m_smoothedPosition = input != positions ? input : nullptr;
}

void ParticleGPUFlipAffectorNode::Step2D(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* effect)
{
    ReturnTarget(m_velocity2D);
    D3D11::RenderTarget* velocity = BorrowTarget(m_gridWidth, m_gridHeight, kFlipGridFormat);
    D3D11::RenderTarget* positions = BorrowTarget(m_gridWidth, m_gridHeight, kFlipGridFormat);
    // Both targets are needed here, as the splat always writes the two together. If one is missing
    // the other is returned and the step ends with no grid held.
    if (!velocity || !positions) {
        ReturnTarget(velocity);
        ReturnTarget(positions);
        return;
    }
    velocity->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    positions->Clear(0.0f, 0.0f, 0.0f, 0.0f);
    SetInt(effect, "FLIPSPLATPLANE", 1);
    if (Select(effect, "RenderParticlesToGrid2D")) {
        D3D11::RenderTarget* targets[2] = {velocity, positions};
        if (PushTargets(targets, 2)) {
            DrawPoints(context, effect, buffers->m_particleCount);
            Pop();
        }
    }
    // The solver takes the address of the pointer and may put another target in it, so later code
    // must use velocity as it stands after these calls. m_solverMode is not consulted on the
    // plane: particles take the solved velocity.
    m_solver2D.NormaliseTarget(&velocity, context);
    m_solver2D.GenerateBoundary(context);
    m_solver2D.Project(&velocity, context);
    m_solver2D.ApplyVorticity(&velocity, context);
    SetTarget(effect, "VELOCITYTEXTURE2D", velocity);
    SetTarget(effect, "POSITIONTEXTURE2D", positions);
    if (Select(effect, "ApplyVelocities2D")) DispatchAffector(buffers, context, effect);
    SetTarget(effect, "VELOCITYTEXTURE2D", nullptr);
    SetTarget(effect, "POSITIONTEXTURE2D", nullptr);
    ReturnTarget(positions);
    // Ownership passes to the member, which the next 2D step, a switch to 3D or
    // ReleaseFrameResources returns.
    m_velocity2D = velocity;
}

} // namespace Tessarine::Fwd
