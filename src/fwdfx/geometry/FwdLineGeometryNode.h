#pragma once
// "Lines": straight lines from every node linked to "Line Source Nodes" to
// every node linked to "Line Destination Nodes", cut into "Subdivisions"
// segments and drawn in the "Lines" group's line settings.

#include "fwd/geometry/LineGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdLineGeometryNode : public FwdBaseNode {
public:
    FwdLineGeometryNode();
    ~FwdLineGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    // Every property is evaluated at time 0 first, then the base's handling.
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Lines"; }

    Fwd::LineGeometryNode& GetLineNode() { return m_node; }

private:
    FXBase::LineMaterialPropertyGroup m_lines;
    Fwd::LineGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
