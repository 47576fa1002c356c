/*
 * Runs one linked modifier on a private zero value and makes the result this node's own.
 * ApplyToEnvelope evaluates the node's envelopes first, then asks GetSelectedNode for the link
 * that GetSelectedLink derives from m_selectedIndex, and lets that node write into m_scratch. The
 * outcome goes to StoreValue and only then does the base class receive the caller's envelope.
 */
#include "scenegraph/modifiers/InputSelectorModifierNode.h"

#include "core/system/LogMessage.h"
#include "scenegraph/RenderContext.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_inputSelectorModifierNodeListed =
        ListParameterTable("InputSelectorModifierNode", kInputSelectorModifierNodeParameters);

} // namespace

InputSelectorModifierNode::InputSelectorModifierNode() : m_inputs("Inputs")
{
    NameParameters(*this, kInputSelectorModifierNodeParameters);
}

uint32_t InputSelectorModifierNode::GetTypeId() const { return kTypeId; }

int32_t InputSelectorModifierNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_inputs);
    return 1 + BaseModifierNode::GetNodeInputs(out);
}

int32_t InputSelectorModifierNode::GetSelectedLink() const
{
    // The 0.001 absorbs rounding: 1.9995 becomes 2.0005 and picks link 2. With three links, 2.9995
    // becomes 3.0005 and gives -1.
    const double index = std::max(double(m_selectedIndex.GetValue()) + 0.001, 0.0);
    // The negated comparison also catches a NaN index, which must not reach the cast.
    if (!(index < double(m_inputs.GetNumLinks())))
        return -1;
    return int32_t(index);
}

BaseNode* InputSelectorModifierNode::GetSelectedNode()
{
    const int32_t i = GetSelectedLink();
    return i < 0 ? nullptr : m_inputs.GetNode(uint32_t(i));
}

void InputSelectorModifierNode::ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope,
                                                float ownerTime, bool flag)
{
    EvaluateOwnEnvelopes(context, flag);
    m_scratch.SetDefault(0.0f);
    m_scratch.SetValue(0.0f);
    BaseNode* node = GetSelectedNode();
    // The kind test guards the static_cast below, as the selection is a plain BaseNode. If a test
    // fails, m_scratch stays 0.
    if (node && context && node->IsInRangeAt(context->m_absoluteTime) && node->IsKindOf(BaseModifierNode::kTypeId)) {
        if (m_applying) {
            TESS_LOG(2, "InputSelectorModifierNode", "!m_applying") << "selection loop ignored";
        } else {
            m_applying = true;
            static_cast<BaseModifierNode*>(node)->ApplyToEnvelope(context, this, &m_scratch, GetApplyTime(flag),
                                                                  flag);
            m_applying = false;
        }
    }
    StoreValue(m_scratch.GetValue());
    BaseModifierNode::ApplyToEnvelope(context, owner, envelope, ownerTime, flag);
}

} // namespace Tessarine::Scenegraph
