// RealFlow particle tracks: frames into one track per id, compaction and
// thinning, evaluation, and the ".rfa" cache file with hostile variants.

#include "resource/RealflowData.h"
#include "resource/RealflowFrame.h"

#include "core/system/Stream.h"

#include "StreamBytes.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace TessTest;
using namespace Tessarine::TessarineResource;

// A frame of particles given as (id, x) pairs; y and z are 0.
RealflowFrame Frame(const std::vector<std::pair<int32_t, float>>& particles)
{
    RealflowFrame frame;
    frame.m_numParticles = int32_t(particles.size());
    // The trailing parentheses zero the new array. The loop sets only the id and x, so without
    // them y and z would be left unset.
    frame.m_particles.reset(new RealflowParticle[particles.size()]());
    for (size_t i = 0; i < particles.size(); ++i) {
        frame.m_particles[i].m_id = particles[i].first;
        frame.m_particles[i].m_position[0] = particles[i].second;
    }
    return frame;
}

// A track's index is the order in which its id first appeared, not the id itself: 5, 6, then 2 get
// tracks 0, 1 and 2. The lookup table leads from id to track and holds -1 for ids without one.
TEST(RealflowDataTest, TracksFollowIdsAcrossFrames)
{
    RealflowData data;
    data.Init(Frame({{5, 1.0f}, {6, 2.0f}}), 3);
    EXPECT_EQ(data.GetNumTracks(), 2);
    ASSERT_EQ(data.m_idToIndexLookupTable.size(), 7u);
    for (int id = 0; id < 5; ++id) EXPECT_EQ(data.m_idToIndexLookupTable[id], -1);
    EXPECT_EQ(data.m_idToIndexLookupTable[5], 0);
    EXPECT_EQ(data.m_idToIndexLookupTable[6], 1);

    // Id 2 fits the table made from the first frame, which reaches to id 6. Its new track takes
    // the next free index and still has a raw key for frame 0, invalid but with that frame's time.
    // Frames lie 0.04 apart.
    data.AddFrame(Frame({{6, 2.5f}, {2, 9.0f}}), 1); // 5 vanishes, 2 appears
    data.AddFrame(Frame({{5, 1.2f}, {6, 3.0f}, {2, 9.5f}}), 2);
    ASSERT_EQ(data.GetNumTracks(), 3);
    EXPECT_EQ(data.m_idToIndexLookupTable[2], 2);
    const RealflowTrack& late = data.m_tracks[2];
    EXPECT_EQ(late.m_rawKeys[0].m_valid, 0);
    EXPECT_FLOAT_EQ(late.m_rawKeys[0].m_time, 0.0f);
    EXPECT_EQ(late.m_rawKeys[1].m_valid, 1);
    EXPECT_FLOAT_EQ(late.m_rawKeys[2].m_time, 0.08f);
    EXPECT_EQ(data.m_tracks[0].m_rawKeys[1].m_valid, 0);

    data.Compact();
    // Track of id 5: frames 0 and 2 only, so the gap is bridged.
    ASSERT_EQ(data.m_tracks[0].m_numKeys, 2);
    EXPECT_EQ(data.m_tracks[0].m_keys[1].m_position[0], 1.2f);
    // Time 0.04 is halfway between the remaining keys at 0 and 0.08, so x is 1.0 + 0.5 * (1.2 -
    // 1.0) = 1.1.
    EXPECT_FLOAT_EQ(RealflowData::Evaluate(data.m_tracks[0].m_keys, 2, 0.04f).x, 1.1f);
    EXPECT_EQ(data.m_tracks[1].m_numKeys, 3);
    EXPECT_EQ(data.m_tracks[2].m_numKeys, 2);
    EXPECT_FLOAT_EQ(data.m_latestKeyTime, 0.08f);
}

TEST(RealflowDataTest, BadIdsAndFrameIndicesAreContained)
{
    LogCapture log;
    RealflowData data;
    // Both bad ids are left out when the table is sized: it has 3 + 1 = 4 entries. Counting
    // 0x7FFFFFFF would ask for 2^31 entries, and the + 1 would overflow a signed 32-bit id.
    data.Init(Frame({{-4, 1.0f}, {0x7FFFFFFF, 2.0f}, {3, 3.0f}}), 2);
    EXPECT_EQ(data.GetNumTracks(), 1);
    EXPECT_EQ(data.m_idToIndexLookupTable.size(), 4u);
    EXPECT_TRUE(log.Contains("2 particles with ids outside"));

    // Out of range: logged and stored as frame 0.
    data.AddFrame(Frame({{3, 7.0f}}), 2);
    // Both calls fall back on frame 0, so the later one, 8.0, replaces 7.0 there and raw key 1
    // stays invalid. Index 2 is the first past the end of two frames; -1 is reported with the same
    // condition text.
    data.AddFrame(Frame({{3, 8.0f}}), -1);
    EXPECT_EQ(log.Count(2), 2u);
    EXPECT_EQ(log.Records().back().condition, "frame < m_numFrames");
    EXPECT_EQ(data.m_tracks[0].m_rawKeys[0].m_position[0], 8.0f);
    EXPECT_EQ(data.m_tracks[0].m_rawKeys[1].m_valid, 0);
}

