// The lightmap baker's sizes: accumulators per pixel, triangle or corner
// (triangle modes sized by the triangles, however few the pixels), the
// downsampled frame, the rays per pixel the shaders receive and the share
// of history the reprojection keeps.
#include "fwd/raytrace/LightmapBaker.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Tessarine;
using Baker = Tessarine::Fwd::LightmapBaker;

TEST(LightmapBakerRules, AccumulatorsFollowTheSamplingMode)
{
    const struct {
        int32_t mode;
        uint32_t pixels, triangles, count;
    } cases[] = {
        {Baker::kViewportPixels, 4096, 100000, 4096},
        // A mesh of more triangles than pixels: each triangle (and corner)
        // keeps its own accumulator.
        {Baker::kTriangleFacets, 256, 100000, 100000},
        {Baker::kVertexColours, 256, 100000, 300000},
        {Baker::kTriangleFacets, 4096, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Baker::AccumulatorCount(c.mode, c.pixels, c.triangles), c.count) << c.mode << " " << c.triangles;

    uint32_t w = 0, h = 0;
    Baker::DownsampledSize(64, 36, 1, w, h);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 18u);
    Baker::DownsampledSize(64, 36, 0, w, h);
    EXPECT_EQ(w, 64u);
    Baker::DownsampledSize(4, 4, 40, w, h); // never below one pixel
    EXPECT_EQ(w, 1u);

    Baker baker;
    const int32_t rays[][2] = {{0, 1}, {8, 8}, {100, 64}};
    for (const auto& r : rays) {
        baker.m_ambientOcclusionRays = r[0];
        EXPECT_EQ(baker.GetAmbientOcclusionRays(), uint32_t(r[1]));
    }
    // The share of history carried over: never above all of it (the sums
    // would grow without bound and wrap), nothing for NaN.
    const float weightings[][2] = {{0.9f, 0.9f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {0.0f, 0.0f}, {-2.0f, 0.0f},
                                   {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                   {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& wt : weightings) EXPECT_EQ(Baker::ReprojectionWeighting(wt[0]), wt[1]) << wt[0];

    Scenegraph::NodeInputList inputs;
    EXPECT_GE(baker.GetNodeInputs(inputs), 5);
    EXPECT_STREQ(inputs[0]->GetName(), "Objects");
    EXPECT_STREQ(inputs[1]->GetName(), "Triangle Octree");
    Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(baker.GetEnvelopes(envelopes), 3);
    EXPECT_EQ(envelopes[1]->GetDefaultValue(), 1.0f);
}
