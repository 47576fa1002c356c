#pragma once
// The base of the shading-node types: the settings every shading node shares
// (group "Shading Node Attributes": the coordinate it reads, the output
// channel, blend mode and shader stage of its statement and its blend
// amount), pushed into the run-time shading node it embeds; its transform
// places the node's pattern. Every push marks the node's code for
// regeneration.

#include "fwdfx/base/FwdBaseNode.h"

namespace Tessarine::Fwd {
class ShadingBaseNode;
}

namespace Tessarine::FwdFX {

class FwdShadingBaseNode : public FwdBaseNode {
public:
    static constexpr const char* kGroup = "Shading Node Attributes";

    // pixelStageOnly: the "Shader Pass" list offers the pixel stage alone.
    FwdShadingBaseNode(const char* displayName, Fwd::ShadingBaseNode& node, bool pixelStageOnly);
    ~FwdShadingBaseNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

protected:
    // The type's own settings into the target (the base's rows applied),
    // before the code is marked dirty.
    virtual void ApplyShadingProperties(Fwd::ShadingBaseNode& /*target*/) {}

    Fwd::ShadingBaseNode& m_shadingNode;
};

} // namespace Tessarine::FwdFX
