#pragma once
// Runs one of its linked modifiers, chosen by "Selected Index", on a zero
// value and takes the result as its own value.

#include "scenegraph/modifiers/BaseModifierNode.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class InputSelectorModifierNode : public WithParameters<InputSelectorModifierNode, BaseModifierNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 2111;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseModifierNode::kTypeId, kPrime);

    InputSelectorModifierNode();
    ~InputSelectorModifierNode() override = default;

    uint32_t GetTypeId() const override;
    int32_t GetNodeInputs(NodeInputList& out) override;
    void ApplyToEnvelope(RenderContext* context, BaseNode* owner, Envelope* envelope, float ownerTime,
                         bool flag) override;

    // The node linked at the selected index, or null.
    BaseNode* GetSelectedNode();
    // The link index "Selected Index" names (a hair below a whole number
    // counts as it; negative counts as 0), or -1 past the links.
    int32_t GetSelectedLink() const;

    Envelope m_selectedIndex;
    NodeInput m_inputs;
    Envelope m_scratch;

private:
    // A selector reached again through its own selection (directly or round
    // a loop of selectors) gives 0 instead of recursing without end.
    bool m_applying = false;
};

using InputSelectorModifierNodeParameter = Parameter<InputSelectorModifierNode>;
inline constexpr InputSelectorModifierNodeParameter kInputSelectorModifierNodeParameters[] = {
        InputSelectorModifierNodeParameter{&InputSelectorModifierNode::m_selectedIndex, "Selected Index", "0"},
        Listed<InputSelectorModifierNode>(&InputSelectorModifierNode::m_blendAmount),
};
constexpr const auto& ParametersOf(const InputSelectorModifierNode*) { return kInputSelectorModifierNodeParameters; }

} // namespace Tessarine::Scenegraph
