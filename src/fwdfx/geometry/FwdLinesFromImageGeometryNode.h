#pragma once
// "Lines From Image": the contours of a linked image or video node as
// lines, optionally smoothed, drawn in the "Material" group's material.

#include "fwd/geometry/LinesFromImageGeometryNode.h"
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

class FwdLinesFromImageGeometryNode : public FwdBaseNode {
public:
    FwdLinesFromImageGeometryNode();
    ~FwdLinesFromImageGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    // Every property is evaluated at time 0 first, then the base's handling.
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Lines From Image"; }

    Fwd::LinesFromImageGeometryNode& GetLinesNode() { return m_node; }

private:
    FXBase::Resource* m_generatorShaderResource = nullptr;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::LinesFromImageGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
