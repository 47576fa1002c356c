#pragma once
// "Shatter Primitive 3D": a sphere, a box or a linked object broken into
// pieces by seeded cutting planes. The shape type is copied into the
// run-time ShatterPrimitive3DNode; cuts, pieces, grouping, seed and wall
// thickness go through its setters, which rebuild the pieces only when a
// value changes. Embeds a "Material" group (the own material of both the
// outer surface and the cut faces). Declared by its catalogue row and rows
// (GeometryTypeOf); the type answers "Shatter 3D", as its documents know
// it, and the material group is its own.

#include "fwd/geometry/ShatterPrimitive3DNode.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"
#include "fxbase/effect/MaterialPropertyGroup.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// What goes through the run-time node's setters.
struct ShatterValues {
    int32_t m_numCuts = 30;
    int32_t m_numPieces = 100;
    int32_t m_groupingMethod = 0;
    int32_t m_seed = 0;
    float m_thickness = 0.04f;
};

// A document-side class for answers of its own, values it keeps itself, an
// apply step of its own, property changes it handles.
class FwdShatterPrimitive3DNode
    : public GeometryTypeOf<FwdShatterPrimitive3DNode, Fwd::ShatterPrimitive3DNode, ShatterValues> {
public:
    using N = Fwd::ShatterPrimitive3DNode;
    using V = ShatterValues;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "AF7E094C-1127-453B-B558-4843ACB1A283";
    static constexpr const char* kTypeName = "Shatter 3D";
    static constexpr int32_t kColour = 0xCCAA99;
    static constexpr FXBase::PropertyChoice kShapeTypes[] = {{0, "Sphere"}, {1, "Box"}, {4, "Lightwave Object"}};
    static constexpr FXBase::PropertyChoice kGroupingMethods[] = {{0, "Cuts"}, {1, "Points"}};
    // A document's shape type of 2 or 3 goes through unchanged (it builds
    // nothing); the counts, seed and thickness go through the node's setters.
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Shape Type", "0"}.Copies(&N::m_shapeType).NumberedChoices(kShapeTypes),
            Row{GeometryNames::kAttributes, "Num Cuts", "30"}.Keeps(&V::m_numCuts),
            Row{GeometryNames::kAttributes, "Num Pieces", "100"}.Keeps(&V::m_numPieces),
            Row{GeometryNames::kAttributes, "Grouping Method", "0"}
                    .Keeps(&V::m_groupingMethod)
                    .NumberedChoices(kGroupingMethods),
            Row{GeometryNames::kAttributes, "Seed", "0"}.Keeps(&V::m_seed),
            Row::Of(GeometryNames::kRendering, Fwd::kShatterPrimitive3DNodeParameters, &N::m_visible),
            Row{GeometryNames::kRendering, "Thickness", "0.04"}.Keeps(&V::m_thickness),
    };

    FwdShatterPrimitive3DNode();
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    int OnPropertyChanged(FXBase::Property* property) override;
    Fwd::ShatterPrimitive3DNode& GetShatterNode() { return m_node; }

private:
    FXBase::MaterialPropertyGroup m_material;
};

} // namespace Tessarine::FwdFX
