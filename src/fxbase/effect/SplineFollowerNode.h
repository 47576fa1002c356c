#pragma once
// "Spline Follower": moves its object along a spline at an animated spline
// time and, when asked, turns it along the spline.

#include "fxbase/effect/BuiltInNode.h"
#include "scenegraph/rigs/SplineFollowerNode.h"

namespace Tessarine::FXBase {

class SplineFollowerNode : public BuiltInNode<Scenegraph::SplineFollowerNode> {
public:
    SplineFollowerNode();

    int OnPropertyChanged(Property* property) override { return NodeChangedThenApply(property); }
    void ApplyProperties(RuntimeNode* node) override;
    bool DescribeProperty(PropertyRequest& request) override;

    float m_splineTime = 0.0f;
    int m_rotationFollowsDirection = 0;
    float m_lookAheadTime = 0.0f;
    int m_followHeading = 1;
    int m_followPitch = 1;
    int m_followBank = 0;
    int m_useMatrixRotations = 0;
    int m_fixHeadingFlips = 0;
};

} // namespace Tessarine::FXBase
