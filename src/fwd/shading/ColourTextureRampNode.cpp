#include "fwd/shading/ColourTextureRampNode.h"

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_colourTextureRampNodeListed =
        Scenegraph::ListParameterTable("ColourTextureRampNode", kColourTextureRampNodeParameters);

} // namespace

ColourTextureRampNode::ColourTextureRampNode() { Scenegraph::NameParameters(*this, kColourTextureRampNodeParameters); }

} // namespace Tessarine::Fwd
