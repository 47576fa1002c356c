#pragma once
// "Field Level Set Root": the node type of a level-set field (see
// FieldRootTypeOf). The grid size, the switches, the renormalise
// iterations, the up-res flag, the shaders and the dampening, locked-rate
// and floor envelopes go into its run-time field; time events at the
// start, out-of-range and reset-state events clear the field.

#include "fwd/fields/FieldLevelSetNode.h"
#include "fwd/fields/Fluid2DSolver.h"
#include "fwd/fields/Fluid3DSolver.h"
#include "fwdfx/fields/FieldRootTypeOf.h"

namespace Tessarine::FwdFX {

struct FieldLevelSetRootValues : FieldRootValues, FieldShaderOwner {
    FXBase::Resource* m_solverShader = nullptr;
};

// A class of its own: values it keeps and pushes in its own apply step.
class FwdFieldLevelSetRootNode
    : public FieldRootTypeOf<FwdFieldLevelSetRootNode, Fwd::FieldLevelSetNode, FieldLevelSetRootValues> {
public:
    using N = Fwd::FieldLevelSetNode;
    static constexpr const char* kClassId = "F2FC125A-3714-44C0-9D19-2277864230F9";
    static constexpr const char* kTypeName = "Field Level Set Root";
    static constexpr const char* kNodeName = "Field Root";
    static constexpr bool kTakesPostProcesses = false;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            WidthRow(),
            HeightRow(),
            DepthRow(),
            Row::Of("Attributes", Fwd::kFieldLevelSetParameters, &N::m_velocityDampening),
            LockRow(),
            Row::Of("Attributes", Fwd::kFieldLevelSetParameters, &N::m_lockedUpdateFramerate),
            Row{"Attributes", "Wrap Update At Edges", "1"}.Copies(&N::m_wrapAtEdges).Widget(kCheckBox),
            Row{"Attributes", "Clear Every Frame", "0"}.Copies(&N::m_clearEveryFrame).Widget(kCheckBox),
            Row{"Attributes", "Visualise Field", "0"}.Copies(&N::m_visualise).Widget(kCheckBox),
            Row{"Attributes", "Renormalise Iterations", "2"}.Copies(&N::m_renormaliseIterations),
            Row{"Attributes", "Up-Res Distance Field", "0"}.Copies(&N::m_upResDistance).Widget(kCheckBox),
            Row::Of("Attributes", Fwd::kFieldLevelSetParameters, &N::m_floorHeight),
            Row::Of("Attributes", Fwd::kFieldLevelSetParameters, &N::m_floorBlend),
            ShaderRow("Attributes"),
            Row{"Attributes", "Solver Shader", "0"}
                    .Keeps(&FieldLevelSetRootValues::m_solverShader)
                    .Accepts(kShaderResourceTypes),
    };

    // The sides, and the solver shader into both solvers.
    void ApplyOwn(N& node) const
    {
        ApplySides(node);
        Fwd::BaseShader* solver = ShaderResource::GetShaderOf(m_solverShader);
        node.m_solver2D->m_shaderInUse = solver;
        node.m_solver3D->m_shaderInUse = solver;
    }

    Fwd::FieldLevelSetNode& GetLevelSetNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
