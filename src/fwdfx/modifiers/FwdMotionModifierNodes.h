#pragma once
// The node types that turn the movement of other nodes into values or
// transforms. The tracked, controller, target and followed nodes come
// through the run-time nodes' node inputs, not through properties.
//   "Speed Tracking Modifier"            how fast a tracked node moves
//   "Direction-Weighted Motion Modifier" how well its motion points along a
//                                        controller's axis
//   "Proximity Modifier"                 how near a target is to a point
//   "Motion Direction Follower"          a transform turned along a motion
//   "Motion Predictor"                   a transform stepping ahead of one

#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/modifiers/FwdModifierNode.h"
#include "scenegraph/modifiers/DirectionWeightedMotionModifierNode.h"
#include "scenegraph/modifiers/ProximityModifierNode.h"
#include "scenegraph/modifiers/SpeedTrackingModifierNode.h"
#include "scenegraph/rigs/MotionDirectionFollowerNode.h"
#include "scenegraph/rigs/MotionPredictorNode.h"

namespace Tessarine::FwdFX {

// A document-side class for events of its own.
class FwdSpeedTrackingModifierNode : public FwdModifierNode<Scenegraph::SpeedTrackingModifierNode> {
public:
    FwdSpeedTrackingModifierNode();

    // Time events before 0.2 s, out-of-range and reset-state events start
    // the speed and the running sum again.
    void OnEvent(FXBase::Event& event) override;
};

using FwdDirectionWeightedModifierNode =
        DeclaredNodeType<Scenegraph::DirectionWeightedMotionModifierNodeType, ModifierTypeOf>;

using FwdProximityModifierNode = DeclaredNodeType<Scenegraph::ProximityModifierNodeType, ModifierTypeOf>;

using FwdMotionDirectionFollowerNode =
        DeclaredNodeType<Scenegraph::MotionDirectionFollowerNodeType, ModifierTypeOf>;

using FwdMotionPredictorNode = DeclaredNodeType<Scenegraph::MotionPredictorNodeType, ModifierTypeOf>;

} // namespace Tessarine::FwdFX
