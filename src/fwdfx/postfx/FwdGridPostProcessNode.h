#pragma once
// "Grid": the document side of the world grid: "Line Width" and
// "Contrast" drive the run-time node's envelopes, "Shader" its effect.

#include "fwd/postfx/GridPostProcessNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdGridPostProcessNode : public ShadedTypeOf<FwdGridPostProcessNode, FwdBaseModifier, Fwd::GridPostProcessNode> {
public:
    using N = Fwd::GridPostProcessNode;
    using Row = FXBase::PropertyRow<N, PostFxShaderValue>;
    static constexpr const char* kClassId = "BAF45FD3-607D-4199-AC52-09FCCC6816A5";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kGridPostProcessNodeParameters, &N::m_lineWidth).Default("0.1"),
            Row::Of("Attributes", Fwd::kGridPostProcessNodeParameters, &N::m_contrast).Default("0.5"),
    };

    Fwd::GridPostProcessNode& GetPostProcess() { return m_node; }
};

} // namespace Tessarine::FwdFX
