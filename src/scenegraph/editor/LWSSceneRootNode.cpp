/*
 * Gathers named channel inputs and puts this node's matrix, visibility, start time and clock into
 * the context its subtree reads. RegisterChannelTarget collects targets by name, GetNodeInputs
 * offers one input per name, and ResolveLinks passes the nodes linked to an input on to its
 * targets. Targets therefore have to be registered before ResolveLinks runs; later ones get
 * nothing from that call.
 */
#include "scenegraph/editor/LWSSceneRootNode.h"

#include "core/system/StringUtils.h"
#include "scenegraph/RenderContext.h"
#include "core/system/OwnedPointers.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_lWSSceneRootNodeListed =
        ListParameterTable("LWSSceneRootNode", kLWSSceneRootNodeParameters);

} // namespace

// The input is named by the entry's own string, which never moves.
LWSSceneRootNode::ChannelInput::ChannelInput(const std::string& channelName)
    : name(channelName), input(name.c_str())
{
    input.SetFlag(0);
}

LWSSceneRootNode::LWSSceneRootNode()
{
    NameParameters(*this, kLWSSceneRootNodeParameters);
    m_remapsChildTime = 1;
}

LWSSceneRootNode::~LWSSceneRootNode()
{
    Core::DeleteOwned(m_channelInputs);
}

uint32_t LWSSceneRootNode::GetTypeId() const { return kTypeId; }

BaseNode* LWSSceneRootNode::CreateClone() { return new LWSSceneRootNode; }

int32_t LWSSceneRootNode::GetNodeInputs(NodeInputList& out)
{
    for (ChannelInput* channel : m_channelInputs)
        out.PushBack(&channel->input);
    return m_channelInputs.GetCount() + Node::GetNodeInputs(out);
}

void LWSSceneRootNode::RenderChildren(BaseNode* parent, RenderContext* context, BaseRenderManager* manager)
{
    // Kept by value and put back after the children, so that one scene root inside another leaves
    // the outer matrix in place.
    const Core::Matrix44 saved = context->m_sceneRootWorld;
    context->m_sceneRootWorld = m_worldMatrix;
    context->m_sceneVisibility = m_visible.GetValue();
    BaseNode::RenderChildren(parent, context, manager);
    context->m_sceneVisibility = 1.0f;
    context->m_sceneRootWorld = saved;
}

void LWSSceneRootNode::RemapTime(RenderContext* context, float, float)
{
    // The start time counts hundredths: 250 adds 2.5. Both times move by the same amount, so the
    // interval between them is unchanged.
    context->m_time += float(m_startTime) * 0.01f;
    context->m_previousTime += float(m_startTime) * 0.01f;
    context->m_ownerTime = m_timeController.GetValue();
}

void LWSSceneRootNode::RegisterChannelTarget(const std::string& name, Core::NodeInput* target)
{
    for (ChannelInput* channel : m_channelInputs)
        if (channel->name == name) {
            // The match is exact, so "Fade" and "fade" become two channels.
            channel->targets.PushBack(target);
            return;
        }
    auto* channel = new ChannelInput(name);
    channel->targets.PushBack(target);
    m_channelInputs.PushBack(channel);
    // Such names compare equal here, and the stable sort leaves them in order of registration.
    // Only pointers move, so inputs already handed out stay valid.
    std::stable_sort(m_channelInputs.begin(), m_channelInputs.end(), [](const ChannelInput* a, const ChannelInput* b) {
        return Core::CompareNoCase(a->name, b->name) < 0;
    });
}

void LWSSceneRootNode::ResolveLinks()
{
    // Two linked nodes and three targets make six AddLink calls; null targets are skipped.
    for (ChannelInput* channel : m_channelInputs)
        for (uint32_t i = 0; i < channel->input.GetNumLinks(); ++i)
            for (Core::NodeInput* target : channel->targets)
                if (target)
                    target->AddLink(channel->input.GetLink(i).m_node);
}

} // namespace Tessarine::Scenegraph
