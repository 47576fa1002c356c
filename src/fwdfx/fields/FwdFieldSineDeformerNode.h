#pragma once
// "Sine Deformer" (group "Fields::Deformers"): the document side of the
// field post affector that ripples a field's output with a sine wave. The
// wave's scales, amount, range and rate drive envelopes; the direction
// mode, the clock mode and the "Shader" effect are copied.

#include "fwd/fields/FieldSineDeformerNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/fields/FieldTypeOf.h"

namespace Tessarine::FwdFX {

// Still a class: its "Update Time Mode" list is the document's, not yet visible to the run-time side.
class FwdFieldSineDeformerNode : public FieldTypeOf<FwdFieldSineDeformerNode, FwdBaseNode, Fwd::FieldSineDeformerNode> {
public:
    using N = Fwd::FieldSineDeformerNode;
    static constexpr const char* kClassId = "BBA9AA88-2B8B-4E94-8CC1-57E380700FAA";
    static constexpr const char* kTypeName = "Field Sine Deformer";
    static constexpr uint32_t kApplyTypeId = Fwd::FieldAffectorNode::kTypeId;
    static constexpr FXBase::PropertyChoice kDirections[] = {{1, "Spherical"}, {2, "Planar"}};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFieldSineDeformerParameters, &N::m_sineScaleMajorAxis),
            Row::Of("Attributes", Fwd::kFieldSineDeformerParameters, &N::m_sineScaleMinorAxis),
            Row::Of("Attributes", Fwd::kFieldSineDeformerParameters, &N::m_displacementAmount),
            Row::Of("Attributes", Fwd::kFieldSineDeformerParameters, &N::m_noiseAmount),
            Row::Of("Attributes", Fwd::kFieldSineDeformerParameters, &N::m_falloffRange),
            Row::Of("Attributes", Fwd::kFieldSineDeformerParameters, &N::m_maxDisplacement),
            Row::Of("Attributes", Fwd::kFieldSineDeformerParameters, &N::m_animationRate),
            Row{"Attributes", "Displacment Direction", "2"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDirections),
            Row{"Attributes", "Update Time Mode", "1"}.Copies(&N::m_updateTimeMode).NumberedChoices(kUpdateTimeModes),
            ShaderRow("Attributes"),
    };

    Fwd::FieldSineDeformerNode& GetSineDeformer() { return m_node; }
};

} // namespace Tessarine::FwdFX
