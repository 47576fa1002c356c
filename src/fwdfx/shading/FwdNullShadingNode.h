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

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Null"; }

    Fwd::NullShadingNode& GetShadingNode() { return m_node; }

protected:
    void ApplyShadingProperties(Fwd::ShadingBaseNode& target) override;

private:
    Fwd::NullShadingNode m_node;
    int32_t m_swizzleMask = 0;
};

} // namespace Tessarine::FwdFX
