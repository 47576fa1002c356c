// The final-gathering effect's particle volume against a CPU splat: each
// live particle inside the grid adds its colour x alpha and its alpha, in
// fixed point (1/1024), to the 64^3 voxel it lies in once moved by the
// system's displacement (none past the displacement buffer's end), a word
// holding at its
// largest value once the sum passes it; dead particles, slots past the
// count, particles outside the grid or at a position that is not a number
// add nothing. A light-volume cell of a coarser gather takes the voxels
// inside it over the voxels of a face.
#include "PostEffectTestSupport.h"

#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/postfx/FinalGatheringNode.h"
#include "fwd/render/BaseShader.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/StructuredBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

using namespace TessTest;

namespace {

namespace OC = Tessarine::Fwd::ObjectCompute;
using Tessarine::Fwd::FinalGatheringNode;

constexpr uint32_t kVoxels = FinalGatheringNode::kParticleVolumeResolution;

struct Particle {
    std::array<float, 4> positionLife;
    float lifeSpan;
    std::array<float, 4> colour;
    std::array<float, 3> displacement = {0.0f, 0.0f, 0.0f};
};

// IEEE half of a float (the values here are exact in half precision, or
// infinite, or NaN).
uint16_t Half(float v)
{
    if (std::isnan(v)) return 0x7E00;
    if (std::isinf(v)) return v > 0 ? 0x7C00 : 0xFC00;
    if (v == 0.0f) return 0;
    const uint16_t sign = v < 0 ? 0x8000 : 0;
    int exponent = 0;
    const float mantissa = std::frexp(std::fabs(v), &exponent); // [0.5, 1)
    return uint16_t(sign | uint16_t((exponent + 14) << 10) | uint16_t(std::lround((mantissa * 2 - 1) * 1024)));
}

// The centre of voxel (x, y, z) of the grid over [-1, 1]^3.
std::array<float, 4> VoxelCentre(int x, int y, int z, float life)
{
    auto at = [](int i) { return (float(i) + 0.5f) / float(kVoxels) * 2.0f - 1.0f; };
    return {at(x), at(y), at(z), life};
}

uint32_t Fixed(double v)
{
    v = std::isnan(v) || v < 0 ? 0.0 : std::min(v, 65504.0);
    return uint32_t(v * 1024.0 + 0.5);
}

class FinalGatheringParticleVolumeGpuTest : public PostEffectGpuFixture {};

TEST_F(FinalGatheringParticleVolumeGpuTest, LiveParticlesInsideTheGridAddToTheirVoxelAsTheCpuSplat)
{
    FinalGatheringNode node;
    Tessarine::Fwd::BaseShader* effect = node.CurrentEffect();
    ASSERT_NE(effect, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Particle> particles = {
            {VoxelCentre(10, 20, 30, 1.0f), 2.0f, {1.0f, 0.5f, 0.25f, 0.5f}},  // one voxel
            {VoxelCentre(10, 20, 30, 0.5f), 2.0f, {2.0f, 0.0f, 1.0f, 1.0f}},   // the same voxel: summed
            {VoxelCentre(0, 0, 0, 3.0f), 4.0f, {0.125f, 0.25f, 0.5f, 1.0f}},   // the first voxel
            {VoxelCentre(63, 63, 63, 1.0f), 1.0f, {1.0f, 1.0f, 1.0f, 0.25f}},  // the last voxel
            {VoxelCentre(5, 5, 5, 0.0f), 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},      // dead: no life left
            {VoxelCentre(6, 6, 6, 1.0f), 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},      // dead: no life span
            {{1.5f, 0.0f, 0.0f, 1.0f}, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},        // outside the grid
            {{nan, 0.0f, 0.0f, 1.0f}, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},         // not a number
            {VoxelCentre(7, 7, 7, 1.0f), 1.0f, {nan, 1.0f, -2.0f, 1.0f}},      // bad colours count 0
            // Displaced by (+3, -2, +1) voxels of 1/32: drawn in voxel (23, 18, 13).
            {VoxelCentre(20, 20, 12, 1.0f), 1.0f, {0.5f, 1.0f, 0.25f, 1.0f}, {0.09375f, -0.0625f, 0.03125f}},
            // Displaced out of the grid: nothing.
            {VoxelCentre(62, 30, 30, 1.0f), 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}, {0.25f, 0.0f, 0.0f}},
    };
    const size_t displaced = particles.size(); // the displacement buffer ends here
    // A voxel whose red sum passes the largest word: 70 x 65504 x 1024.
    for (int i = 0; i < 70; ++i)
        particles.push_back({VoxelCentre(40, 1, 2, 1.0f), 1.0f, {65504.0f, 0.0f, 0.0f, 1.0f}});
    const uint32_t count = uint32_t(particles.size());
    // One slot past the count holds a live particle that is not drawn.
    particles.push_back({VoxelCentre(9, 9, 9, 1.0f), 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}});

    std::vector<std::array<float, 4>> positions, velocities;
    std::vector<std::array<uint32_t, 2>> colours;
    for (const Particle& p : particles) {
        positions.push_back(p.positionLife);
        velocities.push_back({0.0f, 0.0f, 0.0f, p.lifeSpan});
        const auto& c = p.colour;
        colours.push_back({uint32_t(Half(c[0])) | uint32_t(Half(c[2])) << 16, uint32_t(Half(c[1])) | uint32_t(Half(c[3])) << 16});
    }
    auto* positionBuffer = OC::Make(uint32_t(positions.size()), 16, positions.data());
    auto* velocityBuffer = OC::Make(uint32_t(velocities.size()), 16, velocities.data());
    auto* colourBuffer = OC::Make(uint32_t(colours.size()), 8, colours.data());
    // The particle system's displacement: x, z | y, w halves.
    std::vector<std::array<uint32_t, 2>> displacements;
    for (size_t i = 0; i < displaced; ++i) {
        const auto& d = particles[i].displacement;
        displacements.push_back({uint32_t(Half(d[0])) | uint32_t(Half(d[2])) << 16, uint32_t(Half(d[1]))});
    }
    auto* displacementBuffer = OC::Make(uint32_t(displacements.size()), 8, displacements.data());
    const std::vector<uint32_t> zeros(size_t(kVoxels) * kVoxels * kVoxels * 4, 0u);
    auto* volume = OC::Make(uint32_t(zeros.size()), 4, zeros.data(), true);
    ASSERT_TRUE(positionBuffer && velocityBuffer && colourBuffer && displacementBuffer && volume);

