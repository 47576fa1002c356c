#pragma once
// "Procedural Root": a root holding a tree of meshing nodes for other nodes
// to use through their "Procedural Root" input, declared by its catalogue
// row (MeshingTypeOf). It has no properties beyond the transform and is
// drawn in the graph with the root shape.

#include "fwd/meshing/MeshingRootNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/meshing/MeshingTypeOf.h"

namespace Tessarine::FwdFX {

// The graph shape of the meshing root types.
inline constexpr int32_t kMeshingRootNodeShape = 2;

// A document-side class for events it handles.
class FwdMeshingRootNode : public MeshingTypeOf<FwdMeshingRootNode, FwdBaseNode, Fwd::MeshingRootNode> {
public:
    static constexpr const char* kClassId = "6640A47A-828D-4508-A565-3CFE426A171D";

    // Drawn with the root shape.
    FwdMeshingRootNode();
    // The plain root keeps no state that an event resets.
    void OnEvent(FXBase::Event& event) override;
};

} // namespace Tessarine::FwdFX
