// Screen projection nodes against the CPU's mapping of every output pixel:
// back through the output rectangle and its rotation to the quad, through
// the node's placement and the camera to the frame, which holds a ramp
// (texel (x, y) of 16 x 16 is (16x + 8, 16y + 8, 100)) so that linear
// sampling anywhere reads the ramp's own value. Pixels the quad does not
// cover stay transparent black; between the frame's edge and the border
// too; beyond the border the outside image shows, only while camera
// tracking is set up. The nodes of a frame share one job, queued once after
// pass 1, with the nodes whose camera links admit the frame's camera.
// "Show Geometry" draws the quad's edges (and its diagonal) in white over
// the frame, nothing inside.
#include "FwdTestSupport.h"

#include "core/system/NCAMManager.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/Texture.h"
#include "fwd/cameras/ScreenProjectionNode.h"
#include "fwd/cameras/ScreenProjectionRenderJob.h"
#include "fwd/render/RenderPass.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

constexpr uint32_t kSpFrame = 16;
const Rgba kSpOutside{0, 200, 0, 255};

// The outside image's source: a video-processing node with an output.
class SpImageSource : public Fwd::VideoProcessingBaseNode {
public:
    explicit SpImageSource(D3D11::Texture* output) : m_output(output) {}
    D3D11::Texture* GetOutputTexture() override { return m_output; }
    D3D11::Texture* m_output;
};

struct SpNodeSetting {
    float x0, y0, x1, y1, rotation;
    float scale, moveX; // the quad's placement: uniform scale, then moved along x
    float border;
};

struct SpPoint {
    bool covered = false;   // the pixel's centre lies on the node's quad
    bool ambiguous = false; // too near an edge of a region to be sure
    Rgba colour;
};

// What the node draws at output pixel (i, j), worked out on the CPU.
SpPoint SpExpected(const SpNodeSetting& s, const Tessarine::Core::Matrix44& viewProjection, bool outsideImage,
                   uint32_t i, uint32_t j)
{
    SpPoint p;
    const float ox = (float(i) + 0.5f) / kSpFrame * 2 - 1, oy = 1 - (float(j) + 0.5f) / kSpFrame * 2;
    const float ux = (ox - (s.x0 + s.x1) / 2) / ((s.x1 - s.x0) / 2);
    const float uy = (oy - (s.y0 + s.y1) / 2) / ((s.y1 - s.y0) / 2);
    const float t = s.rotation * float(M_PI) / 180.0f;
    const float x = ux * std::cos(t) + uy * std::sin(t), y = -ux * std::sin(t) + uy * std::cos(t);
    const float edge = std::max(std::fabs(x), std::fabs(y));
    p.covered = edge < 1;
    p.ambiguous = std::fabs(edge - 1) < 1e-3f;
    if (!p.covered) return p;
    const float world[4] = {-x * s.scale + s.moveX, y * s.scale, 0, 1};
    float clip[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) clip[c] += world[r] * viewProjection.m[r][c];
    const float st[2] = {(clip[0] / clip[3] + 1) / 2, (1 - clip[1] / clip[3]) / 2};
    for (float v : st)
        for (float boundary : {-s.border, 0.0f, 1.0f, 1.0f + s.border})
            if (std::fabs(v - boundary) < 1e-3f) p.ambiguous = true;
    const bool beyond = std::any_of(st, st + 2, [&](float v) { return v >= 1 + s.border || v <= -s.border; });
    const bool off = std::any_of(st, st + 2, [](float v) { return v < 0 || v > 1; });
    if (beyond)
        p.colour = outsideImage ? kSpOutside : Rgba{0, 0, 0, 0};
    else if (off)
        p.colour = Rgba{0, 0, 0, 0};
    else
        p.colour = Rgba{int(std::lround(std::clamp(st[0] * 256, 8.0f, 248.0f))),
                        int(std::lround(std::clamp(st[1] * 256, 8.0f, 248.0f))), 100, 255};
    return p;
}

class ScreenProjectionGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_cache = m_device->GetRenderTargetCache();
        ASSERT_NE(m_cache, nullptr);
        std::vector<uint8_t> ramp;
        for (uint32_t y = 0; y < kSpFrame; ++y)
            for (uint32_t x = 0; x < kSpFrame; ++x)
                ramp.insert(ramp.end(), {uint8_t(16 * x + 8), uint8_t(16 * y + 8), 100, 255});
        m_ramp = MakeTexture(kSpFrame, kSpFrame, ramp);
        m_outside = MakeTexture(1, 1, {uint8_t(kSpOutside.r), uint8_t(kSpOutside.g), uint8_t(kSpOutside.b), 255});
        ASSERT_NE(m_ramp, nullptr);
        ASSERT_NE(m_outside, nullptr);
        m_outsideNode = std::make_unique<SpImageSource>(m_outside.Get());
        m_outsideNode->SetEndTime(100000);
    }
    void TearDown() override
    {
        if (m_layer) m_layer->ReleaseTargets();
        FwdGpuFixture::TearDown();
    }

    // The frame: the layer's composition buffer holding the ramp.
    void RenderTheRamp()
    {
        m_layer->ReleaseTargets();
        m_layer->m_compositionBuffer = m_cache->GetRenderTarget(kSpFrame, kSpFrame, Gpu::FORMAT_R8G8B8A8_UNORM, 1);
        ASSERT_NE(m_layer->m_compositionBuffer, nullptr);
        Context()->CopyResource(m_layer->m_compositionBuffer->GetTexture()->GetTexture(), m_ramp->GetTexture());
    }

    D3D11::RenderTargetCache* m_cache = nullptr;
    Tessarine::Core::Ref<D3D11::Texture> m_ramp, m_outside;
    std::unique_ptr<SpImageSource> m_outsideNode;
};

