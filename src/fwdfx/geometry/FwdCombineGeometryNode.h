#pragma once
// "Combine Geometry": the document half of the node that merges the
// geometry of its "Geometry Sources" into one mesh. It pushes the generator
// shader (the run-time node's own when the resource holds none), binds
// "Visible" and embeds a "Lines" and a "Material" group; see
// Fwd::CombineGeometryNode. Declared by its catalogue row and rows
// (GeometryTypeOf); the two groups are its own.

#include "fwd/geometry/CombineGeometryNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/LineMaterialPropertyGroup.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

struct CombineGeometryValues {
    FXBase::Resource* m_generatorShader = nullptr;
    FXBase::Resource* m_renderShader = nullptr; // saved and offered; not used by the run-time node
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own.
class FwdCombineGeometryNode
    : public GeometryTypeOf<FwdCombineGeometryNode, Fwd::CombineGeometryNode, CombineGeometryValues, FwdBaseModifier> {
public:
    using V = CombineGeometryValues;
    using Row = FXBase::PropertyRow<Fwd::CombineGeometryNode, V>;
    static constexpr const char* kClassId = "7FE431EF-E6A2-4DA6-A738-8EC1A8D25F71";
    static constexpr int32_t kColour = 0xCCAA99;
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Generator Shader", "0"}
                    .Keeps(&V::m_generatorShader)
                    .Accepts(kShaderResourceTypes),
            Row{GeometryNames::kAttributes, "Render Shader", "0"}
                    .Keeps(&V::m_renderShader)
                    .Accepts(GeometryNames::kUberShaderTypes),
            Row{GeometryNames::kRendering, "Visible", "1"}
                    .Drives(&Fwd::CombineGeometryNode::m_visible)
                    .Widget(GeometryNames::kNumber),
    };

    FwdCombineGeometryNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::CombineGeometryNode& GetCombineNode() { return m_node; }

private:
    FXBase::LineMaterialPropertyGroup m_lines;
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
