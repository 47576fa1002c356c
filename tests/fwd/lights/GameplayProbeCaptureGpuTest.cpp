// Probe capture: the wide-angle cameras' unlit markers around the origin
// (one along each axis, two on diagonals, each of its own colour) are drawn
// into the cube of a probe there; every marker shows in the slice and at
// the place the cube lookup of its direction reads (+x, -x, +y, -y, +z, -z,
// the order the pre-integration and the reduction share), and the whole
// capture fills the probe's coefficients from the pre-integrated cube.
#include "cameras/WideAngleTestSupport.h"
#include "ProbeCubeTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/TextureArray.h"
#include "fwd/lights/GameplayLightProbes.h"
#include "fwd/lights/GameplayProbeCapture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TessTest;

namespace {

constexpr int kProbeCubeFace = 64;

class GameplayProbeCaptureGpuTest : public WideAngle::WideAngleGpuFixture {};

TEST_F(GameplayProbeCaptureGpuTest, EveryMarkerShowsWhereTheCubeLookupReadsItsDirection)
{
    BeginFrame({0, 1}, WideAngle::kBackground);
    QueueMarkers();
    m_manager->PrepareFrame(m_context.get());

    Fwd::GameplayLightProbeList probes;
    probes.m_probes.resize(2);
    Fwd::GameplayProbeCapture capture;
    EXPECT_FALSE(capture.Capture(m_context.get(), m_manager, probes, 2)); // no such probe
    ASSERT_TRUE(capture.Capture(m_context.get(), m_manager, probes, 1));
    EXPECT_EQ(capture.GetCapturedProbe(), 1);
    ASSERT_NE(capture.GetCube(), nullptr);
    ASSERT_NE(capture.GetPreIntegratedCube(), nullptr);

    std::vector<std::vector<float>> slices(6);
    for (uint32_t f = 0; f < 6; ++f) {
        const std::vector<uint8_t> bytes =
                ReadTexture(m_device->GetDevice(), Context(), capture.GetCube()->GetTexture(), f);
        ASSERT_EQ(bytes.size(), size_t(kProbeCubeFace) * kProbeCubeFace * 16);
        slices[f].resize(bytes.size() / 4);
        std::memcpy(slices[f].data(), bytes.data(), bytes.size());
    }
    for (const WideAngle::Marker& m : WideAngle::Markers()) {
        SCOPED_TRACE(m.name);
        int face;
        double s, t;
        ProbeCubePlace({m.direction.x, m.direction.y, m.direction.z}, face, s, t);
        const int x = int((s * 0.5 + 0.5) * kProbeCubeFace), y = int((t * 0.5 + 0.5) * kProbeCubeFace);
        const float* texel = &slices[size_t(face)][(size_t(y) * kProbeCubeFace + size_t(x)) * 4];
        const float colour[3] = {m.colour.r / 255.0f, m.colour.g / 255.0f, m.colour.b / 255.0f};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(texel[c], colour[c], 0.02f) << "slice " << face << " (" << x << ", " << y << ")";
        // The mirrored place on the same slice shows no marker.
        const float* mirrored =
                &slices[size_t(face)]
                       [(size_t(kProbeCubeFace - 1 - y) * kProbeCubeFace + size_t(kProbeCubeFace - 1 - x)) * 4];
        if (x != kProbeCubeFace / 2 || y != kProbeCubeFace / 2) {
            EXPECT_GT(std::fabs(mirrored[0] - colour[0]) + std::fabs(mirrored[1] - colour[1])
                              + std::fabs(mirrored[2] - colour[2]),
                      0.3f);
        }
    }
    // The probe's coefficients now come from the capture; the other probe
    // keeps its zeros.
    EXPECT_GT(probes.m_probes[1].m_coefficients[0][0], 0.0f);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(probes.m_probes[1].m_coefficients[k][3], 1.0f);
    EXPECT_EQ(probes.m_probes[0].m_coefficients[0][0], 0.0f);
    capture.Release();
    EXPECT_EQ(capture.GetCube(), nullptr);
    m_manager->ResetFrame();
}

} // namespace
