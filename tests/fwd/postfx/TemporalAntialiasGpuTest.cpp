// Temporal antialiasing on float images against a CPU model of the still
// camera: each frame the history is reprojected onto the same pixel,
// clipped to the neighbourhood's colour range and mixed in by the
// softness's weight. A still scene's output follows the model and its
// mean over the four jittered renders is theirs; no softness gives the
// current frame; the alpha is the current frame's; a resize drops the
// history; the jitter pattern, the view grid and the history weight.
// Multisampled layers and layers of several views side by side follow the
// same model.
#include "PostEffectTestSupport.h"

#include "core/math/Random.h"
#include "fwd/postfx/TemporalAntialiasPostProcess.h"
#include "fwd/render/RenderPass.h"
#include "support/VisionReferenceFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::TemporalAntialiasPostProcess;

namespace {

// The model of one frame with identity cameras and no depth; the layer
// holds that many views side by side, each seen through its own camera.
struct TemporalModel {
    std::optional<VisionImage> history;
    float weight = 0.0f;
    int views = 1;

    VisionImage Frame(const VisionImage& in)
    {
        VisionImage out = in, next = in;
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                const VisionTexel c = in.at(x, y);
                const int viewWidth = in.width / views;
                const float px = 2 * (float(x % viewWidth) + 0.5f) / float(viewWidth) - 1;
                const float py = 1 - 2 * (float(y) + 0.5f) / float(in.height);
                const float distance = std::sqrt(px * px + py * py);
                VisionTexel h = history ? history->at(x, y) : VisionTexel{0, 0, 0, 0};
                VisionTexel lo = c, hi = c;
                const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& o : offsets) {
                    const VisionTexel n = VisionLoadClamped(in, x + o[0], y + o[1]);
                    for (size_t k = 0; k < 4; ++k) {
                        lo[k] = std::min(lo[k], n[k]);
                        hi[k] = std::max(hi[k], n[k]);
                    }
                }
                VisionTexel m{}, e{}, v{};
                for (size_t k = 0; k < 4; ++k) {
                    hi[k] += 0.01f;
                    m[k] = (lo[k] + hi[k]) / 2;
                    e[k] = (hi[k] - lo[k]) / 2;
                }
                m[3] = c[3];
                const bool valid = h[3] > 0.0001f;
                float t = 0;
                for (size_t k = 0; k < 4; ++k) v[k] = h[k] - m[k];
                for (size_t k = 0; k < 3; ++k) t = std::max(t, std::fabs(v[k] / e[k]));
                if (t > 1)
                    for (size_t k = 0; k < 4; ++k) h[k] = m[k] + v[k] / t;
                const float a = valid ? weight : 0.0f;
                VisionTexel r{};
                for (size_t k = 0; k < 3; ++k) r[k] = std::max(c[k] + a * (h[k] - c[k]), 0.0f);
                r[3] = c[3];
                out.at(x, y) = r;
                next.at(x, y) = {r[0], r[1], r[2], distance};
            }
        history = next;
        return out;
    }
};

// A smooth render moved by a small offset: one of four jittered renders.
VisionImage TemporalRender(int w, int h, float delta, float alpha = 1.0f)
{
    return MakeVisionImage(w, h, [&](int x, int y) {
        return VisionTexel{0.1f + 0.05f * float(x) + delta, 0.2f + 0.04f * float(y) + delta,
                           0.5f + 0.03f * float(x - y) - delta, alpha};
    });
}

class TemporalAntialiasGpuTest : public PostEffectGpuFixture {
protected:
    // One frame of the layer; with several samples the image is in every
    // sample and the output is read resolved.
    VisionImage Frame(TemporalAntialiasPostProcess& node, const VisionImage& image, bool* resolved = nullptr,
                      uint32_t samples = 1)
    {
        m_context->m_frameWidth = uint32_t(image.width);
        m_context->m_frameHeight = uint32_t(image.height);
        std::vector<PostTexel> texels(image.texels.begin(), image.texels.end());
        D3D11::RenderTarget* buffer =
                samples > 1 ? UploadFloatSamples(texels, uint32_t(image.width), uint32_t(image.height), samples, node)
                            : UploadFloat(texels, uint32_t(image.width), uint32_t(image.height));
        const bool done = node.Resolve(buffer, nullptr, nullptr, m_context.get());
        if (resolved) *resolved = done;
        EXPECT_EQ(buffer->GetSampleCount(), samples);
        const std::vector<PostTexel> out = samples > 1 ? ReadFloatResolved(buffer) : ReadFloat(buffer);
        Cache().UnlockRenderTarget(buffer);
        VisionImage result(image.width, image.height);
        for (size_t i = 0; i < out.size() && i < result.texels.size(); ++i) result.texels[i] = out[i];
        return result;
    }
};

