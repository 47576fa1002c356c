#pragma once
// "Mesh Attractor": the document side of the mesh attractor: six float
// "Attributes" as envelopes, "Spawn Mode" and "Use Colours" as drop-downs,
// the life curve (copied every frame), the shader that replaces the
// class's, and "Blend Mode" in "Blending". The source counts as available
// while "Object Nodes" has links.

#include "fwd/particles/ParticleGPUMeshAttractorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUMeshAttractorNode : public FwdBaseNode {
public:
    FwdParticleGPUMeshAttractorNode();
    ~FwdParticleGPUMeshAttractorNode() override;

    const char* GetTypeName() const override { return "Mesh Attractor"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    bool IsSourceAvailable() const override;

    Fwd::ParticleGPUMeshAttractorNode& GetAffector() { return m_node; }

private:
    int32_t m_spawnMode = 1;
    int32_t m_useColours = 1;
    int32_t m_blendMode = 0;
    float m_radius = 10.0f;
    float m_randomness = 0.0f;
    float m_velocityScale = 1.0f;
    float m_weight = 1.0f;
    float m_colourWeight = 1.0f;
    float m_stickiness = 1.0f;
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUMeshAttractorNode m_node;
};

} // namespace Tessarine::FwdFX
