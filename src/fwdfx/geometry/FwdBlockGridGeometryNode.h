#pragma once
// "Block Grid Geometry": an image as a relief of 32 x 32 blocks. Its
// "Rendering" group switches the polygons and the block outlines, gives the
// outlines' colour, the visibility and an optional uber shader ("Generator
// Shader"); the "Material" group is the surface's own material. The image
// comes from the run-time node's "Video Node" input.

#include "fwd/geometry/BlockGridGeometryNode.h"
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

class FwdBlockGridGeometryNode : public FwdBaseNode {
public:
    FwdBlockGridGeometryNode();
    ~FwdBlockGridGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Block Grid Geometry"; }

    Fwd::BlockGridGeometryNode& GetBlockGridNode() { return m_node; }

private:
    Fwd::BlockGridGeometryNode m_node;
    float m_lineColour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