TEST(TemporalAntialiasTables, JitterPatternViewGridAndHistoryWeight)
{
    // Pattern by frame: (0, 1), (1, 0), (0, 0), (1, 1), less a half, plus
    // noise within 0.1, scaled by the grid over the output.
    const float pattern[4][2] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};
    struct Grid {
        int views, columns, rows;
    } grids[] = {{0, 1, 1}, {1, 1, 1}, {4, 4, 1}, {5, 4, 2}, {8, 4, 2}, {9, 4, 3}};
    for (const Grid& g : grids) {
        int columns = 0, rows = 0;
        TemporalAntialiasPostProcess::ViewGrid(g.views, columns, rows);
        EXPECT_EQ(columns, g.columns) << g.views;
        EXPECT_EQ(rows, g.rows) << g.views;
    }
    for (const int views : {1, 5}) {
        int columns = 0, rows = 0;
        TemporalAntialiasPostProcess::ViewGrid(views, columns, rows);
        uint32_t seed = 7, reference = 7;
        for (uint32_t frame = 0; frame < 8; ++frame) {
            float jitter[2];
            TemporalAntialiasPostProcess::JitterOffset(frame, seed, views, 64.0f, 32.0f, jitter);
            const float r1 = Tessarine::Core::RandomRange(reference, -0.1f, 0.1f);
            const float r2 = Tessarine::Core::RandomRange(reference, -0.1f, 0.1f);
            EXPECT_FLOAT_EQ(jitter[0], (r1 + pattern[frame % 4][0] - 0.5f) * float(columns) / 64.0f);
            EXPECT_FLOAT_EQ(jitter[1], (r2 + pattern[frame % 4][1] - 0.5f) * float(rows) / 32.0f);
            EXPECT_LE(std::fabs(jitter[0] * 64.0f / float(columns)), 0.6f);
        }
        EXPECT_EQ(seed, reference) << "two draws a frame";
    }
    struct Weight {
        float softness, weight;
    } weights[] = {{0, 0}, {-1, 0}, {0.5f, 0.875f}, {0.9f, 0.999f}, {1, 0.999f}, {3, 0.999f}, {0.2f, 0.488f}};
    for (const Weight& w : weights)
        EXPECT_NEAR(TemporalAntialiasPostProcess::HistoryWeight(w.softness), w.weight, 1e-6f) << w.softness;
}

TEST_F(TemporalAntialiasGpuTest, AStillSceneFollowsTheModelAndAveragesItsJitteredRenders)
{
    const int w = 12, h = 10;
    const float deltas[4] = {0.0f, 0.02f, 0.01f, 0.03f};
    TemporalAntialiasPostProcess node;
    node.m_softness.SetValue(0.5f);
    TemporalModel model;
    model.weight = TemporalAntialiasPostProcess::HistoryWeight(0.5f);
    std::vector<VisionImage> last;
    for (int frame = 0; frame < 32; ++frame) {
        const VisionImage render = TemporalRender(w, h, deltas[frame % 4]);
        const VisionImage out = Frame(node, render);
        ExpectVisionImagesNear(out, model.Frame(render), 1.0f / 255.0f, "frame " + std::to_string(frame));
        if (frame >= 28) last.push_back(out);
    }
    // Over a whole cycle the output's mean is the renders' mean, wherever
    // the neighbourhood's range holds the history (not on the rim, whose
    // neighbourhood is one-sided).
    const VisionImage mean = TemporalRender(w - 2, h - 2, 0.015f);
    const VisionImage averaged = MakeVisionImage(w - 2, h - 2, [&](int x, int y) {
        VisionTexel t{};
        for (const VisionImage& image : last)
            for (size_t c = 0; c < 4; ++c) t[c] += image.at(x + 1, y + 1)[c] / 4.0f;
        return t;
    });
    const VisionImage inner = MakeVisionImage(w - 2, h - 2, [&](int x, int y) {
        const VisionTexel t = mean.at(x, y);
        return VisionTexel{t[0] + 0.05f, t[1] + 0.04f, t[2], t[3]};
    });
    ExpectVisionImagesNear(averaged, inner, 2.0f / 255.0f, "mean of the cycle");
}

