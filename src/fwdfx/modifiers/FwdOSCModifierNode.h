#pragma once
// "OSC Modifier": one argument of the latest message received at an OSC
// address ("OSC Channel Name"), scaled and offset. The OSC handler does the
// receiving; the node only names the address and the argument.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "scenegraph/modifiers/OSCModifierNode.h"

#include <string>

namespace Tessarine::FwdFX {

// Its properties are its own: the "Current Value" output and the address come before its rows, which only the type itself may add.
class FwdOSCModifierNode : public NodeTypeOf<FwdOSCModifierNode, FwdBaseModifier, Scenegraph::OSCModifierNode> {
public:
    static constexpr const char* kClassId = "8209A501-5B80-4f56-9F7B-048C8EEBD21D";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;
    FwdOSCModifierNode();

    Scenegraph::OSCModifierNode& GetModifierNode() { return m_node; }

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    void Update(FXBase::UpdateContext& context) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // A new address is registered at once, before activation too.
    int OnPropertyChanged(FXBase::Property* property) override;

private:
    std::string m_channelName;
};

} // namespace Tessarine::FwdFX
