#pragma once
// "Facial Tracking Geometry": the document half of the face-landmark
// geometry. It pushes the colour and the two show switches, binds
// "Visible", takes a "Generator Shader" and embeds a "Material" group. Its
// action "Save Mesh As Wavefront OBJ" asks for a path and writes the
// current face there. An out-of-range or reset-state event resets the
// run-time node.

#include "fwd/geometry/FacialTrackingGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct FacialTrackingValues {
    float m_lineColour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_generatorShader = nullptr;
};

// Declared by its catalogue row and rows (GeometryTypeOf); the type answers
// "Graph Geometry", as its documents know it, and a new node is named
// "Facial Tracking Geometry".
// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, events it handles, property changes it handles,
// actions of its own.
class FwdFacialTrackingGeometryNode
    : public GeometryTypeOf<FwdFacialTrackingGeometryNode, Fwd::FacialTrackingGeometryNode, FacialTrackingValues> {
public:
    using N = Fwd::FacialTrackingGeometryNode;
    using V = FacialTrackingValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "854A6287-0E5B-4425-864A-21FB8D3F11E2";
    static constexpr const char* kTypeName = "Graph Geometry";
    static constexpr const char* kNodeName = "Facial Tracking Geometry";
    static constexpr int32_t kColour = 0xCCAA99;
    static constexpr const char* kSaveMeshAction = "Save Mesh As Wavefront OBJ";
    static const Row kRows[];

    FwdFacialTrackingGeometryNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    int OnPropertyChanged(FXBase::Property* property) override;
    void OnEvent(FXBase::Event& event) override;
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::FacialTrackingGeometryNode& GetFaceNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
