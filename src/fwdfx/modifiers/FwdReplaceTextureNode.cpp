/*
 * After the base update, puts the image's texture, or null if the cast to Image fails, into the
 * pending slot and applies the rows.
 */
#include "fwdfx/modifiers/FwdReplaceTextureNode.h"

namespace Tessarine::FwdFX {

void FwdReplaceTextureNode::Update(FXBase::UpdateContext& context)
{
    FwdBaseModifier::Update(context);
    auto* image = dynamic_cast<FXBase::Image*>(m_image);
    m_node.m_texture.m_pendingTexture = image ? static_cast<void*>(image->GetTexture()) : nullptr;
    m_rows->ApplyTo(*this, m_node);
}

} // namespace Tessarine::FwdFX
