// "Particle Cache Emitter" in a played document: a "Particle Root" of 64
// particles plays a recorded cache of 48 particles (particle k of frame f
// at (f, k mod 4, 0.5), 3 frames, white) through a "Point Renderer" of
// single-pixel dots over the magenta background, the camera 10 units back
// (zoom 3.2). Every particle stands where the cache puts it at the frame's
// time, so the dots make one column of four rows, at the heights of
// y = 0..3. A truncated cache is reported and plays nothing, without a
// crash.
#include "PlayerTestSupport.h"

#include "support/DataFiles.h"
#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

using namespace TessTest;

namespace {

constexpr int kCacheWidth = 128, kCacheHeight = 72; // the player's 16:9 frame of a 128-wide request
constexpr float kCacheZoom = 3.2f, kCacheDepth = 10.5f;

// The playable cache with raw blocks and every colour white (four halves
// of 1), so that the dots show.
std::string WhiteParticleCache(uint32_t particles, uint32_t frames)
{
    std::string bytes = PlayableParticleCache(particles, frames, false);
    const size_t data = 24 + 960000, positions = size_t(particles) * 16, colours = size_t(particles) * 8;
    const uint32_t white = 0x3C003C00u;
    for (uint32_t f = 0; f < frames; ++f)
        for (size_t w = 0; w < colours / 4; ++w)
            std::memcpy(&bytes[data + f * (positions + colours) + positions + w * 4], &white, 4);
    return bytes;
}

// The white cache whose frames 25 to 39 put the particles at x = 0, in the
// middle of the view, and every other frame far out of it at x = 30.
std::string CentredAroundFrame30Cache(uint32_t particles, uint32_t frames)
{
    std::string bytes = WhiteParticleCache(particles, frames);
    const size_t data = 24 + 960000, positions = size_t(particles) * 16, colours = size_t(particles) * 8;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t k = 0; k < particles; ++k) {
            const float x = f >= 25 && f < 40 ? 0.0f : 30.0f;
            std::memcpy(&bytes[data + f * (positions + colours) + k * 16], &x, 4);
        }
    return bytes;
}

class PlayerParticleCacheEmitterPeerGpuTest : public ::testing::Test {
protected:
    std::string Play(const std::string& name, const std::string& cache, const std::string& document = {})
    {
        return PlayFilesToFrame(m_folder, name,
                                {{"Tessarine.script",
                                  document.empty() ? ReadPlayerData("particle-cache-emitter.script") : document},
                                 {"data/sparks.pcache", cache}},
                                6, m_output,
                                " +width " + std::to_string(kCacheWidth) + " +height " + std::to_string(kCacheWidth));
    }

    NoDisplay m_noDisplay;
    TempFolder m_folder;
    std::string m_output;
};

TEST_F(PlayerParticleCacheEmitterPeerGpuTest, CachedParticlesStandWhereTheCachePutsThem)
{
    const std::string png = Play("cache", WhiteParticleCache(48, 3));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_EQ(m_output.find("ERROR"), std::string::npos) << m_output;
    const auto lit = CoveredPixels(png);
    ASSERT_FALSE(lit.empty()) << m_output;
    std::set<int> columns, rows;
    for (const auto& [x, y] : lit) {
        columns.insert(x);
        rows.insert(y);
    }
    EXPECT_EQ(columns.size(), 1u) << "every particle at the frame's cached x";
    EXPECT_EQ(rows.size(), 4u) << m_output;
    for (int y : rows) {
        bool near = false;
        for (int k = 0; k < 4; ++k)
            near = near || std::fabs(float(y) + 0.5f - (1.0f - float(k) * kCacheZoom / kCacheDepth) * 0.5f * float(kCacheHeight)) < 1.0f;
        EXPECT_TRUE(near) << "row " << y;
    }
    // The cached x lies between frame 0 and frame 2.
    const float x = float(*columns.begin()) + 0.5f;
    const float aspect = float(kCacheWidth) / float(kCacheHeight);
    const float right = (2.0f * kCacheZoom / (kCacheDepth * aspect) + 1.0f) * 0.5f * float(kCacheWidth);
    EXPECT_GE(x, 0.5f * float(kCacheWidth) - 1.0f);
    EXPECT_LE(x, right + 1.0f);
}

TEST_F(PlayerParticleCacheEmitterPeerGpuTest, ACacheRecordedAtThirtyFramesASecondPlaysFrame30AtOneSecond)
{
    // Played from 0.9 s on: in its first frames playback stands near 1 s,
    // cache frame 30 (read at 60 a second it would be frame 60, out of view).
    const std::string document =
        Replace(ReadPlayerData("particle-cache-emitter.script"),
                "<PRP name=\"Max Particle Count\" propertyType=\"1\" numChannels=\"1\" value=\"64\"/>",
                "<PRP name=\"Max Particle Count\" propertyType=\"1\" numChannels=\"1\" value=\"64\"/>\n"
                "<PRP name=\"Playback Time Offset\" propertyType=\"1\" numChannels=\"1\" value=\"0.9\"/>");
    ASSERT_NE(document.find("Playback Time Offset"), std::string::npos);
    const std::string png = Play("thirty", CentredAroundFrame30Cache(48, 64), document);
    ASSERT_FALSE(png.empty()) << m_output;
    const auto lit = CoveredPixels(png);
    ASSERT_FALSE(lit.empty()) << "the cached column is out of view\n" << m_output;
    for (const auto& [x, y] : lit)
        EXPECT_LE(std::fabs(float(x) + 0.5f - 0.5f * float(kCacheWidth)), 1.5f) << x << "," << y;
}

TEST_F(PlayerParticleCacheEmitterPeerGpuTest, ATruncatedCacheIsReportedAndPlaysNothing)
{
    const std::string whole = PlayableParticleCache(48, 3);
    const std::string png = Play("truncated", whole.substr(0, 100));
    ASSERT_FALSE(png.empty()) << m_output;
    EXPECT_NE(m_output.find("particle cache"), std::string::npos) << m_output;
    EXPECT_TRUE(CoveredPixels(png).empty()) << m_output;
}

} // namespace
