/*
 * Fixes the perspective lens at 90 degrees with a square default aspect, so zoom and the
 * field-of-view envelope do not alter it.
 */
#include "scenegraph/cameras/CylindricalCameraNode.h"

namespace Tessarine::Scenegraph {

CylindricalCameraNode::CylindricalCameraNode() = default;

CylindricalCameraNode::~CylindricalCameraNode() = default;

uint32_t CylindricalCameraNode::GetTypeId() const { return kTypeId; }

float* CylindricalCameraNode::GetDepthOfField(float* out, float time)
{
    // Goes past CameraNode's version, which would read the focus envelopes and children.
    return BaseCameraNode::GetDepthOfField(out, time);
}

bool CylindricalCameraNode::UsesViewportAspect() { return false; }

float CylindricalCameraNode::GetFieldOfViewDegrees() { return 90.0f; }

} // namespace Tessarine::Scenegraph
