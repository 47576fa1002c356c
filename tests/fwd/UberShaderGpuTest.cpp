// Uber-shader permutations: equal keys share one compiled permutation, each
// feature bit adds its define, techniques are found by pass, a source that
// fails to compile is logged and retried; embedded headers are served by
// name without regard to case.

#include "UberShaderTestSupport.h"

#include "d3d11/ShaderParam.h"
#include "fwd/BaseShader.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/Shader.h"
#include "fwd/ShaderInclude.h"

#include <cstring>
#include <string>

using namespace TessTest;

namespace {

using UberShaderGpuTest = DefineMaskGpuFixture;

// The mask source sets bit n in word 0 only when the define named kFeatureDefines[n] is present.
// Turning on one feature at a time therefore catches both a missing define and an extra one: for
// bit 3 the word has to be exactly 8.
TEST_F(UberShaderGpuTest, EachFeatureBitAddsItsDefineAndEqualKeysShareAPermutation)
{
    const std::string source = DefineMaskSource();
    Tessarine::Core::Ref<Fwd::Shader> uber(new Fwd::Shader(source.c_str(), source.size()));
    // A name's position in this list is its bit in m_customMask, so mask 2 (bit 1) selects
    // MY_CUSTOM.
    uber->m_customDefineNames = {"OTHER", "MY_CUSTOM", "THIRD"};
    for (int bit = 0; bit < Fwd::Shader::kFeatureCount; ++bit) {
        Fwd::ShaderPermutationKey key;
        key.m_features = 1u << bit;
        Fwd::ShaderPermutation* permutation = uber->GetPermutation(key);
        ASSERT_NE(permutation, nullptr) << Fwd::Shader::kFeatureDefines[bit];
        EXPECT_EQ(Run(permutation)[0], 1u << bit) << Fwd::Shader::kFeatureDefines[bit];
    }
    // Each single-bit key added exactly one entry, so no two of them were merged and nothing else
    // was compiled on the side.
    EXPECT_EQ(uber->GetPermutationCount(), Fwd::Shader::kFeatureCount);

    Fwd::ShaderPermutationKey key;
    // Two bits together make a key the loop above has not used, so this is a new permutation.
    key.m_features = 0x1000 | 0x8000000;
    Fwd::ShaderPermutation* first = uber->GetPermutation(key);
    Fwd::ShaderPermutationKey same = key;
    // The lookup goes by the key's contents: a separate copy of the key yields the same pointer.
    EXPECT_EQ(uber->GetPermutation(same), first);
    // Generated code is part of the key. Adding it to otherwise equal features has to give another
    // permutation, and word 2 reports the value that the code defines.
    same.m_generatedCode = "#define GENERATED_VALUE 5\n";
    Fwd::ShaderPermutation* generated = uber->GetPermutation(same);
    ASSERT_NE(generated, nullptr);
    EXPECT_NE(generated, first);
    // The plain permutation runs after the generated one was compiled and still reports 0, so
    // generated code does not leak into permutations made earlier.
    EXPECT_EQ(Run(first)[2], 0u);
    EXPECT_EQ(Run(generated)[2], 5u);

    // Inputs first, then the expected words 1 and 3. The view count comes back unchanged, even 12;
    // mask 2 reaches MY_CUSTOM; bit 5 lies beyond the three names and adds no define. The last row
    // sets both to show that they don't disturb each other.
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
    D3D11::ShaderTechnique* colorNormal = permutation->m_techniques[0];
    ASSERT_NE(colorNormal, nullptr);
    // The pass number is not an index into m_techniques: pass 3 is found at index 2. Some passes
    // fall back to ColorNormal when their own technique is absent, while others give null, so
    // callers have to be ready for a null technique.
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
    LogCapture log(true);
    const std::string source = "this is not HLSL";
    Tessarine::Core::Ref<Fwd::Shader> uber(new Fwd::Shader(source.c_str(), source.size()));
    EXPECT_EQ(uber->GetPermutation(Fwd::ShaderPermutationKey()), nullptr);
    // The second request must compile again rather than return a remembered failure, which is why
    // two messages are expected and the permutation count stays 0.
    EXPECT_EQ(uber->GetPermutation(Fwd::ShaderPermutationKey()), nullptr);
    EXPECT_EQ(CountMessage(log, "shader error"), 2u);
    EXPECT_EQ(uber->GetPermutationCount(), 0);
}

TEST_F(UberShaderGpuTest, EmbeddedHeadersAreServedByNameInAnyCase)
{
    Fwd::ShaderInclude include;
    const void* data = nullptr;
    uint32_t bytes = 0;
    // Open returns 0 on success. The name differs from the embedded one only in case.
    EXPECT_EQ(include.Open(Gpu::INCLUDE_LOCAL, "shadersharedstructures.H", nullptr, &data, &bytes), 0);
    const Fwd::EmbeddedEffect* header = Fwd::FindEmbeddedEffect("ShaderSharedStructures.h");
    ASSERT_NE(header, nullptr);
    // Equal pointers mean that Open hands out the embedded bytes themselves and not a copy.
    EXPECT_EQ(data, header->m_data);
    EXPECT_EQ(bytes, header->m_size);
    // The size leaves out the terminating zero, which still follows the data.
    EXPECT_EQ(header->m_data[header->m_size], '\0');
    // data still points at the header from the first Open, so the null check below shows that a
    // failed Open clears it.
    EXPECT_NE(include.Open(Gpu::INCLUDE_LOCAL, "NoSuchHeader.h", nullptr, &data, &bytes), 0);
    EXPECT_EQ(data, nullptr);
    // The generated-code name opens even before any code is set, as an empty include, so a shader
    // can include it unconditionally.
    EXPECT_EQ(include.Open(Gpu::INCLUDE_SYSTEM, Fwd::ShaderInclude::kGeneratedCodeName, nullptr, &data, &bytes), 0);
    EXPECT_EQ(bytes, 0u);
    include.SetGeneratedCode("float4 x;");
    // The generated name also ignores case and is served for local as well as system includes; the
    // 9 bytes are the length of "float4 x;" without a terminator.
    EXPECT_EQ(include.Open(Gpu::INCLUDE_LOCAL, "generatedproceduralshadercode.h", nullptr, &data, &bytes), 0);
    EXPECT_EQ(bytes, 9u);
    EXPECT_EQ(include.Close(data), 0);
}

TEST_F(UberShaderGpuTest, FunctionHeadersCompileAndComputeTheirShapesRotationsAndNoise)
{
    const std::string source = ReadTestData("fwd/header-functions.fx");
    ASSERT_FALSE(source.empty());
    Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> effect(new Fwd::BaseShader());
    ASSERT_TRUE(effect->CreateFromSource("header-functions.fx", source.c_str(), source.size(), &include, nullptr, 0))
        << effect->GetErrors();
    // Five records of 16 bytes make the 80 bytes, or 20 floats, read back below. The buffer has to
    // be bound and the technique set before the dispatch.
    Tessarine::Core::Ref<D3D11::StructuredBuffer> out(new D3D11::StructuredBuffer());
    ASSERT_TRUE(out->Create(5, 16, false, true, nullptr));
    effect->GetVariableByName("Out")->SetUnorderedAccessView(out->GetUnorderedAccessView());
    ASSERT_TRUE(effect->SetTechnique(effect->GetTechnique("Run")));
    effect->DispatchAllPasses(*m_context, 1, 1, 1);
    const std::vector<uint8_t> bytes = ReadBuffer(out->GetBuffer());
    ASSERT_EQ(bytes.size(), 80u);
    float v[20];
    std::memcpy(v, bytes.data(), sizeof(v));
    // index counts floats across the records: index / 4 is the record and index % 4 the component,
    // so 9 is the y of record 2.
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

TEST_F(UberShaderGpuTest, TheDefaultUberShaderCompilesItsMainRoadPermutations)
{
    // Acquire gives the same shader that the manager holds as its default; the release at the end
    // pairs with it.
    Fwd::Shader* uber = Fwd::Shader::AcquireDefaultUberShader();
    ASSERT_NE(uber, nullptr);
    EXPECT_EQ(uber, m_manager->GetDefaultUberShader());
    const uint32_t keys[] = {
        0,                                     // plain
        0x1000 | 0x8000000,                    // lit, colour texture
        0x1000 | 0x8000000 | 0x80 | 0x10000000 | 0x20000000, // + normal map, alpha and UV-remap textures
        0x200,                                 // vertex colours
        0x100000 | 0x80000,                    // instancing
    };
    for (uint32_t features : keys) {
        Fwd::ShaderPermutationKey key;
        key.m_features = features;
        Fwd::ShaderPermutation* permutation = uber->GetPermutation(key);
        ASSERT_NE(permutation, nullptr) << std::hex << features;
        // Passes -5, 4 and -25, null for the small mask effect above, must have a technique here.
        // std::hex stays in force for the message, so a failing pass -5 prints as fffffffb.
        for (int32_t pass : {0, 1, -5, -18, -19, 3, 4, -23, -25})
            EXPECT_NE(permutation->GetTechniqueForPass(pass), nullptr) << std::hex << features << " pass " << pass;
        // Pass -22 must stay null for each key: the lookup may not substitute another technique
        // for it.
        EXPECT_EQ(permutation->GetTechniqueForPass(-22), nullptr);
    }
    Fwd::Shader::ReleaseDefaultUberShader();
}

} // namespace
