#include "fwdfx/meshing/FwdVoxelRendererNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kVoxelRendererGroup = "Attributes";

const std::vector<PropertyAnswer>& VoxelRendererAnswers()
{
    static const std::vector<PropertyAnswer> answers = {{"Shader", 0, {}, {kShaderResourceType}}};
    return answers;
}

// Both renderers: the properties at time 0, the frame resources given back
// when out of range, then the base's handling.
template <class Node, class Base> void VoxelRendererEvent(Base& type, Node& node, FXBase::Event& event)
{
    type.EvaluateProperties(0.0f, 0.0f);
    if (event.GetType() == FXBase::EVENT_OUTOFRANGE) node.ReleaseFrameResources();
}

} // namespace

FwdVoxelRendererNode::FwdVoxelRendererNode() : FwdBaseModifier("Voxel Renderer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kVoxelRendererGroup, "Shader", "0", &m_shader);
}

FwdVoxelRendererNode::~FwdVoxelRendererNode()
{
    BindSceneNode(nullptr);
}

void FwdVoxelRendererNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::VoxelRendererNode>(target, m_node).SetEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdVoxelRendererNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, VoxelRendererAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

void FwdVoxelRendererNode::OnEvent(FXBase::Event& event)
{
    VoxelRendererEvent(*this, m_node, event);
    FwdBaseModifier::OnEvent(event);
}

FwdVoxelShadowRendererNode::FwdVoxelShadowRendererNode() : FwdBaseModifier("Voxel Shadow Renderer")
{
    BindSceneNode(&m_node);
    AddResourceProperty(kVoxelRendererGroup, "Shader", "0", &m_shader);
}

FwdVoxelShadowRendererNode::~FwdVoxelShadowRendererNode()
{
    BindSceneNode(nullptr);
}

void FwdVoxelShadowRendererNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseModifier::ApplyProperties(target);
    FXBase::ApplyTargetOf<Fwd::VoxelShadowRendererNode>(target, m_node).SetEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdVoxelShadowRendererNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    return AnswerFromTable(request, VoxelRendererAnswers()) || FwdBaseModifier::DescribeProperty(request);
}

void FwdVoxelShadowRendererNode::OnEvent(FXBase::Event& event)
{
    VoxelRendererEvent(*this, m_node, event);
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
