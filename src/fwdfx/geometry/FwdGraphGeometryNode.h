#pragma once
// "Graph Geometry": the document half of the live graph. "Visible
// Duration", "Amplitude Scale", "Min Value", "Max Value", "Visible" and
// "Line Alpha" animate in the run-time node; the display and add modes,
// the show switches and the two colours are copied at each push; a
// "Generator Shader" replaces the built-in generator. Embeds a "Material"
// group. An out-of-range or reset-state event empties the graph. Declared
// by its catalogue row and rows (GeometryTypeOf); the material group, the
// colours' push, the event's reset and the shader export are its own.

#include "fwd/geometry/GraphGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the apply step copies into the run-time node at each push.
struct GraphGeometryValues {
    float m_lineColour[4] = {1, 1, 1, 1};
    float m_bottomColour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_generatorShader = nullptr;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, events it handles, property changes it handles.
class FwdGraphGeometryNode
    : public GeometryTypeOf<FwdGraphGeometryNode, Fwd::GraphGeometryNode, GraphGeometryValues> {
public:
    using N = Fwd::GraphGeometryNode;
    using V = GraphGeometryValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "24B97A05-29B0-4E9C-A4D7-53058C49FF37";
    static constexpr int32_t kColour = 0xCCAA99;
    static const Row kRows[];

    FwdGraphGeometryNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    int OnPropertyChanged(FXBase::Property* property) override;
    void OnEvent(FXBase::Event& event) override;

    Fwd::GraphGeometryNode& GetGraphNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
