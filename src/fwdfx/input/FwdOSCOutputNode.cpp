#include "fwdfx/input/FwdOSCOutputNode.h"

#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/PropertyString.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";

} // namespace

FwdOSCOutputNode::FwdOSCOutputNode() : FwdBaseModifier("OSC Output")
{
    BindSceneNode(&m_node);
    AddFloatProperty(kAttributes, "Value", "0", &m_value);
    AddFloatProperty(kAttributes, "Send Active", "1", &m_sendActive);
    AddStringProperty(kAttributes, "OSC Channel Name", "", &m_channelName);
    SetColour(0xFFFFAA);
    SetName("OSC Output");
}

FwdOSCOutputNode::~FwdOSCOutputNode()
{
    BindSceneNode(nullptr);
}

void FwdOSCOutputNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    Scenegraph::OSCOutputNode* node = dynamic_cast<Scenegraph::OSCOutputNode*>(FXBase::SceneNodeOf(target));
    if (!node)
        node = &m_node;
    BindEnvelope(kAttributes, "Value", 0, &node->m_value);
    BindEnvelope(kAttributes, "Send Active", 0, &node->m_sendActive);
}

int FwdOSCOutputNode::OnPropertyChanged(FXBase::Property* property)
{
    // The member takes the text at the next evaluation: the property has it now.
    if (auto* text = dynamic_cast<FXBase::PropertyString*>(property); text && text->GetName() == "OSC Channel Name")
        m_node.SetAddress(text->GetValue());
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
