#pragma once
// "Depth of Field": the document side of the depth blur. "Blend Amount",
// the blur size, quality and the aperture's shape (circle, hexagon or an
// image, rotated) drive the embedded run-time node; "Apply To Opaque
// Objects Only" runs it with the solid geometry of deferred frames.

#include "fwd/postfx/DepthOfField.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdDepthOfField : public FwdBaseModifier {
public:
    FwdDepthOfField();
    ~FwdDepthOfField() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Depth of Field"; }

    Fwd::DepthOfField& GetPostProcess() { return m_node; }

private:
    float m_blendAmount = 1.0f;
    float m_maxBlurSize = 0.1f;
    float m_samplingQuality = 1.0f;
    int m_sampleShape = 0;
    float m_sampleShapeRotation = 0.0f;
    FXBase::Resource* m_sampleShapeImage = nullptr;
    int m_opaqueOnly = 1;
    FXBase::Resource* m_shaderResource = nullptr;
    Fwd::DepthOfField m_node;
};

} // namespace Tessarine::FwdFX
