// Grow times over point neighbours and the closest-hit ray query.

#include "resource/BoundingVolumeHierarchy.h"
#include "resource/ObjectLoadTemporaryBuffers.h"
#include "resource/ObjectLoaderFertilizer.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace Tessarine::TessarineResource;

// Feeds small hand-made inputs to the loader code and compares the results with values worked out
// by hand. The grow half lays points along x, joins them with Link and then calls Times, which
// runs the fertilizer over the points and their parallel extras. The ray half fires at a unit
// square of two triangles, first in a single leaf, then under a very deep tree with damaged
// indices.
struct Strip {
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    std::vector<LoadPoint> points;
    std::vector<LightWavePoint> extras;
    explicit Strip(const std::vector<float>& xs) : points(xs.size()), extras(xs.size())
    {
        for (size_t i = 0; i < xs.size(); ++i) points[i].Reset(xs[i], 0, 0);
    }
    ~Strip() { scratch->Release(); }
    // Neighbour lists run one way, so both ends get a node, each put at the head of its own list.
    // The nodes hold addresses into points, so that vector must keep its size once a link exists.
    void Link(size_t a, size_t b)
    {
        for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            PointNeighbour* node = scratch->AllocateNeighbour();
            *node = {&points[to], extras[from].m_neighbours};
            extras[from].m_neighbours = node;
        }
    }
    std::vector<float> Times()
    {
        ObjectLoaderFertilizer fertilizer;
        fertilizer.ComputeGrowTimes(points.data(), extras.data(), uint32_t(points.size()));
        std::vector<float> times;
        for (const LoadPoint& p : points) times.push_back(p.m_growTime);
        return times;
    }
};

