// Block compression on the GPU: pictures coded into BC1, BC3, HAP Q's scaled
// YCoCg and BC4 blocks, read back and decoded on the CPU, come back close to
// the picture; the blocks the rules fix (flat blocks, the alpha test, a flat
// channel of 1.0) are checked bit for bit. The two-channel QDV coding is
// checked against a CPU coder of the same layout.

#include "../support/gpu/RenderDeviceFixture.h"
#include "../video/BlockImage.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwd/device/EngineRenderDevice.h"
#include "fwd/postfx/QDTCompressionPostProcess.h"
#include "fwd/render/RenderContext.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace TessTest;
namespace D3D11 = Tessarine::D3D11;
namespace Fwd = Tessarine::Fwd;
namespace Gpu = Tessarine::Platform::Gpu;
using Tessarine::Core::Ref;

namespace {

using BlockCompressionGpuTest = RenderDeviceFixtureOf<Fwd::RenderDevice>;

constexpr uint32_t kWidth = 20, kHeight = 12;

Ref<D3D11::Texture> Picture(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    EXPECT_TRUE(texture->Create(width, height, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, rgba.data(), width * 4,
                                Gpu::Format(0), false, Gpu::Format(0)));
    return texture;
}

// A smooth picture whose colour runs along a line from dark orange to light
// blue with x + 2y, as block compression codes well; alpha 1.
std::vector<uint8_t> Gradient(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const double t = double(x + 2 * y) / double(width - 1 + 2 * (height - 1));
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(std::lround(200 - 150 * t));
            p[1] = uint8_t(std::lround(60 + 140 * t));
            p[2] = uint8_t(std::lround(20 + 220 * t));
            p[3] = 255;
        }
    return rgba;
}

// The blocks of a staging texture, block rows packed.
std::vector<uint8_t> Blocks(D3D11::Texture* staging, uint32_t blockBytes)
{
    void* mapped = nullptr;
    uint32_t pitch = 0;
    std::vector<uint8_t> out;
    if (!staging->LockRead(0, &mapped, &pitch, true)) return out;
    const uint32_t rowBytes = staging->GetWidth() / 4 * blockBytes, rows = staging->GetHeight() / 4;
    out.resize(size_t(rowBytes) * rows);
    for (uint32_t r = 0; r < rows; ++r)
        std::memcpy(out.data() + size_t(r) * rowBytes, static_cast<uint8_t*>(mapped) + size_t(r) * pitch, rowBytes);
    staging->Unlock(0);
    return out;
}

Ref<D3D11::Texture> Staging(uint32_t width, uint32_t height, Gpu::Format format)
{
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    EXPECT_TRUE(texture->CreateStaging(width, height, format));
    return texture;
}

TEST_F(BlockCompressionGpuTest, CompressedPicturesDecodeCloseToThePicture)
{
    const std::vector<uint8_t> source = Gradient(kWidth, kHeight);
    Ref<D3D11::Texture> picture = Picture(source, kWidth, kHeight);
    Fwd::DXTCompressionPostProcess compressor;
    Fwd::RenderContext context;
    struct Case {
        const char* name;
        Gpu::Format format;
        BlockFormat decode;
        int tolerance;
    } cases[] = {
        {"DXT1", Gpu::FORMAT_BC1_UNORM, BlockFormat::Bc1, 20},
        {"DXT5", Gpu::FORMAT_BC3_UNORM, BlockFormat::Bc3, 20},
        {"HAP Q", Gpu::FORMAT_BC3_UNORM, BlockFormat::ScaledYCoCgBc3, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<D3D11::Texture> output = Staging(kWidth, kHeight, c.format);
        const bool done = c.decode == BlockFormat::Bc1   ? compressor.CompressDXT1(output, picture, &context, false)
                          : c.decode == BlockFormat::Bc3 ? compressor.CompressDXT5(output, picture, &context)
                                                         : compressor.CompressHapQ(output, picture, &context);
        ASSERT_TRUE(done);
        const std::vector<uint8_t> blocks = Blocks(output, c.format == Gpu::FORMAT_BC1_UNORM ? 8 : 16);
        ASSERT_FALSE(blocks.empty());
        const std::vector<uint8_t> decoded = DecodeBlockImage(blocks.data(), kWidth, kHeight, c.decode);
        int largest = 0;
        double total = 0;
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (i % 4 == 3) {
                EXPECT_EQ(decoded[i], 255) << "alpha at " << i / 4;
                continue;
            }
            const int difference = std::abs(int(decoded[i]) - int(source[i]));
            largest = std::max(largest, difference);
            total += difference;
        }
        EXPECT_LE(largest, c.tolerance);
        EXPECT_LT(total / (kWidth * kHeight * 3), 4.0) << "mean difference";
    }

    // BC4 codes red alone: within half a step of eight between the ends.
    Ref<D3D11::Texture> bc4 = Staging(kWidth, kHeight, Gpu::FORMAT_BC4_UNORM);
    ASSERT_TRUE(compressor.CompressBC4(bc4, picture, &context));
    const std::vector<uint8_t> blocks = Blocks(bc4, 8);
    for (uint32_t b = 0; b < blocks.size() / 8; ++b) {
        int red[16];
        DecodeAlphaBlock(&blocks[b * 8], red);
        const uint32_t bx = b % (kWidth / 4), by = b / (kWidth / 4);
        for (int i = 0; i < 16; ++i) {
            const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
            EXPECT_NEAR(red[i], source[(y * kWidth + x) * 4], 6) << x << ", " << y;
        }
    }
}

