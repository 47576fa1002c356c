#include "fwdfx/modifiers/FwdOSCTextStringNode.h"

#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kOSCTextStringChannelName = "OSC Channel Name";

} // namespace

FwdOSCTextStringNode::FwdOSCTextStringNode() : FwdBaseModifier("OSC Text String")
{
    BindSceneNode(&m_runtime);
    AddStringProperty("Attributes", kOSCTextStringChannelName, "", &m_channelName);
    SetName("OSC Text String");
}

FwdOSCTextStringNode::~FwdOSCTextStringNode() { BindSceneNode(nullptr); }

int FwdOSCTextStringNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    if (property) {
        property->Evaluate(0.0f, true);
        if (property->GetName() == kOSCTextStringChannelName) m_runtime.SetAddress(m_channelName.c_str());
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
