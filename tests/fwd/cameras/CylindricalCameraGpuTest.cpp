// The cylindrical camera: its four views around the vertical axis with
// their planes, the resolution kept within what a texture can hold, and
// its image of the markers (views of 64, output the device's 256 x 128)
// against the CPU's reading of the row of views, with either invert flag.

#include "WideAngleTestSupport.h"

#include "fwd/cameras/CylindricalCameraNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace TessTest;
using namespace TessTest::WideAngle;

namespace {

// CylinderPlace, the viewport set in SetUp and the size asked of RenderThrough share these
// numbers, so the expected and the rendered image cannot drift apart.
constexpr uint32_t kCylinderWidth = 256, kCylinderHeight = 128;

// Output column angle lambda shows heading 180 - lambda; rows follow the
// straight lines of the view the column reads.
Place CylinderPlace(bool invertX, bool invertY, Dir d)
{
    const double heading = std::atan2(d.x, d.z);
    // Heading 0 is +Z and 90 degrees is +X. Once lambda is wrapped into (-pi, pi], +X lands at u =
    // 0.75, -Z at 0.5, -X at 0.25 and +Z on the image's edge at u = 1.
    double lambda = kPi - heading;
    while (lambda > kPi) lambda -= 2 * kPi;
    while (lambda <= -kPi) lambda += 2 * kPi;
    const double x = std::sin(lambda), z = std::cos(lambda);
    // Tile i looks along heading i * 90 degrees, and the larger component picks it: +Z has lambda
    // = pi, so z = -1 gives tile 0, while +X has lambda = pi / 2, so x = 1 gives tile 1.
    const int tile = std::fabs(z) >= std::fabs(x) ? (z > 0 ? 2 : 0) : (x > 0 ? 1 : 3);
    const double forward = std::sin(tile * kPi / 2) * d.x + std::cos(tile * kPi / 2) * d.z;
    // Height over distance along the tile's forward axis is the row in a flat view, from -1 to 1.
    // Straight up and down have no forward part; 2.0 avoids the division and lies outside the
    // visible range.
    const double t = forward > 1e-9 ? d.y / forward : 2.0;
    double u = lambda / (2 * kPi) + 0.5, v = (1 + t) / 2;
    if (invertX) u = 1 - u;
    if (invertY) v = 1 - v;
    Place p = FromUV(u, v, kCylinderWidth, kCylinderHeight);
    // The limit stops short of 1, so a marker that would touch the top or bottom edge does not
    // count as visible.
    p.visible = std::fabs(t) <= 0.95;
    return p;
}

class CylindricalCameraGpuTest : public WideAngleGpuFixture {
protected:
    void SetUp() override
    {
        WideAngleGpuFixture::SetUp();
        m_cylinder = std::make_unique<Fwd::CylindricalCameraNode>();
        m_cylinder->m_cubeFaceResolution = 64;
        m_cylinder->m_nearPlane = 0.1f;
        m_cylinder->m_farPlane = 100.0f;
        m_device->GetViewportRect(m_saved[0], m_saved[1], m_saved[2], m_saved[3]);
        // The camera's image takes the size of the device's output.
        m_device->SetViewportRect(0, 0, kCylinderWidth, kCylinderHeight);
    }
    void TearDown() override
    {
        // The viewport goes back while the device is still there, and the camera is released
        // before the base fixture takes its own things down.
        m_device->SetViewportRect(m_saved[0], m_saved[1], m_saved[2], m_saved[3]);
        m_cylinder.reset();
        WideAngleGpuFixture::TearDown();
    }

