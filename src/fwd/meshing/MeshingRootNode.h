#pragma once
// The plain procedural root: a meshing tree that other nodes use through
// their "Procedural Root" input. It behaves exactly as the root base.

#include "fwd/meshingbase/MeshingBaseRootNode.h"

namespace Tessarine::Fwd {

class MeshingRootNode : public MeshingBaseRootNode {
public:
    MeshingRootNode() = default;
    ~MeshingRootNode() override = default;
};

} // namespace Tessarine::Fwd
