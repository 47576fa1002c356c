// "Output GBuffer" at run time: each of the twelve channels drawn from a
// G-buffer fixture (colour with object indices, view-space normals with
// material indices, specular values, one depth) against a CPU reference of
// the same decoding under a rotated view; positions from the world-space
// position buffer when the layer keeps one; a channel outside the table
// leaving the image as it was; and the layer chosen through "Render Layer".
#include "PostEffectTestSupport.h"

#include "d3d11/DepthStencil.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/postfx/OutputGBufferPostProcessNode.h"
#include "fwd/render/MultiViewState.h"
#include "scenegraph/cameras/PanoramaCameraNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace TessTest;

namespace {

using Fwd::OutputGBufferPostProcessNode;

constexpr int kGbW = 4, kGbH = 2;
constexpr float kGbDepth = 0.25f, kGbFar = 20.0f;
const float kGbEye[3] = {0.0f, 0.0f, -5.0f};

struct GbFixture {
    std::vector<PostTexel> colour, normal, specular;
};

// Object indices 0, 1, 6, 43, 200, 255, 7, 2 over the eight pixels; the
// material index is the object's plus 3 (mod 256).
GbFixture GbMakeFixture()
{
    const int objects[kGbW * kGbH] = {0, 1, 6, 43, 200, 255, 7, 2};
    GbFixture f;
    for (int i = 0; i < kGbW * kGbH; ++i) {
        const float a = 0.7f * float(i);
        const float n[3] = {std::cos(a) * 0.6f, std::sin(a) * 0.6f, -0.8f};
        f.colour.push_back({0.1f * float(i), 0.5f, 1.0f - 0.1f * float(i), float(objects[i]) / 255.0f});
        f.normal.push_back({n[0], n[1], n[2], float((objects[i] + 3) % 256) / 255.0f});
        f.specular.push_back({0.25f, 0.05f * float(i), 0.75f, 0.0f});
    }
    return f;
}

float GbMask(const PostTexel& colour) { return colour[3] > 0.0f ? 1.0f : 0.0f; }

PostTexel GbFalseColour(float value)
{
    static const float colours[7][3] = {{1, 0, 0},       {1, 0.5f, 0},     {1, 0.25f, 0},    {1, 0.75f, 0},
                                        {1, 0.75f, 0.5f}, {1, 0.5f, 0.25f}, {1, 0.25f, 0.75f}};
    static const int order[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {2, 0, 1}, {0, 2, 1}};
    const int id = int(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    const int j = id % 6, c = (id / 6) % 7, k = id / 42;
    const float scale = 1.0f - 0.12f * float(k);
    return {scale * colours[c][order[j][0]], scale * colours[c][order[j][1]], scale * colours[c][order[j][2]], 1};
}

// The view turns x into y: a view-space vector (x, y, z) is (y, -x, z) in
// the world. Orthographic projection, depth = view z / 10.
void GbWorldPosition(int x, int y, float out[3])
{
    const float ndcX = (float(x) + 0.5f) / float(kGbW) * 2.0f - 1.0f;
    const float ndcY = 1.0f - (float(y) + 0.5f) / float(kGbH) * 2.0f;
    out[0] = ndcY;
    out[1] = -ndcX;
    out[2] = kGbDepth * 10.0f;
}

PostTexel GbReference(const GbFixture& f, int channel, int x, int y)
{
    const size_t i = size_t(y * kGbW + x);
    const PostTexel& c = f.colour[i];
    const PostTexel& n = f.normal[i];
    const float mask = GbMask(c);
    float world[3];
    GbWorldPosition(x, y, world);
    const float distance = std::sqrt((world[0] - kGbEye[0]) * (world[0] - kGbEye[0]) +
                                     (world[1] - kGbEye[1]) * (world[1] - kGbEye[1]) +
                                     (world[2] - kGbEye[2]) * (world[2] - kGbEye[2]));
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float v[3] = {n[0] / length, n[1] / length, n[2] / length};
    switch (channel) {
    case 0: return {v[1] * 0.5f + 0.5f, -v[0] * 0.5f + 0.5f, v[2] * 0.5f + 0.5f, mask};
    case 1: return {v[0] * 0.5f + 0.5f, v[1] * 0.5f + 0.5f, v[2] * 0.5f + 0.5f, mask};
    case 2: return {c[0], c[1], c[2], mask};
    case 3: return {f.specular[i][0], f.specular[i][1], f.specular[i][2], mask};
    case 4: return {distance, distance, distance, mask};
    case 5: return {world[0], world[1], world[2], mask};
    case 6: return {mask, mask, mask, 1};
    case 7: return {c[3], c[3], c[3], 1};
    case 8: return {n[3], n[3], n[3], 1};
    case 9: return GbFalseColour(c[3]);
    case 10: return GbFalseColour(n[3]);
    default: return {distance / kGbFar, distance / kGbFar, distance / kGbFar, mask};
    }
}

class OutputGBufferGpuTest : public PostEffectGpuFixture {
protected:
    void SetUp() override
    {
        PostEffectGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0}, background);
        Tessarine::Core::Matrix44 view;
        view.SetIdentity();
        view.m[0][0] = 0;
        view.m[0][1] = 1;
        view.m[1][0] = -1;
        view.m[1][1] = 0;
        m_context->m_view = view;
        m_context->UpdateViewMatrices();
        m_context->m_cameraPosition = Tessarine::Core::Vector3(kGbEye[0], kGbEye[1], kGbEye[2]);
        m_context->m_farPlane = kGbFar;
        m_fixture = GbMakeFixture();
        m_layer->m_colourTarget = UploadFloat(m_fixture.colour, kGbW, kGbH);
        m_layer->m_normalTarget = UploadFloat(m_fixture.normal, kGbW, kGbH);
        m_layer->m_specularTarget = UploadFloat(m_fixture.specular, kGbW, kGbH);
        m_layer->m_depthStencil = Cache().GetDepthStencil(kGbW, kGbH, Gpu::FORMAT_D24_UNORM_S8_UINT, 1);
        ASSERT_NE(m_layer->m_depthStencil, nullptr);
        m_layer->m_depthStencil->Clear(kGbDepth);
        m_layer->m_compositionBuffer = UploadFloat(std::vector<PostTexel>(kGbW * kGbH, {9, 9, 9, 9}), kGbW, kGbH);
    }

