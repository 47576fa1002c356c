#pragma once
// "ImageBlit": the document side of the image blit: the common blend and
// channel properties, "Use Image Alpha" and "Shader".

#include "fwd/postfx/ImageBlitPostProcess.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself.
class FwdImageBlitPostProcess : public FwdBasePostProcessNode {
public:
    FwdImageBlitPostProcess();
    ~FwdImageBlitPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ImageBlitPostProcess& GetPostProcess() { return m_node; }

private:
    Fwd::ImageBlitPostProcess m_node;
};

} // namespace Tessarine::FwdFX
