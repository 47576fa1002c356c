// The voxel global illumination node's propagation, against a CPU sweep of
// the same rule: light enters a volume on the +d side and moves one voxel
// layer a step toward -d, blurred sideways (seven taps over the slice's
// lateral axis, then its up axis), attenuated by 0.92, and replaced by each
// layer's injected light in proportion to its occupancy; one direction at a
// time and the six at once. Also the slice
// axes and the usable resolutions.
//
// Then the whole bounce in a closed box of twelve quads (each face in two
// halves; a red and a green wall) lit inside by a point light, against a
// CPU reference on the same voxel grid: the light-cache cells read back
// (their centres, normals, albedo and direct light) are injected per
// direction (the mean over a voxel's cells of their light times how much
// they face the direction), swept across the volume, and gathered at every
// cell and at every pixel a camera inside the box sees (the volume read
// trilinearly just off the surface, weighted by how much the surface faces
// the direction). The cells' gather times their albedo is the bounce they
// send the next frame, matched by cell, not by light-cache texel: the
// octree may list its cells in another order when it is built again. Both
// with an octree built again each frame and with one built once.
#include "FwdTestSupport.h"
#include "LitQuadSupport.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldResources.h"
#include "fwd/raytrace/TriangleOctreeNode.h"
#include "fwd/raytrace/VoxelGlobalIlluminationNode.h"
#include "fwd/render/BaseShader.h"
#include "scenegraph/lights/LightNode.h"
#include "scenegraph/lights/LightRecord.h"
#include "support/gpu/ReadBack.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace TessTest;

namespace {

using VGI = Fwd::VoxelGlobalIlluminationNode;
using Voxel = std::array<float, 4>;

constexpr int kR = 16;

size_t VoxelIndex(int x, int y, int z, int r = kR) { return (size_t(z) * r + y) * r + x; }

// The sweep of one direction on the CPU over an r^3 volume.
std::vector<Voxel> CpuPropagate(const std::vector<Voxel>& injection, const int32_t d[3], int r = kR)
{
    static const float b[7] = {7 / 86.0f, 10 / 86.0f, 15 / 86.0f, 22 / 86.0f, 15 / 86.0f, 10 / 86.0f, 7 / 86.0f};
    int32_t lat[3], up[3];
    VGI::SliceAxes(d, lat, up);
    const int m = d[0] != 0 ? 0 : d[1] != 0 ? 1 : 2;
    std::vector<Voxel> out(injection.size(), Voxel{0, 0, 0, 0});
    std::vector<Voxel> slice(size_t(r) * r, Voxel{0, 0, 0, 0}), blurred(size_t(r) * r);
    for (int step = 0; step < r; ++step) {
        const int s = d[m] < 0 ? step : r - 1 - step;
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < r; ++x) {
                Voxel sum{0, 0, 0, 1};
                for (int j = -3; j <= 3; ++j)
                    if (x + j >= 0 && x + j < r)
                        for (int c = 0; c < 3; ++c) sum[c] += b[j + 3] * slice[y * r + x + j][c];
                blurred[y * r + x] = sum;
            }
        for (int y = 0; y < r; ++y)
            for (int x = 0; x < r; ++x) {
                float c3[3] = {0, 0, 0};
                for (int j = -3; j <= 3; ++j)
                    if (y + j >= 0 && y + j < r)
                        for (int c = 0; c < 3; ++c) c3[c] += b[j + 3] * blurred[(y + j) * r + x][c];
                int p[3];
                for (int a = 0; a < 3; ++a) p[a] = (a == m ? s : 0) + x * lat[a] + y * up[a];
                const size_t at = VoxelIndex(p[0], p[1], p[2], r);
                const Voxel& v = injection[at];
                Voxel result{0, 0, 0, v[3]};
                for (int c = 0; c < 3; ++c) {
                    const float attenuated = 0.92f * c3[c];
                    result[c] = attenuated + v[3] * (v[c] - attenuated);
                }
                slice[y * r + x] = result;
                out[at] = result;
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
    // The same injection for each of the six directions, stacked along z,
    // for the six sweeps at once.
    std::vector<Voxel> stacked;
    for (int k = 0; k < VGI::kDirections; ++k) stacked.insert(stacked.end(), injection.begin(), injection.end());
    Tessarine::Core::Ref<D3D11::VolumeTexture> six(new D3D11::VolumeTexture());
    ASSERT_TRUE(six->Create(kR, kR, kR * VGI::kDirections, 1, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, 0,
                            stacked.data(), kR * 16, Tessarine::Platform::Gpu::FORMAT_R32G32B32A32_FLOAT, false));
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0}, background);
    D3D11::VolumeTexture* all[VGI::kDirections] = {};
    // One direction at a time for three directions, then all six at once.
    // The two take their steps differently (tiles in group memory, and two
    // dispatches a texel at once) with the same sums: the same volumes.
    const int order[] = {0, 3, 5, 0, 1, 2, 3, 4, 5};
    std::map<int, std::vector<Voxel>> alone;
    for (int n = 0; n < 9; ++n) {
        const int k = order[n];
        const bool together = n >= 3;
        if (n == 3) {
            ASSERT_TRUE(VGI::PropagateAll(m_context.get(), y.Get(), six.Get(), kR, all));
        }
        SCOPED_TRACE(together ? "the six at once" : "one direction");
        const int32_t* d = VGI::kDirectionTable[k];
        D3D11::VolumeTexture* out =
                together ? all[k] : VGI::Propagate(m_context.get(), x.Get(), y.Get(), volume.Get(), kR, d);
        ASSERT_NE(out, nullptr);
        const auto gpu = HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), out->GetTexture(), 0));
        D3D11::VolumeTexture* given = out;
        Tessarine::Fwd::ReturnFieldVolume(given);
        all[k] = nullptr;
        if (!together) {
            alone[k] = gpu;
        } else if (alone.count(k)) {
            EXPECT_TRUE(alone[k] == gpu) << "direction " << k << " differs swept alone and with the six";
        }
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

