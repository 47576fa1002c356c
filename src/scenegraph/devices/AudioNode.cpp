#include "scenegraph/devices/AudioNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_audioNodeListed = ListParameterTable("AudioNode", kAudioNodeParameters);

} // namespace

AudioNode::AudioNode() { NameParameters(*this, kAudioNodeParameters); }

uint32_t AudioNode::GetTypeId() const { return kTypeId; }

} // namespace Tessarine::Scenegraph
