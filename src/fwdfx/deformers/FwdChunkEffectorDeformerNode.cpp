#include "fwdfx/deformers/FwdChunkEffectorDeformerNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

namespace Tessarine::FwdFX {

FwdChunkEffectorDeformerNode::FwdChunkEffectorDeformerNode() : FwdBaseObjectDeformerNode("Chunk Effector Deformer", true)
{
    BindSceneNode(&m_node);
}

FwdChunkEffectorDeformerNode::~FwdChunkEffectorDeformerNode()
{
    BindSceneNode(nullptr);
}

void FwdChunkEffectorDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::ChunkEffectorDeformerNode& node = FXBase::ApplyTargetOf<Fwd::ChunkEffectorDeformerNode>(
        target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
}

bool FwdChunkEffectorDeformerNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (request.m_code == FXBase::PropertyRequest::REQUEST_VISIBLE && request.m_property) {
        const FXBase::PropertyGroup* group = request.m_property->GetParentGroup();
        const std::string name = group ? group->GetName() : std::string();
        if (name == "Transform" || name == "Inherit Transform Channels" || name == "Falloff") {
            request.m_visible = false;
            return true;
        }
    }
    return FwdBaseObjectDeformerNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
