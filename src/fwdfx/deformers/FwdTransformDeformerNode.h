#pragma once
// "Plain Deformer": moves the points of the object it hangs below towards
// where its effector transform (position, rotation and scale properties,
// or the world matrix of the node linked to "Transform Node") puts them,
// scaled by "Amount" and "Blend Amount". The node type pushes its
// properties into its embedded run-time deformer.

#include "fwd/deformers/TransformDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdTransformDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdTransformDeformerNode();
    ~FwdTransformDeformerNode() override;

    // Base values, then the settings and envelopes into the given run-time
    // node when it is a plain deformer, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Plain Deformer"; }

    Fwd::TransformDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    float m_effector[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    Fwd::TransformDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
