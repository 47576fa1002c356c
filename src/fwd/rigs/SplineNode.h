#pragma once
// The render side's spline: the scene-graph spline whose knots other nodes
// follow. The node type that owns it sets how time runs along it, whether
// it loops and whether it is shown.

#include "scenegraph/rigs/SplineNode.h"

namespace Tessarine::Fwd {

class SplineNode : public Scenegraph::SplineNode {
public:
    SplineNode();
    ~SplineNode() override;
};

} // namespace Tessarine::Fwd
