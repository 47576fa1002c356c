#pragma once
// Base of sound-playing nodes: the sound and its "Volume Control".

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"

namespace Tessarine::Scenegraph {

class AudioNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 1933;
    static constexpr uint32_t kTypeId = BaseNode::kTypeId * kPrime;

    AudioNode();
    ~AudioNode() override = default;

    uint32_t GetTypeId() const override;
    int32_t GetEnvelopes(EnvelopeList& out) override;

    void* m_sound = nullptr; // set by the owning sound node
    Envelope m_volumeControl;
};

} // namespace Tessarine::Scenegraph
