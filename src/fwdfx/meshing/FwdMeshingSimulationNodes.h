#pragma once
// The meshing node types whose run-time nodes compute a volume on a grid of
// their own and take part in the CSG chain: "Reaction-Diffusion" (a growing
// simulation, restarted by a jump to the start, leaving the time bar or a
// reset-state event) and "Melt" (another root's field, blurred). Neither
// carries a transform; both register their own CSG properties.

#include "fwd/meshing/MeshingVolumeNodes.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/meshing/MeshingNodeType.h"

#include <string>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// What the two share: the first ten properties (their grid properties named
// with the given prefix), the "SDF Shader", the push of those values and the
// per-frame material colour.
template <class Runtime> class MeshingSimulationNodeType : public MeshingNodeType<FwdBaseModifier, Runtime> {
public:
    // The base's update, then "Material Colour" into the run-time node.
    void Update(FXBase::UpdateContext& context) override;

protected:
    explicit MeshingSimulationNodeType(const char* const (&gridNames)[3]);
    // Binds the three shared envelopes and copies the shared values.
    void ApplyShared(Runtime& node);
    // The answers of the shared properties (the CSG list as the type offers
    // it) and of the type's own.
    static std::vector<PropertyAnswer> Answers(const char* const (&gridNames)[3], std::vector<PropertyChoice> csgModes,
                                               std::vector<PropertyAnswer> own);

    float m_distanceOffset = 0.0f;
    int32_t m_csgMode = 1;
    int32_t m_fillMode = 0;
    float m_shellThickness = 0.05f;
    int32_t m_grid[3] = {128, 128, 128};
    const char* const (&m_gridNames)[3];
    float m_csgBlendWeight = 1.0f;
    float m_materialColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string m_customCsgCode;
    FXBase::Resource* m_sdfShader = nullptr;
};

class FwdMeshingReactionDiffusionNode : public MeshingSimulationNodeType<Fwd::MeshingReactionDiffusionNode> {
public:
    FwdMeshingReactionDiffusionNode();

    const char* GetTypeName() const override { return "Meshing Reaction-Diffusion"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // A jump to the start (below 0.001 s), leaving the time bar or a
    // reset-state event restarts the simulation.
    void OnEvent(FXBase::Event& event) override;

private:
    int32_t m_seed = 0;
    int32_t m_smoothen = 0;
    float m_growthPattern = 0.0f;
};

class FwdMeshingMeltNode : public MeshingSimulationNodeType<Fwd::MeshingMeltNode> {
public:
    FwdMeshingMeltNode();

    const char* GetTypeName() const override { return "Meshing Melt"; }
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The melt keeps no state that an event resets.
    void OnEvent(FXBase::Event& event) override;

private:
    float m_iterations = 0.0f;
};

} // namespace Tessarine::FwdFX
