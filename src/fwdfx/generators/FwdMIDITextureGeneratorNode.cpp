#include "fwdfx/generators/FwdMIDITextureGeneratorNode.h"

#include "core/system/MIDIHandler.h"
#include "fwdfx/base/SpectrumProperties.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <string>

namespace Tessarine::FwdFX {

namespace {

using Request = FXBase::PropertyRequest;

} // namespace

const char* const FwdMIDITextureGeneratorNode::kClassId = "C9A3417B-C771-4BCC-9535-542C424CF87B";

FwdMIDITextureGeneratorNode::FwdMIDITextureGeneratorNode() : FwdBaseGeneratorNode("MIDI Keyboard")
{
    BindSceneNode(&m_node);
    SetName("MIDI Keyboard");
    m_node.SetName("MIDI Keyboard");
    AddIntProperty("Attributes", "Device", "0", &m_device);
    AddIntProperty("Attributes", "Channel", "0", &m_channel);
    AddFloatProperty("Attributes", "Attack", "0.5", &m_attack);
    AddFloatProperty("Attributes", "Decay", "0.5", &m_decay);
    AddFloatProperty("Attributes", "Min Value", "0", &m_minValue);
    AddFloatProperty("Attributes", "Max Value", "1", &m_maxValue);
    AddFloatProperty("Attributes", "Max Clamp", "100", &m_maxClamp);
    AddFloatProperty("Attributes", "Spikiness", "1.0", &m_spikiness);
    AddFloatProperty("Attributes", "Scale", "1", &m_scale);
    AddFloatProperty("Attributes", "Offset", "0", &m_offset);
    AddFloatProperty("Attributes", "Smoothness", "0", &m_smoothness);
    AddFloatProperty("Attributes", "Falloff Range", "0.3", &m_falloffRange);
}

FwdMIDITextureGeneratorNode::~FwdMIDITextureGeneratorNode() { BindSceneNode(nullptr); }

void FwdMIDITextureGeneratorNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseGeneratorNode::ApplyProperties(target);
    Fwd::MIDITextureGeneratorNode* typed =
            dynamic_cast<Fwd::MIDITextureGeneratorNode*>(Fwd::BaseGeneratorNode::FromNode(FXBase::SceneNodeOf(target)));
    Fwd::MIDITextureGeneratorNode& node = typed ? *typed : m_node;
    node.m_device = m_device;
    node.m_channel = m_channel;
    BindFollowerEnvelopes(*this, node);
    BindEnvelope("Attributes", "Offset", 0, &node.m_offset);
    BindEnvelope("Attributes", "Falloff Range", 0, &node.m_falloffRange);
}

void FwdMIDITextureGeneratorNode::OnEvent(FXBase::Event& event)
{
    EvaluateProperties(0.0f, 0.0f);
    if (SpectrumProperties::ClearsHistory(event)) m_node.ResetTime();
    FwdBaseGeneratorNode::OnEvent(event);
}

bool FwdMIDITextureGeneratorNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (FXBase::PropertyChoices::IsFor(request, "Device")) {
        if (request.m_code == Request::REQUEST_LIST_ENTRIES) {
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
        if (FXBase::PropertyChoices::AnswerWidget(request, Request::WIDGET_DROPDOWN)) return true;
    }
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
