// The flat shape node on a device: each of the seven shapes drawn over the
// whole frame (the quad -1..1 fills the fixture's orthographic view) must
// cover exactly the pixels whose centres the CPU signed distance puts
// inside, the soft edge must ramp as distance / softness, and the node's
// own rules (visibility threshold, unknown shape, first material link,
// shared effect) must hold.
#include "FwdTestSupport.h"

#include "fwd/geometry/Primitive2DNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/Shader.h"
#include "fwd/shading/MaterialNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace TessTest;
using Tessarine::Fwd::Primitive2DNode;
using Parameters = Tessarine::TessarineResource::MaterialParameters;

namespace {

float Shape2DLength(float x, float y) { return std::sqrt(x * x + y * y); }

// The signed distance (positive inside) of a shape at a local point.
float Shape2DDistance(int32_t type, float inner, float outer, float x, float y)
{
    const float ax = std::fabs(x), ay = std::fabs(y);
    switch (type) {
    case Primitive2DNode::kCircle: return outer - Shape2DLength(x, y);
    case Primitive2DNode::kRing: return std::min(outer - Shape2DLength(x, y), Shape2DLength(x, y) - inner);
    case Primitive2DNode::kBox: return outer - std::max(ax, ay);
    case Primitive2DNode::kHoleBox: {
        const float d = std::max(ax, ay);
        return std::min(outer - d, d - inner);
    }
    case Primitive2DNode::kRoundedBox: {
        const float r = std::clamp(inner - 0.5f, -0.5f, 0.5f);
        const float e = std::max(outer * 0.5f + r, 0.0f);
        return 0.5f - Shape2DLength(std::max(ax - e, 0.0f), std::max(ay - e, 0.0f)) - r;
    }
    case Primitive2DNode::kLine: return outer - std::max(ay, std::max(ax - (1.0f - outer), 0.0f));
    case Primitive2DNode::kChevron: return outer - std::max(std::fabs(x * (2.0f + inner) - 1.0f + ay * 2.0f), ay);
    default: return 1.0f;
    }
}

class Primitive2DNodeGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_node = std::make_unique<Primitive2DNode>();
        m_node->m_visible.SetValue(1.0f);
        m_node->m_outerRadius.SetValue(0.5f);
    }
    void TearDown() override
    {
        m_node.reset();
        FwdGpuFixture::TearDown();
    }

    // One frame of the node at depth 5 over the background.
    std::vector<Rgba> Frame(Primitive2DNode& node, const float background[4],
                            const std::vector<int32_t>& passes = {0, 1})
    {
        BeginFrame(passes, background);
        node.m_worldMatrix.SetIdentity();
        node.m_worldMatrix.m[3][2] = 5.0f;
        node.m_previousWorldMatrix = node.m_worldMatrix;
        node.Render(m_context.get(), m_manager);
        RunFrame();
        std::vector<Rgba> pixels = ReadPixels();
        m_manager->ResetFrame();
        return pixels;
    }
    // The local point at the centre of a pixel (row 0 at the top).
    static float LocalX(uint32_t px) { return (float(px) + 0.5f) / (kSize * 0.5f) - 1.0f; }
    static float LocalY(uint32_t py) { return 1.0f - (float(py) + 0.5f) / (kSize * 0.5f); }
    // Pixels of the frame not of the background colour.
    static int Drawn(const std::vector<Rgba>& pixels, const Rgba& background)
    {
        return int(std::count_if(pixels.begin(), pixels.end(), [&](const Rgba& p) { return !Near(p, background); }));
    }

    std::unique_ptr<Primitive2DNode> m_node;
};

const float kShape2DMagenta[4] = {1, 0, 1, 1};
const Rgba kShape2DMagentaPixel{255, 0, 255, 255};

