// The image emitter on the GPU, seen alone: the test makes the particle
// system's buffers with every slot dead and listed for respawn, hands the
// emitter a 5 x 3 image whose one opaque texel lights the pixels
// whose corners touch it (each pixel is sampled at its corner, linearly),
// and checks where the births land, how a per-pixel limit caps them and
// how thickness layers them.

#include "FwdTestSupport.h"

#include "d3d11/RawBuffer.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/particles/ParticleGPUBufferSet.h"
#include "fwd/particles/ParticleGPUImageEmitterNode.h"

#include <cmath>
#include <set>
#include <vector>

using namespace TessTest;
using ImageEmitter = Tessarine::Fwd::ParticleGPUImageEmitterNode;

namespace {

constexpr uint32_t kImageParticles = 64, kImageWidth = 5, kImageHeight = 3;

struct ImageFloat4 {
    float x, y, z, w;
};
struct ImageProperties {
    uint32_t materialIndex, lineIndex, spawnCount, trailSource;
};

TEST(ParticleImageEmitterShapeTest, PyramidBaseAndLevels)
{
    const struct {
        uint32_t w, h, baseW, baseH, levels, cells;
    } cases[] = {
        {1, 1, 1, 1, 1, 1},
        {5, 3, 4, 2, 3, 8 + 2 + 1},
        {2, 2, 1, 1, 1, 1},
        {1920, 1080, 1024, 1024, 11, 1398101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto shape = ImageEmitter::ShapeOfPyramid(c.w, c.h);
        EXPECT_EQ(shape.m_width, c.baseW);
        EXPECT_EQ(shape.m_height, c.baseH);
        EXPECT_EQ(shape.m_levels, c.levels);
        EXPECT_EQ(shape.m_cells, c.cells);
    }
}

class ParticleImageEmitterGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_set = std::make_unique<Fwd::ParticleGPUBufferSet>();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        for (auto [member, size] : {std::pair{&s.m_positionLife, 16u}, {&s.m_velocityTime, 16u}, {&s.m_colour, 8u},
                                    {&s.m_property, 16u}, {&s.m_emissionPosition, 16u}, {&s.m_particleNormal, 8u},
                                    {&s.m_respawnList, 4u}})
            *member = Make(kImageParticles, size);
        s.m_emitterParticleCounts = Make(256, 4);
        s.m_respawnOffsets = Make(4, 4);
        auto* count = new D3D11::RawBuffer();
        ASSERT_TRUE(count->Create(16, true, false));
        s.m_respawnCount.Reset(count);
        s.m_particleCount = kImageParticles;
        s.m_deterministic = 1;
        s.m_stepDelta = 1.0f;
        m_context->m_time = m_context->m_absoluteTime = 1.0f;
        m_context->m_deltaTime = 1.0f / 60.0f;

        m_emitter = std::make_unique<ImageEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        Tessarine::Scenegraph::EnvelopeList envelopes;
        m_emitter->GetEnvelopes(envelopes);
        for (uint32_t i = 0; i < envelopes.GetCount(); ++i) envelopes[i]->Evaluate(0.0f);
        m_emitter->m_maxParticleCount.SetValue(float(kImageParticles));
        m_emitter->m_emissionRate.SetValue(1000.0f);
        m_emitter->m_life.SetValue(50.0f);
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_emitter->m_randomness.SetValue(0.0f);

        // One opaque texel at (3, 1), red; the rest clear.
        std::vector<uint32_t> texels(kImageWidth * kImageHeight, 0u);
        texels[1 * kImageWidth + 3] = 0xFF0000FFu;
        m_image = MakeImage(texels);
    }
    void TearDown() override
    {
        m_emitter.reset();
        Fwd::ParticleGPUBufferSet& s = *m_set;
        for (D3D11::StructuredBuffer** member :
             {&s.m_positionLife, &s.m_velocityTime, &s.m_colour, &s.m_property, &s.m_emissionPosition,
              &s.m_particleNormal, &s.m_respawnList, &s.m_emitterParticleCounts, &s.m_respawnOffsets})
            *member = nullptr;
        m_set.reset();
        m_own.clear();
        m_image.Reset(nullptr);
        FwdGpuFixture::TearDown();
    }

