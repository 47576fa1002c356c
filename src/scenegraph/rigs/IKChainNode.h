#pragma once
// Bends a chain of transformable nodes (normally bones), from "Chain Start"
// down to "Chain End", so that the end reaches the "End Goal" node: every
// frame, 100 steps of coordinate descent on the rotation channels (the
// envelope defaults) of the chain's nodes, one node per step in turn from
// the end upwards, each bone's channels kept within its limits. A goal out
// of reach leaves the chain stretched towards it.

#include "core/system/DynamicArray.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::Scenegraph {

class Node;

class IKChainNode : public BaseNode {
public:
    static constexpr uint32_t kPrime = 1831;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);
    static constexpr int32_t kIterations = 100;
    static constexpr float kTolerance = 0.005f;
    static constexpr float kProbe = 0.01f;

    IKChainNode();
    ~IKChainNode() override;

    uint32_t GetTypeId() const override;
    // BaseNode's, then BuildChain.
    void Initialise(BaseNode* parent) override;
    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    // "Chain Start", "Chain End", "End Goal", then BaseNode's.
    int32_t GetNodeInputs(NodeInputList& out) override;

    // m_chain = end, ..., start; empty unless the end lies below the start.
    void BuildChain();
    // Re-evaluates chain entries k down to 0 (-1: the whole chain), top down.
    void EvaluateChain(RenderContext* context, int32_t k);
    void Solve(RenderContext* context);

    int32_t GetChainLength() const { return m_chain.GetCount(); }
    Node* GetChainNode(int32_t index) const { return m_chain[index]; }

    NodeInput m_chainStart;
    NodeInput m_chainEnd;
    NodeInput m_endGoal;

private:
    // Distance from the chain's end to the goal, both read now.
    float EndDistance(const BaseNode* goal) const;

    DynamicArray<Node*> m_chain;
};

} // namespace Tessarine::Scenegraph
