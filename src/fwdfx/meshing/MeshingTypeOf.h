#pragma once
// A meshing node type declared by its catalogue row and rows (see
// NodeTypeOf): what MeshingNodeType gives (the embedded run-time node, the
// meshing colour, the apply target), the new node and its run-time node
// named after the type (kNodeName where the factory's name differs).
// Naming is a plain store, so naming before the rows are declared gives the
// node MeshingNodeType gives by naming after them.

#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/meshing/MeshingNodeType.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

template <class Self, class Base, class Runtime, class Owned = FXBase::NoOwner>
class MeshingTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kBoth;

    MeshingTypeOf() { this->SetColour(kMeshingNodeColour); }

    Runtime& GetMeshingNode() { return this->m_node; }

protected:
    Runtime& ApplyTarget(FXBase::RuntimeNode* target) { return FXBase::ApplyTargetOf<Runtime>(target, this->m_node); }
};

} // namespace Tessarine::FwdFX
