// Draws whose uniform state leaves part of the uber shader's pixel stage
// unused (no point or spot light in the frame, no clip box around the draw,
// the object loader's white texel as the colour texture) go through a
// permutation compiled without that part. A lit square drawn
// by a shader of its own shows the same pixels, bit for bit, whichever of
// its permutations draws it; a clip box still cuts it, and a pack or the
// used-permutation list carries a permutation that omits parts as its key
// omitting nothing.

#include "FwdTestSupport.h"

#include "core/system/Stream.h"
#include "d3d11/Texture.h"
#include "fwd/EmbeddedEffects.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/Shader.h"
#include "scenegraph/lights/LightRecord.h"

#include <string>
#include <vector>

using namespace TessTest;

namespace {

using Tessarine::Scenegraph::LightRecord;

LightRecord OmissionLight(int32_t kind, float r, float g, float b)
{
    LightRecord light;
    light.kind = kind;
    light.direction = Tessarine::Core::Vector3(0.3f, -0.2f, 1.0f);
    light.position = Tessarine::Core::Vector3(0.2f, 0.1f, -1.0f);
    light.attenuation = 20.0f;
    light.colour[0] = r;
    light.colour[1] = g;
    light.colour[2] = b;
    light.colour[3] = 1.0f;
    return light;
}

class UberShaderOmittedPartsGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const Fwd::EmbeddedEffect* source = Fwd::FindEmbeddedEffect("DefaultUberShader.fx");
        ASSERT_NE(source, nullptr);
        m_source.assign(source->m_data, source->m_size);
        m_shader.Reset(new Fwd::Shader(m_source.data(), m_source.size()));
        m_square.geometry.m_positions =
            m_square.Make({-0.5f, 0.5f, 1, 1, 0.5f, 0.5f, 1, 1, -0.5f, -0.5f, 1, 1, 0.5f, -0.5f, 1, 1});
        m_square.geometry.m_indices = m_square.MakeIndices({0, 1, 2, 2, 1, 3});
        m_square.geometry.m_vertexCount = 4;
        m_square.geometry.m_indexCount = 6;
    }
    void TearDown() override
    {
        m_shader.Reset();
        m_texels.clear();
        m_square.buffers.clear();
        FwdGpuFixture::TearDown();
    }

    // The lit square under the lights, inside the clip box (box space from
    // world space) when one is given.
    std::vector<Rgba> Draw(Fwd::Shader* shader, const std::vector<LightRecord>& lights,
                           const Tessarine::Core::Matrix44* clipBox = nullptr, D3D11::Texture* colour = nullptr,
                           D3D11::Texture* bakedLight = nullptr)
    {
        const float background[4] = {0, 0, 0.25f, 1};
        BeginFrame({0, 1}, background);
        m_context->m_world.SetIdentity();
        m_context->UpdateWorldMatrices();
        m_context->m_materialState = Fwd::MaterialShadingState();
        m_context->m_materialState.m_lit = 1;
        m_context->m_materialState.m_colour[0] = 0.9f;
        m_context->m_materialState.m_colour[1] = 0.6f;
        m_context->m_materialState.m_colour[2] = 0.3f;
        m_context->m_materialState.m_roughness = 0.4f;
        m_context->m_materialState.m_textures[Fwd::MaterialShadingState::kColourTexture] = colour;
        m_context->m_lights.SetCount(0);
        for (const LightRecord& light : lights) m_context->m_lights.PushBack(light);
        m_context->m_clipBoxEnabled = clipBox ? 1 : 0;
        if (clipBox) m_context->m_clipBoxTransform = *clipBox;
        Fwd::EffectRenderElement* element =
            m_manager->AddUberShaderRenderElement(m_context.get(), &m_square.geometry, shader);
        EXPECT_NE(element, nullptr);
        if (element && bakedLight) element->SetBakedLightMap(bakedLight);
        m_context->m_clipBoxEnabled = 0;
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame();
        return pixels;
    }

    // A 1 x 1 texture of one BGRA texel under the name.
    D3D11::Texture* MakeTexel(uint32_t bgra, const char* name)
    {
        auto* texture = new D3D11::Texture();
        EXPECT_TRUE(texture->Create(1, 1, 1, Gpu::FORMAT_B8G8R8A8_UNORM, false, &bgra, 4, Gpu::Format(0), false,
                                    Gpu::Format(0)));
        texture->SetName(name);
        m_texels.emplace_back(texture);
        return texture;
    }

    std::string m_source;
    Tessarine::Core::Ref<Fwd::Shader> m_shader;
    std::vector<Tessarine::Core::Ref<D3D11::Texture>> m_texels;
    TestMesh m_square;
};

