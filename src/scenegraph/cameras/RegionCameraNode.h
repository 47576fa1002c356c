#pragma once
// A camera that frames an axis-aligned rectangle on one of the world planes
// x = 0 (axis 0), y = 0 (axis 1) or z = 0 (axis 2) from "Distance" units
// away, so that the rectangle exactly fills the image whatever the
// viewport's shape. The node's own position, rotation and scale are unused.

#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/cameras/ProjectionGuard.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class RegionCameraNode : public WithParameters<RegionCameraNode, BaseCameraNode, Node> {
public:
    RegionCameraNode();
    ~RegionCameraNode() override;

    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;
    float* GetDepthOfField(float* out, float time) override;
    // The viewport's aspect ratio is ignored.
    void SetAspectRatio(float aspectRatio) override;
    float GetNearPlane() override;
    float GetFarPlane() override;
    float GetPriority() override;
    bool IsOrthographic() override;

    // The framed rectangle's centre in the world plane of the axis.
    Core::Vector3 GetRectangleCentre() const;
    // False for a rectangle of zero width or height or a zero distance,
    // which frame nothing: the camera keeps its last projection and view.
    bool FramesRegion() const;

    Envelope m_topLeftX;
    Envelope m_topLeftY;
    Envelope m_bottomRightX;
    Envelope m_bottomRightY;
    Envelope m_distance;
    Envelope m_focalPlaneDistance;
    Envelope m_focalRange;
    Envelope m_focalBluriness;
    Envelope m_priority;
    float m_nearPlane = 0.01f;
    float m_farPlane = 200.0f;
    int32_t m_axis = 2;
    bool m_orthographic = false;

private:
    // The look-at view of the rectangle's centre; the last one built while
    // the region was sound.
    const Core::Matrix44& BuildView();

    ProjectionGuard m_projectionGuard;
    Core::Matrix44 m_regionView;
};

using RegionCameraNodeParameter = Parameter<RegionCameraNode>;
inline constexpr RegionCameraNodeParameter kRegionCameraNodeParameters[] = {
        RegionCameraNodeParameter{&RegionCameraNode::m_topLeftX, "Top Left X", "-10"},
        RegionCameraNodeParameter{&RegionCameraNode::m_topLeftY, "Top Left Y", "-10"},
        RegionCameraNodeParameter{&RegionCameraNode::m_bottomRightX, "Bottom Right X", "10"},
        RegionCameraNodeParameter{&RegionCameraNode::m_bottomRightY, "Bottom Right Y", "10"},
        RegionCameraNodeParameter{&RegionCameraNode::m_distance, "Distance", "10"},
        RegionCameraNodeParameter{&RegionCameraNode::m_focalPlaneDistance, "Focal Plane Distance", "10"},
        RegionCameraNodeParameter{&RegionCameraNode::m_focalRange, "Focal Range", "8"},
        RegionCameraNodeParameter{&RegionCameraNode::m_focalBluriness, "Focal Bluriness", "1"},
        RegionCameraNodeParameter{&RegionCameraNode::m_priority, "Priority", "0"},
};
constexpr const auto& ParametersOf(const RegionCameraNode*) { return kRegionCameraNodeParameters; }

} // namespace Tessarine::Scenegraph