TEST_F(BlockCompressionGpuTest, FlatBlocksTheAlphaTestAndWrongOutputs)
{
    // 12 x 4: a grey block, a flat magenta block (dithering leaves 255 at
    // 31 and 0 at 0 away from the dither matrix's 0), then a block of
    // half-transparent colours with one pixel at alpha 0.2.
    std::vector<uint8_t> rgba(12 * 4 * 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 12; ++x) {
            uint8_t* p = &rgba[(y * 12 + x) * 4];
            if (x < 4) {
                p[0] = p[1] = p[2] = 100, p[3] = 255;
            } else if (x < 8) {
                p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
            } else {
                p[0] = uint8_t(x * 20), p[1] = uint8_t(y * 80), p[2] = 200, p[3] = 128;
            }
        }
    rgba[(2 * 12 + 10) * 4 + 3] = 51;
    Ref<D3D11::Texture> picture = Picture(rgba, 12, 4);
    Fwd::DXTCompressionPostProcess compressor;
    Fwd::RenderContext context;
    Ref<D3D11::Texture> output = Staging(12, 4, Gpu::FORMAT_BC1_UNORM);

    ASSERT_TRUE(compressor.CompressDXT1(output, picture, &context, true));
    std::vector<uint8_t> blocks = Blocks(output, 8);
    ASSERT_EQ(blocks.size(), 24u);
    auto endpoint = [&](size_t block, int which) { return blocks[block * 8 + 2 * which] | blocks[block * 8 + 2 * which + 1] << 8; };
    // Flat: equal ends, three-colour mode, decoding to the colour.
    EXPECT_EQ(endpoint(1, 0), 0xF81F);
    EXPECT_EQ(endpoint(1, 1), 0xF81F);
    Rgba colours[16];
    DecodeColourBlock(&blocks[8], false, colours);
    for (const Rgba& c : colours) {
        EXPECT_EQ(c.r, 255);
        EXPECT_EQ(c.g, 0);
        EXPECT_EQ(c.b, 255);
        EXPECT_EQ(c.a, 255);
    }
    // Below the threshold: three-colour mode (colour 0 not above colour 1).
    EXPECT_LE(endpoint(2, 0), endpoint(2, 1));
    // Without the alpha test the varied block may take four colours.
    ASSERT_TRUE(compressor.CompressDXT1(output, picture, &context, false));
    blocks = Blocks(output, 8);
    EXPECT_GT(endpoint(2, 0), endpoint(2, 1));

    // A flat channel of 1.0 is written as the ends 255 and 254, every pixel
    // pointing at 255 so that it decodes as 1.0.
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    Ref<D3D11::Texture> whitePicture = Picture(white, 4, 4);
    Ref<D3D11::Texture> bc4 = Staging(4, 4, Gpu::FORMAT_BC4_UNORM);
    ASSERT_TRUE(compressor.CompressBC4(bc4, whitePicture, &context));
    const std::vector<uint8_t> bc4Blocks = Blocks(bc4, 8);
    ASSERT_EQ(bc4Blocks.size(), 8u);
    EXPECT_EQ(bc4Blocks[0], 255);
    EXPECT_EQ(bc4Blocks[1], 254);
    int values[16];
    DecodeAlphaBlock(bc4Blocks.data(), values);
    for (int v : values) EXPECT_EQ(v, 255);

    // Refused, output untouched: wrong format, wrong size, no source.
    Ref<D3D11::Texture> wrongSize = Staging(8, 4, Gpu::FORMAT_BC1_UNORM);
    EXPECT_FALSE(compressor.CompressDXT1(wrongSize, picture, &context, false));
    EXPECT_FALSE(compressor.CompressDXT5(output, picture, &context));
    EXPECT_FALSE(compressor.CompressDXT1(output, nullptr, &context, false));
    EXPECT_FALSE(compressor.CompressDXT1(output, picture, nullptr, false));
}

