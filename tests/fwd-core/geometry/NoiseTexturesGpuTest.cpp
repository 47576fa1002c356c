// The shared noise textures: every texel, read back through an effect that
// binds them by semantic, against the generator's definition; sharing
// between records, release by the last holder and an identical rebuild.
#include "GeometryTestSupport.h"

#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/familybase/NoiseTextures.h"

#include <cmath>
#include <memory>

using namespace TessTest;
using Tessarine::Fwd::NoiseTextures;

namespace {

// The six blocks lie end to end in the output buffer, in the order in which the definition test
// advances its offset: 132128 texels in total. A change to one size moves every block after it.
constexpr uint32_t kTexels = 256 + 65536 + 256 + 32 + 65536 + 512;

// The hash of the texels' definition, written out independently.
uint32_t H(uint32_t i)
{
    // Unsigned arithmetic wraps modulo 2^32, which the multiplications rely on. The two shifts
    // joined by an or in the next step rotate the word left by 6 bits, so no bits are lost there.
    uint32_t h = (i ^ 0xBC602Fu) * 0x9E3779B9u;
    h = h ^ ((h << 6) | (h >> 26));
    h = h * 0x9E3779B9u;
    return h + ((h >> 12) ^ (h << 5));
}

// The index wraps at 256, so neighbours past the end are valid: P(x + 1) at x = 255 is P(0), and a
// sum such as 255 + 255 + 1 = 511 reads entry 255.
uint32_t P(uint32_t i) { return NoiseTextures::Permutation(i % 256); }

struct Texel {
    uint32_t c[4];
    bool operator==(const Texel& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3]; }
};

std::ostream& operator<<(std::ostream& out, const Texel& t)
{
    return out << "(" << t.c[0] << ", " << t.c[1] << ", " << t.c[2] << ", " << t.c[3] << ")";
}

class NoiseTexturesGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_shader = LoadTestEffect("fwd/noise-dump.fx");
        m_out.Reset(new D3D11::StructuredBuffer());
        // Each element is 16 bytes, the four floats of one texel.
        ASSERT_TRUE(m_out->Create(kTexels, 16, false, true, nullptr));
        m_shader->GetVariableByName("Out")->SetUnorderedAccessView(m_out->GetUnorderedAccessView());
        ASSERT_TRUE(m_shader->SetTechnique(m_shader->GetTechnique("Dump")));
    }
    void TearDown() override
    {
        // The references go before the base fixture tears down, while the device they were created
        // on is still up.
        m_out.Reset();
        m_shader.Reset();
        FwdGpuFixture::TearDown();
    }
    // Every texel as the effect read it.
    std::vector<float> Dump(const NoiseTextures& textures)
    {
        textures.Bind(m_shader);
        // The division rounds up so that a partly filled last group still runs: 132128 / 64 is
        // 2064.5, hence 2065 groups.
        m_shader->DispatchAllPasses(*m_context, (kTexels + 63) / 64, 1, 1);
        const std::vector<uint8_t> bytes = ReadBuffer(m_out->GetBuffer());
        std::vector<float> values(bytes.size() / 4);
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
        return values;
    }
    static Texel Bytes(const std::vector<float>& values, uint32_t texel)
    {
        Texel t;
        // An 8-bit channel holding k is read by the effect as k / 255. Rounding after the
        // multiplication recovers k exactly, where truncation could land on k - 1.
        for (int c = 0; c < 4; ++c) t.c[c] = uint32_t(std::lround(values[4 * texel + c] * 255.0f));
        return t;
    }

    Ref<Fwd::BaseShader> m_shader;
    Ref<D3D11::StructuredBuffer> m_out;
};

