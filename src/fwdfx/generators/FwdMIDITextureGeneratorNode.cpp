#include "fwdfx/generators/FwdMIDITextureGeneratorNode.h"

#include "core/system/MIDIHandler.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <iterator>
#include <string>

namespace Tessarine::FwdFX {

namespace {

using MIDITextureRequest = FXBase::PropertyRequest;
constexpr const char* kMIDIAttributes = "Attributes";
constexpr const char* kMIDIDevice = "Device";
using MIDIRow = FXBase::PropertyRow<Fwd::MIDITextureGeneratorNode>;

} // namespace

const char* const FwdMIDITextureGeneratorNode::kClassId = "C9A3417B-C771-4BCC-9535-542C424CF87B";

// Keeps its own skeleton: the MIDI device list it answers and its own apply
// step.
FwdMIDITextureGeneratorNode::FwdMIDITextureGeneratorNode() : FwdBaseGeneratorNode("MIDI Keyboard")
{
    BindSceneNode(&m_node);
    SetName("MIDI Keyboard");
    m_node.SetName("MIDI Keyboard");
    using N = Fwd::MIDITextureGeneratorNode;
    using F = FollowerSetting;
    // The device list is the MIDI handler's, answered below.
    static const MIDIRow kRows[] = {
            MIDIRow{kMIDIAttributes, kMIDIDevice, "0"}.Copies(&N::m_device),
            MIDIRow{kMIDIAttributes, "Channel", "0"}.Copies(&N::m_channel),
            FollowerRow<N>(F::kAttack, "0.5"),
            FollowerRow<N>(F::kDecay, "0.5"),
            FollowerRow<N>(F::kMinValue, "0"),
            FollowerRow<N>(F::kMaxValue, "1"),
            FollowerRow<N>(F::kMaxClamp, "100"),
            FollowerRow<N>(F::kSpikiness, "1.0"),
            FollowerRow<N>(F::kScale, "1"),
            MIDIRow::Of(kMIDIAttributes, Fwd::kMIDITextureParameters, &N::m_offset),
            FollowerRow<N>(F::kSmoothness, "0"),
            MIDIRow::Of(kMIDIAttributes, Fwd::kMIDITextureParameters, &N::m_falloffRange).Default("0.3"),
    };
    m_rows = &FXBase::AddPropertyRows(*this, kRows, std::size(kRows), nullptr);
}

FwdMIDITextureGeneratorNode::~FwdMIDITextureGeneratorNode() { BindSceneNode(nullptr); }

void FwdMIDITextureGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::MIDITextureGeneratorNode* typed =
            dynamic_cast<Fwd::MIDITextureGeneratorNode*>(Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target)));
    m_rows->ApplyTo(*this, typed ? *typed : m_node);
}

void FwdMIDITextureGeneratorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (SpectrumProperties::ClearsHistory(event)) m_node.ResetTime();
    FwdBaseGeneratorNode::OnEvent(event);
}

bool FwdMIDITextureGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (FXBase::PropertyChoices::IsFor(request, kMIDIDevice)) {
        if (request.m_code == MIDITextureRequest::REQUEST_LIST_ENTRIES) {
            std::vector<FXBase::PropertyChoice> choices = {{kDefaultDevice, "<Default>"}};
            std::vector<std::string> names;
            const Core::MIDIHandler* handler = Core::MIDIHandler::m_instance;
            const int32_t count = handler ? handler->GetNumDevices() : 0;
            for (int32_t j = 0; j < count; ++j) names.push_back(handler->GetDeviceName(j));
            for (int32_t j = 0; j < count; ++j) choices.push_back({j, names[size_t(j)].c_str()});
            for (int32_t j = count; j < kListedDevices; ++j) choices.push_back({j, "<Unknown>"});
            FXBase::PropertyChoices::Append(request, choices.data(), choices.size());
            return true;
        }
        if (FXBase::PropertyChoices::AnswerWidget(request, MIDITextureRequest::WIDGET_DROPDOWN)) return true;
    }
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
