#pragma once
// The name of the object loader's default colour texture (one opaque white
// texel, objects/ObjectLoaderHandler), by which the shaders know it.

namespace Tessarine::Fwd {

inline constexpr const char kObjectDefaultTextureName[] = "_generated_default_texture_";

} // namespace Tessarine::Fwd
