#pragma once
// "Colour Correction": levels, gamma, brightness, contrast, saturation and
// hue, channel scales and the three-point curves of the run-time
// ColourCorrectionNode, each property bound to the envelope it drives.

#include "fwd/postfx/ColourCorrectionNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

namespace Tessarine::FwdFX {

// A document-side class for an update step of its own, values it keeps itself, an apply step of its own.
class FwdColourCorrectionPostProcess : public FwdBasePostProcessNode {
public:
    FwdColourCorrectionPostProcess();
    ~FwdColourCorrectionPostProcess() override;

    // Copies "Apply To Solid Geometry Only" every frame.
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::ColourCorrectionNode& GetPostProcess() { return m_node; }

private:
    Fwd::ColourCorrectionNode m_node;
    int32_t m_solidGeometryOnly = 0;
};

} // namespace Tessarine::FwdFX
