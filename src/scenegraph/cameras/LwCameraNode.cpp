/*
 * Defines the LightWave camera's defaulted constructor and destructor; member initialisers supply
 * the values.
 */
#include "scenegraph/cameras/LwCameraNode.h"

namespace Tessarine::Scenegraph {

LwCameraNode::LwCameraNode() = default;

LwCameraNode::~LwCameraNode() = default;

} // namespace Tessarine::Scenegraph
