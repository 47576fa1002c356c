#pragma once
// A node type of the geometry folder declared by its tables (see
// NodeTypeOf): the new node takes the type's name, and the node editor's
// colour the type gives where it gives one (kColour; a type declared beside
// its run-time class, DeclaredNodeType, its catalogue row's). Values the
// type keeps for its own steps live in Owned.

#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

// The "Shader" a geometry type hands its run-time node.
struct GeometryShaderValue {
    FXBase::Resource* m_shader = nullptr;
};

template <class Self, class Runtime, class Owned = FXBase::NoOwner, class Base = FwdBaseNode>
class GeometryTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    GeometryTypeOf()
    {
        if constexpr (requires { Self::kColour; }) this->SetColour(Self::kColour);
        else if constexpr (requires { Self::kIdentity; }) this->SetColour(Self::kIdentity.m_colour);
    }

    // The embedded run-time node.
    Runtime& GetEmbeddedNode() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
