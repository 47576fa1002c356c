#pragma once
// The six lookup textures that procedural-noise shaders read (improved
// Perlin noise in 3D and 4D, value noise from a hash texture or a small
// random volume), shared by every node that embeds this record: making a
// record takes a reference on each process-wide texture (building the ones
// that do not exist), destroying it gives them back; the last holder's
// release frees a texture, and the next record builds it again with the
// same texels. Bind sets them on an effect by semantic. Main thread only.
//
// Texels (R8G8B8A8_UNORM bytes R, G, B, A; P the reference permutation of
// improved noise, indexed modulo 256; e(v) = (v × 0.5 + 0.5) × 255
// truncated; H the hash below):
//   PERMTEXTURE       256 × 1    (P[x], P[x], P[x], P[x])
//   PERMTEXTURE2D     256 × 256  A = P[x] + y, B = P[x + 1] + y:
//                                (P[A], P[A + 1], P[B], P[B + 1])
//   PERMGRADTEXTURE   256 × 1    e(G3[P[x] mod 16]), 255
//   GRADTEXTURE4D     32 × 1     e of the 32 four-dimensional directions
//   HASHNOISETEXTURE  256 × 256  R = H(256y + x) mod 256,
//                                G = R of ((x + 37) mod 256, (y + 17) mod 256)
//   NOISE3DTEXTURE    8 × 8 × 8  float4, texel k = x + 8y + 64z:
//                                H(4k + 1 .. 4k + 4) × 2^-32

#include <cstdint>

namespace Tessarine::D3D11 {
class Texture;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;

class NoiseTextures {
public:
    static constexpr uint32_t kSize2D = 256;
    static constexpr uint32_t kGradients4D = 32;
    static constexpr uint32_t kVolumeSize = 8;

    NoiseTextures();
    ~NoiseTextures();
    NoiseTextures(const NoiseTextures&) = delete;
    NoiseTextures& operator=(const NoiseTextures&) = delete;

    // Sets each texture on the variable of its semantic; semantics the
    // effect lacks are skipped.
    void Bind(BaseShader* shader) const;
    // Clears those variables, so that the effect keeps no view of a
    // texture that may go before it.
    static void Unbind(BaseShader* shader);

    // The texel generators (RGBA bytes, rows packed; the volume as floats).
    static uint32_t Hash(uint32_t i);
    static uint8_t Permutation(uint32_t i);
    static void PermutationTexels(uint8_t* rgba);        // 256 texels
    static void Permutation2DTexels(uint8_t* rgba);      // 256 × 256 texels
    static void PermutedGradientTexels(uint8_t* rgba);   // 256 texels
    static void Gradient4DTexels(uint8_t* rgba);         // 32 texels
    static void HashNoiseTexels(uint8_t* rgba);          // 256 × 256 texels
    static void Noise3DTexels(float* rgba);              // 8 × 8 × 8 texels

    D3D11::Texture* m_permutation = nullptr;
    D3D11::Texture* m_permutation2D = nullptr;
    D3D11::Texture* m_permutedGradients = nullptr;
    D3D11::Texture* m_gradients4D = nullptr;
    D3D11::Texture* m_hashNoise = nullptr;
    D3D11::VolumeTexture* m_noise3D = nullptr;

private:
    static void BindAll(BaseShader* shader, const NoiseTextures* textures);
};

} // namespace Tessarine::Fwd
