// The functions the generated meshing code calls, evaluated by a compute
// pass at scattered points, against their CPU twins: the texture fractal
// over the shared noise volume, simplex fractals in 3D and 4D, jittered
// Euclidean and Manhattan cellular noise, the signed integer hash, the
// hash-noise fractal, random directions, quaternion rotation and B-spline
// sampling of a repeating image.
#include "meshing/MeshingNoiseReference.h"

#include "UberShaderTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/familybase/NoiseTextures.h"

#include <cmath>
#include <cstring>

using namespace TessTest;
namespace MR = TessTest::MeshingReference;

namespace {

// Not a multiple of 64 on purpose of coverage: the dispatch below needs a second, half-filled
// group to reach points 64 to 95.
constexpr uint32_t kNoisePoints = 96;
constexpr int kImageSide = 8;

class MeshingNoiseFunctionsGpuTest : public HeaderEffectGpuFixture {
protected:
    // Four floats a point, x, y, z, w, with no randomness, so a failing index names the same point
    // on every run. x runs within -11.3..11.7 and y within -6.1..10.9, so both signs and many
    // lattice cells are met; w climbs in steps of 1/16 from -2 to 3.9375.
    static std::vector<float> NoisePoints()
    {
        std::vector<float> points;
        for (uint32_t i = 0; i < kNoisePoints; ++i) {
            const float t = float(i);
            points.insert(points.end(), {std::fmod(t * 0.731f, 23.0f) - 11.3f, std::fmod(t * 1.377f, 17.0f) - 6.1f,
                                         std::fmod(t * 0.113f, 5.0f) + 0.05f * t - 9.7f, t * 0.0625f - 2.0f});
        }
        return points;
    }
    // Row by row, x fastest. Every channel is a whole number of 255ths, so the 8-bit texture holds
    // the same values as the float image the CPU twin samples.
    static std::vector<MR::Float4> NoiseImage()
    {
        std::vector<MR::Float4> texels;
        for (int y = 0; y < kImageSide; ++y)
            for (int x = 0; x < kImageSide; ++x)
                texels.push_back({float((x * 37 + y * 11) % 256) / 255.0f, float((x * x + 3 * y) % 256) / 255.0f,
                                  float(((x + y) & 1) * 255) / 255.0f, float(200 - 20 * y) / 255.0f});
        return texels;
    }
};

// The shader writes all results for a point in one dispatch; the CPU then walks the same points
// and compares slot by slot. The slot numbers below must therefore follow the order in which the
// effect fills Out and OutBits.
TEST_F(MeshingNoiseFunctionsGpuTest, EveryFunctionMatchesItsCpuTwin)
{
    Ref<Fwd::BaseShader> shader = CompileDataEffect("meshing/meshing-noise-functions.fx");
    ASSERT_TRUE(shader);
    const std::vector<float> points = NoisePoints();
    const std::vector<MR::Float4> image = NoiseImage();
    std::vector<uint32_t> imageBytes;
    for (const auto& t : image) {
        uint32_t word = 0;
        // Red goes in the lowest byte, as R8G8B8A8 expects. Rounding matters, since k / 255 * 255
        // may land just under k. Texel (1, 0) has channels 37, 1, 255, 200 and packs to
        // 0xC8FF0125.
        for (int c = 0; c < 4; ++c) word |= uint32_t(std::lround(t[c] * 255.0f)) << (8 * c);
        imageBytes.push_back(word);
    }
    TestMesh buffers;
    D3D11::StructuredBuffer* pointBuffer = buffers.Make(points);
    Ref<D3D11::StructuredBuffer> out(new D3D11::StructuredBuffer()), bits(new D3D11::StructuredBuffer());
    // Six float4 a point, which gives the stride of 24 floats used when reading back.
    ASSERT_TRUE(out->Create(kNoisePoints * 6, 16, false, true, nullptr));
    ASSERT_TRUE(bits->Create(kNoisePoints, 16, false, true, nullptr));
    Ref<D3D11::Texture> texture(new D3D11::Texture());
    ASSERT_TRUE(texture->Create(kImageSide, kImageSide, 1, Gpu::FORMAT_R8G8B8A8_UNORM, false, imageBytes.data(),
                                kImageSide * 4, Gpu::FORMAT_R8G8B8A8_UNORM, false, Gpu::FORMAT_UNKNOWN));
    Fwd::NoiseTextures noise;
    noise.Bind(shader);
    shader->GetVariableByName("Points")->SetStructuredBuffer(pointBuffer);
    shader->GetVariableByName("Image")->SetTexture(texture);
    shader->GetVariableByName("PointCount")->SetUInt(kNoisePoints);
    shader->GetVariableByName("Out")->SetUnorderedAccessView(out->GetUnorderedAccessView());
    shader->GetVariableByName("OutBits")->SetUnorderedAccessView(bits->GetUnorderedAccessView());
    ASSERT_TRUE(shader->SetTechnique(shader->GetTechnique("Evaluate")));
    // Rounds up for groups of 64 points: (96 + 63) / 64 = 2.
    shader->DispatchAllPasses(*m_context, (kNoisePoints + 63) / 64, 1, 1);
    const std::vector<uint8_t> outBytes = ReadBuffer(out->GetBuffer());
    const std::vector<uint8_t> bitBytes = ReadBuffer(bits->GetBuffer());
    // Stops here on a short readback, before the loop indexes 24 floats for each point.
    ASSERT_EQ(outBytes.size(), size_t(kNoisePoints) * 6 * 16);
    std::vector<float> v(outBytes.size() / 4);
    std::memcpy(v.data(), outBytes.data(), outBytes.size());
    std::vector<uint32_t> b(bitBytes.size() / 4);
    std::memcpy(b.data(), bitBytes.data(), bitBytes.size());

    // Tolerances: the noises sum a few octaves of float arithmetic that the
    // GPU may contract differently (1e-4 of their about unit range); the
    // B-spline reads through 8-bit-fraction linear filtering (1e-2 of the
    // texel range); the hashes are exact.
    const MR::TextureNoise textureNoise;
    // Inverted start values, so the first sample replaces both.
    float lowest = 1e9f, highest = -1e9f;
    for (uint32_t i = 0; i < kNoisePoints; ++i) {
        const MR::Float3 p = {points[4 * i], points[4 * i + 1], points[4 * i + 2]};
        const float w = points[4 * i + 3];
        const float* r = &v[size_t(i) * 24];
        EXPECT_NEAR(r[0], textureNoise.Fbm(p, 4, 2.0f, 0.5f), 1e-4f) << i;
        EXPECT_NEAR(r[1], textureNoise.Fbm(p, 3), 1e-4f) << i;
        EXPECT_NEAR(r[2], MR::FbmSnoise3(p, 4, 2.1f, 0.45f), 1e-4f) << i;
        EXPECT_NEAR(r[3], MR::FbmSnoise4({p[0], p[1], p[2], w}, 3), 1e-4f) << i;
        const auto euclid = MR::Worley3D(p, 1.0f, false), manhattan = MR::Worley3D(p, 0.3f, true);
        EXPECT_NEAR(r[4], euclid[0], 1e-4f) << i;
        EXPECT_NEAR(r[5], euclid[1], 1e-4f) << i;
        EXPECT_NEAR(r[6], manhattan[0], 1e-4f) << i;
        EXPECT_NEAR(r[7], manhattan[1], 1e-4f) << i;
        // The cellular pair is ordered: nearest distance first, then second nearest.
        EXPECT_LE(r[4], r[5]) << i;
        EXPECT_NEAR(r[8], MR::FbmHashNoise(p, 4), 1e-4f) << i;
        EXPECT_NEAR(r[9], MR::SimplexNoise3D(p), 1e-4f) << i;
        const MR::Float3 direction = MR::GenerateRandomisedDirection(i);
        EXPECT_NEAR(r[10], direction[0], 1e-4f) << i;
        EXPECT_NEAR(r[11], direction[1], 1e-4f) << i;
        // The direction's z sits apart from its x and y because slots 12 to 14 hold the rotated
        // point.
        EXPECT_NEAR(r[15], direction[2], 1e-4f) << i;
        EXPECT_NEAR(r[10] * r[10] + r[11] * r[11] + r[15] * r[15], 1.0f, 1e-4f) << i;
        // The constant 1.5 keeps the length at 1.5 or more, so the normalisation cannot divide by
        // zero.
        MR::Float4 q = {p[1], w, -p[0], 1.5f};
        const float length = std::sqrt(MR::Dot4(q, q));
        for (float& c : q) c /= length;
        const MR::Float3 rotated = MR::RotatePointByQuaternion(p, q);
        // The tolerance grows with the coordinate, as float error does: 1e-3 at |p| = 9.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[12 + c], rotated[size_t(c)], 1e-4f * (1.0f + std::fabs(p[c]))) << i;
        // Many of these coordinates are negative, so the wrap-around of the repeating image is
        // tested too.
        const MR::Float4 filtered = MR::SampleBicubic2D(image, kImageSide, kImageSide, p[0] * 0.37f, p[1] * 0.37f);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(r[16 + c], filtered[size_t(c)], 1e-2f) << i << " channel " << c;
        EXPECT_NEAR(r[20], MR::FbmSnoise4({p[0], p[1], p[2], w}, 2, 1.9f, 0.6f), 1e-4f) << i;
        // Jitter 0 puts every feature point at its cell's centre.
        const float dx = p[0] - std::floor(p[0]) - 0.5f, dy = p[1] - std::floor(p[1]) - 0.5f,
                    dz = p[2] - std::floor(p[2]) - 0.5f;
        // The nearest centre is then that of the point's own cell. Point 0, (-11.3, -6.1, -9.7),
        // has offsets 0.2, 0.4, -0.2 and distance sqrt(0.24), about 0.49.
        EXPECT_NEAR(r[21], std::sqrt(dx * dx + dy * dy + dz * dz), 1e-4f) << i;
        lowest = std::min(lowest, r[2]);
        highest = std::max(highest, r[2]);

        // Runs from -7000 through 0 at i = 7 up to 88000, so negative inputs are hashed as well.
        const int32_t n = int32_t(i) * 1000 - 7000;
        EXPECT_EQ(b[4 * i], uint32_t(MR::IRand(n))) << i;
        EXPECT_EQ(b[4 * i + 1], b[4 * i]) << i; // the unsigned form gives the same bits
        EXPECT_EQ(b[4 * i + 2], uint32_t(MR::IRand(int32_t(i)))) << i;
        // The top bit stays clear, so the hash is never negative when read as signed.
        EXPECT_LT(b[4 * i], 0x80000000u) << i;
    }
    // The points spread the simplex fractal over both signs.
    EXPECT_LT(lowest, -0.2f);
    // Without this spread, a fractal stuck near zero on both sides would still pass the
    // comparisons.
    EXPECT_GT(highest, 0.2f);
}

} // namespace
