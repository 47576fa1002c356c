/*
 * Computes lookup tables for shader noise on the CPU and keeps one copy of each texture for the
 * whole process. Constructing a record takes a reference on each shared texture, building those
 * that do not exist yet, and destroying it gives them back; the last holder's release clears the
 * global so that a later record builds afresh. The texel functions depend only on fixed tables and
 * an integer hash, so each rebuild gives the same contents. Bind and Unbind go through one
 * routine, which sets or clears the same shader variables.
 */
#include "fwd/familybase/NoiseTextures.h"

#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/render/BaseShader.h"

#include <vector>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

// Improved noise's reference permutation of 0..255.
const uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Improved noise's sixteen gradient directions.
const int8_t kGradients3[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                   {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1},
                                   {1, 1, 0}, {0, -1, 1}, {-1, 1, 0}, {0, -1, -1}};

// One row becomes one texel in Gradient4DTexels. Components stay within -1 to 1, the range
// EncodeComponent can store.
const int8_t kGradients4[32][4] = {
    {0, -1, -1, -1}, {0, -1, -1, 1}, {0, -1, 1, -1}, {0, -1, 1, 1}, {0, 1, -1, -1}, {0, 1, -1, 1}, {0, 1, 1, -1},
    {0, 1, 1, 1},    {-1, -1, 0, -1}, {-1, 1, 0, -1}, {1, -1, 0, -1}, {1, 1, 0, -1}, {-1, -1, 0, 1}, {-1, 1, 0, 1},
    {1, -1, 0, 1},   {1, 1, 0, 1},   {-1, 0, -1, -1}, {1, 0, -1, -1}, {-1, 0, -1, 1}, {1, 0, -1, 1}, {-1, 0, 1, -1},
    {1, 0, 1, -1},   {-1, 0, 1, 1},  {1, 0, 1, 1},   {0, -1, -1, 0}, {0, -1, -1, 0}, {0, -1, 1, 0}, {0, -1, 1, 0},
    {0, 1, -1, 0},   {0, 1, -1, 0},  {0, 1, 1, 0},   {0, 1, 1, 0}};

// Maps -1 to 0 and 1 to 255. Zero gives 127.5, which the cast cuts to 127, so a shader that
// expands the byte back to -1..1 reads about -0.004 instead of an exact 0.
uint8_t EncodeComponent(int v) { return uint8_t((float(v) * 0.5f + 0.5f) * 255.0f); }

// The process-wide textures; each lives while a record holds it.
D3D11::Texture* g_permutation = nullptr;
D3D11::Texture* g_permutation2D = nullptr;
D3D11::Texture* g_permutedGradients = nullptr;
D3D11::Texture* g_gradients4D = nullptr;
D3D11::Texture* g_hashNoise = nullptr;
D3D11::VolumeTexture* g_noise3D = nullptr;

// The global with one more reference, built from its texels on first use.
D3D11::Texture* Share(D3D11::Texture*& global, uint32_t width, uint32_t height, void (*fill)(uint8_t*))
{
    if (global) {
        global->AddRef();
        return global;
    }
    std::vector<uint8_t> texels(size_t(width) * height * 4);
    fill(texels.data());
    auto* texture = new D3D11::Texture();
    texture->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), width * 4,
                    Gpu::FORMAT_UNKNOWN, false, Gpu::FORMAT_UNKNOWN);
    // AddRef is called for later holders but not on this path, so the global pointer does not
    // count as a holder and cannot keep the texture alive by itself.
    global = texture;
    return texture;
}

// Drops one record's reference. The global is cleared only when the count reaches zero; left set,
// it would make the next record call AddRef on a destroyed object. The member is nulled too, so a
// second call does nothing.
template <class T>
void GiveBack(T*& member, T*& global)
{
    if (!member) return;
    const bool shared = global == member;
    if (member->Release() == 0 && shared) global = nullptr;
    member = nullptr;
}

} // namespace

// Mixes an index into 32 bits with unsigned arithmetic that wraps at 2^32, so results are the same
// on each run. The second step XORs the value with itself rotated left by 6 bits. An index of
// 0xBC602F makes the first product 0, and the result stays 0.
uint32_t NoiseTextures::Hash(uint32_t i)
{
    uint32_t h = (i ^ 0xBC602Fu) * 0x9E3779B9u;
    h ^= (h << 6) | (h >> 26);
    h *= 0x9E3779B9u;
    return h + ((h >> 12) ^ (h << 5));
}

// The mask wraps the index, so callers may pass sums beyond the table: 256 reads entry 0 again.
uint8_t NoiseTextures::Permutation(uint32_t i) { return kPermutation[i & 255u]; }

void NoiseTextures::PermutationTexels(uint8_t* rgba)
{
    for (uint32_t x = 0; x < kSize2D; ++x)
        for (int c = 0; c < 4; ++c) rgba[4 * x + c] = Permutation(x);
}

void NoiseTextures::Permutation2DTexels(uint8_t* rgba)
{
    for (uint32_t y = 0; y < kSize2D; ++y)
        for (uint32_t x = 0; x < kSize2D; ++x) {
            // Does the first two lookups of improved noise ahead of time. a belongs to the cell's
            // corner at x and b to the one at x + 1, each moved on by y. The four channels then
            // hold the hashes for corners (x, y), (x, y + 1), (x + 1, y) and (x + 1, y + 1), so
            // one fetch replaces a chain of dependent ones. The sums can pass 255, which
            // Permutation wraps.
            const uint32_t a = Permutation(x) + y, b = Permutation(x + 1) + y;
            uint8_t* t = rgba + 4 * (y * kSize2D + x);
            t[0] = Permutation(a);
            t[1] = Permutation(a + 1);
            t[2] = Permutation(b);
            t[3] = Permutation(b + 1);
        }
}

