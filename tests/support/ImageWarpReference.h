#pragma once
// CPU references of the image warps: images of float RGBA texels (rows top
// first), sampled as the GPU's linear filter does (texel centres at
// (i + 0.5) / size, clamped or wrapped addressing), the falloff and mask
// factors every warp shares, the common post-process blend, and a remap
// of a whole image through a displacement map, done here or by OpenCV's
// cv2.remap (python3-opencv) as a peer.
//
// A map gives, for each output texel centre (u, v), the texture
// coordinate (u', v') the warp reads from.
#include "support/Shell.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace TessTest::WarpReference {

using Texel = std::array<float, 4>;

struct Image {
    int width = 0, height = 0;
    std::vector<Texel> texels;

    const Texel& At(int x, int y) const { return texels[size_t(y * width + x)]; }
};

enum class Address { Clamp, Wrap };

// A map from output coordinates to source coordinates.
using UvMap = std::function<std::array<float, 2>(float u, float v)>;

template <class Fill>
Image MakeImage(int width, int height, Fill fill)
{
    Image image{width, height, std::vector<Texel>(size_t(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.texels[size_t(y * width + x)] = fill(x, y);
    return image;
}

// A smooth picture whose neighbours differ little, also across the
// borders (it repeats), so that sampling errors stay small whatever the
// addressing; alpha 1.
inline Image SmoothPicture(int width, int height)
{
    constexpr float kTurn = 6.2831853f;
    return MakeImage(width, height, [&](int x, int y) {
        const float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
        return Texel{0.5f + 0.4f * std::sin(kTurn * u), 0.5f + 0.4f * std::cos(kTurn * v),
                     0.5f + 0.3f * std::sin(kTurn * (u + v)), 1.0f};
    });
}

inline int AddressIndex(int i, int size, Address address)
{
    if (address == Address::Clamp) return std::clamp(i, 0, size - 1);
    return ((i % size) + size) % size;
}

// The image read bilinearly at texture coordinate (u, v).
inline Texel Sample(const Image& image, float u, float v, Address address)
{
    const float x = u * float(image.width) - 0.5f, y = v * float(image.height) - 0.5f;
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float fx = x - x0, fy = y - y0;
    const int ix = int(x0), iy = int(y0);
    Texel out{};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const float w = (i ? fx : 1.0f - fx) * (j ? fy : 1.0f - fy);
            const Texel& t =
                    image.At(AddressIndex(ix + i, image.width, address), AddressIndex(iy + j, image.height, address));
            for (size_t c = 0; c < 4; ++c) out[c] += w * t[c];
        }
    return out;
}

// The falloff of a point at distance r from the falloff centre: 1 at the
// centre falling to 0 at |range|, inverted for a negative range; 0 for a
// range of 0.
inline float Falloff(float r, float range)
{
    const float magnitude = std::fabs(range);
    const float f = magnitude > 0.0f ? std::max(0.0f, 1.0f - r / magnitude) : 0.0f;
    return range < 0.0f ? 1.0f - f : f;
}

// The mask factor: 1 without a mask, else its red value.
inline float MaskFactor(bool hasMask, float red) { return hasMask ? red : 1.0f; }

// One channel of the common post-process blend (modes 0 to 9).
inline float BlendChannel(float i, float r, float b, int mode)
{
    switch (mode) {
    case 0:
        return b * r;
    case 1:
    case 9:
        return i + b * (r - i);
    case 2:
        return i + b * r;
    case 3:
        return i - b * r;
    case 4:
        return i + b * (r * i - i);
    case 5:
        return i + b * (std::max(i, r) - i);
    case 6:
        return i + b * (std::min(i, r) - i);
    case 7:
        return i - b * r * (1.0f - i);
    case 8:
        return i + b * r * i;
    default:
        return r;
    }
}

// Input i and result r by the colour and alpha modes with weight b,
// clamped below at 0.
inline Texel Blend(const Texel& i, const Texel& r, float b, int colourMode = 1, int alphaMode = 0)
{
    Texel out{};
    for (size_t c = 0; c < 4; ++c)
        out[c] = std::max(0.0f, BlendChannel(i[c], r[c], b, c == 3 ? alphaMode : colourMode));
    return out;
}

// A row-vector point (x, y, z, w) times a row-major 4 x 4 matrix.
inline std::array<float, 4> TransformPoint(const float m[16], float x, float y, float z, float w = 1.0f)
{
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c) out[size_t(c)] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
    return out;
}

// The image remapped here: every output texel reads the source at the
// map's coordinate.
inline Image Remap(const Image& source, const UvMap& map, Address address)
{
    return MakeImage(source.width, source.height, [&](int x, int y) {
        const std::array<float, 2> uv =
                map((float(x) + 0.5f) / float(source.width), (float(y) + 0.5f) / float(source.height));
        return Sample(source, uv[0], uv[1], address);
    });
}

// The image remapped by OpenCV (linear; replicated border for Clamp,
// wrapped for Wrap) through the map in pixel units, in the folder given
// (which the caller owns). Empty when the peer failed; message gets its
// output.
inline Image RemapByPeer(const Image& source, const UvMap& map, Address address, const std::string& folder,
                         std::string* message = nullptr)
{
    const size_t count = source.texels.size();
    std::vector<float> mapX(count), mapY(count);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::array<float, 2> uv =
                    map((float(x) + 0.5f) / float(source.width), (float(y) + 0.5f) / float(source.height));
            mapX[size_t(y * source.width + x)] = uv[0] * float(source.width) - 0.5f;
            mapY[size_t(y * source.width + x)] = uv[1] * float(source.height) - 0.5f;
        }
    auto write = [&](const char* name, const void* data, size_t bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary)
                .write(static_cast<const char*>(data), std::streamsize(bytes));
    };
    write("warp-source.f32", source.texels.data(), count * sizeof(Texel));
    write("warp-map-x.f32", mapX.data(), count * sizeof(float));
    write("warp-map-y.f32", mapY.data(), count * sizeof(float));
    const std::string output =
            ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/image_warp_remap.py "
                        + ShellQuote(folder) + " " + std::to_string(source.width) + " " + std::to_string(source.height)
                        + " " + (address == Address::Wrap ? "wrap" : "replicate") + " 2>&1");
    if (message) *message = output;
    std::ifstream in(folder + "/warp-result.f32", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove((folder + "/warp-result.f32").c_str());
    if (bytes.size() != count * sizeof(Texel)) return {};
    Image result{source.width, source.height, std::vector<Texel>(count)};
    std::memcpy(result.texels.data(), bytes.data(), bytes.size());
    return result;
}

