#pragma once
// "Debug Log": diagnostic text over the frame: the log's history, the
// per-frame messages or the audio devices in use ("Log Mode", copied into
// the given debug text node, else into the embedded one).

#include "fwd/images/DebugTextNode.h"
#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::FwdFX {

class FwdDebugTextNode : public FwdBaseNode {
public:
    FwdDebugTextNode();
    ~FwdDebugTextNode() override;

    const char* GetTypeName() const override { return "Debug Text"; }

    Fwd::DebugTextNode& GetDebugTextNode() { return m_node; }

private:
    Fwd::DebugTextNode m_node;
};

} // namespace Tessarine::FwdFX
