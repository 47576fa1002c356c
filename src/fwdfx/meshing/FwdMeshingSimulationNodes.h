#pragma once
// The meshing node types whose run-time nodes compute a volume on a grid of
// their own and take part in the CSG chain: "Reaction-Diffusion" (a growing
// simulation, restarted by a jump to the start, leaving the time bar or a
// reset-state event) and "Melt" (another root's field, blurred). Neither
// carries a transform; both register their own CSG properties.

#include "fwd/meshing/MeshingVolumeNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the two share: the first ten properties (their grid properties named
// with the given prefix), the "SDF Shader", the push of those values and the
// per-frame material colour.
template <class Runtime> class MeshingSimulationNodeType : public MeshingNodeType<FwdBaseModifier, Runtime> {
public:
    // The base's apply, then the grid (brought within the meshing limits),
    // the custom code and the shader in use into the run-time node.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // The base's update, then the material colour into the run-time node.
    void Update(FXBase::UpdateContext& context) override;

protected:
    // Declares the shared rows: the grid's sides under the names given, the
    // CSG mode offering the modes given.
    template <size_t N>
    MeshingSimulationNodeType(const char* const (&gridNames)[3], const PropertyChoice (&csgModes)[N]);
    // The distance shader's row, after the type's own.
    void AddSdfShader();

private:
    const char* const (&m_gridNames)[3];
    int32_t m_gridWidth = 128;
    int32_t m_gridHeight = 128;
    int32_t m_gridDepth = 128;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    FXBase::Resource* m_sdfShader = nullptr;
    FXBase::PropertyRowsOf<Runtime, MeshingSimulationNodeType>* m_rows = nullptr;
};

class FwdMeshingReactionDiffusionNode : public MeshingSimulationNodeType<Fwd::MeshingReactionDiffusionNode> {
public:
    FwdMeshingReactionDiffusionNode();

    const char* GetTypeName() const override { return "Meshing Reaction-Diffusion"; }
    // A jump to the start (below 0.001 s), leaving the time bar or a
    // reset-state event restarts the simulation.
    void OnEvent(FXBase::Event& event) override;
};

class FwdMeshingMeltNode : public MeshingSimulationNodeType<Fwd::MeshingMeltNode> {
public:
    FwdMeshingMeltNode();

    const char* GetTypeName() const override { return "Meshing Melt"; }
    // The melt keeps no state that an event resets.
    void OnEvent(FXBase::Event& event) override;
};

} // namespace Tessarine::FwdFX
