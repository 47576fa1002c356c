#pragma once
// "Composite Sources": combines the chain's image with the images linked to
// its "Composite Source" input, by a tinted mix, one of thirteen blend modes
// or as the image's alpha.

#include "fwd/video/VideoCompositeNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FwdFX {

class FwdVideoCompositeNode : public FwdVideoFilterNode<Fwd::VideoCompositeNode> {
public:
    FwdVideoCompositeNode();

    // The colours go straight to the run-time node every frame.
    void Update(FXBase::UpdateContext& context) override;
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    float m_colour0[4] = {1, 1, 1, 1};
    float m_colour1[4] = {1, 1, 1, 1};
};

} // namespace Tessarine::FwdFX
