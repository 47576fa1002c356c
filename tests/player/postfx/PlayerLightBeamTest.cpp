// "Light Scattering Beam" played from a document: a white sphere of
// scattered light at the origin around a black box, seen by a camera 10
// units away on the axis. The centre pixel's ray meets the box, so with the
// depth test its light is the closed-form integral of 1 / r^2 from the eye
// to the box's front face; without it the ray passes the light and the
// value saturates at "Max Brightness". The cone opens along +z and misses
// the corners of the view. Under a 3 x 1 "Cloner" grid one beam shines at
// each clone.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TessTest;

namespace {

// Gamma output of a scattering value v for a white beam.
int BeamLevel(double v) { return int(std::lround(std::pow(v, 1.0 / 2.2) * 255.0)); }

// Light scattered along the segment from p (length s) in unit direction d
// towards a point light at the origin, per unit density.
double BeamIntegral(const double p[3], const double d[3], double s)
{
    const double a = d[0] * p[0] + d[1] * p[1] + d[2] * p[2];
    const double h = std::max(std::sqrt(std::max(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] - a * a, 0.0)), 1e-5);
    return (std::atan((s + a) / h) - std::atan(a / h)) / h;
}

class PlayerLightBeamPeerGpuTest : public ::testing::Test {
protected:
    PlayedFrame PlayBeam(const std::string& name, int mode, int depth, const std::string& maxBrightness,
                         int bounds = 0, const std::string& brightness = "0.1")
    {
        std::string document = Replace(ReadPlayerData("light-beam-box.script"), "BEAM_MODE", std::to_string(mode));
        document = Replace(document, "BEAM_DEPTH", std::to_string(depth));
        document = Replace(document, "BEAM_MAX", maxBrightness);
        document = Replace(document, "BEAM_BOUNDS", std::to_string(bounds));
        document = Replace(document, "BEAM_BRIGHTNESS", brightness);
        std::string output;
        PlayedFrame frame = ReadPlayedFrame(PlayToFrame(m_folder, name, document, 3, output));
        EXPECT_GT(frame.width, 16) << output;
        EXPECT_EQ(WithoutDriverNotes(output).find("arning"), std::string::npos) << output;
        return frame;
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
};

TEST_F(PlayerLightBeamPeerGpuTest, NearerGeometryCutsTheSphereAtTheClosedFormValue)
{
    const PlayedFrame frame = PlayBeam("beam-depth", 0, 1, "10");
    if (frame.width <= 16) return;
    const int w = frame.width, h = frame.height;
    // Eye at z = -10 looking along +z; the box (half size 0.5) has its
    // front face at z = -0.5.
    const double eye[3] = {0, 0, -10}, d[3] = {0, 0, 1};
    const double expected = 0.1 * BeamIntegral(eye, d, 9.5);
    ASSERT_NEAR(expected, 0.1 * (1.0 / 0.5 - 1.0 / 10.0), 1e-3);
    const int level = BeamLevel(expected);
    for (const auto& [x, y] : {std::pair{w / 2, h / 2}, std::pair{w / 2 - 1, h / 2 - 1}})
        ExpectRgbNear(frame.At(x, y), {level, level, level}, 2, "centre " + std::to_string(x));
    // Away from the box the light falls off towards the corners.
    const int corner = frame.At(0, 0).r;
    EXPECT_GT(corner, 0);
    EXPECT_LT(corner, frame.At(w / 2, 1).r);
}

TEST_F(PlayerLightBeamPeerGpuTest, WithoutTheDepthTestTheRayThroughTheLightSaturatesHoweverItIsBounded)
{
    const PlayedFrame frame = PlayBeam("beam-max", 0, 0, "0.2");
    if (frame.width <= 16) return;
    const int level = BeamLevel(0.2);
    ExpectRgbNear(frame.At(frame.width / 2, frame.height / 2), {level, level, level}, 2, "centre");
    // Drawn through the bounding sphere (the eye inside it) the view is the same.
    const PlayedFrame bounded = PlayBeam("beam-bounded", 0, 0, "0.2", 1);
    if (bounded.width != frame.width || bounded.height != frame.height) return;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{frame.width / 2, frame.height / 2},
                               std::pair{frame.width - 1, 3}})
        ExpectRgbNear(bounded.At(x, y), frame.At(x, y), 1, "bounded " + std::to_string(x));
    // No brightness, no beam.
    const PlayedFrame off = PlayBeam("beam-off", 0, 0, "0.2", 0, "0");
    if (off.width <= 16) return;
    ExpectRgbNear(off.At(off.width / 2, off.height / 2), {0, 0, 0}, 0, "switched off");
}

