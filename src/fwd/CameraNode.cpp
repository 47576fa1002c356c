#include "fwd/CameraNode.h"

namespace Tessarine::Fwd {

CameraNode::CameraNode() = default;

CameraNode::~CameraNode() = default;

} // namespace Tessarine::Fwd
