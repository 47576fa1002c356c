// Mip-map generation on the GPU against a box filter on the CPU: every level
// of float and 8-bit textures of odd sizes, levels one texel wide, the level
// counts, and the sources that are refused.
#include "TextureTestSupport.h"

#include "d3d11/GenerateMipMaps.h"
#include "d3d11/Texture.h"

#include <cmath>
#include <random>

using namespace TessTest;
using Tessarine::D3D11::GenerateMipMaps;
using Tessarine::D3D11::Texture;

namespace {

// One level of RGBA floats, rows packed.
struct Level {
    uint32_t width = 0, height = 0;
    std::vector<float> texels;
    // With a width of 4, channel 3 of texel (1, 2) is at (2 x 4 + 1) x 4 + 3 = 39. Coordinates are
    // not checked, so callers must clamp them first, as BoxFilter does.
    float At(uint32_t x, uint32_t y, uint32_t c) const { return texels[(size_t(y) * width + x) * 4 + c]; }
};

// The level below, as the GPU filter makes it: texel (x, y) averages the
// 2 × 2 block at floor(x × w / w'), floor(y × h / h'), edges repeated.
Level BoxFilter(const Level& above)
{
    Level below;
    // Halves and rounds down, so 9 gives 4, but a size of 1 stays 1: an 8 x 64 texture ends at 1 x
    // 4.
    below.width = GenerateMipMaps::NextLevelSize(above.width);
    below.height = GenerateMipMaps::NextLevelSize(above.height);
    for (uint32_t y = 0; y < below.height; ++y)
        for (uint32_t x = 0; x < below.width; ++x) {
            // From 37 to 18 texels, x = 17 gives 34.9 and so starts at column 34; column 36 is not
            // used by any block. The division comes first and in single precision, because another
            // order could round differently near a whole number and make floor pick the
            // neighbouring texel.
            const uint32_t px = uint32_t(std::floor(float(x) / float(below.width) * float(above.width)));
            const uint32_t py = uint32_t(std::floor(float(y) / float(below.height) * float(above.height)));
            for (uint32_t c = 0; c < 4; ++c) {
                float sum = 0;
                // On a level one texel wide the clamp reads the same column twice. There are still
                // four samples, so a quarter of the sum remains the average.
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx)
                        sum += above.At(std::min(px + dx, above.width - 1), std::min(py + dy, above.height - 1), c);
                // Channels innermost, then x, then y: the order that At expects.
                below.texels.push_back(sum * 0.25f);
            }
        }
    return below;
}

Level RandomLevel(uint32_t width, uint32_t height, uint32_t seed)
{
    // A fixed seed for each size, so the same texture is tested on every run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0, 1);
    Level level{width, height, {}};
    for (uint32_t i = 0; i < width * height * 4; ++i) level.texels.push_back(value(random));
    return level;
}

class GenerateMipMapsGpuTest : public TextureGpuFixture {
protected:
    void SetUp() override
    {
        TextureGpuFixture::SetUp();
        // Made per test after the base fixture is up and released before it goes down.
        m_generator = new GenerateMipMaps();
    }
    void TearDown() override
    {
        if (m_generator) m_generator->Release();
        TextureGpuFixture::TearDown();
    }

    // The caller takes over the returned reference; the tests hand it to a Ref.
    Texture* FloatTexture(const Level& level)
    {
        auto* texture = new Texture();
        // Sixteen bytes a texel, four floats, so a row of the 37-wide case is 592 bytes.
        EXPECT_TRUE(texture->Create(level.width, level.height, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false,
                                    level.texels.data(), level.width * 16, Gpu::FORMAT_UNKNOWN, false,
                                    Gpu::FORMAT_UNKNOWN));
        return texture;
    }

    GenerateMipMaps* m_generator = nullptr;
};

