/*
 * Handles events and property questions for the MIDI keyboard node type. An event first evaluates
 * the properties, may then reset the run-time node's time, and goes on to the generator base. The
 * "Device" choices are built afresh from the MIDI handler on each list request, and questions not
 * answered here pass to the base.
 */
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
constexpr const char* kMIDIDevice = "Device";

} // namespace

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
            // The default device's value, 65535, lies far above the listed indices, so it cannot
            // clash with one of them.
            std::vector<FXBase::PropertyChoice> choices = {{kDefaultDevice, "<Default>"}};
            std::vector<std::string> names;
            const Core::MIDIHandler* handler = Core::MIDIHandler::m_instance;
            const int32_t count = handler ? handler->GetNumDevices() : 0;
            // The names are collected in full before their c_str() pointers are taken, since a
            // growing vector moves its strings and could leave earlier pointers dangling.
            for (int32_t j = 0; j < count; ++j) names.push_back(handler->GetDeviceName(j));
            for (int32_t j = 0; j < count; ++j) choices.push_back({j, names[size_t(j)].c_str()});
            // Fills the list up to index 15: with 2 devices, entries 2 to 15 read "<Unknown>";
            // with 16 or more, none do. Without a handler the count is 0 and all sixteen do.
            for (int32_t j = count; j < kListedDevices; ++j) choices.push_back({j, "<Unknown>"});
            FXBase::PropertyChoices::Append(request, choices.data(), choices.size());
            return true;
        }
        if (FXBase::PropertyChoices::AnswerWidget(request, MIDITextureRequest::WIDGET_DROPDOWN)) return true;
    }
    return FwdBaseGeneratorNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
