#pragma once
// Base of sound-playing nodes: the sound and its "Volume Control".

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class AudioNode : public WithParameters<AudioNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 1933;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    AudioNode();
    ~AudioNode() override = default;

    uint32_t GetTypeId() const override;

    void* m_sound = nullptr; // set by the owning sound node
    Envelope m_volumeControl;
};

using AudioNodeParameter = Parameter<AudioNode>;
inline constexpr AudioNodeParameter kAudioNodeParameters[] = {
        AudioNodeParameter{&AudioNode::m_volumeControl, "Volume Control", "1"},
};
constexpr const auto& ParametersOf(const AudioNode*) { return kAudioNodeParameters; }

} // namespace Tessarine::Scenegraph