void NoiseTextures::PermutedGradientTexels(uint8_t* rgba)
{
    for (uint32_t x = 0; x < kSize2D; ++x) {
        // The permutation is applied here, so a shader gets the gradient of a hashed index in one
        // fetch. The remainder keeps the row within the table's 16.
        const int8_t* g = kGradients3[Permutation(x) % 16];
        for (int c = 0; c < 3; ++c) rgba[4 * x + c] = EncodeComponent(g[c]);
        rgba[4 * x + 3] = 255;
    }
}

void NoiseTextures::Gradient4DTexels(uint8_t* rgba)
{
    // kGradients4D must not exceed the 32 rows of kGradients4, or the loop reads past the table.
    for (uint32_t i = 0; i < kGradients4D; ++i)
        for (int c = 0; c < 4; ++c) rgba[4 * i + c] = EncodeComponent(kGradients4[i][c]);
}

void NoiseTextures::HashNoiseTexels(uint8_t* rgba)
{
    auto red = [](uint32_t x, uint32_t y) { return uint8_t(Hash(kSize2D * y + x) % 256u); };
    for (uint32_t y = 0; y < kSize2D; ++y)
        for (uint32_t x = 0; x < kSize2D; ++x) {
            uint8_t* t = rgba + 4 * (y * kSize2D + x);
            t[0] = red(x, y);
            // Green repeats the red value found 37 texels further in x and 17 in y, wrapped at the
            // edges so that the relation also holds across the border. A lookup that shifts by
            // (37, 17) for each z layer therefore gets two neighbouring layers from one fetch.
            t[1] = red((x + 37) % kSize2D, (y + 17) % kSize2D);
            t[2] = 0;
            t[3] = 0;
        }
}

void NoiseTextures::Noise3DTexels(float* rgba)
{
    const uint32_t count = kVolumeSize * kVolumeSize * kVolumeSize;
    // Each channel hashes its own number: texel 0 uses 1 to 4, texel 1 uses 5 to 8. Scaling by
    // 2^-32 brings the hash to 0..1, with 1 itself possible because the largest hashes round up to
    // 2^32 as floats.
    for (uint32_t k = 0; k < count; ++k)
        for (uint32_t c = 0; c < 4; ++c) rgba[4 * k + c] = float(Hash(4 * k + c + 1)) * (1.0f / 4294967296.0f);
}

NoiseTextures::NoiseTextures()
{
    m_permutation = Share(g_permutation, kSize2D, 1, PermutationTexels);
    m_permutation2D = Share(g_permutation2D, kSize2D, kSize2D, Permutation2DTexels);
    m_permutedGradients = Share(g_permutedGradients, kSize2D, 1, PermutedGradientTexels);
    m_gradients4D = Share(g_gradients4D, kGradients4D, 1, Gradient4DTexels);
    // The volume follows the same sharing rule as Share, written out here because its type and its
    // float texels do not fit that helper.
    if (g_noise3D) {
        g_noise3D->AddRef();
    } else {
        std::vector<float> texels(size_t(kVolumeSize) * kVolumeSize * kVolumeSize * 4);
        Noise3DTexels(texels.data());
        g_noise3D = new D3D11::VolumeTexture();
        // A row takes 16 bytes per texel, four 32-bit floats.
        g_noise3D->Create(kVolumeSize, kVolumeSize, kVolumeSize, 1, Gpu::FORMAT_R32G32B32A32_TYPELESS, 0,
                          texels.data(), kVolumeSize * 16, Gpu::FORMAT_R32G32B32A32_FLOAT, false);
    }
    m_noise3D = g_noise3D;
    m_hashNoise = Share(g_hashNoise, kSize2D, kSize2D, HashNoiseTexels);
}

// Each member is paired with the global it came from; a mismatched pair would leave that global
// pointing at a destroyed texture once the last record goes.
NoiseTextures::~NoiseTextures()
{
    GiveBack(m_permutation, g_permutation);
    GiveBack(m_permutation2D, g_permutation2D);
    GiveBack(m_permutedGradients, g_permutedGradients);
    GiveBack(m_gradients4D, g_gradients4D);
    GiveBack(m_hashNoise, g_hashNoise);
    GiveBack(m_noise3D, g_noise3D);
}

void NoiseTextures::Bind(BaseShader* shader) const { BindAll(shader, this); }

void NoiseTextures::Unbind(BaseShader* shader) { BindAll(shader, nullptr); }

// A null record clears the variables. A texture added here is bound and unbound alike, with no
// second list to keep in step.
void NoiseTextures::BindAll(BaseShader* shader, const NoiseTextures* textures)
{
    if (!shader) return;
    shader->SetTexture("PERMTEXTURE", textures ? textures->m_permutation : nullptr);
    shader->SetTexture("PERMTEXTURE2D", textures ? textures->m_permutation2D : nullptr);
    shader->SetTexture("PERMGRADTEXTURE", textures ? textures->m_permutedGradients : nullptr);
    shader->SetTexture("GRADTEXTURE4D", textures ? textures->m_gradients4D : nullptr);
    shader->SetTexture("HASHNOISETEXTURE", textures ? textures->m_hashNoise : nullptr);
    // The volume is set through its parameter, looked up by semantic, and is skipped for shaders
    // that do not declare it.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NOISE3DTEXTURE"))
        p->SetVolumeTexture(textures ? textures->m_noise3D : nullptr);
}

} // namespace Tessarine::Fwd