TEST_F(Primitive2DNodeGpuTest, EachShapeCoversThePixelsItsDistanceFunctionPutsInside)
{
    struct Case {
        const char* m_name;
        int32_t m_type;
        float m_inner, m_outer;
    };
    const Case cases[] = {
        {"circle", Primitive2DNode::kCircle, 0.0f, 0.6f},
        {"circle in the G-buffer", Primitive2DNode::kCircle, 0.0f, 0.6f},
        {"ring", Primitive2DNode::kRing, 0.35f, 0.75f},
        {"box", Primitive2DNode::kBox, 0.0f, 0.5f},
        {"rounded box", Primitive2DNode::kRoundedBox, 0.8f, 0.9f},
        {"hole box", Primitive2DNode::kHoleBox, 0.3f, 0.7f},
        {"line", Primitive2DNode::kLine, 0.0f, 0.2f},
        {"chevron", Primitive2DNode::kChevron, 0.5f, 0.3f},
    };
    for (const Case& c : cases) {
        m_node->m_primitiveType = c.m_type;
        m_node->m_innerRadius.SetValue(c.m_inner);
        m_node->m_outerRadius.SetValue(c.m_outer);
        m_node->m_softness.SetValue(0.0f); // a hard edge
        // One case goes through the deferred frame's G-buffer pass.
        const bool deferred = std::string(c.m_name).find("G-buffer") != std::string::npos;
        const std::vector<Rgba> pixels =
            Frame(*m_node, kShape2DMagenta, deferred ? std::vector<int32_t>{-5, 0, 1} : std::vector<int32_t>{0, 1});
        int inside = 0, outside = 0, wrong = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const float s = Shape2DDistance(c.m_type, c.m_inner, c.m_outer, LocalX(x), LocalY(y));
                if (std::fabs(s) < 0.01f) continue; // on the edge: rounding decides
                const Rgba p = Pixel(pixels, x, y);
                const bool covered = !Near(p, kShape2DMagentaPixel);
                if (covered) { EXPECT_PRED2(Near, p, (Rgba{255, 255, 255, 255})) << c.m_name << " " << x << "," << y; }
                (s > 0 ? inside : outside) += 1;
                if (covered != (s > 0)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << c.m_name;
        // The shape is neither empty nor the whole quad.
        EXPECT_GT(inside, 40) << c.m_name;
        EXPECT_GT(outside, 40) << c.m_name;
    }
}

TEST_F(Primitive2DNodeGpuTest, TheSoftEdgeRampsAsDistanceOverSoftness)
{
    // Blended white over black: each pixel's red is the coverage.
    m_node->m_material.m_modes[Parameters::kAlphaMode] = 2;
    m_node->m_primitiveType = Primitive2DNode::kCircle;
    m_node->m_outerRadius.SetValue(0.8f);
    const float black[4] = {0, 0, 0, 1};
    for (const float softness : {0.4f, 0.1f, -0.5f}) {
        m_node->m_softness.SetValue(softness);
        const std::vector<Rgba> pixels = Frame(*m_node, black);
        int ramp = 0;
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                const float s = Shape2DDistance(Primitive2DNode::kCircle, 0.0f, 0.8f, LocalX(x), LocalY(y));
                // Softness 0 or below divides by 0.0001: a hard edge.
                const float coverage = std::clamp(s / std::max(softness, 0.0001f), 0.0f, 1.0f);
                if (softness <= 0.0f && std::fabs(s) < 0.01f) continue;
                const int expected = int(std::lround(coverage * 255.0f));
                EXPECT_NEAR(Pixel(pixels, x, y).r, expected, 3) << softness << " at " << x << "," << y;
                ramp += coverage > 0.05f && coverage < 0.95f;
            }
        if (softness >= 0.4f) { EXPECT_GT(ramp, 100) << "a wide edge has many partly covered pixels"; }
        if (softness <= 0.0f) { EXPECT_EQ(ramp, 0); }
    }
}

