// The voxel global illumination node's propagation, against a CPU sweep of
// the same rule: light enters a volume on the +d side and moves one voxel
// layer a step toward -d, blurred sideways (seven taps over the slice's
// lateral axis, then its up axis), attenuated by 0.92, and replaced by each
// layer's injected light in proportion to its occupancy. Also the slice
// axes and the usable resolutions.
#include "FwdTestSupport.h"

#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/raytrace/VoxelGlobalIlluminationNode.h"
#include "fwd/render/BaseShader.h"
#include "support/gpu/ReadBack.h"

#include <array>
#include <cmath>
#include <vector>

using namespace TessTest;

namespace {

using VGI = Fwd::VoxelGlobalIlluminationNode;
using Voxel = std::array<float, 4>;

constexpr int kR = 16;

int VoxelIndex(int x, int y, int z) { return (z * kR + y) * kR + x; }

// The sweep of one direction on the CPU.
std::vector<Voxel> CpuPropagate(const std::vector<Voxel>& injection, const int32_t d[3])
{
    static const float b[7] = {7 / 86.0f, 10 / 86.0f, 15 / 86.0f, 22 / 86.0f, 15 / 86.0f, 10 / 86.0f, 7 / 86.0f};
    int32_t lat[3], up[3];
    VGI::SliceAxes(d, lat, up);
    const int m = d[0] != 0 ? 0 : d[1] != 0 ? 1 : 2;
    std::vector<Voxel> out(injection.size(), Voxel{0, 0, 0, 0});
    std::vector<Voxel> slice(kR * kR, Voxel{0, 0, 0, 0}), blurred(kR * kR);
    for (int step = 0; step < kR; ++step) {
        const int s = d[m] < 0 ? step : kR - 1 - step;
        for (int y = 0; y < kR; ++y)
            for (int x = 0; x < kR; ++x) {
                Voxel sum{0, 0, 0, 1};
                for (int j = -3; j <= 3; ++j)
                    if (x + j >= 0 && x + j < kR)
                        for (int c = 0; c < 3; ++c) sum[c] += b[j + 3] * slice[y * kR + x + j][c];
                blurred[y * kR + x] = sum;
            }
        for (int y = 0; y < kR; ++y)
            for (int x = 0; x < kR; ++x) {
                float c3[3] = {0, 0, 0};
                for (int j = -3; j <= 3; ++j)
                    if (y + j >= 0 && y + j < kR)
                        for (int c = 0; c < 3; ++c) c3[c] += b[j + 3] * blurred[(y + j) * kR + x][c];
                int p[3];
                for (int a = 0; a < 3; ++a) p[a] = (a == m ? s : 0) + x * lat[a] + y * up[a];
                const Voxel& v = injection[VoxelIndex(p[0], p[1], p[2])];
                Voxel result{0, 0, 0, v[3]};
                for (int c = 0; c < 3; ++c) {
                    const float attenuated = 0.92f * c3[c];
                    result[c] = attenuated + v[3] * (v[c] - attenuated);
                }
                slice[y * kR + x] = result;
                out[VoxelIndex(p[0], p[1], p[2])] = result;
            }
    }
    return out;
}

class VoxelGlobalIlluminationGpuTest : public FwdGpuFixture {};

TEST_F(VoxelGlobalIlluminationGpuTest, SliceAxesAndResolutions)
{
    const struct {
        int32_t d[3];
        int32_t lat[3], up[3];
    } axes[] = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    for (const auto& a : axes) {
        int32_t lat[3], up[3];
        VGI::SliceAxes(a.d, lat, up);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lat[i], a.lat[i]);
            EXPECT_EQ(up[i], a.up[i]);
        }
    }
    const uint32_t resolutions[][2] = {{0, 64}, {64, 64}, {100, 64}, {128, 128}, {200, 128}, {256, 256}, {10000, 256}};
    for (const auto& r : resolutions) EXPECT_EQ(VGI::UsableResolution(r[0]), r[1]) << r[0];
}

TEST_F(VoxelGlobalIlluminationGpuTest, PropagationMatchesACpuSweep)
{
    auto x = Fwd::BaseShader::CreateFromEmbedded(VGI::kAdvectXEffectName);
    auto y = Fwd::BaseShader::CreateFromEmbedded(VGI::kAdvectYEffectName);
    ASSERT_TRUE(x && y);
    // A few emitting voxels, one half occupied, in an empty volume.
    std::vector<Voxel> injection(kR * kR * kR, Voxel{0, 0, 0, 0});
    injection[VoxelIndex(3, 8, 5)] = {1.0f, 0.5f, 0.25f, 1.0f};
    injection[VoxelIndex(12, 2, 11)] = {0.0f, 2.0f, 1.0f, 1.0f};
    injection[VoxelIndex(8, 8, 8)] = {0.0f, 0.0f, 0.0f, 0.5f}; // a half-open blocker
    injection[VoxelIndex(7, 9, 7)] = {0.2f, 0.2f, 0.8f, 1.0f};
    Tessarine::Core::Ref<D3D11::VolumeTexture> volume(new D3D11::VolumeTexture());
    ASSERT_TRUE(volume->Create(kR, kR, kR, 1, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, 0, injection.data(),
                               kR * 16, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false));
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    for (int k : {0, 3, 5}) {
        const int32_t* d = VGI::kDirectionTable[k];
        D3D11::VolumeTexture* out = VGI::Propagate(m_context.get(), x.Get(), y.Get(), volume.Get(), kR, d);
        ASSERT_NE(out, nullptr);
        const auto gpu = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), out->GetTexture(), 0));
        D3D11::VolumeTexture* given = out;
        Tessarine::Fwd::ReturnFieldVolume(given);
        const std::vector<Voxel> cpu = CpuPropagate(injection, d);
        ASSERT_EQ(gpu.size(), cpu.size());
        float worst = 0.0f, total = 0.0f;
        for (size_t i = 0; i < cpu.size(); ++i)
            for (int c = 0; c < 4; ++c) {
                worst = std::max(worst, std::fabs(gpu[i][c] - cpu[i][c]) / std::max(1.0f, std::fabs(cpu[i][c])));
                total += cpu[i][c];
            }
        EXPECT_LT(worst, 0.01f) << "direction " << k;
        EXPECT_GT(total, 1.0f) << "direction " << k; // light did travel
    }
    m_manager->ResetFrame();
}

} // namespace
