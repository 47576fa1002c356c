// The ray-test lines on a device: the element a sample count queues (none
// for 0, one line of two vertices for 1), and the drawn rays against a CPU
// sweep of the same GGX sampling: every lit pixel lies on a CPU ray and
// every CPU ray is drawn, for roughness 0 (all along +Y), 0.5 (width 0.25)
// and -0.5 (its square, the same picture).
#include "FwdTestSupport.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/geometry/RayTestVisualiserNode.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/RenderManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace TessTest;
using Tessarine::Fwd::RayTestVisualiserNode;

namespace {

// The far end of ray i of n for a distribution width a (the squared
// roughness), as the effect computes it.
std::array<float, 3> RayTestEnd(uint32_t i, uint32_t n, float a)
{
    uint32_t bits = i;
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    const double u = (double(i) + 0.5) / double(n), v = double(bits) * 2.3283064365386963e-10;
    const double cosTheta = std::sqrt(std::clamp((1.0 - u) / (1.0 + (a * a - 1.0) * u), 0.0, 1.0));
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    const double phi = 2.0 * 3.141592653589793 * v;
    return {float(sinTheta * std::cos(phi)), float(cosTheta), float(sinTheta * std::sin(phi))};
}

class RayTestVisualiserNodeGpuTest : public FwdGpuFixture {
protected:
    // The node takes the shared effect when made, so it lives within the device's life.
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_rays = std::make_unique<RayTestVisualiserNode>();
    }
    void TearDown() override
    {
        m_rays.reset();
        FwdGpuFixture::TearDown();
    }
    // Queues the node's lines with the rays' origin at (0, -0.5, 5).
    void QueueRays()
    {
        const float background[4] = {0, 0, 0, 1};
        BeginFrame({0, 1}, background);
        m_context->m_world.SetIdentity();
        m_context->m_world.m[3][1] = -0.5f;
        m_context->m_world.m[3][2] = 5.0f;
        m_context->UpdateWorldMatrices();
        m_rays->Render(m_context.get(), m_manager);
    }
    // Pixel centre of a point of the orthographic view (x, y in -1..1).
    static std::array<float, 2> RayTestPixel(float x, float y)
    {
        return {(x + 1.0f) * 0.5f * float(kSize), (1.0f - y) * 0.5f * float(kSize)};
    }

    std::unique_ptr<RayTestVisualiserNode> m_rays;
};

TEST_F(RayTestVisualiserNodeGpuTest, TheSampleCountSetsTheLinesQueued)
{
    m_rays->m_sampleCount = 0;
    QueueRays();
    EXPECT_EQ(m_manager->GetEffectElementCount(), 0);
    EXPECT_EQ(m_rays->GetLastElement(), nullptr);
    m_manager->ResetFrame();

    m_rays->m_sampleCount = 1;
    QueueRays();
    ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
    const Tessarine::Fwd::EffectRenderElement* element = m_manager->GetEffectElement(0);
    EXPECT_EQ(element->m_techniqueName, "RenderLines");
    EXPECT_EQ(element->m_node, m_rays.get());
    EXPECT_EQ(m_rays->GetLineGeometry()->m_primitiveCount, 1u);
    EXPECT_EQ(m_rays->GetLineGeometry()->m_vertexCount, 2u);
    EXPECT_EQ(m_rays->GetLineGeometry()->m_topology, Tessarine::Platform::Gpu::PRIMITIVE_TOPOLOGY_LINELIST);
    RunFrame();
}

TEST_F(RayTestVisualiserNodeGpuTest, DrawnRaysFollowTheSquaredRoughness)
{
    ASSERT_NE(m_rays->GetActiveShader(), nullptr);
    constexpr uint32_t kRays = 12;
    m_rays->m_sampleCount = int32_t(kRays);
    for (float roughness : {0.0f, 0.5f, -0.5f, 1.0f}) {
        SCOPED_TRACE(roughness);
        m_rays->m_roughness.SetDefault(roughness);
        m_rays->m_roughness.Evaluate(0.0f);
        QueueRays();
        ASSERT_EQ(m_manager->GetEffectElementCount(), 1);
        RunFrame();
        const std::vector<Rgba> pixels = ReadPixels();

        // The CPU rays in pixels (the orthographic view drops z).
        std::vector<std::array<float, 4>> rays;
        const auto origin = RayTestPixel(0.0f, -0.5f);
        for (uint32_t i = 0; i < kRays; ++i) {
            const auto end = RayTestEnd(i, kRays, roughness * roughness);
            const auto p = RayTestPixel(end[0], end[1] - 0.5f);
            rays.push_back({origin[0], origin[1], p[0], p[1]});
        }
        auto distance = [](float x, float y, const std::array<float, 4>& r) {
            const float dx = r[2] - r[0], dy = r[3] - r[1], length2 = dx * dx + dy * dy;
            const float t = length2 > 0 ? std::clamp(((x - r[0]) * dx + (y - r[1]) * dy) / length2, 0.0f, 1.0f) : 0;
            return std::hypot(x - r[0] - t * dx, y - r[1] - t * dy);
        };
        auto lit = [&](uint32_t x, uint32_t y) { return Pixel(pixels, x, y).g > 60; };
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x) {
                if (!lit(x, y)) continue;
                float nearest = 1e9f;
                for (const auto& r : rays) nearest = std::min(nearest, distance(float(x) + 0.5f, float(y) + 0.5f, r));
                EXPECT_LE(nearest, 1.5f) << "pixel (" << x << ", " << y << ") off every ray";
            }
        // Each ray is drawn: a lit pixel within a pixel of its middle.
        for (const auto& r : rays) {
            const int mx = int((r[0] + r[2]) / 2), my = int((r[1] + r[3]) / 2);
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int x = mx + dx, y = my + dy;
                    found = x >= 0 && y >= 0 && x < int(kSize) && y < int(kSize) && lit(uint32_t(x), uint32_t(y));
                }
            EXPECT_TRUE(found) << "no ray through (" << mx << ", " << my << ")";
        }
        m_manager->ResetFrame();
    }
}

} // namespace
