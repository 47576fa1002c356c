// The gameplay overlay: queued shapes and line batches drawn in their
// colours at their places, a record's own camera used for it alone, the
// line buffer's limit per frame, text, and the queues emptied by the draw.
#include "FwdTestSupport.h"
#include "fwd/lights/GameplayRendererNode.h"
#include "scenegraph/cameras/BaseCameraNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Tessarine;
using namespace TessTest;

namespace {

Core::Matrix44 GameplayPlacement(float scale, float x, float y)
{
    Core::Matrix44 s, t;
    s.SetScale(scale, scale, scale);
    t.SetTranslation(x, y, 5.0f);
    return s * t;
}

TEST(GameplayRendererQueues, ABatchThatWouldFillTheLineBufferIsDroppedWhole)
{
    Fwd::GameplayRendererNode node;
    const std::vector<float> points(size_t(20000) * 6, 0.5f);
    const float colour[4] = {1, 1, 1, 1};
    Core::Matrix44 world;
    world.SetIdentity();
    node.DrawLines(points.data(), 20000, colour, world);
    node.DrawLines(points.data(), 20000, colour, world);
    ASSERT_EQ(node.GetLines().size(), 1u);
    EXPECT_EQ(node.GetQueuedLineCount(), 20000u);
    // Up to 32,767 segments fit in a frame; one more does not.
    node.DrawLines(points.data(), 12767, colour, world);
    EXPECT_EQ(node.GetQueuedLineCount(), 32767u);
    node.DrawLines(points.data(), 1, colour, world);
    EXPECT_EQ(node.GetLines().size(), 2u);
    EXPECT_EQ(node.GetLines()[1].m_firstSegment, 20000);
    EXPECT_EQ(node.GetJob()->GetPriority(), 45000);
    EXPECT_TRUE(node.IsKindOf(Gameplay::GameplayRendererNode::kTypeId));
    EXPECT_EQ(node.GetTypeId(), 317u);
}

TEST(GameplayRendererQueues, TheSceneQueriesFindTheFirstRendererChild)
{
    Scenegraph::BaseNode parent, other;
    Fwd::GameplayRendererNode first, second;
    EXPECT_EQ(Gameplay::FindGameplayRendererChild(&parent), nullptr);
    parent.m_children.PushBack(&other);
    parent.m_children.PushBack(&first);
    parent.m_children.PushBack(&second);
    EXPECT_EQ(Gameplay::FindGameplayRendererChild(&parent), &first);
    EXPECT_EQ(Gameplay::FindLevelChild(&parent), nullptr);
    parent.m_children.Clear();
}

class GameplayRendererGpuTest : public FwdDirectDrawFixture {
protected:
    bool Lit(const Rgba& p) const { return p.r + p.g + p.b > 60; }
};

TEST_F(GameplayRendererGpuTest, ShapesLinesAndTextAreDrawnWhereQueued)
{
    Fwd::GameplayRendererNode node;
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    node.DrawBox(red, false, GameplayPlacement(0.25f, -0.5f, 0.5f));
    // The row of pixel centres 48 lies at y = 1 - 48.5 / 32.
    const float y = 1.0f - 48.5f / 32.0f;
    const float segment[6] = {-0.9f, y, 0.0f, 0.9f, y, 0.0f};
    Core::Matrix44 world;
    world.SetTranslation(0, 0, 5);
    node.DrawLines(segment, 1, green, world);
    // A camera that looks from half a unit to the left: its sphere shows
    // half a unit further right than it is placed.
    Scenegraph::BaseCameraNode camera;
    camera.m_projection = m_camera->m_projection;
    camera.m_view.SetTranslation(0.5f, 0, 0);
    node.m_recordCamera = &camera;
    node.DrawSphere(blue, false, GameplayPlacement(0.15f, 0.0f, 0.5f));
    node.m_recordCamera = nullptr;
    const Core::Matrix44 frameView = m_context->m_view;
    node.RenderDebugGeometry(m_context.get());

    const std::vector<Rgba> pixels = ReadPixels();
    const struct {
        int m_x, m_y;
        Rgba m_colour;
        const char* m_what;
    } checks[] = {
            {16, 16, {255, 0, 0, 255}, "box"},
            {32, 48, {0, 255, 0, 255}, "line"},
            {8, 48, {0, 255, 0, 255}, "line's left end"},
            {48, 16, {0, 0, 255, 255}, "sphere through its camera"},
            {32, 16, {0, 0, 0, 255}, "sphere's own place"},
            {32, 32, {0, 0, 0, 255}, "background"},
    };
    for (const auto& c : checks) {
        const Rgba p = Pixel(pixels, uint32_t(c.m_x), uint32_t(c.m_y));
        EXPECT_NEAR(p.r, c.m_colour.r, 2) << c.m_what;
        EXPECT_NEAR(p.g, c.m_colour.g, 2) << c.m_what;
        EXPECT_NEAR(p.b, c.m_colour.b, 2) << c.m_what;
    }
    // The record's camera served its record only.
    EXPECT_EQ(std::memcmp(&m_context->m_view, &frameView, sizeof(frameView)), 0);
    EXPECT_TRUE(node.GetShapes().empty());
    EXPECT_TRUE(node.GetLines().empty());
    EXPECT_EQ(node.GetQueuedLineCount(), 0u);

    // Drawn queues are gone: a second draw adds nothing; text alone lights
    // a few pixels.
    m_target->Clear(0, 0, 0, 1);
    node.RenderDebugGeometry(m_context.get());
    int lit = 0;
    for (const Rgba& p : ReadPixels()) lit += Lit(p) ? 1 : 0;
    EXPECT_EQ(lit, 0);
    const float at[2] = {-0.9f, 0.0f}, white[4] = {1, 1, 1, 1};
    node.DrawText(at, 3.0f, white, "HIT");
    node.RenderDebugGeometry(m_context.get());
    for (const Rgba& p : ReadPixels()) lit += Lit(p) ? 1 : 0;
    EXPECT_GT(lit, 5);
}

} // namespace