    // World [-1, 1]^3 onto the grid's [0, 1]^3 (row vectors).
    Tessarine::Core::Matrix44 toGrid;
    toGrid.SetIdentity();
    for (int a = 0; a < 3; ++a) {
        toGrid.m[a][a] = 0.5f;
        toGrid.m[3][a] = 0.5f;
    }
    Tessarine::Core::Matrix44 system;
    system.SetIdentity();
    effect->GetVariableBySemantic("WORLDTOGRIDTRANSFORM")->SetMatrix(toGrid);
    effect->GetVariableBySemantic("PARTICLESYSTEMTRANSFORM")->SetMatrix(system);
    OC::BindUInt(effect, "VOLUMEGRIDSIZE", kVoxels);
    OC::BindUInt(effect, "NUMPARTICLES", count);
    OC::Bind(effect, "PARTICLEPOSITIONBUFFER", positionBuffer);
    OC::Bind(effect, "PARTICLEVELOCITYBUFFER", velocityBuffer);
    OC::Bind(effect, "PARTICLECOLOURBUFFER", colourBuffer);
    OC::Bind(effect, "DISPLACEMENTBUFFER", displacementBuffer);
    OC::Bind(effect, "RWPARTICLEVOLUMEBUFFER", volume);
    ASSERT_TRUE(OC::Run(effect, "RenderParticlesToVolume", uint32_t(particles.size()), m_context.get()));
    OC::Bind(effect, "RWPARTICLEVOLUMEBUFFER", nullptr);

    // The CPU splat of the same particles.
    std::map<uint32_t, std::array<uint64_t, 4>> expected;
    auto add = [&](int x, int y, int z, const std::array<float, 4>& c) {
        auto& words = expected[((uint32_t(z) * kVoxels + uint32_t(y)) * kVoxels + uint32_t(x)) * 4];
        const double alpha = c[3];
        for (int k = 0; k < 3; ++k) words[k] += Fixed(double(c[k]) * alpha);
        words[3] += Fixed(alpha);
    };
    add(10, 20, 30, particles[0].colour);
    add(10, 20, 30, particles[1].colour);
    add(0, 0, 0, particles[2].colour);
    add(63, 63, 63, particles[3].colour);
    add(7, 7, 7, particles[8].colour);
    add(23, 18, 13, particles[9].colour);
    for (int i = 0; i < 70; ++i) add(40, 1, 2, particles[displaced].colour);

    const std::vector<uint32_t> words = ReadStructuredBuffer<uint32_t>(volume);
    ASSERT_EQ(words.size(), zeros.size());
    size_t strays = 0;
    for (size_t i = 0; i < words.size(); i += 4) {
        const auto it = expected.find(uint32_t(i));
        for (int k = 0; k < 4; ++k) {
            const uint64_t want = it == expected.end() ? 0 : std::min<uint64_t>(it->second[k], 0xFFFFFFFFu);
            if (it == expected.end()) {
                strays += words[i + k] != 0;
                continue;
            }
            EXPECT_EQ(words[i + k], want) << "voxel word " << i + k;
        }
    }
    EXPECT_EQ(strays, 0u);
    EXPECT_EQ(words[(uint32_t(2 * kVoxels + 1) * kVoxels + 40) * 4], 0xFFFFFFFFu) << "the passed sum holds";

    // A 16^3 gather: cell (2, 5, 7) holds voxel (10, 20, 30), over the 16
    // voxels of a cell's face.
    constexpr uint32_t r = 16;
    const std::vector<std::array<float, 4>> cleared(r * r * r * FinalGatheringNode::kLightVolumeRecords);
    auto* light = OC::Make(uint32_t(cleared.size()), 16, cleared.data(), true);
    ASSERT_NE(light, nullptr);
    OC::BindUInt(effect, "GRIDRESOLUTION", r);
    OC::Bind(effect, "PARTICLEVOLUMEBUFFER", volume);
    OC::Bind(effect, "RWLIGHTVOLUMEBUFFER", light);
    ASSERT_TRUE(OC::Run(effect, "CopyParticleVolume", r * r * r, m_context.get()));
    OC::Bind(effect, "RWLIGHTVOLUMEBUFFER", nullptr);
    OC::Bind(effect, "PARTICLEVOLUMEBUFFER", nullptr);
    const std::vector<std::array<float, 4>> cells = ReadStructuredBuffer<std::array<float, 4>>(light);
    const auto& cell = cells[((7 * r + 5) * r + 2) * FinalGatheringNode::kLightVolumeRecords + 3];
    const auto& voxel = expected[((30u * kVoxels + 20u) * kVoxels + 10u) * 4];
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(cell[k], double(voxel[k]) / (1024.0 * 16.0), 1e-4) << k;
    const auto& empty = cells[((3 * r + 3) * r + 3) * FinalGatheringNode::kLightVolumeRecords + 3];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(empty[k], 0.0f) << k;

    for (auto* b : {positionBuffer, velocityBuffer, colourBuffer, displacementBuffer, volume, light}) b->Release();
}

} // namespace
