#pragma once
// "Lines From Image": the contours of a linked image or video node as
// lines, optionally smoothed, drawn in the "Material" group's material.
// Declared by its catalogue row and rows (GeometryTypeOf); a new node is
// named "Lines", and the material group and the shader export are its own.

#include "fwd/geometry/LinesFromImageGeometryNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// The compute effect the apply step hands the run-time node.
struct LinesFromImageValues {
    FXBase::Resource* m_generatorShaderResource = nullptr;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles.
class FwdLinesFromImageGeometryNode
    : public GeometryTypeOf<FwdLinesFromImageGeometryNode, Fwd::LinesFromImageGeometryNode, LinesFromImageValues> {
public:
    using N = Fwd::LinesFromImageGeometryNode;
    using Row = FXBase::PropertyRow<N, LinesFromImageValues>;
    static constexpr const char* kClassId = "81425A8E-2E1D-4629-8250-AF079C00BBF9";
    static constexpr const char* kNodeName = "Lines";
    static constexpr int32_t kColour = 0xCCAA99;
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Smooth Iterations", "0"}.Copies(&N::m_smoothIterations),
            Row::Of(GeometryNames::kRendering, Fwd::kLinesFromImageGeometryNodeParameters, &N::m_visible),
            Row{GeometryNames::kRendering, "Generator Shader", "0"}
                    .Keeps(&LinesFromImageValues::m_generatorShaderResource)
                    .Accepts(kShaderResourceTypes),
    };

    FwdLinesFromImageGeometryNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The project export's step: the run-time node's uber shader written
    // once per project as the compiled uber-shader resource.
    void ExportCompiledShader(std::vector<FXBase::Resource*>& exportResources, const std::string& folder) const;
    // Every property is evaluated at time 0 first, then the base's handling.
    int OnPropertyChanged(FXBase::Property* property) override;
    Fwd::LinesFromImageGeometryNode& GetLinesNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
