#pragma once
// The root of a scene imported from a scene file: carries the imported
// scene's clock ("LWS Time Controlller") and visibility, hands its subtree
// the parent's time line with the clock as owner time, and exposes the
// imported scene's animated channels as named inputs: modifier nodes linked
// to a channel input modulate every envelope registered under that name.

#include "core/system/DynamicArray.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <string>

namespace Tessarine::Scenegraph {

class LWSSceneRootNode : public WithParameters<LWSSceneRootNode, Node> {
public:
    static constexpr uint32_t kPrime = 31;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Node::kTypeId, kPrime);

    struct ChannelInput {
        explicit ChannelInput(const std::string& channelName);
        std::string name;
        NodeInput input;
        DynamicArray<Core::NodeInput*> targets; // not owned
    };

    LWSSceneRootNode();
    ~LWSSceneRootNode() override;

    uint32_t GetTypeId() const override;
    BaseNode* CreateClone() override;
    void RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    int32_t GetNodeInputs(NodeInputList& out) override;
    void RemapTime(RenderContext* context, float savedTime, float savedPreviousTime) override;
    void ResolveLinks() override;

    // Case-sensitive names; the channel list stays sorted by name without
    // regard to case.
    void RegisterChannelTarget(const std::string& name, Core::NodeInput* target);
    int32_t GetNumChannels() const { return m_channelInputs.GetCount(); }
    ChannelInput* GetChannel(int32_t index) const { return m_channelInputs[index]; }

    Envelope m_visible;
    Envelope m_timeController;
    DynamicArray<ChannelInput*> m_channelInputs; // owned
};

using LWSSceneRootNodeParameter = Parameter<LWSSceneRootNode>;
inline constexpr LWSSceneRootNodeParameter kLWSSceneRootNodeParameters[] = {
        LWSSceneRootNodeParameter{&LWSSceneRootNode::m_visible, "Visible", "1"},
        LWSSceneRootNodeParameter{&LWSSceneRootNode::m_timeController, "LWS Time Controlller", "0"},
};
constexpr const auto& ParametersOf(const LWSSceneRootNode*) { return kLWSSceneRootNodeParameters; }

} // namespace Tessarine::Scenegraph
