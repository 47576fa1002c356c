#include "fwdfx/meshing/FwdVoxelRendererNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kVoxelRendererGroup = "Attributes";
// The one property of both renderers.
constexpr const char* kVoxelRendererShader = "Shader";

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
    using Row = FXBase::PropertyRow<Fwd::VoxelRendererNode, FwdVoxelRendererNode>;
    static const Row kRows[] = {
            Row{kVoxelRendererGroup, kVoxelRendererShader, "0"}.Keeps(&FwdVoxelRendererNode::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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

void FwdVoxelRendererNode::OnEvent(FXBase::Event& event)
{
    VoxelRendererEvent(*this, m_node, event);
    FwdBaseModifier::OnEvent(event);
}

FwdVoxelShadowRendererNode::FwdVoxelShadowRendererNode() : FwdBaseModifier("Voxel Shadow Renderer")
{
    BindSceneNode(&m_node);
    using Row = FXBase::PropertyRow<Fwd::VoxelShadowRendererNode, FwdVoxelShadowRendererNode>;
    static const Row kRows[] = {
            Row{kVoxelRendererGroup, kVoxelRendererShader, "0"}.Keeps(&FwdVoxelShadowRendererNode::m_shader).Accepts(kShaderResourceTypes),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node);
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

void FwdVoxelShadowRendererNode::OnEvent(FXBase::Event& event)
{
    VoxelRendererEvent(*this, m_node, event);
    FwdBaseModifier::OnEvent(event);
}

} // namespace Tessarine::FwdFX
