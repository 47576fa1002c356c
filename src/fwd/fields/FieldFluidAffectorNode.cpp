/*
 * Runs a small fluid simulation on a field's own velocity and colour or density, using one
 * embedded solver for 2D and one for 3D. Each Apply call takes the grid size from the velocity
 * resource, copies the current settings into the solver and runs its passes under a scaled time
 * step. The passes receive the caller's slots, so each one reads the slot's content as the pass
 * before left it.
 */
#include "fwd/fields/FieldFluidAffectorNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace Tessarine::Fwd {

namespace {

// Scales the context's time step for the affector's passes and restores it.
class FluidAffectorStep {
public:
    FluidAffectorStep(RenderContext* context, float speed) : m_context(context), m_saved(context->m_deltaTime)
    {
        // The passes read the step from the context, so scaling it there reaches them all: a step
        // of 0.02 at speed 0.5 becomes 0.01.
        context->m_deltaTime = m_saved * speed;
    }
    // Puts back the saved value instead of dividing by the speed, so a speed of 0 is undone
    // exactly too.
    ~FluidAffectorStep() { m_context->m_deltaTime = m_saved; }
    FluidAffectorStep(const FluidAffectorStep&) = delete;
    FluidAffectorStep& operator=(const FluidAffectorStep&) = delete;

private:
    RenderContext* m_context;
    float m_saved;
};

[[maybe_unused]] const bool g_fieldFluidAffectorParametersListed =
        Scenegraph::ListParameterTable("FieldFluidAffectorNode", kFieldFluidAffectorParameters);

} // namespace

FieldFluidAffectorNode::FieldFluidAffectorNode() { Scenegraph::NameParameters(*this, kFieldFluidAffectorParameters); }

FieldFluidAffectorNode::~FieldFluidAffectorNode()
{
    // Both solvers are released, whichever of them was used.
    m_solver2D.ReleaseTargets();
    m_solver3D.ReleaseFrameResources();
}

void FieldFluidAffectorNode::ReleaseFrameResources()
{
    FieldAffectorNode::ReleaseFrameResources();
    m_solver2D.ReleaseTargets();
    m_solver3D.ReleaseFrameResources();
}

void FieldFluidAffectorNode::SetShader(BaseShader* effect)
{
    // Both solvers switch together. With null each one returns to its own class shader, not to a
    // common one.
    m_solver2D.m_shaderInUse = effect ? effect : m_solver2D.GetClassShader();
    m_solver3D.m_shaderInUse = effect ? effect : m_solver3D.GetClassShader();
}

void FieldFluidAffectorNode::SetSolverIterations(int32_t iterations)
{
    // A request for 750 is stored as 500 and -3 as 0. Only the walled 3D projection reads the
    // count.
    m_solverIterations = std::clamp(iterations, 0, kMaxSolverIterations);
}

void FieldFluidAffectorNode::Apply2D(RenderContext* context, D3D11::RenderTarget** colour,
                                     D3D11::RenderTarget** velocity, int32_t)
{
    if (!context || !velocity || !*velocity) return;
    // Set on every call, so the solver follows a velocity target whose size has changed.
    m_solver2D.m_width = (*velocity)->GetWidth();
    m_solver2D.m_height = (*velocity)->GetHeight();
    const float diffusion = m_diffusionAmount.GetValue(), vorticity = m_vorticityConfinement.GetValue();
    m_solver2D.m_densityDiffusionRate = diffusion;
    m_solver2D.m_advectionDampingRate = m_velocityDampening.GetValue();
    // Lives to the end of the function, so the diffusion pass also runs with the scaled step.
    FluidAffectorStep step(context, m_simulationSpeed.GetValue());
    // Projection comes first so that the velocity is advected by a field whose divergence has
    // already been reduced.
    m_solver2D.Project(velocity, context);
    m_solver2D.Advect(velocity, *velocity, context, true);
    // A negative scale also runs the pass; 0 skips it.
    if (std::fabs(vorticity) > 0.0f) {
        m_solver2D.m_vorticityConfinementScale = vorticity;
        m_solver2D.ApplyVorticity(velocity, context);
    }
    if (diffusion > 0.0f && colour && *colour) m_solver2D.DiffuseDensities(diffusion, colour, context);
}

void FieldFluidAffectorNode::Apply3D(RenderContext* context, D3D11::VolumeTexture** density,
                                     D3D11::VolumeTexture** velocity, int32_t levelSet)
{
    if (!context || !velocity || !*velocity) return;
    const auto& desc = (*velocity)->GetDesc();
    m_solver3D.SetGridSize(desc.Width, desc.Height, desc.Depth, 0, 0, 0);
    const float diffusion = m_diffusionAmount.GetValue(), vorticity = m_vorticityConfinement.GetValue();
    m_solver3D.m_diffusion = diffusion;
    m_solver3D.m_dampening = m_velocityDampening.GetValue();
    FluidAffectorStep step(context, m_simulationSpeed.GetValue());
    // For a level-set root the density slot holds the level set, which the walled projection takes
    // as an input; null is passed on when there is none.
    if (levelSet) m_solver3D.ProjectWithBoundary(velocity, density ? *density : nullptr, context, m_solverIterations);
    else m_solver3D.Project(velocity, context);
    m_solver3D.Advect(velocity, *velocity, context, false);
    if (std::fabs(vorticity) > 0.0f) {
        m_solver3D.m_vorticityConfinementScale = vorticity;
        m_solver3D.ApplyVorticityConfinement(velocity, context);
    }
    if (diffusion > 0.0f && density && *density) m_solver3D.DiffuseDensities(diffusion, density, context);
}

} // namespace Tessarine::Fwd
