#pragma once
// "3D Object Outline": the G-buffer outlines of the run-time
// OutlinePostProcessNode, with their colour, width, per-kind weights and
// thresholds. The type has no "Active" or blend properties: the effect
// does not use the common blend.

#include "fwd/postfx/OutlinePostProcessNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

// A document-side class for the slider range it gives "Depth Threshold".
class FwdOutlinePostProcess : public ShadedTypeOf<FwdOutlinePostProcess, FwdBaseModifier, Fwd::OutlinePostProcessNode> {
public:
    using N = Fwd::OutlinePostProcessNode;
    using Row = FXBase::PropertyRow<N, PostFxShaderValue>;
    static constexpr const char* kClassId = "AFD2E9B9-B5E7-482A-ACCF-249CD4C98255";
    static constexpr const char* kTypeName = "Outline";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr FXBase::PropertyChannels<N> kColourChannels = {
            {&N::m_colourR, &N::m_colourG, &N::m_colourB, &N::m_colourA}};
    static constexpr Row kRows[] = {
            Row{"Attributes", "Shader", "0"}.Keeps(&PostFxShaderValue::m_shader).Accepts(kShaderResourceTypes),
            Row{"Attributes", "Apply To Solid Geometry Only", "1"}
                    .Copies(&N::m_solidGeometryOnly)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX)
                    .NumberedChoices(kNoYesChoices),
            Row{"Attributes", "Colour", "1,1,1,1"}
                    .Drives(kColourChannels)
                    .Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row::Of("Attributes", Fwd::kOutlinePostProcessNodeParameters, &N::m_lineWidth),
            Row::Of("Attributes", Fwd::kOutlinePostProcessNodeParameters, &N::m_materialAmount)
                    .Named("Material Weight"),
            Row::Of("Attributes", Fwd::kOutlinePostProcessNodeParameters, &N::m_objectAmount).Named("Object Weight"),
            Row::Of("Attributes", Fwd::kOutlinePostProcessNodeParameters, &N::m_normalAmount).Named("Normal Weight"),
            Row::Of("Attributes", Fwd::kOutlinePostProcessNodeParameters, &N::m_depthAmount).Named("Depth Weight"),
            Row::Of("Attributes", Fwd::kOutlinePostProcessNodeParameters, &N::m_normalThreshold),
            Row::Of("Attributes", Fwd::kOutlinePostProcessNodeParameters, &N::m_depthThreshold),
    };

    // "Depth Threshold" gets its slider's upper end.
    FwdOutlinePostProcess();

    Fwd::OutlinePostProcessNode& GetPostProcess() { return m_node; }
};

} // namespace Tessarine::FwdFX
