// The point-cache node: which frames it blends at a time (plain and
// looping playback, offsets, loop starts, chunk animations, frames that
// share a time), the playback track it derives from the speed, the
// falloff space and what a copy takes along.

#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/Ref.h"
#include "resource/MDDFile.h"
#include "resource/MDDNode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using Tessarine::Core::Keyframe;
using Tessarine::Core::KeyframeKey;
using Tessarine::Core::Ref;
using Tessarine::TessarineResource::MDDChunkAnimation;
using Tessarine::TessarineResource::MDDFile;
using Tessarine::TessarineResource::MDDNode;

// A cache of frames at the given times (positions are not read here).
Ref<MDDFile> CacheAt(const std::vector<float>& times)
{
    // The cache is held through a Ref while the node is given the address of a plain MDDFile
    // pointer, so a test keeps both in scope for as long as it asks the node for frames.
    Ref<MDDFile> cache(new MDDFile());
    cache->m_numFrames = int32_t(times.size());
    cache->m_numPoints = 1;
    for (float t : times) cache->m_frames.push_back({t, nullptr});
    return cache;
}

std::vector<float> Steps(int32_t count, float step)
{
    std::vector<float> times;
    for (int32_t i = 0; i < count; ++i) times.push_back(float(i) * step);
    return times;
}

// "Playback Time" keyed to the given value at every time.
void HoldPlaybackTime(MDDNode& node, float seconds)
{
    // With no track the envelope evaluates to its default at any time. The default is set rather
    // than the current value because the cache path evaluates the envelope, which would replace a
    // value given by SetValue.
    node.m_playbackTime.SetTrack(nullptr, 0);
    node.m_playbackTime.SetDefaultValue(seconds);
}

