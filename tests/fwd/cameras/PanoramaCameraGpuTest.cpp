// The panorama camera: its views in the multi-view record, and each of its
// conversions checked against the CPU's projection of the markers around
// it (faces of 64, output 256 x 128); the warped fisheye without warp is
// the plain one scaled by the zoom, and out-of-range values still give an
// image.

#include "WideAngleTestSupport.h"

#include "fwd/cameras/PanoramaCameraNode.h"
#include "fwd/render/BaseShader.h"

#include <algorithm>
#include <cmath>

using namespace TessTest;
using namespace TessTest::WideAngle;

namespace {

constexpr uint32_t kPanoWidth = 256, kPanoHeight = 128;

// Where the conversion of `mode` shows the direction (the mappings of the
// conversions, inverted).
Place PanoramaPlace(int mode, bool invertX, bool invertY, Dir d, double zoomScale = 1.0)
{
    const double w = kPanoWidth, h = kPanoHeight;
    switch (mode) {
    case 0: {
        const double lambda = std::atan2(-d.x, d.z), phi = std::asin(std::clamp(d.y, -1.0, 1.0));
        double u = lambda / (2 * kPi) + 0.5, v = phi / kPi + 0.5;
        if (invertX) u = 1 - u;
        if (invertY) v = 1 - v;
        return FromUV(u, v, w, h);
    }
    case 1:
    case 5: {
        const double theta = std::acos(std::clamp(d.z, -1.0, 1.0)), r = theta / (kPi / 2);
        const double psi = std::atan2(d.y, d.x);
        const double b = r * std::cos(psi) / zoomScale, a = r * std::sin(psi) / zoomScale;
        Place p = FromUV((b + 1) / 2, (a + 1) / 2, w, h);
        p.visible = std::fabs(a) <= 1.001 && std::fabs(b) <= 1.001;
        return p;
    }
    default: {
        // The tile and its (s, t) of the cube layouts.
        const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
        int f;
        double s, t;
        if (ax >= ay && ax >= az) {
            f = d.x < 0 ? 0 : 1;
            s = d.y / ax;
            t = d.z / ax;
        } else if (ay >= az) {
            f = d.y < 0 ? 2 : 3;
            s = d.x / ay;
            t = d.z / ay;
        } else {
            f = d.z < 0 ? 4 : 5;
            s = d.x / az;
            t = d.y / az;
        }
        const int columns = mode == 2 ? 6 : mode == 3 ? 3 : 2, rows = mode == 2 ? 1 : mode == 3 ? 2 : 3;
        const double u = (f % columns + (s + 1) / 2) / columns, v = (f / columns + (t + 1) / 2) / rows;
        return FromUV(u, v, w, h);
    }
    }
}

class PanoramaCameraGpuTest : public WideAngleGpuFixture {
protected:
    void SetUp() override
    {
        WideAngleGpuFixture::SetUp();
        m_panorama = std::make_unique<Fwd::PanoramaCameraNode>();
        m_panorama->m_cubeFaceResolution = 64;
        m_panorama->m_nearPlane = 0.1f;
        m_panorama->m_farPlane = 100.0f;
    }
    void TearDown() override
    {
        m_panorama.reset();
        WideAngleGpuFixture::TearDown();
    }
    std::vector<Rgba> Render() { return RenderThrough(*m_panorama, kPanoWidth, kPanoHeight); }

