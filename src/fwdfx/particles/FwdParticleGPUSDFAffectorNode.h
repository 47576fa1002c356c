#pragma once
// "Object Distance Field Affector": the document side of the object
// distance field affector: "Mode" (attractor, repel, collision, follow
// contours), eight float "Attributes" as envelopes, the life curve (copied
// every frame), the shader that replaces the class's, the "Use Colours",
// "Invert Space" and "Allow Animation" checkboxes and the volume's "SDF
// Width", "SDF Height" and "SDF Depth" (16 to 256; else 64 with a record).

#include "fwd/particles/ParticleGPUSDFAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/particles/FwdParticleAffectorSettings.h"

namespace Tessarine::FwdFX {

class FwdParticleGPUSDFAffectorNode : public FwdBaseNode, public FwdParticleAffectorSettings {
public:
    FwdParticleGPUSDFAffectorNode();
    ~FwdParticleGPUSDFAffectorNode() override;

    const char* GetTypeName() const override { return "Object Distance Field Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUSDFAffectorNode& GetAffector() { return m_node; }

private:
    int32_t m_sdfWidth = 64, m_sdfHeight = 64, m_sdfDepth = 64;
    Fwd::ParticleGPUSDFAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
