#include "fwdfx/modifiers/FwdOSCModifierNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kAttributes = "Attributes";
constexpr const char* kChannelName = "OSC Channel Name";

} // namespace

FwdOSCModifierNode::FwdOSCModifierNode() : FwdBaseModifier("OSC Modifier")
{
    BindSceneNode(&m_runtime);
    AddCurrentValueProperty();
    AddStringProperty(kAttributes, kChannelName, "", &m_channelName);
    AddIntProperty(kAttributes, "OSC Channel Value Index", "0", &m_valueIndex);
    AddFloatProperty(kAttributes, "Scale", "1", &m_scale);
    AddFloatProperty(kAttributes, "Offset", "0", &m_offset);
    AddIntProperty(kAttributes, "Operation", "0", &m_operation);
    SetName("OSC Modifier");
}

FwdOSCModifierNode::~FwdOSCModifierNode() { BindSceneNode(nullptr); }

void FwdOSCModifierNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    auto* typed = dynamic_cast<Scenegraph::OSCModifierNode*>(FXBase::SceneNodeOf(target));
    Scenegraph::OSCModifierNode& node = typed ? *typed : m_runtime;
    node.SetAddress(m_channelName.c_str());
    BindEnvelope(kAttributes, "Scale", 0, &node.m_scale);
    BindEnvelope(kAttributes, "Offset", 0, &node.m_offset);
    node.m_operation = m_operation;
    node.m_argumentIndex = m_valueIndex;
}

void FwdOSCModifierNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    ShowCurrentValue(m_runtime.m_value);
}

int FwdOSCModifierNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    if (property) {
        property->Evaluate(0.0f, true);
        if (property->GetName() == kChannelName) m_runtime.SetAddress(m_channelName.c_str());
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

bool FwdOSCModifierNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (FXBase::PropertyChoices::IsFor(request, "Operation")) {
        if (FXBase::PropertyChoices::AnswerDropDown(request, FXBase::PropertyChoices::kOperations)) return true;
        if (request.m_code == FXBase::PropertyRequest::REQUEST_ANIMATABLE) {
            request.m_animatable = false;
            return true;
        }
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