    std::unique_ptr<Fwd::PanoramaCameraNode> m_panorama;
};

TEST_F(PanoramaCameraGpuTest, TheEffectHasEveryConversionAndTheFaceCopies)
{
    Fwd::BaseShader* effect = m_panorama->GetBuiltInEffect();
    ASSERT_NE(effect, nullptr);
    for (const char* technique : Fwd::PanoramaCameraNode::kTechniques)
        EXPECT_NE(effect->GetTechnique(technique), nullptr) << technique;
    EXPECT_NE(effect->GetTechnique("CopyTargetToFace"), nullptr);
    EXPECT_NE(effect->GetTechnique("CopyDepthTargetToFace"), nullptr);
}

TEST_F(PanoramaCameraGpuTest, ViewsAreTheCubeFacesInTilesOfFourAcross)
{
    struct Case {
        int stereo;
        int views;
    };
    for (const Case c : {Case{0, 6}, Case{1, 12}}) {
        m_panorama->m_stereoscopic = c.stereo;
        m_panorama->m_cubeFaceResolution = 1024;
        m_panorama->SetAspectRatio(1.0f);
        Fwd::RenderContext context;
        context.m_cameraPosition = Tessarine::Core::Vector3(1, 2, 3);
        m_panorama->PrepareFrame(&context);
        const Fwd::MultiViewState& v = context.m_sourceViewState;
        ASSERT_EQ(v.m_viewCount, c.views);
        EXPECT_EQ(v.m_cullingInflate, 1);
        EXPECT_EQ(v.m_viewWidth, 1024u);
        for (int n = 0; n < c.views; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(v.m_viewports[n].m_x, float((n % 4) * 1024));
            EXPECT_EQ(v.m_viewports[n].m_y, float((n / 4) * 1024));
            EXPECT_EQ(v.m_eyeIndices[n], n / 6);
            EXPECT_EQ(v.m_eyePositions[n][0], 1.0f);
            EXPECT_EQ(v.m_eyePositions[n][2], 3.0f);
            EXPECT_FLOAT_EQ(v.m_nearPlanes[n], 0.1f);
            // The face's forward axis: +X, -X, +Y, -Y, +Z, -Z.
            const int f = n % 6;
            const float expected[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            const Tessarine::Core::Matrix44& r = v.m_inverseViewTransforms[n];
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.m[2][k], expected[f][k], 1e-5) << "face " << f;
        }
    }
}

TEST_F(PanoramaCameraGpuTest, EachConversionShowsTheMarkersWhereTheCpuProjectsThem)
{
    struct Case {
        int mode;
        bool invertX, invertY;
    };
    const Case cases[] = {{0, false, false}, {0, true, false}, {0, false, true}, {0, true, true},
                          {1, false, false}, {1, true, true},  {2, false, false}, {3, false, false},
                          {4, false, false}, {5, false, false}, {5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " invert " << c.invertX << c.invertY);
        m_panorama->m_projectionMode = c.mode;
        m_panorama->m_invertX = c.invertX;
        m_panorama->m_invertY = c.invertY;
        // Within the mask angle the warped image is the plain fisheye.
        m_panorama->m_vr180MaskAngle.SetValue(180.0f);
        const std::vector<Rgba> pixels = Render();
        for (const Marker& m : Markers())
            ExpectMarkerAt(pixels, kPanoWidth, kPanoHeight, m, PanoramaPlace(c.mode, c.invertX, c.invertY, m.direction));
    }
}

TEST_F(PanoramaCameraGpuTest, WithoutWarpTheWarpedFisheyeIsThePlainOneScaledByTheZoom)
{
    for (float zoom : {0.0f, 1.0f, -0.5f}) {
        SCOPED_TRACE(zoom);
        m_panorama->m_projectionMode = 5;
        m_panorama->m_vr180WarpAmount.SetValue(0.0f);
        m_panorama->m_vr180Zoom.SetValue(zoom);
        const double scale = 1.0 / (zoom + 1.0);
        EXPECT_FLOAT_EQ(m_panorama->GetZoomScale(), float(scale));
        const std::vector<Rgba> pixels = Render();
        for (const Marker& m : Markers())
            ExpectMarkerAt(pixels, kPanoWidth, kPanoHeight, m, PanoramaPlace(5, false, false, m.direction, scale));
    }
}

TEST_F(PanoramaCameraGpuTest, StereoEyesShareTheOutputByTheLayout)
{
    // Eye 0 above (or left of) eye 1, each a whole panorama.
    m_panorama->m_stereoscopic = 1;
    for (int layout : {0, 1}) {
        SCOPED_TRACE(layout);
        m_panorama->m_stereoLayout = layout;
        m_panorama->m_invertX = 1;
        const std::vector<Rgba> pixels = Render();
        for (int eye = 0; eye < 2; ++eye)
            for (const Marker& m : Markers()) {
                Place p = PanoramaPlace(0, true, false, m.direction);
                if (layout == 1) p.x = p.x / 2 + eye * kPanoWidth / 2.0;
                else p.y = p.y / 2 + eye * kPanoHeight / 2.0;
                // Markers at the poles fill the rows next to the eye's edge.
                if (std::fabs(m.direction.y) > 0.99) p.y += m.direction.y > 0 ? 1 : -1;
                ExpectMarkerAt(pixels, kPanoWidth, kPanoHeight, m, p);
            }
    }
}

TEST_F(PanoramaCameraGpuTest, OutOfRangeValuesStillGiveAnImage)
{
    // An odd output has a pixel whose centre is the image's centre (r = 0).
    constexpr uint32_t w = kPanoWidth - 1, h = kPanoHeight - 1;
    struct Case {
        const char* name;
        float zoom;
        float maskAngle;
        bool centreSeesMarker; // else one pixel spans far more than the marker
    };
    const Case cases[] = {
        {"zoom -1: the scale stays finite", -1.0f, 100.0f, false},
        {"zoom below -1", -3.0f, 100.0f, false},
        {"mask angle 0: the centre pixel is warped from r = 0", 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_panorama->m_projectionMode = 5;
        m_panorama->m_vr180Zoom.SetValue(c.zoom);
        m_panorama->m_vr180MaskAngle.SetValue(c.maskAngle);
        EXPECT_TRUE(std::isfinite(m_panorama->GetZoomScale()));
        EXPECT_GT(m_panorama->GetZoomScale(), 0.0f);
        const std::vector<Rgba> pixels = RenderThrough(*m_panorama, w, h);
        ASSERT_EQ(pixels.size(), size_t(w) * h);
        // A direction that is not a number leaves a transparent pixel.
        const auto opaque = [](const Rgba& p) { return p.a == 255; };
        EXPECT_EQ(size_t(std::count_if(pixels.begin(), pixels.end(), opaque)), pixels.size());
        // The centre looks straight ahead at the +Z marker.
        if (c.centreSeesMarker) {
            EXPECT_PRED3(NearBy, pixels[size_t(h / 2) * w + w / 2], Markers()[4].colour, 24);
        }
    }
}

TEST_F(PanoramaCameraGpuTest, AModeWithoutAConversionLeavesATransparentImage)
{
    // The borrowed output may have held another frame: it is cleared.
    m_panorama->m_projectionMode = 0;
    Render();
    for (int mode : {8, -1}) {
        SCOPED_TRACE(mode);
        m_panorama->m_projectionMode = mode;
        const std::vector<Rgba> pixels = Render();
        ASSERT_EQ(pixels.size(), size_t(kPanoWidth) * kPanoHeight);
        const auto transparent = [](const Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0; };
        EXPECT_EQ(size_t(std::count_if(pixels.begin(), pixels.end(), transparent)), pixels.size());
    }
}

} // namespace
