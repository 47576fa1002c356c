#pragma once
// "Voxel Curl Noise Affector": the document side of the voxel root's
// curl-noise child, declared by its catalogue row and rows (NodeTypeOf).
// "Shader" gives the run-time affector its effect (none without a compiled
// one); the speed, amount, noise size and radius drive its envelopes.

#include "fwd/meshing/VoxelCurlNoiseAffectorNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/meshing/MeshingTypeOf.h"

namespace Tessarine::FwdFX {

// A document-side class for values it keeps itself, an apply step of its own,
// events it handles.
class FwdVoxelCurlNoiseAffectorNode
    : public NodeTypeOf<FwdVoxelCurlNoiseAffectorNode, FwdBaseNode, Fwd::VoxelCurlNoiseAffectorNode,
                        MeshingShaderValue> {
public:
    using N = Fwd::VoxelCurlNoiseAffectorNode;
    using V = MeshingShaderValue;
    using Row = FXBase::PropertyRow<N, V>;
    static constexpr const char* kClassId = "35F75DFA-24BB-4573-9E34-7FF7DBEE7CAD";
    static constexpr const char* kTypeName = "Voxel Curl Noise Affector";
    static constexpr const char* kGroup = "Attributes";
    static constexpr Row kRows[] = {
            Row{kGroup, "Shader", "0"}.Keeps(&V::m_shader).Accepts(kShaderResourceTypes),
            Row::Of(kGroup, Fwd::kVoxelCurlNoiseAffectorNodeParameters, &N::m_simulationSpeed)
                    .Named("Fluid Simulation Speed"),
            Row::Of(kGroup, Fwd::kVoxelCurlNoiseAffectorNodeParameters, &N::m_amount),
            Row::Of(kGroup, Fwd::kVoxelCurlNoiseAffectorNodeParameters, &N::m_noiseSize),
            Row::Of(kGroup, Fwd::kVoxelCurlNoiseAffectorNodeParameters, &N::m_radius).Default("1000.0"),
    };

    // The base's apply, then the shader's effect into the run-time affector.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Out of range: the affector's frame resources are given back.
    void OnEvent(FXBase::Event& event) override;

    N& GetAffector() { return m_node; }
};

} // namespace Tessarine::FwdFX
