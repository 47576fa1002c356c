#pragma once
// "Facial Tracking Geometry": the document half of the face-landmark
// geometry. It pushes the colour and the two show switches, binds
// "Visible", takes a "Generator Shader" and embeds a "Material" group. Its
// action "Save Mesh As Wavefront OBJ" asks for a path and writes the
// current face there. An out-of-range or reset-state event resets the
// run-time node.

#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdFacialTrackingGeometryNode : public FwdBaseNode {
public:
    static constexpr const char* kSaveMeshAction = "Save Mesh As Wavefront OBJ";

    FwdFacialTrackingGeometryNode();
    ~FwdFacialTrackingGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    int OnPropertyChanged(FXBase::Property* property) override;
    void OnEvent(FXBase::Event& event) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    const char* GetTypeName() const override { return "Graph Geometry"; }

    Fwd::FacialTrackingGeometryNode& GetFaceNode() { return m_node; }

private:
    float m_lineColour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::FacialTrackingGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
