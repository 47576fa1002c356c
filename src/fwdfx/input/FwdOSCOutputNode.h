#pragma once
// "OSC Output": sends its animated "Value" as an OSC message of one float
// to the address in "OSC Channel Name", on every update and frame while
// "Send Active" is above 0.5 and the OSC handler exists. The run-time
// node it embeds evaluates the two animated values and does the sending.

#include "fwdfx/base/FwdBaseModifier.h"
#include "scenegraph/devices/OSCOutputNode.h"

#include <string>

namespace Tessarine::FwdFX {

class FwdOSCOutputNode : public FwdBaseModifier {
public:
    FwdOSCOutputNode();
    ~FwdOSCOutputNode() override;

    const char* GetTypeName() const override { return "OSC Output"; }
    // The base's push, then "Value" and "Send Active" bound to the envelopes
    // of the given run-time node when it is an OSC output, else of the
    // embedded one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // A new "OSC Channel Name" goes to the run-time node (which registers it).
    int OnPropertyChanged(FXBase::Property* property) override;

    Scenegraph::OSCOutputNode& GetOutputNode() { return m_node; }

private:
    float m_value = 0.0f;
    float m_sendActive = 1.0f;
    std::string m_channelName;
    Scenegraph::OSCOutputNode m_node;
};

} // namespace Tessarine::FwdFX
