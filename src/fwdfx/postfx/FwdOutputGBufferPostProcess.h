#pragma once
// "Output GBuffer": the layer's image replaced by one channel of a render
// layer's G-buffer. "Channel" picks the channel (a drop-down of twelve,
// normalised depth offered right after plain depth); "Shader" may replace
// the built-in effect by one with the same techniques and semantics; the
// run-time node's "Render Layer" input names the layer shown.

#include "fwd/postfx/OutputGBufferPostProcessNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself.
class FwdOutputGBufferPostProcess : public FwdBasePostProcessNode {
public:
    FwdOutputGBufferPostProcess();
    ~FwdOutputGBufferPostProcess() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::OutputGBufferPostProcessNode& GetPostProcess() { return m_node; }

private:
    Fwd::OutputGBufferPostProcessNode m_node;
};

} // namespace Tessarine::FwdFX
