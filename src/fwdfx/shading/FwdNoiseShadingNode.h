#pragma once
// The "Noise Shading Node" type: a shading node whose value is
// sparse random cells in its own space; its "Noise Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/NoiseShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdNoiseShadingNode : public FwdShadingBaseNode {
public:
    static const char* const kClassId;
    static constexpr const char* kAttributes = "Noise Attributes";

    FwdNoiseShadingNode();

    const char* GetTypeName() const override { return "Noise"; }

    Fwd::NoiseShadingNode& GetShadingNode() { return m_node; }

private:
    Fwd::NoiseShadingNode m_node;
};

} // namespace Tessarine::FwdFX
