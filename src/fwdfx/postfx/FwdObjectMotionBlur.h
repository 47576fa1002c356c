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
    int32_t m_lockFrameRate = 0;
};

} // namespace Tessarine::FwdFX
