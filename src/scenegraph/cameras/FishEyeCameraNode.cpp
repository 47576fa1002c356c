/*
 * Gives the lens camera the fixed 90-degree square view needed for cube faces and passes face
 * rotations on from CubeFaceView.
 */
#include "scenegraph/cameras/FishEyeCameraNode.h"

#include "scenegraph/cameras/CubeFaceView.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_fishEyeCameraNodeListed =
        ListParameterTable("FishEyeCameraNode", kFishEyeCameraNodeParameters);

} // namespace

FishEyeCameraNode::FishEyeCameraNode() { NameParameters(*this, kFishEyeCameraNodeParameters); }

FishEyeCameraNode::~FishEyeCameraNode() = default;

uint32_t FishEyeCameraNode::GetTypeId() const { return kTypeId; }

bool FishEyeCameraNode::UsesViewportAspect() { return false; }

// At ratio 1, a 90-degree view is as wide as twice its depth, so neighbouring faces meet at their
// edges.
float FishEyeCameraNode::GetFieldOfViewDegrees() { return 90.0f; }

Core::Matrix44 FishEyeCameraNode::GetCubeFaceView(int32_t face) { return CubeFaceView(face); }

} // namespace Tessarine::Scenegraph
