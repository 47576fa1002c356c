// The image emitter on the GPU, seen alone: the test makes the particle
// system's buffers with every slot dead and listed for respawn, hands the
// emitter a 5 x 3 image whose one opaque texel lights the pixels
// whose corners touch it (each pixel is sampled at its corner, linearly),
// and checks where the births land, how a per-pixel limit caps them and
// how thickness layers them.

#include "ParticleBirthTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/particles/ParticleGPUImageEmitterNode.h"

#include <cmath>
#include <set>
#include <vector>

using namespace TessTest;
using ImageEmitter = Tessarine::Fwd::ParticleGPUImageEmitterNode;

namespace {

constexpr uint32_t kImageParticles = 64, kImageWidth = 5, kImageHeight = 3;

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

class ParticleImageEmitterGpuTest : public ParticleBirthGpuFixture {
protected:
    void SetUp() override
    {
        ParticleBirthGpuFixture::SetUp();
        MakeParticleBuffers(kImageParticles);
        m_emitter = std::make_unique<ImageEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        ParticleBirthBuffers::Configure(*m_emitter, m_emitter->m_life, m_emitter->m_lifeRandomness,
                                        m_emitter->m_randomness, m_emitter->m_emissionRate, kImageParticles);

        // One opaque texel at (3, 1), red; the rest clear.
        std::vector<uint32_t> texels(kImageWidth * kImageHeight, 0u);
        texels[1 * kImageWidth + 3] = 0xFF0000FFu;
        m_image = MakeImage(texels);
    }
    void TearDown() override
    {
        m_emitter.reset();
        m_image.Reset(nullptr);
        ParticleBirthGpuFixture::TearDown();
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

    // Every slot dead and listed; one emission step.
    std::vector<BirthFloat4> EmitOnce()
    {
        m_buffers->EmitOnce(*m_emitter, m_context.get());
        return Positions();
    }

    // The image pixel a birth at this position came from (-1 when none).
    static int ImagePixelOf(const BirthFloat4& p)
    {
        const float px = (p.x + 1.0f) * kImageWidth / 2.0f, py = (p.y + 1.0f) * kImageHeight / 2.0f;
        const int x = int(std::lround(px)), y = int(std::lround(py));
        if (std::fabs(px - x) > 1e-3f || std::fabs(py - y) > 1e-3f) return -1;
        return y * int(kImageWidth) + x;
    }

    Tessarine::Core::Ref<D3D11::Texture> m_image;
    std::unique_ptr<ImageEmitter> m_emitter;
};

// The pixels whose corner samples reach the opaque texel (3, 1).
const std::set<int> kImageLitPixels = {1 * 5 + 3, 1 * 5 + 4, 2 * 5 + 3, 2 * 5 + 4};

TEST_F(ParticleImageEmitterGpuTest, BirthsLandOnlyOnPassingPixels)
{
    m_emitter->SetImage(m_image.Get(), false);
    const auto positions = EmitOnce();
    const auto properties = ReadStructuredBuffer<BirthProperties>(m_set->m_property);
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
