#include "scenegraph/devices/AudioNode.h"

namespace Tessarine::Scenegraph {

AudioNode::AudioNode() : m_volumeControl("Volume Control", 1.0f) {}

uint32_t AudioNode::GetTypeId() const { return kTypeId; }

int32_t AudioNode::GetEnvelopes(EnvelopeList& out)
{
    out.PushBack(&m_volumeControl);
    return 1;
}

} // namespace Tessarine::Scenegraph
