#include "fwdfx/deformers/FwdDisplacementMapNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kDisplacement = "Displacement";

} // namespace

FwdDisplacementMapNode::FwdDisplacementMapNode() : FwdBaseObjectDeformerNode("Displacement Map", true)
{
    BindSceneNode(&m_node);
    AddResourceProperty(kDisplacement, "Image", "0", &m_image);
    AddFloatProperty(kDisplacement, "Displacement Amount", "0.05", &m_displacementAmount);
    AddFloatProperty(kDisplacement, "Max Displacement", "10", &m_maxDisplacement);
    AddIntProperty(kDisplacement, "Displacment Direction", "0", &m_displacementDirection);
}

FwdDisplacementMapNode::~FwdDisplacementMapNode()
{
    BindSceneNode(nullptr);
}

void FwdDisplacementMapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::DisplacementMapNode& node = FXBase::ApplyTargetOf<Fwd::DisplacementMapNode>(
        target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    BindEnvelope(kDisplacement, "Displacement Amount", 0, &node.m_displacementAmount);
    BindEnvelope(kDisplacement, "Max Displacement", 0, &node.m_maxDisplacement);
    node.m_displacementDirectionMode = m_displacementDirection;
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.SetImageTexture(ImageTextureOf(m_image));
}

void FwdDisplacementMapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseObjectDeformerNode::Update(context);
    if (m_image && !m_node.GetImageTexture()) m_node.SetImageTexture(ImageTextureOf(m_image));
}

} // namespace Tessarine::FwdFX
