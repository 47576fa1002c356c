// The field emitter on the GPU, seen alone: given density textures (2D and
// 3D; a block of density 1 in density 0, and a uniform field whose
// border compares against 0) give births only in the texels a
// CPU reference lists, where the density changes within three texels;
// texels past 1023 are left out; the velocity step carries particles by
// the field's velocity and blends their colour toward the field's.

#include "ParticleBirthTestSupport.h"

#include "core/renderer/ExrWriter.h"
#include "d3d11/Texture.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/particles/ParticleGPUFieldEmitterNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace TessTest {
namespace {

using FieldEmitter = Fwd::ParticleGPUFieldEmitterNode;
constexpr uint32_t kFieldParticles = 512;
const float kFieldColour[3] = {0.25f, 0.5f, 0.75f};

// A density grid (alpha) with the field's colour in every texel.
struct FieldGrid {
    int w = 1, h = 1, d = 1;
    std::vector<float> density;
    float At(int x, int y, int z) const
    {
        if (x < 0 || y < 0 || z < 0 || x >= w || y >= h || z >= d) return 0.0f;
        return density[(size_t(z) * h + y) * w + x];
    }
    // How often the texel is listed: 0 to 4 by the steepness around it.
    int Entries(int x, int y, int z, float threshold) const
    {
        if (!(At(x, y, z) > threshold) || x > 1023 || y > 1023 || z > 1023) return 0;
        float g = std::fabs(At(x + 3, y, z) - At(x - 3, y, z)) + std::fabs(At(x, y + 3, z) - At(x, y - 3, z));
        if (d > 1) g += std::fabs(At(x, y, z + 3) - At(x, y, z - 3));
        return int(std::min(16.0f * g, 4.0f));
    }
    std::vector<float> Texels() const
    {
        std::vector<float> out;
        for (float a : density) out.insert(out.end(), {kFieldColour[0], kFieldColour[1], kFieldColour[2], a});
        return out;
    }
};

// Density 1 on [lo, hi) along x and y (and z in 3D), 0 elsewhere.
FieldGrid FieldBlock(int w, int h, int d, int lo, int hi, int loX = -1, int hiX = -1)
{
    FieldGrid g;
    g.w = w;
    g.h = h;
    g.d = d;
    g.density.assign(size_t(w) * h * d, 0.0f);
    if (loX < 0) loX = lo, hiX = hi;
    for (int z = 0; z < d; ++z)
        for (int y = lo; y < hi; ++y)
            for (int x = loX; x < hiX; ++x)
                if (d == 1 || (z >= lo && z < hi)) g.density[(size_t(z) * h + y) * w + x] = 1.0f;
    return g;
}

// Columns of density 1, six texels wide, six apart: every dense texel is
// listed four times.
FieldGrid FieldStripes(int w, int h)
{
    FieldGrid g;
    g.w = w;
    g.h = h;
    g.density.assign(size_t(w) * h, 0.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.density[size_t(y) * w + x] = (x / 6) % 2 == 0 ? 1.0f : 0.0f;
    return g;
}

class ParticleFieldEmitterGpuTest : public ParticleBirthGpuFixture {
protected:
    void SetUp() override
    {
        ParticleBirthGpuFixture::SetUp();
        MakeParticleBuffers(kFieldParticles);
        m_emitter = std::make_unique<FieldEmitter>();
        ASSERT_NE(m_emitter->GetActiveShader(), nullptr);
        PrepareEmitter(*m_emitter, kFieldParticles);
        m_emitter->m_life.SetValue(50.0f);
        m_emitter->m_lifeRandomness.SetValue(0.0f);
        m_emitter->m_randomness.SetValue(0.0f);
        m_emitter->m_emissionRate.SetValue(1.0f);
        // The field's cube: scaled by 2 and moved by (1, 0, 0).
        m_source.m_transform.m[0][0] = m_source.m_transform.m[1][1] = m_source.m_transform.m[2][2] = 2.0f;
        m_source.m_transform.m[3][0] = 1.0f;
    }
    void TearDown() override
    {
        m_emitter.reset();
        m_textures.clear();
        m_volumes.clear();
        ParticleBirthGpuFixture::TearDown();
    }
    void UseGrid(const FieldGrid& grid)
    {
        const std::vector<float> texels = grid.Texels();
        m_source.m_density2D = nullptr;
        m_source.m_density3D = nullptr;
        if (grid.d == 1) {
            Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
            ASSERT_TRUE(texture->Create(grid.w, grid.h, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, texels.data(),
                                        grid.w * 16, Gpu::Format(0), false, Gpu::Format(0)));
            m_source.m_density2D = texture.Get();
            m_textures.push_back(texture);
        } else {
            Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
            ASSERT_TRUE(volume->Create(grid.w, grid.h, grid.d, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, 0, texels.data(),
                                       grid.w * 16, Gpu::FORMAT_R32G32B32A32_FLOAT, false));
            m_source.m_density3D = volume.Get();
            m_volumes.push_back(volume);
        }
        m_source.m_size[0] = uint32_t(grid.w);
        m_source.m_size[1] = uint32_t(grid.h);
        m_source.m_size[2] = uint32_t(grid.d);
    }
    std::vector<BirthFloat4> EmitStep()
    {
        Step(*m_emitter, [&] { m_emitter->EmitFromField(m_context.get(), m_set, m_source); });
        return Positions();
    }

    std::unique_ptr<FieldEmitter> m_emitter;
    FieldEmitter::FieldSource m_source;
    std::vector<Tessarine::Core::Ref<D3D11::Texture>> m_textures;
    std::vector<Tessarine::Core::Ref<D3D11::VolumeTexture>> m_volumes;
};

TEST_F(ParticleFieldEmitterGpuTest, BirthsLieInTheTexelsWhereTheDensityIsSteep)
{
    const struct {
        const char* what;
        FieldGrid grid;
        int mostPerTexel; // births one texel may take (0: any number)
    } cases[] = {
            {"2D", FieldBlock(32, 32, 1, 8, 24), 0},
            {"3D", FieldBlock(16, 16, 16, 4, 12), 0},
            // Texels near the border compare against 0 beyond it.
            {"uniform 2D", FieldBlock(16, 16, 1, 0, 16), 0},
            // 266,240 dense texels ask for 1,064,960 entries, more than the
            // list holds: the count is bounded by the list, so that no birth
            // reads past it (which would give the texel of entry 0 about
            // eight of the births).
            {"more entries than the list holds", FieldStripes(1024, 520), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseGrid(c.grid);
        const auto positions = EmitStep();
        const auto colours = ReadStructuredBuffer<std::array<uint16_t, 4>>(m_set->m_colour);
        std::map<std::array<int, 3>, int> reached;
        uint32_t born = 0;
        for (uint32_t p = 0; p < kFieldParticles; ++p) {
            if (positions[p].w <= 0.0f) continue;
            ++born;
            // Back through the field's transform into texture space.
            const float t[3] = {((positions[p].x - 1.0f) / 2.0f + 1.0f) * 0.5f, (positions[p].y / 2.0f + 1.0f) * 0.5f,
                                (positions[p].z / 2.0f + 1.0f) * 0.5f};
            const int size[3] = {c.grid.w, c.grid.h, c.grid.d};
            std::array<int, 3> cell{0, 0, 0};
            for (int k = 0; k < (c.grid.d > 1 ? 3 : 2); ++k) cell[k] = int(std::floor(t[k] * float(size[k])));
            if (c.grid.d == 1) {
                EXPECT_FLOAT_EQ(positions[p].z, 0.0f) << "on the field's plane";
            }
            EXPECT_GT(c.grid.Entries(cell[0], cell[1], cell[2], 0.25f), 0)
                    << cell[0] << "," << cell[1] << "," << cell[2] << " is not a steep texel";
            ++reached[cell];
            // Colour halves in the packed order (r, b, g, a).
            EXPECT_NEAR(Tessarine::Core::HalfToFloat(colours[p][0]), kFieldColour[0], 1e-3f);
            EXPECT_NEAR(Tessarine::Core::HalfToFloat(colours[p][2]), kFieldColour[1], 1e-3f);
            EXPECT_NEAR(Tessarine::Core::HalfToFloat(colours[p][1]), kFieldColour[2], 1e-3f);
        }
        EXPECT_EQ(born, kFieldParticles) << "every listed texel has density";
        EXPECT_GT(reached.size(), 20u) << "births spread over the steep texels";
        int most = 0;
        for (const auto& entry : reached) most = std::max(most, entry.second);
        if (c.mostPerTexel > 0) {
            EXPECT_LE(most, c.mostPerTexel);
        }
    }
}

TEST_F(ParticleFieldEmitterGpuTest, TexelsPast1023EmitNothing)
{
    const struct {
        const char* what;
        FieldGrid grid;
        bool emits;
    } cases[] = {
            {"a block below 1024", FieldBlock(1100, 8, 1, 0, 8, 1000, 1010), true},
            {"a block past 1023", FieldBlock(1100, 8, 1, 0, 8, 1040, 1050), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseGrid(c.grid);
        const uint32_t born = Born(EmitStep());
        EXPECT_EQ(born > 0u, c.emits) << born;
    }
}

TEST_F(ParticleFieldEmitterGpuTest, VelocityStepCarriesParticlesInsideTheField)
{
    // A uniform velocity of (1, 0.5, 0.25) texture units per second, density
    // 1 everywhere; a 2D field moves in x and y only.
    for (int depth : {1, 8}) {
        SCOPED_TRACE(depth);
        UseGrid(FieldBlock(8, 8, depth, 0, 8));
        std::vector<float> velocity;
        for (int i = 0; i < 8 * 8 * depth; ++i) velocity.insert(velocity.end(), {1.0f, 0.5f, 0.25f, 0.0f});
        Tessarine::Core::Ref<D3D11::Texture> texture(new D3D11::Texture());
        Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
        m_source.m_velocity2D = nullptr;
        m_source.m_velocity3D = nullptr;
        if (depth == 1) {
            ASSERT_TRUE(texture->Create(8, 8, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, false, velocity.data(), 8 * 16,
                                        Gpu::Format(0), false, Gpu::Format(0)));
            m_source.m_velocity2D = texture.Get();
        } else {
            ASSERT_TRUE(volume->Create(8, 8, 8, 1, Gpu::FORMAT_R32G32B32A32_FLOAT, 0, velocity.data(), 8 * 16,
                                       Gpu::FORMAT_R32G32B32A32_FLOAT, false));
            m_source.m_velocity3D = volume.Get();
        }
        m_emitter->m_velocityAmount.SetValue(1.0f);
        m_set->ResetMaterials();
        m_emitter->RegisterMaterial(m_set);
        const uint32_t own = m_emitter->GetMaterialIndex();
        const float dt = 0.1f;
        m_set->m_stepDelta = dt;
        // World points: the field spans x in [-1, 3], y and z in [-2, 2].
        const struct {
            float x, y, z;
            uint32_t material;
            float weight; // of the full displacement
        } particles[] = {
                {1.0f, 0.0f, 0.5f, own, 1.0f},      // the centre
                {2.5f, -1.5f, -1.0f, own, 1.0f},    // inside, near a corner
                {3.05f, 0.0f, 0.0f, own, 0.75f},    // 0.0125 texture units beyond the right edge
                {9.0f, 0.0f, 0.0f, own, 0.0f},      // far outside
                {1.0f, 0.0f, 0.0f, own + 1, -1.0f}, // another emitter's particle: untouched
        };
        const uint32_t n = uint32_t(std::size(particles));
        std::vector<BirthFloat4> positions(kFieldParticles, {0, 0, 0, 0});
        std::vector<BirthProperties> properties(kFieldParticles, {0xFFu, 0, 0, 0});
        std::vector<std::array<uint16_t, 4>> colours(kFieldParticles, {0, 0, 0, Tessarine::Core::FloatToHalf(1.0f)});
        for (uint32_t i = 0; i < n; ++i) {
            positions[i] = {particles[i].x, particles[i].y, particles[i].z, 10.0f};
            properties[i].materialIndex = particles[i].material;
        }
        m_buffers->Write(m_set->m_positionLife, positions);
        m_buffers->Write(m_set->m_property, properties);
        m_buffers->Write(m_set->m_colour, colours);
        m_buffers->Write(m_set->m_affectorVelocity, std::vector<BirthFloat4>(kFieldParticles, {0, 0, 0, 0.5f}));
        m_emitter->MoveByField(m_context.get(), m_set, m_source);
        const auto moved = ReadStructuredBuffer<BirthFloat4>(m_set->m_affectorVelocity);
        const auto blended = ReadStructuredBuffer<std::array<uint16_t, 4>>(m_set->m_colour);
        for (uint32_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            // Twenty steps of velocity x dt x 0.05 move the texture point by
            // velocity x dt; the field's scale of 2 doubles that twice over.
            const float w = std::max(particles[i].weight, 0.0f);
            EXPECT_NEAR(moved[i].x, 4.0f * 1.0f * dt * w, 2e-3f);
            EXPECT_NEAR(moved[i].y, 4.0f * 0.5f * dt * w, 2e-3f);
            EXPECT_NEAR(moved[i].z, depth > 1 ? 4.0f * 0.25f * dt * w : 0.0f, 2e-3f);
            EXPECT_FLOAT_EQ(moved[i].w, 0.5f) << "w is not the step's";
            const float red = Tessarine::Core::HalfToFloat(blended[i][0]);
            const float expectedRed = particles[i].weight < 0.0f ? 0.0f : kFieldColour[0];
            EXPECT_NEAR(red, expectedRed, 1e-3f) << "the colour takes the field's at dt x 10 = 1";
        }
    }
}

} // namespace
} // namespace TessTest
