#pragma once
// "Folding Deformer": unfolds the object it hangs below polygon by polygon,
// like a folded paper model opening up, as time ("Folding Time", or the
// object's fertilizer time with "Use Fertilizer Time") runs from 0 to 1.
// Declared beside its run-time class: its properties go into its embedded
// run-time node.

#include "fwd/deformers/FoldingNode.h"
#include "fwdfx/base/DeclaredNodeType.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"

namespace Tessarine::FwdFX {

// The layer of a deformer of the modifier shape declared beside its
// run-time class: the deformers' node shape in the editor.
template <class Self, class Runtime>
class ModifierDeformerTypeOf : public NodeTypeOf<Self, FwdBaseModifier, Runtime> {
public:
    ModifierDeformerTypeOf() { this->SetNodeShape(7); }

    Runtime& GetDeformer() { return this->m_node; }
};

using FwdFoldingDeformerNode = DeclaredNodeType<Fwd::FoldingNodeType, ModifierDeformerTypeOf>;

} // namespace Tessarine::FwdFX
