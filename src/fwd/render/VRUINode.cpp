/*
 * Supplies the destructor, which leaves the interface behind m_interface undeleted.
 */
#include "fwd/render/VRUINode.h"

namespace Tessarine::Fwd {

VRUINode::~VRUINode() = default;

} // namespace Tessarine::Fwd