// A black point or spot light adds nothing to the sum, but its frame draws
// through the permutation with every kind of light: the frames must match.
TEST_F(UberShaderOmittedPartsGpuTest, EveryPermutationOfALightSetDrawsTheSamePixels)
{
    const LightRecord sun = OmissionLight(0, 1.0f, 0.95f, 0.9f);
    const LightRecord fill = OmissionLight(0, 0.2f, 0.3f, 0.5f);
    const LightRecord blackPoint = OmissionLight(1, 0, 0, 0), blackSpot = OmissionLight(2, 0, 0, 0);
    const struct {
        const char* what;
        std::vector<LightRecord> directional;
    } cases[] = {
        {"one directional light", {sun}},
        {"two directional lights", {sun, fill}},
    };
    for (const auto& c : cases) {
        m_shader->ClearPermutations();
        std::vector<LightRecord> withPoint = c.directional, withSpot = c.directional;
        withPoint.push_back(blackPoint);
        withSpot.push_back(blackSpot);
        const std::vector<Rgba> lean = Draw(m_shader.Get(), c.directional);
        EXPECT_EQ(m_shader->GetPermutationCount(), 1) << c.what;
        const std::vector<Rgba> everyKind = Draw(m_shader.Get(), withPoint);
        EXPECT_EQ(m_shader->GetPermutationCount(), 2) << c.what << ": a point light needs its side";
        EXPECT_TRUE(Bytes(lean) == Bytes(everyKind)) << c.what;
        EXPECT_TRUE(Bytes(Draw(m_shader.Get(), withSpot)) == Bytes(lean)) << c.what << ", a spot light";
        EXPECT_TRUE(Bytes(Draw(m_shader.Get(), c.directional)) == Bytes(lean)) << c.what << ", drawn again";
        EXPECT_EQ(m_shader->GetPermutationCount(), 2) << c.what;
        // Lit: brighter than the material's colour times the ambient (none).
        EXPECT_GT(int(Pixel(lean, 32, 32).r), 60) << c.what << " " << Pixel(lean, 32, 32);
        EXPECT_PRED3(NearBy, Pixel(lean, 2, 2), (Rgba{0, 0, 64, 255}), 2) << c.what;
    }
    // Made before it, the permutation with every kind of light stands in
    // for the one that omits the side: nothing more is compiled, the pixels are the
    // same.
    Tessarine::Core::Ref<Fwd::Shader> other(new Fwd::Shader(m_source.data(), m_source.size()));
    const std::vector<Rgba> general = Draw(other.Get(), {sun, blackPoint});
    EXPECT_TRUE(Bytes(Draw(other.Get(), {sun})) == Bytes(general));
    EXPECT_EQ(other->GetPermutationCount(), 1);
}

