#pragma once
// The field fluid affector: turns a field's velocity into an incompressible,
// self-advecting fluid. Called before the field's own step every update, it
// projects the velocity to zero divergence, advects the velocity by itself
// with damping, adds vorticity confinement and diffuses the colour or
// density, with an embedded 2D or 3D solver. "Simulation Speed" scales the
// time step of its passes; the step is always restored before it returns.
// A field root gets the plain projection (20 Jacobi iterations in 3D, 16 in
// 2D); a level-set root (flag 1) gets the walled one with the configured
// iteration count.

#include "fwd/fields/FieldAffectorNode.h"
#include "fwd/fields/Fluid2DSolver.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class FieldFluidAffectorNode : public Scenegraph::WithParameters<FieldFluidAffectorNode, FieldAffectorNode> {
public:
    static constexpr int32_t kMaxSolverIterations = 500;

    FieldFluidAffectorNode();
    ~FieldFluidAffectorNode() override;

    void ReleaseFrameResources() override;

    void Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget** velocity,
                 int32_t levelSet) override;
    void Apply3D(RenderContext* context, D3D11::VolumeTexture** density, D3D11::VolumeTexture** velocity,
                 int32_t levelSet) override;

    // An effect that replaces both solvers' own (null: their own).
    void SetShader(BaseShader* effect);
    // Clamped to [0, 500].
    void SetSolverIterations(int32_t iterations);
    int32_t GetSolverIterations() const { return m_solverIterations; }

    Scenegraph::Envelope m_simulationSpeed;
    Scenegraph::Envelope m_vorticityConfinement;
    Scenegraph::Envelope m_diffusionAmount;
    Scenegraph::Envelope m_velocityDampening;
    Fluid2DSolver m_solver2D;
    Fluid3DSolver m_solver3D;

private:
    int32_t m_solverIterations = 20;
};

using FieldFluidAffectorParameter = Scenegraph::Parameter<FieldFluidAffectorNode>;
inline constexpr FieldFluidAffectorParameter kFieldFluidAffectorParameters[] = {
        {&FieldFluidAffectorNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&FieldFluidAffectorNode::m_vorticityConfinement, "Vorticity Confinement"},
        {&FieldFluidAffectorNode::m_diffusionAmount, "Diffusion Amount"},
        {&FieldFluidAffectorNode::m_velocityDampening, "Velocity Dampening"},
};
constexpr const auto& ParametersOf(const FieldFluidAffectorNode*) { return kFieldFluidAffectorParameters; }

} // namespace Tessarine::Fwd
