/*
 * Hands the map's image texture to the run-time deformer when properties are applied, and retries
 * on update while that deformer has none.
 */
#include "fwdfx/deformers/FwdDisplacementMapNode.h"

namespace Tessarine::FwdFX {

void FwdDisplacementMapNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    DeformerTypeOf::ApplyProperties(target);
    FXBase::ApplyTargetOf<N>(target, m_node, kApplyTypeId).SetImageTexture(ImageTextureOf(m_image));
}

void FwdDisplacementMapNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseObjectDeformerNode::Update(context);
    // Once m_node holds a texture this is skipped, so a changed image arrives through
    // ApplyProperties.
    if (m_image && !m_node.GetImageTexture()) m_node.SetImageTexture(ImageTextureOf(m_image));
}

} // namespace Tessarine::FwdFX
