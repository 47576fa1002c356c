#pragma once
// "Null Shading Node": the shading node that passes its coordinate on,
// swizzled or as a colour ("Null Attributes": "Swizzle Mask").

#include "fwd/shading/NullShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdNullShadingNode : public FwdShadingBaseNode {
public:
    static constexpr const char* kAttributes = "Null Attributes";

    FwdNullShadingNode();
    ~FwdNullShadingNode() override;

    const char* GetTypeName() const override { return "Null"; }

    Fwd::NullShadingNode& GetShadingNode() { return m_node; }

private:
    Fwd::NullShadingNode m_node;
};

} // namespace Tessarine::FwdFX
