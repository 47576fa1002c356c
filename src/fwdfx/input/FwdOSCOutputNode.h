#pragma once
// "OSC Output": sends its animated "Value" as an OSC message of one float
// to the address in "OSC Channel Name", on every update and frame while
// "Send Active" is above 0.5 and the OSC handler exists. The run-time
// node it embeds, whose envelopes the two animated values' rows drive,
// evaluates them and does the sending.

#include "fwdfx/base/FwdBaseModifier.h"
#include "scenegraph/devices/OSCOutputNode.h"

namespace Tessarine::FwdFX {

class FwdOSCOutputNode : public FwdBaseModifier {
public:
    FwdOSCOutputNode();
    ~FwdOSCOutputNode() override;

    const char* GetTypeName() const override { return "OSC Output"; }
    // A new address goes to the run-time node (which registers it).
    int OnPropertyChanged(FXBase::Property* property) override;

    Scenegraph::OSCOutputNode& GetOutputNode() { return m_node; }

private:
    Scenegraph::OSCOutputNode m_node;
};

} // namespace Tessarine::FwdFX