TEST(GrowTimeTest, TimesSpreadFromThePointsOutsideTheGrowArea)
{
    {
        Strip strip({0, 1, 2, 3, 4});
        for (size_t i = 0; i + 1 < 5; ++i) strip.Link(i, i + 1);
        EXPECT_EQ(strip.Times(), (std::vector<float>{-1, -1, -1, -1, -1})); // no grow map
    }
    {
        Strip strip({0, 1, 2, 3, 4});
        for (size_t i = 0; i + 1 < 5; ++i) strip.Link(i, i + 1);
        for (size_t i = 1; i < 5; ++i) strip.extras[i].m_growValue = 1.0f;
        // Point 0 keeps its default grow value and is the seed; the farthest point is four links
        // away, so each link adds 1/4.
        EXPECT_EQ(strip.Times(), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    }
    {
        // Points 3 and 4 have no path to a seed: 3 takes the time of its
        // nearest reached point (2) and spreads; 5 lies too far from all.
        Strip strip({0, 1, 2, 2.5f, 3, 1000});
        strip.Link(0, 1);
        strip.Link(1, 2);
        strip.Link(3, 4);
        for (size_t i = 1; i < 6; ++i) strip.extras[i].m_growValue = 1.0f;
        // Steps count links, not lengths: the first five points stand at 0, 1, 2, 2 and 3 steps,
        // the half-unit link from 3 to 4 counting as a whole one, and dividing by the longest, 3,
        // gives these values.
        EXPECT_EQ(strip.Times(), (std::vector<float>{0, 1 / 3.0f, 2 / 3.0f, 2 / 3.0f, 1, 1}));
    }
}

// The square lies in z = 0, cut along its diagonal: triangle 0 where x > y, with group mask 1, and
// triangle 1 where y > x, with mask 2. Only the winding changes with upward, turning the normals
// to +z or -z.
BoundingVolumeHierarchy GrowRaySquare(bool upward)
{
    BoundingVolumeHierarchy bvh;
    bvh.m_positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    bvh.m_triangles = upward ? std::vector<uint32_t>{0, 1, 2, 0, 2, 3} : std::vector<uint32_t>{0, 2, 1, 0, 3, 2};
    bvh.m_triangleGroups = {0, 1};
    bvh.m_groupMasks = {1, 2};
    bvh.m_triangleList = {0, 1};
    bvh.m_nodes.push_back({{0, 0, 0}, {1, 1, 0}, 0, 2, 0, 0});
    return bvh;
}

TEST(RayQueryTest, ClosestTriangleDistanceNormalAndGroups)
{
    const float origin[3] = {0.75f, 0.25f, 5.0f};
    const float down[3] = {0, 0, -1};
    for (bool upward : {true, false}) {
        const BoundingVolumeHierarchy bvh = GrowRaySquare(upward);
        float distance = -1, normal[3] = {0, 0, 0};
        ASSERT_TRUE(bvh.IntersectRay(100.0f, origin, down, &distance, normal, 0xFFFFFFFF));
        EXPECT_FLOAT_EQ(distance, 5.0f);
        // Both windings are hit from above, and the normal follows the winding instead of turning
        // towards the ray.
        EXPECT_FLOAT_EQ(normal[2], upward ? 1.0f : -1.0f);
    }
    const BoundingVolumeHierarchy bvh = GrowRaySquare(true);
    float distance = -1;
    EXPECT_FALSE(bvh.IntersectRay(100.0f, origin, down, &distance, nullptr, 0));
    EXPECT_FALSE(bvh.IntersectRay(4.0f, origin, down, &distance, nullptr, 0xFFFFFFFF)); // beyond the limit
    EXPECT_FALSE(bvh.IntersectRay(100.0f, origin, down, &distance, nullptr, 2));      // the other triangle's group
    EXPECT_TRUE(bvh.IntersectRay(100.0f, origin, down, &distance, nullptr, 1));
    const float up[3] = {0, 0, 1};
    EXPECT_FALSE(bvh.IntersectRay(100.0f, origin, up, &distance, nullptr, 0xFFFFFFFF));
}

TEST(RayQueryTest, HierarchiesDeeperThanTheStackAndBadIndicesAreBounded)
{
    TessTest::LogCapture log(true);
    BoundingVolumeHierarchy bvh = GrowRaySquare(true);
    // A chain of 3000 inner nodes: each pushes a leaf that stays on the
    // stack while the chain goes on.
    bvh.m_nodes.clear();
    const uint32_t depth = 3000;
    // A triangle count of zero makes an inner node; its children are the leaf depth + i and the
    // next node, i + 1.
    for (uint32_t i = 0; i < depth; ++i) bvh.m_nodes.push_back({{0, 0, -1}, {1, 1, 1}, 0, 0, depth + i, i + 1});
    for (uint32_t i = 0; i < depth; ++i) bvh.m_nodes.push_back({{0, 0, -1}, {1, 1, 1}, 0, 2, 0, 0});
    bvh.m_nodes.push_back({{0, 0, -1}, {1, 1, 1}, 7, 5, 0, 0}); // triangle list out of range
    const float origin[3] = {0.75f, 0.25f, 5.0f};
    const float down[3] = {0, 0, -1};
    float distance = 0;
    // Each leaf the chain names lists both triangles, so losing some of them to a full stack still
    // leaves the hit at 5.
    EXPECT_TRUE(bvh.IntersectRay(100.0f, origin, down, &distance, nullptr, 0xFFFFFFFF));
    EXPECT_FLOAT_EQ(distance, 5.0f);
    size_t overflows = 0;
    for (const auto& record : log.Records()) overflows += record.condition == "stackPos < (kStackSize - 2)";
    EXPECT_EQ(overflows, 1u);

    bvh.m_nodes[depth].m_left = 99999; // a child index outside the nodes
    bvh.m_triangles[0] = 77;           // a vertex index outside the positions
    // This ray crosses triangle 0 only, whose first corner is now 77, so it has to miss.
    EXPECT_FALSE(bvh.IntersectRay(100.0f, origin, down, &distance, nullptr, 0xFFFFFFFF));
    const float other[3] = {0.25f, 0.75f, 5.0f}; // over the intact triangle
    EXPECT_TRUE(bvh.IntersectRay(100.0f, other, down, &distance, nullptr, 0xFFFFFFFF));
}

} // namespace
