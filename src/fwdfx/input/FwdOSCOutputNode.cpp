#include "fwdfx/input/FwdOSCOutputNode.h"

#include "fxbase/effect/PropertyRows.h"
#include "fxbase/property/PropertyString.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kOSCOutputAttributes = "Attributes";
constexpr const char* kChannelName = "OSC Channel Name";

using OutputRow = FXBase::PropertyRow<Scenegraph::OSCOutputNode>;

} // namespace

FwdOSCOutputNode::FwdOSCOutputNode() : FwdBaseModifier("OSC Output")
{
    BindSceneNode(&m_node);
    using N = Scenegraph::OSCOutputNode;
    // The address reaches the run-time node when it changes
    // (OnPropertyChanged).
    static const OutputRow kRows[] = {
            OutputRow{kOSCOutputAttributes, "Value", "0"}.Drives(&N::m_value),
            OutputRow{kOSCOutputAttributes, "Send Active", "1"}.Drives(&N::m_sendActive),
            OutputRow{kOSCOutputAttributes, kChannelName, ""}.Kind(FXBase::kRowText),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
    SetColour(0xFFFFAA);
    SetName("OSC Output");
}

FwdOSCOutputNode::~FwdOSCOutputNode()
{
    BindSceneNode(nullptr);
}

int FwdOSCOutputNode::OnPropertyChanged(FXBase::Property* property)
{
    // The member takes the text at the next evaluation: the property has it now.
    if (auto* text = dynamic_cast<FXBase::PropertyString*>(property); text && text->GetName() == kChannelName)
        m_node.SetAddress(text->GetValue());
    return FwdBaseModifier::OnPropertyChanged(property);
}

} // namespace Tessarine::FwdFX
