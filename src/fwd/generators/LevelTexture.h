#pragma once
// The dynamic textures of single-channel floats that the level followers
// write their outputs into every frame (the sound and MIDI texture
// generators' band rows, the spectrum lookup of the FFT effector and
// deformer).

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd::LevelTexture {

// A texture of width x height holding values (rows of width floats); null
// without a device, or when it cannot be made (logged from source and
// condition as "unable to create the <what>").
D3D11::Texture* Create(uint32_t width, uint32_t height, const float* values, const char* source,
                       const char* condition, const char* what);

// Writes rows of width values into the texture at the pitch its lock
// gives. False, with the contents as they were, when the lock fails.
bool Write(D3D11::Texture& texture, const float* values, uint32_t width, uint32_t height);

} // namespace Tessarine::Fwd::LevelTexture
