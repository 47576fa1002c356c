#pragma once
// "Screen Space Reflections": the document side of the screen-space
// reflections. "Minimum View Angle", "Step Size" and "Envmap Brightness"
// drive the embedded run-time node's envelopes; "Shader" replaces its
// effect.

#include "fwd/postfx/ScreenSpaceReflectionNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdScreenSpaceReflectionNode
    : public ShadedTypeOf<FwdScreenSpaceReflectionNode, FwdBaseModifier, Fwd::ScreenSpaceReflectionNode> {
public:
    using N = Fwd::ScreenSpaceReflectionNode;
    using Row = FXBase::PropertyRow<N, PostFxShaderValue>;
    static constexpr const char* kClassId = "EF43E221-CFFF-414a-9A3A-D3FFF2EA8BDE";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row::Of("Attributes", Fwd::kScreenSpaceReflectionNodeParameters, &N::m_minimumViewAngle),
            Row::Of("Attributes", Fwd::kScreenSpaceReflectionNodeParameters, &N::m_stepSize).Default("3"),
            Row::Of("Attributes", Fwd::kScreenSpaceReflectionNodeParameters, &N::m_envmapBrightness).Default("1.0"),
    };

    Fwd::ScreenSpaceReflectionNode& GetPostProcess() { return m_node; }
};

} // namespace Tessarine::FwdFX
