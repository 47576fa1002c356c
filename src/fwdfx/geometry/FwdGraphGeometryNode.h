#pragma once
// "Graph Geometry": the document half of the live graph. "Visible
// Duration", "Amplitude Scale", "Min Value", "Max Value", "Visible" and
// "Line Alpha" animate in the run-time node; the display and add modes,
// the show switches and the two colours are copied at each push; a
// "Generator Shader" replaces the built-in generator. Embeds a "Material"
// group. An out-of-range or reset-state event empties the graph.

#include "fwd/geometry/GraphGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdGraphGeometryNode : public FwdBaseNode {
public:
    FwdGraphGeometryNode();
    ~FwdGraphGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    int OnPropertyChanged(FXBase::Property* property) override;
    void OnEvent(FXBase::Event& event) override;
    const char* GetTypeName() const override { return "Graph Geometry"; }

    Fwd::GraphGeometryNode& GetGraphNode() { return m_node; }

private:
    float m_lineColour[4] = {1, 1, 1, 1};
    float m_bottomColour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::GraphGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
