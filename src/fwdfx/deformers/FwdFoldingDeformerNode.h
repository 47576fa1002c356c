#pragma once
// "Folding Deformer": unfolds the object it hangs below polygon by polygon,
// like a folded paper model opening up, as time ("Folding Time", or the
// object's fertilizer time with "Use Fertilizer Time") runs from 0 to 1.
// The node type pushes its properties into its embedded run-time node.

#include "fwd/deformers/FoldingNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FwdFX {

class FwdFoldingDeformerNode : public FwdBaseModifier {
public:
    FwdFoldingDeformerNode();
    ~FwdFoldingDeformerNode() override;

    const char* GetTypeName() const override { return "Folding Deformer"; }

    Fwd::FoldingNode& GetFoldingNode() { return m_node; }

private:
    Fwd::FoldingNode m_node;
};

} // namespace Tessarine::FwdFX
