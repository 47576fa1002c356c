/*
 * Resolves the decal image to a device texture for the run-time node and draws that texture as the
 * thumbnail.
 */
#include "fwdfx/postfx/FwdDeferredDecalPostProcessNode.h"

#include "fwdfx/base/ThumbnailDrawing.h"
#include "fwdfx/resources/Image.h"

namespace Tessarine::FwdFX {

void FwdDeferredDecalPostProcessNode::ApplyOwn(Fwd::DeferredDecalNode& node) const
{
    // The cast gives null for an unset resource and for one that is not an Image; both clear the
    // decal texture.
    const auto* image = dynamic_cast<const Image*>(m_decalImage);
    node.SetDecalTexture(image ? image->GetDeviceTexture() : nullptr);
}

bool FwdDeferredDecalPostProcessNode::DrawThumbnail(const int32_t rect[4])
{
    static const float kFill[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    return m_node.GetDecalTexture() && DrawThumbnailTexture(m_node.GetDecalTexture(), rect, kFill);
}

} // namespace Tessarine::FwdFX
