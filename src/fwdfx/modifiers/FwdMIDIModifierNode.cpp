/*
 * Turns one MIDI controller into a modifier value, and can learn its source and record its moves.
 * The properties evaluate into kept members, and ApplyProperties and Update carry these to the
 * run-time node, translating the device slot into the handler's device index on the way. Two
 * threads meet only in the learned atomics: OnMIDIMessage fills them through StoreLearned, and
 * ApplyLearned empties them on the main thread. Recording runs inside Update, frame by frame,
 * while OnPropertyChanged starts and stops it when the checkbox changes.
 */
#include "fwdfx/modifiers/FwdMIDIModifierNode.h"

#include "core/math/Keyframe.h"
#include "core/system/MIDIHandler.h"
#include "core/system/StringUtils.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyNumber.h"

#include <cmath>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

// FindProperty, PropertyChoices::IsFor and OnPropertyChanged look properties up by these texts, so
// registration and lookup must share one spelling. A name that differs would miss silently.
constexpr const char* kMIDIAttributes = "Attributes";
constexpr const char* kListen = "Listen For Channel/CC";
constexpr const char* kRecording = "Recording..";
constexpr const char* kRecordedValue = "Recorded Value";
constexpr const char* kDevice = "Device";
constexpr const char* kMIDIChannel = "Channel";
constexpr const char* kCC = "CC";
constexpr const char* kMIDIOperation = "Operation";

using MIDIRow = FXBase::PropertyRow<Scenegraph::MIDIModifierNode, FwdMIDIModifierNode>;

// A controller change smaller than this is no move worth a key.
constexpr float kRecordThreshold = 0.0001f;

} // namespace

FwdMIDIModifierNode::FwdMIDIModifierNode()
{
    AddCurrentValueProperty();
    using N = Scenegraph::MIDIModifierNode;
    using T = FwdMIDIModifierNode;
    constexpr int32_t kCheckBox = Request::WIDGET_CHECKBOX;
    // The device's entries are the slots of the document's map, named at
    // the time of asking (DescribeProperty).
    static const MIDIRow kRows[] = {
            MIDIRow{kMIDIAttributes, kDevice, "0"}.Keeps(&T::m_device).Widget(Request::WIDGET_DROPDOWN),
            MIDIRow{kMIDIAttributes, kMIDIChannel, "0"}.Keeps(&T::m_channel),
            MIDIRow{kMIDIAttributes, kCC, "0"}.Keeps(&T::m_controller),
            MIDIRow{kMIDIAttributes, "Use Recorded Value", "0"}.Copies(&N::m_useRecorded).Widget(kCheckBox),
            MIDIRow{kMIDIAttributes, kListen, "0"}.Kind(FXBase::kRowInt).Widget(Request::WIDGET_BUTTON),
            MIDIRow{kMIDIAttributes, kRecording, "0"}.Keeps(&T::m_recording).Widget(kCheckBox),
            MIDIRow{kMIDIAttributes, "Scale", "1"}.Drives(&N::m_scale),
            MIDIRow{kMIDIAttributes, "Offset", "0"}.Drives(&N::m_offset),
            MIDIRow{kMIDIAttributes, kMIDIOperation, "0"}.Copies(&N::m_operation).Choices(FXBase::PropertyChoices::kOperations),
            MIDIRow{kMIDIAttributes, kRecordedValue, "0"}.Drives(&N::m_recordedValue),
    };
    // The rows hold pointers to members, not addresses inside one object, so a single static table
    // serves every node. The listen button keeps no member: pressing it matters only through
    // OnPropertyChanged.
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

FwdMIDIModifierNode::~FwdMIDIModifierNode()
{
    // The input's thread must not call into a node that is gone.
    if (Core::MIDIHandler* handler = Core::MIDIHandler::m_instance) handler->RemoveListener(&m_listener);
}

int32_t FwdMIDIModifierNode::DeviceIndexOfSlot(int32_t slot)
{
    const FXBase::Document* document = FXBase::Document::GetCurrentDocument();
    if (!document) return slot;
    // Only 0 to 7 are slots of the map; every other number, negative ones
    // too, reads the default.
    if (slot >= 0 && slot < kNumSlots) return document->GetSettings().m_midiMap[slot];
    return kDefaultDevice;
}

void FwdMIDIModifierNode::FwdMIDIModifierListener::OnMIDIMessage(int32_t device, int32_t channel, int32_t controller,
                                                                 int32_t /*value*/)
{
    if (!m_node) return;
    int32_t slot = device;
    if (const FXBase::Document* document = FXBase::Document::GetCurrentDocument()) {
        // This is the reverse of DeviceIndexOfSlot. When several slots name the same device the
        // lowest wins: with 2 in slots 0 and 5, a message from device 2 is learned as slot 0.
        for (int32_t i = 0; i < kNumSlots; ++i) {
            if (document->GetSettings().m_midiMap[i] == device) {
                slot = i;
                break;
            }
        }
    }
    m_node->StoreLearned(slot, channel, controller);
}

void FwdMIDIModifierNode::StoreLearned(int32_t slot, int32_t channel, int32_t controller)
{
    // These three stores may be relaxed because the release store of the flag publishes them. With
    // the flag raised first, ApplyLearned could pair a new device with an old channel.
    m_learnedDevice.store(slot, std::memory_order_relaxed);
    m_learnedChannel.store(channel, std::memory_order_relaxed);
    m_learnedController.store(controller, std::memory_order_relaxed);
    m_learned.store(true, std::memory_order_release);
}

void FwdMIDIModifierNode::SetIntProperty(const char* name, int32_t value)
{
    if (FXBase::Property* property = FindProperty(kMIDIAttributes, name)) {
        // The number goes in as the property's text, so that a later evaluation gives the learned
        // value again and not the one from before learning.
        property->FromString(Core::FormatString("%d", value));
        property->Evaluate(0.0f, true);
    }
}

void FwdMIDIModifierNode::ApplyLearned()
{
    if (!m_learned.load(std::memory_order_acquire)) return;
    // Learning ends with the first message taken over.
    if (Core::MIDIHandler* handler = Core::MIDIHandler::m_instance) handler->RemoveListener(&m_listener);
    m_channel = m_learnedChannel.load(std::memory_order_relaxed);
    m_controller = m_learnedController.load(std::memory_order_relaxed);
    m_device = m_learnedDevice.load(std::memory_order_relaxed);
    // Lowered only after the three values are read, so one learned message is applied once and the
    // calls that follow return at the first line.
    m_learned.store(false, std::memory_order_relaxed);
    SetIntProperty(kMIDIChannel, m_channel);
    SetIntProperty(kCC, m_controller);
    SetIntProperty(kDevice, m_device);
    ApplyProperties(GetSceneNode());
}

void FwdMIDIModifierNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // A null target, or one of another class, leaves typed null, and the push then goes to the
    // embedded node.
    auto* typed = dynamic_cast<Scenegraph::MIDIModifierNode*>(FXBase::SceneNodeOf(target));
    Scenegraph::MIDIModifierNode& node = typed ? *typed : m_node;
    node.m_device = DeviceIndexOfSlot(m_device);
    node.m_channel = m_channel;
    node.m_controller = m_controller;
}

void FwdMIDIModifierNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    ApplyLearned();
    ShowCurrentValue(m_node.m_receivedValue);
    const int32_t device = DeviceIndexOfSlot(m_device);
    // Resolved again each frame, so a change in the document's device map reaches the embedded
    // node without a property push.
    m_node.m_device = device;

    const Core::MIDIHandler* handler = Core::MIDIHandler::m_instance;
    auto* recorded = dynamic_cast<FXBase::PropertyNumber*>(FindProperty(kMIDIAttributes, kRecordedValue));
    if (!m_recording || !handler || !recorded) return;
    // Keys sit on whole hundredths of the node's time.
    const double hundredths = std::isfinite(context.m_localTime) ? context.m_localTime : 0.0;
    // The clamp keeps the conversion inside int32_t, whose largest value is 2147483647. The cast
    // drops the fraction, so 12.2 and 12.9 both land on time 12.
    const int32_t time = int32_t(std::fmax(std::fmin(hundredths, 2.0e9), -2.0e9));
    const float value = handler->GetControllerValue(device, m_channel, m_controller);
    // The comparison is with the last value written, not the last one seen, so slow drift adds up:
    // two steps of 0.00006 make 0.00012 and earn a key. Written as a negation, it also turns away
    // a NaN.
    if (!(std::fabs(m_lastRecorded - value) > kRecordThreshold)) return;
    bool newTrack = false;
    if (!recorded->GetKeyframe()) newTrack = recorded->CreateKeyframes(false);
    Core::Keyframe* track = recorded->GetKeyframe();
    if (!track) return;
    // A second change within the same hundredth overwrites the key, so recording never puts two
    // keys on one time.
    if (Core::KeyframeKey* key = track->FindKeyAtTime(time)) {
        key->m_values[0] = value;
    } else {
        Core::KeyframeKey* added = track->CreateKey();
        added->SetTime(time);
        added->m_interpolation = Core::kKeyframeLinear;
        added->m_values[0] = value;
        // Must be worked out before AddKey, while the last key is still the old one. The count is
        // tested first, so an empty track is not asked for its last time. If the last key is at
        // 500 and time has jumped back to 480, the key is out of order and the track is sorted.
        const bool inOrder = track->GetNumKeys() == 0 || time > track->GetLastKeyTime();
        track->AddKey(added, inOrder);
        if (!inOrder) track->SortKeys();
    }
    m_lastRecorded = value;
    // The run-time node plays the new track from now on.
    if (newTrack) BindEnvelope(kMIDIAttributes, kRecordedValue, 0, &m_node.m_recordedValue);
}

