// Voxel cone raytracer: its inputs, envelopes and cone table; a box
// voxelised slice by slice against a CPU voxeliser; the occlusion and colour
// trees against CPU builds of each level from the level below; the debug
// view's cube counts; and the occlusion cones of a concave corner, traced
// in a deferred frame, against a CPU march through the read-back tree.

#include "FwdTestSupport.h"

#include "core/math/MatrixFunctions.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/meshing/MeshingPassSupport.h"
#include "fwd/geometry/Primitive3DNode.h"
#include "fwd/raytrace/VoxelConeRaytraceNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/MeshRenderElement.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shading/MaterialShadingState.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace TessTest;
using Tessarine::Fwd::VoxelConeRaytraceNode;
using Vec4 = std::array<float, 4>;

namespace {

// An unsigned small float of `mantissa` bits and a 5-bit exponent.
float SmallFloat(uint32_t bits, uint32_t mantissa)
{
    const uint32_t e = bits >> mantissa, m = bits & ((1u << mantissa) - 1);
    const float f = float(m) / float(1u << mantissa);
    return e == 0 ? std::ldexp(f, -14) : std::ldexp(1.0f + f, int(e) - 15);
}

// A level of a tree read back as RGBA.
struct TreeLevel {
    uint32_t n = 0;
    std::vector<Vec4> texels;
    Vec4 At(int x, int y, int z) const
    {
        if (x < 0 || y < 0 || z < 0 || x >= int(n) || y >= int(n) || z >= int(n)) return {0, 0, 0, 0};
        return texels[(size_t(z) * n + y) * n + x];
    }
};

// The tent across a level's two other axes about the first voxel of a pair.
constexpr float kTent[3] = {0.125f, 0.25f, 0.125f};

int Step(int axis, int a) { return axis == a ? 1 : 0; }

// The occlusion tree's rule for one voxel of the level above `below`.
Vec4 OcclusionMip(const TreeLevel& below, int x, int y, int z)
{
    Vec4 out{0, 0, 0, 1};
    for (int a = 0; a < 3; ++a) {
        const int u = (a + 1) % 3, v = (a + 2) % 3;
        for (int du = -1; du <= 1; ++du)
            for (int dv = -1; dv <= 1; ++dv) {
                int p[3] = {2 * x, 2 * y, 2 * z};
                for (int c = 0; c < 3; ++c) p[c] += du * Step(u, c) + dv * Step(v, c);
                const float first = below.At(p[0], p[1], p[2])[a];
                const float second = below.At(p[0] + Step(a, 0), p[1] + Step(a, 1), p[2] + Step(a, 2))[a];
                out[a] += kTent[du + 1] * kTent[dv + 1] * 4.0f * std::max(first, second);
            }
    }
    return out;
}

// Colour tree i's rule: the pair along the axis composited front to back,
// premultiplied and tent-averaged, times the boost.
Vec4 ColourMip(const TreeLevel& below, uint32_t i, float boost, int x, int y, int z)
{
    const int a = int(i >> 1), u = (a + 1) % 3, v = (a + 2) % 3;
    const bool positive = (i & 1) != 0;
    Vec4 out{0, 0, 0, 0};
    for (int du = -1; du <= 1; ++du)
        for (int dv = -1; dv <= 1; ++dv) {
            int f[3] = {2 * x, 2 * y, 2 * z};
            for (int c = 0; c < 3; ++c) f[c] += du * Step(u, c) + dv * Step(v, c) + (positive ? 0 : Step(a, c));
            int s[3];
            for (int c = 0; c < 3; ++c) s[c] = f[c] + (positive ? 1 : -1) * Step(a, c);
            const Vec4 front = below.At(f[0], f[1], f[2]), back = below.At(s[0], s[1], s[2]);
            const float w = kTent[du + 1] * kTent[dv + 1] * 4.0f, alpha = std::max(front[3], back[3]);
            for (int c = 0; c < 3; ++c) out[c] += (back[c] + (front[c] - back[c]) * front[3]) * alpha * w * boost;
            out[3] += alpha * w;
        }
    return out;
}

float Hash(uint32_t n)
{
    n = (n << 13) ^ n;
    n = n * (n * n * 15731u + 789221u) + 1376312589u;
    return float(n & 0x7FFFFFFFu) / 2147483648.0f;
}

// A tree level sampled as the trace passes do: trilinear, 0 outside.
Vec4 Trilinear(const TreeLevel& level, const float g[3])
{
    float f[3];
    int base[3];
    for (int a = 0; a < 3; ++a) {
        const float t = g[a] * float(level.n) - 0.5f;
        base[a] = int(std::floor(t));
        f[a] = t - float(base[a]);
    }
    Vec4 out{0, 0, 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        float w = 1.0f;
        int p[3];
        for (int a = 0; a < 3; ++a) {
            const int bit = (corner >> a) & 1;
            p[a] = base[a] + bit;
            w *= bit ? f[a] : 1.0f - f[a];
        }
        const Vec4 v = level.At(p[0], p[1], p[2]);
        for (int c = 0; c < 4; ++c) out[c] += w * v[c];
    }
    return out;
}

// The occlusion cones of a surface point, marched on the CPU through the
// tree's levels: the mean sky the six cones let through.
float CpuOcclusionLight(const std::vector<TreeLevel>& levels, const float p[3], const float n[3], uint32_t seed,
                        float k, float startOffset, float maxDistance)
{
    const float minDiameter = 0.5f / float(levels[0].n), maxDiameter = 0.03125f;
    const auto normalise = [](float v[3]) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int a = 0; a < 3; ++a) v[a] /= l;
    };
    const auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    const float up[3] = {0, std::fabs(n[1]) > 0.9f ? 0.0f : 1.0f, std::fabs(n[1]) > 0.9f ? 1.0f : 0.0f};
    float t[3], b[3];
    cross(n, up, t);
    normalise(t);
    cross(n, t, b);
    normalise(b);
    const float offsets[5][2] = {{0.0f, 0.866f}, {0.823639f, 0.267617f}, {0.59f, -0.7006f}, {-0.509f, -0.7006f},
                                 {-0.823639f, 0.267617f}};
    float light = 0.0f;
    for (int c = 0; c < 6; ++c) {
        float d[3];
        for (int a = 0; a < 3; ++a) d[a] = c == 0 ? n[a] : 0.5f * n[a] + offsets[c - 1][0] * t[a] + offsets[c - 1][1] * b[a];
        normalise(d);
        const uint32_t coneSeed = seed + uint32_t(c == 0 ? 0 : 20 * c);
        float o = 0.0f, distance = k * startOffset * minDiameter;
        for (uint32_t step = 0; step < 20; ++step) {
            const float diameter = std::clamp(k * distance, minDiameter, maxDiameter);
            const float level = std::log2(std::max(diameter / minDiameter, 1.0f));
            const float next = distance + diameter * (1.0f + Hash(coneSeed + step) * level * diameter);
            float x[3];
            for (int a = 0; a < 3; ++a) x[a] = p[a] + 0.01f * n[a] + d[a] * distance;
            const int l0 = std::min(int(level), int(levels.size()) - 1), l1 = std::min(l0 + 1, int(levels.size()) - 1);
            const Vec4 s0 = Trilinear(levels[size_t(l0)], x), s1 = Trilinear(levels[size_t(l1)], x);
            const float fl = level - float(l0);
            float s = 0.0f;
            for (int a = 0; a < 3; ++a) s += (s0[a] + (s1[a] - s0[a]) * fl) * d[a] * d[a];
            const float reach = std::clamp(next / maxDistance, 0.0f, 1.0f);
            o += std::clamp(s, 0.0f, 1.0f) * (1.0f - reach * reach) * (1.0f - o);
            distance = next;
        }
        light += 1.0f - o;
    }
    return light / 6.0f;
}

class VoxelConeRaytraceGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_effect = Tessarine::Fwd::BaseShader::CreateFromEmbedded(VoxelConeRaytraceNode::kEffectName);
        ASSERT_TRUE(m_effect);
        m_node = std::make_unique<VoxelConeRaytraceNode>();
        m_node->SetEffect(m_effect.Get());
    }
    void TearDown() override
    {
        if (m_node) m_node->ReleaseFrameResources();
        m_node.reset();
        m_effect.Reset();
        FwdGpuFixture::TearDown();
    }

    std::vector<uint32_t> ReadWords(D3D11::VolumeTexture* volume)
    {
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), volume->GetTexture(), 0);
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    TreeLevel ReadLevel(D3D11::VolumeTexture* tree, uint32_t level)
    {
        TreeLevel out;
        out.n = std::max(tree->GetDesc().Width >> level, 1u);
        const std::vector<uint8_t> bytes = ReadTexture(m_device->GetDevice(), Context(), tree->GetTexture(), level);
        const size_t count = size_t(out.n) * out.n * out.n;
        if (tree->GetDesc().Format == Tessarine::Platform::Gpu::FORMAT_R11G11B10_FLOAT) {
            EXPECT_EQ(bytes.size(), count * 4);
            for (size_t i = 0; i < bytes.size() / 4; ++i) {
                uint32_t w;
                std::memcpy(&w, &bytes[i * 4], 4);
                out.texels.push_back({SmallFloat(w & 0x7FF, 6), SmallFloat((w >> 11) & 0x7FF, 6), SmallFloat(w >> 22, 5), 1});
            }
        } else {
            for (const auto& t : HalfFloatTexels(bytes, 4)) out.texels.push_back(t);
        }
        if (out.texels.size() != count) out.texels.assign(count, Vec4{});
        return out;
    }

    // A box primitive of half extent 0.4 at the origin, queued in a frame.
    void QueueBox(Tessarine::Fwd::Primitive3DNode& box)
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        box.m_primitiveType = Tessarine::Fwd::Primitive3DNode::kBox;
        box.m_sizeX = box.m_sizeY = box.m_sizeZ = 0.4f;
        box.SetEndTime(100000);
        box.Update(nullptr, m_context.get(), m_manager);
        box.m_worldMatrix.SetIdentity();
        box.m_previousWorldMatrix = box.m_worldMatrix;
        box.Render(m_context.get(), m_manager);
        m_manager->PrepareFrame(m_context.get());
    }

    Tessarine::Core::Ref<Tessarine::Fwd::BaseShader> m_effect;
    std::unique_ptr<VoxelConeRaytraceNode> m_node;
};

