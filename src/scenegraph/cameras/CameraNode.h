#pragma once
// The scene graph's lens camera: a transformable camera with zoom or field
// of view, clip planes, an optional fixed aspect ratio, a film offset, an
// orthographic mode and four depth-of-field values. When the scene makes it
// the active camera of a view it builds the view and projection matrices.
//
// Zoom z gives a vertical field of view of 2 atan(1 / z); orthographic
// cameras show a view 2 / z high. A CameraFocusNode child moves the focus.

#include "scenegraph/cameras/BaseCameraNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/cameras/ProjectionGuard.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class CameraNode : public WithParameters<CameraNode, BaseCameraNode, Node> {
public:
    static constexpr uint32_t kPrime = 5;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseCameraNode::kTypeId, kPrime);

    CameraNode();
    ~CameraNode() override;

    uint32_t GetTypeId() const override;
    // Caches the look-at target from "Target Node", then BaseNode's.
    void ResetInstanceCounts(BaseNode* parent) override;
    // Node's copy; the destination's "Zoom" shares this camera's track.
    void CopyTo(BaseNode* destination) override;
    float* GetDepthOfField(float* out, float time) override;
    // Builds projection and view for the viewport's aspect ratio.
    void SetAspectRatio(float aspectRatio) override;
    float GetNearPlane() override;
    float GetFarPlane() override;
    float GetPriority() override;
    bool IsOrthographic() override;

    // Vertical field of view in degrees (or the envelope's angle as it is).
    virtual float GetFieldOfViewDegrees();
    // Applied before the world transform; identity here.
    virtual Core::Matrix44& GetLensMatrix(Core::Matrix44& out);

    Envelope* GetZoomEnvelope() { return &m_zoom; }

    // (d, r, 0.4 r, b) from the given focus values, replaced by those of the
    // last CameraFocusNode among the camera's direct children.
    static float* DepthOfFieldWithFocusChildren(const BaseNode& camera, float distance, float range, float amount,
                                                float* out);

    Envelope m_zoom;
    Envelope m_fieldOfViewY;
    Envelope m_focalPlaneDistance;
    Envelope m_focalRange;
    Envelope m_focalBluriness;
    Envelope m_priority;
    Envelope m_aspectRatio;
    Envelope m_filmOffsetX;
    Envelope m_filmOffsetY;
    float m_nearPlane = 0.01f;
    float m_farPlane = 200.0f;
    bool m_orthographic = false;
    bool m_lockAspectRatio = false;
    bool m_fieldOfViewIsHorizontal = false;
    bool m_useFieldOfView = false;

protected:
    ProjectionGuard m_projectionGuard;
};

using CameraNodeParameter = Parameter<CameraNode>;
inline constexpr CameraNodeParameter kCameraNodeParameters[] = {
        CameraNodeParameter{&CameraNode::m_zoom, "Zoom", "3"},
        CameraNodeParameter{&CameraNode::m_fieldOfViewY, "Field Of View Y", "60"},
        CameraNodeParameter{&CameraNode::m_focalPlaneDistance, "Focal Plane Distance", "10"},
        CameraNodeParameter{&CameraNode::m_focalRange, "Focal Range", "8"},
        CameraNodeParameter{&CameraNode::m_focalBluriness, "Focal Bluriness", "1"},
        CameraNodeParameter{&CameraNode::m_priority, "Priority", "0"},
        CameraNodeParameter{&CameraNode::m_aspectRatio, "Aspect Ratio", "1.7777778"},
        CameraNodeParameter{&CameraNode::m_filmOffsetX, "Film Offset X", "0"},
        CameraNodeParameter{&CameraNode::m_filmOffsetY, "Film Offset Y", "0"},
};
constexpr const auto& ParametersOf(const CameraNode*) { return kCameraNodeParameters; }

} // namespace Tessarine::Scenegraph
