// Light probes: the ".probe" file (header, 156 bytes a probe, refused when
// its magic or its length is wrong), the capture order, and the reduction
// of a cube to nine spherical-harmonic coefficients on the GPU against the
// same projection on the CPU.
#include "FwdTestSupport.h"
#include "ProbeCubeTestSupport.h"
#include "support/gpu/ReadBack.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/TextureArray.h"
#include "fwd/lights/GameplayLightProbes.h"
#include "fwd/render/BaseShader.h"
#include "platform/gpu/Context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace Tessarine;
using namespace TessTest;
namespace Gpu = Tessarine::Platform::Gpu;

namespace {

// Builds known probes and known cubes, passes them through the probe list and compares what comes
// back with values worked out here. The file and order tests need no device: they save, damage and
// reload byte blocks made from ProbeFileSample. The GPU tests paint a cube from a colour function,
// upload it slice by slice, then either reduce it to a probe's coefficients or pre-integrate it
// into a second cube. For the reduction, the same cube is also projected on the CPU, so hash,
// basis order, face layout and filtering must all agree with the shader for the numbers to meet.
Fwd::GameplayLightProbe ProbeFileSample(float seed)
{
    Fwd::GameplayLightProbe probe;
    for (int i = 0; i < 3; ++i) probe.m_position[i] = seed + float(i);
    // Every component gets its own value, so a swapped or shifted one shows up in a comparison:
    // seed 2 gives 200 for [0][0] and 235 for [8][3]. These are whole numbers a float holds
    // exactly, which lets the tests compare bytes.
    for (int k = 0; k < 9; ++k)
        for (int c = 0; c < 4; ++c) probe.m_coefficients[k][c] = seed * 100.0f + float(k * 4 + c);
    return probe;
}

TEST(GameplayLightProbeFile, ThreeProbesRoundTripThroughTheirFile)
{
    Fwd::GameplayLightProbeList saved;
    for (float seed : {1.0f, 2.0f, 3.0f}) saved.m_probes.push_back(ProbeFileSample(seed));
    // A non-null owner on the saved side gives the null check after loading something to catch:
    // the pointer must not travel through the file.
    saved.m_probes[1].m_owner = &saved;
    saved.m_probes[1].m_storedCoefficients[0][0] = 42.0f; // not written
    const std::vector<uint8_t> file = saved.SaveProbes();
    // 16 bytes of header and 3 x 156 of probes; each probe is 12 bytes of position and 9 x 16 of
    // coefficients.
    ASSERT_EQ(file.size(), 484u);
    int32_t header[4];
    std::memcpy(header, file.data(), 16);
    EXPECT_EQ(header[0], 1000);
    EXPECT_EQ(header[1], 3);
    EXPECT_EQ(header[2], 0);
    EXPECT_EQ(header[3], 0);

    Fwd::GameplayLightProbeList loaded;
    ASSERT_TRUE(loaded.LoadProbes(file.data(), file.size()));
    ASSERT_EQ(loaded.m_probes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Fwd::GameplayLightProbe& a = saved.m_probes[i];
        const Fwd::GameplayLightProbe& b = loaded.m_probes[i];
        EXPECT_EQ(b.m_owner, nullptr);
        EXPECT_EQ(std::memcmp(a.m_position, b.m_position, sizeof(a.m_position)), 0);
        EXPECT_EQ(std::memcmp(a.m_coefficients, b.m_coefficients, sizeof(a.m_coefficients)), 0);
        // Loading fills the stored set from the coefficients in the file, so the 42 put into the
        // saved probe must not reappear here.
        EXPECT_EQ(std::memcmp(b.m_storedCoefficients, b.m_coefficients, sizeof(b.m_coefficients)), 0);
    }
    // Saving the loaded list must give the same bytes again, which covers the header as well as
    // the probes.
    EXPECT_EQ(loaded.SaveProbes(), file);

    // A file of no probes empties the list.
    Fwd::GameplayLightProbeList none;
    const std::vector<uint8_t> empty = none.SaveProbes();
    ASSERT_EQ(empty.size(), 16u);
    // The list still holds three probes at this point, so the load has to clear them and not
    // merely append nothing.
    ASSERT_TRUE(loaded.LoadProbes(empty.data(), empty.size()));
    EXPECT_TRUE(loaded.m_probes.empty());
}

TEST(GameplayLightProbeFile, BadBlocksAreRefusedAndKeepTheProbes)
{
    Fwd::GameplayLightProbeList source;
    for (float seed : {1.0f, 2.0f, 3.0f}) source.m_probes.push_back(ProbeFileSample(seed));
    const std::vector<uint8_t> good = source.SaveProbes();
    std::vector<uint8_t> wrongMagic = good;
    const int32_t magic = 999;
    std::memcpy(wrongMagic.data(), &magic, 4);
    std::vector<uint8_t> hugeCount = good;
    // The count lies at offset 4, after the magic. Read as a signed number this value is -1, so it
    // tries a count that is out of range under either reading.
    const uint32_t count = 0xFFFFFFFFu;
    std::memcpy(hugeCount.data() + 4, &count, 4);
    // The magic case keeps its full 484 bytes, so only the magic can refuse it; the cut blocks
    // keep a good magic and hold 483, 16 and 8 bytes.
    const struct {
        const char* m_name;
        std::vector<uint8_t> m_block;
    } cases[] = {
            {"magic 999", wrongMagic},
            {"one byte short of the last probe", std::vector<uint8_t>(good.begin(), good.end() - 1)},
            {"header only, three probes announced", std::vector<uint8_t>(good.begin(), good.begin() + 16)},
            {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
            {"count far beyond the block", hugeCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_name);
        Fwd::GameplayLightProbeList list;
        // A probe already in the list shows that a refused load leaves the contents alone, instead
        // of clearing them before the checks.
        list.m_probes.push_back(ProbeFileSample(7.0f));
        EXPECT_FALSE(list.LoadProbes(c.m_block.data(), c.m_block.size()));
        ASSERT_EQ(list.m_probes.size(), 1u);
        EXPECT_EQ(list.m_probes[0].m_position[0], 7.0f);
    }
}

TEST(GameplayLightProbeFile, CapturesVisitTheProbesInTurnAfterIteration200)
{
    Fwd::GameplayLightProbeList list;
    // An empty list must answer -1; there is no count to take a remainder by.
    EXPECT_EQ(list.ProbeForIteration(207), -1);
    list.m_probes.resize(5);
    // 207 and 201 leave 2 and 1 when divided by 5. As 200 is a multiple of 5, counting from 0 or
    // from 200 gives the same answers here.
    EXPECT_EQ(list.ProbeForIteration(207), 2);
    EXPECT_EQ(list.ProbeForIteration(201), 1);
    EXPECT_EQ(list.ProbeForIteration(200), -1);
    list.m_probes[3] = ProbeFileSample(1.0f);
    list.ClearCoefficients();
    // This component held 135 before the call (100 + 8 x 4 + 3); the position beside it has to
    // survive.
    EXPECT_EQ(list.m_probes[3].m_coefficients[8][3], 0.0f);
    EXPECT_EQ(list.m_probes[3].m_position[0], 1.0f);
}

// ---- the reduction on the GPU

constexpr int kProbeFace = 64;

// The direction through texel (x, y) of a slice (+x, -x, +y, -y, +z, -z),
// each seen as a cube-map face is.
std::array<double, 3> ProbeTexelDirection(int face, double s, double t)
{
    // s and t run from -1 to 1, s to the right and t downwards on the face. The result is not
    // normalised: its main axis is 1 or -1. Sample is only right while ProbeCubePlace undoes
    // exactly this mapping.
    switch (face) {
    case 0: return {1, -t, -s};
    case 1: return {-1, -t, s};
    case 2: return {s, 1, t};
    case 3: return {s, -1, -t};
    case 4: return {s, -t, 1};
    default: return {-s, -t, -1};
    }
}

using ProbeColourFunction = std::function<std::array<float, 3>(const std::array<double, 3>&)>;

// A cube held in memory as RGBA floats, slice after slice and row after row, the layout that
// Upload sends and PreIntegrate reads back.
struct ProbeCube {
    std::vector<float> m_texels; // six slices of 64 x 64 x 4
    std::array<float, 3> Texel(int face, int x, int y) const
    {
        // Sample asks for texels one step outside the slice, -1 or 64, when a direction falls
        // within half a texel of an edge; they repeat the edge texel and never cross to the next
        // face.
        x = std::clamp(x, 0, kProbeFace - 1);
        y = std::clamp(y, 0, kProbeFace - 1);
        const float* p = &m_texels[((size_t(face) * kProbeFace + size_t(y)) * kProbeFace + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Bilinear within the slice the direction meets, clamped at its edges.
    std::array<double, 3> Sample(const std::array<double, 3>& d) const
    {
        int face;
        double s, t;
        ProbeCubePlace(d, face, s, t);
        // Texel centres lie at half positions, hence the - 0.5: s = 0 gives u = 31.5, midway
        // between texels 31 and 32.
        const double u = (s * 0.5 + 0.5) * kProbeFace - 0.5, v = (t * 0.5 + 0.5) * kProbeFace - 0.5;
        // Floor, not a plain cast: at s = -1, u is -0.5 and x0 must be -1 with fx = 0.5.
        // Truncating to 0 would make fx negative and extrapolate.
        const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
        const double fx = u - x0, fy = v - y0;
        std::array<double, 3> out{};
        for (int c = 0; c < 3; ++c)
            out[size_t(c)] = (1 - fx) * (1 - fy) * Texel(face, x0, y0)[size_t(c)] +
                             fx * (1 - fy) * Texel(face, x0 + 1, y0)[size_t(c)] +
                             (1 - fx) * fy * Texel(face, x0, y0 + 1)[size_t(c)] +
                             fx * fy * Texel(face, x0 + 1, y0 + 1)[size_t(c)];
        return out;
    }
};

ProbeCube MakeProbeCube(const ProbeColourFunction& colour)
{
    ProbeCube cube;
    cube.m_texels.resize(size_t(6) * kProbeFace * kProbeFace * 4);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < kProbeFace; ++y)
            for (int x = 0; x < kProbeFace; ++x) {
                // Directions go through texel centres, so s runs from -0.984375 at x = 0 to
                // 0.984375 at x = 63, matching the half-texel shift in Sample.
                std::array<double, 3> d =
                        ProbeTexelDirection(f, (x + 0.5) / kProbeFace * 2 - 1, (y + 0.5) / kProbeFace * 2 - 1);
                const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (double& e : d) e /= l;
                const std::array<float, 3> c = colour(d);
                float* p = &cube.m_texels[((size_t(f) * kProbeFace + size_t(y)) * kProbeFace + size_t(x)) * 4];
                p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 1.0f;
            }
    return cube;
}

float ProbeHashReference(uint32_t n)
{
    // The arithmetic relies on unsigned 32-bit wrap-around. The mask keeps 31 bits, and dividing
    // by 2^30 and subtracting 1 brings the result into -1..1.
    const uint32_t m = n ^ (n << 13);
    const uint32_t h = (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    return float(h) * (1.0f / 1073741824.0f) - 1.0f;
}

// The projection the reduction makes: 512 hashed directions, each adding
// 4 x basis x colour, scaled by 5.91359 / 2048.
std::array<std::array<double, 3>, 9> ProjectProbeCube(const ProbeCube& cube)
{
    std::array<std::array<double, 3>, 9> out{};
    for (uint32_t i = 0; i < 512; ++i) {
        // The three offsets leave different remainders by 13 (4, 9 and 11), so no hash input is
        // used twice across samples or axes.
        std::array<double, 3> s = {ProbeHashReference(13 * i + 17), ProbeHashReference(13 * i + 191),
                                   ProbeHashReference(13 * i + 1337)};
        // Points of a cube are pushed onto the unit sphere, so directions are denser towards the
        // cube's corners. The sums belong to this sample set, which is why the GPU is held to the
        // same directions and not to an exact integral.
        const double l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        for (double& e : s) e /= l;
        const double x = s[0], y = s[1], z = s[2];
        // Order: constant, y, z, x, xy, yz, zz, xz, xx - yy. The y, x, yz and xz entries carry a
        // minus sign, so light from +x makes term 3 negative.
        const double basis[9] = {0.282095,          -0.488603 * y,         0.488603 * z,
                                 -0.488603 * x,     1.092548 * x * y,      -1.092548 * y * z,
                                 0.946175 * z * z - 0.315392, -1.092548 * x * z, 0.546274 * (x * x - y * y)};
        const std::array<double, 3> colour = cube.Sample(s);
        for (int k = 0; k < 9; ++k)
            for (int c = 0; c < 3; ++c) out[size_t(k)][size_t(c)] += 4.0 * basis[k] * colour[size_t(c)];
    }
    // 512 samples of weight 4 add up to 2048, so this leaves the mean of basis x colour times
    // 5.91359.
    for (auto& k : out)
        for (double& c : k) c *= 5.91359 / 2048.0;
    return out;
}

class GameplayLightProbesGpuTest : public FwdGpuFixture {
protected:
    Core::Ref<D3D11::TextureArray> Upload(const ProbeCube& cube)
    {
        Gpu::Texture2DDesc desc;
        desc.Width = desc.Height = kProbeFace;
        desc.ArraySize = 6;
        desc.Format = Gpu::FORMAT_R32G32B32A32_FLOAT;
        desc.BindFlags = Gpu::BIND_SHADER_RESOURCE;
        Core::Ref<D3D11::TextureArray> array(new D3D11::TextureArray());
        EXPECT_TRUE(array->CreateFromDesc(desc, cube.m_texels.data(), kProbeFace * 16, Gpu::FORMAT_R32G32B32A32_FLOAT));
        // Subresource f is slice f only while the texture has a single mip level. The source
        // offset counts floats, whereas the pitches count bytes: 1024 a row, 65536 a slice.
        for (uint32_t f = 0; f < 6; ++f)
            D3D11::RenderDevice::GetGpuContext()->UpdateSubresource(
                    array->GetTexture(), f, nullptr, cube.m_texels.data() + size_t(f) * kProbeFace * kProbeFace * 4,
                    kProbeFace * 16, kProbeFace * kProbeFace * 16);
        return array;
    }
    // The capture pre-integrated into a new cube, read back slice by slice.
    ProbeCube PreIntegrate(const ProbeCube& capture)
    {
        Core::Ref<D3D11::TextureArray> source = Upload(capture);
        Core::Ref<D3D11::TextureArray> target(new D3D11::TextureArray());
        EXPECT_TRUE(target->Create(kProbeFace, kProbeFace, 6, 1, Gpu::FORMAT_R32G32B32A32_FLOAT,
                                   Gpu::FORMAT_R32G32B32A32_FLOAT, false, false, 0, 0));
        Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("GameplayProbeShader.fx");
        EXPECT_TRUE(Fwd::GameplayLightProbeList::PreIntegrateProbe(effect.Get(), source.Get(), target.Get()));
        ProbeCube out;
        for (uint32_t f = 0; f < 6; ++f) {
            const std::vector<uint8_t> bytes =
                    ReadTexture(m_device->GetDevice(), Context(), target->GetTexture(), f);
            EXPECT_EQ(bytes.size(), size_t(kProbeFace) * kProbeFace * 16);
            const size_t at = out.m_texels.size();
            // Slices are appended in index order, 16384 floats each, which is what Texel's
            // indexing expects.
            out.m_texels.resize(at + bytes.size() / 4);
            std::memcpy(out.m_texels.data() + at, bytes.data(), bytes.size());
        }
        return out;
    }

    // The cube's coefficients as the GPU reduces them into probe 0.
    Fwd::GameplayLightProbe Reduce(const ProbeCube& cube)
    {
        Core::Ref<D3D11::TextureArray> array = Upload(cube);
        Core::Ref<Fwd::BaseShader> effect = Fwd::BaseShader::CreateFromEmbedded("GameplayProbeShader.fx");
        EXPECT_TRUE(effect);
        Fwd::GameplayLightProbeList list;
        list.m_probes.resize(1);
        EXPECT_TRUE(list.ComputeProbeHarmonics(*m_context, effect.Get(), array.Get(), 0));
        EXPECT_FALSE(list.ComputeProbeHarmonics(*m_context, effect.Get(), array.Get(), 1)); // no such probe
        return list.m_probes[0];
    }
};

TEST_F(GameplayLightProbesGpuTest, TheReductionMatchesTheProjectionOnTheCpu)
{
    // Each channel has a different shape: a ramp along x, a square in y and a one-sided ramp in z.
    // A swapped axis or channel therefore changes the result.
    const ProbeCube cube = MakeProbeCube([](const std::array<double, 3>& d) {
        return std::array<float, 3>{float(0.5 + 0.5 * d[0]), float(d[1] * d[1]), float(std::max(d[2], 0.0) * 2.0)};
    });
    const Fwd::GameplayLightProbe probe = Reduce(cube);
    const auto expected = ProjectProbeCube(cube);
    for (int k = 0; k < 9; ++k) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(probe.m_coefficients[k][c], expected[size_t(k)][size_t(c)], 1e-3) << k << "," << c;
        // The fourth component is set to 1 for each coefficient and takes no part in the scaling.
        EXPECT_EQ(probe.m_coefficients[k][3], 1.0f);
    }
}

TEST_F(GameplayLightProbesGpuTest, AConstantCubeGivesTheAnalyticConstantTerm)
{
    // Every sample adds 4 x 0.282095 x colour: 512 of them scaled by
    // 5.91359 / 2048 give 5.91359 x 0.282095 x colour exactly.
    const std::array<float, 3> colour = {0.5f, 1.0f, 2.0f};
    // With one colour everywhere the filtering cannot matter, so term 0 does not depend on the
    // directions: about 0.834, 1.668 and 3.336. The other terms would depend on how the samples
    // are spread and are left unchecked.
    const Fwd::GameplayLightProbe probe = Reduce(MakeProbeCube([&](const std::array<double, 3>&) { return colour; }));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(probe.m_coefficients[0][c], 5.91359f * 0.282095f * colour[size_t(c)], 1e-4f) << c;
}

TEST_F(GameplayLightProbesGpuTest, ARedWallAtPlusXGivesAPositiveXTerm)
{
    // The limit covers the whole +x slice, whose corners still have x = 0.577, and spills onto the
    // four slices beside it, from about 0.577 of the way to their shared edge.
    const ProbeCube cube = MakeProbeCube([](const std::array<double, 3>& d) {
        return d[0] > 0.5 ? std::array<float, 3>{1, 0, 0} : std::array<float, 3>{0, 0, 0};
    });
    const Fwd::GameplayLightProbe probe = Reduce(cube);
    // The x basis carries -x: the term evaluated towards +x is positive.
    EXPECT_GT(probe.m_coefficients[0][0], 0.05f);
    EXPECT_GT(-0.488603f * probe.m_coefficients[3][0], 0.05f);
    // The wall is seen along x only: the y and z terms are the sampling's
    // noise, well below the x term.
    EXPECT_LT(std::fabs(probe.m_coefficients[1][0]), 0.5f * std::fabs(probe.m_coefficients[3][0]));
    EXPECT_LT(std::fabs(probe.m_coefficients[2][0]), 0.5f * std::fabs(probe.m_coefficients[3][0]));
    for (int k = 0; k < 9; ++k) {
        // Green and blue are zero in every texel, so their sums are exactly zero and need no
        // tolerance.
        EXPECT_EQ(probe.m_coefficients[k][1], 0.0f);
        EXPECT_EQ(probe.m_coefficients[k][2], 0.0f);
    }
}

TEST_F(GameplayLightProbesGpuTest, PreIntegrationAveragesAndClampsInTheSharedCubeOrder)
{
    // A uniform capture stays uniform, each channel held to 0..3.
    const ProbeCube uniform = PreIntegrate(MakeProbeCube([](const std::array<double, 3>&) {
        return std::array<float, 3>{0.5f, 5.0f, 0.0f};
    }));
    // A corner, the centre and an off-centre texel of each slice, so uneven weights near edges
    // would show.
    for (int f = 0; f < 6; ++f)
        for (const auto& [x, y] : {std::pair{0, 0}, {32, 32}, {63, 10}}) {
            const std::array<float, 3> t = uniform.Texel(f, x, y);
            EXPECT_NEAR(t[0], 0.5f, 1e-4) << f;
            EXPECT_NEAR(t[1], 3.0f, 1e-4) << f;
            EXPECT_NEAR(t[2], 0.0f, 1e-6) << f;
        }
    // A red wall at +x shows on slice 0 and nowhere near the opposite
    // slice: the pre-integrated cube keeps the capture's face order.
    const ProbeCube wall = PreIntegrate(MakeProbeCube([](const std::array<double, 3>& d) {
        return d[0] > 0.5 ? std::array<float, 3>{1, 0, 0} : std::array<float, 3>{0, 0, 0};
    }));
    const float facing = wall.Texel(0, 32, 32)[0];
    EXPECT_GT(facing, 0.2f);
    // Below 1 because the average around +x also takes in black directions beyond the wall.
    EXPECT_LT(facing, 1.0f);
    EXPECT_EQ(wall.Texel(1, 32, 32)[0], 0.0f);
    // The side slices may pick up some red from the wall, so they are only required to stay below
    // the facing slice.
    for (int f = 2; f < 6; ++f) EXPECT_LT(wall.Texel(f, 32, 32)[0], facing) << f;
}

} // namespace
