#pragma once
// "Lumarca Geometry": the document half of the volumetric line display. It
// copies the structure size, projector distance, line thickness and the
// "Line Depths" text into the run-time node, binds "Visible" and embeds a
// "Material" group; see Fwd::LumarcaGeneratorNode. Declared by its
// catalogue row and rows (GeometryTypeOf); the line depths' table (the
// apply step reads its text), the rows after it, the material group and
// the shader export are its own.

#include "fwd/geometry/LumarcaGeneratorNode.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"
#include "fxbase/effect/PropertyRows.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// A document-side class for answers of its own, an apply step of its own,
// property changes it handles.
class FwdLumarcaGeometryNode : public GeometryTypeOf<FwdLumarcaGeometryNode, Fwd::LumarcaGeneratorNode> {
public:
    using N = Fwd::LumarcaGeneratorNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "62374262-A58E-4FFB-B2F2-AD95FE710D4B";
    static constexpr int32_t kColour = 0xCCAA99;
    static constexpr const char* kLineThickness = "Line Thickness";
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Structure Size X", "16"}
                    .Copies(&N::m_structureSizeX)
                    .Widget(GeometryNames::kNumber),
            Row{GeometryNames::kAttributes, "Structure Size Y", "17"}
                    .Copies(&N::m_structureSizeY)
                    .Widget(GeometryNames::kNumber),
            Row{GeometryNames::kAttributes, "Deepest Projection", "30"}
                    .Copies(&N::m_deepestProjection)
                    .Widget(GeometryNames::kNumber),
            Row{GeometryNames::kAttributes, kLineThickness, "4"}
                    .Copies(&N::m_lineThickness)
                    .Widget(GeometryNames::kNumber),
    };
    // A table of its own, so the apply step finds its text at row 0.
    static constexpr Row kDepths[] = {
            Row{GeometryNames::kAttributes, "Line Depths", ""}
                    .Kind(FXBase::kRowText)
                    .Widget(FXBase::PropertyRequest::WIDGET_TEXT),
    };
    static constexpr Row kVisible[] = {Row{GeometryNames::kRendering, "Visible", "1"}.Drives(&N::m_visible)};

    FwdLumarcaGeometryNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    Fwd::LumarcaGeneratorNode& GetLumarcaNode() { return m_node; }

private:
    FXBase::PropertyRowsOf<Fwd::LumarcaGeneratorNode>* m_lineDepths = nullptr; // the table of the line depths text
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
