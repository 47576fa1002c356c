// Uber-shader permutations: equal keys share one compiled permutation, each
// feature bit adds its define, techniques are found by pass, a source that
// fails to compile is logged and retried; embedded headers are served by
// name without regard to case.

#include "UberShaderTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/render/Shader.h"
#include "fwd/render/ShaderInclude.h"
#include "fwd/shaders/common/ShaderSharedStructures.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace TessTest;

namespace {

using UberShaderGpuTest = DefineMaskGpuFixture;

// One uber shader gathers permutations throughout the test, so the expected count holds only at
// the point where it is read, after the single-bit keys and before the combined ones.
TEST_F(UberShaderGpuTest, EachFeatureBitAddsItsDefineAndEqualKeysShareAPermutation)
{
    const std::string source = DefineMaskSource();
    Tessarine::Core::Ref<Fwd::Shader> uber(new Fwd::Shader(source.c_str(), source.size()));
    // Bit n of m_customMask stands for entry n of this list: mask 2 is bit 1, MY_CUSTOM, which the
    // cases at the end of the test read back through word 3.
    uber->m_customDefineNames = {"OTHER", "MY_CUSTOM", "THIRD"};
    for (int bit = 0; bit < Fwd::Shader::kFeatureCount; ++bit) {
        Fwd::ShaderPermutationKey key;
        key.m_features = 1u << bit;
        Fwd::ShaderPermutation* permutation = uber->GetPermutation(key);
        ASSERT_NE(permutation, nullptr) << Fwd::Shader::kFeatureDefines[bit];
        // The program reports the defines it saw as a mask in word 0. For bit 4 the result must be
        // exactly 16, so a missing define, a swapped name or an extra one fails.
        EXPECT_EQ(Run(permutation)[0], 1u << bit) << Fwd::Shader::kFeatureDefines[bit];
    }
    // The loop asked for one distinct key per bit, so a higher count would mean an entry stored
    // twice. Requests made further down add to the count, so this has to come first.
    EXPECT_EQ(uber->GetPermutationCount(), Fwd::Shader::kFeatureCount);

    Fwd::ShaderPermutationKey key;
    key.m_features = 0x1000 | 0x8000000;
    Fwd::ShaderPermutation* first = uber->GetPermutation(key);
    // A copy of the key, not the same object, shows that permutations are matched by the key's
    // value.
    Fwd::ShaderPermutationKey same = key;
    EXPECT_EQ(uber->GetPermutation(same), first);
    // Generated code is part of the key: with the feature bits unchanged, different text must
    // still lead to a separate permutation.
    same.m_generatedCode = "#define GENERATED_VALUE 5\n";
    Fwd::ShaderPermutation* generated = uber->GetPermutation(same);
    ASSERT_NE(generated, nullptr);
    EXPECT_NE(generated, first);
    // The first permutation is run after the generated one was built, so a 0 here also shows that
    // the later define did not leak into it.
    EXPECT_EQ(Run(first)[2], 0u);
    EXPECT_EQ(Run(generated)[2], 5u);

    // The first two numbers go into the key, the last two are the expected words 1 and 3. Mask 1u
    // << 5 points past the three custom names: it must still give a permutation, with word 3 at 0.
    // The last row sets both parts at once, to show that neither disturbs the other.
    struct Case {
        uint32_t viewCount, customMask;
        uint32_t views, custom;
    } cases[] = {{3, 0, 3, 0}, {0, 2, 0, 1}, {0, 1u << 5, 0, 0}, {12, 2, 12, 1}};
    for (const Case& c : cases) {
        Fwd::ShaderPermutationKey k;
        k.m_viewCount = c.viewCount;
        k.m_customMask = c.customMask;
        Fwd::ShaderPermutation* permutation = uber->GetPermutation(k);
        ASSERT_NE(permutation, nullptr);
        const std::vector<uint32_t> words = Run(permutation);
        EXPECT_EQ(words[1], c.views);
        EXPECT_EQ(words[3], c.custom);
    }
}

TEST_F(UberShaderGpuTest, TechniquesByPassAndMissingTechniques)
{
    const std::string source = DefineMaskSource();
    Tessarine::Core::Ref<Fwd::Shader> uber(new Fwd::Shader(source.c_str(), source.size()));
    Fwd::ShaderPermutation* permutation = uber->GetPermutation(Fwd::ShaderPermutationKey());
    ASSERT_NE(permutation, nullptr);
    // Checked for null first, because the cases compare against this pointer and some of them
    // expect null. Without the check, a missing technique would look the same as a found one.
    D3D11::ShaderTechnique* colorNormal = permutation->m_techniques[0];
    ASSERT_NE(colorNormal, nullptr);
    // Pass 1 falls back to technique 0, while -5, -25 and 4 get no fallback and return null. A
    // caller therefore has to be ready for null from GetTechniqueForPass.
    struct Case {
        int32_t pass;
        D3D11::ShaderTechnique* expected;
    } cases[] = {
        {0, colorNormal}, {1, colorNormal} /* no Alpha: ColorNormal */, {3, permutation->m_techniques[2]},
        {-6, colorNormal} /* not a technique pass of its own */, {-5, nullptr}, {-25, nullptr}, {4, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(permutation->GetTechniqueForPass(c.pass), c.expected) << c.pass;
}

TEST_F(UberShaderGpuTest, ASourceThatFailsIsLoggedEveryTimeAndNeverKept)
{
    // The capture has to exist before the first request, since the messages counted below are
    // logged while GetPermutation runs.
    LogCapture log(true);
    const std::string source = "this is not HLSL";
    Tessarine::Core::Ref<Fwd::Shader> uber(new Fwd::Shader(source.c_str(), source.size()));
    EXPECT_EQ(uber->GetPermutation(Fwd::ShaderPermutationKey()), nullptr);
    // The same key again: a remembered failure would return null too, but without a second
    // message. The count of two below is what proves that the source was tried again.
    EXPECT_EQ(uber->GetPermutation(Fwd::ShaderPermutationKey()), nullptr);
    EXPECT_EQ(CountMessage(log, "shader error"), 2u);
    // A failed attempt must leave no entry behind, not even a null one that a later lookup could
    // find.
    EXPECT_EQ(uber->GetPermutationCount(), 0);
}

TEST_F(UberShaderGpuTest, AMissingEmbeddedEffectIsNamedAsMissingNotAsFailingToCompile)
{
    LogCapture log(true);
    EXPECT_EQ(Fwd::BaseShader::CreateFromEmbedded("NoSuchEffect.fx").Get(), nullptr);
    // An assertion that stops the test, because the lines below index the first record. It also
    // demands that the one failure is reported once.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, 2);
    EXPECT_THAT(log.Records()[0].message, testing::HasSubstr("NoSuchEffect.fx is missing"));
    // A message that also spoke of compiling would send the reader looking for an error in a
    // source that was never found.
    EXPECT_THAT(log.Records()[0].message, testing::Not(testing::HasSubstr("compile")));
}

TEST_F(UberShaderGpuTest, EmbeddedHeadersAreServedByNameInAnyCase)
{
    Fwd::ShaderInclude include;
    const void* data = nullptr;
    uint32_t bytes = 0;
    // Open returns 0 on success. The requested name differs from the stored one in the case of
    // several letters.
    EXPECT_EQ(include.Open(Gpu::INCLUDE_LOCAL, "shadersharedstructures.H", nullptr, &data, &bytes), 0);
    const Fwd::EmbeddedEffect* header = Fwd::FindEmbeddedEffect("ShaderSharedStructures.h");
    ASSERT_NE(header, nullptr);
    // Equal pointers, not just equal contents: Open hands out the embedded bytes themselves,
    // without a copy.
    EXPECT_EQ(data, header->m_data);
    EXPECT_EQ(bytes, header->m_size);
    // The size leaves out a terminating zero that follows the data, which is why reading at index
    // m_size stays in bounds here.
    EXPECT_EQ(header->m_data[header->m_size], '\0');
    // data still points at the header from the call above, so the null check that follows shows
    // that a failed Open clears the pointer.
    EXPECT_NE(include.Open(Gpu::INCLUDE_LOCAL, "NoSuchHeader.h", nullptr, &data, &bytes), 0);
    EXPECT_EQ(data, nullptr);
    // The generated-code header can be opened before any code is set and is then empty, so a
    // source that includes it does not fail for lack of generated code.
    EXPECT_EQ(include.Open(Gpu::INCLUDE_SYSTEM, Fwd::ShaderInclude::kGeneratedCodeName, nullptr, &data, &bytes), 0);
    EXPECT_EQ(bytes, 0u);
    include.SetGeneratedCode("float4 x;");
    EXPECT_EQ(include.Open(Gpu::INCLUDE_LOCAL, "generatedproceduralshadercode.h", nullptr, &data, &bytes), 0);
    // "float4 x;" has nine characters; the terminator is not counted. This request used another
    // letter case and the local include type, and still reached the generated code.
    EXPECT_EQ(bytes, 9u);
    EXPECT_EQ(include.Close(data), 0);
}

TEST_F(UberShaderGpuTest, FunctionHeadersCompileAndComputeTheirShapesRotationsAndNoise)
{
    Tessarine::Core::Ref<Fwd::BaseShader> effect = CompileDataEffect("fwd/header-functions.fx");
    ASSERT_NE(effect.Get(), nullptr);
    // Five float4 elements come back as 20 floats, so index i is component i % 4 of element i / 4:
    // index 13 is the y of element 3.
    const std::vector<float> v = RunIntoOut(effect.Get(), 5);
    ASSERT_EQ(v.size(), 20u);
    const struct {
        const char* what;
        int index;
        float expected;
    } cases[] = {
        {"box distance", 0, 1},       {"sphere distance", 1, 2},   {"point on the torus ring", 2, -0.5f},
        {"plane distance", 3, 4},     {"x turned to y: x", 4, 0},  {"x turned to y: y", 5, 1},
        {"q q* is the identity", 7, 1}, {"radial gradient at the edge", 8, 1}, {"vertical gradient", 9, 0.75f},
        {"cylinder centre: depth", 10, 4}, {"cylinder centre: height", 11, 0}, {"multiply r", 12, 0.25f},
        {"multiply g", 13, 0.5f},     {"multiply b", 14, 0},       {"same hash, same random", 16, 1},
        {"other hash, other random", 17, 1}, {"noise in -1..1", 18, 1}, {"looped noise repeats", 19, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(v[c.index], c.expected, 1e-4f) << c.what;
}

// Improved noise as its reference formulation writes it, over the same
// permutation the renderer's lookup textures hold.
double ReferencePerlin(double x, double y, double z)
{
    // Indices run past 255: with entries of 0..255, p(X) + Y reaches 510 and p(A + 1) asks for
    // 511, so Permutation has to accept more than one table length.
    auto p = [](int i) { return int(Fwd::NoiseTextures::Permutation(uint32_t(i))); };
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with zero first and second derivatives at both ends, so
    // neighbouring cells join smoothly.
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    // The weight comes first here, unlike in HLSL's lerp and std::lerp, where it is the last
    // argument.
    auto lerp = [](double t, double a, double b) { return a + t * (b - a); };
    // Dot product of the corner offset with one of twelve cube-edge directions, picked by the low
    // four bits of the hash. Hash 0 gives x + y; hash 12 gives y + x, one of the four codes that
    // repeat a direction.
    auto grad = [](int hash, double gx, double gy, double gz) {
        const int h = hash & 15;
        const double u = h < 8 ? gx : gy, v = h < 4 ? gy : (h == 12 || h == 14 ? gx : gz);
        return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
    };
    // The cell must be taken before the coordinates are cut down to their fractions below. floor,
    // not truncation, keeps negative input right: -3.2 lies in cell -4, which & 255 turns into
    // 252, and leaves the fraction 0.8.
    const int X = int(std::floor(x)) & 255, Y = int(std::floor(y)) & 255, Z = int(std::floor(z)) & 255;
    x -= std::floor(x);
    y -= std::floor(y);
    z -= std::floor(z);
    const double u = fade(x), v = fade(y), w = fade(z);
    // Hashes are chained one axis at a time: A and B are the two x sides, the second letter picks
    // the y side, and adding 1 to the finished index steps to the far z side.
    const int A = p(X) + Y, AA = p(A) + Z, AB = p(A + 1) + Z, B = p(X + 1) + Y, BA = p(B) + Z, BB = p(B + 1) + Z;
    // Blends along x, then y, then z, each gradient taking the offset from its own corner, hence
    // the - 1 terms. On a lattice point the fractions and weights are all 0, so the result is 0,
    // as the row "perlin on the lattice" expects.
    return lerp(w,
                lerp(v, lerp(u, grad(p(AA), x, y, z), grad(p(BA), x - 1, y, z)),
                     lerp(u, grad(p(AB), x, y - 1, z), grad(p(BB), x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(p(AA + 1), x, y, z - 1), grad(p(BA + 1), x - 1, y, z - 1)),
                     lerp(u, grad(p(AB + 1), x, y - 1, z - 1), grad(p(BB + 1), x - 1, y - 1, z - 1))));
}

TEST_F(UberShaderGpuTest, RayNoiseFilterAndHarmonicsHeadersComputeWhatTheirReferencesDo)
{
    // The textures outlive the effect that binds them.
    Fwd::NoiseTextures noise;
    Tessarine::Core::Ref<Fwd::BaseShader> effect = CompileDataEffect("fwd/noise-and-geometry-headers.fx");
    ASSERT_NE(effect.Get(), nullptr);
    // The noise textures have to be bound before the effect runs, as the results read below depend
    // on them.
    noise.Bind(effect.Get());
    const std::vector<float> v = RunIntoOut(effect.Get(), 15);
    ASSERT_EQ(v.size(), size_t(15 * 4));

    const double pi = 3.14159265358979;
    // Five bands, 0 to 4: 1 + 3 + 5 + 7 + 9 = 25.
    const double additionSum = 25.0 / (4.0 * pi); // sum over the bands of (2l + 1) / 4pi
    // Band factors pi, 2pi/3, pi/4, 0, -pi/24 times (2l + 1) / 4pi, with
    // the odd bands' sign flipped on the far side.
    const double irradianceFacing = 0.25 + 0.5 + 0.3125 - 0.09375;
    // Just the 0.5 of band 1 changes sign, as band 3 contributes nothing. The sum is -0.03125,
    // slightly negative because the series stops at band 4; the table expects half of that, which
    // a result clamped to 0 would miss.
    const double irradianceAway = 0.25 - 0.5 + 0.3125 - 0.09375;
    // A tolerance of 0 demands the exact value, while 0.5 with tolerance 0.5 accepts anything from
    // 0 to 1. Indices 24 to 27 and 32 to 35 are left out because the loops below compare them with
    // values computed on the CPU.
    const struct {
        const char* what;
        int index;
        double expected, tolerance;
    } cases[] = {
        {"ray meets the plane", 0, 5, 1e-5},        {"ray enters the box", 1, 5, 1e-5},
        {"ray from inside leaves the box", 2, 0.5, 1e-5}, {"ray meets the sphere", 3, 4, 1e-5},
        {"triangle hit", 4, 1, 1e-5},               {"hit weight of b", 5, 0.25, 1e-5},
        {"hit weight of c", 6, 0.25, 1e-5},         {"triangle missed", 7, -1, 0},
        {"nearest point on the far edge x", 8, 0.5, 1e-5}, {"nearest point on the far edge y", 9, 0.5, 1e-5},
        {"height above the triangle", 10, 3, 1e-5}, {"distance to the segment", 11, 1, 1e-5},
        {"simplex 2D at the origin", 12, 0, 1e-6},  {"simplex 3D at the origin", 13, 0, 1e-6},
        {"simplex 4D at the origin", 14, 0, 1e-6},  {"simplex stays in -1..1", 15, 0.5, 0.5},
        {"simplex gradient is its derivative", 16, 0, 2e-2}, {"fractal sum at the origin", 17, 0, 1e-6},
        {"simplex is continuous", 19, 0, 1e-2},
        {"worley 2D at a feature point", 20, 0, 1e-5}, {"worley 3D at a feature point", 21, 0, 1e-5},
        {"worley nearest before second", 22, 1, 0}, {"worley cell ids in 0..1", 23, 1, 0},
        {"perlin on the lattice", 28, 0, 1e-6},     {"perlin gradient is its derivative", 29, 0, 2e-2},
        {"volume repeats every 8: x", 36, 0, 1e-6}, {"volume repeats every 8: w", 39, 0, 1e-6},
        {"b-spline weight -1 at 0", 40, 1.0 / 6, 1e-6}, {"b-spline weight 0 at 0", 41, 4.0 / 6, 1e-6},
        {"b-spline weight +1 at 0", 42, 1.0 / 6, 1e-6}, {"b-spline weight +2 at 0", 43, 0, 1e-6},
        {"b-spline weights sum to one", 44, 1, 1e-6}, {"folded weights sum to one", 45, 1, 1e-6},
        {"harmonics are orthonormal", 48, 0, 5e-3}, {"addition theorem", 49, additionSum, 1e-4},
        {"irradiance facing the light", 50, irradianceFacing, 1e-4},
        {"irradiance facing away", 51, 0.5 * irradianceAway, 1e-4},
        {"light seen in its direction", 52, additionSum, 1e-4},
        {"its green", 53, 0.5 * additionSum, 1e-4},
        {"stream normal x", 56, 1, 1e-6},         {"stream normal y", 57, 0, 1e-6},
        {"stream normal z", 58, -1, 1e-6},        {"source vertices' texture coordinate", 59, 7, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(v[c.index], c.expected, c.tolerance) << c.what;

    // The first point is a cell centre, where all three fade weights are 0.5. The others are off
    // centre, and two have negative coordinates, which exercise the floor and the wrap to 0..255.
    const double perlinPoints[4][3] = {{0.5, 0.5, 0.5}, {1.3, 2.7, 0.4}, {-3.2, 0.75, 9.9}, {17.1, -4.6, 2.25}};
    for (int i = 0; i < 4; ++i) {
        const double expected = ReferencePerlin(perlinPoints[i][0], perlinPoints[i][1], perlinPoints[i][2]);
        EXPECT_NEAR(v[24 + i], expected, 1e-4) << "perlin at point " << i;
    }
    // Noise3DTexels gets a bare pointer with no size, so the vector must already hold the full 8 x
    // 8 x 8 texels of four channels, 2048 floats.
    std::vector<float> volume(8 * 8 * 8 * 4);
    Fwd::NoiseTextures::Noise3DTexels(volume.data());
    // Texel (3, 5, 2) with x varying fastest: 3 + 40 + 128 = 171, so its channels start at float
    // 684.
    const int texel = 3 + 8 * 5 + 64 * 2;
    // Stored texels are moved from 0..1 to the signed range before comparing: 0.75 becomes 0.5.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(v[32 + c], volume[4 * texel + c] * 2.0f - 1.0f, 1e-5) << "channel " << c;
}

// Forward lighting sums the frame's lights in one loop over every kind; a
// table of light sets, each compared at 32 surface points with separate
// passes over the directional, point and spot lights.
TEST_F(UberShaderGpuTest, ForwardLightingSumsEveryKindAsSeparatePassesDo)
{
    using namespace Fwd::ShaderShared;
    Tessarine::Core::Ref<Fwd::BaseShader> effect = CompileDataEffect("fwd/forward-lighting-kinds.fx");
    ASSERT_NE(effect.Get(), nullptr);
    auto directional = [](float x, float y, float z, float r, float g, float b) {
        // The braces zero the fields that are not set below; the structure's raw bytes later go to
        // the shader as they are.
        DirectionalLight light{};
        light.m_colour = {r, g, b, 1};
        light.m_direction = {x, y, z};
        return light;
    };
    auto point = [](float x, float y, float z, float r, float g, float b, uint flags) {
        PointLight light{};
        light.m_colour = {r, g, b, 1};
        light.m_position = {x, y, z};
        light.m_attenuationInner = 0.5f;
        light.m_attenuationOuter = 6.0f;
        light.m_falloffPower = 1.5f;
        light.m_flags = flags;
        return light;
    };
    auto spot = [](float x, float y, float z, float inner, float outer, float r, float g, float b) {
        SpotLight light{};
        light.m_colour = {r, g, b, 1};
        light.m_position = {x, y, z};
        // Tilts the light back towards the z axis in proportion to its offset, so lights spread
        // over the grid still aim at the same region. The vector is not of unit length.
        light.m_direction = {-0.2f * x, -0.2f * y, 1.0f};
        light.m_attenuationInner = 1.0f;
        light.m_attenuationOuter = 8.0f;
        light.m_falloffPower = 2.0f;
        light.m_spotAngleInner = inner;
        light.m_spotAngleOuter = outer;
        light.m_penumbraPower = 0.7f;
        light.m_flags = LIGHT_FLAG_INVERSE_SQUARE;
        return light;
    };
    struct Case {
        const char* what;
        uint directional, points, spots; // counts as stored, clamped by the shader
    };
    const Case cases[] = {
            {"no light: ambient only", 0, 0, 0},
            {"one directional light", 1, 0, 0},
            {"point lights only", 0, 3, 0},
            {"spot lights only", 0, 0, 2},
            {"every kind", 2, 3, 2},
            {"points and spots, no directional", 0, 2, 3},
            {"the most of each kind", MAX_DIRECTIONAL_LIGHTS, MAX_POINT_LIGHTS, MAX_SPOT_LIGHTS},
            {"counts above the most", 9, 40, 17},
    };
    for (const Case& c : cases) {
        ForwardLightingConstantBufferStruct lights{};
        lights.m_ambientColour = {0.05f, 0.04f, 0.03f, 1};
        // The three loops fill the arrays to capacity whatever the case's counts are. Running to
        // c.points would overrun the array in the last case, and real lights beyond the count make
        // a loop that ignores its count show up as a difference.
        for (uint i = 0; i < MAX_DIRECTIONAL_LIGHTS; ++i)
            lights.m_directionalLights[i] = directional(0.3f * float(i) - 0.4f, -0.5f + 0.2f * float(i), 1.0f, 0.6f,
                                                        0.5f, 0.4f + 0.1f * float(i));
        // Places the lights on a grid four wide, each further back than the last: light 5 sits at
        // (-0.5, -0.5, -2). Odd ones use the inverse-square flag, so a set of two or more mixes
        // both falloffs.
        for (uint i = 0; i < MAX_POINT_LIGHTS; ++i)
            lights.m_pointLights[i] = point(float(i % 4) - 1.5f, float(i / 4) - 1.5f, -1.0f - 0.2f * float(i), 0.3f,
                                            0.2f + 0.02f * float(i), 0.1f, i % 2 ? LIGHT_FLAG_INVERSE_SQUARE : 0u);
        for (uint i = 0; i < MAX_SPOT_LIGHTS; ++i)
            lights.m_spotLights[i] = spot(0.5f * float(i % 4) - 0.75f, 0.5f * float(i / 4) - 0.75f, -2.5f,
                                          0.95f - 0.01f * float(i), 0.7f - 0.02f * float(i), 0.2f, 0.3f, 0.4f);
        lights.m_numDirectionalLights = c.directional;
        lights.m_numPointLights = c.points;
        lights.m_numSpotLights = c.spots;
        // The bytes are copied as they lie, so the C++ structure must match the shader's layout
        // exactly. A failure stops the test, since the run below would otherwise not use this
        // case's lights.
        ASSERT_EQ(effect->GetVariableByName("ForwardLights")->SetRawValue(&lights, sizeof(lights)), 0) << c.what;
        const std::vector<float> v = RunIntoOut(effect.Get(), 64);
        ASSERT_EQ(v.size(), 256u) << c.what;
        float brightest = 0.0f;
        // Eight floats per surface point: the combined loop's colour at 8t and the separate
        // passes' colour at 8t + 4. The fourth component of each is not compared.
        for (int t = 0; t < 32; ++t) {
            for (int k = 0; k < 3; ++k) {
                const float fast = v[size_t(8 * t + k)], plain = v[size_t(8 * t + 4 + k)];
                // The tolerance is absolute up to a value of 1 and relative above it, 4e-5 for a
                // value of 4, because adding the lights in another order changes the rounding.
                EXPECT_NEAR(fast, plain, 1e-5f * std::max(1.0f, std::fabs(plain))) << c.what << ", point " << t;
                brightest = std::max(brightest, plain);
            }
        }
        // Each set lights the patch beyond its ambient.
        if (c.directional + c.points + c.spots > 0) {
            // Without this, two sums that both missed the lights would agree and pass. The ambient
            // colour is at most 0.05, so exceeding 0.1 takes a light.
            EXPECT_GT(brightest, 0.1f) << c.what;
        }
    }
}

TEST_F(UberShaderGpuTest, TheDefaultUberShaderCompilesItsMainRoadPermutations)
{
    // Takes a reference to the shared default shader, which the release at the end of the test
    // gives back; the pointer must not be used after that.
    Fwd::Shader* uber = Fwd::Shader::AcquireDefaultUberShader();
    ASSERT_NE(uber, nullptr);
    EXPECT_EQ(uber, m_manager->GetDefaultUberShader());
    const uint32_t keys[] = {
        0,                                     // plain
        0x1000 | 0x8000000,                    // lit, colour texture
        0x1000 | 0x8000000 | 0x80 | 0x10000000 | 0x20000000, // + normal map, alpha and UV-remap textures
        0x200,                                 // vertex colours
        0x100000 | 0x80000,                    // instancing
        0x2000 | 0x8000000 | 0x80 | 0x40,      // two materials, colour texture, normal maps, tessellation
    };
    for (uint32_t features : keys) {
        Fwd::ShaderPermutationKey key;
        key.m_features = features;
        Fwd::ShaderPermutation* permutation = uber->GetPermutation(key);
        ASSERT_NE(permutation, nullptr) << std::hex << features;
        // Passes -5, 4 and -25, for which the small test source gives null, must find a technique
        // here with every one of the feature sets.
        for (int32_t pass : {0, 1, -5, -18, -19, 3, 4, -22, -23, -25})
            EXPECT_NE(permutation->GetTechniqueForPass(pass), nullptr) << std::hex << features << " pass " << pass;
        // The whole-mesh techniques of instances drawn one by one.
        for (const char* name : {"RenderVoxels", "RenderVoxelsShadow", "RenderVoxelsGBuffer", "CaptureTriangles"})
            EXPECT_NE(permutation->m_shader->GetTechnique(name), nullptr) << std::hex << features << " " << name;
    }
    Fwd::Shader::ReleaseDefaultUberShader();
}

} // namespace