TEST_F(TemporalAntialiasGpuTest, MultisampledAndMultiViewLayersFollowTheModel)
{
    // Two views side by side (each 8 x 8, its own viewport and identity
    // camera): each view reprojects into its own half of the history.
    const int viewWidth = 8, h = 8;
    const float deltas[4] = {0.0f, 0.02f, 0.01f, 0.03f};
    struct Case {
        const char* name;
        uint32_t samples;
        int views;
    } cases[] = {{"four samples", 4, 1}, {"two views", 1, 2}, {"two views, four samples", 4, 2}};
    for (const Case& c : cases) {
        Tessarine::Fwd::MultiViewState& views = m_context->m_activeViewState;
        views.Reset();
        views.m_viewCount = c.views > 1 ? c.views : 0;
        for (int i = 0; i < c.views; ++i)
            views.m_viewports[i] = {float(i * viewWidth), 0.0f, float(viewWidth), float(h), 0.0f, 1.0f};
        TemporalAntialiasPostProcess node;
        node.m_softness.SetValue(0.5f);
        TemporalModel model;
        model.weight = TemporalAntialiasPostProcess::HistoryWeight(0.5f);
        model.views = c.views;
        const int lent = CountLent(Cache());
        for (int frame = 0; frame < 6; ++frame) {
            // A render that differs between the views.
            const VisionImage render = MakeVisionImage(viewWidth * c.views, h, [&](int x, int y) {
                const float d = deltas[frame % 4] + (x >= viewWidth ? 0.2f : 0.0f);
                return VisionTexel{0.1f + 0.05f * float(x % viewWidth) + d, 0.2f + 0.04f * float(y) + d,
                                   0.5f + 0.03f * float(x % viewWidth - y) - d, 1.0f};
            });
            bool resolved = false;
            const VisionImage out = Frame(node, render, &resolved, c.samples);
            ASSERT_TRUE(resolved) << c.name;
            ExpectVisionImagesNear(out, model.Frame(render), 1.0f / 255.0f,
                                   std::string(c.name) + ", frame " + std::to_string(frame));
        }
        ASSERT_NE(node.GetHistory(), nullptr);
        EXPECT_EQ(node.GetHistory()->GetSampleCount(), c.samples) << c.name;
        node.ReleaseFrameResources();
        EXPECT_EQ(CountLent(Cache()), lent) << c.name;
    }
    m_context->m_activeViewState.Reset();
}

TEST_F(TemporalAntialiasGpuTest, NoSoftnessGivesTheCurrentFrameAndTheAlphaIsAlwaysTheCurrentOne)
{
    const int w = 10, h = 8;
    for (const float softness : {0.0f, 0.5f}) {
        TemporalAntialiasPostProcess node;
        node.m_softness.SetValue(softness);
        for (int frame = 0; frame < 3; ++frame) {
            const VisionImage render = TemporalRender(w, h, 0.02f * float(frame), 0.3f + 0.2f * float(frame));
            const VisionImage out = Frame(node, render);
            for (size_t i = 0; i < out.texels.size(); ++i) {
                ASSERT_EQ(out.texels[i][3], render.texels[i][3]) << "alpha, softness " << softness;
                if (softness != 0.0f) continue;
                for (size_t c = 0; c < 3; ++c) ASSERT_EQ(out.texels[i][c], render.texels[i][c]) << "frame " << frame;
            }
        }
    }
}

