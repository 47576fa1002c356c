#pragma once
// "Debug Log": diagnostic text over the frame: the log's history, the
// per-frame messages or the audio devices in use.

#include "fwd/images/DebugTextNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdDebugTextNode : public FwdBaseNode {
public:
    FwdDebugTextNode();
    ~FwdDebugTextNode() override;

    const char* GetTypeName() const override { return "Debug Text"; }
    // The base push, then "Log Mode" into the given debug text node, else
    // into the embedded one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::DebugTextNode& GetDebugTextNode() { return m_node; }

private:
    Fwd::DebugTextNode m_node;
    int32_t m_logMode = 0;
};

} // namespace Tessarine::FwdFX