TEST_F(GenerateMipMapsGpuTest, EveryLevelIsTheBoxFilterOfTheLevelAbove)
{
    struct Case {
        uint32_t width, height, levels;
    };
    // Halving goes on while the larger side is above 4. So 33 x 9 passes through 16 x 4 and 8 x 2
    // and stops at 4 x 1, four levels.
    const Case cases[] = {
        {37, 20, 4},  // odd sizes: 37 × 20, 18 × 10, 9 × 5, 4 × 2
        {8, 64, 5},   // 8 × 64 down to 1 × 4: two levels read from one texel wide
        {64, 64, 5},  // 64 down to 4
        {33, 9, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Level expected = RandomLevel(c.width, c.height, c.width * 131 + c.height);
        Ref<Texture> source(FloatTexture(expected));
        // The cap of 16 is above every count in the table, so the size alone decides how many
        // levels there are.
        Ref<Texture> chain(m_generator->CreateMipMappedTexture(source.Get(), 16));
        ASSERT_NE(chain.Get(), nullptr);
        ASSERT_EQ(chain->GetDesc().MipLevels, c.levels);
        EXPECT_EQ(chain->GetFormat(), Gpu::FORMAT_R32G32B32A32_FLOAT);
        for (uint32_t level = 0; level < c.levels; ++level) {
            // Level 0 is compared with the source itself. Each later level is filtered from the
            // CPU's own previous level, not from what the GPU returned, so a GPU error would carry
            // on down the chain.
            if (level > 0) expected = BoxFilter(expected);
            const std::vector<uint8_t> bytes = Read(chain->GetTexture(), level);
            // Four bytes a float. A wrong size stops the test here, before the loop reads past the
            // end of the bytes.
            ASSERT_EQ(bytes.size(), expected.texels.size() * 4) << "level " << level;
            const float* got = reinterpret_cast<const float*>(bytes.data());
            float worst = 0;
            for (size_t i = 0; i < expected.texels.size(); ++i)
                worst = std::max(worst, std::fabs(got[i] - expected.texels[i]));
            EXPECT_LT(worst, 1e-5f) << "level " << level << " (" << expected.width << " x " << expected.height << ")";
        }
    }
}

TEST_F(GenerateMipMapsGpuTest, EightBitLevelsRoundLikeTheCpuFilter)
{
    Level expected = RandomLevel(40, 24, 7);
    std::vector<uint8_t> bytes;
    for (float& v : expected.texels) {
        // The expected level keeps what the texture can store, not the random value: 0.5 becomes
        // 127.5, rounds to 128 and is kept as 128/255, about 0.502.
        bytes.push_back(uint8_t(std::lround(v * 255)));
        v = float(bytes.back()) / 255.0f;
    }
    Ref<Texture> source(new Texture());
    ASSERT_TRUE(source->Create(40, 24, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, bytes.data(), 160, Gpu::FORMAT_UNKNOWN,
                               false, Gpu::FORMAT_UNKNOWN));
    Ref<Texture> chain(m_generator->CreateMipMappedTexture(source.Get(), 16));
    ASSERT_NE(chain.Get(), nullptr);
    // The sizes are 40 x 24, 20 x 12, 10 x 6, 5 x 3 and 2 x 1; 5 is still above 4, so one more
    // level follows it.
    ASSERT_EQ(chain->GetDesc().MipLevels, 5u); // 40 × 24 down to 2 × 1
    // Each level is filtered from the stored 8-bit level above.
    for (uint32_t level = 1; level < 5; ++level) {
        expected = BoxFilter(expected);
        const std::vector<uint8_t> got = Read(chain->GetTexture(), level);
        ASSERT_EQ(got.size(), expected.texels.size());
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::abs(int(got[i]) - int(std::lround(expected.texels[i] * 255))));
            // Carries the GPU's own bytes to the next level, so a difference of one step here does
            // not add to the next comparison.
            expected.texels[i] = float(got[i]) / 255.0f;
        }
        // One step is allowed, because an average that falls near a half may round either way.
        EXPECT_LE(worst, 1) << "level " << level;
    }
}

