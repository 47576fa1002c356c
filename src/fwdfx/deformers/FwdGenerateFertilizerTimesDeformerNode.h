#pragma once
// "Generate Fertilizer Times Deformer": writes per-vertex growth times (edge
// distance from seed vertices, or an image's brightness) into the object it
// hangs below, so that the object grows over them as its fertilizer values
// animate. Properties: "Use Amount" (the seed threshold), "Mode" (how seeds
// are chosen), "Seed" and "Visualise Times".

#include "fwd/deformers/FertilizerTimeGeneratorDeformerNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"
#include "fxbase/application/PropertyRequest.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty).
class FwdGenerateFertilizerTimesDeformerNode
    : public DeformerTypeOf<FwdGenerateFertilizerTimesDeformerNode, Fwd::FertilizerTimeGeneratorDeformerNode> {
public:
    using N = Fwd::FertilizerTimeGeneratorDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "24A7EB8D-9634-4BE8-9687-18BB8A225CF3";
    static constexpr const char* kTypeName = "Generate Fertilizer Times";
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
    static constexpr PropertyChoice kModes[] = {
            {0, "Single Point"}, {1, "Random Points"}, {2, "Weightmap"}, {3, "Seed From Image"}, {4, "Image Direct"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFertilizerTimeGeneratorDeformerParameters, &N::m_useAmount),
            Row{"Attributes", "Mode", "0"}.Copies(&N::m_mode).NumberedChoices(kModes),
            Row{"Attributes", "Seed", "0"}.Copies(&N::m_seed),
            Row{"Attributes", "Visualise Times", "0"}
                    .Copies(&N::m_visualise)
                    .Widget(FXBase::PropertyRequest::WIDGET_CHECKBOX),
    };

    // "Blend Amount" is hidden from the editor.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
