#pragma once
// "Lines": straight lines from every node linked to "Line Source Nodes" to
// every node linked to "Line Destination Nodes", cut into "Subdivisions"
// segments and drawn in the "Lines" group's line settings. Declared by its
// catalogue row and rows (GeometryTypeOf); the line settings' group and
// the shader export are its own.

#include "fwd/geometry/LineGeometryNode.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// A document-side class for answers of its own, an apply step of its own,
// property changes it handles.
class FwdLineGeometryNode : public GeometryTypeOf<FwdLineGeometryNode, Fwd::LineGeometryNode> {
public:
    using N = Fwd::LineGeometryNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "32A559DC-108C-4033-9DD3-9791B73C05AB";
    static constexpr int32_t kColour = 0xCCAA99;
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Subdivisions", "0"}.Copies(&N::m_subdivisions),
            Row::Of(GeometryNames::kRendering, Fwd::kLineGeometryNodeParameters, &N::m_visible),
    };

    FwdLineGeometryNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    // Every property is evaluated at time 0 first, then the base's handling.
    int OnPropertyChanged(FXBase::Property* property) override;
    Fwd::LineGeometryNode& GetLineNode() { return m_node; }

private:
    FXBase::LineMaterialPropertyGroup m_lines;
};

} // namespace Tessarine::FwdFX
