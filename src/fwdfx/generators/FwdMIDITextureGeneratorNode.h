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
    // Applied to the keyboard generator found (the given node or the own one).
    FXBase::PropertyRowsOf<Fwd::MIDITextureGeneratorNode>* m_rows = nullptr;
};

} // namespace Tessarine::FwdFX
