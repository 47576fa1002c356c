/*
 * Declares the speed tracker's properties and clears its run-time state whenever tracking has to
 * begin afresh.
 */
#include "fwdfx/modifiers/FwdMotionModifierNodes.h"

#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

namespace {

using Speed = Scenegraph::SpeedTrackingModifierNode;

// Time events before this many seconds restart the speed tracking.
constexpr double kSpeedResetBefore = 0.2;

} // namespace

// The two closing false values mean that a push skips the base's step and that no "Current Value"
// property is added.
FwdSpeedTrackingModifierNode::FwdSpeedTrackingModifierNode()
    : FwdModifierNode("Speed Tracking Modifier",
                      {
                          Animated("Scale", "1", &Speed::m_scale),
                          Animated("Smoothing", "0.7", &Speed::m_smoothing),
                          Animated("Decay", "1", &Speed::m_decay),
                          Animated("Max Speed", "1.0", &Speed::m_maxSpeed),
                          Operation(),
                          // "Yes" hands on the speed, "No" the distance covered.
                          Checkbox("Restore Values", "1", &Speed::m_outputMode),
                      },
                      false, false)
{
}

void FwdSpeedTrackingModifierNode::OnEvent(FXBase::Event& event)
{
    const int type = event.GetType();
    // Event time is divided by 100 to give seconds: 19 becomes 0.19 and resets, 20 becomes 0.2 and
    // does not. Negative times reset too.
    if ((type == FXBase::EVENT_TIME && event.m_time / 100.0 < kSpeedResetBefore) ||
        type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE)
        m_runtime.ResetState();
    Effect::OnEvent(event);
}

} // namespace Tessarine::FwdFX
