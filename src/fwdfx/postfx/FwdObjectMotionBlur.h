#pragma once
// "Motion Blur" (type name "Object Motion Blur"): the document side of the
// object motion blur: "Blend Amount", "Active" and the four animatable
// values bound to run-time envelopes, the switches and modes copied, and
// "Shader". "Apply To Opaque Objects Only" is kept in the document only.

#include "fwd/postfx/ObjectMotionBlur.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

class FwdObjectMotionBlur : public FwdBasePostProcessNode {
public:
    FwdObjectMotionBlur();
    ~FwdObjectMotionBlur() override;

    const char* GetTypeName() const override { return "Object Motion Blur"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ObjectMotionBlur& GetPostProcess() { return m_node; }

private:
    Fwd::ObjectMotionBlur m_node;
    float m_blendAmountValue = 1.0f;
    float m_blurScale = 1.0f;
    int m_directionMode = 0;
    int m_depthTestEnabled = 1;
    int m_lockFrameRate = 0;
    float m_lockedFrameRate = 30.0f;
    int m_limitBlurLength = 0;
    float m_maxBlurLength = 0.5f;
    int m_lineTraceMode = 0;
    float m_lineStepSize = 4.0f;
    int m_opaqueOnly = 0;
};

} // namespace Tessarine::FwdFX
