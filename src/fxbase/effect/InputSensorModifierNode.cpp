/*
 * Collects sensor, key and pointer events into stored readings and passes them to the run-time
 * node once per update. OnEvent overwrites the accelerometer and wallpaper values, while keys and
 * edge presses move a target offset; Update eases the offset towards it and adds it to the scroll
 * readings. ApplyProperties passes on which channel is read, how it is combined and its scale.
 */
#include "fxbase/effect/InputSensorModifierNode.h"

#include "fxbase/effect/PropertyChoices.h"
#include "fxbase/effect/SensorEvents.h"

namespace Tessarine::FXBase {

namespace {

// These numbers are also the indices at which Update fills the readings, so a channel must keep
// the same place in both.
const PropertyChoice kChannels[] = {
    {0, "Accelerometer Heading"}, {1, "Accelerometer Pitch"},     {2, "Accelerometer Bank"},
    {3, "Wallpaper Scroll X"},    {4, "Wallpaper Scroll Y"},      {5, "Wallpaper Scroll Scale X"},
    {6, "Wallpaper Scroll Scale Y"},
};

constexpr float kScrollStep = 0.5f;
constexpr float kEdge = 0.8f;
constexpr float kEasing = 0.05f;

} // namespace

InputSensorModifierNode::InputSensorModifierNode()
{
    AddIntProperty("Attributes", "Sensor Channel", "0", &m_sensorChannel);
    AddFloatProperty("Attributes", "Scale", "1", &m_scale);
    AddIntProperty("Attributes", "Operation", "0", &m_operation);
}

void InputSensorModifierNode::ApplyProperties(RuntimeNode* node)
{
    Scenegraph::InputSensorModifierNode* target = MatchingTarget(node);
    target->m_channel = m_sensorChannel;
    target->m_operation = m_operation;
    // The channel and operation are copied as plain values and need another apply after a change;
    // the scale is bound as an envelope to the run-time field.
    BindEnvelope("Attributes", "Scale", 0, &target->m_scale);
}

bool InputSensorModifierNode::DescribeProperty(PropertyRequest& request)
{
    if (PropertyChoices::IsFor(request, "Sensor Channel") && PropertyChoices::AnswerDropDown(request, kChannels))
        return true;
    if (PropertyChoices::IsFor(request, "Operation") &&
        PropertyChoices::AnswerDropDown(request, PropertyChoices::kOperations))
        return true;
    return Effect::DescribeProperty(request);
}

void InputSensorModifierNode::OnEvent(Event& event)
{
    Node::OnEvent(event);
    switch (event.GetType()) {
    case EVENT_KEYBOARD: {
        const int32_t key = static_cast<const KeyboardEvent&>(event).m_keyCode;
        // Steps add up on the target, not on the eased value: two left presses in a row aim at -1
        // even if the first has hardly begun to show.
        if (key == kScrollLeftKey) m_targetOffset[0] -= kScrollStep;
        if (key == kScrollRightKey) m_targetOffset[0] += kScrollStep;
        break;
    }
    case EVENT_POINTER: {
        auto& pointer = static_cast<PointerEvent&>(event);
        // Releases and moves without a press do not scroll. A press at x = 0.9 lies beyond the 0.8
        // edge and adds 0.5 to the target.
        if (!pointer.m_pressed) break;
        if (pointer.m_x < -kEdge) m_targetOffset[0] -= kScrollStep;
        if (pointer.m_x > kEdge) m_targetOffset[0] += kScrollStep;
        if (pointer.m_parameter == 0) pointer.m_value = 1;
        break;
    }
    case EVENT_ACCELEROMETER: {
        const auto& readings = static_cast<const AccelerometerEvent&>(event);
        m_heading = readings.m_heading;
        m_pitch = readings.m_pitch;
        m_bank = readings.m_bank;
        break;
    }
    case EVENT_WALLPAPER_SCROLL: {
        const auto& readings = static_cast<const WallpaperScrollEvent&>(event);
        m_scrollX = readings.m_scrollX;
        m_scrollY = readings.m_scrollY;
        m_scrollScaleX = readings.m_scaleX;
        m_scrollScaleY = readings.m_scaleY;
        break;
    }
    default:
        break;
    }
}

void InputSensorModifierNode::Update(UpdateContext& context)
{
    // The step is per update, not per second: with a target of 0.5 the offset goes 0, 0.025,
    // 0.04875, so a higher frame rate arrives sooner.
    for (int i = 0; i < 2; ++i) m_smoothedOffset[i] += (m_targetOffset[i] - m_smoothedOffset[i]) * kEasing;
    float* readings = m_runtime.m_readings;
    readings[0] = m_heading;
    readings[1] = m_pitch;
    readings[2] = m_bank;
    readings[3] = m_scrollX + m_smoothedOffset[0];
    readings[4] = m_scrollY + m_smoothedOffset[1];
    readings[5] = m_scrollScaleX;
    readings[6] = m_scrollScaleY;
    Node::Update(context);
}

} // namespace Tessarine::FXBase
