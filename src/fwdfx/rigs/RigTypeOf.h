#pragma once
// A rig node type declared by its tables (see NodeTypeOf), the family's
// layer for the types declared beside their run-time class
// (DeclaredNodeType): the new node takes the type's name, and the node
// editor's colour is the type's where it gives one (kColour), which is not
// always its catalogue row's.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"

namespace Tessarine::FwdFX {

template <class Self, class Runtime, class...>
class RigTypeOf : public NodeTypeOf<Self, FwdBaseNode, Runtime> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    RigTypeOf()
    {
        if constexpr (requires { Self::kColour; }) this->SetColour(Self::kColour);
    }

    Runtime& GetRigNode() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
