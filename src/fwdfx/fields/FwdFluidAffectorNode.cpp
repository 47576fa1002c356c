/*
 * Registers the fluid affector's properties and passes its solver settings on. The four floats are
 * tied to run-time members by their rows, while the iteration count and the shader are kept here.
 * ApplyProperties hands those two over through setters, after the base step.
 */
#include "fwdfx/fields/FwdFluidAffectorNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kFluidAttributes = "Attributes";
using FluidAffectorRow = FXBase::PropertyRow<Fwd::FieldFluidAffectorNode, FwdFluidAffectorNode>;

} // namespace

FwdFluidAffectorNode::FwdFluidAffectorNode() : FwdBaseNode("Field Fluid Affector")
{
    BindSceneNode(&m_node);
    SetName("Field Fluid Affector");
    m_node.SetName("Field Fluid Affector");
    SetColour(0x7733AA);
    using N = Fwd::FieldFluidAffectorNode;
    using T = FwdFluidAffectorNode;
    constexpr const char* g = kFluidAttributes;
    // One table serves all instances. The vorticity row overrides its parameter's own name, so
    // documents and lookups must use the longer one.
    static const FluidAffectorRow kRows[] = {
            FluidAffectorRow::Of(g, Fwd::kFieldFluidAffectorParameters, &N::m_simulationSpeed),
            FluidAffectorRow::Of(g, Fwd::kFieldFluidAffectorParameters, &N::m_vorticityConfinement).Named("Vorticity Confinement Scale"),
            FluidAffectorRow::Of(g, Fwd::kFieldFluidAffectorParameters, &N::m_diffusionAmount),
            FluidAffectorRow::Of(g, Fwd::kFieldFluidAffectorParameters, &N::m_velocityDampening),
            FluidAffectorRow{g, "Solver Iterations", "20"}.Keeps(&T::m_solverIterations),
            FluidAffectorRow{g, "Shader", "0"}.Keeps(&T::m_shader).Accepts(kShaderResourceTypes),
    };
    // ApplyProperties passes this same type id when it looks for its target; change both together.
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::FieldAffectorNode::kTypeId);
}

// Lets go of m_node while it is still alive.
FwdFluidAffectorNode::~FwdFluidAffectorNode() { BindSceneNode(nullptr); }

void FwdFluidAffectorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Fwd::FieldFluidAffectorNode& node =
            FXBase::ApplyTargetOf<Fwd::FieldFluidAffectorNode>(target, m_node, Fwd::FieldAffectorNode::kTypeId);
    node.SetShader(ShaderResource::GetShaderOf(m_shader));
    // The default of 20 comes from the row; the count is passed as kept, with no limit applied on
    // this side.
    node.SetSolverIterations(m_solverIterations);
}

} // namespace Tessarine::FwdFX