    // The layer's image after the node, and whether the buffer was replaced.
    std::vector<PostTexel> Apply(OutputGBufferPostProcessNode& node, bool* replaced = nullptr)
    {
        D3D11::RenderTarget* before = m_layer->m_compositionBuffer;
        node.ApplyPostProcess(m_context.get(), m_manager);
        if (replaced) *replaced = m_layer->m_compositionBuffer != before;
        return ReadFloat(m_layer->m_compositionBuffer);
    }

    // A multi-view layer of the views: view v sees the world moved by
    // shift x v to the left (orthographic, depth = view z / 10), its eye at
    // (shift x v, 0, -5). A view's entry follows the camera's view, so it is
    // the inverse view times the cell's world-to-clip.
    void SetShiftedViews(int count, float shift)
    {
        Fwd::MultiViewState& views = m_layer->m_viewState;
        views.m_viewCount = count;
        const Tessarine::Core::Matrix44 inverseView = Tessarine::Core::MatrixInverse(nullptr, m_context->m_view);
        for (int v = 0; v < count; ++v) {
            Tessarine::Core::Matrix44 m;
            m.SetIdentity();
            m.m[2][2] = 0.1f;
            m.m[3][0] = -shift * float(v);
            views.m_viewProjections[v] = inverseView * m;
            const float eye[4] = {shift * float(v), 0.0f, -5.0f, 1.0f};
            std::copy(eye, eye + 4, views.m_eyePositions[v]);
        }
    }

    GbFixture m_fixture;
};

