#include "fwdfx/deformers/FwdDisplacementMapNode.h"

#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/effect/PropertyRows.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

constexpr const char* kDisplacement = "Displacement";

using DisplacementMapDeformRow = FXBase::PropertyRow<Fwd::DisplacementMapNode, FwdDisplacementMapNode>;

} // namespace

FwdDisplacementMapNode::FwdDisplacementMapNode() : FwdBaseObjectDeformerNode("Displacement Map", true)
{
    BindSceneNode(&m_node);
    using N = Fwd::DisplacementMapNode;
    using T = FwdDisplacementMapNode;
    static const DisplacementMapDeformRow kRows[] = {
            DisplacementMapDeformRow{kDisplacement, "Image", "0"}.Keeps(&T::m_image).Accepts(kDeformerImageTypes),
            DisplacementMapDeformRow::Of(kDisplacement, Fwd::kDisplacementMapParameters, &N::m_displacementAmount)
                    .Default("0.05"),
            DisplacementMapDeformRow::Of(kDisplacement, Fwd::kDisplacementMapParameters, &N::m_maxDisplacement),
            DisplacementMapDeformRow{kDisplacement, "Displacment Direction", "0"}
                    .Copies(&N::m_displacementDirectionMode)
                    .NumberedChoices(kDisplacementDirections),
    };
    FXBase::AddPropertyRows(*this, kRows, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
}

FwdDisplacementMapNode::~FwdDisplacementMapNode()
{
    BindSceneNode(nullptr);
}

void FwdDisplacementMapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseObjectDeformerNode::ApplyProperties(target);
    Fwd::DisplacementMapNode& node =
            FXBase::ApplyTargetOf<Fwd::DisplacementMapNode>(target, m_node, Fwd::BaseObjectDeformerNode::kTypeId);
    node.SetEffect(ShaderResource::GetShaderOf(m_shader));
    node.SetImageTexture(ImageTextureOf(m_image));
}

void FwdDisplacementMapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseObjectDeformerNode::Update(context);
    if (m_image && !m_node.GetImageTexture()) m_node.SetImageTexture(ImageTextureOf(m_image));
}

} // namespace Tessarine::FwdFX
