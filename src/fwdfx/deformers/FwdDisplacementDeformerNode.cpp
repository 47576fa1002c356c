/*
 * Applies the deformer's properties, then gives the node ApplyTargetOf returns the texture taken
 * from m_image.
 */
#include "fwdfx/deformers/FwdDisplacementDeformerNode.h"

namespace Tessarine::FwdFX {

void FwdDisplacementDeformerNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    DeformerTypeOf::ApplyProperties(target);
    FXBase::ApplyTargetOf<N>(target, m_node).SetImageTexture(ImageTextureOf(m_image));
}

} // namespace Tessarine::FwdFX
