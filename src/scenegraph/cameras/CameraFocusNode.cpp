#include "scenegraph/cameras/CameraFocusNode.h"

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_cameraFocusNodeListed = ListParameterTable("CameraFocusNode", kCameraFocusNodeParameters);

} // namespace

CameraFocusNode::CameraFocusNode() { NameParameters(*this, kCameraFocusNodeParameters); }

CameraFocusNode::~CameraFocusNode() = default;

uint32_t CameraFocusNode::GetTypeId() const { return kTypeId; }

} // namespace Tessarine::Scenegraph
