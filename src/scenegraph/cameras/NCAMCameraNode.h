#pragma once
// A camera driven by a hardware camera-tracking system: its pose is the
// node's own transform followed by the tracked pose of tracking instance 0,
// and its lens angle the tracked field of view plus "FOV Offset" (or
// "Field Of View" when overridden). Without tracking data the pose is the
// node's own and the tracked angle 60 degrees.

#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/cameras/ProjectionGuard.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class NCAMCameraNode : public WithParameters<NCAMCameraNode, BaseCameraNode, Node> {
public:
    static constexpr float kUntrackedFieldOfView = 60.0f;

    NCAMCameraNode();
    ~NCAMCameraNode() override;

    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;
    float* GetDepthOfField(float* out, float time) override;
    void SetAspectRatio(float aspectRatio) override;
    float GetNearPlane() override;
    float GetFarPlane() override;
    float GetPriority() override;
    bool IsOrthographic() override;

    // The tracked pose of instance 0 in the engine's convention; identity
    // without tracking data. Stored in m_trackingMatrix.
    const Core::Matrix44& UpdateTrackingMatrix();

    Envelope m_fieldOfView;
    Envelope m_fovOffset;
    Envelope m_focalPlaneDistance;
    Envelope m_focalRange;
    Envelope m_focalBluriness;
    Envelope m_priority;
    Envelope m_aspectRatio;
    float m_nearPlane = 0.01f;
    float m_farPlane = 200.0f;
    bool m_overrideFieldOfView = false;
    bool m_orthographic = false;
    bool m_lockAspectRatio = false;
    float m_currentFieldOfView = 45.0f;
    Core::Matrix44 m_trackingMatrix;

private:
    ProjectionGuard m_projectionGuard;
};

using NCAMCameraNodeParameter = Parameter<NCAMCameraNode>;
inline constexpr NCAMCameraNodeParameter kNCAMCameraNodeParameters[] = {
        NCAMCameraNodeParameter{&NCAMCameraNode::m_fieldOfView, "Field Of View", "45"},
        NCAMCameraNodeParameter{&NCAMCameraNode::m_fovOffset, "FOV Offset", "0"},
        NCAMCameraNodeParameter{&NCAMCameraNode::m_focalPlaneDistance, "Focal Plane Distance", "10"},
        NCAMCameraNodeParameter{&NCAMCameraNode::m_focalRange, "Focal Range", "8"},
        NCAMCameraNodeParameter{&NCAMCameraNode::m_focalBluriness, "Focal Bluriness", "1"},
        NCAMCameraNodeParameter{&NCAMCameraNode::m_priority, "Priority", "0"},
        NCAMCameraNodeParameter{&NCAMCameraNode::m_aspectRatio, "Aspect Ratio", "1.7777778"},
};
constexpr const auto& ParametersOf(const NCAMCameraNode*) { return kNCAMCameraNodeParameters; }

} // namespace Tessarine::Scenegraph
