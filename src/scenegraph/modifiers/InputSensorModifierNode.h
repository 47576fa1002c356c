#pragma once
// Hands on one of seven sensor readings (accelerometer angles, wallpaper
// scroll position and scale) that the document node refreshes every frame.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class InputSensorModifierNode : public WithParameters<InputSensorModifierNode, BaseModifierNode> {
public:
    static constexpr int32_t kNumReadings = 7;

    InputSensorModifierNode();
    ~InputSensorModifierNode() override = default;

    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // The reading of the channel; 0 for a channel outside 0..6.
    float GetReading() const;

    Envelope m_scale;
    int32_t m_channel = 0;
    float m_readings[kNumReadings] = {0, 0, 0, 0, 0, 0, 0};
};

using InputSensorModifierNodeParameter = Parameter<InputSensorModifierNode>;
inline constexpr InputSensorModifierNodeParameter kInputSensorModifierNodeParameters[] = {
        InputSensorModifierNodeParameter{&InputSensorModifierNode::m_scale, "Scale", "1"},
};
constexpr const auto& ParametersOf(const InputSensorModifierNode*) { return kInputSensorModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
