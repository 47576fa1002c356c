#pragma once
// Hands on a MIDI controller's value (or a recorded one), scaled and
// offset.

#include "scenegraph/modifiers/BaseModifierNode.h"

namespace Tessarine::Scenegraph {

class MIDIModifierNode : public BaseModifierNode {
public:
    static constexpr int32_t kMaxDevice = 256;

    MIDIModifierNode();
    ~MIDIModifierNode() override = default;

    int32_t GetEnvelopes(EnvelopeList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // The recorded value, or the controller (0 without a MIDI handler).
    float ReadValue();

    Envelope m_scale;
    Envelope m_offset;
    Envelope m_recordedValue;
    int32_t m_device = 0;
    int32_t m_channel = 0;
    int32_t m_controller = 0;
    int32_t m_useRecorded = 0;
    float m_receivedValue = 0.0f;
};

} // namespace Tessarine::Scenegraph
