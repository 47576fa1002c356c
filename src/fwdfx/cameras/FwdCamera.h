#pragma once
// The "Camera" node type: the document's perspective camera. Its sixteen
// "Attributes" properties are the lens, the clip planes, the choice among
// several cameras (priority and display head), the fixed aspect ratio, the
// film offset and the depth of field. The animatable ones are bound to the
// run-time camera's envelopes of the same name; the others are copied into
// its fields. Placed in a layer, the camera with the highest "Priority" in
// its time range becomes the view the layer is rendered through. The
// "Orbit Camera" type has the same properties after a "Distance".

#include "fwd/cameras/CameraNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarine::FwdFX {

inline constexpr const char* kSetToCurrentView = "Set To Current View";

// The camera properties every camera type registers, their fields, and how
// they reach a run-time camera and are described. A type holds one set.
class CameraPropertySet {
public:
    // Registers the sixteen properties in "Attributes", in order.
    void Register(FwdBaseNode& node);
    // Binds the animatable properties to the camera's envelopes of the same
    // name and copies the others into its fields.
    void Apply(FwdBaseNode& node, Scenegraph::CameraNode& camera) const;
    // Ranges, checkboxes and enable rules; false for any other request.
    static bool Describe(FwdBaseNode& node, FXBase::PropertyRequest& request);
    // The camera to apply to: the given run-time node when it is a camera,
    // else the type's own.
    static Scenegraph::CameraNode& Target(FXBase::RuntimeNode* given, Scenegraph::CameraNode& own);

private:
    float m_zoom = 3.2f;
    float m_fieldOfViewY = 35.0f;
    float m_focalPlaneDistance = 10.0f;
    float m_focalRange = 8.0f;
    float m_focalBluriness = 1.0f;
    float m_nearClip = 0.01f;
    float m_farClip = 300.0f;
    float m_priority = 0.0f;
    int32_t m_displayHeadIndex = 0;
    int32_t m_orthographic = 0;
    int32_t m_lockAspectRatio = 0;
    int32_t m_useFieldOfViewY = 0;
    int32_t m_useFieldOfViewYAsX = 0;
    float m_aspectRatio = 1.777f;
    float m_filmOffsetX = 0.0f;
    float m_filmOffsetY = 0.0f;
};

class FwdCamera : public FwdBaseNode {
public:
    FwdCamera();
    ~FwdCamera() override;

    // Base values first; then the camera values into the given run-time
    // node when it is a camera, else into this type's own camera.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Camera"; }
    // One editor action, "Set To Current View": the pose of the camera the
    // layer is being viewed through goes into the "Transform" properties.
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::CameraNode& GetCamera() { return m_camera; }

private:
    CameraPropertySet m_properties;
    Fwd::CameraNode m_camera;
};

// "Orbit Camera": the camera placed "Distance" behind its position along
// its own view direction, looking at the position, so that turning it
// orbits the position.
class FwdOrbitCamera : public FwdBaseNode {
public:
    FwdOrbitCamera();
    ~FwdOrbitCamera() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Camera"; }
    // One editor action, "Set To Current View": the pose of the camera the
    // layer is being viewed through goes into the "Transform" properties.
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::OrbitCameraNode& GetCamera() { return m_camera; }

private:
    float m_distance = 10.0f;
    CameraPropertySet m_properties;
    Fwd::OrbitCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
