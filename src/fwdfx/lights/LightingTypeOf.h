#pragma once
// A node type of the lighting folder declared by its tables (see
// NodeTypeOf): the new node takes the type's name and the node editor's
// colour the type gives (kColour), which is not always its catalogue row's.
// Values the type keeps for its own steps live in Owned; the run-time node
// is GetRuntimeNode().

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FwdFX {

template <class Self, class Runtime, class Owned = FXBase::NoOwner, class Base = FwdBaseModifier>
class LightingTypeOf : public NodeTypeOf<Self, Base, Runtime, Owned> {
public:
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    LightingTypeOf() { this->SetColour(Self::kColour); }

    Runtime& GetRuntimeNode() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
