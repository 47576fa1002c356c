// The fern generator on the headless device: the lines its compute pass
// appends (counted by the draw arguments it writes from the append
// counter), the control nodes that plant ferns, and when the lines show.
//
// The fern's positions go through value noise made of sin at large
// arguments, where llvmpipe's sine is not libm's, so its image is not
// compared pixel by pixel with a CPU drawing; the time stamps are integer
// hashes and are exact, and they decide when the image may first show
// anything and where.
#include "FwdTestSupport.h"
#include "ProceduralGeneratorReference.h"

#include "core/renderer/ExrDecoder.h"
#include "d3d11/DrawIndirectArgumentBuffer.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/generators/FernGeneratorNode.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace TessTest;
namespace Pat = TessTest::ProceduralGeneratorReference;

namespace {

using Fern = Fwd::FernGeneratorNode;

class FernGeneratorGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_context->BeginFrame();
        m_context->m_deltaTime = 0.04f;
        m_fern = std::make_unique<Fern>();
        m_fern->m_endTime = 100000;
        m_fern->m_width = m_fern->m_height = 64;
        m_fern->m_lineWidth.SetValue(4.0f);
        m_fern->m_childLengthScale.SetValue(0.4f);
        m_fern->m_lengthRandomness.SetValue(0.5f);
        m_fern->m_bend.SetValue(0.5f);
    }
    void TearDown() override
    {
        m_fern.reset();
        m_nodes.clear();
        FwdGpuFixture::TearDown();
    }

    // A control node at (x, y), with a child at (cx, cy) unless it is NaN.
    Tessarine::Scenegraph::Node* Plant(float x, float y, float cx = NAN, float cy = NAN)
    {
        auto node = std::make_unique<Tessarine::Scenegraph::Node>();
        node->m_worldMatrix.SetTranslation(x, y, 0);
        if (!std::isnan(cx)) {
            auto child = std::make_unique<Tessarine::Scenegraph::Node>();
            child->m_worldMatrix.SetTranslation(cx, cy, 0);
            node->AddChild(child.get());
            m_nodes.push_back(std::move(child));
        }
        m_fern->m_controlNodes.AddLink(node.get());
        m_nodes.push_back(std::move(node));
        return m_nodes.back().get();
    }

    // Lines the last emit appended, from the vertex count of its draw.
    uint32_t LineCount()
    {
        D3D11::DrawIndirectArgumentBuffer* arguments = m_fern->GetDrawArguments();
        if (!arguments || !arguments->GetTwin()) return ~0u;
        const std::vector<uint32_t> words = ReadBack<uint32_t>(arguments->GetTwin());
        if (words.size() < 2) return ~0u;
        EXPECT_EQ(words[0] % 6, 0u);
        EXPECT_EQ(words[1], 1u) << "one instance";
        return words[0] / 6;
    }

    // The red channel of the output drawn at the context time.
    std::vector<float> DrawAt(float time)
    {
        m_context->m_time = time;
        m_fern->m_parametersChanged = true;
        m_fern->Generate(m_context.get());
        std::vector<float> red;
        D3D11::RenderTarget* output = m_fern->GetOutputTarget();
        if (!output) return red;
        const std::vector<uint8_t> bytes =
            ReadTexture(m_device->GetDevice(), Context(), output->GetTexture()->GetTexture());
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            uint16_t half;
            std::memcpy(&half, &bytes[i], 2);
            red.push_back(Tessarine::Core::HalfToFloat(half));
        }
        return red;
    }

    std::unique_ptr<Fern> m_fern;
    std::vector<std::unique_ptr<Tessarine::Scenegraph::Node>> m_nodes;
};

TEST_F(FernGeneratorGpuTest, EachFernAppends14144LinesForAtMost32ControlNodes)
{
    EXPECT_EQ(Fern::kLinesPerFern, 14144u);
    D3D11::RenderTargetCache& cache = *m_device->GetRenderTargetCache();
    m_fern.reset();
    const int lent = CountLent(cache);
    const struct {
        const char* what;
        int nodes;
        bool degenerate; // one more control node sitting on its child
        uint32_t lines;
    } cases[] = {
        {"no control node: nothing dispatched", 0, false, 0},
        {"one fern", 1, false, 14144},
        {"two ferns", 2, false, 2 * 14144},
        {"a control node on its child's position grows nothing", 1, true, 14144},
        {"33 control nodes: the first 32 plant ferns", 33, false, 32 * 14144},
    };
    for (const auto& c : cases) {
        m_fern = std::make_unique<Fern>();
        m_fern->m_endTime = 100000;
        m_fern->m_width = m_fern->m_height = 16;
        m_fern->m_lineWidth.SetValue(0.5f);
        m_fern->m_childLengthScale.SetValue(0.4f);
        m_nodes.clear();
        for (int i = 0; i < c.nodes; ++i) Plant(-0.9f + 0.05f * float(i), -0.5f, -0.9f + 0.05f * float(i), 0.5f);
        if (c.degenerate) Plant(0.3f, 0.2f, 0.3f, 0.2f);
        // At time 0 every line is drawn with no width, which keeps the
        // 452,608 lines of 32 ferns cheap to draw.
        const std::vector<float> red = DrawAt(0.0f);
        EXPECT_EQ(LineCount(), c.lines) << c.what;
        for (float v : red) ASSERT_TRUE(std::isfinite(v)) << c.what;
    }
    // The line buffer stays borrowed while the fern draws and goes back
    // with the output.
    EXPECT_EQ(CountLent(cache), lent + 2);
    m_fern->ReleaseFrameResources();
    EXPECT_EQ(CountLent(cache), lent);
}