TEST_F(OutputGBufferGpuTest, EveryChannelDecodesTheGBufferAsItsReference)
{
    OutputGBufferPostProcessNode node;
    ASSERT_NE(node.GetOwnEffect(), nullptr);
    for (int channel = 0; channel < OutputGBufferPostProcessNode::kChannelCount; ++channel) {
        SCOPED_TRACE(OutputGBufferPostProcessNode::TechniqueOf(channel));
        node.m_channel = channel;
        bool replaced = false;
        const std::vector<PostTexel> out = Apply(node, &replaced);
        EXPECT_TRUE(replaced);
        ASSERT_EQ(out.size(), size_t(kGbW * kGbH));
        for (int y = 0; y < kGbH; ++y)
            for (int x = 0; x < kGbW; ++x) {
                const PostTexel expected = GbReference(m_fixture, channel, x, y);
                const PostTexel& seen = out[size_t(y * kGbW + x)];
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(seen[c], expected[c], 1e-4f) << "pixel " << x << "," << y << " channel " << c;
            }
    }
}

TEST_F(OutputGBufferGpuTest, FalseColoursOfTheFirstIdsAreTheTablesEntries)
{
    const struct {
        int id;
        PostTexel colour;
    } cases[] = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}, {6, {1, 0.5f, 0, 1}}, {43, {0, 0, 0.88f, 1}}};
    for (const auto& c : cases) {
        const PostTexel seen = GbFalseColour(float(c.id) / 255.0f);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(seen[ch], c.colour[ch], 1e-6f) << c.id;
    }
}

TEST_F(OutputGBufferGpuTest, TheWorldSpacePositionBufferReplacesTheReconstruction)
{
    std::vector<PostTexel> positions;
    for (int i = 0; i < kGbW * kGbH; ++i) positions.push_back({float(i), -2.0f * float(i), 3.0f, 1.0f});
    m_layer->m_worldPositionTarget = UploadFloat(positions, kGbW, kGbH);
    OutputGBufferPostProcessNode node;
    node.m_channel = 5;
    const std::vector<PostTexel> out = Apply(node);
    ASSERT_EQ(out.size(), positions.size());
    for (size_t i = 0; i < out.size(); ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[i][c], positions[i][c], 1e-5f) << i;
        EXPECT_EQ(out[i][3], GbMask(m_fixture.colour[i])) << i;
    }
}

TEST_F(OutputGBufferGpuTest, MultiViewLayersReconstructEachCellWithItsViewAndEye)
{
    // Two views side by side, cells of 2 x 2: view 1 sees the world moved
    // 5 to the left, its eye at (5, 0, -5).
    SetShiftedViews(2, 5.0f);
    OutputGBufferPostProcessNode node;
    for (int channel : {5, 4}) {
        node.m_channel = channel;
        const std::vector<PostTexel> out = Apply(node);
        ASSERT_EQ(out.size(), size_t(kGbW * kGbH));
        for (int y = 0; y < kGbH; ++y)
            for (int x = 0; x < kGbW; ++x) {
                const int view = x / 2;
                const float world[3] = {float(x % 2) - 0.5f + 5.0f * float(view), 0.5f - float(y), kGbDepth * 10.0f};
                const float d[3] = {world[0] - 5.0f * float(view), world[1], world[2] + 5.0f};
                const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                const PostTexel& seen = out[size_t(y * kGbW + x)];
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(seen[c], channel == 5 ? world[c] : distance, 1e-4f)
                        << "channel " << channel << " pixel " << x << "," << y << " component " << c;
            }
    }
}

// The second eye of a stereo panorama (views 6 and up) drew every point p
// of the camera's view space at p moved sideways; the CPU form of that move.
struct GbStereo {
    double interocular, convergence, maxNear;
};
std::array<double, 3> GbStereoOffset(const std::array<double, 3>& p, const GbStereo& s)
{
    const double d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // cross(p / d, up) = (-p.z, 0, p.x) / d
    const double side[3] = {-p[2] / d, 0.0, p[0] / d};
    const double ls = std::sqrt(side[0] * side[0] + side[2] * side[2]);
    const double weight = std::clamp((s.convergence - d) * 0.1, -1.0, s.maxNear);
    return {p[0] + side[0] / ls * s.interocular * weight, p[1], p[2] + side[2] / ls * s.interocular * weight};
}

