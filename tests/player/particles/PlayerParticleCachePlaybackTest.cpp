// "Particle Cache Emitter" in played documents. RealFlow tracks: a
// "Particle Root" of 64 particles, the cache emitter with a "Realflow
// Animation" resource, a still "Velocity Affector" and a "Point Renderer"
// of single white pixels over the magenta background. The track cache is
// written here byte by byte (magic, version, particle and frame counts,
// then per track its keys of position, time and existence flag): a track
// left of the origin and one right of it live throughout, one ends as
// playback starts and one never exists. Only the two living tracks
// show; the others leave their slots dead instead of drawing a dot at the
// emitter's origin. Damaged particle caches (a particle count past what
// can be played, more frames than a cache's table holds) are reported and play
// nothing, and the player ends normally.
#include "PlayerTestSupport.h"

#include "support/DataFiles.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace TessTest;

namespace {

struct RealflowTrackKey {
    float x, y, z, time;
    uint32_t flag;
};

std::string RealflowTrackCache(const std::vector<std::vector<RealflowTrackKey>>& tracks, uint32_t frames)
{
    std::string bytes;
    auto word = [&bytes](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto number = [&bytes](float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    word(987933);
    word(1);
    word(uint32_t(tracks.size()));
    word(frames);
    for (const auto& keys : tracks) {
        word(uint32_t(keys.size()));
        for (const RealflowTrackKey& k : keys) {
            number(k.x);
            number(k.y);
            number(k.z);
            number(k.time);
            word(k.flag);
        }
    }
    return bytes;
}

TEST(PlayerParticleCachePlaybackPeerGpuTest, OnlyRealflowTracksAliveAtTheTimeShow)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string cache = RealflowTrackCache(
        {
            {{-1, 0, 0, 0, 1}, {-1, 0, 0, 100, 1}},     // left, alive throughout
            {{0, 0, 0, -1, 1}, {0, 0, 0, 0, 1}},        // at the origin, ended as playback starts
            {{1, 0, 0, 0, 1}, {1, 0, 0, 100, 1}},       // right, alive throughout
            {{0, 1, 0, 0, 0}, {0, 1, 0, 100, 0}},       // above, never existing
        },
        2);
    constexpr int kTrackWidth = 128;
    std::string output;
    const std::string png = PlayFilesToFrame(folder, "tracks",
                                             {{"Tessarine.script", ReadPlayerData("particle-cache-realflow.script")},
                                              {"data/tracks.rfa", cache}},
                                             8, output,
                                             " +width " + std::to_string(kTrackWidth) + " +height " +
                                                 std::to_string(kTrackWidth));
    ASSERT_FALSE(png.empty()) << output;
    EXPECT_EQ(output.find("rror"), std::string::npos) << output;
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(ShellOutput("identify -format '%w %h' " + ShellQuote(png)).c_str(), "%d %d", &width, &height),
              2);
    int left = 0, right = 0, middle = 0;
    for (const auto& [x, y] : CoveredPixels(png)) {
        if (std::abs(2 * x + 1 - width) <= 6 && std::abs(2 * y + 1 - height) <= 6) ++middle;
        else if (std::abs(2 * y + 1 - height) <= 4) (2 * x < width ? left : right)++;
        else ++middle; // nothing else may show
    }
    EXPECT_GT(left, 0) << output;
    EXPECT_GT(right, 0) << output;
    EXPECT_EQ(middle, 0) << "no dot at the origin or above it\n" << output;
}

TEST(PlayerParticleCachePlaybackPeerGpuTest, CachesOfOutOfRangeSizesAreReportedAndPlayNothing)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const struct {
        const char* m_name;
        size_t m_offset; // of the header word
        uint32_t m_value;
        const char* m_report;
    } cases[] = {
        {"particles", 4, (1u << 22) + 1, "cannot be played"},
        {"frames", 8, 30001, "does not fit the file"},
        {"negative-frames", 8, 0xFFFFFFFFu, "does not fit the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_name);
        std::string cache = PlayableParticleCache(48, 3);
        std::memcpy(&cache[c.m_offset], &c.m_value, 4);
        std::string output;
        const std::string png = PlayFilesToFrame(
            folder, c.m_name,
            {{"Tessarine.script", ReadPlayerData("particle-cache-emitter.script")}, {"data/sparks.pcache", cache}}, 6,
            output, " +width 64 +height 64");
        ASSERT_FALSE(png.empty()) << output;
        EXPECT_NE(output.find(c.m_report), std::string::npos) << output;
        EXPECT_TRUE(CoveredPixels(png).empty()) << output;
    }
}

} // namespace