    std::unique_ptr<Fwd::CylindricalCameraNode> m_cylinder;
    uint32_t m_saved[4] = {};
};

TEST_F(CylindricalCameraGpuTest, FourViewsAroundTheVerticalAxisWithTheCamerasPlanes)
{
    struct Case {
        int32_t requested, used;
    };
    // Requests below 1 are raised to 1 and those above 2048 lowered to it. At 2048 the fourth view
    // starts at 6144, so the row of four is 8192 texels wide.
    for (const Case c : {Case{10, 10}, Case{0, 1}, Case{-5, 1}, Case{4096, 2048}, Case{2048, 2048}}) {
        SCOPED_TRACE(c.requested);
        m_cylinder->m_cubeFaceResolution = c.requested;
        m_cylinder->SetAspectRatio(1.0f);
        // A fresh context for each case means that no view state of the case before can satisfy
        // the checks.
        Fwd::RenderContext context;
        context.m_cameraPosition = Tessarine::Core::Vector3(1, 2, 3);
        m_cylinder->PrepareFrame(&context);
        const Fwd::MultiViewState& v = context.m_sourceViewState;
        ASSERT_EQ(v.m_viewCount, 4);
        EXPECT_EQ(v.m_viewWidth, uint32_t(c.used));
        EXPECT_EQ(v.m_viewHeight, uint32_t(c.used));
        // View i must look along (sin, cos) of i * 90 degrees in x and z, the same order of tiles
        // that CylinderPlace relies on. The axis is read from the third row of the inverse view
        // matrix.
        const float forward[4][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(v.m_viewports[i].m_x, float(i * c.used));
            EXPECT_EQ(v.m_viewports[i].m_y, 0.0f);
            EXPECT_FLOAT_EQ(v.m_nearPlanes[i], 0.1f);
            EXPECT_FLOAT_EQ(v.m_farPlanes[i], 100.0f);
            EXPECT_EQ(v.m_eyePositions[i][1], 2.0f);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.m_inverseViewTransforms[i].m[2][k], forward[i][k], 1e-6);
        }
    }
}

TEST_F(CylindricalCameraGpuTest, TheMarkersLieWhereTheCpuReadsTheRowOfViews)
{
    ASSERT_NE(m_cylinder->GetBuiltInEffect(), nullptr);
    struct Case {
        bool invertX, invertY;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "invert " << c.invertX << c.invertY);
        m_cylinder->m_invertX = c.invertX;
        m_cylinder->m_invertY = c.invertY;
        const std::vector<Rgba> pixels = RenderThrough(*m_cylinder, kCylinderWidth, kCylinderHeight);
        int shown = 0;
        for (const Marker& m : Markers()) {
            const Place p = CylinderPlace(c.invertX, c.invertY, m.direction);
            shown += p.visible;
            ExpectMarkerAt(pixels, kCylinderWidth, kCylinderHeight, m, p);
        }
        // This counts what the CPU side calls visible, so a mistake in CylinderPlace that hid
        // markers would not go unnoticed.
        EXPECT_EQ(shown, 6); // all but straight up and down
    }
}

TEST_F(CylindricalCameraGpuTest, AnEffectWithoutTheConversionLeavesATransparentImage)
{
    // The borrowed output may have held an earlier frame: it is cleared.
    const std::string source = ReadTestData("fwd/cube-face-copy-only.fx");
    Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> copyOnly(new Fwd::BaseShader());
    ASSERT_TRUE(copyOnly->CreateFromSource("cube-face-copy-only.fx", source.c_str(), source.size(), &include,
                                           nullptr, 0));
    // The built-in effect draws a picture first, so there is something for the second rendering to
    // leave behind if the output were not cleared.
    RenderThrough(*m_cylinder, kCylinderWidth, kCylinderHeight);
    m_cylinder->SetOverrideEffect(copyOnly.Get());
    const std::vector<Rgba> pixels = RenderThrough(*m_cylinder, kCylinderWidth, kCylinderHeight);
    // The override is taken back before copyOnly goes out of scope, since the camera lives on
    // until TearDown.
    m_cylinder->SetOverrideEffect(nullptr);
    // With an empty vector the count below would be 0 == 0 and pass, so the size is settled first.
    ASSERT_EQ(pixels.size(), size_t(kCylinderWidth) * kCylinderHeight);
    const auto transparent = [](const Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0; };
    EXPECT_EQ(size_t(std::count_if(pixels.begin(), pixels.end(), transparent)), pixels.size());
}

TEST_F(CylindricalCameraGpuTest, AResolutionOfZeroStillRenders)
{
    // FourViewsAroundTheVerticalAxisWithTheCamerasPlanes shows 0 being raised to 1. Here the whole
    // path runs with views of one texel; the image's size is checked, not its colours.
    m_cylinder->m_cubeFaceResolution = 0;
    const std::vector<Rgba> pixels = RenderThrough(*m_cylinder, kCylinderWidth, kCylinderHeight);
    EXPECT_EQ(pixels.size(), size_t(kCylinderWidth) * kCylinderHeight);
}

} // namespace
