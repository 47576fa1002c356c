/*
 * Reduces an image resource to the Direct3D 11 2D texture behind it, and answers null at the first
 * step that does not fit.
 */
#include "fwdfx/postfx/PostEffectImages.h"

#include "core/renderer/BaseTexture.h"
#include "d3d11/Texture.h"
#include "fxbase/application/Image.h"

namespace Tessarine::FwdFX {

D3D11::Texture* PostEffectImageTexture(FXBase::Resource* resource)
{
    // A dynamic_cast of null gives null, so a null resource and a resource of another class both
    // end at the test below.
    auto* image = dynamic_cast<FXBase::Image*>(resource);
    Core::BaseTexture* texture = image ? image->GetTexture() : nullptr;
    if (!texture || texture->GetDimensionKind() != Core::BaseTexture::kDimension2D) return nullptr;
    // A 2D texture of some other class also yields null here, so callers must be ready for null
    // even when the resource is an image.
    return dynamic_cast<D3D11::Texture*>(texture);
}

} // namespace Tessarine::FwdFX
