#pragma once
// "Point Deformer": the points of the object (or GPU particle system)
// linked to "Point Source" displace, attract or repel the vertices of the
// object the deformer hangs below and blend their colours. Properties in
// "Attributes": "Displacement Amount", "Point Displacement Mode", "Point
// Colour Mode", "Point Falloff Distance", "Point Falloff Power", "Point
// Normal Direction Weight", "Colour Blend Amount", "Colour" and "Find
// Shader" (the closest-point grid's effect).

#include "fwd/deformers/PointDeformerNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

struct PointDeformerValues {
    float m_colour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_findShader = nullptr;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdPointDeformerNode : public DeformerTypeOf<FwdPointDeformerNode, Fwd::PointDeformerNode, PointDeformerValues> {
public:
    using N = Fwd::PointDeformerNode;
    using V = PointDeformerValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "2AEA936A-03C9-47C9-B9FA-235FBD7057DF";
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
    static constexpr PropertyChoice kDisplacementModes[] = {{0, "Displace"}, {1, "Attract"}, {2, "Repel"}};
    static constexpr PropertyChoice kColourModes[] = {{0, "Point Colour"}, {1, "Distance"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kPointDeformerParameters, &N::m_displacementAmount),
            Row{"Attributes", "Point Displacement Mode", "0"}
                    .Copies(&N::m_displacementMode)
                    .NumberedChoices(kDisplacementModes),
            Row{"Attributes", "Point Colour Mode", "0"}.Copies(&N::m_colourMode).NumberedChoices(kColourModes),
            Row::Of("Attributes", Fwd::kPointDeformerParameters, &N::m_pointFalloffDistance),
            Row::Of("Attributes", Fwd::kPointDeformerParameters, &N::m_pointFalloffPower),
            Row::Of("Attributes", Fwd::kPointDeformerParameters, &N::m_normalDirectionWeight),
            Row::Of("Attributes", Fwd::kPointDeformerParameters, &N::m_colourBlendAmount),
            Row{"Attributes", "Colour", "1,1,1,1"}.Keeps(&V::m_colour).Widget(FXBase::PropertyRequest::WIDGET_COLOUR),
            Row{"Attributes", "Find Shader", "0"}.Keeps(&V::m_findShader).Accepts(kShaderResourceTypes),
    };

    // The family's, then the closest-point grid's effect and the colour.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
