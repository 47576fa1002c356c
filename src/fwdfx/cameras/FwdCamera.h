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

// The camera properties every camera type declares and how they are
// described.
class CameraPropertySet {
public:
    // Declares the sixteen properties in "Attributes", in order: the
    // animatable ones drive the envelopes of the same name of the camera
    // the type applies to (the given run-time node when it is a camera of
    // the kind, else the type's own), the others are copied into its fields.
    static void Register(FwdBaseNode& node, Scenegraph::CameraNode& camera,
                         uint32_t typeId = Scenegraph::CameraNode::kTypeId);
    // The wide-angle cameras' part of them: "Focal Plane Distance", "Focal
    // Range", "Focal Bluriness", "Near Clip", "Far Clip" and "Priority".
    static void RegisterFocusClipAndPriority(FwdBaseNode& node, Scenegraph::CameraNode& camera, uint32_t typeId);
    // "Zoom", then the focus, clip and priority properties, "Display Head
    // Index" and "Orthographic": the match-move camera's.
    static void RegisterMatchMoveSet(FwdBaseNode& node, Scenegraph::CameraNode& camera);
    // Ranges, the sixteen properties' widgets and enable rules, for any
    // type with these properties in "Attributes"; false for anything else.
    static bool Describe(FXBase::Effect& node, FXBase::PropertyRequest& request);
    // The camera to apply to: the given run-time node when it is a camera,
    // else the type's own.
    static Scenegraph::CameraNode& Target(FXBase::RuntimeNode* given, Scenegraph::CameraNode& own);
};

class FwdCamera : public FwdBaseNode {
public:
    FwdCamera();
    ~FwdCamera() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Camera"; }
    // One editor action, "Set To Current View": the pose of the camera the
    // layer is being viewed through goes into the "Transform" properties.
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::CameraNode& GetCamera() { return m_camera; }

private:
    Fwd::CameraNode m_camera;
};

// "Orbit Camera": the camera placed "Distance" behind its position along
// its own view direction, looking at the position, so that turning it
// orbits the position.
class FwdOrbitCamera : public FwdBaseNode {
public:
    FwdOrbitCamera();
    ~FwdOrbitCamera() override;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Camera"; }
    // One editor action, "Set To Current View": the pose of the camera the
    // layer is being viewed through goes into the "Transform" properties.
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;

    Fwd::OrbitCameraNode& GetCamera() { return m_camera; }

private:
    Fwd::OrbitCameraNode m_camera;
};

} // namespace Tessarine::FwdFX