TEST_F(NoiseTexturesGpuTest, TexelsFollowTheirDefinition)
{
    // The reference permutation of improved noise.
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < 256; ++i) all.push_back(P(i));
    EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.begin() + 6), std::vector<uint32_t>({151, 160, 137, 91, 90, 15}));
    std::sort(all.begin(), all.end());
    // Once sorted, the table equals 0..255 only if each value occurs exactly once, which is what
    // makes it a permutation.
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(all[i], i);

    NoiseTextures textures;
    const std::vector<float> v = Dump(textures);
    ASSERT_EQ(v.size(), size_t(kTexels) * 4);
    uint32_t at = 0;
    for (uint32_t x = 0; x < 256; ++x) ASSERT_EQ(Bytes(v, at + x), (Texel{P(x), P(x), P(x), P(x)})) << x;
    at += 256;
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            // Each texel packs the two hash chains for x and x + 1, each with its successor. At
            // (0, 0), P(0) = 151 and P(1) = 160 give a = 151 and b = 160, the texel spelled out
            // after the loops.
            const uint32_t a = P(x) + y, b = P(x + 1) + y;
            ASSERT_EQ(Bytes(v, at + 256 * y + x), (Texel{P(a), P(a + 1), P(b), P(b + 1)})) << x << ", " << y;
        }
    EXPECT_EQ(Bytes(v, at), (Texel{P(151), P(152), P(160), P(161)}));
    at += 65536;
    // Permuted gradients: components −1, 0, 1 encode to 0, 127, 255.
    EXPECT_EQ(Bytes(v, at), (Texel{0, 127, 0, 255})); // P[0] = 151, 151 mod 16 = 7: (−1, 0, −1)
    for (uint32_t x = 0; x < 256; ++x) {
        const Texel t = Bytes(v, at + x);
        int zeros = 0;
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(t.c[c] == 0 || t.c[c] == 127 || t.c[c] == 255) << x;
            zeros += t.c[c] == 127;
        }
        EXPECT_EQ(zeros, 1) << x;
        EXPECT_EQ(t.c[3], 255u) << x;
    }
    at += 256;
    EXPECT_EQ(Bytes(v, at), (Texel{127, 0, 0, 0}));         // (0, −1, −1, −1)
    EXPECT_EQ(Bytes(v, at + 8), (Texel{0, 0, 127, 0}));     // (−1, −1, 0, −1)
    EXPECT_EQ(Bytes(v, at + 17), (Texel{255, 127, 0, 0}));  // (1, 0, −1, −1)
    EXPECT_EQ(Bytes(v, at + 31), (Texel{127, 255, 255, 127})); // (0, 1, 1, 0)
    at += 32;
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t x = 0; x < 256; ++x) {
            // Green repeats red from the texel 37 to the right and 17 down, wrapping at the edges.
            // At (219, 239) both sums reach 256 and wrap to 0, so its green must be the red of (0,
            // 0).
            const uint32_t red = H(256 * y + x) % 256, green = H(256 * ((y + 17) % 256) + (x + 37) % 256) % 256;
            ASSERT_EQ(Bytes(v, at + 256 * y + x), (Texel{red, green, 0, 0})) << x << ", " << y;
        }
    EXPECT_EQ(Bytes(v, at + 256 * 239 + 219).c[1], Bytes(v, at).c[0]);
    at += 65536;
    for (uint32_t k = 0; k < 512; ++k)
        for (uint32_t c = 0; c < 4; ++c) {
            // Scaling by a power of two is exact, so equality can be demanded. Converting a hash
            // close to 2^32 to float may round up to 2^32 itself, which is why 1.0 is an allowed
            // value.
            const float expected = float(H(4 * k + c + 1)) * std::ldexp(1.0f, -32);
            ASSERT_EQ(v[4 * (at + k) + c], expected) << k << "." << c;
            ASSERT_LE(expected, 1.0f);
        }
}

TEST_F(NoiseTexturesGpuTest, LastHolderFreesAndTheNextRebuildsTheSame)
{
    auto first = std::make_unique<NoiseTextures>();
    auto second = std::make_unique<NoiseTextures>();
    // Equal pointers show that both records use one set of textures, and the count of 2 is one
    // reference per record.
    EXPECT_EQ(first->m_permutation, second->m_permutation);
    EXPECT_EQ(first->m_noise3D, second->m_noise3D);
    EXPECT_EQ(first->m_hashNoise->GetRefCount(), 2);
    const std::vector<float> before = Dump(*first);

    // Dropping one holder must leave the textures usable by the other, so the dump is repeated
    // after the release and compared with the copy taken before it.
    first.reset();
    EXPECT_EQ(second->m_hashNoise->GetRefCount(), 1);
    EXPECT_EQ(second->m_noise3D->GetRefCount(), 1);
    EXPECT_EQ(Dump(*second), before);
    second.reset();

    NoiseTextures third;
    // A count of 1 on each texture shows that this record is the sole holder. The list names the
    // base pointer type explicitly because its elements are of different texture classes.
    for (Tessarine::Core::RefCounter* texture :
         std::initializer_list<Tessarine::Core::RefCounter*>{third.m_permutation, third.m_permutation2D,
                                                             third.m_permutedGradients, third.m_gradients4D,
                                                             third.m_hashNoise, third.m_noise3D})
        EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_EQ(Dump(third), before);

    // An effect without the semantics: nothing is set, nothing fails.
    Ref<Fwd::BaseShader> other = LoadTestEffect("fwd/geometry-draw.fx");
    third.Bind(other);
    third.Bind(nullptr);
}

} // namespace
