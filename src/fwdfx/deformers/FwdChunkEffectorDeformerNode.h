#pragma once
// "Chunk Effector Deformer": the chunks of the object it hangs below move
// as clones under the effectors linked to its "Effectors" input. No
// property of its own; its transform and falloff properties are hidden, as
// they take no part in the result.

#include "fwd/deformers/ChunkEffectorDeformerNode.h"
#include "fwdfx/deformers/FwdBaseObjectDeformerNode.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty).
class FwdChunkEffectorDeformerNode
    : public DeformerTypeOf<FwdChunkEffectorDeformerNode, Fwd::ChunkEffectorDeformerNode> {
public:
    static constexpr const char* kClassId = "7DED838B-8892-4F21-B5F1-8ACA59A6FEBC";
    static constexpr uint32_t kApplyTypeId = Fwd::BaseObjectDeformerNode::kTypeId;

    bool DescribeProperty(FXBase::PropertyRequest& request) override;
};

} // namespace Tessarine::FwdFX
