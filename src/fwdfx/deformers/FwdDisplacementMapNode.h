#pragma once
// "Displacement Map": pushes the points of the object (or particles) it
// hangs below by a value read from an image, a linked image node or noise
// through a linked mapping. The node type pushes its properties into its
// embedded run-time deformer.

#include "fwd/deformers/DisplacementMapNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdDisplacementMapNode : public FwdBaseObjectDeformerNode {
public:
    FwdDisplacementMapNode();
    ~FwdDisplacementMapNode() override;

    // Base values, then the envelopes, the direction, the shader and the
    // image into the given run-time node when it is a displacement map,
    // else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // An image still loading when the properties were applied is taken as
    // soon as its resource has it.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Displacement Map"; }
    Fwd::DisplacementMapNode* GetDeformerNode() override { return &m_node; }

private:
    FXBase::Resource* m_image = nullptr;
    Fwd::DisplacementMapNode m_node;
};

} // namespace Tessarine::FwdFX
