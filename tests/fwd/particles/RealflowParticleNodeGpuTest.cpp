// RealFlow particles on the GPU side: how many points the geometry holds,
// which tracks and keys become points at an instance's time, where they
// land (origin, scale, the mirror plane), their life fractions, and how the
// instances advance.
#include "FwdTestSupport.h"

#include "fwd/familybase/BaseGeometry.h"
#include "fwd/particles/RealflowParticleNode.h"
#include "resource/RealflowData.h"
#include "resource/RealflowFrame.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessarine;
using TessarineResource::RealflowData;
using TessarineResource::RealflowPlaybackInstance;

namespace {

// Tracks whose particle k sits at (k + 1, 0, 0) at every frame, from frame
// 0 to frame last (25 frames a second).
RealflowData StillTracks(int32_t tracks, int32_t lastFrame)
{
    std::vector<float> positions(size_t(tracks) * 4, 0.0f), velocities(size_t(tracks) * 4, 0.0f);
    for (int32_t k = 0; k < tracks; ++k) positions[size_t(k) * 4] = float(k + 1);
    RealflowData data;
    for (int32_t frame = 0; frame <= lastFrame; ++frame) {
        TessarineResource::RealflowFrame f;
        f.Fill(positions.data(), velocities.data(), tracks, frame, 25);
        if (frame == 0) data.Init(f, lastFrame + 1);
        else data.AddFrame(f, frame);
    }
    data.Compact();
    return data;
}

using RealflowParticleGpuTest = TessTest::FwdGpuFixture;

TEST_F(RealflowParticleGpuTest, TheGeometryHoldsTheStridedTracksOfEveryInstance)
{
    Fwd::RealflowParticleNode node;
    node.UpdatePointGeometry();
    EXPECT_EQ(node.GetPointGeometry(), nullptr); // no data, no points
    RealflowData data = StillTracks(1000, 1);
    node.m_data = &data;
    EXPECT_EQ(node.GetCapacity(), 3300u); // (10 + 1000 / 10) x 30
    node.m_particleStep = 0;                // acts as 1
    node.m_instanceLimit = 0;               // acts as 1
    EXPECT_EQ(node.GetCapacity(), 1001u);
    node.UpdatePointGeometry();
    ASSERT_NE(node.GetPointGeometry(), nullptr);
    EXPECT_EQ(node.GetPointGeometry()->m_vertexCount, 1001u);
    EXPECT_EQ(node.GetPointGeometry()->m_topology, Platform::Gpu::PRIMITIVE_TOPOLOGY_POINTLIST);
    node.m_data = nullptr;
    node.UpdatePointGeometry();
    EXPECT_EQ(node.GetPointGeometry(), nullptr);
}

TEST_F(RealflowParticleGpuTest, InstancesPlaceMirrorAndAgeTheirPoints)
{
    RealflowData data = StillTracks(4, 10); // keys at 0 .. 0.4 s
    Fwd::RealflowParticleNode node;
    node.m_data = &data;
    node.m_particleStep = 2;   // tracks 0 and 2 from the first track 0
    node.m_instanceLimit = 2;
    Scenegraph::RenderContext frame; // the envelopes at their defaults
    node.EvaluateEnvelopes(&frame, 0.0f, false);
    node.UpdatePointGeometry();
    ASSERT_NE(node.GetPointGeometry(), nullptr);
    const uint32_t capacity = node.GetPointGeometry()->m_vertexCount; // (2 + 2) x 2

    RealflowPlaybackInstance a;
    a.m_origin[1] = 10;
    a.m_scale = 2;
    a.m_time = 0.2f;
    RealflowPlaybackInstance b;
    b.m_firstTrack = 1;          // tracks 1 and 3
    b.m_mirrorNormal[0] = -1;    // points with x > 0 are reflected
    b.m_time = 0.1f;
    RealflowPlaybackInstance c; // beyond the limit: never played
    node.m_instances.PushBack(a);
    node.m_instances.PushBack(b);
    node.m_instances.PushBack(c);

    ASSERT_EQ(node.FillPoints(0.05f), 4u);
    const float* p = node.GetPositions();
    const float* life = node.GetLifeFractions();
    const float expected[4][3] = {{2, 10, 0}, {6, 10, 0}, {-2, 0, 0}, {-4, 0, 0}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[3 * i + k], expected[i][k], 1e-4) << i << "," << k;
    // The time of the key at or before the instance's time, over the
    // track's end: 0.2 s is a key; 0.1 s lies after the key at 0.08 s.
    EXPECT_NEAR(life[0], 0.2f / 0.4f, 1e-4);
    EXPECT_NEAR(life[2], 0.08f / 0.4f, 1e-4);
    for (uint32_t i = 4; i < capacity; ++i) EXPECT_EQ(life[i], -1.0f) << i;
    EXPECT_NEAR(node.m_instances[0].m_time, 0.25f, 1e-6);
    EXPECT_NEAR(node.m_instances[1].m_time, 0.15f, 1e-6);
    EXPECT_EQ(node.m_instances[2].m_time, 0.0f);

    // Past the end of the tracks, or of "Anim End Time", nothing is drawn.
    node.m_instances[0].m_time = 0.5f;
    node.m_instances[1].m_time = 0.3f;
    node.m_animEndTime.SetValue(0.25f);
    EXPECT_EQ(node.FillPoints(0.0f), 0u);
    // "Anim Start Time" moves every instance along its tracks.
    node.m_animEndTime.SetValue(10.0f);
    node.m_instances[0].m_time = 0.0f;
    node.m_instances[1].m_time = 0.0f;
    node.m_animStartTime.SetValue(0.3f);
    EXPECT_EQ(node.FillPoints(0.0f), 4u);
    EXPECT_NEAR(node.GetLifeFractions()[0], 0.28f / 0.4f, 1e-4); // the key at 0.28 s
}

} // namespace
