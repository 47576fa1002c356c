#pragma once
// "Chunk Effector Deformer": the chunks of the object it hangs below move
// as clones under the effectors linked to its "Effectors" input. No
// property of its own; its transform and falloff properties are hidden, as
// they take no part in the result.

#include "fwd/deformers/ChunkEffectorDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

class FwdChunkEffectorDeformerNode : public FwdBaseObjectDeformerNode {
public:
    FwdChunkEffectorDeformerNode();
    ~FwdChunkEffectorDeformerNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    const char* GetTypeName() const override { return "Chunk Effector Deformer"; }
    Fwd::ChunkEffectorDeformerNode* GetDeformerNode() override { return &m_node; }

private:
    Fwd::ChunkEffectorDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
