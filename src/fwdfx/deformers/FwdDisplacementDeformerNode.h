#pragma once
// "Displacement Deformer": pushes the points of the object (or particles)
// it hangs below along their normals, away from the deformer or along its
// Z axis by a random value per point, animated fractal noise, a grid
// pattern and a texture. The node type pushes its properties into its
// embedded run-time deformer.

#include "fwd/deformers/DisplacementDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdDisplacementDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdDisplacementDeformerNode();
    ~FwdDisplacementDeformerNode() override;

    // Base values, then the envelopes, the direction, the shader and the
    // image into the given run-time node when it is a displacement
    // deformer, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Displacement Deformer"; }
    Fwd::DisplacementDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    FXBase::Resource* m_image = nullptr;
    Fwd::DisplacementDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
