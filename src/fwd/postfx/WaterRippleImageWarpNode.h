#pragma once
// "Water Ripples": a height-field water simulation at the image's
// resolution (or a chosen one) through which the colour buffer is refracted.
// Linked images, fields and render textures push the surface up, other
// scene nodes drop circular impulses of random strength at their screen
// position, a linked collision image holds the water still. All GPU work is
// the embedded solver's; its state lives from frame to frame and restarts
// flat at the start of the timeline, when the grid size changes and when
// the node leaves its time range.

#include "fwd/fields/WaterGPUHeightfieldSolver.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::Core {
struct Matrix44;
}

namespace Tessarine::Fwd {

class WaterRippleImageWarpNode : public Scenegraph::WithParameters<WaterRippleImageWarpNode, BasePostProcessNode> {
public:
    // Below this context time the water restarts flat.
    static constexpr float kRestartTime = 0.05f;

    WaterRippleImageWarpNode();
    ~WaterRippleImageWarpNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ReleaseFrameResources() override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context) override;

    // Where a scene node's impulse lands (grid space, y down as the rows)
    // and how large it is; false when the node lies at or behind the
    // camera plane (clip w not positive).
    static bool ImpulseOf(const Core::Matrix44& world, const Core::Matrix44& viewProjection, uint32_t imageWidth,
                          uint32_t imageHeight, float& x, float& y, float& radius);
    // The impulse strength of link `index` at `time` (0.1 to 1).
    static float ImpulseStrength(float time, uint32_t index);

    WaterGPUHeightfieldSolver& GetSolver() { return m_solver; }

    ImageNodeInput m_forceInput{"Force Input Field"};
    ImageNodeInput m_collisionImage{"Collision Image"};
    Scenegraph::Envelope m_simulationSpeed, m_speed, m_length, m_displacementScale, m_velocityDampening, m_brightness;
    // 1: a linked field's 2D field texture pushes the water, 0 its velocities.
    int32_t m_triggerSource = 1;
    // 0 stands for the input buffer's width or height.
    uint32_t m_simulationWidth = 0;
    uint32_t m_simulationHeight = 0;

private:
    void AddForces(RenderContext* context, uint32_t imageWidth, uint32_t imageHeight);
    // The last usable collision link's texture and transform.
    D3D11::Texture* FindCollision(RenderContext* context, Core::Matrix44& transform) const;

    WaterGPUHeightfieldSolver m_solver;
};

inline constexpr Scenegraph::Parameter<WaterRippleImageWarpNode> kWaterRippleImageWarpNodeParameters[] = {
        {&WaterRippleImageWarpNode::m_simulationSpeed, "Simulation Speed", "1"},
        {&WaterRippleImageWarpNode::m_speed, "Speed"},
        {&WaterRippleImageWarpNode::m_length, "Length"},
        {&WaterRippleImageWarpNode::m_displacementScale, "Displacement Scale"},
        {&WaterRippleImageWarpNode::m_velocityDampening, "Velocity Dampening"},
        {&WaterRippleImageWarpNode::m_brightness, "Brightness"},
};
constexpr const auto& ParametersOf(const WaterRippleImageWarpNode*) { return kWaterRippleImageWarpNodeParameters; }

} // namespace Tessarine::Fwd
