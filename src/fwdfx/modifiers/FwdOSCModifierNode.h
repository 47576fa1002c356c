#pragma once
// "OSC Modifier": one argument of the latest message received at an OSC
// address ("OSC Channel Name"), scaled and offset. The OSC handler does the
// receiving; the node only names the address and the argument.

#include "fwdfx/base/FwdBaseModifier.h"
#include "scenegraph/modifiers/OSCModifierNode.h"

#include <string>

namespace Tessarine::FwdFX {

// Kept by hand: its "Current Value" output and address come before its rows, and only the type itself may add that output.
class FwdOSCModifierNode : public FwdBaseModifier {
public:
    FwdOSCModifierNode();
    ~FwdOSCModifierNode() override;

    const char* GetTypeName() const override { return "OSC Modifier"; }
    Scenegraph::OSCModifierNode& GetModifierNode() { return m_runtime; }

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // A new address is registered at once, before activation too.
    int OnPropertyChanged(FXBase::Property* property) override;

private:
    Scenegraph::OSCModifierNode m_runtime;
    std::string m_channelName;
};

} // namespace Tessarine::FwdFX
