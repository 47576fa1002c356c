#pragma once
// "Video Sampler Modifier": drives properties with the brightness of one
// pixel of the image linked to its "Video Node" input, at a location given
// in [0, 1] or in pixels; the node's description shows the value.

#include "fwd/modifiers/VideoSamplerModifierNode.h"
#include "fwdfx/modifiers/FwdModifierNode.h"

#include <string>

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (its description shows its value).
class FwdVideoSamplerModifierNode : public FwdModifierNode<Fwd::VideoSamplerModifierNode> {
public:
    FwdVideoSamplerModifierNode();

    // " : " and the latest output with four decimals.
    std::string GetDescription() const override;
};

} // namespace Tessarine::FwdFX
