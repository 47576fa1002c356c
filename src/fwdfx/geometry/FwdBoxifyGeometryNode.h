#pragma once
// "Convert Geometry To Boxes": the document half of the node that rebuilds
// a linked object as a field of cubes. Pushes the two shaders (the uber
// shader that draws the cubes and the compute effect that builds them),
// the capture side ("Axis"), the "Material" group and the envelopes
// "Visible" and "Block Size"; see Fwd::BoxifyGeometryNode.

#include "fwd/geometry/BoxifyGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdBoxifyGeometryNode : public FwdBaseNode {
public:
    FwdBoxifyGeometryNode();
    ~FwdBoxifyGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Convert Geometry To Boxes"; }

    Fwd::BoxifyGeometryNode& GetBoxifyNode() { return m_node; }

private:
    Fwd::BoxifyGeometryNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
