#pragma once
// "FPS Counter Value": drives properties with the player's frames per
// second, mean CPU frame time or mean GPU frame time (milliseconds), each
// over the last ten frames; the node's description shows the value.

#include "fwd/modifiers/FPSValueModifierNode.h"
#include "fwdfx/modifiers/FwdModifierNode.h"

#include <string>

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (its description shows its value).
class FwdFPSValueModifierNode : public FwdModifierNode<Fwd::FPSValueModifierNode> {
public:
    FwdFPSValueModifierNode();

    // " : " and the latest output with four decimals.
    std::string GetDescription() const override;
};

// The description text of the value nodes that show their output there.
std::string DescribeModifierValue(float value);

} // namespace Tessarine::FwdFX
