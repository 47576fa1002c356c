#include "fwdfx/modifiers/FwdMotionModifierNodes.h"

#include "fxbase/application/Event.h"

namespace Tessarine::FwdFX {

namespace {

using Speed = Scenegraph::SpeedTrackingModifierNode;
using Weighted = Scenegraph::DirectionWeightedMotionModifierNode;
using Proximity = Scenegraph::ProximityModifierNode;
using Predictor = Scenegraph::MotionPredictorNode;

constexpr const char* kTransform = "Transform";
// Time events before this many seconds restart the speed tracking.
constexpr double kSpeedResetBefore = 0.2;

} // namespace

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
    if ((type == FXBase::EVENT_TIME && event.m_time / 100.0 < kSpeedResetBefore) ||
        type == FXBase::EVENT_OUTOFRANGE || type == FXBase::EVENT_RESETSTATE)
        m_runtime.ResetState();
    Effect::OnEvent(event);
}

FwdDirectionWeightedModifierNode::FwdDirectionWeightedModifierNode()
    : FwdModifierNode("Direction-Weighted Motion Modifier",
                      {
                          Animated("Cone Angle", "90", &Weighted::m_coneAngle),
                          Animated("Scale", "1", &Weighted::m_scale),
                          Animated("Smoothing", "0.7", &Weighted::m_smoothing),
                          Animated("Decay", "1", &Weighted::m_decay),
                          Animated("Max Speed", "1.0", &Weighted::m_maxSpeed),
                          Operation(),
                      },
                      false, false)
{
}

FwdProximityModifierNode::FwdProximityModifierNode()
    : FwdModifierNode("Proximity Modifier",
                      {
                          Animated("Blend Amount", "1", &Proximity::m_blendAmount),
                          Animated("Scale", "1", &Proximity::m_scale),
                          Operation(),
                          Animated("Position X", "0", &Proximity::m_positionX, kTransform),
                          Animated("Position Y", "0", &Proximity::m_positionY, kTransform),
                          Animated("Position Z", "0", &Proximity::m_positionZ, kTransform),
                          Animated("Inner Distance", "0", &Proximity::m_innerDistance),
                          Animated("Outer Distance", "10", &Proximity::m_outerDistance),
                      },
                      true)
{
}

FwdMotionDirectionFollowerNode::FwdMotionDirectionFollowerNode()
    : FwdModifierNode("Motion Direction Follower", {}, true, false)
{
}

FwdMotionPredictorNode::FwdMotionPredictorNode()
    : FwdModifierNode("Motion Predictor",
                      {
                          Animated("Prediction Amount", "1", &Predictor::m_predictAmount),
                          Animated("Smoothing", "0.5", &Predictor::m_smoothing),
                          Animated("Max Step Size", "0.2", &Predictor::m_maxStepDistance),
                      },
                      true, false)
{
}

} // namespace Tessarine::FwdFX
