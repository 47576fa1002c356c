#pragma once
// "Plain Deformer": moves the points of the object it hangs below towards
// where its effector transform (position, rotation and scale properties,
// or the world matrix of the node linked to "Transform Node") puts them,
// scaled by "Amount" and "Blend Amount". The node type pushes its
// properties into its embedded run-time deformer. Not a DeformerTypeOf:
// its "Shader" overrides the shared displacement effect rather than
// replacing the class effect.

#include "fwd/deformers/TransformDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdTransformDeformerNode
    : public NodeTypeOf<FwdTransformDeformerNode, FwdBaseObjectDeformerNode, Fwd::TransformDeformerNode> {
public:
    using N = Fwd::TransformDeformerNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "ECE25332-DD36-4078-BFB2-848DE65B0A24";
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;
    static constexpr Row kRows[] = {
            Row{"Attributes", "Amount", "1"}.Drives(&N::m_amount),
            Row{"Attributes", "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirection)
                    .NumberedChoices(kDisplacementDirections),
    };

    // The rows, then the nine effector transform properties (not rows: one
    // envelope array of the run-time node).
    FwdTransformDeformerNode();

    // Base values and rows, then the shader override and the effector
    // envelopes into the given run-time node when it is a plain deformer,
    // else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::TransformDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    float m_effector[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
};

} // namespace Tessarine::FwdFX
