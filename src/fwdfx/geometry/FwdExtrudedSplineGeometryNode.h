#pragma once
// "Extruded Spline": the document half of the node that sweeps tubes along
// the splines and node trails linked to its "Spline Sources". It pushes the
// generator shader (the run-time node's own when the resource holds none),
// the segment counts and fade switches, binds the radius and fade times and
// embeds a "Lines" and a "Material" group; see
// Fwd::ExtrudedSplineGeometryNode.

#include "fwd/geometry/ExtrudedSplineGeometryNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdExtrudedSplineGeometryNode : public FwdBaseModifier {
public:
    FwdExtrudedSplineGeometryNode();
    ~FwdExtrudedSplineGeometryNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Extruded Spline"; }

    Fwd::ExtrudedSplineGeometryNode& GetExtrudedSplineNode() { return m_node; }

private:
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr; // saved and offered; not used by the run-time node
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
    Fwd::ExtrudedSplineGeometryNode m_node;
};

} // namespace Tessarine::FwdFX
