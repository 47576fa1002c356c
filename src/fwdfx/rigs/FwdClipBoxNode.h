#pragma once
// "Clip Box": a transformable box that cuts geometry; the node type
// supplies nothing but the box's transform. Declared by its catalogue row
// (NodeTypeOf).

#include "fwd/rigs/ClipBoxNode.h"
#include "fwdfx/base/FwdBaseNode.h"
#include "fwdfx/base/NodeTypeOf.h"

namespace Tessarine::FwdFX {

class FwdClipBoxNode : public NodeTypeOf<FwdClipBoxNode, FwdBaseNode, Fwd::ClipBoxNode> {
public:
    static constexpr const char* kClassId = "E3EAF29E-67F1-40F2-80E6-15035597162A";
    static constexpr NodeTypeNaming kNaming = NodeTypeNaming::kDocumentNode;

    Fwd::ClipBoxNode& GetBoxNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
