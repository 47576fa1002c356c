#pragma once
// "Field Renderer": the node type that draws a field. Its six envelopes,
// the blend mode, the view switches, the slice count (kept within the
// renderer's limit) and the "Shader" go into its run-time renderer.

#include "fwd/fields/FieldRenderNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

struct FieldRenderValues : FieldShaderOwner {
    int32_t m_numSlices = 16;
};

// A class of its own: answers, and values it keeps and pushes in its own apply step.
class FwdFieldRenderNode
    : public FieldTypeOf<FwdFieldRenderNode, FwdBaseNode, Fwd::FieldRenderNode, FieldRenderValues> {
public:
    using N = Fwd::FieldRenderNode;
    static constexpr const char* kClassId = "CB0B2E35-1EEE-4258-BA92-26FAA2839381";
    static constexpr uint32_t kApplyTypeId = Fwd::FieldBaseRenderNode::kTypeId;
    static constexpr int32_t kCheckBox = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldRenderParameters, &N::m_alpha),
            Row::Of("Attributes", Fwd::kFieldRenderParameters, &N::m_brightness),
            Row::Of("Attributes", Fwd::kFieldRenderParameters, &N::m_visible),
            Row::Of("Attributes", Fwd::kFieldRenderParameters, &N::m_sortBias),
            Row::Of("Attributes", Fwd::kFieldRenderParameters, &N::m_velocityAlphaScale),
            Row::Of("Attributes", Fwd::kFieldRenderParameters, &N::m_alphaHeightScale),
            Row{"Attributes", "Raymarch 3D Fields", "0"}.Copies(&N::m_raymarch).Widget(kCheckBox),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            Row{"Attributes", "Velocity To Alpha", "0"}.Copies(&N::m_velocityToAlpha).Widget(kCheckBox),
            Row{"Attributes", "Volumetric", "0"}.Copies(&N::m_volumetric).Widget(kCheckBox),
            Row{"Attributes", "Num Slices", "16"}.Keeps(&FieldRenderValues::m_numSlices),
            Row{"Attributes", "Show Velocities", "0"}.Copies(&N::m_showVelocities).Widget(kCheckBox),
            ShaderRow("Attributes"),
    };

    void ApplyOwn(N& node) const { node.m_numSlices = std::clamp(m_numSlices, 1, N::kMaxSlices); }
    // Properties of a "Colour" group take the colour widget.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::FieldRenderNode& GetRenderNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