// The QDV layout coded on the CPU: corners, then per pixel the two codes.
struct QdtReference {
    uint32_t across = 0, down = 0;
    std::vector<float> corners; // across x down pairs
    std::vector<uint8_t> codes; // one byte per pixel of the grid, block by block

    QdtReference(const std::vector<float>& rg, uint32_t width, uint32_t height)
    {
        Fwd::QDTCompressionPostProcess::GridSize(width, height, across, down);
        auto pixel = [&](int x, int y, int c) {
            return x < 0 || y < 0 || x >= int(width) || y >= int(height) ? 0.0f : rg[(size_t(y) * width + x) * 2 + c];
        };
        corners.assign(size_t(across) * down * 2, 0.0f);
        for (uint32_t by = 0; by < down; ++by)
            for (uint32_t bx = 0; bx < across; ++bx) {
                const int ox = int(bx) * 8, oy = int(by) * 8;
                float r = pixel(ox, oy, 0), g = pixel(ox, oy, 1);
                if (r < 0.001f && g < 0.001f) {
                    float nearest = 1e30f;
                    r = g = 0.0f;
                    for (int dy = -7; dy <= 7; ++dy)
                        for (int dx = -7; dx <= 7; ++dx) {
                            const float d = std::sqrt(float(dx * dx + dy * dy));
                            const float cr = pixel(ox + dx, oy + dy, 0), cg = pixel(ox + dx, oy + dy, 1);
                            if ((cr > 0.001f || cg > 0.001f) && d < nearest) nearest = d, r = cr, g = cg;
                        }
                }
                corners[(by * across + bx) * 2] = r;
                corners[(by * across + bx) * 2 + 1] = g;
            }
        Code(rg, width, height);
    }
    // The codes against the corners held.
    void Code(const std::vector<float>& rg, uint32_t width, uint32_t height)
    {
        auto pixel = [&](int x, int y, int c) {
            return x < 0 || y < 0 || x >= int(width) || y >= int(height) ? 0.0f : rg[(size_t(y) * width + x) * 2 + c];
        };
        codes.assign(size_t(across) * down * 64, 0);
        for (uint32_t by = 0; by < down; ++by)
            for (uint32_t bx = 0; bx < across; ++bx)
                for (int k = 0; k < 64; ++k) {
                    uint8_t byte = 0;
                    for (int c = 0; c < 2; ++c) {
                        float p, range;
                        Predict(bx, by, k % 8, k / 8, c, p, range);
                        const float s = range > 0 ? 1.0f / range : 0.0f;
                        const float v = pixel(int(bx) * 8 + k % 8, int(by) * 8 + k / 8, c);
                        const int n = int(16.0f * std::min(std::max((v - p) * s * 0.5f + 0.5f, 0.0f), 0.999f));
                        byte |= uint8_t(n << (4 * c));
                    }
                    codes[(by * across + bx) * 64 + k] = byte;
                }
    }
    float Corner(uint32_t bx, uint32_t by, int c) const
    {
        return bx >= across || by >= down ? 0.0f : corners[(by * across + bx) * 2 + c];
    }
    void Predict(uint32_t bx, uint32_t by, int lx, int ly, int c, float& p, float& range) const
    {
        const float c00 = Corner(bx, by, c), c10 = Corner(bx + 1, by, c), c01 = Corner(bx, by + 1, c),
                    c11 = Corner(bx + 1, by + 1, c);
        const float fx = lx / 8.0f, fy = ly / 8.0f;
        const float top = c00 + (c10 - c00) * fx, bottom = c01 + (c11 - c01) * fx;
        p = top + (bottom - top) * fy;
        range = std::max({c00, c10, c01, c11}) - std::min({c00, c10, c01, c11});
    }
};