TEST(VoxelConeRaytraceNodeTest, InputsEnvelopesConesAndGridBox)
{
    VoxelConeRaytraceNode node;
    Tessarine::Scenegraph::NodeInputList inputs;
    ASSERT_GE(node.GetNodeInputs(inputs), 4);
    const char* names[] = {"Objects", "Bounding Box", "Environment Map", "Point Cache"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(inputs[i]->GetName(), names[i]);
    Tessarine::Scenegraph::EnvelopeList envelopes;
    ASSERT_EQ(node.GetEnvelopes(envelopes), 9);
    const std::pair<const char*, float> expected[] = {
        {"Brightness", 1.0f},   {"Point Brightness", 1.0f}, {"Envmap Brightness", 1.0f},
        {"Reflection Brightness", 1.0f}, {"Diffuse Brightness", 1.0f}, {"Cone Radius", 0.5f},
        {"Max Ray Distance", 1.0f}, {"Ray Start Offset", 2.0f}, {"Distance Intensity Boost", 0.0f}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(envelopes[i]->GetName(), expected[i].first);
        EXPECT_FLOAT_EQ(envelopes[i]->GetDefaultValue(), expected[i].second) << expected[i].first;
        EXPECT_FLOAT_EQ(envelopes[i]->GetValue(), expected[i].second) << expected[i].first;
    }

    // Cone 0 is the normal; the others ring it at the same height.
    float cones[10][4];
    VoxelConeRaytraceNode::MakeConeVectors(cones);
    EXPECT_EQ(cones[0][1], 1.0f);
    for (int k = 1; k < 10; ++k) {
        EXPECT_NEAR(std::sqrt(cones[k][0] * cones[k][0] + cones[k][1] * cones[k][1] + cones[k][2] * cones[k][2]), 1.0f, 2e-4f);
        EXPECT_NEAR(cones[k][1], 0.5777f / std::sqrt(1.333737f), 1e-5f);
        EXPECT_EQ(cones[k][3], 0.7f);
    }

    // Nothing linked: a box of half extent 0.1 about the origin; a linked
    // bounding box node: its world matrix.
    const Tessarine::Core::Matrix44 empty = node.BuildBoxToWorld();
    EXPECT_FLOAT_EQ(empty.m[0][0], 0.1f);
    EXPECT_FLOAT_EQ(empty.m[3][0], 0.0f);
    Tessarine::Scenegraph::Node box;
    box.m_worldMatrix.SetRows(3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1);
    node.m_boundingBox.AddLink(&box);
    const Tessarine::Core::Matrix44 linked = node.BuildBoxToWorld();
    EXPECT_FLOAT_EQ(linked.m[0][0], 3.0f);
    EXPECT_FLOAT_EQ(linked.m[3][2], 7.0f);
    node.m_boundingBox.RemoveLink(&box);
}

TEST_F(VoxelConeRaytraceGpuTest, ABoxVoxelisesLikeTheCpuVoxeliserAndItsTreesFollowTheLevelRules)
{
    constexpr uint32_t kGrid = 32;
    Tessarine::Fwd::Primitive3DNode box;
    QueueBox(box);
    m_node->m_gridResolution = kGrid;
    m_node->m_objects.AddLink(&box);

    // The grid box is the box padded to half extent 0.4 x 1.05 + 0.1 = 0.52.
    D3D11::VolumeTexture* colours = nullptr;
    D3D11::VolumeTexture* normals = m_node->GenerateVoxelConeBuffer(colours, m_context.get(), m_manager, kGrid);
    ASSERT_NE(normals, nullptr);
    ASSERT_NE(colours, nullptr);
    Tessarine::Core::Vector3 face;
    Tessarine::Core::TransformCoord(face, Tessarine::Core::Vector3(0.4f, 0, 0), m_node->GetWorldToGrid());
    EXPECT_NEAR(face.x, 0.5f + 0.5f * 0.4f / 0.52f, 1e-5f);
    const std::vector<uint32_t> normalWords = ReadWords(normals), colourWords = ReadWords(colours);
    ASSERT_EQ(normalWords.size(), size_t(kGrid) * kGrid * kGrid);
    ASSERT_EQ(colourWords.size(), normalWords.size());

    // CPU voxeliser: a face at +-0.4 marks the voxels its plane passes
    // through whose centres, seen along the face's normal, lie on the face
    // (the rasteriser's rule: a voxel the face covers less than halfway
    // across is not marked).
    const auto grid = [](float x) { return (0.5f + 0.5f * x / 0.52f) * float(kGrid); };
    const int lo = int(std::floor(grid(-0.4f))), hi = int(std::floor(grid(0.4f)));
    const auto onFace = [&](int v) { return float(v) + 0.5f >= grid(-0.4f) && float(v) + 0.5f <= grid(0.4f); };
    const auto word = [&](const std::vector<uint32_t>& w, int x, int y, int z) { return w[(size_t(z) * kGrid + y) * kGrid + x]; };
    int total = 0;
    for (int z = 0; z < int(kGrid); ++z) {
        int wrong = 0, marked = 0;
        for (int y = 0; y < int(kGrid); ++y)
            for (int x = 0; x < int(kGrid); ++x) {
                const int c[3] = {x, y, z};
                bool expected = false;
                for (int a = 0; a < 3; ++a)
                    expected = expected || ((c[a] == lo || c[a] == hi) && onFace(c[(a + 1) % 3]) && onFace(c[(a + 2) % 3]));
                const uint32_t n = word(normalWords, x, y, z);
                marked += n != 0;
                wrong += (n != 0) != expected || (expected && (n >> 24) != 255u);
            }
        EXPECT_EQ(wrong, 0) << "slice " << z << " (" << marked << " voxels marked)";
        total += marked;
    }
    EXPECT_EQ(total, 6 * (hi - lo - 1) * (hi - lo - 1)) << "six faces of 24 x 24 voxels";
    // Face middles carry their outward normal and the box's colour.
    for (int axis = 0; axis < 3; ++axis)
        for (int side : {lo, hi}) {
            int c[3] = {int(kGrid) / 2, int(kGrid) / 2, int(kGrid) / 2};
            c[axis] = side;
            const uint32_t n = word(normalWords, c[0], c[1], c[2]);
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(float((n >> (8 * a)) & 255) / 127.5f - 1.0f, a == axis ? (side == hi ? 1.0f : -1.0f) : 0.0f, 0.02f)
                    << "face " << axis << " side " << side;
            EXPECT_NE(word(colourWords, c[0], c[1], c[2]) & 0xFFFFFFu, 0u) << "the box's colour";
        }
    Tessarine::Fwd::MeshingPass::GiveBack(normals);
    Tessarine::Fwd::MeshingPass::GiveBack(colours);

    // The occlusion tree: level 0 from the words, each level from the one below.
    m_node->m_mode = VoxelConeRaytraceNode::kAmbientOcclusion;
    m_node->GenerateVoxelTrees(m_context.get(), m_manager);
    ASSERT_NE(m_node->GetOcclusionTree(), nullptr);
    EXPECT_EQ(m_node->GetColourTree(0), nullptr);
    ASSERT_EQ(m_node->GetOcclusionTree()->GetDesc().MipLevels, VoxelConeRaytraceNode::kTreeLevels);
    TreeLevel below = ReadLevel(m_node->GetOcclusionTree(), 0);
    for (uint32_t i = 0; i < normalWords.size(); ++i) {
        const uint32_t w = normalWords[i];
        float n[3] = {0, 0, 0};
        float length = 0, coverage = std::clamp(2.0f * (float(w >> 24) / 255.0f - 0.1f), 0.0f, 1.0f);
        for (int a = 0; a < 3; ++a) {
            n[a] = float((w >> (8 * a)) & 255) / 127.5f - 1.0f;
            length += n[a] * n[a];
        }
        for (int a = 0; a < 3; ++a) {
            const float expected = w ? n[a] * n[a] / length * coverage : 0.0f;
            ASSERT_NEAR(below.texels[i][a], expected, 0.02f) << "level 0 voxel " << i;
        }
    }
    for (uint32_t level = 1; level < VoxelConeRaytraceNode::kTreeLevels; ++level) {
        const TreeLevel above = ReadLevel(m_node->GetOcclusionTree(), level);
        float largest = 0;
        for (int z = 0; z < int(above.n); ++z)
            for (int y = 0; y < int(above.n); ++y)
                for (int x = 0; x < int(above.n); ++x) {
                    const Vec4 expected = OcclusionMip(below, x, y, z), got = above.At(x, y, z);
                    for (int a = 0; a < 3; ++a) {
                        largest = std::max(largest, got[a]);
                        ASSERT_NEAR(got[a], expected[a], 0.01f + 0.03f * expected[a]) << "level " << level << " voxel " << x << "," << y << "," << z;
                    }
                }
        EXPECT_GT(largest, 0.1f) << "level " << level << " holds the box";
        below = above;
    }

    // The colour trees, with a boost of 0.5: -X and +Z.
    m_node->m_mode = VoxelConeRaytraceNode::kDiffuseBounce;
    m_node->m_distanceIntensityBoost.SetValue(0.5f);
    m_node->GenerateVoxelTrees(m_context.get(), m_manager);
    EXPECT_EQ(m_node->GetOcclusionTree(), nullptr);
    for (uint32_t i : {0u, 5u}) {
        ASSERT_NE(m_node->GetColourTree(i), nullptr);
        const float axis[3] = {i >> 1 == 0 ? (i & 1 ? 1.0f : -1.0f) : 0.0f, i >> 1 == 1 ? (i & 1 ? 1.0f : -1.0f) : 0.0f,
                               i >> 1 == 2 ? (i & 1 ? 1.0f : -1.0f) : 0.0f};
        TreeLevel level0 = ReadLevel(m_node->GetColourTree(i), 0);
        int facing = 0;
        for (size_t v = 0; v < normalWords.size(); ++v) {
            const uint32_t w = normalWords[v];
            float n[3], length = 0, dot = 0;
            for (int a = 0; a < 3; ++a) {
            n[a] = float((w >> (8 * a)) & 255) / 127.5f - 1.0f;
            length += n[a] * n[a];
        }
            for (int a = 0; a < 3; ++a) dot += n[a] / std::sqrt(std::max(length, 1e-12f)) * axis[a];
            const float weight = (w >> 24) ? std::clamp(4.0f * dot, 0.0f, 1.0f) : 0.0f;
            facing += weight > 0.5f;
            ASSERT_NEAR(level0.texels[v][3], weight, 2e-3f) << "tree " << i << " voxel " << v;
            ASSERT_NEAR(level0.texels[v][0], float(colourWords[v] & 255) / 255.0f * weight, 2e-3f) << "tree " << i << " voxel " << v;
        }
        // One face of the box faces the tree's direction (its edges may
        // belong to the neighbouring faces).
        EXPECT_GE(facing, (hi - lo - 1) * (hi - lo - 1)) << "tree " << i;
        EXPECT_LE(facing, (hi - lo + 1) * (hi - lo + 1)) << "tree " << i;
        for (uint32_t level = 1; level < 3; ++level) {
            const TreeLevel above = ReadLevel(m_node->GetColourTree(i), level);
            for (int z = 0; z < int(above.n); ++z)
                for (int y = 0; y < int(above.n); ++y)
                    for (int x = 0; x < int(above.n); ++x) {
                        const Vec4 expected = ColourMip(level0, i, 1.5f, x, y, z), got = above.At(x, y, z);
                        for (int c = 0; c < 4; ++c)
                            ASSERT_NEAR(got[c], expected[c], 2e-3f + 2e-3f * expected[c])
                                << "tree " << i << " level " << level << " channel " << c << " at " << x << "," << y << "," << z;
                    }
            level0 = above;
        }
    }
    m_node->m_objects.RemoveLink(&box);
}

TEST_F(VoxelConeRaytraceGpuTest, TheDebugViewDrawsOneCubePerVoxelOfItsLevel)
{
    // 256 >> 8 is one voxel (36 corners); a level past the grid draws none.
    const struct {
        uint32_t grid;
        int32_t level;
        uint32_t corners;
    } cases[] = {{256, 8, 36}, {256, 9, 0}, {4, 0, 36 * 64}, {4, 1, 36 * 8}};
    for (const auto& c : cases) {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({-5, 1}, background);
        m_node->m_gridResolution = c.grid;
        m_node->m_viewVoxels = 1;
        m_node->m_showMipLevel = c.level;
        m_node->Render(m_context.get(), m_manager);
        uint32_t corners = 0;
        for (int32_t i = 0; i < m_manager->GetEffectElementCount(); ++i) {
            const Tessarine::Fwd::EffectRenderElement* e = m_manager->GetEffectElement(i);
            EXPECT_EQ(e->m_techniqueName, "VisualiseOctree");
            corners += e->m_geometry->m_vertexCount;
        }
        EXPECT_EQ(corners, c.corners) << "grid " << c.grid << " level " << c.level;
        EXPECT_EQ(m_manager->GetLightingJobCount(), 1);
        m_manager->ResetFrame();
    }
}

TEST_F(VoxelConeRaytraceGpuTest, OcclusionConesInAConcaveCornerMatchACpuMarch)
{
    // A white wall at z = 1 facing the camera and a second wall at x = 0.2
    // (seen edge on) facing -x: the wall's pixels left of x = 0.2 sit in a
    // concave corner, those far left are open. Mode 0 under the white sky:
    // the frame is the light the cones let through.
    Tessarine::Fwd::MaterialShadingState material;
    material.Reset();
    material.m_lit = 1;
    for (int c = 0; c < 4; ++c) material.m_colour[c] = 1.0f;
    TestMesh back, side;
    back.geometry.m_positions = back.Make({-1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, 1, 1, -1, 1, 1});
    back.geometry.m_normals = back.Make({0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0});
    back.geometry.m_indices = back.MakeIndices({0, 1, 2, 2, 1, 3});
    side.geometry.m_positions = side.Make({0.2f, 1, 0.3f, 1, 0.2f, 1, 1, 1, 0.2f, -1, 0.3f, 1, 0.2f, -1, 1, 1});
    side.geometry.m_normals = side.Make({-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0});
    side.geometry.m_indices = side.MakeIndices({0, 1, 2, 2, 1, 3});
    Tessarine::Fwd::MeshRenderData meshes[2];
    for (int i = 0; i < 2; ++i) {
        TestMesh& m = i ? side : back;
        m.geometry.m_vertexCount = 4;
        m.geometry.m_indexCount = 6;
        meshes[i].m_geometry = &m.geometry;
        meshes[i].m_material = &material;
    }
    Tessarine::Scenegraph::Node grid;
    grid.m_worldMatrix.SetRows(1.1f, 0, 0, 0, 0, 1.1f, 0, 0, 0, 0, 1.1f, 0, 0, 0, 0.5f, 1);
    m_node->m_boundingBox.AddLink(&grid);
    m_node->m_gridResolution = 64;
    m_node->m_mode = VoxelConeRaytraceNode::kAmbientOcclusion;

    const float background[4] = {0, 0, 0, 1};
    BeginFrame({-5, 1}, background);
    for (auto& mesh : meshes) ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &mesh), nullptr);
    m_node->Render(m_context.get(), m_manager);
    RunFrame();
    const std::vector<Rgba> frame = ReadPixels();
    ASSERT_NE(m_node->GetOcclusionTree(), nullptr);
    std::vector<TreeLevel> levels;
    for (uint32_t l = 0; l < m_node->GetOcclusionTree()->GetDesc().MipLevels; ++l)
        levels.push_back(ReadLevel(m_node->GetOcclusionTree(), l));
    m_node->m_boundingBox.RemoveLink(&grid);

    float cornerLight = 1.0f, openLight = 0.0f;
    for (const uint32_t px : {2u, 12u, 24u, 30u, 34u, 36u}) {
        for (const uint32_t py : {20u, 40u}) {
            const float world[3] = {(float(px) + 0.5f) / 32.0f - 1.0f, 1.0f - (float(py) + 0.5f) / 32.0f, 1.0f};
            Tessarine::Core::Vector3 g;
            Tessarine::Core::TransformCoord(g, Tessarine::Core::Vector3(world[0], world[1], world[2]), m_node->GetWorldToGrid());
            const float p[3] = {g.x, g.y, g.z}, n[3] = {0, 0, -1};
            const float expected = CpuOcclusionLight(levels, p, n, (py * kSize + px) << 5, 0.5f, 2.0f, 1.0f);
            const float got = float(Pixel(frame, px, py).r) / 255.0f;
            EXPECT_NEAR(got, expected, 0.15f * expected + 2.0f / 255.0f) << "pixel " << px << "," << py;
            if (px == 36) cornerLight = std::min(cornerLight, got);
            if (px == 2) openLight = std::max(openLight, got);
        }
    }
    EXPECT_LT(cornerLight + 0.1f, openLight) << "the corner is darker than the open wall";
}

} // namespace
