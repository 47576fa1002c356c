#pragma once
// An image node type declared by its tables (see NodeTypeOf): the new
// document node takes the type's name (its kNodeName where it gives one).

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

template <class Self, class Runtime, class Owned = FXBase::NoOwner>
class ImageTypeOf : public NodeTypeOf<Self, FwdBaseNode, Runtime, Owned> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    // The embedded run-time node.
    Runtime& GetEmbeddedNode() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
