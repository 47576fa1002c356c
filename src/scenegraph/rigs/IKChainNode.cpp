/*
 * Bends a chain of nodes towards a goal by measuring how small rotations change the end's distance
 * to it. Initialise resolves the linked start and end into m_chain, stored end first, and Update
 * and ProcessFrame both run Solve on it while the node is enabled. EndDistance only reads world
 * matrices, so Solve re-evaluates the affected part of the chain before each new measurement. The
 * chain holds plain node pointers, so BuildChain has to run again after the links or the hierarchy
 * between them change.
 */
#include "scenegraph/rigs/IKChainNode.h"

#include "core/math/MatrixFunctions.h"
#include "scenegraph/rigs/Bone.h"
#include "scenegraph/Node.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

Node* FirstTransformable(const NodeInput& input)
{
    if (input.GetNumLinks() == 0)
        return nullptr;
    BaseNode* node = input.GetNode(0);
    return node && node->IsKindOf(Node::kTypeId) ? static_cast<Node*>(node) : nullptr;
}

// Depth first below `from`: appends the path's nodes from `end` upwards.
bool FindEnd(BaseNode* from, const BaseNode* end, DynamicArray<Node*>& chain)
{
    // Only children that are Nodes are followed, so an end that lies below another kind of node is
    // not found. The search starts at the children of `from`, which leaves the chain empty when
    // start and end are the same node.
    for (uint32_t i = 0; i < from->GetNumChildren(); ++i) {
        BaseNode* child = from->GetChild(i);
        if (!child || !child->IsKindOf(Node::kTypeId))
            continue;
        if (child == end || FindEnd(child, end, chain)) {
            // Pushed while the recursion unwinds: for start > A > end the order is end, A, and
            // BuildChain adds start last.
            chain.PushBack(static_cast<Node*>(child));
            return true;
        }
    }
    return false;
}

} // namespace

IKChainNode::IKChainNode() : m_chainStart("Chain Start", 1), m_chainEnd("Chain End", 1), m_endGoal("End Goal")
{
    for (NodeInput* input : {&m_chainStart, &m_chainEnd, &m_endGoal})
        input->AddAcceptedType(Node::kTypeId);
}

IKChainNode::~IKChainNode() = default;

uint32_t IKChainNode::GetTypeId() const { return kTypeId; }

void IKChainNode::Initialise(BaseNode* parent)
{
    BaseNode::Initialise(parent);
    BuildChain();
}

void IKChainNode::Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    BaseNode::Update(parent, context, manager);
    if (m_enabled)
        Solve(context);
}

void IKChainNode::ProcessFrame(RenderContext* context, BaseRenderManager*)
{
    if (m_enabled)
        Solve(context);
}

int32_t IKChainNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_chainStart);
    out.PushBack(&m_chainEnd);
    out.PushBack(&m_endGoal);
    return 3 + BaseNode::GetNodeInputs(out);
}

void IKChainNode::BuildChain()
{
    m_chain.SetCount(0);
    Node* start = FirstTransformable(m_chainStart);
    Node* end = FirstTransformable(m_chainEnd);
    if (!start || !end)
        return;
    if (FindEnd(start, end, m_chain))
        m_chain.PushBack(start);
    else
        m_chain.SetCount(0);
}

void IKChainNode::EvaluateChain(RenderContext* context, int32_t k)
{
    const int32_t length = m_chain.GetCount();
    // With 3 entries, k = 1 gives n = 2: entry 1 is placed under entry 2, then entry 0 under entry
    // 1. Entry 2 keeps its matrix, which still holds because Solve changed only entry k.
    const int32_t n = (k == -1 || k >= length) ? length : k + 1;
    for (int32_t i = n; i >= 1; --i) {
        Node* node = m_chain[i - 1];
        BaseNode* parent = i < length ? m_chain[i] : (node->GetNumParents() > 0 ? node->GetParent(0) : nullptr);
        node->EvaluateEnvelopes(context, context->m_time, false);
        node->SetWorldTransform(context, parent);
    }
}

float IKChainNode::EndDistance(const BaseNode* goal) const
{
    return (Core::MatrixGetTranslation(m_chain[0]->m_worldMatrix) - Core::MatrixGetTranslation(goal->m_worldMatrix))
        .Length();
}

void IKChainNode::Solve(RenderContext* context)
{
    const int32_t length = m_chain.GetCount();
    if (length == 0 || m_endGoal.GetNumLinks() == 0)
        return;
    const BaseNode* goal = m_endGoal.GetNode(0);
    if (!goal)
        return;

    EvaluateChain(context, -1);
    for (int32_t a = 0; a < kIterations; ++a) {
        // Nothing changes on this path, so once the end is within tolerance the remaining passes
        // only repeat the test.
        if (EndDistance(goal) <= kTolerance)
            continue;
        const int32_t k = a % length;
        Node* node = m_chain[k];
        const Bone* bone = node->IsKindOf(Bone::kTypeId) ? static_cast<const Bone*>(node) : nullptr;
        for (int32_t channel = 0; channel < 3; ++channel) {
            Envelope& envelope = node->m_transformEnvelopes[Node::kRotationHeading + channel];
            const float v = envelope.GetDefaultValue();
            envelope.SetDefault(v - kProbe);
            EvaluateChain(context, k);
            const float below = EndDistance(goal);
            envelope.SetDefault(v + kProbe);
            EvaluateChain(context, k);
            const float above = EndDistance(goal);
            // The difference across both probes serves directly as the step: 1.004 below and 1.010
            // above give 0.006, so the angle drops by 0.006, towards the shorter distance.
            const float step = above - below;
            float next = v;
            if (step != 0.0f) {
                next = v - step;
                if (bone) {
                    const float* limits = bone->GetLimits(channel);
                    next = std::max(limits[0], std::min(next, limits[1]));
                }
            }
            envelope.SetDefault(next);
        }
        // The matrices still show the last +kProbe pose; this brings them to the stored angles
        // before the next distance test.
        EvaluateChain(context, k);
    }
}

} // namespace Tessarine::Scenegraph
