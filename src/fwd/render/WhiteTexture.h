#pragma once
// The renderer's one 1 x 1 opaque white texture (BGRA, every channel 255),
// bound by nodes where they have no texture of their own, and its one 1 x 1
// transparent black texture (every channel 0), bound where a missing
// texture must read as zero. Each holder takes
// one reference and gives it back; the last one destroys it, and a later
// holder makes it again. Main thread only.

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

// The shared texture with one more reference for the caller; null without
// a device or when it cannot be made.
D3D11::Texture* TakeWhiteTexture();
// Gives back the holder's reference (nothing for null) and empties it.
void ReleaseWhiteTexture(D3D11::Texture*& holder);

// The same for the transparent black texture.
D3D11::Texture* TakeTransparentTexture();
void ReleaseTransparentTexture(D3D11::Texture*& holder);

} // namespace Tessarine::Fwd
