#pragma once
// A layer node type (a modifier whose children render into a layer, a
// texture or the surfaces of the scene) declared by its catalogue row and
// rows (see NodeTypeOf): the layers' colour in the node editor, the node
// named after the type (or its kNodeName) and the node shape of its
// kNodeShape where it gives one.

#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fxbase/effect/PropertyRows.h"

#include <cstdint>

namespace Tessarine::FwdFX {

template <class Self, class Runtime, class Owned = FXBase::NoOwner>
class LayerTypeOf : public NodeTypeOf<Self, FwdBaseModifier, Runtime, Owned> {
public:
    static constexpr int32_t kLayerColour = 0xF5F5F5;
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    LayerTypeOf()
    {
        this->SetColour(kLayerColour);
        if constexpr (requires { Self::kNodeShape; }) this->SetNodeShape(Self::kNodeShape);
    }

    Runtime& GetLayerNode() { return this->m_node; }
};

} // namespace Tessarine::FwdFX
