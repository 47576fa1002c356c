#pragma once
// "Block Grid Geometry": an image as a relief of 32 x 32 blocks. Its
// "Rendering" group switches the polygons and the block outlines, gives the
// outlines' colour, the visibility and an optional uber shader ("Generator
// Shader"); the "Material" group is the surface's own material. The image
// comes from the run-time node's "Video Node" input. Declared by its
// catalogue row and rows (GeometryTypeOf); the material group and the
// shader export are its own.

#include "fwd/geometry/BlockGridGeometryNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// What the apply step hands the run-time node, as the document gives it.
struct BlockGridValues {
    float m_lineColour[4] = {1, 1, 1, 1};
    FXBase::Resource* m_generatorShader = nullptr;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles.
class FwdBlockGridGeometryNode
    : public GeometryTypeOf<FwdBlockGridGeometryNode, Fwd::BlockGridGeometryNode, BlockGridValues> {
public:
    using N = Fwd::BlockGridGeometryNode;
    using V = BlockGridValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "6D1A4812-4752-4BED-A3E6-8244D5B83C09";
    static constexpr int32_t kColour = 0xCCAA99;
    static constexpr Row kRows[] = {
            Row{GeometryNames::kRendering, "Show Lines", "1"}.Copies(&N::m_showLines).Widget(GeometryNames::kCheckBox),
            Row{GeometryNames::kRendering, "Show Polygons", "1"}
                    .Copies(&N::m_showPolygons)
                    .Widget(GeometryNames::kCheckBox),
            Row{GeometryNames::kRendering, "Line Colour", "1,1,1,1"}.Keeps(&V::m_lineColour),
            Row::Of(GeometryNames::kRendering, Fwd::kBlockGridGeometryNodeParameters, &N::m_visible),
            Row{GeometryNames::kRendering, "Generator Shader", "0"}
                    .Keeps(&V::m_generatorShader)
                    .Accepts(kShaderResourceTypes),
    };

    FwdBlockGridGeometryNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    int OnPropertyChanged(FXBase::Property* property) override;
    Fwd::BlockGridGeometryNode& GetBlockGridNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