// The largest difference over all channels of two images of one size
// (infinity when the sizes differ).
inline float MaxDifference(const std::vector<Texel>& a, const std::vector<Texel>& b, int channels = 4)
{
    if (a.size() != b.size()) return INFINITY;
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t c = 0; c < size_t(channels); ++c) worst = std::max(worst, std::fabs(a[i][c] - b[i][c]));
    return worst;
}

// A volume of float RGBA texels (x fastest, then rows, then slices).
struct Volume {
    int width = 0, height = 0, depth = 0;
    std::vector<Texel> texels;

    const Texel& At(int x, int y, int z) const { return texels[size_t((z * height + y) * width + x)]; }
};

// The volume read trilinearly at (u, v, w).
inline Texel Sample3D(const Volume& volume, float u, float v, float w, Address address)
{
    const float p[3] = {u * float(volume.width) - 0.5f, v * float(volume.height) - 0.5f,
                        w * float(volume.depth) - 0.5f};
    const int sizes[3] = {volume.width, volume.height, volume.depth};
    int base[3];
    float frac[3];
    for (int k = 0; k < 3; ++k) {
        const float f = std::floor(p[k]);
        base[k] = int(f);
        frac[k] = p[k] - f;
    }
    Texel out{};
    for (int corner = 0; corner < 8; ++corner) {
        float weight = 1.0f;
        int index[3];
        for (int k = 0; k < 3; ++k) {
            const int bit = (corner >> k) & 1;
            weight *= bit ? frac[k] : 1.0f - frac[k];
            index[k] = AddressIndex(base[k] + bit, sizes[k], address);
        }
        const Texel& t = volume.At(index[0], index[1], index[2]);
        for (size_t c = 0; c < 4; ++c) out[c] += weight * t[c];
    }
    return out;
}

} // namespace TessTest::WarpReference
