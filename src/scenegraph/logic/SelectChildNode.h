#pragma once
// Renders one child, chosen by "Child Node Index" (plus 0.00001, truncated
// toward zero); an index outside the children renders nothing. Only the
// chosen child takes part in the choice of the active camera.

#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class SelectChildNode : public WithParameters<SelectChildNode, BaseNode> {
public:
    static constexpr uint32_t kPrime = 2029;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseNode::kTypeId, kPrime);

    SelectChildNode();
    ~SelectChildNode() override;

    uint32_t GetTypeId() const override;
    void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void CollectActiveCamera(float time, BaseCameraNode*& best, int32_t key) override;

    // The chosen index from the envelope's current value.
    int32_t GetSelectedIndex() const;

    Envelope m_childNodeIndex;

private:
    bool IsSelectable(int32_t index) const { return index >= 0 && uint32_t(index) < GetNumChildren(); }
};

using SelectChildNodeParameter = Parameter<SelectChildNode>;
inline constexpr SelectChildNodeParameter kSelectChildNodeParameters[] = {
        SelectChildNodeParameter{&SelectChildNode::m_childNodeIndex, "Child Node Index", "0"},
};
constexpr const auto& ParametersOf(const SelectChildNode*) { return kSelectChildNodeParameters; }

} // namespace Tessarine::Scenegraph
