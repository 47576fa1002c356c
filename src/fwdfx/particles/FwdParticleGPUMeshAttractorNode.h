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

class FwdParticleGPUMeshAttractorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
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
    Fwd::ParticleGPUMeshAttractorNode m_node;
};

} // namespace Tessarine::FwdFX