float HalfToFloat(uint16_t h)
{
    const int exponent = (h >> 10) & 31, mantissa = h & 1023;
    const float value = exponent == 0 ? mantissa / 1024.0f * std::ldexp(1.0f, -14)
                                      : (1.0f + mantissa / 1024.0f) * std::ldexp(1.0f, exponent - 15);
    return (h & 0x8000) ? -value : value;
}

TEST_F(BlockCompressionGpuTest, TwoChannelBlocksMatchTheirCpuCoding)
{
    // 20 x 12 (a grid of 4 x 2 blocks): a smooth field with an empty band
    // whose corners borrow the nearest data, and one sharp pixel.
    constexpr uint32_t width = 20, height = 12;
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0);
    std::vector<float> rg(size_t(width) * height * 2, 0.0f);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(y * width + x) * 4];
            if (x >= 3) {
                p[0] = uint8_t(40 + x * 9);
                p[1] = uint8_t(200 - y * 11);
            }
            if (x == 13 && y == 5) p[0] = 250;
            p[3] = 255;
            rg[(y * width + x) * 2] = p[0] / 255.0f;
            rg[(y * width + x) * 2 + 1] = p[1] / 255.0f;
        }
    Ref<D3D11::Texture> picture = Picture(rgba, width, height);
    Fwd::QDTCompressionPostProcess compressor;
    Fwd::RenderContext context;
    Ref<D3D11::Texture> corners;
    Ref<D3D11::StructuredBuffer> blocks;
    ASSERT_TRUE(compressor.CompressToStaging(corners, blocks, picture, &context));
    QdtReference want(rg, width, height);
    ASSERT_EQ(corners->GetWidth(), want.across);
    ASSERT_EQ(corners->GetHeight(), want.down);
    ASSERT_EQ(blocks->GetElementCount(), want.across * want.down);
    ASSERT_EQ(blocks->GetElementSize(), 64u);

    void* mapped = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(corners->LockRead(0, &mapped, &pitch, true));
    for (uint32_t by = 0; by < want.down; ++by)
        for (uint32_t bx = 0; bx < want.across; ++bx)
            for (int c = 0; c < 2; ++c) {
                uint16_t half;
                std::memcpy(&half, static_cast<uint8_t*>(mapped) + by * pitch + bx * 4 + c * 2, 2);
                EXPECT_NEAR(HalfToFloat(half), want.Corner(bx, by, c), 0.002f) << bx << ", " << by << ", " << c;
                want.corners[(by * want.across + bx) * 2 + c] = HalfToFloat(half);
            }
    corners->Unlock(0);
    // The codes of the corners as stored, in half floats.
    want.Code(rg, width, height);
    const auto* codes = static_cast<const uint8_t*>(blocks->LockRead(true));
    ASSERT_NE(codes, nullptr);
    // Codes may differ by one where float rounding puts a value on the
    // other side of a step: a pixel or two at most.
    int off = 0;
    for (size_t i = 0; i < want.codes.size(); ++i)
        for (int c = 0; c < 2; ++c) {
            const int got = (codes[i] >> (4 * c)) & 15, expected = (want.codes[i] >> (4 * c)) & 15;
            EXPECT_LE(std::abs(got - expected), 1) << "pixel " << i << " channel " << c;
            off += got != expected;
        }
    blocks->Unlock();
    EXPECT_LE(off, 2);
    // The slots are kept for the next frame.
    D3D11::Texture* kept = corners;
    ASSERT_TRUE(compressor.CompressToStaging(corners, blocks, picture, &context));
    EXPECT_EQ(static_cast<D3D11::Texture*>(corners), kept);
}

} // namespace
