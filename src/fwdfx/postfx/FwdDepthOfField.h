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
    const char* GetTypeName() const override { return "Depth of Field"; }

    Fwd::DepthOfField& GetPostProcess() { return m_node; }

private:
    FXBase::Resource* m_sampleShapeImage = nullptr;
    FXBase::Resource* m_shaderResource = nullptr;
    Fwd::DepthOfField m_node;
};

} // namespace Tessarine::FwdFX