    // A 5 x 3 RGBA picture of 8-bit channels.
    static Tessarine::Core::Ref<D3D11::Texture> MakeImage(const std::vector<uint32_t>& texels)
    {
        Tessarine::Core::Ref<D3D11::Texture> image(new D3D11::Texture());
        EXPECT_TRUE(image->Create(kImageWidth, kImageHeight, 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false,
                                  texels.data(), kImageWidth * 4, Tessarine::Platform::Gpu::Format(0), false,
                                  Tessarine::Platform::Gpu::Format(0)));
        return image;
    }

    D3D11::StructuredBuffer* Make(uint32_t count, uint32_t size)
    {
        auto* buffer = new D3D11::StructuredBuffer();
        EXPECT_TRUE(buffer->Create(count, size, false, true, nullptr));
        buffer->ClearUnorderedAccessView(0);
        m_own.emplace_back(buffer);
        return buffer;
    }
    template <class T>
    void Write(D3D11::StructuredBuffer* b, const std::vector<T>& data)
    {
        Context()->UpdateSubresource(b->GetBuffer(), 0, nullptr, data.data(), 0, 0);
    }

    // Every slot dead and listed; one emission step.
    std::vector<ImageFloat4> EmitOnce()
    {
        m_set->ResetMaterials();
        m_set->m_stepDelta = 1.0f;
        m_emitter->RegisterMaterial(m_set.get());
        Write(m_set->m_positionLife, std::vector<ImageFloat4>(kImageParticles, {0, 0, 0, 0}));
        Write(m_set->m_property, std::vector<ImageProperties>(kImageParticles, {0, 0, 0, 0}));
        std::vector<uint32_t> dead(kImageParticles);
        for (uint32_t p = 0; p < kImageParticles; ++p) dead[p] = p;
        Write(m_set->m_respawnList, dead);
        Write(m_set->m_emitterParticleCounts, std::vector<uint32_t>(256, 0));
        Write(m_set->m_respawnOffsets, std::vector<uint32_t>(4, 0));
        const uint32_t words[4] = {kImageParticles, 0, 0, 0};
        Context()->UpdateSubresource(m_set->m_respawnCount->GetBuffer(), 0, nullptr, words, 0, 0);
        m_emitter->ReleaseEmissionCounter();
        m_emitter->EnsureEmissionCounter();
        m_emitter->Emit(m_context.get(), m_set.get());
        return ReadStructuredBuffer<ImageFloat4>(m_set->m_positionLife);
    }

    // The image pixel a birth at this position came from (-1 when none).
    static int ImagePixelOf(const ImageFloat4& p)
    {
        const float px = (p.x + 1.0f) * kImageWidth / 2.0f, py = (p.y + 1.0f) * kImageHeight / 2.0f;
        const int x = int(std::lround(px)), y = int(std::lround(py));
        if (std::fabs(px - x) > 1e-3f || std::fabs(py - y) > 1e-3f) return -1;
        return y * int(kImageWidth) + x;
    }

    std::unique_ptr<Fwd::ParticleGPUBufferSet> m_set;
    std::vector<Tessarine::Core::Ref<D3D11::StructuredBuffer>> m_own;
    Tessarine::Core::Ref<D3D11::Texture> m_image;
    std::unique_ptr<ImageEmitter> m_emitter;
};

// The pixels whose corner samples reach the opaque texel (3, 1).
const std::set<int> kImageLitPixels = {1 * 5 + 3, 1 * 5 + 4, 2 * 5 + 3, 2 * 5 + 4};