TEST_F(GenerateMipMapsGpuTest, LevelCounts)
{
    // From 1024 down to 4 takes eight halvings, plus level 0.
    EXPECT_EQ(GenerateMipMaps::LevelCount(1024, 1024, 16), 9u);
    EXPECT_EQ(GenerateMipMaps::LevelCount(1024, 512, 16), 9u); // the last level 4 × 2
    EXPECT_EQ(GenerateMipMaps::LevelCount(4, 4, 16), 1u);
    // The cap wins over the size.
    EXPECT_EQ(GenerateMipMaps::LevelCount(1024, 1024, 1), 1u);
    EXPECT_EQ(GenerateMipMaps::NextLevelSize(3), 1u);
    EXPECT_EQ(GenerateMipMaps::NextLevelSize(9), 4u);

    // A 4 × 4 source and a cap of one level give copies of level 0 only.
    const Level small = RandomLevel(4, 4, 1);
    Ref<Texture> source(FloatTexture(small));
    Ref<Texture> copy(m_generator->CreateMipMappedTexture(source.Get(), 16));
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_EQ(copy->GetDesc().MipLevels, 1u);
    const Level large = RandomLevel(32, 32, 2);
    Ref<Texture> big(FloatTexture(large));
    Ref<Texture> capped(m_generator->CreateMipMappedTexture(big.Get(), 1));
    ASSERT_NE(capped.Get(), nullptr);
    EXPECT_EQ(capped->GetDesc().MipLevels, 1u);
    const std::vector<uint8_t> bytes = Read(capped->GetTexture(), 0);
    ASSERT_EQ(bytes.size(), large.texels.size() * 4);
    // Compared bit for bit, since level 0 is copied and not filtered.
    EXPECT_EQ(std::memcmp(bytes.data(), large.texels.data(), bytes.size()), 0);
}

TEST_F(GenerateMipMapsGpuTest, RefusedSources)
{
    struct Case {
        const char* name;
        uint32_t width, height;
        Gpu::Format format;
    };
    // Either side below 4 is enough for a refusal, even when the other is 100; a 4 x 4 source is
    // accepted with one level. The other three rows have a good size and fail by format alone.
    const Case refused[] = {
        {"narrow", 3, 100, Gpu::FORMAT_R8G8B8A8_UNORM},
        {"low", 100, 3, Gpu::FORMAT_R8G8B8A8_UNORM},
        {"BGRA", 64, 64, Gpu::FORMAT_B8G8R8A8_UNORM},
        {"block compressed", 64, 64, Gpu::FORMAT_BC1_UNORM},
        {"integer", 64, 64, Gpu::FORMAT_R32_UINT},
    };
    LogCapture log(true);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        Ref<Texture> source(new Texture());
        // The textures themselves must be created, so that the refusal comes from the generator.
        ASSERT_TRUE(source->Create(c.width, c.height, 1, c.format, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                                   Gpu::FORMAT_UNKNOWN));
        EXPECT_EQ(m_generator->CreateMipMappedTexture(source.Get(), 16), nullptr);
        // Filling an existing texture is refused for the same sources as making a new chain.
        EXPECT_FALSE(m_generator->GenerateMips(source.Get(), source.Get()));
    }
    EXPECT_EQ(m_generator->CreateMipMappedTexture(nullptr, 16), nullptr);
    EXPECT_EQ(log.Records().size(), 0u) << "refusals leave no record";
}

TEST_F(GenerateMipMapsGpuTest, InstancesShareOneEffect)
{
    Ref<GenerateMipMaps> second(new GenerateMipMaps());
    const Level level = RandomLevel(16, 16, 3);
    Ref<Texture> source(FloatTexture(level));
    Ref<Texture> chain(second->CreateMipMappedTexture(source.Get(), 16));
    EXPECT_NE(chain.Get(), nullptr);
    // Drops the only other user. An effect that belonged to this instance alone, or was freed with
    // it, would fail the next call.
    second.Reset();
    // The first instance still has the effect after the second is gone.
    Ref<Texture> again(m_generator->CreateMipMappedTexture(source.Get(), 16));
    ASSERT_NE(again.Get(), nullptr);
    // 16, 8 and 4.
    EXPECT_EQ(again->GetDesc().MipLevels, 3u);
}

} // namespace
