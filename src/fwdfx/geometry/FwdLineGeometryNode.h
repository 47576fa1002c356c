#pragma once
// "Lines": straight lines from every node linked to "Line Source Nodes" to
// every node linked to "Line Destination Nodes", cut into "Subdivisions"
// segments and drawn in the "Lines" group's line settings.

#include "fwd/geometry/LineGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

class FwdLineGeometryNode : public FwdBaseNode {
public:
    FwdLineGeometryNode();
    ~FwdLineGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // Every property is evaluated at time 0 first, then the base's handling.
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Lines"; }

    Fwd::LineGeometryNode& GetLineNode() { return m_node; }

private:
    int32_t m_subdivisions = 0;
    float m_visible = 1.0f;
    FXBase::LineMaterialPropertyGroup m_lines;
    Fwd::LineGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
