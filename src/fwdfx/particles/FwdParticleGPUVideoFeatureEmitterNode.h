#pragma once
// "Video Feature Emitter": a GPU particle emitter below a "Particle Root"
// that gives birth on the feature points of an image (the "Image"
// resource, a linked video node's output, or the points of a linked "Find
// Features" node) and moves its particles with a linked "Optical Flow"
// node. Its properties drive the embedded run-time emitter.

#include "fwd/particles/ParticleGPUVideoFeatureEmitterNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdParticleGPUVideoFeatureEmitterNode : public FwdBaseNode {
public:
    FwdParticleGPUVideoFeatureEmitterNode();
    ~FwdParticleGPUVideoFeatureEmitterNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Copies the emission area into the run-time node.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Video Feature Emitter"; }

    Fwd::ParticleGPUVideoFeatureEmitterNode& GetEmitterNode() { return m_node; }

private:
    FXBase::Resource* m_image = nullptr;
    FXBase::Resource* m_shader = nullptr;
    int m_useThickness = 1;
    int m_trackEdgeFeaturesOnly = 0;
    int m_limitEmissionsPerPoint = 1;
    // The emission area's corners (two channels each, in four-float
    // members as the rows keep them).
    float m_emissionAreaMin[4] = {0, 0, 0, 0};
    float m_emissionAreaMax[4] = {1, 1, 0, 0};
    Fwd::ParticleGPUVideoFeatureEmitterNode m_node;
};

} // namespace Tessarine::FwdFX
