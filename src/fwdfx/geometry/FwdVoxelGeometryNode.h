#pragma once
// "Voxel Geometry": the document side of the voxel geometry node. "Shader"
// gives the run-time node its effect, "Grid Width" its horizontal grid size
// (width and height alike) and "Grid Depth" its depth; "Grid Height" is
// kept but reaches nothing, since the run-time grid has one horizontal size.
// Declared by its catalogue row and rows (GeometryTypeOf); the type answers
// a shorter name than its row's, and a new node keeps the factory's name.

#include "fwd/geometry/VoxelGeometryNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/geometry/GeometryPropertyNames.h"
#include "fwdfx/geometry/GeometryTypeOf.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own.
class FwdVoxelGeometryNode : public GeometryTypeOf<FwdVoxelGeometryNode, Fwd::VoxelGeometryNode, GeometryShaderValue> {
public:
    using N = Fwd::VoxelGeometryNode;
    using Row = FXBase::PropertyRow<N, GeometryShaderValue>;
    static constexpr const char* kClassId = "874EF8EC-7240-48e2-A0F0-EFA58A89BB2D";
    static constexpr const char* kTypeName = "Voxel Geometry";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kNone;
    static constexpr FXBase::PropertyChoice kSizes[] = {
            {64, "64"}, {128, "128"}, {256, "256"}, {512, "512"}, {1024, "1024"}};
    // The run-time node refuses (and logs) grids it cannot make.
    static constexpr Row kRows[] = {
            Row{GeometryNames::kAttributes, "Shader", "0"}
                    .Keeps(&GeometryShaderValue::m_shader)
                    .Accepts(kShaderResourceTypes),
            Row{GeometryNames::kAttributes, "Grid Width", "128"}.Copies(&N::m_gridSize).NumberedChoices(kSizes),
            Row{GeometryNames::kAttributes, "Grid Height", "128"}.Kind(FXBase::kRowInt).NumberedChoices(kSizes),
            Row{GeometryNames::kAttributes, "Grid Depth", "128"}.Copies(&N::m_gridDepth).NumberedChoices(kSizes),
    };

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    Fwd::VoxelGeometryNode& GetVoxelGeometryNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
