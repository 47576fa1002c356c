#pragma once
// Sits on a spline at a spline time and can turn along it: its own
// position channels take the spline's position; with alignment on, its
// rotation channels (those the mask selects) turn it along the spline's
// direction, looking ahead by a time when asked, or, in matrix mode, a
// stored transform holds the look-at frame itself. The channels a step
// wrote hold through the node's later evaluations in the frame (the render
// pass evaluates every node again), so that the node and its children stay
// on the spline; keys on those channels have no effect while it follows.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/rigs/FollowerSupport.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class StoredTransform;

class SplineFollowerNode : public WithParameters<SplineFollowerNode, FollowingNode, Node> {
public:
    static constexpr int32_t kMaskHeading = 1;
    static constexpr int32_t kMaskPitch = 2;
    static constexpr int32_t kMaskBank = 4;

    SplineFollowerNode();
    ~SplineFollowerNode() override;

    // Node's update and Evaluate, then the step on the linked spline.
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    // "Spline Node", then Node's inputs.
    int32_t GetNodeInputs(NodeInputList& out) override;

    // Writes the channels (and the matrix-mode transform) from the spline
    // at the current "Spline Time", then the world transform.
    void Step(RenderContext* context, BaseNode* parent);
    // Position, direction and up on the spline at t (the direction looking
    // ahead when asked; up made perpendicular to it).
    void ComputeFrame(const class SplineNode& spline, float t, Core::Vector3& position, Core::Vector3& direction,
                      Core::Vector3& up) const;
    // Heading, pitch and bank turning +Z along the direction with the up.
    void ComputeAngles(const Core::Vector3& direction, const Core::Vector3& up, float& heading, float& pitch,
                       float& bank) const;

    NodeInput m_splineNode;
    Envelope m_splineTime;
    Envelope m_lookAheadTime;
    uint8_t m_align = 0;
    int32_t m_rotationMask = kMaskHeading | kMaskPitch;
    int32_t m_derivedHeading = 0;
    int32_t m_matrixMode = 0;
    // The matrix-mode transform; owned until it joins the node's list of
    // stored transforms, which then owns it.
    StoredTransform* m_matrixEntry;

private:
    bool m_entryInList = false;
};

using SplineFollowerNodeParameter = Parameter<SplineFollowerNode>;
inline constexpr SplineFollowerNodeParameter kSplineFollowerNodeParameters[] = {
        SplineFollowerNodeParameter{&SplineFollowerNode::m_splineTime, "Spline Time", "0"},
        SplineFollowerNodeParameter{&SplineFollowerNode::m_lookAheadTime, "Rotation Look Ahead Time", "0"},
};
constexpr const auto& ParametersOf(const SplineFollowerNode*) { return kSplineFollowerNodeParameters; }

} // namespace Tessarine::Scenegraph
