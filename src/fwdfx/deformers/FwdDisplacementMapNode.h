#pragma once
// "Displacement Map": pushes the points of the object (or particles) it
// hangs below by a value read from an image, a linked image node or noise
// through a linked mapping. The node type pushes its properties into its
// embedded run-time deformer.

#include "fwd/deformers/DisplacementMapNode.h"
#include "fwdfx/deformers/FwdDisplacementDeformerNode.h"

namespace Tessarine::FwdFX {

// A document-side class for an update step of its own, values it keeps itself, an apply step of its own.
class FwdDisplacementMapNode
    : public DeformerTypeOf<FwdDisplacementMapNode, Fwd::DisplacementMapNode, DeformerImageValue> {
public:
    using N = Fwd::DisplacementMapNode;
    using Row = FXBase::PropertyRow<N, DeformerImageValue>;
    static constexpr const char* kClassId = "4DFA7963-7934-4647-B78A-C1E1AD33EF87";
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
    static constexpr Row kRows[] = {
            Row{"Displacement", "Image", "0"}.Keeps(&DeformerImageValue::m_image).Accepts(kDeformerImageTypes),
            Row::Of("Displacement", Fwd::kDisplacementMapParameters, &N::m_displacementAmount),
            Row::Of("Displacement", Fwd::kDisplacementMapParameters, &N::m_maxDisplacement),
            Row{"Displacement", "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };

    // The family's, then the image into the deformer the values went to.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // An image still loading when the properties were applied is taken as
    // soon as its resource has it.
    void Update(FXBase::UpdateContext& context) override;
};

} // namespace Tessarine::FwdFX
