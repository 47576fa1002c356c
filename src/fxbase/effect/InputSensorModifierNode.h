#pragma once
// "Input Sensor Modifier": turns one sensor reading (accelerometer heading,
// pitch or bank, wallpaper scroll or scale) into a modifier value. The
// horizontal scroll also follows the keys 219 and 221 and presses at the
// viewport's edges, eased towards its target by 5% of the distance a frame.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/modifiers/InputSensorModifierNode.h"

namespace Tessarine::FXBase {

class InputSensorModifierNode : public BuiltInNode<Scenegraph::InputSensorModifierNode> {
public:
    static constexpr int32_t kScrollLeftKey = 219;
    static constexpr int32_t kScrollRightKey = 221;

    InputSensorModifierNode();

    bool Activate() override { return EvaluateAndApply(); }
    int OnPropertyChanged(Property* property) override { return NodeChangedThenApply(property); }
    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;
    void OnEvent(Event& event) override;
    // Eases the scroll offset and hands the readings to the run-time node
    // before the Node's update.
    void Update(UpdateContext& context) override;

    int m_sensorChannel = 0;
    float m_scale = 1.0f;
    int m_operation = 0;

    // The last readings received.
    float m_heading = 0.0f;
    float m_pitch = 0.0f;
    float m_bank = 0.0f;
    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    float m_scrollScaleX = 0.0f;
    float m_scrollScaleY = 0.0f;
    // The scroll offset moved by keys and presses, and where it is heading.
    float m_smoothedOffset[2] = {0.0f, 0.0f};
    float m_targetOffset[2] = {0.0f, 0.0f};
};

} // namespace Tessarine::FXBase
