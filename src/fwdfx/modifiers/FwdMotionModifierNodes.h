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

#include "fwdfx/modifiers/FwdModifierNode.h"
#include "scenegraph/modifiers/DirectionWeightedMotionModifierNode.h"
#include "scenegraph/modifiers/ProximityModifierNode.h"
#include "scenegraph/modifiers/SpeedTrackingModifierNode.h"
#include "scenegraph/rigs/MotionDirectionFollowerNode.h"
#include "scenegraph/rigs/MotionPredictorNode.h"

namespace Tessarine::FwdFX {

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdSpeedTrackingModifierNode : public FwdModifierNode<Scenegraph::SpeedTrackingModifierNode> {
public:
    FwdSpeedTrackingModifierNode();

    // Time events before 0.2 s, out-of-range and reset-state events start
    // the speed and the running sum again.
    void OnEvent(FXBase::Event& event) override;
};

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdDirectionWeightedModifierNode : public FwdModifierNode<Scenegraph::DirectionWeightedMotionModifierNode> {
public:
    FwdDirectionWeightedModifierNode();
};

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdProximityModifierNode : public FwdModifierNode<Scenegraph::ProximityModifierNode> {
public:
    FwdProximityModifierNode();
};

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdMotionDirectionFollowerNode : public FwdModifierNode<Scenegraph::MotionDirectionFollowerNode> {
public:
    FwdMotionDirectionFollowerNode();
};

// A document-side class for its rows in the value modifiers' own shape (FwdModifierNode).
class FwdMotionPredictorNode : public FwdModifierNode<Scenegraph::MotionPredictorNode> {
public:
    FwdMotionPredictorNode();
};

} // namespace Tessarine::FwdFX
