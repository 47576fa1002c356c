/*
 * Gives opaque white as the default colour; out must have room for four floats.
 */
#include "scenegraph/modifiers/BaseColourModifierNode.h"

namespace Tessarine::Scenegraph {

uint32_t BaseColourModifierNode::GetTypeId() const { return kTypeId; }

float* BaseColourModifierNode::GetColour(float* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = 1.0f;
    return out;
}

} // namespace Tessarine::Scenegraph
