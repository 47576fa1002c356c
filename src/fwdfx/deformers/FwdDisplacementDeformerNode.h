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
    float m_displacementAmount = 0.05f;
    float m_noiseAmount = 1.0f;
    float m_fractalNoiseAmount = 1.0f;
    float m_fractalNoiseScale = 1.0f;
    float m_fractalNoiseThreshold = 0.0f;
    float m_gridAmount = 0.0f;
    float m_textureAmount = 0.0f;
    float m_maxDisplacement = 10.0f;
    float m_animationRate = 0.0f;
    FXBase::Resource* m_image = nullptr;
    int32_t m_displacementDirection = 0;
    Fwd::DisplacementDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
