#pragma once
// "Tilt Shift": the document side of the gradient-driven blur. The blend
// settings are the base's; "Apply To Opaque Objects Only" stays in the
// document (the effect always runs on the resolved image).

#include "fwd/postfx/TiltShiftPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdTiltShift : public FwdBasePostProcessNode {
public:
    FwdTiltShift();
    ~FwdTiltShift() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::TiltShiftPostProcess& GetPostProcess() { return m_node; }

private:
    int m_mode = 1;
    float m_blurSize = 0.05f;
    float m_maxSpriteSize = 0.1f;
    float m_colourDifferenceThreshold = 0.05f;
    FXBase::Resource* m_spriteTexture = nullptr;
    int m_opaqueOnly = 0;
    Fwd::TiltShiftPostProcess m_node;
};

} // namespace Tessarine::FwdFX
