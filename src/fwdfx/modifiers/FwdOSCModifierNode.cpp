/*
 * The constructor adds the output first, the address second and the rows last, and two paths then
 * feed the run-time node. Row values travel through the row table, while the address is kept as
 * text in a string member and pushed with SetAddress, both when the property changes and in each
 * apply step. After the base update, the value shown is read back from the type's own run-time
 * node.
 */
#include "fwdfx/modifiers/FwdOSCModifierNode.h"

#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kOSCAttributes = "Attributes";
constexpr const char* kChannelName = "OSC Channel Name";
constexpr const char* kOSCOperation = "Operation";

using OSCRow = FXBase::PropertyRow<Scenegraph::OSCModifierNode>;

} // namespace

FwdOSCModifierNode::FwdOSCModifierNode()
{
    AddCurrentValueProperty();
    AddStringProperty(kOSCAttributes, kChannelName, "", &m_channelName);
    using N = Scenegraph::OSCModifierNode;
    static const OSCRow kRows[] = {
            OSCRow{kOSCAttributes, "OSC Channel Value Index", "0"}.Copies(&N::m_argumentIndex),
            OSCRow{kOSCAttributes, "Scale", "1"}.Drives(&N::m_scale),
            OSCRow{kOSCAttributes, "Offset", "0"}.Drives(&N::m_offset),
            OSCRow{kOSCAttributes, kOSCOperation, "0"}.Copies(&N::m_operation).Choices(FXBase::PropertyChoices::kOperations),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
}

void FwdOSCModifierNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    // A target that is no OSC modifier node makes the cast null, and the address then goes to the
    // own node.
    auto* typed = dynamic_cast<Scenegraph::OSCModifierNode*>(FXBase::SceneNodeOf(target));
    Scenegraph::OSCModifierNode& node = typed ? *typed : m_node;
    node.SetAddress(m_channelName.c_str());
}

void FwdOSCModifierNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    ShowCurrentValue(m_node.m_value);
}

int FwdOSCModifierNode::OnPropertyChanged(FXBase::Property* property)
{
    EvaluateProperties(0.0f, 0.0f);
    if (property) {
        property->Evaluate(0.0f, true);
        // SetAddress reads the member, not the property, so the evaluation above has to come
        // first.
        if (property->GetName() == kChannelName) m_node.SetAddress(m_channelName.c_str());
    }
    return FwdBaseModifier::OnPropertyChanged(property);
}

bool FwdOSCModifierNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    // Only the question whether "Operation" can be animated is answered here; other requests about
    // it go on to the base.
    if (FXBase::PropertyChoices::IsFor(request, kOSCOperation)
        && request.m_code == FXBase::PropertyRequest::REQUEST_ANIMATABLE) {
        request.m_animatable = false;
        return true;
    }
    return FwdBaseModifier::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