TEST(RealflowDataTest, EvaluationIsLinearAtTheEndsAndCatmullRomBetween)
{
    const RealflowKey keys[4] = {
            {{0, 0, 0}, 0.0f, 1}, {{1, 0, 0}, 0.04f, 1}, {{4, 0, 0}, 0.08f, 1}, {{5, 2, 0}, 0.12f, 1}};
    // Times before the first key and after the last hold the end keys' x, 0 and 5. Time 0.02 is
    // halfway from x 0 to 1, time 0.1 halfway from 4 to 5.
    struct Case {
        float time;
        float x;
    } cases[] = {
            {-1.0f, 0.0f},
            {0.02f, 0.5f}, // first segment: linear
            // inner segment at u = 0.5: Catmull-Rom through 0, 1, 4, 5
            {0.06f, 0.0f * -0.0625f + 1.0f * 0.5625f + 4.0f * 0.5625f + 5.0f * -0.0625f},
            {0.1f, 4.5f}, // last segment: linear
            {0.2f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(RealflowData::Evaluate(keys, 4, c.time).x, c.x, 1e-5f);
    }
    // The answer is the index of the key that starts the segment: 0.05 lies between key 1 at 0.04
    // and key 2 at 0.08. A time before the first key gives 0, not -1.
    EXPECT_EQ(RealflowData::FindKey(keys, 0.05f, 3), 1);
    EXPECT_EQ(RealflowData::FindKey(keys, -0.05f, 3), 0);
    EXPECT_EQ(RealflowData::Evaluate(keys, 0, 0.05f).x, 0.0f);
}

TEST(RealflowDataTest, OptimiseThinsSmoothTracks)
{
    const int frames = 50;
    RealflowData data;
    for (int f = 0; f < frames; ++f) {
        // Id 1 moves along a gentle curve; id 2 exists in the first half only.
        std::vector<std::pair<int32_t, float>> particles = {{1, std::sin(f * 0.05f) * 10.0f}};
        if (f < frames / 2) particles.push_back({2, float(f)});
        if (f == 0) data.Init(Frame(particles), frames);
        else data.AddFrame(Frame(particles), f);
    }
    data.Optimise();
    ASSERT_EQ(data.GetNumTracks(), 2);
    const RealflowTrack& a = data.m_tracks[0];
    const RealflowTrack& b = data.m_tracks[1];
    EXPECT_LT(a.m_numKeys, frames);
    EXPECT_LT(b.m_numKeys, frames / 2);
    EXPECT_EQ(b.m_keys, a.m_keys + a.m_numKeys); // back to back
    for (int k = 1; k < a.m_numKeys; ++k) EXPECT_LT(a.m_keys[k - 1].m_time, a.m_keys[k].m_time);
    // The optimiser checks each removal against its tolerance (0.2); later
    // removals may add to earlier ones, so allow a little more.
    for (int f = 0; f < frames; ++f)
        EXPECT_NEAR(RealflowData::Evaluate(a.m_keys, a.m_numKeys, f * 0.04f).x, std::sin(f * 0.05f) * 10.0f, 0.4f);
    // Id 2 ends at 24 * 0.04 = 0.96, so the latest time, 49 * 0.04 = 1.96, comes from id 1's last
    // key, which thinning must keep.
    EXPECT_FLOAT_EQ(data.m_latestKeyTime, (frames - 1) * 0.04f);
}

TEST(RealflowDataTest, CacheRoundTripsAndRefusesDamagedFiles)
{
    RealflowData data;
    data.Init(Frame({{0, 1.0f}, {1, 2.0f}}), 3);
    data.AddFrame(Frame({{1, 2.5f}}), 1);
    data.AddFrame(Frame({{0, 1.5f}, {1, 3.0f}}), 2);
    data.Compact();
    TempFolder folder;
    ASSERT_TRUE(data.SaveCache(folder.Engine("tracks.rfa")));
    const std::string bytes = folder.Read("tracks.rfa");
    // Four header words (magic, version, track count, frame count), a 4-byte key count per track
    // and 20 bytes a key: 16 + 8 + 100 = 124. Id 0 is missing in frame 1, so compaction leaves it
    // two keys, and id 1 three.
    ASSERT_EQ(bytes.size(), 16u + 2 * 4 + (2 + 3) * 20u);

    RealflowData back;
    ASSERT_TRUE(LoadBytes(back, bytes, &RealflowData::LoadCache));
    EXPECT_EQ(back.m_numFrames, 3);
    ASSERT_EQ(back.GetNumTracks(), 2);
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(back.m_tracks[t].m_numKeys, data.m_tracks[t].m_numKeys);
        EXPECT_EQ(0, std::memcmp(back.m_tracks[t].m_keys, data.m_tracks[t].m_keys,
                                 size_t(data.m_tracks[t].m_numKeys) * sizeof(RealflowKey)));
    }
    // The file's size leaves no room for this time, so the load has to work it out from the keys.
    EXPECT_FLOAT_EQ(back.m_latestKeyTime, 0.08f);

    // A wrong magic, version or header length is refused without a message, while a bad count or
    // cut keys are logged. 0x10000000 keys of 20 bytes would come to more bytes than 32 bits can
    // hold.
    struct Case {
        const char* name;
        std::string bytes;
        bool logged;
    } cases[] = {
            {"wrong magic", Words({987934, 1, 0, 0}), false},
            {"wrong version", Words({987933, 2, 0, 0}), false},
            {"short header", bytes.substr(0, 10), false},
            {"negative track count", Words({987933, 1, -1, 3}), true},
            {"huge track count", Words({987933, 1, 0x7FFFFFFF, 3, 0}), true},
            {"negative key count", Words({987933, 1, 1, 3, -2}), true},
            {"huge key count", Words({987933, 1, 1, 3, 0x10000000}), true},
            {"truncated keys", bytes.substr(0, bytes.size() - 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(LoadBytes(back, c.bytes, &RealflowData::LoadCache));
        EXPECT_EQ(log.Count(1) > 0, c.logged);
        EXPECT_EQ(back.GetNumTracks(), 2); // what was loaded stays
    }
}

} // namespace