void FwdMIDIModifierNode::StartRecording()
{
    if (FXBase::Property* recorded = FindProperty(kMIDIAttributes, kRecordedValue)) {
        // The run-time envelope must not keep reading the track that goes.
        m_node.m_recordedValue.SetTrackRef(nullptr, 0.0f, 0, 100.0f, 0.0f);
        recorded->SetKeyframe(nullptr);
        // With the track gone, the text supplies the value; evaluating it at once brings the
        // property to 0 before the envelope is bound again.
        recorded->FromString("0");
        recorded->Evaluate(0.0f, true);
        BindEnvelope(kMIDIAttributes, kRecordedValue, 0, &m_node.m_recordedValue);
    }
    // Makes the first frame write a key even for a controller resting at 0, since the difference
    // from -1 is 1, far above the threshold.
    m_lastRecorded = -1.0f;
}

void FwdMIDIModifierNode::StopRecording()
{
    // If no value was recorded there may be no track, and nothing is done.
    if (FXBase::Property* recorded = FindProperty(kMIDIAttributes, kRecordedValue))
        if (Core::Keyframe* track = recorded->GetKeyframe()) track->SortKeys();
}

int FwdMIDIModifierNode::OnPropertyChanged(FXBase::Property* property)
{
    ApplyLearned();
    // m_recording is filled by evaluation, so this has to come before the checkbox is tested
    // below, or the old state would choose between start and stop.
    EvaluateProperties(0.0f, 0.0f);
    if (property) {
        property->Evaluate(0.0f, true);
        const std::string& name = property->GetName();
        if (name == kListen && IsInitialised()) {
            if (Core::MIDIHandler* handler = Core::MIDIHandler::m_instance) {
                // A message may have come in since ApplyLearned ran above. Left raised, the flag
                // would make the next ApplyLearned take those older values and remove the listener
                // just added.
                m_learned.store(false, std::memory_order_relaxed);
                handler->AddListener(&m_listener);
            }
        } else if (name == kRecording) {
            if (m_recording)
                StartRecording();
            else
                StopRecording();
        }
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

bool FwdMIDIModifierNode::DescribeProperty(Request& request)
{
    ApplyLearned();
    using Choices = FXBase::PropertyChoices;
    if (Choices::IsFor(request, kDevice)) {
        if (request.m_code == Request::REQUEST_LIST_ENTRIES) {
            const Core::MIDIHandler* handler = Core::MIDIHandler::m_instance;
            std::vector<std::string> names = {"<Default>"};
            std::vector<FXBase::PropertyChoice> choices = {{kDefaultSlot, nullptr}};
            for (int32_t slot = 0; slot < kNumSlots; ++slot) {
                const int32_t index = DeviceIndexOfSlot(slot);
                // Without a handler, or with a map entry outside its device list, the slot is
                // still offered but reads "<None>", so the entries keep their slot numbers.
                const bool known = handler && index >= 0 && index < handler->GetNumDevices();
                names.push_back(known ? handler->GetDeviceName(index) : "<None>");
                choices.push_back({slot, nullptr});
            }
            // The text pointers are taken only once names is complete: push_back may move the
            // strings, and pointers taken earlier would dangle.
            for (size_t i = 0; i < choices.size(); ++i) choices[i].m_text = names[i].c_str();
            Choices::Append(request, choices.data(), choices.size());
            return true;
        }
    }
    // The operation and the displayed current value are refused keys here; other requests about
    // them go on to the base class.
    if (request.m_code == Request::REQUEST_ANIMATABLE
        && (Choices::IsFor(request, kMIDIOperation) || Choices::IsFor(request, "Current Value"))) {
        request.m_animatable = false;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
