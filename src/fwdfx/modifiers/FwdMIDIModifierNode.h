#pragma once
// "MIDI Modifier": one controller (CC) of one channel of one MIDI input,
// scaled and offset, or its recording played back. It can learn device,
// channel and controller from the next message ("Listen For Channel/CC")
// and record the controller's moves as keys of "Recorded Value".
//
// "Device" is a document slot: 0 to 7 name the project's MIDI device map,
// anything else (65535 "<Default>" among them) the default device.
//
// Learning: the listener runs on the MIDI input's thread and stores the
// learned slot, channel and controller before it raises the learned flag
// (release); the main thread takes them over once it sees the flag
// (acquire) at the start of Update, OnPropertyChanged or DescribeProperty,
// and stops listening.

#include "core/system/MIDIListener.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "scenegraph/modifiers/MIDIModifierNode.h"

#include <atomic>
#include <cstdint>

namespace Tessarine::FwdFX {

// Its properties are its own: "Current Value" comes first; learning (a listener on the input thread) and recording are a state machine of its own.
class FwdMIDIModifierNode : public NodeTypeOf<FwdMIDIModifierNode, FwdBaseModifier, Scenegraph::MIDIModifierNode> {
public:
    static constexpr const char* kClassId = "D65B201A-6C39-4121-8ABF-D1B907FE801A";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    static constexpr int32_t kDefaultSlot = 65535;
    static constexpr int32_t kNumSlots = 8;
    // The handler's device that the default slot reads.
    static constexpr int32_t kDefaultDevice = 0;

    class FwdMIDIModifierListener : public Core::MIDIListener {
    public:
        explicit FwdMIDIModifierListener(FwdMIDIModifierNode* node) : m_node(node) {}
        // The input's thread: the message's device, channel and controller
        // become the learned values; the fourth value is not used.
        void OnMIDIMessage(int32_t device, int32_t channel, int32_t controller, int32_t value) override;

        FwdMIDIModifierNode* m_node;
    };

    FwdMIDIModifierNode();
    ~FwdMIDIModifierNode() override;

    Scenegraph::MIDIModifierNode& GetModifierNode() { return m_node; }
    FwdMIDIModifierListener& GetListener() { return m_listener; }

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;

    // Takes over learned values (main thread); nothing unless a message
    // was learned since the last call.
    void ApplyLearned();
    // Drops the old recording ("Recorded Value" back to 0 without keys).
    void StartRecording();
    // Sorts the recorded keys by time.
    void StopRecording();

    // The handler's device index of a document slot: the current
    // document's map for 0 to 7, the default device for any other slot;
    // the slot itself without a document.
    static int32_t DeviceIndexOfSlot(int32_t slot);

private:
    void StoreLearned(int32_t slot, int32_t channel, int32_t controller);
    void SetIntProperty(const char* name, int32_t value);

    FwdMIDIModifierListener m_listener{this};
    int32_t m_device = 0;
    int32_t m_channel = 0;
    int32_t m_controller = 0;
    int32_t m_recording = 0;
    float m_lastRecorded = -1.0f;
    std::atomic<int32_t> m_learnedDevice{0};
    std::atomic<int32_t> m_learnedChannel{0};
    std::atomic<int32_t> m_learnedController{0};
    std::atomic<bool> m_learned{false};
};

} // namespace Tessarine::FwdFX
