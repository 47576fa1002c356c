// The fish-eye camera: its image of the markers against the CPU's
// equidistant projection for several opening angles (faces of 64, output
// 256 x 128), with and without a depth target in the layer, and the
// transparent image left when its effect cannot convert.

#include "WideAngleTestSupport.h"

#include "fwd/cameras/FishEyeCameraNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ShaderInclude.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace TessTest;
using namespace TessTest::WideAngle;

namespace {

constexpr uint32_t kFishWidth = 256, kFishHeight = 128;

// Where a fisheye of `angle` degrees shows the direction; the circle
// inscribed in the image spans the angle.
Place FishEyePlace(double angle, Dir d)
{
    const double theta = std::acos(std::clamp(d.z, -1.0, 1.0)), r = theta / (angle * kPi / 360.0);
    const double psi = std::atan2(d.y, d.x);
    const double b = r * std::cos(psi), a = r * std::sin(psi);
    Place p = FromUV((b + 1) / 2, (a + 1) / 2, kFishWidth, kFishHeight);
    p.visible = std::fabs(a) <= 1.001 && std::fabs(b) <= 1.001;
    return p;
}

class FishEyeCameraGpuTest : public WideAngleGpuFixture {
protected:
    void SetUp() override
    {
        WideAngleGpuFixture::SetUp();
        m_fishEye = std::make_unique<Fwd::FishEyeCameraNode>();
        m_fishEye->m_cubeFaceResolution = 64;
        m_fishEye->m_nearPlane = 0.1f;
        m_fishEye->m_farPlane = 100.0f;
    }
    void TearDown() override
    {
        m_fishEye.reset();
        WideAngleGpuFixture::TearDown();
    }

    std::unique_ptr<Fwd::FishEyeCameraNode> m_fishEye;
};

TEST_F(FishEyeCameraGpuTest, TheMarkersLieWhereTheCpuProjectsThemForEachAngle)
{
    ASSERT_NE(m_fishEye->GetBuiltInEffect(), nullptr);
    for (double angle : {90.0, 180.0, 360.0}) {
        SCOPED_TRACE(angle);
        m_fishEye->m_angle.SetValue(float(angle));
        EXPECT_NEAR(m_fishEye->GetAngleRadians(), angle * kPi / 180.0, 1e-6);
        const std::vector<Rgba> pixels = RenderThrough(*m_fishEye, kFishWidth, kFishHeight);
        int shown = 0;
        for (const Marker& m : Markers()) {
            const Place p = FishEyePlace(angle, m.direction);
            shown += p.visible;
            ExpectMarkerAt(pixels, kFishWidth, kFishHeight, m, p);
        }
        // 90: +Z and the diagonal ahead; 180: the four around as well;
        // 360: every marker.
        EXPECT_EQ(shown, angle < 100 ? 2 : angle < 200 ? 6 : 8);
    }
}

TEST_F(FishEyeCameraGpuTest, ALayerWithoutDepthStillGetsItsImage)
{
    m_fishEye->m_angle.SetValue(180.0f);
    m_layerWithoutDepth = true;
    const std::vector<Rgba> pixels = RenderThrough(*m_fishEye, kFishWidth, kFishHeight);
    for (const Marker& m : Markers())
        ExpectMarkerAt(pixels, kFishWidth, kFishHeight, m, FishEyePlace(180.0, m.direction));
}

TEST_F(FishEyeCameraGpuTest, AnEffectWithoutTheConversionLeavesATransparentImage)
{
    // A "Shader" without "CubeToFishEye": the output the layer receives
    // holds nothing of an earlier frame.
    const std::string source = ReadTestData("fwd/cube-face-copy-only.fx");
    Fwd::ShaderInclude include;
    Tessarine::Core::Ref<Fwd::BaseShader> copyOnly(new Fwd::BaseShader());
    ASSERT_TRUE(copyOnly->CreateFromSource("cube-face-copy-only.fx", source.c_str(), source.size(), &include,
                                           nullptr, 0));
    m_fishEye->m_angle.SetValue(180.0f);
    RenderThrough(*m_fishEye, kFishWidth, kFishHeight);
    m_fishEye->SetOverrideEffect(copyOnly.Get());
    const std::vector<Rgba> pixels = RenderThrough(*m_fishEye, kFishWidth, kFishHeight);
    m_fishEye->SetOverrideEffect(nullptr);
    ASSERT_EQ(pixels.size(), size_t(kFishWidth) * kFishHeight);
    const auto transparent = [](const Rgba& p) { return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0; };
    EXPECT_EQ(size_t(std::count_if(pixels.begin(), pixels.end(), transparent)), pixels.size());
}

} // namespace
