/*
 * Declares a modifier with two sources for its value, a live controller addressed by device,
 * channel and controller number, or an envelope. Both sources go through the same scale and
 * offset.
 */
#pragma once
// Hands on a MIDI controller's value (or a recorded one), scaled and
// offset.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class MIDIModifierNode : public WithParameters<MIDIModifierNode, BaseModifierNode> {
public:
    // The highest device number ReadValue accepts, itself included.
    static constexpr int32_t kMaxDevice = 256;

    MIDIModifierNode();
    ~MIDIModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // The recorded value, or the controller (0 without a MIDI handler).
    float ReadValue();

    Envelope m_scale;
    Envelope m_offset;
    Envelope m_recordedValue;
    // ReadValue may reset this to 0, which is why that method is not const.
    int32_t m_device = 0;
    int32_t m_channel = 0;
    int32_t m_controller = 0;
    // Any nonzero value selects m_recordedValue.
    int32_t m_useRecorded = 0;
    // The reading before scale and offset, refreshed by each ApplyToEnvelope.
    float m_receivedValue = 0.0f;
};

using MIDIModifierNodeParameter = Parameter<MIDIModifierNode>;
inline constexpr MIDIModifierNodeParameter kMIDIModifierNodeParameters[] = {
        MIDIModifierNodeParameter{&MIDIModifierNode::m_scale, "Scale", "1"},
        MIDIModifierNodeParameter{&MIDIModifierNode::m_offset, "Offset", "0"},
        MIDIModifierNodeParameter{&MIDIModifierNode::m_recordedValue, "Recorded Value", "0"},
};
constexpr const auto& ParametersOf(const MIDIModifierNode*) { return kMIDIModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