TEST(MDDNodeTest, FramesToBlendFollowTheCacheTimes)
{
    const Ref<MDDFile> cache = CacheAt(Steps(10, 0.04f));
    MDDFile* slot = cache.Get();
    struct Case {
        const char* what;
        float playback, offset, loopStart;
        int32_t loop;
        bool ok;
        int32_t a, b;
        float fraction;
    };
    // The frames lie 0.04 s apart and end at 0.36 s. Time 0.1 is 2.5 spacings, so frames 2 and 3
    // at 0.5; an offset of 2 adds 2/25 = 0.08 s to 0.02 for the same result. Looping, 0.5 - 0.36 =
    // 0.14 s gives 3.5 spacings. With loop start 5 (0.2 s) the loop is 0.16 s long, so 0.42
    // becomes 0.26 s, or 6.5 spacings.
    const Case cases[] = {
        {"between two frames", 0.1f, 0, 0, 0, true, 2, 3, 0.5f},
        {"on a frame", 0.08f, 0, 0, 0, true, 2, 3, 0.0f},
        {"past the end holds the last", 3.0f, 0, 0, 0, true, 8, 9, 1.0f},
        {"offset in frames of 1/25 s", 0.02f, 2, 0, 0, true, 2, 3, 0.5f},
        {"before the start without a loop", -0.01f, 0, 0, 0, false, 0, 0, 0.0f},
        {"offset before the start", 0.0f, -1, 0, 0, false, 0, 0, 0.0f},
        {"looping wraps at the last frame", 0.5f, 0, 0, 1, true, 3, 4, 0.5f},
        {"looping restarts at the loop start", 0.42f, 0, 5, 1, true, 6, 7, 0.5f},
        {"the wrap lies one frame after the last", 0.35f, 0, 0, 1, true, 8, 9, 0.75f},
        {"negative time while looping falls to the last", -0.5f, 0, 0, 1, true, 9, 9, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MDDNode node;
        node.SetMDDFile(&slot);
        HoldPlaybackTime(node, c.playback);
        node.m_playbackOffset.SetValue(c.offset);
        node.m_loopStart.SetValue(c.loopStart);
        node.m_loopMode = c.loop;
        MDDNode::FrameBlend blend;
        // The refused rows go on to the checks below too: a false result has to leave the blend at
        // frames 0 and 0 with fraction 0.
        ASSERT_EQ(node.GetFrameBlend(0.0f, blend), c.ok);
        EXPECT_EQ(blend.m_frameA, c.a);
        EXPECT_EQ(blend.m_frameB, c.b);
        EXPECT_NEAR(blend.m_fraction, c.fraction, 1e-4f);
    }

    // At the last frame's time a looping cache blends towards the first.
    const Ref<MDDFile> halves = CacheAt({0.0f, 0.5f, 1.0f});
    // 0, 0.5 and 1 are exact floats, so the playback time equals the last frame's time and the
    // fraction needs no tolerance. Landing on the last frame does not wrap to the start: frame 2
    // shows in full.
    MDDFile* halvesSlot = halves.Get();
    MDDNode node;
    node.SetMDDFile(&halvesSlot);
    node.m_loopMode = 1;
    HoldPlaybackTime(node, 1.0f);
    MDDNode::FrameBlend blend;
    ASSERT_TRUE(node.GetFrameBlend(0.0f, blend));
    EXPECT_EQ(blend.m_frameA, 2);
    EXPECT_EQ(blend.m_frameB, 0);
    EXPECT_EQ(blend.m_fraction, 0.0f);
}

// One node is reused from step to step, so a cache, loop mode or playback time stays in force
// until a later step replaces it.
TEST(MDDNodeTest, DegenerateCachesGiveSafeAnswers)
{
    MDDNode node;
    MDDNode::FrameBlend blend;
    EXPECT_FALSE(node.GetFrameBlend(0.0f, blend)) << "no handle";

    // The handle itself is valid here; it is the pointer it leads to that is null, a different
    // case from having no handle.
    MDDFile* empty = nullptr;
    node.SetMDDFile(&empty);
    EXPECT_FALSE(node.GetFrameBlend(0.0f, blend)) << "a slot whose cache was released";

    const Ref<MDDFile> none = CacheAt({});
    MDDFile* noneSlot = none.Get();
    node.SetMDDFile(&noneSlot);
    EXPECT_FALSE(node.GetFrameBlend(0.0f, blend));

    const Ref<MDDFile> one = CacheAt({0.5f});
    MDDFile* oneSlot = one.Get();
    node.SetMDDFile(&oneSlot);
    HoldPlaybackTime(node, 7.0f);
    ASSERT_TRUE(node.GetFrameBlend(0.0f, blend));
    EXPECT_EQ(blend.m_frameA, 0);
    EXPECT_EQ(blend.m_frameB, 0);

    // Frames that share a time (or fall) would divide by a zero spacing:
    // the later frame shows.
    for (int32_t loop : {0, 1}) {
        const Ref<MDDFile> same = CacheAt({0.0f, 0.5f, 0.5f});
        MDDFile* sameSlot = same.Get();
        node.SetMDDFile(&sameSlot);
        node.m_loopMode = loop;
        HoldPlaybackTime(node, 0.5f);
        ASSERT_TRUE(node.GetFrameBlend(0.0f, blend));
        EXPECT_TRUE(std::isfinite(blend.m_fraction));
        EXPECT_GE(blend.m_fraction, 0.0f);
        EXPECT_LE(blend.m_fraction, 1.0f);
    }

    // A count above the frame list is not trusted.
    const Ref<MDDFile> lying = CacheAt({0.0f, 1.0f});
    // Two frames, but a count of 1000: holding the last frame at time 50 has to stop at index 1,
    // the end of the list, and not at 999.
    lying->m_numFrames = 1000;
    MDDFile* lyingSlot = lying.Get();
    node.SetMDDFile(&lyingSlot);
    node.m_loopMode = 0;
    HoldPlaybackTime(node, 50.0f);
    ASSERT_TRUE(node.GetFrameBlend(0.0f, blend));
    EXPECT_EQ(blend.m_frameB, 1);

    // A far time while looping wraps in one step instead of spinning.
    node.m_loopMode = 1;
    // The loop is 1 s long, and 1e30f - 1 is 1e30f again in float, so taking off one length at a
    // time would never end.
    HoldPlaybackTime(node, 1e30f);
    ASSERT_TRUE(node.GetFrameBlend(0.0f, blend));
    EXPECT_LT(blend.m_frameA, 2);
}

TEST(MDDNodeTest, ChunkAnimationsPlayWithoutLooping)
{
    Ref<MDDChunkAnimation> chunks(new MDDChunkAnimation());
    chunks->m_numFrames = 4;
    chunks->m_frameTimes = {0.0f, 1.0f, 2.0f, 3.0f};
    MDDChunkAnimation* slot = chunks.Get();
    const Ref<MDDFile> cache = CacheAt(Steps(4, 1.0f));
    MDDFile* cacheSlot = cache.Get();

    MDDNode node;
    node.SetMDDFile(&cacheSlot);
    node.SetChunkAnimation(&slot);
    EXPECT_EQ(node.GetMDDFile(), nullptr) << "one kind of data at a time";
    EXPECT_EQ(node.GetChunkAnimation(), chunks.Get());
    node.m_loopMode = 1; // not used on this path
    MDDNode::FrameBlend blend;
    // The chunk path reads the last evaluated playback time.
    node.m_playbackTime.SetValue(1.25f);
    // The time argument of 99 has no effect: 1.25 was put in with SetValue and lies a quarter of
    // the way from frame 1 to frame 2.
    ASSERT_TRUE(node.GetFrameBlend(99.0f, blend));
    EXPECT_EQ(blend.m_frameA, 1);
    EXPECT_EQ(blend.m_frameB, 2);
    EXPECT_NEAR(blend.m_fraction, 0.25f, 1e-5f);
    node.m_playbackTime.SetValue(9.0f);
    ASSERT_TRUE(node.GetFrameBlend(0.0f, blend));
    EXPECT_EQ(blend.m_frameA, 2);
    EXPECT_EQ(blend.m_frameB, 3);
    EXPECT_FLOAT_EQ(blend.m_fraction, 1.0f);
    node.m_playbackTime.SetValue(-1.0f);
    // A negative time is refused even with the loop mode set, whereas a looping cache falls to its
    // last frame.
    EXPECT_FALSE(node.GetFrameBlend(0.0f, blend));
}

// A speed track of (time, value, shape) keys.
Keyframe* SpeedTrack(std::initializer_list<std::array<float, 3>> keys)
{
    auto* track = new Keyframe();
    track->SetNumChannels(1, false);
    for (const auto& k : keys) {
        KeyframeKey* key = track->CreateKey();
        key->SetTime(k[0]);
        key->m_values[0] = k[1];
        // The shape travels as a float so that one array holds the whole key; small whole numbers
        // survive the cast. The tests below use 3 for linear and 4 for stepped.
        key->m_interpolation = int32_t(k[2]);
        track->AddKey(key, false);
    }
    track->SortKeys();
    return track;
}

std::vector<float> KeyTimes(const Keyframe& track)
{
    std::vector<float> times;
    for (uint32_t i = 0; i < track.GetNumKeys(); ++i) times.push_back(track.GetKey(i)->GetFTime());
    return times;
}

TEST(MDDNodeTest, PlaybackTimeIsTheIntegralOfTheSpeed)
{
    {
        SCOPED_TRACE("constant speed without keys");
        MDDNode node;
        node.m_playbackSpeed.SetDefaultValue(2.0f);
        node.BuildPlaybackTimeTrack();
        ASSERT_NE(node.m_playbackTime.GetTrack(), nullptr);
        EXPECT_EQ(KeyTimes(*node.m_playbackTime.GetTrack()), (std::vector<float>{0.0f, 1000.0f}));
        node.m_playbackTime.Evaluate(3.0f);
        EXPECT_NEAR(node.m_playbackTime.GetValue(), 6.0f, 1e-3f);
    }
    {
        SCOPED_TRACE("keys at 0 (1) and 1 (3), linear");
        MDDNode node;
        node.m_playbackSpeed.SetTrack(SpeedTrack({{0.0f, 1.0f, 3.0f}, {1.0f, 3.0f, 3.0f}}), 0);
        node.BuildPlaybackTimeTrack();
        // Between the speed keys a key falls every 0.05 s, so index 20 is the last speed key and
        // 21 starts the tail. The tail covers 10 s in steps of 0.04: 250 steps, less the one that
        // would land on 11, leaves 249.
        const std::vector<float> times = KeyTimes(*node.m_playbackTime.GetTrack());
        // 0, 0.05 ... 0.95, 1, 1.04 ... below 11, 1000.
        ASSERT_EQ(times.size(), 1u + 19u + 1u + 249u + 1u);
        EXPECT_NEAR(times[1], 0.05f, 1e-5f);
        EXPECT_NEAR(times[20], 1.0f, 1e-5f);
        EXPECT_NEAR(times[21], 1.04f, 1e-5f);
        EXPECT_LT(times[times.size() - 2], 11.0f);
        EXPECT_EQ(times.back(), 1000.0f);
        // Each step adds (step x the speed at the previous key): the sum of
        // a rising speed falls just short of the exact integral 2.
        node.m_playbackTime.Evaluate(1.0f);
        // The speed at step k is 1 + 2 x 0.05k, so the twenty steps add up to 1.95; one more
        // second at 3 gives 4.95.
        double expected = 0.0;
        for (int32_t k = 0; k < 20; ++k) expected += 0.05 * (1.0 + 2.0 * (k * 0.05));
        EXPECT_NEAR(node.m_playbackTime.GetValue(), expected, 1e-3);
        // After the last key the speed holds at 3.
        node.m_playbackTime.Evaluate(2.0f);
        EXPECT_NEAR(node.m_playbackTime.GetValue(), expected + 3.0, 1e-3);
    }
    {
        SCOPED_TRACE("a stepped last key adds no tail");
        MDDNode node;
        // A stepped speed holds until the next key, so the stretch between 0 and 2 needs no 0.05 s
        // keys either.
        node.m_playbackSpeed.SetTrack(SpeedTrack({{0.0f, 1.0f, 4.0f}, {2.0f, 1.0f, 4.0f}}), 0);
        node.BuildPlaybackTimeTrack();
        EXPECT_EQ(KeyTimes(*node.m_playbackTime.GetTrack()), (std::vector<float>{0.0f, 2.0f, 1000.0f}));
    }
    {
        SCOPED_TRACE("a speed track read in hundredths, as documents bind it");
        MDDNode node;
        // Without a track the 0.5 is the speed as it stands and the 100 does not apply to it: 4 x
        // 0.5 = 2.
        node.m_playbackSpeed.SetTrackRef(nullptr, 0.5f, 0, 100.0f, 0.0f);
        node.BuildPlaybackTimeTrack();
        node.m_playbackTime.Evaluate(4.0f);
        EXPECT_NEAR(node.m_playbackTime.GetValue(), 2.0f, 1e-3f);
    }
}

TEST(MDDNodeTest, FalloffSpaceAndCopies)
{
    MDDNode node;
    node.m_falloff.SetValue(4.0f);
    // The mode is still 0, so the radius of 4 plays no part: the matrix sends every point to the
    // origin, where the falloff centre lies when the mode is on.
    const Tessarine::Core::Matrix44 off = node.GetFalloffMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(off.m[r][c], r == 3 && c == 3 ? 1.0f : 0.0f);

    node.m_falloffMode = 1;
    node.m_worldMatrix.SetTranslation(1.0f, 2.0f, 3.0f);
    const Tessarine::Core::Matrix44 on = node.GetFalloffMatrix();
    // The falloff centre maps to the origin, one radius away to 1.
    EXPECT_NEAR(on.m[0][0], 0.25f, 1e-6f);
    // Points are row vectors with the translation in row 3. Radius 4 scales by 0.25, so the shift
    // is -0.25 in x and -0.75 in z: 1 x 0.25 - 0.25 = 0 and 7 x 0.25 - 0.75 = 1.
    EXPECT_NEAR(1.0f * on.m[0][0] + on.m[3][0], 0.0f, 1e-6f);
    EXPECT_NEAR(7.0f * on.m[2][2] + on.m[3][2], 1.0f, 1e-6f);

    const Ref<MDDFile> cache = CacheAt({0.0f, 1.0f});
    MDDFile* slot = cache.Get();
    node.SetMDDFile(&slot);
    node.m_playbackSpeed.SetTrack(SpeedTrack({{0.0f, 1.0f, 3.0f}, {1.0f, 2.0f, 3.0f}}), 0);
    node.m_loopMode = 1;
    // Declared after the node, so it is destroyed first; it borrows the node's speed track and
    // must not outlive it.
    MDDNode copy;
    node.CopyTo(&copy);
    EXPECT_EQ(copy.GetMDDFile(), cache.Get());
    EXPECT_EQ(copy.m_playbackSpeed.GetTrack(), node.m_playbackSpeed.GetTrack());
    EXPECT_FALSE(copy.m_playbackSpeed.OwnsTrack());
    EXPECT_EQ(copy.m_loopMode, 0) << "modes stay the copy's own";
    EXPECT_EQ(copy.m_falloffMode, 0);

    Ref<MDDChunkAnimation> chunks(new MDDChunkAnimation());
    MDDChunkAnimation* chunkSlot = chunks.Get();
    // The copy still holds the cache from the first CopyTo, so the second has to clear it as well
    // as hand over the chunks.
    node.SetChunkAnimation(&chunkSlot);
    node.CopyTo(&copy);
    EXPECT_EQ(copy.GetMDDFile(), nullptr);
    EXPECT_EQ(copy.GetChunkAnimation(), chunks.Get());
    EXPECT_EQ(node.GetTypeId(), 3u * 227u);
}

} // namespace
