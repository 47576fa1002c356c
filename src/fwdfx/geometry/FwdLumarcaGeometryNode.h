#pragma once
// "Lumarca Geometry": the document half of the volumetric line display. It
// copies the structure size, projector distance, line thickness and the
// "Line Depths" text into the run-time node, binds "Visible" and embeds a
// "Material" group; see Fwd::LumarcaGeneratorNode.

#include "fwd/geometry/LumarcaGeneratorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/MaterialPropertyGroup.h"
#include "fxbase/effect/PropertyRows.h"

#include <string>
#include <vector>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdLumarcaGeometryNode : public FwdBaseNode {
public:
    FwdLumarcaGeometryNode();
    ~FwdLumarcaGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    const char* GetTypeName() const override { return "Lumarca Geometry"; }

    Fwd::LumarcaGeneratorNode& GetLumarcaNode() { return m_node; }

private:
    FXBase::PropertyRowsOf<Fwd::LumarcaGeneratorNode>* m_lineDepths = nullptr; // the table of the line depths text
    FXBase::MaterialPropertyGroup m_material;
    Fwd::LumarcaGeneratorNode m_node;
};

} // namespace Tessarine::FwdFX
