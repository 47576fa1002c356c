#pragma once
// The warp types driven by a simulation that runs from frame to frame:
// "Water Ripples" (a water height field pushed by force inputs) and "Field
// Position-Based Warp" (a grid of positions carried by a field's
// velocities). Their float properties drive envelopes of the run-time node;
// the grid sizes are copied into it, clamped to 0..8192 (0: the image's
// size).

#include "fwd/postfx/FieldPositionImageWarpNode.h"
#include "fwd/postfx/WaterRippleImageWarpNode.h"
#include "fwdfx/postfx/FwdBasePostProcessNode.h"

#include <cstdint>

namespace Tessarine::FwdFX {

// A grid-size property's value as the run-time node takes it.
uint32_t ClampSimulationGridSize(int32_t value);

// A document-side class for values it keeps itself, an apply step of its own.
class FwdWaterRippleImageWarpNode : public FwdBasePostProcessNode {
public:
    FwdWaterRippleImageWarpNode();
    ~FwdWaterRippleImageWarpNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::WaterRippleImageWarpNode& GetPostProcess() { return m_node; }

private:
    int m_simulationWidth = 0;
    int m_simulationHeight = 0;
    Fwd::WaterRippleImageWarpNode m_node;
};

// A document-side class for values it keeps itself, an apply step of its own.
class FwdFieldPositionImageWarpNode : public FwdBasePostProcessNode {
public:
    FwdFieldPositionImageWarpNode();
    ~FwdFieldPositionImageWarpNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;

    Fwd::FieldPositionImageWarpNode& GetPostProcess() { return m_node; }

private:
    int m_width = 0;
    int m_height = 0;
    Fwd::FieldPositionImageWarpNode m_node;
};

} // namespace Tessarine::FwdFX
