#include "scenegraph/cameras/FishEyeCameraNode.h"

#include "scenegraph/cameras/CubeFaceView.h"

namespace Tessarine::Scenegraph {

FishEyeCameraNode::FishEyeCameraNode() : m_angle("Angle", 180.0f) {}

FishEyeCameraNode::~FishEyeCameraNode() = default;

uint32_t FishEyeCameraNode::GetTypeId() const { return kTypeId; }

int32_t FishEyeCameraNode::GetEnvelopes(EnvelopeList& out)
{
    const int32_t count = CameraNode::GetEnvelopes(out);
    out.PushBack(&m_angle);
    return count + 1;
}

bool FishEyeCameraNode::UsesViewportAspect() { return false; }

float FishEyeCameraNode::GetFieldOfViewDegrees() { return 90.0f; }

Core::Matrix44 FishEyeCameraNode::GetCubeFaceView(int32_t face) { return CubeFaceView(face); }

} // namespace Tessarine::Scenegraph
