#pragma once
// "Screen Projection": the node type of the run-time screen projection. It
// owns one Fwd::ScreenProjectionNode (transformed like any node), copies
// "Output Enabled", "Show Geometry" and the "Shader" resource's effect, and
// binds "Border Size" and the output rectangle and rotation to the run-time
// envelopes of the same names. Declared by its catalogue row and rows
// (NodeTypeOf); the shader hand-over is its own apply step.

#include "fwd/cameras/ScreenProjectionNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdScreenProjectionNode
    : public NodeTypeOf<FwdScreenProjectionNode, FwdBaseNode, Fwd::ScreenProjectionNode, CameraShaderValue> {
public:
    using N = Fwd::ScreenProjectionNode;
    using Row = FXBase::PropertyRow<N, CameraShaderValue>;
    static constexpr const char* kClassId = "773CCC50-659C-4C71-A29A-34B8BA5D43FA";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;
    static constexpr const char* kOutput = "Output";
    static constexpr Row kRows[] = {
            Row{CameraNames::kAttributes, "Output Enabled", "1"}
                    .Copies(&N::m_outputEnabled)
                    .Widget(CameraNames::kCheckBox),
            Row{CameraNames::kAttributes, "Show Geometry", "1"}
                    .Copies(&N::m_showGeometry)
                    .Widget(CameraNames::kCheckBox),
            Row{CameraNames::kAttributes, "Shader", "0"}
                    .Keeps(&CameraShaderValue::m_shader)
                    .Accepts(kShaderResourceTypes),
            Row::Of(CameraNames::kAttributes, Fwd::kScreenProjectionNodeParameters, &N::m_borderSize),
            Row::Of(kOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputX0),
            Row::Of(kOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputY0),
            Row::Of(kOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputX1),
            Row::Of(kOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputY1),
            Row::Of(kOutput, Fwd::kScreenProjectionNodeParameters, &N::m_outputRotation),
    };

    FwdScreenProjectionNode() { SetColour(0xCCAA99); }
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ScreenProjectionNode& GetProjectionNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
