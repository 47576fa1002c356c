#pragma once
// "Field Position-Based Warp": linked field simulations smear the image. A
// grid of positions (each cell starting at its own texture coordinate) is
// carried every frame by the fields' velocities and relaxed back towards
// rest; the image is then sampled at the displaced positions, so the
// displacement accumulates over time and decays smoothly. The grid lives
// from frame to frame; it restarts at rest at the start of the timeline,
// when its size changes, when the node switches between images and
// volumes, and when the node leaves its time range.

#include "fwd/fields/FieldPositionMap.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class FieldPositionImageWarpNode : public Scenegraph::WithParameters<FieldPositionImageWarpNode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "FieldPositionBasedDeformerShader.fx";
    // Below this context time the grid restarts at rest.
    static constexpr float kRestartTime = FieldPositionMap::kRestartTime;

    FieldPositionImageWarpNode();
    ~FieldPositionImageWarpNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;
    void ApplyToVolume(RenderContext* context, D3D11::VolumeTexture** volume,
                       D3D11::VolumeTexture** second) override;

    D3D11::RenderTarget* GetPositionGrid2D() const { return m_positionMap.m_positionTarget2D; }
    D3D11::VolumeTexture* GetPositionGrid3D() const { return m_positionMap.m_positionVolume; }
    BaseShader* GetOwnEffect() const { return m_ownEffect; }

    Scenegraph::NodeInput m_sourceField{"Source Field"};
    Scenegraph::Envelope m_simulationSpeed, m_velocityScale, m_displacementScale, m_velocityDampening, m_brightness;
    // 0 stands for the size of the buffer being warped.
    uint32_t m_gridWidth = 0;
    uint32_t m_gridHeight = 0;
    uint32_t m_gridDepth = 0;

private:
    BaseShader* Effect();
    FieldPositionMap::Settings MapSettings(const RenderContext* context) const;

    FieldPositionMap m_positionMap; // the grid (R16G16_FLOAT) or volume (R16G16B16A16_FLOAT)
    BaseShader* m_ownEffect = nullptr;             // one reference on the shared effect
};

inline constexpr Scenegraph::Parameter<FieldPositionImageWarpNode> kFieldPositionImageWarpNodeParameters[] = {
        {&FieldPositionImageWarpNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&FieldPositionImageWarpNode::m_velocityScale, "Velocity Scale", "1"},
        {&FieldPositionImageWarpNode::m_displacementScale, "Displacement Scale", "1"},
        {&FieldPositionImageWarpNode::m_velocityDampening, "Velocity Dampening"},
        {&FieldPositionImageWarpNode::m_brightness, "Brightness"},
};
constexpr const auto& ParametersOf(const FieldPositionImageWarpNode*) { return kFieldPositionImageWarpNodeParameters; }

} // namespace Tessarine::Fwd