TEST_F(FernGeneratorGpuTest, SpawnPointsComeFromTheControlNodesAndTheirFirstChildren)
{
    Plant(0.25f, -0.5f, 0.5f, 0.75f);
    // Without a child: one unit along the node's own y axis (turned here).
    Tessarine::Scenegraph::Node* turned = Plant(-0.25f, 0.0f);
    turned->m_worldMatrix.SetRotationZ(float(M_PI / 2));
    turned->m_worldMatrix.m[3][0] = -0.25f;
    const std::vector<std::array<float, 4>> points = m_fern->GetSpawnPoints();
    ASSERT_EQ(points.size(), 2u);
    const float expected[2][4] = {{0.25f, -0.5f, 0.5f, 0.75f}, {-0.25f, 0.0f, -1.25f, 0.0f}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(points[size_t(i)][size_t(k)], expected[i][k], 1e-6f) << i << ", " << k;

    // What the node offers, in order: no "Colour Ramp".
    Tessarine::Scenegraph::NodeInputList inputs;
    m_fern->GetNodeInputs(inputs);
    ASSERT_GE(inputs.GetCount(), 2u);
    EXPECT_STREQ(inputs[0]->GetName(), "Control Nodes");
    EXPECT_STREQ(inputs[1]->GetName(), "Transform Modifiers");
    Tessarine::Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(m_fern->GetEnvelopes(envelopes), 16);
    EXPECT_STREQ(envelopes[11]->GetName(), "Length");
    EXPECT_STREQ(envelopes[15]->GetName(), "Bend");
}

TEST_F(FernGeneratorGpuTest, LinesShowTenTimesTheirTimeStampSecondsIn)
{
    // One fern up the middle: its stem from (0, -0.8) to (0, 0.8).
    Plant(0.0f, -0.8f, 0.0f, 0.8f);
    // Every line of fern 0 is stamped at or after its first stem segment's
    // time T0 = 0.6 hash(6423); segment t of the stem at T0 + t / 64.
    const float t0 = 0.6f * Pat::Hash(28015 * 0 + 6423);
    auto lit = [](const std::vector<float>& red) {
        int n = 0;
        for (float v : red) n += v > 1e-3f;
        return n;
    };

    const std::vector<float> atStart = DrawAt(0.0f);
    ASSERT_EQ(atStart.size(), size_t(64 * 64));
    EXPECT_EQ(lit(atStart), 0) << "nothing at time 0";
    EXPECT_EQ(lit(DrawAt(10.0f * t0 - 0.05f)), 0) << "nothing just before 10 x T0";

    // A second later the lines stamped up to T0 + 0.1 show: the first seven
    // stem segments (each 1.6 / 64 long), no frond (stamped 0.2 later).
    const std::vector<float> early = DrawAt(10.0f * t0 + 1.0f);
    const int earlyLit = lit(early);
    EXPECT_GT(earlyLit, 0) << "the stem's first segments";
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (early[size_t(y) * 64 + x] <= 1e-3f) continue;
            const float cx = 2.0f * (float(x) + 0.5f) / 64.0f - 1.0f, cy = 1.0f - 2.0f * (float(y) + 0.5f) / 64.0f;
            // The base wanders by 0.05 and the stem is at most 0.16 wide each side.
            EXPECT_LE(std::fabs(cx), 0.05f + 0.16f + 2.0f / 64.0f) << x << ", " << y;
            EXPECT_GE(cy, -0.8f - 2.0f / 64.0f) << x << ", " << y;
            EXPECT_LE(cy, -0.8f + 1.6f * 7.0f / 64.0f + 2.0f / 64.0f) << x << ", " << y;
        }

    // Grown out (every stamp is below 2.5, complete 2 s after its time),
    // fronds and leaves spread far beyond the stem.
    const std::vector<float> grown = DrawAt(30.0f);
    EXPECT_GT(lit(grown), 4 * earlyLit);
    int wide = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            wide += grown[size_t(y) * 64 + x] > 1e-3f && std::fabs(2.0f * (float(x) + 0.5f) / 64.0f - 1.0f) > 0.3f;
    EXPECT_GT(wide, 0) << "fronds away from the stem";
}

} // namespace
