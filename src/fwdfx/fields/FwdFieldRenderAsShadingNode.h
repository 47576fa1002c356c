#pragma once
// "Field Render As Shading" ("Render To Object Surface"): the node type
// that paints a field onto the surfaces of scene objects.

#include "fwd/fields/FieldRenderAsShadingNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

// Still a class: its "Blend Mode" list is the document's image blend modes, not yet visible to the
// run-time side.
class FwdFieldRenderAsShadingNode
    : public FieldTypeOf<FwdFieldRenderAsShadingNode, FwdBaseNode, Fwd::FieldRenderAsShadingNode> {
public:
    using N = Fwd::FieldRenderAsShadingNode;
    static constexpr const char* kClassId = "D8EEABB3-E133-4DF6-8AF3-1BDCAAF63218";
    static constexpr const char* kTypeName = "Field Render As Shading";
    static constexpr uint32_t kApplyTypeId = Fwd::FieldBaseRenderNode::kTypeId;
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldRenderAsShadingParameters, &N::m_blendAmount),
            Row::Of("Attributes", Fwd::kFieldRenderAsShadingParameters, &N::m_brightness),
            Row::Of("Attributes", Fwd::kFieldRenderAsShadingParameters, &N::m_visible),
            Row::Of("Attributes", Fwd::kFieldRenderAsShadingParameters, &N::m_sortBias),
            Row::Of("Attributes", Fwd::kFieldRenderAsShadingParameters, &N::m_velocityAlphaScale),
            Row{"Attributes", "Blend Mode", "1"}.Copies(&N::m_blendMode).NumberedChoices(kBlendModes),
            Row{"Attributes", "Use Field Alpha Channel", "0"}
                    .Copies(&N::m_useFieldAlphas)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            Row{"Attributes", "Velocity To Alpha", "0"}
                    .Copies(&N::m_velocityToAlpha)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
            ShaderRow("Attributes"),
    };

    Fwd::FieldRenderAsShadingNode& GetShadingNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
