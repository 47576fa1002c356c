#pragma once
// The "Gradient Shading Node" type: a shading node whose value is
// a ramp along one axis of its own space; its "Gradient Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/GradientShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdGradientShadingNode : public FwdShadingBaseNode {
public:
    static const char* const kClassId;
    static constexpr const char* kAttributes = "Gradient Attributes";

    FwdGradientShadingNode();

    const char* GetTypeName() const override { return "Gradient"; }

    Fwd::GradientShadingNode& GetShadingNode() { return m_node; }

private:
    Fwd::GradientShadingNode m_node;
};

} // namespace Tessarine::FwdFX
