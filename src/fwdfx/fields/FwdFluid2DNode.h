#pragma once
// "Fluid 2D": the document side of the stand-alone 2D fluid. The colour and
// the three speeds go into the embedded run-time node; "Shader" replaces
// its dye-plane effect and "Solver Shader" the solver's effect.

#include "fwd/fields/Fluid2DNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

struct Fluid2DValues : FieldColourOwner {
    FXBase::Resource* m_solverShader = nullptr;
};

// A class of its own: values it keeps, its own activate, change and apply steps.
class FwdFluid2DNode : public FieldTypeOf<FwdFluid2DNode, FwdBaseNode, Fwd::Fluid2DNode, Fluid2DValues> {
public:
    using N = Fwd::Fluid2DNode;
    static constexpr const char* kClassId = "AAB64DC4-76AB-4EBD-8C3D-F5E5812F8E4C";
    static constexpr Row kRows[] = {
            ShaderRow("Attributes"),
            Row{"Attributes", "Solver Shader", "0"}.Keeps(&Fluid2DValues::m_solverShader).Accepts(kShaderResourceTypes),
            ColourRow("Attributes"),
            Row::Of("Attributes", Fwd::kFluid2DParameters, &N::m_simulationSpeed),
            Row::Of("Attributes", Fwd::kFluid2DParameters, &N::m_velocityScale),
            Row::Of("Attributes", Fwd::kFluid2DParameters, &N::m_randomVelocityScale),
    };

    bool Activate() override;
    // A changed property takes its value at once.
    int OnPropertyChanged(FXBase::Property* property) override;

    static void HandShader(N& node, Fwd::BaseShader* shader) { node.SetRenderEffectOverride(shader); }
    void ApplyOwn(N& node) const { node.SetSolverEffectOverride(ShaderResource::GetShaderOf(m_solverShader)); }

    Fwd::Fluid2DNode& GetFluid() { return m_node; }
};

} // namespace Tessarine::FwdFX
