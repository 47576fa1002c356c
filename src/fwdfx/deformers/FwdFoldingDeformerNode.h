#pragma once
// "Folding Deformer": unfolds the object it hangs below polygon by polygon,
// like a folded paper model opening up, as time ("Folding Time", or the
// object's fertilizer time with "Use Fertilizer Time") runs from 0 to 1.
// Declared by its catalogue row and rows (NodeTypeOf): its properties go
// into its embedded run-time node.

#include "fwd/deformers/FoldingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/base/NodeTypeOf.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fxbase/effect/PropertyRows.h"

namespace Tessarine::FwdFX {

// A document-side class still: a deformer of the modifier shape, which no
// family layer makes from a declaration yet.
class FwdFoldingDeformerNode : public NodeTypeOf<FwdFoldingDeformerNode, FwdBaseModifier, Fwd::FoldingNode> {
public:
    using N = Fwd::FoldingNode;
    using Row = FXBase::PropertyRow<N>;
    static constexpr const char* kClassId = "0B80F2E9-BD08-4743-82EC-0DA6C440D253";
    static constexpr Row kRows[] = {
            Row::Of("Attributes", Fwd::kFoldingParameters, &N::m_foldingTime),
            Row::Of("Attributes", Fwd::kFoldingParameters, &N::m_foldSpeed),
            Row{"Attributes", "Use Fertilizer Time", "1"}
                    .Copies(&N::m_useFertilizerTime)
                    .NumberedChoices(kNoYesChoices),
    };

    // The deformers' node shape in the editor.
    FwdFoldingDeformerNode() { SetNodeShape(7); }

    Fwd::FoldingNode& GetFoldingNode() { return m_node; }
};

} // namespace Tessarine::FwdFX
