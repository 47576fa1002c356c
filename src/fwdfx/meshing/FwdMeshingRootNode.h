#pragma once
// "Procedural Root": a root holding a tree of meshing nodes for other nodes
// to use through their "Procedural Root" input. It has no properties beyond
// the transform and is drawn in the graph with the root shape.

#include "fwd/meshing/MeshingRootNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingNodeType.h"

namespace Tessarine::FwdFX {

// The graph shape of the meshing root types.
inline constexpr int32_t kMeshingRootNodeShape = 2;

class FwdMeshingRootNode : public MeshingNodeType<FwdBaseNode, Fwd::MeshingRootNode> {
public:
    FwdMeshingRootNode();

    const char* GetTypeName() const override { return "Procedural Root"; }
    // The plain root keeps no state that an event resets.
    void OnEvent(FXBase::Event& event) override;
};

} // namespace Tessarine::FwdFX
