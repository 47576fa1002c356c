#pragma once
// "Colour Image Ramp": the node type of the run-time image ramp. Its
// "Colour Image" (an image resource) becomes the ramp's texture.

#include "fwd/shading/ColourTextureRampNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdColourTextureRamp : public FwdBaseModifier {
public:
    FwdColourTextureRamp();
    ~FwdColourTextureRamp() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Takes the image's texture again every frame: one loaded later, or
    // replaced by a reload, reaches the ramp.
    void Update(FXBase::UpdateContext& context) override;
    const char* GetTypeName() const override { return "Colour Image Ramp"; }

    Fwd::ColourTextureRampNode& GetRamp() { return m_node; }

private:
    Fwd::ColourTextureRampNode m_node;
    FXBase::Resource* m_colourImage = nullptr;
};

} // namespace Tessarine::FwdFX
