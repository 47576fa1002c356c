#pragma once
// The "Camera" node type: the document's perspective camera. Its sixteen
// "Attributes" properties are the lens, the clip planes, the choice among
// several cameras (priority and display head), the fixed aspect ratio, the
// film offset and the depth of field. The animatable ones are bound to the
// run-time camera's envelopes of the same name; the others are copied into
// its fields. Placed in a layer, the camera with the highest "Priority" in
// its time range becomes the view the layer is rendered through. The
// "Orbit Camera" type has the same properties after a "Distance". Both are
// declared by their catalogue rows and rows (CameraTypeOf).

#include "fwd/cameras/CameraNode.h"
#include "fwdfx/cameras/CameraPropertyNames.h"
#include "fwdfx/cameras/CameraTypeOf.h"

#include <string>
#include <vector>

namespace Tessarine::FwdFX {

// A document-side class for actions of its own.
class FwdCamera : public CameraTypeOf<FwdCamera, Fwd::CameraNode> {
public:
    static constexpr const char* kClassId = "A1F00298-AE71-43C2-B044-72FFE4D19DB0";
    static constexpr CameraSet kCameraSet = CameraSet::kFull;

    // One editor action, "Set To Current View": the pose of the camera the
    // layer is being viewed through goes into the "Transform" properties.
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // It makes the frame's view and projection and draws nothing it keeps
    // (last frame's matrices are made again by the same updates).
    bool DrawsAfreshEachFrame() const override { return true; }
};

// "Orbit Camera": the camera placed "Distance" behind its position along
// its own view direction, looking at the position, so that turning it
// orbits the position. The type and its new nodes answer "Camera", as the
// perspective camera's do.
// A document-side class for actions of its own.
class FwdOrbitCamera : public CameraTypeOf<FwdOrbitCamera, Fwd::OrbitCameraNode> {
public:
    using Row = FXBase::PropertyRow<Fwd::OrbitCameraNode>;
    static constexpr const char* kClassId = "8D002970-D63D-4E31-8025-EB23CC810907";
    static constexpr const char* kTypeName = "Camera";
    // Any camera is a target of the shared set; only an orbit camera has a
    // distance.
    static constexpr Row kRows[] = {
            Row{CameraNames::kAttributes, "Distance", "10"}.Drives(&Scenegraph::OrbitCameraNode::m_distance)};
    static constexpr CameraSet kCameraSet = CameraSet::kFull;

    // One editor action, "Set To Current View": the pose of the camera the
    // layer is being viewed through goes into the "Transform" properties.
    void ListActions(std::vector<FXBase::NodeAction>& actions) override;
    void RunAction(const std::string& name, void* ownerWindow) override;
    // It makes the frame's view and projection and draws nothing it keeps
    // (last frame's matrices are made again by the same updates).
    bool DrawsAfreshEachFrame() const override { return true; }
};

} // namespace Tessarine::FwdFX