// A clip box over the left half of the view keeps the square's left half
// only; the same square outside it draws whole, through its permutation
// without the clip test.
TEST_F(UberShaderOmittedPartsGpuTest, AClipBoxStillCutsTheDrawInsideIt)
{
    // Box space: x from -1..0 of the world onto -1..1, y and z well inside.
    Tessarine::Core::Matrix44 box;
    box.SetIdentity();
    box.m[0][0] = 2.0f;
    box.m[3][0] = 1.0f;
    box.m[1][1] = 0.5f;
    box.m[2][2] = 0.1f;
    const std::vector<LightRecord> lights = {OmissionLight(0, 1.0f, 0.95f, 0.9f)};
    const std::vector<Rgba> whole = Draw(m_shader.Get(), lights);
    const std::vector<Rgba> cut = Draw(m_shader.Get(), lights, &box);
    EXPECT_EQ(m_shader->GetPermutationCount(), 2);
    const Rgba background{0, 0, 64, 255};
    EXPECT_TRUE(NearBy(Pixel(cut, 17, 32), Pixel(whole, 17, 32), 0)) << Pixel(cut, 17, 32);
    EXPECT_PRED3(NearBy, Pixel(cut, 46, 32), background, 2) << Pixel(cut, 46, 32);
    EXPECT_FALSE(NearBy(Pixel(whole, 46, 32), background, 2)) << Pixel(whole, 46, 32);
}

