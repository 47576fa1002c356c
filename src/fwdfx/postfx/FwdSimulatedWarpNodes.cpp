/*
 * Gives two simulated image warps, water ripples and a grid carried by a field, their document
 * properties. Each constructor binds its embedded node, adds its rows and then adds the shader
 * property. On apply the base step comes first, then the shader and the two grid sizes go to the
 * node that OwnTarget returns. The sizes are held as signed integers on the document side because
 * they have to pass through ClampSimulationGridSize before the node gets them.
 */
#include "fwdfx/postfx/FwdSimulatedWarpNodes.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kSimulatedWarpAttributes = "Attributes";
constexpr const char* kSimulationSpeed = "Simulation Speed";
constexpr const char* kDisplacementScale = "Displacement Scale";
constexpr const char* kVelocityDampening = "Velocity Dampening";
constexpr const char* kBrightness = "Brightness";
constexpr int32_t kMaxSimulationGridSize = 8192;

// The number is what the row copies into the node's m_triggerSource and the text is its label:
// picking "Colours" gives the node 1. Renumbering an entry therefore changes what a choice means
// to the node.
constexpr PropertyChoice kTriggerSources[] = {{0, "Velocities"}, {1, "Colours"}};

} // namespace

uint32_t ClampSimulationGridSize(int32_t value)
{
    // The clamp has to come before the conversion: -1 cast straight to uint32_t would be
    // 4294967295, while here it becomes 0. A value of 9000 gives 8192, and 512 passes unchanged.
    return uint32_t(std::clamp(value, 0, kMaxSimulationGridSize));
}

FwdWaterRippleImageWarpNode::FwdWaterRippleImageWarpNode() : FwdBasePostProcessNode("Water Ripples", true, true)
{
    BindSceneNode(&m_node);
    using Water = FwdWaterRippleImageWarpNode;
    using WaterProperty = FXBase::PropertyRow<Fwd::WaterRippleImageWarpNode, Water>;
    // Rows that name a member of the run-time node (Of, Copies) need no further code in this
    // class. Rows that use Keeps store into this class instead, so ApplyProperties has to carry
    // those values over itself, as it does for the simulation width and height.
    static const WaterProperty kWaterProperties[] = {
            WaterProperty::Of(kSimulatedWarpAttributes, Fwd::kWaterRippleImageWarpNodeParameters,
                              &Fwd::WaterRippleImageWarpNode::m_simulationSpeed),
            WaterProperty::Of(kSimulatedWarpAttributes, Fwd::kWaterRippleImageWarpNodeParameters,
                              &Fwd::WaterRippleImageWarpNode::m_speed)
                    .Default("1"),
            WaterProperty::Of(kSimulatedWarpAttributes, Fwd::kWaterRippleImageWarpNodeParameters,
                              &Fwd::WaterRippleImageWarpNode::m_length)
                    .Default("1"),
            WaterProperty::Of(kSimulatedWarpAttributes, Fwd::kWaterRippleImageWarpNodeParameters,
                              &Fwd::WaterRippleImageWarpNode::m_displacementScale)
                    .Default("0.01"),
            WaterProperty::Of(kSimulatedWarpAttributes, Fwd::kWaterRippleImageWarpNodeParameters,
                              &Fwd::WaterRippleImageWarpNode::m_velocityDampening),
            WaterProperty::Of(kSimulatedWarpAttributes, Fwd::kWaterRippleImageWarpNodeParameters,
                              &Fwd::WaterRippleImageWarpNode::m_brightness),
            WaterProperty{kSimulatedWarpAttributes, "Trigger Source Channel", "0"}
                    .Copies(&Fwd::WaterRippleImageWarpNode::m_triggerSource)
                    .NumberedChoices(kTriggerSources),
            WaterProperty{kSimulatedWarpAttributes, "Simulation Width", "0"}.Keeps(&Water::m_simulationWidth),
            WaterProperty{kSimulatedWarpAttributes, "Simulation Height", "0"}.Keeps(&Water::m_simulationHeight),
    };
    FXBase::AddPropertyRows(*this, kWaterProperties, m_node);
    AddShaderProperty();
}

FwdWaterRippleImageWarpNode::~FwdWaterRippleImageWarpNode() { BindSceneNode(nullptr); }

void FwdWaterRippleImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::WaterRippleImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    // The two sides are clamped independently, so -4 by 10000 reaches the node as 0 by 8192. The
    // kept members are not changed, and the document's own numbers stay as entered.
    node.m_simulationWidth = ClampSimulationGridSize(m_simulationWidth);
    node.m_simulationHeight = ClampSimulationGridSize(m_simulationHeight);
}

FwdFieldPositionImageWarpNode::FwdFieldPositionImageWarpNode()
    : FwdBasePostProcessNode("Field Position-Based Warp", true, true)
{
    BindSceneNode(&m_node);
    using Position = FwdFieldPositionImageWarpNode;
    using PositionProperty = FXBase::PropertyRow<Fwd::FieldPositionImageWarpNode, Position>;
    // The table holds pointers to members, not addresses inside one object, so a single static
    // copy, built when the first node is constructed, serves every instance.
    static const PositionProperty kPositionProperties[] = {
            PositionProperty::Of(kSimulatedWarpAttributes, Fwd::kFieldPositionImageWarpNodeParameters,
                                 &Fwd::FieldPositionImageWarpNode::m_simulationSpeed),
            PositionProperty::Of(kSimulatedWarpAttributes, Fwd::kFieldPositionImageWarpNodeParameters,
                                 &Fwd::FieldPositionImageWarpNode::m_velocityScale),
            PositionProperty::Of(kSimulatedWarpAttributes, Fwd::kFieldPositionImageWarpNodeParameters,
                                 &Fwd::FieldPositionImageWarpNode::m_displacementScale),
            PositionProperty::Of(kSimulatedWarpAttributes, Fwd::kFieldPositionImageWarpNodeParameters,
                                 &Fwd::FieldPositionImageWarpNode::m_velocityDampening),
            PositionProperty::Of(kSimulatedWarpAttributes, Fwd::kFieldPositionImageWarpNodeParameters,
                                 &Fwd::FieldPositionImageWarpNode::m_brightness),
            PositionProperty{kSimulatedWarpAttributes, "Width", "0"}.Keeps(&Position::m_width),
            PositionProperty{kSimulatedWarpAttributes, "Height", "0"}.Keeps(&Position::m_height),
    };
    FXBase::AddPropertyRows(*this, kPositionProperties, m_node);
    AddShaderProperty();
}

FwdFieldPositionImageWarpNode::~FwdFieldPositionImageWarpNode() { BindSceneNode(nullptr); }

void FwdFieldPositionImageWarpNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBasePostProcessNode::ApplyProperties(target);
    Fwd::FieldPositionImageWarpNode& node = OwnTarget(target, m_node);
    HandOverShader(node);
    // The node calls these m_gridWidth and m_gridHeight, and no row writes to them. These two
    // lines are the only link here between the "Width" and "Height" properties and the
    // simulation's grid.
    node.m_gridWidth = ClampSimulationGridSize(m_width);
    node.m_gridHeight = ClampSimulationGridSize(m_height);
}

} // namespace Tessarine::FwdFX
