#pragma once
// "Extruded Spline": the document half of the node that sweeps tubes along
// the splines and node trails linked to its "Spline Sources". It pushes the
// generator shader (the run-time node's own when the resource holds none),
// the segment counts and fade switches, binds the radius and fade times and
// embeds a "Lines" and a "Material" group; see
// Fwd::ExtrudedSplineGeometryNode. Declared by its catalogue row and rows
// (GeometryTypeOf); the groups and the shader's push are its own.

#include "fwd/geometry/ExtrudedSplineGeometryNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

struct ExtrudedSplineValues {
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr; // saved and offered; not used by the run-time node
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own.
class FwdExtrudedSplineGeometryNode
    : public GeometryTypeOf<FwdExtrudedSplineGeometryNode, Fwd::ExtrudedSplineGeometryNode, ExtrudedSplineValues,
                            FwdBaseModifier> {
public:
    using N = Fwd::ExtrudedSplineGeometryNode;
    using V = ExtrudedSplineValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "778CDDAA-9BBE-4B7A-8627-0804F534CB54";
    static constexpr int32_t kColour = 0xCCAA99;
    static const Row kRows[];

    FwdExtrudedSplineGeometryNode();

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;

    Fwd::ExtrudedSplineGeometryNode& GetExtrudedSplineNode() { return m_node; }

private:
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
