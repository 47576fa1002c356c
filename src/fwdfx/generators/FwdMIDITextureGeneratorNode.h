#pragma once
// "MIDI Keyboard Texture": the node type of the MIDI keyboard generator.
// Besides the generator base's properties it picks the MIDI input device
// ("<Default>" is the first) and channel, and binds the follower's settings
// to the run-time node's envelopes.

#include "fwd/generators/MIDITextureGeneratorNode.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty), events of its own.
class FwdMIDITextureGeneratorNode : public GeneratorTypeOf<FwdMIDITextureGeneratorNode, Fwd::MIDITextureGeneratorNode> {
public:
    using N = Fwd::MIDITextureGeneratorNode;
    using Row = FXBase::PropertyRow<N>;
    using F = FollowerSetting;
    static constexpr const char* kClassId = "C9A3417B-C771-4BCC-9535-542C424CF87B";
    static constexpr const char* kNodeName = "MIDI Keyboard";
    static constexpr int32_t kDefaultDevice = 65535;
    // Device entries listed up to this index ("<Unknown>" past the devices).
    static constexpr int32_t kListedDevices = 16;
    // The device list is the MIDI handler's, answered by DescribeProperty.
    static constexpr Row kRows[] = {
            Row{"Attributes", "Device", "0"}.Copies(&N::m_device),
            Row{"Attributes", "Channel", "0"}.Copies(&N::m_channel),
            FollowerRow<N>(F::kAttack, "0.5"),
            FollowerRow<N>(F::kDecay, "0.5"),
            FollowerRow<N>(F::kMinValue, "0"),
            FollowerRow<N>(F::kMaxValue, "1"),
            FollowerRow<N>(F::kMaxClamp, "100"),
            FollowerRow<N>(F::kSpikiness, "1.0"),
            FollowerRow<N>(F::kScale, "1"),
            Row::Of("Attributes", Fwd::kMIDITextureParameters, &N::m_offset),
            FollowerRow<N>(F::kSmoothness, "0"),
            Row::Of("Attributes", Fwd::kMIDITextureParameters, &N::m_falloffRange),
    };

    // Near the start, out of range and on a reset-state event the follower
    // starts afresh.
    void OnEvent(FXBase::Event& event) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