TEST_F(TemporalAntialiasGpuTest, UpdateJittersTheProjectionAndRenderQueuesTheResolveOnPassOne)
{
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    TemporalAntialiasPostProcess node;
    node.SetEndTime(1000);
    const Tessarine::Core::Matrix44 projection = m_context->m_projection;
    const Tessarine::Core::Matrix44 viewProjection = m_context->m_viewProjection;
    Tessarine::Core::Matrix44 previous;
    previous.SetTranslation(0.25f, 0.0f, 0.0f);
    auto expectMatrix = [](const Tessarine::Core::Matrix44& got, const Tessarine::Core::Matrix44& expected,
                           const char* what, uint32_t frame) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(got.m[r][c], expected.m[r][c]) << what << " " << frame;
    };
    uint32_t seed = 0;
    for (uint32_t frame = 0; frame < 3; ++frame) {
        // The scene sets the camera and the context up afresh every frame.
        m_camera->m_projection = projection;
        m_context->m_projection = projection;
        m_context->m_viewProjection = viewProjection;
        m_context->m_previousProjection = previous;
        m_context->m_previousViewProjection = previous;
        node.Update(nullptr, m_context.get(), m_manager);
        float jitter[2];
        TemporalAntialiasPostProcess::JitterOffset(frame, seed, 0, float(m_context->m_frameWidth),
                                                   float(m_context->m_frameHeight), jitter);
        EXPECT_FLOAT_EQ(m_context->m_projectionJitter[0], jitter[0]) << frame;
        EXPECT_FLOAT_EQ(m_context->m_projectionJitter[1], jitter[1]) << frame;
        // Clip positions move by the jitter times w, also in the camera's
        // matrix, which the passes draw with; the previous frame's matrices
        // move with them, so that still geometry has no screen velocity.
        Tessarine::Core::Matrix44 shift;
        shift.SetTranslation(jitter[0], jitter[1], 0.0f);
        expectMatrix(m_context->m_projection, projection * shift, "projection", frame);
        expectMatrix(m_camera->m_projection, projection * shift, "camera", frame);
        expectMatrix(m_context->m_previousProjection, previous * shift, "previous projection", frame);
        expectMatrix(m_context->m_previousViewProjection, previous * shift, "previous view-projection", frame);
        // The camera keeps this frame's projection without its jitter for the
        // frame after (the eyes of a stereo camera reproject through it),
        // which takes its own jitter on top.
        m_camera->Update(nullptr, m_context.get(), m_manager);
        expectMatrix(m_camera->m_previousProjection, projection, "the camera's previous projection", frame);
        EXPECT_EQ(node.GetFrameIndex(), frame + 1);
    }
    // A camera that keeps its projection from frame to frame carries this
    // frame's jitter alone, never the sum of the frames'.
    m_camera->m_projection = projection;
    for (uint32_t frame = 3; frame < 6; ++frame) {
        m_context->m_projection = projection;
        node.Update(nullptr, m_context.get(), m_manager);
        Tessarine::Core::Matrix44 shift;
        shift.SetTranslation(m_context->m_projectionJitter[0], m_context->m_projectionJitter[1], 0.0f);
        expectMatrix(m_camera->m_projection, projection * shift, "kept camera", frame);
    }
    // Out of its time range the node moves nothing: the frames drawn
    // without it are not shaken.
    m_camera->m_projection = projection;
    m_context->m_projection = projection;
    m_context->m_absoluteTime = 20.0f;
    node.Update(nullptr, m_context.get(), m_manager);
    expectMatrix(m_camera->m_projection, projection, "camera out of range", 6);
    expectMatrix(m_context->m_projection, projection, "projection out of range", 6);
    EXPECT_EQ(node.GetFrameIndex(), 6u);
    m_context->m_absoluteTime = 0.0f;
    // Without motion vectors the resolve is pass 1's job, priority 26000.
    Tessarine::Fwd::RenderPass* pass = m_manager->GetRenderPass(1);
    ASSERT_NE(pass, nullptr);
    const uint32_t before = pass->m_preJobs.GetCount();
    node.Render(m_context.get(), m_manager);
    ASSERT_EQ(pass->m_preJobs.GetCount(), before + 1);
    EXPECT_EQ(node.GetPostOperation()->GetPriority(), 26000);
    EXPECT_EQ(node.GetPostOperation()->m_renderLayer, m_layer.get());
    EXPECT_FALSE(m_manager->m_secondColourTarget) << "no velocity targets without motion vectors";
    // With them it registers as a post effect instead, and the layers
    // render velocity targets.
    node.m_useMotionVectors = true;
    node.Render(m_context.get(), m_manager);
    EXPECT_EQ(pass->m_preJobs.GetCount(), before + 1);
    EXPECT_TRUE(m_manager->m_secondColourTarget);
    // The frame ends (its jobs given back) before the node goes.
    m_manager->ResetFrame();
}

TEST_F(TemporalAntialiasGpuTest, AResizeDropsTheHistory)
{
    TemporalAntialiasPostProcess node;
    node.m_softness.SetValue(0.5f);
    Frame(node, TemporalRender(16, 16, 0.0f));
    Frame(node, TemporalRender(16, 16, 0.03f));
    ASSERT_NE(node.GetHistory(), nullptr);
    const int lent = CountLent(Cache());
    // The first frame at the new size has nothing to mix with.
    const VisionImage small = TemporalRender(8, 8, 0.01f);
    bool resolved = false;
    ExpectVisionImagesNear(Frame(node, small, &resolved), small, 1e-6f, "resized");
    EXPECT_TRUE(resolved);
    ASSERT_NE(node.GetHistory(), nullptr);
    EXPECT_EQ(node.GetHistory()->GetWidth(), 8u);
    EXPECT_EQ(CountLent(Cache()), lent) << "the old history went back";
    node.ReleaseFrameResources();
    EXPECT_EQ(node.GetHistory(), nullptr);
    EXPECT_EQ(CountLent(Cache()), lent - 1);
}

} // namespace