TEST_F(PlayerLightBeamPeerGpuTest, TheConeLightsOnlyRaysThatEnterIt)
{
    const PlayedFrame sphere = PlayBeam("beam-sphere", 0, 0, "10");
    const PlayedFrame cone = PlayBeam("beam-cone", 1, 0, "10");
    if (cone.width <= 16 || sphere.width <= 16) return;
    const int w = cone.width, h = cone.height;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, h - 1}, std::pair{0, h / 2}}) {
        EXPECT_GT(sphere.At(x, y).r, 0) << x << ", " << y;
        ExpectRgbNear(cone.At(x, y), {0, 0, 0}, 0, "cone at the edge");
    }
    // The axis looks down the cone.
    EXPECT_GT(cone.At(w / 2, h / 2).r, 50);
}

TEST_F(PlayerLightBeamPeerGpuTest, ACloneGridShowsOneBeamPerClone)
{
    // Clones at x = -3, 0 and 3 on the plane z = 0, seen from 6 units away
    // through a 90 degree vertical field of view (far plane 100). Each
    // clone adds its own beam: along the middle row every pixel is the sum
    // of the three gamma-encoded closed-form values, peaking at "Max
    // Brightness" on each clone. Drawn over the whole view and through the
    // bounding spheres (one instance each) the beams are the same.
    constexpr double kBrightness = 0.02, kMax = 0.2, kFar = 100.0;
    for (const int bounds : {0, 1}) {
        SCOPED_TRACE("bounds " + std::to_string(bounds));
        std::string document =
                Replace(ReadPlayerData("light-beam-cloner.script"), "BEAM_BOUNDS", std::to_string(bounds));
        std::string output;
        const PlayedFrame frame =
                ReadPlayedFrame(PlayToFrame(m_folder, "beam-clones-" + std::to_string(bounds), document, 3, output));
        ASSERT_GT(frame.width, 16) << output;
        EXPECT_EQ(WithoutDriverNotes(output).find("arning"), std::string::npos) << output;
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
        const double aspect = double(frame.width) / double(frame.height);
        auto expected = [&](int px, int py) {
            double d[3] = {((px + 0.5) / frame.width * 2.0 - 1.0) * aspect, 1.0 - (py + 0.5) / frame.height * 2.0, 1.0};
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + 1.0);
            for (double& c : d) c /= length;
            double sum = 0.0;
            for (const double x : {-3.0, 0.0, 3.0}) {
                const double p[3] = {-x, 0.0, -6.0};
                const double v = std::min(kBrightness * BeamIntegral(p, d, kFar / d[2]), kMax);
                sum += std::pow(v, 1.0 / 2.2) * 255.0;
            }
            return int(std::min(std::lround(sum), 255L));
        };
        const int row = frame.height / 2;
        for (int x = 0; x < frame.width; ++x) {
            const int level = expected(x, row);
            ExpectRgbNear(frame.At(x, row), {level, level, level}, 3, "column " + std::to_string(x));
        }
        // Three bright spots with darker gaps between them.
        auto column = [&](double x) { return int(frame.width * 0.5 * (1.0 + x / (6.0 * aspect))); };
        for (const double x : {-1.5, 1.5})
            for (const double clone : {x - 1.5, x + 1.5})
                EXPECT_GT(frame.At(column(clone), row).r, frame.At(column(x), row).r + 20) << clone << " over " << x;
    }
}

} // namespace
