// Probe capture: six unlit markers around a probe (one along each axis, two
// on diagonals), each of its own colour, are drawn into the probe's cube;
// every marker shows in the slice and at the place the cube lookup of its
// direction reads (+x, -x, +y, -y, +z, -z, the order the pre-integration
// and the reduction share), and the whole capture fills the probe's
// coefficients from the pre-integrated cube.
#include "FwdTestSupport.h"
#include "support/gpu/ReadBack.h"

#include "d3d11/TextureArray.h"
#include "fwd/lights/GameplayLightProbes.h"
#include "fwd/lights/GameplayProbeCapture.h"
#include "fwd/render/MeshRenderElement.h"
#include "scenegraph/Node.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

using namespace TessTest;

namespace {

constexpr int kProbeCubeFace = 64;

struct ProbeMarker {
    const char* m_name;
    std::array<double, 3> m_direction;
    std::array<float, 3> m_colour;
};

const ProbeMarker kMarkers[] = {
        {"+x", {1, 0, 0}, {1, 0, 0}},
        {"-x", {-1, 0, 0}, {0, 1, 1}},
        {"+y", {0, 1, 0}, {0, 1, 0}},
        {"-y", {0, -1, 0}, {1, 0, 1}},
        {"+z", {0, 0, 1}, {1, 1, 0}},
        {"-z", {0, 0, -1}, {1, 1, 1}},
        {"right, up, ahead", {0.6, 0.45, 1.0}, {1, 0.5, 0}},
        {"left, down, behind", {-1.0, -0.35, -0.7}, {0.5, 0, 1}},
};

// The slice and texel a direction meets in a six-slice cube, as the cube
// lookup of the effects reads it (u to the right, v downwards).
void CubeTexel(std::array<double, 3> d, int& face, int& x, int& y)
{
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    double s, t, m;
    if (ax >= ay && ax >= az) {
        m = ax, face = d[0] > 0 ? 0 : 1, s = d[0] > 0 ? -d[2] : d[2], t = -d[1];
    } else if (ay >= az) {
        m = ay, face = d[1] > 0 ? 2 : 3, s = d[0], t = d[1] > 0 ? d[2] : -d[2];
    } else {
        m = az, face = d[2] > 0 ? 4 : 5, s = d[2] > 0 ? d[0] : -d[0], t = -d[1];
    }
    x = int((s / m * 0.5 + 0.5) * kProbeCubeFace);
    y = int((t / m * 0.5 + 0.5) * kProbeCubeFace);
}

class GameplayProbeCaptureGpuTest : public FwdGpuFixture {
protected:
    void TearDown() override
    {
        m_entries.clear();
        FwdGpuFixture::TearDown();
    }

    // A square of half size 0.45 at distance 4 from the probe along the
    // direction, facing it, drawn unlit in its colour.
    void AddMarker(const ProbeMarker& marker, const float probe[3])
    {
        std::array<double, 3> d = marker.m_direction;
        const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& e : d) e /= l;
        const std::array<double, 3> a =
                std::fabs(d[1]) < 0.9 ? std::array<double, 3>{0, 1, 0} : std::array<double, 3>{1, 0, 0};
        std::array<double, 3> s = {a[1] * d[2] - a[2] * d[1], a[2] * d[0] - a[0] * d[2], a[0] * d[1] - a[1] * d[0]};
        const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        for (double& e : s) e /= sl;
        const std::array<double, 3> t = {d[1] * s[2] - d[2] * s[1], d[2] * s[0] - d[0] * s[2],
                                         d[0] * s[1] - d[1] * s[0]};
        std::vector<float> positions, normals;
        for (int corner = 0; corner < 4; ++corner) {
            const double cs = (corner & 1) ? 0.45 : -0.45, ct = (corner & 2) ? 0.45 : -0.45;
            for (int k = 0; k < 3; ++k)
                positions.push_back(float(probe[k] + d[size_t(k)] * 4.0 + s[size_t(k)] * cs + t[size_t(k)] * ct));
            positions.push_back(1.0f);
            normals.insert(normals.end(), {float(-d[0]), float(-d[1]), float(-d[2]), 0.0f});
        }
        auto entry = std::make_unique<Entry>();
        entry->material.m_lit = 0;
        for (int c = 0; c < 3; ++c) entry->material.m_colour[c] = marker.m_colour[size_t(c)];
        const float lo[3] = {-20, -20, -20}, hi[3] = {20, 20, 20};
        entry->mesh.geometry.SetBounds(lo, hi);
        entry->mesh.geometry.m_positions = entry->mesh.Make(positions);
        entry->mesh.geometry.m_normals = entry->mesh.Make(normals);
        entry->mesh.geometry.m_indices = entry->mesh.MakeIndices({0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1});
        entry->mesh.geometry.m_vertexCount = 4;
        entry->mesh.geometry.m_indexCount = 12;
        entry->data.m_geometry = &entry->mesh.geometry;
        entry->data.m_material = &entry->material;
        for (int i = 0; i < 3; ++i) entry->data.m_bounds[i] = -20, entry->data.m_bounds[i + 3] = 20;
        m_entries.push_back(std::move(entry));
    }

    struct Entry {
        TestMesh mesh;
        Fwd::MaterialShadingState material;
        Fwd::MeshRenderData data;
    };
    std::vector<std::unique_ptr<Entry>> m_entries;
    Tessarine::Scenegraph::Node m_node;
};

TEST_F(GameplayProbeCaptureGpuTest, EveryMarkerShowsWhereTheCubeLookupReadsItsDirection)
{
    // The probe stands off the origin: the faces turn about it.
    const float probe[3] = {1.0f, -0.5f, 2.0f};
    for (const ProbeMarker& m : kMarkers) AddMarker(m, probe);
    const float background[4] = {0, 0, 0, 1};
    BeginFrame({0, 1}, background);
    m_context->m_currentNode = &m_node;
    for (auto& e : m_entries) ASSERT_NE(m_manager->AddMeshRenderElement(m_context.get(), &e->data), nullptr);
    m_manager->PrepareFrame(m_context.get());

    Fwd::GameplayLightProbeList probes;
    probes.m_probes.resize(2);
    std::memcpy(probes.m_probes[1].m_position, probe, sizeof(probe));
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
    for (const ProbeMarker& m : kMarkers) {
        SCOPED_TRACE(m.m_name);
        int face, x, y;
        CubeTexel(m.m_direction, face, x, y);
        const float* texel = &slices[size_t(face)][(size_t(y) * kProbeCubeFace + size_t(x)) * 4];
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(texel[c], m.m_colour[size_t(c)], 0.02f) << "slice " << face << " (" << x << ", " << y << ")";
        // The mirrored place on the same slice shows no marker.
        const float* mirrored =
                &slices[size_t(face)]
                       [(size_t(kProbeCubeFace - 1 - y) * kProbeCubeFace + size_t(kProbeCubeFace - 1 - x)) * 4];
        if (x != kProbeCubeFace / 2 || y != kProbeCubeFace / 2) {
            EXPECT_LT(mirrored[0] + mirrored[1] + mirrored[2], 0.01f);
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
