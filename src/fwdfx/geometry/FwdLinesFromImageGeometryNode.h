#pragma once
// "Lines From Image": the contours of a linked image or video node as
// lines, optionally smoothed, drawn in the "Material" group's material.

#include "fwd/geometry/LinesFromImageGeometryNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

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
    // Every property is evaluated at time 0 first, then the base's handling.
    int OnPropertyChanged(FXBase::Property* property) override;
    const char* GetTypeName() const override { return "Lines From Image"; }

    Fwd::LinesFromImageGeometryNode& GetLinesNode() { return m_node; }

private:
    int32_t m_smoothIterations = 0;
    float m_visible = 1.0f;
    FXBase::Resource* m_generatorShaderResource = nullptr;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::LinesFromImageGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
