/*
 * Defines the defaulted constructors and destructors of both cameras; their behaviour is
 * inherited.
 */
#include "fwd/CameraNode.h"

namespace Tessarine::Fwd {

CameraNode::CameraNode() = default;

CameraNode::~CameraNode() = default;

OrbitCameraNode::OrbitCameraNode() = default;

OrbitCameraNode::~OrbitCameraNode() = default;

} // namespace Tessarine::Fwd