TEST_F(OutputGBufferGpuTest, TheSecondEyeOfAStereoPanoramaHasItsSidewaysMoveUndoneAndItsOwnEye)
{
    // Eight views of one pixel each (four a row): view v shows the world
    // point (0.25 v, 0, 2.5) at its pixel, its eye at (0.25 v, 0, -5). Under
    // a stereo panorama camera views 6 and 7, the second eye's, drew that
    // point moved sideways, so the pixel shows the point whose move lands
    // there, seen from the eye moved the other way; views 0 to 5 are as
    // without the camera.
    const GbStereo stereo{0.6, 10.0, 1.0};
    Tessarine::Scenegraph::PanoramaCameraNode panorama;
    panorama.m_interocularDistance.SetValue(float(stereo.interocular));
    panorama.m_convergenceDistance.SetValue(float(stereo.convergence));
    panorama.m_maxNearSeparation.SetValue(float(stereo.maxNear));
    m_context->m_camera = &panorama;
    SetShiftedViews(8, 0.25f);
    OutputGBufferPostProcessNode node;
    node.m_channel = 5;
    const std::vector<PostTexel> positions = Apply(node);
    node.m_channel = 4;
    const std::vector<PostTexel> distances = Apply(node);
    m_context->m_camera = nullptr;
    ASSERT_EQ(positions.size(), size_t(kGbW * kGbH));
    ASSERT_EQ(distances.size(), size_t(kGbW * kGbH));

    for (int v = 0; v < 8; ++v) {
        const size_t pixel = size_t(v); // column v mod 4, row v div 4: pixel v of the 4 x 2 layer
        // The drawn point in the camera's view space (the view turns world
        // (x, y, z) into (-y, x, z)), and the point whose move lands on it.
        const std::array<double, 3> drawn = {0.0, 0.25 * v, 2.5};
        std::array<double, 3> shown = drawn;
        std::array<double, 3> eye = {0.25 * v, 0.0, -5.0};
        if (v >= 6) {
            for (int i = 0; i < 100; ++i) {
                const std::array<double, 3> moved = GbStereoOffset(shown, stereo);
                for (int c = 0; c < 3; ++c) shown[c] = drawn[c] - (moved[c] - shown[c]);
            }
            const std::array<double, 3> moved = GbStereoOffset(shown, stereo);
            // The eye moves against the point: view (x, y, z) is world (y, -x, z).
            eye[0] -= moved[1] - shown[1];
            eye[1] += moved[0] - shown[0];
            eye[2] -= moved[2] - shown[2];
        }
        const double world[3] = {shown[1], -shown[0], shown[2]};
        if (v >= 6) {
            EXPECT_GT(std::abs(world[1]), 0.05) << "view " << v << " moved too little to tell";
        }
        const double d[3] = {world[0] - eye[0], world[1] - eye[1], world[2] - eye[2]};
        const double distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(positions[pixel][c], world[c], 1e-3) << "view " << v << " component " << c;
            EXPECT_NEAR(distances[pixel][c], distance, 1e-3) << "view " << v;
        }
    }
}

