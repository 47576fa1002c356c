#pragma once
// "Slice Geometry": a linked object rebuilt every frame as bands across a
// slice frame, pushed out by a displacement source. "Shader" is the uber
// shader that draws it, "Displacement Shader" replaces the compute effect;
// the envelopes drive the run-time DisplacementGeometryNode. Embeds a
// "Material" group.

#include "fwd/geometry/DisplacementGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdDisplacementGeometryNode : public FwdBaseNode {
public:
    FwdDisplacementGeometryNode();
    ~FwdDisplacementGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Slice Geometry"; }

    Fwd::DisplacementGeometryNode& GetSliceNode() { return m_node; }

private:
    Fwd::DisplacementGeometryNode m_node;
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_displacementShader = nullptr;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
