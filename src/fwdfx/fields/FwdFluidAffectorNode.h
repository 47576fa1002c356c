#pragma once
// "Fluid Affector": the document side of the field fluid affector. The four
// floats drive the run-time affector's envelopes, "Solver Iterations" (the
// walled projection's count under a level-set root) is clamped to 0..500,
// and a "Shader" resource replaces both solvers' own effects.

#include "fwd/fields/FieldFluidAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

#include <cstdint>

namespace Tessarine::FwdFX {

struct FieldFluidAffectorValues : FieldShaderOwner {
    int32_t m_solverIterations = 20;
};

// A class of its own: values it keeps and pushes in its own apply step.
class FwdFluidAffectorNode
    : public FieldTypeOf<FwdFluidAffectorNode, FwdBaseNode, Fwd::FieldFluidAffectorNode, FieldFluidAffectorValues> {
public:
    using N = Fwd::FieldFluidAffectorNode;
    static constexpr const char* kClassId = "A6A9008F-ACF0-4C1F-894B-E1BA451BB21B";
    static constexpr const char* kTypeName = "Field Fluid Affector";
    static constexpr uint32_t kApplyTypeId = Fwd::FieldAffectorNode::kTypeId;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldFluidAffectorParameters, &N::m_simulationSpeed),
            Row::Of("Attributes", Fwd::kFieldFluidAffectorParameters, &N::m_vorticityConfinement)
                    .Named("Vorticity Confinement Scale"),
            Row::Of("Attributes", Fwd::kFieldFluidAffectorParameters, &N::m_diffusionAmount),
            Row::Of("Attributes", Fwd::kFieldFluidAffectorParameters, &N::m_velocityDampening),
            Row{"Attributes", "Solver Iterations", "20"}.Keeps(&FieldFluidAffectorValues::m_solverIterations),
            ShaderRow("Attributes"),
    };

    FwdFluidAffectorNode() { SetColour(0x7733AA); }

    static void HandShader(N& node, Fwd::BaseShader* shader) { node.SetShader(shader); }
    void ApplyOwn(N& node) const { node.SetSolverIterations(m_solverIterations); }

    Fwd::FieldFluidAffectorNode& GetAffector() { return m_node; }
};

} // namespace Tessarine::FwdFX