// ---- the bounce in a box of twelve quads

using VoxelGIVec3 = std::array<float, 3>;

float VoxelGIDot(const VoxelGIVec3& a, const VoxelGIVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

VoxelGIVec3 VoxelGITransform(const Tessarine::Core::Matrix44& m, const VoxelGIVec3& v, float w)
{
    VoxelGIVec3 out;
    for (int c = 0; c < 3; ++c) out[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + w * m.m[3][c];
    return out;
}

// A light-cache texel that holds a cell.
struct VoxelGICell {
    size_t texel;
    uint32_t key; // the fine cell, x | y << 8 | z << 16
    VoxelGIVec3 position, normal, albedo, direct;
};

// What the CPU computes of one frame: the six swept volumes from the cells'
// light (their direct light plus the bounce each cell sent last frame).
class VoxelGIReference {
public:
    VoxelGIReference(int r, const Tessarine::Core::Matrix44& worldToGrid, const std::vector<VoxelGICell>& cells,
                     const std::map<uint32_t, VoxelGIVec3>& bounce)
        : m_r(r), m_worldToGrid(worldToGrid)
    {
        const int scale = 256 / r;
        const float limit = r == 256 ? 1.0f : 10.0f;
        for (int k = 0; k < 6; ++k) {
            const int32_t* d = VGI::kDirectionTable[k];
            std::vector<Voxel> injection(size_t(r) * r * r, Voxel{0, 0, 0, 0});
            std::vector<int> counts(injection.size(), 0);
            for (const VoxelGICell& cell : cells) {
                const VoxelGIVec3 n = Normalised(cell.normal);
                const float f = std::clamp(-(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]), 0.0f, 1.0f);
                const auto sent = bounce.find(cell.key);
                const size_t at = VoxelIndex(int(cell.key & 255) / scale, int((cell.key >> 8) & 255) / scale,
                                             int(cell.key >> 16) / scale, r);
                for (int c = 0; c < 3; ++c) {
                    const float light = cell.direct[c] + (sent != bounce.end() ? sent->second[c] : 0.0f);
                    injection[at][c] += std::clamp(light, 0.0f, limit) * f;
                }
                ++counts[at];
            }
            for (size_t i = 0; i < injection.size(); ++i)
                if (counts[i] > 0) {
                    for (int c = 0; c < 3; ++c) injection[i][c] /= float(counts[i]);
                    injection[i][3] = 1.0f;
                }
            m_volumes[k] = CpuPropagate(injection, d, r);
        }
    }

    // The light gathered at a world point of a surface with the world normal.
    VoxelGIVec3 Gather(const VoxelGIVec3& position, const VoxelGIVec3& normal) const
    {
        const VoxelGIVec3 g = VoxelGITransform(m_worldToGrid, position, 1.0f);
        const VoxelGIVec3 m = Normalised(VoxelGITransform(m_worldToGrid, Normalised(normal), 0.0f));
        VoxelGIVec3 sum = {0, 0, 0};
        for (int k = 0; k < 6; ++k) {
            const int32_t* d = VGI::kDirectionTable[k];
            const float w = std::clamp((m[0] * d[0] + m[1] * d[1] + m[2] * d[2] + 0.2f) * 5.0f, 0.0f, 1.0f);
            const VoxelGIVec3 light = Sample(m_volumes[k], {g[0] + 0.008f * m[0], g[1] + 0.008f * m[1], g[2] + 0.008f * m[2]});
            for (int c = 0; c < 3; ++c) sum[c] += light[c] * w;
        }
        return sum;
    }

    static VoxelGIVec3 Normalised(const VoxelGIVec3& v)
    {
        const float length = std::sqrt(VoxelGIDot(v, v));
        return length > 0.0f ? VoxelGIVec3{v[0] / length, v[1] / length, v[2] / length} : VoxelGIVec3{0, 0, 0};
    }

private:
    // Trilinear, clamped to the volume's edge.
    VoxelGIVec3 Sample(const std::vector<Voxel>& volume, const VoxelGIVec3& g) const
    {
        int i0[3];
        float t[3];
        for (int a = 0; a < 3; ++a) {
            const float u = g[a] * float(m_r) - 0.5f;
            i0[a] = int(std::floor(u));
            t[a] = u - float(i0[a]);
        }
        VoxelGIVec3 out = {0, 0, 0};
        for (int corner = 0; corner < 8; ++corner) {
            int p[3];
            float weight = 1.0f;
            for (int a = 0; a < 3; ++a) {
                const int up = (corner >> a) & 1;
                p[a] = std::clamp(i0[a] + up, 0, m_r - 1);
                weight *= up ? t[a] : 1.0f - t[a];
            }
            const Voxel& v = volume[VoxelIndex(p[0], p[1], p[2], m_r)];
            for (int c = 0; c < 3; ++c) out[c] += weight * v[c];
        }
        return out;
    }

    int m_r;
    Tessarine::Core::Matrix44 m_worldToGrid;
    std::vector<Voxel> m_volumes[6];
};

class VoxelGlobalIlluminationBoxGpuTest : public FwdGpuFixture {
protected:
    static constexpr float kHalf = 0.8f;

    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        // Each face of the box in two halves across its next axis, facing in:
        // the -x wall red, the +x wall green, the rest white.
        for (int a = 0; a < 3; ++a)
            for (int side : {-1, 1}) {
                const int b = (a + 1) % 3, c = (a + 2) % 3;
                VoxelGIVec3 normal = {0, 0, 0}, colour = {0.9f, 0.9f, 0.9f};
                normal[size_t(a)] = -float(side);
                if (a == 0) colour = side < 0 ? VoxelGIVec3{0.9f, 0.1f, 0.1f} : VoxelGIVec3{0.1f, 0.9f, 0.1f};
                for (float lo : {-kHalf, 0.0f}) {
                    std::array<VoxelGIVec3, 4> corners;
                    const float span[4][2] = {{lo, -kHalf}, {lo + kHalf, -kHalf}, {lo + kHalf, kHalf}, {lo, kHalf}};
                    for (int i = 0; i < 4; ++i) {
                        corners[size_t(i)][size_t(a)] = float(side) * kHalf;
                        corners[size_t(i)][size_t(b)] = span[i][0];
                        corners[size_t(i)][size_t(c)] = span[i][1];
                    }
                    m_quads.push_back(std::make_unique<LitQuad>(corners, normal, colour));
                }
            }
        // Inside the box, looking at the red wall's far corner over the floor.
        const Tessarine::Core::Vector3 eye(0.3f, 0.1f, -0.6f), target(-0.5f, -0.3f, 0.7f), up(0, 1, 0);
        m_eye = {eye.x, eye.y, eye.z};
        m_camera->m_view.SetLookAt(target, eye, up);
        m_camera->m_projection.SetPerspectiveFovLH(1.4f, 1.0f, 0.02f, 10.0f);
        // Made with the device.
        m_octree = std::make_unique<Fwd::TriangleOctreeNode>();
        m_gi = std::make_unique<VGI>();
        m_octree->m_hasLightCache = true;
        m_gi->m_triangleOctree.AddLink(m_octree.get());
        m_gi->m_previousFrameBlend.SetValue(0.0f);
        m_gi->m_emissiveSurfaceIntensityScale.SetValue(1.0f);
        m_gi->m_indirectIlluminationScale.SetValue(1.0f);
        // The picture is the bounce alone.
        m_gi->m_directIlluminationScale.SetValue(0.0f);
    }
    void TearDown() override
    {
        m_gi->m_triangleOctree.RemoveLink(m_octree.get());
        m_gi->ReleaseFrameResources();
        m_octree->ReleaseFrameResources();
        m_gi.reset();
        m_octree.reset();
        m_quads.clear();
        FwdGpuFixture::TearDown();
    }

    void RenderFrame(float time)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_context->m_time = time;
        m_context->m_cameraPosition = Tessarine::Core::Vector3(m_eye[0], m_eye[1], m_eye[2]);
        Tessarine::Scenegraph::LightRecord light;
        light.kind = Tessarine::Scenegraph::kLightOmni;
        light.position = Tessarine::Core::Vector3(0.1f, 0.5f, 0.05f);
        light.colour[0] = light.colour[1] = light.colour[2] = light.colour[3] = 1.0f;
        m_context->m_lights.PushBack(light);
        for (auto& quad : m_quads) {
            m_context->m_currentNode = &quad->node;
            ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &quad->data), nullptr);
        }
        m_context->m_currentNode = nullptr;
        m_octree->Render(m_context.get(), m_manager);
        m_gi->Render(m_context.get(), m_manager);
        RunFrame();
    }

    std::vector<std::array<float, 4>> Texels(D3D11::RenderTarget* target)
    {
        return HalfFloatTexels(ReadTexture(m_device->GetDevice(), Context(), target->GetTexture()->GetTexture()));
    }

    // The light cache's cells.
    std::vector<VoxelGICell> Cells()
    {
        Fwd::RenderLayer& layer = m_octree->GetLightCacheLayer();
        // The scene's own draws into the layer go through its UV camera.
        EXPECT_TRUE(layer.m_camera && layer.m_camera->IsKindOf(Tessarine::Scenegraph::UVCameraNode::kTypeId));
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), layer.m_worldPositionTarget->GetTexture()->GetTexture());
        std::vector<float> positions(bytes.size() / 4);
        std::memcpy(positions.data(), bytes.data(), positions.size() * 4);
        const auto normals = Texels(layer.m_normalTarget), albedo = Texels(layer.m_colourTarget);
        const auto direct = Texels(m_octree->GetAccumulatedIndirectLight());
        const Tessarine::Core::Matrix44& toGrid = m_octree->GetOctree().GetWorldToGrid();
        std::vector<VoxelGICell> cells;
        for (size_t i = 0; i < normals.size(); ++i) {
            if (positions[i * 4 + 3] < 0.5f) continue;
            VoxelGICell cell;
            cell.texel = i;
            cell.position = {positions[i * 4], positions[i * 4 + 1], positions[i * 4 + 2]};
            const VoxelGIVec3 g = VoxelGITransform(toGrid, cell.position, 1.0f);
            cell.key = 0;
            for (int a = 0; a < 3; ++a) cell.key |= uint32_t(std::clamp(int(g[a] * 256.0f), 0, 255)) << (8 * a);
            for (int c = 0; c < 3; ++c) {
                cell.normal[c] = normals[i][c];
                cell.albedo[c] = albedo[i][c];
                cell.direct[c] = direct[i][c];
            }
            cells.push_back(cell);
        }
        return cells;
    }

    // The wall a ray from the eye meets inside the box, its point and
    // inward normal; false within `margin` of an edge or of a face's seam.
    bool SeenSurface(uint32_t x, uint32_t y, float margin, VoxelGIVec3& point, VoxelGIVec3& normal, VoxelGIVec3& albedo)
    {
        const float ndc[2] = {(float(x) + 0.5f) / float(kSize) * 2.0f - 1.0f, 1.0f - (float(y) + 0.5f) / float(kSize) * 2.0f};
        // The far plane's point under the pixel, back through the camera.
        const Tessarine::Core::Matrix44& inverse = m_context->m_viewProjectionInverse;
        float far[4];
        for (int c = 0; c < 4; ++c) far[c] = ndc[0] * inverse.m[0][c] + ndc[1] * inverse.m[1][c] + inverse.m[2][c] + inverse.m[3][c];
        VoxelGIVec3 direction;
        for (int a = 0; a < 3; ++a) direction[a] = far[a] / far[3] - m_eye[a];
        float nearest = 1e30f;
        int axis = -1;
        for (int a = 0; a < 3; ++a) {
            if (direction[a] == 0.0f) continue;
            const float t = ((direction[a] > 0 ? kHalf : -kHalf) - m_eye[a]) / direction[a];
            if (t > 0 && t < nearest) nearest = t, axis = a;
        }
        if (axis < 0) return false;
        for (int a = 0; a < 3; ++a) point[a] = m_eye[a] + nearest * direction[a];
        for (int a = 0; a < 3; ++a)
            if (a != axis && (kHalf - std::fabs(point[a]) < margin || std::fabs(point[a]) < margin * 0.5f)) return false;
        normal = {0, 0, 0};
        normal[axis] = direction[axis] > 0 ? -1.0f : 1.0f;
        albedo = {0.9f, 0.9f, 0.9f};
        if (axis == 0) albedo = direction[0] < 0 ? VoxelGIVec3{0.9f, 0.1f, 0.1f} : VoxelGIVec3{0.1f, 0.9f, 0.1f};
        return true;
    }

    // Checks this frame's cell bounce and picture against the reference;
    // answers the bounce the reference's cells send the next frame.
    std::map<uint32_t, VoxelGIVec3> CheckFrame(const std::map<uint32_t, VoxelGIVec3>& sent)
    {
        std::map<uint32_t, VoxelGIVec3> next;
        EXPECT_TRUE(m_octree->IsBuilt());
        if (!m_octree->GetLightCacheLayer().m_worldPositionTarget || !m_octree->GetAccumulatedIndirectLight()) {
            ADD_FAILURE() << "no light cache";
            return next;
        }
        const std::vector<VoxelGICell> cells = Cells();
        EXPECT_GT(cells.size(), 10000u);
        EXPECT_NE(m_gi->GetCellBounce(), nullptr);
        if (cells.empty() || !m_gi->GetCellBounce()) return next;
        const VoxelGIReference reference(int(m_gi->GetResolution()), m_octree->GetOctree().GetWorldToGrid(), cells, sent);
        const auto bounce = Texels(m_gi->GetCellBounce());
        size_t wrong = 0;
        float total = 0.0f;
        for (const VoxelGICell& cell : cells) {
            const VoxelGIVec3 gathered = reference.Gather(cell.position, cell.normal);
            VoxelGIVec3 expected;
            for (int c = 0; c < 3; ++c) expected[c] = gathered[c] * cell.albedo[c];
            next[cell.key] = expected;
            for (int c = 0; c < 3; ++c) {
                total += expected[c];
                const float got = bounce[cell.texel][c];
                if (std::fabs(got - expected[c]) > 0.15f * expected[c] + 0.01f && ++wrong <= 5)
                    ADD_FAILURE() << "cell " << (cell.key & 255) << ", " << ((cell.key >> 8) & 255) << ", "
                                  << (cell.key >> 16) << " channel " << c << ": " << got << ", expected " << expected[c];
            }
        }
        EXPECT_EQ(wrong, 0u) << "of " << cells.size() << " cells";
        EXPECT_GT(total / float(cells.size()), 0.05f); // light did bounce

        // The picture: the bounce times the albedo of the wall seen.
        const std::vector<Rgba> pixels = ReadPixels();
        size_t seen = 0;
        wrong = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                VoxelGIVec3 point, normal, albedo;
                if (!SeenSurface(x, y, 0.03f, point, normal, albedo)) continue;
                ++seen;
                const VoxelGIVec3 gathered = reference.Gather(point, normal);
                const Rgba p = Pixel(pixels, x, y);
                const int got[3] = {p.r, p.g, p.b};
                for (int c = 0; c < 3; ++c) {
                    const float expected = std::min(gathered[c] * albedo[c], 1.0f) * 255.0f;
                    if (std::fabs(float(got[c]) - expected) > 0.15f * expected + 3.0f && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": " << got[c]
                                      << ", expected " << expected;
                }
            }
        EXPECT_GT(seen, kSize * kSize / 2);
        EXPECT_EQ(wrong, 0u) << "of " << seen << " pixels";
        return next;
    }

    // Two frames at resolution 64 (the second at a time past the octree's
    // settling, so a static octree is not built again), each checked
    // against the reference fed what the reference's cells sent before.
    void CheckTwoFrames(bool rebuilt)
    {
        m_gi->m_requestedResolution = 64;
        m_octree->m_dynamic = rebuilt;
        std::map<uint32_t, VoxelGIVec3> sent;
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            RenderFrame(float(frame));
            if (HasFailure()) return;
            sent = CheckFrame(sent);
            m_manager->ResetFrame();
        }
    }

    std::vector<std::unique_ptr<LitQuad>> m_quads;
    VoxelGIVec3 m_eye;
    std::unique_ptr<Fwd::TriangleOctreeNode> m_octree;
    std::unique_ptr<VGI> m_gi;
};

// Two frames of an octree built again each frame (its cells at other
// texels the second time) at resolution 64; then the same with the octree
// built once, whose second frame keeps the light cache's cell mask and cell
// map and leaves the bounce where it is.
TEST_F(VoxelGlobalIlluminationBoxGpuTest, TheBounceOfTwoFramesMatchesTheCpuReference)
{
    CheckTwoFrames(true);
}

TEST_F(VoxelGlobalIlluminationBoxGpuTest, TheBounceOfAnOctreeBuiltOnceMatchesTheCpuReference)
{
    CheckTwoFrames(false);
}

} // namespace
