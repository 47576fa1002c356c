#pragma once
// "Combine Geometry": the document half of the node that merges the
// geometry of its "Geometry Sources" into one mesh. It pushes the generator
// shader (the run-time node's own when the resource holds none), binds
// "Visible" and embeds a "Lines" and a "Material" group; see
// Fwd::CombineGeometryNode.

#include "fwd/geometry/CombineGeometryNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdCombineGeometryNode : public FwdBaseModifier {
public:
    FwdCombineGeometryNode();
    ~FwdCombineGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Combine Geometry"; }

    Fwd::CombineGeometryNode& GetCombineNode() { return m_node; }

private:
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr; // saved and offered; not used by the run-time node
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::CombineGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
