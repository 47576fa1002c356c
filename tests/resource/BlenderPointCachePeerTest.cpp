// Blender point caches against Debian's Blender: Blender plays our ".bphys"
// files as an external cache, and reading the cache Blender bakes gives the
// particles Blender shows.

#include "resource/BlenderPointCache.h"

#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace {

using namespace TessTest;
using Tessarine::TessarineResource::BlenderPointCache;

using Particle = std::array<float, 6>; // location, velocity

// Blender's printed particles, by frame.
std::map<int, std::vector<Particle>> RunBlender(const std::string& script, const std::string& arguments)
{
    // Blender stops reading options at "--" and leaves the rest to the script. The factory startup
    // keeps a user's own settings out of the result.
    const std::string output = Capture("blender -b --factory-startup --python " + TessTest::TestDataDir() + "/blender/"
                                       + script + " -- " + arguments);
    std::map<int, std::vector<Particle>> frames;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string tag;
        int frame;
        Particle p;
        // Blender prints messages of its own between the particles. A line counts if it yields a
        // word, a frame and six numbers and the word is "P"; others add no entry, so a frame
        // without particles is absent from the map and callers check count() before at().
        if (in >> tag >> frame >> p[0] >> p[1] >> p[2] >> p[3] >> p[4] >> p[5] && tag == "P")
            frames[frame].push_back(p);
    }
    return frames;
}

TEST(BlenderPointCachePeerTest, BlenderPlaysOurCacheFiles)
{
    TempFolder folder;
    const int n = 4;
    std::map<int, std::vector<Particle>> written;
    for (int frame = 1; frame <= 3; ++frame) {
        std::vector<float> positions, velocities;
        for (int i = 0; i < n; ++i) {
            // Fill gets four floats per particle, and the fourth (1 for positions, 100 for
            // velocities) is left out of the expected values. With a wrong stride the 100 would
            // turn up among the coordinates.
            positions.insert(positions.end(), {float(i), 10.0f * frame, 0.5f - i, 1.0f});
            velocities.insert(velocities.end(), {0.0f, 1.0f, float(frame), 100.0f});
            written[frame].push_back({float(i), 10.0f * frame, 0.5f - i, 0.0f, 1.0f, float(frame)});
        }
        BlenderPointCache cache;
        cache.Fill(positions.data(), velocities.data(), n, float(frame) / 25.0f);
        char name[32];
        // Blender finds external cache files by name, with the frame padded to six digits: frame 2
        // is "ours_000002_00.bphys".
        std::snprintf(name, sizeof(name), "ours_%06d_00.bphys", frame);
        ASSERT_TRUE(cache.WriteBlenderPointCache(folder.Engine(name)));
    }
    const auto shown = RunBlender("read_external.py", folder.Disk() + " 2 3");
    for (int frame : {2, 3}) {
        SCOPED_TRACE(frame);
        // These two checks must abort the test, since at() throws for a missing frame and the loop
        // below indexes the first n particles.
        ASSERT_GE(shown.count(frame), 1u);
        // Blender adds particles of its own beyond those of the file.
        ASSERT_GE(shown.at(frame).size(), size_t(n));
        // Particles are compared by position in the list, so the cache's own particles have to
        // come first and in the order written.
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(shown.at(frame)[i][k], written[frame][i][k], 1e-5);
    }
}

TEST(BlenderPointCachePeerTest, BlendersBakedCacheReadsBack)
{
    TempFolder folder;
    const auto shown = RunBlender("bake_particles.py", folder.Disk());
    ASSERT_EQ(shown.count(4), 1u);
    const std::vector<Particle>& expected = shown.at(4);
    // The loop below indexes six entries in both lists, so a wrong count has to end the test here
    // and at the cache's own count.
    ASSERT_EQ(expected.size(), 6u);
    BlenderPointCache cache;
    ASSERT_TRUE(cache.ReadBlenderPointCache(folder.Engine("blendcache_bake/theirs_000004_00.bphys")));
    ASSERT_EQ(cache.m_numPoints, 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        // The stored index has to equal the array position; otherwise expected[i] would describe a
        // different particle.
        EXPECT_EQ(cache.m_points[i].m_index, i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(cache.m_points[i].m_location[k], expected[i][k], 1e-5);
            // Velocity occupies elements 3 to 5 of a Particle, after the location.
            EXPECT_NEAR(cache.m_points[i].m_velocity[k], expected[i][3 + k], 1e-5);
        }
    }
}

} // namespace
