#pragma once
// "Clone To Procedurals": the node type of the procedural cloner. It keeps
// the grid, band, stiffness and scale values and the switches of the
// volume cloner, pushed into its run-time node, which draws nothing while
// the engine has no procedural meshing. Declared by its catalogue row and
// rows (VoxelClonerTypeOf).

#include "fwd/cloners/CloneToProceduralsNode.h"
#include "fwdfx/cloners/FwdCloneToVoxels.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own, its own source answer.
class FwdCloneToProcedurals : public VoxelClonerTypeOf<FwdCloneToProcedurals, Fwd::CloneToProceduralsNode> {
public:
    using N = Fwd::CloneToProceduralsNode;
    static constexpr const char* kClassId = "4CC18512-7314-4F1F-9AC2-FE68C3B10EBB";
    static constexpr const auto& kRows = kVoxelClonerRows<N, Fwd::kCloneToProceduralsNodeParameters>;
    static constexpr Row kMoreRows[] = {
            Row::Of("Attributes", Fwd::kCloneToProceduralsNodeParameters, &N::m_distanceThreshold),
            Row::Of("Attributes", Fwd::kCloneToProceduralsNodeParameters, &N::m_minDistanceThreshold).Default("-1.0"),
            Row::Of("Attributes", Fwd::kCloneToProceduralsNodeParameters, &N::m_rotationStiffness),
            Row::Of("Attributes", Fwd::kCloneToProceduralsNodeParameters, &N::m_scaleStiffness),
            Row{"Attributes", "Shader", "0"}.Keeps(&ClonerShaderValues::m_shader).Accepts(kShaderResourceTypes),
    };

    bool IsSourceAvailable() const override { return true; }
};

} // namespace Tessarine::FwdFX