TEST_F(ScreenProjectionGpuTest, EachNodeDrawsWhatItsQuadCoversIntoItsOutputRectangle)
{
    // A perspective camera three units in front of the quads' plane.
    m_context->m_view.SetTranslation(0, 0, 3);
    m_context->m_projection.SetPerspectiveFovLH(1.5707964f, 1.0f, 0.1f, 100.0f);
    m_context->UpdateViewMatrices();
    const Tessarine::Core::Matrix44 viewProjection = m_context->m_view * m_context->m_projection;

    struct Case {
        const char* what;
        std::vector<SpNodeSetting> nodes;
        bool tracking;
    } cases[] = {
        {"two half outputs", {{-1, -1, 0, 1, 0, 1, 0, 0.05f}, {0, -1, 1, 1, 0, 2, 1, 0.05f}}, false},
        {"a quarter turn", {{-1, -1, 1, 1, 90, 2, 0, 0.05f}}, false},
        {"a small turned rectangle", {{-0.5f, -0.75f, 0.5f, 0.25f, 30, 2, -0.5f, 0.05f}}, false},
        {"beyond the border, no tracking", {{-1, -1, 1, 1, 0, 4.5f, 0, 0.2f}}, false},
        {"beyond the border, the outside image", {{-1, -1, 1, 1, 0, 4.5f, 0, 0.2f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Tessarine::Core::NCAMManager> tracking;
        if (c.tracking) tracking = std::make_unique<Tessarine::Core::NCAMManager>();
        RenderTheRamp();
        std::vector<std::unique_ptr<Fwd::ScreenProjectionNode>> nodes;
        Fwd::ScreenProjectionRenderJob job;
        for (const SpNodeSetting& s : c.nodes) {
            auto node = std::make_unique<Fwd::ScreenProjectionNode>();
            node->m_outputX0.SetValue(s.x0);
            node->m_outputY0.SetValue(s.y0);
            node->m_outputX1.SetValue(s.x1);
            node->m_outputY1.SetValue(s.y1);
            node->m_outputRotation.SetValue(s.rotation);
            node->m_borderSize.SetValue(s.border);
            node->m_worldMatrix.SetScale(s.scale, s.scale, 1);
            node->m_worldMatrix.m[3][0] = s.moveX;
            node->m_outsideAreaImage.AddLink(m_outsideNode.get());
            job.AddNode(node.get());
            nodes.push_back(std::move(node));
        }
        D3D11::RenderTarget* frame = m_layer->m_compositionBuffer;
        job.Execute(m_context.get(), m_manager);
        ASSERT_NE(m_layer->m_compositionBuffer, frame) << "the layer keeps its frame";
        const std::vector<Rgba> pixels = ReadPixels(m_layer->m_compositionBuffer);
        int checked = 0;
        for (uint32_t j = 0; j < kSpFrame; ++j)
            for (uint32_t i = 0; i < kSpFrame; ++i) {
                SpPoint want{false, false, Rgba{0, 0, 0, 0}};
                bool ambiguous = false;
                for (const SpNodeSetting& s : c.nodes) {
                    const SpPoint p = SpExpected(s, viewProjection, c.tracking, i, j);
                    ambiguous |= p.ambiguous;
                    if (p.covered) want = p;
                }
                if (ambiguous) continue;
                ++checked;
                const Rgba seen = Pixel(pixels, i, j, kSpFrame);
                EXPECT_TRUE(NearBy(seen, want.colour, 2))
                    << "pixel " << i << "," << j << ": " << seen << " not " << want.colour;
            }
        EXPECT_GT(checked, int(kSpFrame * kSpFrame / 2));
    }
}

TEST_F(ScreenProjectionGpuTest, TheSharedJobIsQueuedOnceWithTheNodesThatWantTheCamera)
{
    Tessarine::Scenegraph::BaseCameraNode other;
    Fwd::ScreenProjectionNode any, elsewhere, here, off;
    elsewhere.m_cameraNode.AddLink(&other);
    here.m_cameraNode.AddLink(&other);
    here.m_cameraNode.AddLink(m_camera.get());
    off.m_outputEnabled = 0;
    for (Fwd::ScreenProjectionNode* node : {&any, &elsewhere, &here, &off}) node->Render(m_context.get(), m_manager);

    Fwd::RenderPass* main = m_manager->GetRenderPass(1);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->m_postJobs.GetCount(), 1);
    Fwd::ScreenProjectionRenderJob* job = Fwd::ScreenProjectionNode::GetSharedJob();
    ASSERT_EQ(main->m_postJobs[0], job);
    EXPECT_EQ(job->GetPriority(), 100000);
    ASSERT_EQ(job->GetNodeCount(), 2);
    EXPECT_EQ(job->GetNode(0), &any);
    EXPECT_EQ(job->GetNode(1), &here);
    // Every node with its geometry shown draws its quad, wanted or not.
    EXPECT_EQ(m_manager->GetEffectElementCount(), 4);

    // The next frame starts the list again.
    m_manager->ResetFrame();
    BeginFrame({0, 1}, std::vector<float>{0, 0, 0, 1}.data());
    here.Render(m_context.get(), m_manager);
    ASSERT_EQ(job->GetNodeCount(), 1);
    EXPECT_EQ(job->GetNode(0), &here);

    // Without a pass 1 nothing is queued; a disabled node draws nothing.
    m_manager->ResetFrame();
    BeginFrame({0}, std::vector<float>{0, 0, 0, 1}.data());
    any.Render(m_context.get(), m_manager);
    EXPECT_EQ(job->GetUsageCount(), 0u);
    any.m_enabled = 0;
    const int32_t before = m_manager->GetEffectElementCount();
    any.Render(m_context.get(), m_manager);
    EXPECT_EQ(m_manager->GetEffectElementCount(), before);
    m_manager->ResetFrame();
}

TEST_F(ScreenProjectionGpuTest, ShowGeometryDrawsTheQuadsEdgesOverTheFrame)
{
    // The fixture's camera sees x and y in -1..1; the quad is half that.
    const Rgba white{255, 255, 255, 128}, black{0, 0, 0, 255};
    for (const int32_t shown : {1, 0}) {
        SCOPED_TRACE(shown);
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        Fwd::ScreenProjectionNode node;
        node.m_outputEnabled = 0;
        node.m_showGeometry = shown;
        node.m_worldMatrix.SetScale(0.5f, 0.5f, 1.0f);
        node.Render(m_context.get(), m_manager);
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();
        auto whiteIn = [&](uint32_t x0, uint32_t x1, uint32_t y) {
            for (uint32_t x = x0; x <= x1; ++x)
                if (NearBy(Pixel(pixels, x, y), white, 2)) return true;
            return false;
        };
        for (uint32_t y : {20u, 26u, 38u, 44u}) {
            // The left and right edges at x = -0.5 and 0.5: columns 16 and 48.
            EXPECT_EQ(whiteIn(15, 16, y), shown != 0) << "left edge, row " << y;
            EXPECT_EQ(whiteIn(47, 48, y), shown != 0) << "right edge, row " << y;
        }
        EXPECT_EQ(whiteIn(31, 32, 15), shown != 0) << "top edge";
        // Inside, off the diagonal, and outside: the frame as it was.
        for (const auto& [x, y] : {std::pair{24u, 24u}, std::pair{40u, 40u}, std::pair{4u, 4u}, std::pair{60u, 32u}})
            EXPECT_PRED3(NearBy, Pixel(pixels, x, y), black, 2) << x << "," << y;
        m_manager->ResetFrame();
    }
}

} // namespace