TEST_F(Primitive2DNodeGpuTest, VisibilityUnknownShapesAndEmptyShapes)
{
    struct Case {
        const char* m_name;
        float m_visible;
        int32_t m_type;
        float m_inner, m_outer;
        int m_expected; // drawn pixels, -1: some but not all
    };
    const int all = int(kSize * kSize);
    const Case cases[] = {
        {"visible at exactly 0.01 draws nothing", 0.01f, Primitive2DNode::kBox, 0.0f, 0.5f, 0},
        {"visible at 0.011 draws", 0.011f, Primitive2DNode::kBox, 0.0f, 0.5f, -1},
        {"an unknown shape fills the quad", 1.0f, 9, 0.0f, 0.1f, all},
        {"a negative shape fills the quad", 1.0f, -1, 0.0f, 0.1f, all},
        {"a ring whose inner radius reaches the outer covers nothing", 1.0f, Primitive2DNode::kRing, 0.6f, 0.6f, 0},
        {"so does such a hole box", 1.0f, Primitive2DNode::kHoleBox, 0.8f, 0.5f, 0},
    };
    for (const Case& c : cases) {
        m_node->m_visible.SetValue(c.m_visible);
        m_node->m_primitiveType = c.m_type;
        m_node->m_innerRadius.SetValue(c.m_inner);
        m_node->m_outerRadius.SetValue(c.m_outer);
        const int drawn = Drawn(Frame(*m_node, kShape2DMagenta), kShape2DMagentaPixel);
        if (c.m_expected < 0) {
            EXPECT_GT(drawn, 0) << c.m_name;
            EXPECT_LT(drawn, all) << c.m_name;
        } else {
            EXPECT_EQ(drawn, c.m_expected) << c.m_name;
        }
    }
}

TEST_F(Primitive2DNodeGpuTest, OnlyAnEnabledMaterialAtTheFirstLinkReplacesTheOwnMaterial)
{
    Tessarine::Fwd::MaterialNode red, blue;
    red.m_parameters.GetEnvelope(Parameters::kColourG).SetValue(0.0f);
    red.m_parameters.GetEnvelope(Parameters::kColourB).SetValue(0.0f);
    blue.m_parameters.GetEnvelope(Parameters::kColourR).SetValue(0.0f);
    blue.m_parameters.GetEnvelope(Parameters::kColourG).SetValue(0.0f);
    m_node->m_primitiveType = Primitive2DNode::kBox;
    m_node->m_outerRadius.SetValue(2.0f);
    m_node->m_materialInput.AddLink(&red);
    m_node->m_materialInput.AddLink(&blue);
    const uint32_t c = kSize / 2;
    EXPECT_PRED2(Near, Pixel(Frame(*m_node, kShape2DMagenta), c, c), (Rgba{255, 0, 0, 255}));
    // A disabled first link leaves the own (white) material, though the
    // second link is an enabled material.
    red.m_enabled = false;
    EXPECT_PRED2(Near, Pixel(Frame(*m_node, kShape2DMagenta), c, c), (Rgba{255, 255, 255, 255}));
}

TEST_F(Primitive2DNodeGpuTest, NodesShareOneEffectAndQuadAndEachShapeHasItsOwnSwitch)
{
    auto second = std::make_unique<Primitive2DNode>();
    ASSERT_NE(m_node->GetShapeShader(), nullptr);
    EXPECT_EQ(second->GetShapeShader(), m_node->GetShapeShader());
    EXPECT_EQ(second->GetQuad(), m_node->GetQuad());

    // Every shape's switch is found by name, each a bit of its own; an
    // unknown name has none.
    Tessarine::Fwd::Shader* shader = m_node->GetShapeShader();
    uint32_t seen = 0;
    for (int32_t type = 0; type < Primitive2DNode::kShapeTypeCount; ++type) {
        const uint32_t bit = shader->GetSwitchMask(Primitive2DNode::SwitchName(type));
        EXPECT_NE(bit, 0u) << type;
        EXPECT_EQ(bit & (bit - 1), 0u) << type;
        EXPECT_EQ(seen & bit, 0u) << type;
        seen |= bit;
    }
    EXPECT_EQ(shader->GetSwitchMask("PRIMITIVE_TYPE_BOX"), 1u); // the effect's first switch
    EXPECT_EQ(shader->GetSwitchMask("PRIMITIVE_TYPE_BO"), 0u);
    EXPECT_EQ(shader->GetSwitchMask(nullptr), 0u);
    EXPECT_EQ(Primitive2DNode::SwitchName(7), nullptr);

    // Destroying one node leaves the other drawing.
    second.reset();
    m_node->m_primitiveType = Primitive2DNode::kCircle;
    EXPECT_GT(Drawn(Frame(*m_node, kShape2DMagenta), kShape2DMagentaPixel), 100);
}

} // namespace