TEST_F(OutputGBufferGpuTest, AMultisampledLayerKeepsItsSampleCountAndShowsSampleZero)
{
    constexpr uint32_t kSamples = 4;
    auto multisampled = [&](D3D11::RenderTarget*& slot, const PostTexel& value) {
        Cache().UnlockRenderTarget(slot);
        slot = Cache().GetRenderTarget(kGbW, kGbH, Gpu::FORMAT_R32G32B32A32_FLOAT, kSamples);
        ASSERT_NE(slot, nullptr);
        slot->Clear(value[0], value[1], value[2], value[3]);
    };
    multisampled(m_layer->m_colourTarget, {0.25f, 0.5f, 0.75f, 6.0f / 255.0f});
    multisampled(m_layer->m_normalTarget, {0, 0, -1, 1.0f / 255.0f});
    multisampled(m_layer->m_specularTarget, {0.1f, 0.2f, 0.3f, 0});
    multisampled(m_layer->m_compositionBuffer, {9, 9, 9, 9});
    Cache().UnlockCacheEntry(Cache().GetDepthStencilList(), m_layer->m_depthStencil);
    m_layer->m_depthStencil = Cache().GetDepthStencil(kGbW, kGbH, Gpu::FORMAT_D24_UNORM_S8_UINT, kSamples);
    ASSERT_NE(m_layer->m_depthStencil, nullptr);
    m_layer->m_depthStencil->Clear(kGbDepth);

    const struct {
        int channel;
        PostTexel expected;
    } cases[] = {{2, {0.25f, 0.5f, 0.75f, 1}}, {10, {0, 0, 1, 1}}, {5, {0, 0, kGbDepth * 10.0f, 1}}};
    OutputGBufferPostProcessNode node;
    for (const auto& c : cases) {
        node.m_channel = c.channel;
        node.ApplyPostProcess(m_context.get(), m_manager);
        D3D11::RenderTarget* out = m_layer->m_compositionBuffer;
        ASSERT_EQ(out->GetSampleCount(), kSamples) << c.channel;
        D3D11::RenderTarget* resolved = Cache().GetRenderTarget(kGbW, kGbH, Gpu::FORMAT_R32G32B32A32_FLOAT, 1);
        Context()->ResolveSubresource(resolved->GetTexture()->GetTexture(), 0, out->GetTexture()->GetTexture(), 0,
                                      Gpu::FORMAT_R32G32B32A32_FLOAT);
        const std::vector<PostTexel> texels = ReadFloat(resolved);
        Cache().UnlockRenderTarget(resolved);
        // Pixel (1, 0): world x = ndc y, y = -ndc x.
        float world[3];
        GbWorldPosition(1, 0, world);
        PostTexel expected = c.expected;
        if (c.channel == 5) {
            expected[0] = world[0];
            expected[1] = world[1];
        }
        ASSERT_EQ(texels.size(), size_t(kGbW * kGbH));
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(texels[1][ch], expected[ch], 1e-4f) << c.channel << " " << ch;
    }
}

TEST_F(OutputGBufferGpuTest, AChannelOutsideTheTableOrAnInactiveNodeLeavesTheImage)
{
    struct Case {
        const char* name;
        int channel;
        float active;
    } cases[] = {{"channel 12", 12, 1}, {"channel -1", -1, 1}, {"active below 0.1", 2, 0.05f}};
    for (const Case& c : cases) {
        OutputGBufferPostProcessNode node;
        node.m_channel = c.channel;
        node.m_active.SetValue(c.active);
        bool replaced = true;
        const std::vector<PostTexel> out = Apply(node, &replaced);
        EXPECT_FALSE(replaced) << c.name;
        EXPECT_EQ(out, std::vector<PostTexel>(kGbW * kGbH, PostTexel{9, 9, 9, 9})) << c.name;
    }
}

TEST_F(OutputGBufferGpuTest, TheFirstEnabledInRangeLinkedLayerIsShownElseTheCurrentOne)
{
    Fwd::RenderLayerNode off, later, shown;
    Fwd::RenderToTextureNode texture;
    off.m_enabled = 0;
    off.m_endTime = later.m_endTime = shown.m_endTime = texture.m_endTime = 1000;
    later.SetStartTime(500);
    m_context->m_absoluteTime = 1.0f;
    struct Case {
        const char* name;
        std::vector<Tessarine::Scenegraph::BaseNode*> links;
        Fwd::RenderLayer* expected;
    } cases[] = {
        {"no links: the current layer", {}, m_layer.get()},
        {"disabled or not yet started: the current layer", {&off, &later}, m_layer.get()},
        {"the first that qualifies", {&off, &shown, &texture}, &shown.m_layer},
        {"a render-to-texture node's own layer", {&texture, &shown}, &texture.m_layer},
    };
    for (const Case& c : cases) {
        OutputGBufferPostProcessNode node;
        for (auto* link : c.links) node.m_renderLayer.AddLink(link);
        EXPECT_EQ(node.ChooseLayer(m_context.get(), m_manager), c.expected) << c.name;
    }
    // Without a current layer the manager's first.
    m_context->m_currentRenderLayer = nullptr;
    OutputGBufferPostProcessNode node;
    EXPECT_EQ(node.ChooseLayer(m_context.get(), m_manager), m_manager->GetRenderLayer(0));
}

} // namespace
