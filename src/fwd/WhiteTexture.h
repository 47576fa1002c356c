#pragma once
// The 1 x 1 opaque white texture (B8G8R8A8_UNORM, every channel 255) that
// nodes bind where they have no picture: a mask that passes everything, a
// colour that changes nothing. Classes share one through TakeShared.

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

// A new texture holding one reference, or null when the device cannot
// make it.
D3D11::Texture* MakeWhiteTexture();

} // namespace Tessarine::Fwd
