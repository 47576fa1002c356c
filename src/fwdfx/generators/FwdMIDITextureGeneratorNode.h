#pragma once
// "MIDI Keyboard Texture": the node type of the MIDI keyboard generator.
// Besides the generator base's properties it picks the MIDI input device
// ("<Default>" is the first) and channel, and binds the follower's settings
// to the run-time node's envelopes.

#include "fwd/generators/MIDITextureGeneratorNode.h"
#include "fwdfx/generators/FwdBaseGeneratorNode.h"

namespace Tessarine::FwdFX {

class FwdMIDITextureGeneratorNode : public FwdBaseGeneratorNode {
public:
    static const char* const kClassId;
    static constexpr int32_t kDefaultDevice = 65535;
    // Device entries listed up to this index ("<Unknown>" past the devices).
    static constexpr int32_t kListedDevices = 16;

    FwdMIDITextureGeneratorNode();
    ~FwdMIDITextureGeneratorNode() override;

    const char* GetTypeName() const override { return "MIDI Keyboard Texture"; }
    Fwd::MIDITextureGeneratorNode& GetGeneratorNode() { return m_node; }

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void OnEvent(FXBase::Event& event) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

private:
    Fwd::MIDITextureGeneratorNode m_node;
    int32_t m_device = 0;
    int32_t m_channel = 0;
    float m_attack = 0.5f;
    float m_decay = 0.5f;
    float m_minValue = 0.0f;
    float m_maxValue = 1.0f;
    float m_maxClamp = 100.0f;
    float m_spikiness = 1.0f;
    float m_scale = 1.0f;
    float m_offset = 0.0f;
    float m_smoothness = 0.0f;
    float m_falloffRange = 0.3f;
};

} // namespace Tessarine::FwdFX