TEST_F(ParticleImageEmitterGpuTest, BirthsLandOnlyOnPassingPixels)
{
    m_emitter->SetImage(m_image.Get(), false);
    const auto positions = EmitOnce();
    const auto properties = ReadStructuredBuffer<ImageProperties>(m_set->m_property);
    std::set<int> reached;
    uint32_t born = 0;
    for (uint32_t p = 0; p < kImageParticles; ++p) {
        if (positions[p].w <= 0.0f) continue;
        SCOPED_TRACE(p);
        ++born;
        EXPECT_FLOAT_EQ(positions[p].w, 50.0f);
        EXPECT_FLOAT_EQ(positions[p].z, 0.0f) << "one layer without thickness";
        const int pixel = ImagePixelOf(positions[p]);
        EXPECT_TRUE(kImageLitPixels.count(pixel)) << positions[p].x << "," << positions[p].y;
        reached.insert(pixel);
        EXPECT_EQ(properties[p].materialIndex, m_emitter->GetMaterialIndex());
        EXPECT_EQ(properties[p].lineIndex, 0xFFFFFFFFu);
        EXPECT_EQ(properties[p].spawnCount, 1u);
    }
    EXPECT_EQ(born, kImageParticles) << "every dead slot of the budget";
    EXPECT_EQ(reached.size(), kImageLitPixels.size()) << "every passing pixel is chosen";
}

TEST_F(ParticleImageEmitterGpuTest, LimitsAndEmptyImages)
{
    // One birth per pixel with the limit at 1; none from a clear image.
    m_emitter->SetImage(m_image.Get(), false);
    m_emitter->m_limitEmissionsPerPixel = 1;
    m_emitter->m_maxEmissionsPerPixel.SetValue(1.0f);
    auto positions = EmitOnce();
    std::multiset<int> pixels;
    for (const auto& p : positions)
        if (p.w > 0.0f) pixels.insert(ImagePixelOf(p));
    EXPECT_EQ(pixels.size(), kImageLitPixels.size());
    for (int pixel : kImageLitPixels) EXPECT_EQ(pixels.count(pixel), 1u) << pixel;
    // The next step at a later time keeps the history: nothing more.
    positions = EmitOnce();
    uint32_t born = 0;
    for (const auto& p : positions) born += p.w > 0.0f ? 1 : 0;
    EXPECT_EQ(born, 0u) << "the lit pixels have had their birth";

    Tessarine::Core::Ref<D3D11::Texture> blank = MakeImage(std::vector<uint32_t>(kImageWidth * kImageHeight, 0u));
    ASSERT_TRUE(blank);
    m_emitter->m_limitEmissionsPerPixel = 0;
    m_emitter->SetImage(blank.Get(), false);
    positions = EmitOnce();
    born = 0;
    for (const auto& p : positions) born += p.w > 0.0f ? 1 : 0;
    EXPECT_EQ(born, 0u) << "no passing pixel, no birth";
    m_emitter->SetImage(nullptr, false);
}

TEST_F(ParticleImageEmitterGpuTest, ThicknessLayersThePixel)
{
    // A corner sample reads a quarter of the opaque texel: (0.25 - 0.1) x 255
    // gives 38 layers, z = layer / 255.
    m_emitter->SetImage(m_image.Get(), true);
    const auto positions = EmitOnce();
    std::set<float> layers;
    for (const auto& p : positions) {
        if (p.w <= 0.0f) continue;
        EXPECT_GE(p.z, 0.0f);
        EXPECT_LT(p.z, 38.0f / 255.0f + 1e-5f);
        const float layer = p.z * 255.0f;
        EXPECT_NEAR(layer, std::round(layer), 1e-3f);
        layers.insert(std::round(layer));
    }
    EXPECT_GT(layers.size(), 8u) << "births spread over the layers";
}

} // namespace

namespace {

TEST_F(ParticleImageEmitterGpuTest, FlipImageMirrorsTheRows)
{
    m_emitter->SetImage(m_image.Get(), false);
    m_emitter->m_flipImage = 1;
    m_emitter->m_worldMatrix.m[3][0] = 10.0f; // the flip comes before the emitter's own transform
    const auto positions = EmitOnce();
    uint32_t born = 0;
    for (auto p : positions) {
        if (p.w <= 0.0f) continue;
        ++born;
        p.x -= 10.0f;
        p.y = -p.y;
        EXPECT_TRUE(kImageLitPixels.count(ImagePixelOf(p))) << p.x << "," << p.y;
    }
    EXPECT_EQ(born, kImageParticles);
}

} // namespace
