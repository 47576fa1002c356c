#include "fwd/rigs/SplineNode.h"

namespace Tessarine::Fwd {

SplineNode::SplineNode() = default;

SplineNode::~SplineNode() = default;

} // namespace Tessarine::Fwd
