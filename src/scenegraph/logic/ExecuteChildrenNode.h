/*
 * Declares a node that gates child rendering on one animated value, which a parameter table
 * exposes by name.
 */
#pragma once
// Switches its subtree on and off: the children render only while
// "Execute Child Nodes" is above 0.5.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

// Rendering is the one traversal overridden here, so the search for an active camera still follows
// the base class while the children are switched off.
class ExecuteChildrenNode : public WithParameters<ExecuteChildrenNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 2039;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    ExecuteChildrenNode();
    ~ExecuteChildrenNode() override;

    uint32_t GetTypeId() const override;
    void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;

    Envelope m_executeChildNodes;
};

using ExecuteChildrenNodeParameter = Parameter<ExecuteChildrenNode>;
// The table needs the complete class for its member pointer, so it follows the definition; the
// constructor passes it to NameParameters.
inline constexpr ExecuteChildrenNodeParameter kExecuteChildrenNodeParameters[] = {
        ExecuteChildrenNodeParameter{&ExecuteChildrenNode::m_executeChildNodes, "Execute Child Nodes", "1"},
};
constexpr const auto& ParametersOf(const ExecuteChildrenNode*) { return kExecuteChildrenNodeParameters; }

} // namespace Tessarine::Scenegraph
