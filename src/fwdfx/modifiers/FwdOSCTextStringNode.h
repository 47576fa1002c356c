#pragma once
// "OSC Text String": a text source for text nodes whose text is the latest
// string received at an OSC address ("OSC Channel Name").

#include "fwdfx/base/FwdBaseModifier.h"
#include "scenegraph/text/OSCTextStringNode.h"

#include <string>

namespace Tessarine::FwdFX {

class FwdOSCTextStringNode : public FwdBaseModifier {
public:
    FwdOSCTextStringNode();
    ~FwdOSCTextStringNode() override;

    const char* GetTypeName() const override { return "OSC Text String"; }
    Scenegraph::OSCTextStringNode& GetTextNode() { return m_runtime; }

    // The address reaches the run-time node as the property changes (the
    // document reader sets it), before activation too.
    int OnPropertyChanged(FXBase::Property* property) override;

private:
    Scenegraph::OSCTextStringNode m_runtime;
    std::string m_channelName;
};

} // namespace Tessarine::FwdFX
