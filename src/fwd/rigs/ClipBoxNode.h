#pragma once
// A transformable box (the unit cube of its transform) that clips geometry;
// its transform is all the "Clip Box" node type supplies.

#include "scenegraph/Node.h"

namespace Tessarine::Fwd {

class ClipBoxNode : public Scenegraph::Node {
public:
    ClipBoxNode() = default;
    ~ClipBoxNode() override = default;
};

} // namespace Tessarine::Fwd
