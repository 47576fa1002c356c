#pragma once
// The "Background Subtract" node type: a learnt background model that
// marks moving foreground white. "Shader" may name an effect offering the
// model's techniques in place of the built-in one.

#include "fwd/video/VideoBackgroundSubtractNode.h"
#include "fwdfx/video/FwdVideoFilterNode.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVideoBackgroundSubtractNode : public FwdVideoFilterNode<Fwd::VideoBackgroundSubtractNode> {
public:
    FwdVideoBackgroundSubtractNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;

private:
    FXBase::Resource* m_shader = nullptr;
};

} // namespace Tessarine::FwdFX
