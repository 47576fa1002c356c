#pragma once
// The picture of an image resource that a post effect takes as a shape or
// sprite texture, and the resource class such properties accept.

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

inline constexpr const char* kPostEffectImageResourceType = "D0A4CD06-9DB6-4a28-BF94-810233742698";
// The accepted types of such a property.
inline constexpr const char* kPostEffectImageTypes[] = {kPostEffectImageResourceType, nullptr};

// The resource's texture when it is an image resource holding a 2D texture
// of the device, else null.
D3D11::Texture* PostEffectImageTexture(FXBase::Resource* resource);

} // namespace Tessarine::FwdFX
