// The image emitter on the GPU, seen alone: the test makes the particle
// system's buffers with every slot dead and listed for respawn, hands the
// emitter a 5 x 3 image whose one opaque texel lights the pixels
// whose corners touch it (each pixel is sampled at its corner, linearly),
// and checks where the births land, how a per-pixel limit caps them and
// how thickness layers them.

#include "ParticleBirthTestSupport.h"

#include "d3d11/Texture.h"
#include "fwd/particles/ParticleGPUImageEmitterNode.h"

#include <algorithm>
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

namespace {

// The hash of the pixel emitters' kernels.
uint32_t PixelHash(uint32_t n)
{
    const uint32_t m = (n << 13) ^ n;
    return (m * (m * m * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
}

// The pyramid a step builds is the exact 2 x 2 sums of its per-pixel counts,
// level by level, and every birth lands on the pixel and layer that walking
// those sums down from its key finds: an image of 37 x 23 layered pixels
// (a 32 x 16 base, six levels), a thousand births.
TEST_F(ParticleImageEmitterGpuTest, PyramidSumsAndDescentAreExact)
{
    constexpr uint32_t w = 37, h = 23, particles = 1000;
    MakeParticleBuffers(particles);
    m_emitter->m_maxParticleCount.SetValue(float(particles));
    std::vector<uint32_t> texels(w * h);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = (PixelHash(i) % 3 == 0 ? 0u : (PixelHash(i + 77u) & 0xFFu) << 24) | 0x00FFFFFFu;
    Tessarine::Core::Ref<D3D11::Texture> image(new D3D11::Texture());
    ASSERT_TRUE(image->Create(w, h, 1, Tessarine::Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, texels.data(), w * 4,
                              Tessarine::Platform::Gpu::Format(0), false, Tessarine::Platform::Gpu::Format(0)));
    m_emitter->SetImage(image.Get(), true);
    const auto positions = EmitOnce();

    const Tessarine::Fwd::ParticleImagePyramid& pyramid = m_emitter->GetPyramid();
    const auto shape = pyramid.GetShape();
    ASSERT_EQ(shape.m_levels, 6u);
    auto counts = ReadStructuredBuffer<uint32_t>(pyramid.GetParticleCounts());
    const auto cells = ReadStructuredBuffer<uint32_t>(pyramid.GetHistopyramid());
    ASSERT_GE(counts.size(), size_t(w * h));
    ASSERT_GE(cells.size(), size_t(shape.m_cells));
    counts.resize(w * h);
    // The sums, base first, as the definition adds them.
    std::vector<uint32_t> sums;
    std::vector<uint32_t> offsets;
    auto pixel = [&](uint32_t x, uint32_t y) { return x < w && y < h ? counts[y * w + x] : 0u; };
    for (uint32_t level = 0; level < shape.m_levels; ++level) {
        const uint32_t lw = std::max(1u, shape.m_width >> level), lh = std::max(1u, shape.m_height >> level);
        const uint32_t bw = level ? std::max(1u, shape.m_width >> (level - 1)) : 0u;
        const uint32_t bh = level ? std::max(1u, shape.m_height >> (level - 1)) : 0u;
        const uint32_t below = level ? offsets[level - 1] : 0u;
        auto cell = [&](uint32_t x, uint32_t y) { return x < bw && y < bh ? sums[below + y * bw + x] : 0u; };
        offsets.push_back(uint32_t(sums.size()));
        for (uint32_t y = 0; y < lh; ++y)
            for (uint32_t x = 0; x < lw; ++x) {
                const uint32_t px = 2 * x, py = 2 * y;
                if (level == 0)
                    sums.push_back(px < w && py < h ? pixel(px, py) + pixel(px, py + 1) + pixel(px + 1, py) +
                                                              pixel(px + 1, py + 1)
                                                    : 0u);
                else
                    sums.push_back(cell(px, py) + cell(px + 1, py) + cell(px, py + 1) + cell(px + 1, py + 1));
            }
    }
    ASSERT_EQ(sums.size(), size_t(shape.m_cells));
    for (uint32_t i = 0; i < shape.m_cells; ++i) ASSERT_EQ(cells[i], sums[i]) << "cell " << i;
    const uint32_t total = sums.back();
    ASSERT_GT(total, 10000u) << "layered pixels";

    uint32_t born = 0;
    for (uint32_t p = 0; p < particles; ++p) {
        if (positions[p].w <= 0.0f) continue;
        ++born;
        // The deterministic key of slot p, then the walk down.
        uint32_t key = (uint32_t(float(p) / float(particles + 1u) * float(total)) + PixelHash(p)) % total;
        uint32_t cx = 0, cy = 0;
        for (int level = int(shape.m_levels) - 2; level >= 0; --level) {
            const uint32_t lw = std::max(1u, shape.m_width >> level), lh = std::max(1u, shape.m_height >> level);
            bool found = false;
            for (uint32_t c = 0; c < 4 && !found; ++c) {
                const uint32_t x = 2 * cx + (c & 1), y = 2 * cy + (c >> 1);
                const uint32_t n = x < lw && y < lh ? sums[offsets[level] + y * lw + x] : 0u;
                if (key < n) {
                    cx = x;
                    cy = y;
                    found = true;
                } else {
                    key -= n;
                }
            }
            if (!found) cx = cy = key = 0;
        }
        uint32_t px = 2 * cx, py = 2 * cy;
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t x = 2 * cx + (c & 1), y = 2 * cy + (c >> 1), n = pixel(x, y);
            if (key < n) {
                px = x;
                py = y;
                break;
            }
            key -= n;
        }
        SCOPED_TRACE(p);
        EXPECT_FLOAT_EQ(positions[p].x, 2.0f * float(px) / float(w) - 1.0f);
        EXPECT_FLOAT_EQ(positions[p].y, 2.0f * float(py) / float(h) - 1.0f);
        EXPECT_FLOAT_EQ(positions[p].z, float(key) / 255.0f);
    }
    EXPECT_EQ(born, particles);
    m_emitter->SetImage(nullptr, false);
}

} // namespace

