#pragma once
// "Convert Geometry To Boxes": the document half of the node that rebuilds
// a linked object as a field of cubes. Pushes the two shaders (the uber
// shader that draws the cubes and the compute effect that builds them),
// the capture side ("Axis"), the "Material" group and the envelopes
// "Visible" and "Block Size"; see Fwd::BoxifyGeometryNode. Declared by its
// catalogue row and rows (GeometryTypeOf); the material group and the
// block size's limits are its own.

#include "fwd/geometry/BoxifyGeometryNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

namespace Tessarine::FwdFX {

// The two shaders the apply step hands the run-time node.
struct BoxifyValues {
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_generatorShader = nullptr;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own.
class FwdBoxifyGeometryNode : public GeometryTypeOf<FwdBoxifyGeometryNode, Fwd::BoxifyGeometryNode, BoxifyValues> {
public:
    using N = Fwd::BoxifyGeometryNode;
    using V = BoxifyValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "02F34239-1C17-488A-A542-BC306019FB6C";
    static constexpr int32_t kColour = 0xFFAAFF;
    static constexpr const char* kBlockSize = "Block Size";
    static constexpr FXBase::PropertyChoice kAxes[] = {{0, "-X"}, {1, "+X"}, {2, "-Y"},
                                                       {3, "+Y"}, {4, "-Z"}, {5, "+Z"}};
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Shader", "0"}.Keeps(&V::m_shader).Accepts(GeometryNames::kUberShaderTypes),
            Row{GeometryNames::kAttributes, "Generator Shader", "0"}
                    .Keeps(&V::m_generatorShader)
                    .Accepts(kShaderResourceTypes),
            Row::Of(GeometryNames::kAttributes, Fwd::kBoxifyGeometryNodeParameters, &N::m_visible),
            Row::Of(GeometryNames::kAttributes, Fwd::kBoxifyGeometryNodeParameters, &N::m_blockSize),
            Row{GeometryNames::kAttributes, "Axis", "4"}.Copies(&N::m_axis).NumberedChoices(kAxes),
    };

    FwdBoxifyGeometryNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    Fwd::BoxifyGeometryNode& GetBoxifyNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
