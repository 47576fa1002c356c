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

class FwdParticleGPUSDFAffectorNode : public FwdBaseNode {
public:
    FwdParticleGPUSDFAffectorNode();
    ~FwdParticleGPUSDFAffectorNode() override;

    const char* GetTypeName() const override { return "Object Distance Field Affector"; }
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ParticleGPUSDFAffectorNode& GetAffector() { return m_node; }

private:
    int32_t m_mode = 1;
    float m_values[8] = {1.0f, 10.0f, 1.0f, 1.0f, 0.05f, 0.0f, 0.2f, 1.0f};
    int32_t m_useColours = 1;
    int32_t m_invert = 0;
    int32_t m_allowAnimation = 0;
    int32_t m_sizes[3] = {64, 64, 64};
    FwdParticleAffectorSettings m_settings;
    Fwd::ParticleGPUSDFAffectorNode m_node;
};

} // namespace Tessarine::FwdFX
