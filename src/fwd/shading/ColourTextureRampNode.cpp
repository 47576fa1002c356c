#include "fwd/shading/ColourTextureRampNode.h"

namespace Tessarine::Fwd {

int32_t ColourTextureRampNode::GetEnvelopes(Scenegraph::EnvelopeList& out)
{
    out.PushBack(&m_colourSelectionPosition);
    return 1;
}

} // namespace Tessarine::Fwd
