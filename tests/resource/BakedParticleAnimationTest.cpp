// Baked particle animations (".pba"): save, load and save again, damaged
// files refused, and thinning that keeps ranges, colours and frames.

#include "resource/BakedParticleAnimation.h"

#include "core/system/Stream.h"

#include "StreamBytes.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace TessTest;
using Tessarine::TessarineResource::BakedParticleAnimation;

// Particles with one key per frame: a straight flight, a curve, a single
// key and none.
BakedParticleAnimation Baked(int frames)
{
    // Each call to add opens a range at the current end of m_keys and then appends its keys, so
    // the ranges are contiguous and in particle order. Baked(60) gives first keys 0, 60, 120 and
    // 121 with counts 60, 60, 1 and 0; the empty particle's range starts at the end of the keys.
    BakedParticleAnimation anim;
    auto add = [&](int count, auto position) {
        anim.m_particles.push_back({int32_t(anim.m_keys.size()), count});
        for (int j = 0; j < count; ++j) {
            BakedParticleAnimation::Key key{};
            position(j, key.m_position);
            // The low byte of the colour repeats the frame number, which lets a test recognise a
            // key after thinning has moved it. This holds for frame counts up to 256; the largest
            // used here is 60.
            key.m_colour = 0xFF000000u | uint32_t(j);
            anim.m_keys.push_back(key);
            anim.m_keyFrames.push_back(int16_t(j));
        }
    };
    add(frames, [](int j, float* p) {
        p[0] = 0.1f * j;
        p[1] = 1.0f;
        p[2] = 0.0f;
    });
    add(frames, [](int j, float* p) {
        p[0] = std::sin(j * 0.2f);
        p[1] = std::cos(j * 0.2f);
        p[2] = 0.01f * j * j;
    });
    add(1, [](int, float* p) { p[0] = p[1] = p[2] = 5.0f; });
    add(0, [](int, float*) {});
    return anim;
}

TEST(BakedParticleAnimationTest, ThinningKeepsRangesColoursAndFrames)
{
    for (int32_t rate : {30, 25}) {
        SCOPED_TRACE(rate);
        BakedParticleAnimation anim = Baked(60);
        anim.m_frameRate = rate;
        // Thin works in place, so the untouched copy is the reference for both counts and
        // positions.
        const BakedParticleAnimation before = anim;
        anim.Thin(0.05f);
        ASSERT_EQ(anim.m_particles.size(), before.m_particles.size());
        EXPECT_EQ(anim.m_keyFrames.size(), anim.m_keys.size());
        int32_t next = 0;
        for (size_t p = 0; p < anim.m_particles.size(); ++p) {
            SCOPED_TRACE(p);
            const auto& now = anim.m_particles[p];
            // next is the sum of the counts seen so far, so a gap or an overlap between two ranges
            // shows up at the particle where it starts.
            EXPECT_EQ(now.m_firstKey, next); // contiguous, in particle order
            EXPECT_LE(now.m_numKeys, before.m_particles[p].m_numKeys);
            next += now.m_numKeys;
            for (int32_t k = 0; k < now.m_numKeys; ++k) {
                // Each kept key keeps its own colour, whose low byte is its
                // original frame: the stored frame names the same one.
                const auto& key = anim.m_keys[size_t(now.m_firstKey + k)];
                const int frame = anim.m_keyFrames[size_t(now.m_firstKey + k)];
                EXPECT_EQ(key.m_colour & 0xFF, uint32_t(frame));
                // In the unthinned copy a particle's key index equals its frame, because Baked
                // writes one key per frame: frame 10 of particle 1 is key 60 + 10 = 70.
                const auto& original = before.m_keys[size_t(before.m_particles[p].m_firstKey + frame)];
                // The three floats are compared bit for bit: thinning has to select existing keys
                // and may not recompute or blend positions.
                EXPECT_EQ(0, std::memcmp(key.m_position, original.m_position, 12));
            }
        }
        EXPECT_EQ(next, int32_t(anim.m_keys.size()));
        EXPECT_LT(anim.m_particles[0].m_numKeys, 60); // the straight flight thins most
        EXPECT_LE(anim.m_particles[0].m_numKeys, anim.m_particles[1].m_numKeys);
        EXPECT_EQ(anim.m_particles[2].m_numKeys, 1);
    }
}

TEST(BakedParticleAnimationTest, SaveLoadSaveGivesIdenticalBytes)
{
    BakedParticleAnimation anim = Baked(20);
    anim.Thin(0.05f);
    const std::string first = SavedBytes(anim);
    // The size follows from the layout: a header of four 32-bit words, two 32-bit integers per
    // particle, and per key 12 bytes of position, 4 of colour and 2 of frame number, which makes
    // 18.
    ASSERT_EQ(first.size(), 16 + anim.m_particles.size() * 8 + anim.m_keys.size() * 18);
    BakedParticleAnimation back;
    ASSERT_TRUE(LoadBytes(back, first, &BakedParticleAnimation::Load));
    EXPECT_EQ(back.m_frameRate, 30);
    EXPECT_EQ(SavedBytes(back), first);
}

TEST(BakedParticleAnimationTest, DamagedFilesAreRefused)
{
    // Three frames give 4 particles and 3 + 3 + 1 = 7 keys, so the good file has 16 + 32 + 126 =
    // 174 bytes and the truncated case 173.
    BakedParticleAnimation anim = Baked(3);
    const std::string good = SavedBytes(anim);
    // The words are version, particle count, key count and frame rate, then first key and key
    // count per particle. The huge key count times 18 does not fit 32 bits, where it would wrap to
    // -18. The range cases carry room for one 18-byte key so that the size check passes; first key
    // -1 with count 1 ends at 0, inside the file, so the start needs a check of its own.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
            {"version 1", Words({1, 0, 0, 30}), "Bad baked particle animation version"},
            {"version 3", Words({3, 0, 0, 30}), "Bad baked particle animation version"},
            {"short header", Words({2, 0}), "shorter than its header"},
            {"negative particles", Words({2, -1, 0, 30}), "do not fit the file"},
            {"huge keys", Words({2, 1, 0x7FFFFFFF, 30, 0, 1}, 18), "do not fit the file"},
            {"truncated", good.substr(0, good.size() - 1), "do not fit the file"},
            {"range past the keys", Words({2, 1, 1, 30, 0, 2}, 18), "outside the file"},
            {"negative first key", Words({2, 1, 1, 30, -1, 1}, 18), "outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case keeps a message logged by an earlier case from satisfying this
        // one.
        LogCapture log;
        // The target already holds 2 + 2 + 1 = 5 keys, so a loader that clears or resizes before
        // it has validated the file is caught.
        BakedParticleAnimation loaded = Baked(2);
        EXPECT_FALSE(LoadBytes(loaded, c.bytes, &BakedParticleAnimation::Load));
        EXPECT_TRUE(log.Contains(c.message));
        EXPECT_EQ(loaded.m_keys.size(), 2u * 2 + 1); // what was there stays
    }
}

} // namespace
