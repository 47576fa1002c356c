#pragma once
// The "Grid Shading Node" type: a shading node whose value is
// lines of a regular lattice in its own space; its "Grid Attributes" drive the
// run-time node it embeds.

#include "fwd/shading/GridShadingNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"

namespace Tessarine::FwdFX {

class FwdGridShadingNode : public FwdShadingBaseNode {
public:
    static const char* const kClassId;
    static constexpr const char* kAttributes = "Grid Attributes";

    FwdGridShadingNode();

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Grid"; }

    Fwd::GridShadingNode& GetShadingNode() { return m_node; }

protected:
    void ApplyShadingProperties(Fwd::ShadingBaseNode& target) override;

private:
    Fwd::GridShadingNode m_node;
    float m_lineWidth = 0.1f;
    float m_contrast = 0.5f;
    float m_hardness = 1.0f;
    int32_t m_dimension = 1;
};

} // namespace Tessarine::FwdFX