// The loader's white texel is not sampled; a white texel of another name
// is, and so is the loader's name on a texel that is not white: the three
// first draw the same pixels, the last one its own colour.
TEST_F(UberShaderOmittedPartsGpuTest, TheLoadersWhiteTexelIsNotSampledAndOthersAre)
{
    const std::vector<LightRecord> lights = {OmissionLight(0, 1.0f, 0.95f, 0.9f)};
    const char* loader = Fwd::ObjectLoaderHandler::kDefaultTextureName;
    const std::vector<Rgba> plain = Draw(m_shader.Get(), lights, nullptr, MakeTexel(0xFFFFFFFFu, loader));
    EXPECT_EQ(m_shader->GetPermutationCount(), 1);
    const std::vector<Rgba> sampled = Draw(m_shader.Get(), lights, nullptr, MakeTexel(0xFFFFFFFFu, "white.png"));
    EXPECT_EQ(m_shader->GetPermutationCount(), 2) << "another texture is sampled";
    EXPECT_TRUE(Bytes(plain) == Bytes(sampled));
    // Blue only (BGRA): the square loses its red and green.
    const std::vector<Rgba> blue = Draw(m_shader.Get(), lights, nullptr, MakeTexel(0xFF0000FFu, "blue.png"));
    EXPECT_EQ(Pixel(blue, 32, 32).r, 0) << Pixel(blue, 32, 32);
    EXPECT_GT(Pixel(plain, 32, 32).r, 60) << Pixel(plain, 32, 32);
    // Two texels of the loader's name: the larger one is sampled.
    auto* large = new D3D11::Texture();
    const uint32_t texels[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    ASSERT_TRUE(large->Create(2, 2, 1, Gpu::FORMAT_B8G8R8A8_UNORM, false, texels, 8, Gpu::Format(0), false,
                              Gpu::Format(0)));
    large->SetName(loader);
    m_texels.emplace_back(large);
    EXPECT_EQ(Pixel(Draw(m_shader.Get(), lights, nullptr, large), 32, 32).r, 0);
}

// The vertex stage leaves out the texture coordinate, the baked light and
// the second eye's offset only where nothing reads them: a square with a
// coordinate per corner shows its texture's two colours and its baked
// light, and each case draws bit for bit what the whole permutation (its
// pack's twin) draws.
TEST_F(UberShaderOmittedPartsGpuTest, TheVertexStagesLeftOutPartsKeepWhatIsRead)
{
    m_square.geometry.m_uvs = m_square.Make({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0});
    // Two texels side by side (BGRA): blue on the left, green on the right.
    auto* halves = new D3D11::Texture();
    const uint32_t texels[2] = {0xFF0000FFu, 0xFF00FF00u};
    ASSERT_TRUE(halves->Create(2, 1, 1, Gpu::FORMAT_B8G8R8A8_UNORM, false, texels, 8, Gpu::Format(0), false,
                               Gpu::Format(0)));
    halves->SetName("halves.png");
    m_texels.emplace_back(halves);
    D3D11::Texture* red = MakeTexel(0xFFFF0000u, "baked.png");
    const std::vector<LightRecord> lights = {OmissionLight(0, 1.0f, 0.95f, 0.9f)};
    const struct {
        const char* what;
        D3D11::Texture* colour;
        D3D11::Texture* baked;
    } cases[] = {
        {"untextured", nullptr, nullptr},
        {"textured by its coordinates", halves, nullptr},
        {"with a baked light texture", nullptr, red},
    };
    std::vector<std::vector<Rgba>> frames;
    for (const auto& c : cases) {
        m_shader->ClearPermutations();
        const std::vector<Rgba> lean = Draw(m_shader.Get(), lights, nullptr, c.colour, c.baked);
        Tessarine::Core::MemStream pack;
        m_shader->WriteCompiledPermutations(pack);
        Tessarine::Core::Ref<Fwd::Shader> whole(new Fwd::Shader(m_source.data(), m_source.size()));
        pack.Seek(0, Tessarine::Core::Stream::SeekSet);
        ASSERT_TRUE(whole->ReadCompiledPermutations(pack)) << c.what;
        EXPECT_TRUE(Bytes(Draw(whole.Get(), lights, nullptr, c.colour, c.baked)) == Bytes(lean)) << c.what;
        frames.push_back(lean);
    }
    // The texture's halves near its texel centres (the square spans 16..48).
    const Rgba left = Pixel(frames[1], 24, 32), right = Pixel(frames[1], 40, 32);
    EXPECT_GT(int(left.b), 40) << left;
    EXPECT_GT(int(left.b), 4 * int(left.g)) << left;
    EXPECT_GT(int(right.g), 40) << right;
    EXPECT_GT(int(right.g), 4 * int(right.b)) << right;
    // The baked light (red) instead of the live light: no green or blue.
    const Rgba baked = Pixel(frames[2], 32, 32), lit = Pixel(frames[0], 32, 32);
    EXPECT_GT(int(baked.r), 40) << baked;
    EXPECT_LT(int(baked.g), 5) << baked;
    EXPECT_GT(int(lit.g), 40) << lit;
}

// A pack holds a permutation that omits parts as its whole twin, compiled
// for it; read back, that permutation draws the
// same square. The list names the key once.
TEST_F(UberShaderOmittedPartsGpuTest, PacksAndListsCarryTheWholeKey)
{
    const std::vector<LightRecord> lights = {OmissionLight(0, 1.0f, 0.95f, 0.9f)};
    const std::vector<Rgba> drawn = Draw(m_shader.Get(), lights);
    ASSERT_EQ(m_shader->GetPermutationCount(), 1);
    const std::string listed = m_shader->ListUsedPermutations();
    Tessarine::Core::MemStream pack;
    m_shader->WriteCompiledPermutations(pack);
    EXPECT_EQ(m_shader->GetPermutationCount(), 2) << "the twin was made for the pack";
    EXPECT_EQ(m_shader->ListUsedPermutations(), listed) << "twins share their token";
    EXPECT_EQ(listed.rfind("version_001 ", 0), 0u);
    EXPECT_EQ(listed.find(' ', 12), listed.size() - 1) << listed << ": one token";

    Tessarine::Core::Ref<Fwd::Shader> read(new Fwd::Shader(m_source.data(), m_source.size()));
    pack.Seek(0, Tessarine::Core::Stream::SeekSet);
    ASSERT_TRUE(read->ReadCompiledPermutations(pack));
    ASSERT_EQ(read->GetPermutationCount(), 1);
    EXPECT_TRUE(Bytes(Draw(read.Get(), lights)) == Bytes(drawn));
    EXPECT_EQ(read->GetPermutationCount(), 1) << "the pack's permutation stands in";
    EXPECT_EQ(read->m_compileCount, 0u);
}

} // namespace
