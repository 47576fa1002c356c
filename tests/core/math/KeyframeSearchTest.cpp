// The segment a track evaluates is remembered between evaluations; values
// must be exactly what a fresh search gives. Random tracks of every
// interpolation kind and behaviour are evaluated at times in playback order,
// in random order, at and around key times, outside the keys, and compared
// bit for bit with the reference evaluation.

#include "core/math/Keyframe.h"
#include "support/KeyframeReference.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Tessarine::Core;
using KeyframeReference::ReferenceTrack;

namespace {

enum class SearchTimes { Whole, EvenlySpaced, WithEqualTimes, Fractional };

struct SearchTrackCase {
    int32_t kind; // -1: a random kind per key
    uint32_t numKeys;
    SearchTimes times;
    bool rotation;
};

std::unique_ptr<Keyframe> MakeSearchTrack(const SearchTrackCase& c, std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto track = std::make_unique<Keyframe>();
    const uint32_t channels = c.rotation ? 4u : 1u + rng() % 5u;
    track->SetNumChannels(channels, c.rotation);
    track->SetPreBehaviour(int32_t(rng() % 6));
    track->SetPostBehaviour(int32_t(rng() % 6));
    float time = float(int32_t(rng() % 200) - 100);
    for (uint32_t k = 0; k < c.numKeys; ++k) {
        KeyframeKey* key = track->CreateKey();
        key->SetTime(time);
        for (float& v : key->m_values)
            v = unit(rng) * 20.0f - 10.0f;
        if (c.rotation)
            key->m_values[3] = unit(rng) * 16.0f - 4.0f;
        key->m_interpolation = c.kind >= 0 ? c.kind : int32_t(rng() % 8);
        key->m_tension = unit(rng) - 0.5f;
        key->m_continuity = unit(rng) - 0.5f;
        key->m_bias = unit(rng) - 0.5f;
        key->m_inTangent[0] = unit(rng) * 4.0f - 2.0f;
        key->m_outTangent[0] = unit(rng) * 4.0f - 2.0f;
        key->m_inHandleTime = -unit(rng) * 30.0f;
        key->m_outHandleTime = unit(rng) * 30.0f;
        key->m_inHandleValue = unit(rng) * 4.0f - 2.0f;
        key->m_outHandleValue = unit(rng) * 4.0f - 2.0f;
        key->m_easeIn = rng() % 3 == 0 ? unit(rng) * 0.7f : 0.0f;
        key->m_easeOut = rng() % 3 == 0 ? unit(rng) * 0.7f : 0.0f;
        track->AddKey(key, false);
        switch (c.times) {
        case SearchTimes::Whole: time += float(1 + rng() % 90); break;
        case SearchTimes::EvenlySpaced: time += 25.0f; break;
        case SearchTimes::WithEqualTimes: time += rng() % 2 == 0 ? 0.0f : float(1 + rng() % 40); break;
        case SearchTimes::Fractional: time += 0.01f + unit(rng) * 30.0f; break;
        }
    }
    if (c.rotation)
        track->PrepareRotationKeys();
    else
        track->SortKeys();
    return track;
}

// Times to evaluate: forwards in small steps (playback), backwards, every
// key time and its float neighbours, random jumps, far outside the keys.
std::vector<float> SearchTimesFor(const Keyframe& track, std::mt19937& rng)
{
    const float first = float(track.GetFirstKeyTime());
    const float last = float(track.GetLastKeyTime());
    const float span = std::max(last - first, 1.0f);
    std::vector<float> times;
    for (float t = first - 0.6f * span; t < last + 0.6f * span; t += span / 97.0f)
        times.push_back(t);
    for (float t = last + 0.3f * span; t > first - 0.3f * span; t -= span / 61.0f)
        times.push_back(t);
    for (uint32_t i = 0; track.GetKey(i); ++i) {
        const float at = track.GetKey(i)->GetFTime();
        times.insert(times.end(), {std::nextafter(at, -INFINITY), at, std::nextafter(at, INFINITY), at + 0.5f});
    }
    std::uniform_real_distribution<float> anywhere(first - 3.0f * span, last + 3.0f * span);
    for (int i = 0; i < 200; ++i)
        times.push_back(anywhere(rng));
    times.insert(times.end(), {-1.0e9f, 1.0e9f, first, last, NAN});
    return times;
}

// Compares every channel bit for bit (NaN included).
void ExpectSameAsReference(Keyframe& track, const std::vector<float>& times, const std::string& what)
{
    ReferenceTrack reference(track);
    const uint32_t channels = track.GetNumChannels();
    for (float t : times) {
        const float* got = track.Evaluate(t);
        const float* want = reference.Evaluate(t);
        if (std::memcmp(got, want, channels * sizeof(float)) != 0) {
            ADD_FAILURE() << what << ": differs at time " << t << " (channel 0: " << got[0] << " against "
                          << want[0] << ")";
            return;
        }
        EXPECT_EQ(track.FindSegment(t), reference.FindSegment(t)) << what << " at time " << t;
    }
}

} // namespace

TEST(KeyframeSearchTest, RandomTracksEvaluateAsAFreshSearch)
{
    TessTest::LogCapture log; // the reference logs as the search does on bad tracks
    const SearchTrackCase cases[] = {
        {-1, 0, SearchTimes::Whole, false},           {-1, 1, SearchTimes::Whole, false},
        {-1, 2, SearchTimes::Whole, false},           {-1, 3, SearchTimes::WithEqualTimes, false},
        {-1, 6, SearchTimes::Whole, false},           {-1, 7, SearchTimes::WithEqualTimes, false},
        {-1, 8, SearchTimes::EvenlySpaced, false},    {-1, 12, SearchTimes::Whole, false},
        {-1, 20, SearchTimes::WithEqualTimes, false}, {-1, 40, SearchTimes::EvenlySpaced, false},
        {-1, 40, SearchTimes::Fractional, false},     {-1, 33, SearchTimes::Whole, false},
        {-1, 2, SearchTimes::Whole, true},            {kKeyframeLinear, 9, SearchTimes::Whole, true},
        {kKeyframeTCB, 9, SearchTimes::WithEqualTimes, true}, {kKeyframeTCB, 30, SearchTimes::Fractional, true},
    };
    std::mt19937 rng(81);
    for (const SearchTrackCase& c : cases)
        for (int32_t kind = 0; kind < 8; ++kind)
            for (int repeat = 0; repeat < 4; ++repeat) {
                SearchTrackCase one = c;
                if (!c.rotation)
                    one.kind = repeat == 0 ? -1 : kind;
                auto track = MakeSearchTrack(one, rng);
                const std::string what = "keys " + std::to_string(c.numKeys) + " times "
                                       + std::to_string(int(c.times)) + " kind " + std::to_string(one.kind)
                                       + (c.rotation ? " rotation" : "") + " repeat " + std::to_string(repeat);
                ExpectSameAsReference(*track, SearchTimesFor(*track, rng), what);
            }
}

// Tracks whose keys changed after indexing: appended without rebuilding the
// index, or moved in time by whoever holds the keys.
TEST(KeyframeSearchTest, KeysChangedAfterIndexing)
{
    TessTest::LogCapture log; // the reference logs as the search does on bad tracks
    std::mt19937 rng(7);
    for (uint32_t numKeys : {2u, 5u, 12u}) {
        auto track = MakeSearchTrack({kKeyframeLinear, numKeys, SearchTimes::Whole, false}, rng);
        const std::vector<float> times = SearchTimesFor(*track, rng);
        ExpectSameAsReference(*track, times, "indexed");

        // A key appended past the end, the index left as it was.
        KeyframeKey* added = track->CreateKey();
        added->SetTime(float(track->GetLastKeyTime() + 50));
        added->m_values[0] = 99.0f;
        track->AddKey(added, false);
        ExpectSameAsReference(*track, SearchTimesFor(*track, rng), "appended, " + std::to_string(numKeys));

        // Every key moved, as a loop's length is written into its keys; the
        // segment found before may now cover other times.
        track->UpdateKeyIndex();
        ExpectSameAsReference(*track, times, "reindexed, " + std::to_string(numKeys));
        track->Evaluate(float(track->GetFirstKeyTime()) + 1.0f);
        for (uint32_t i = 0; track->GetKey(i); ++i)
            track->GetKey(i)->SetTime(track->GetKey(i)->GetFTime() * 0.5f);
        ExpectSameAsReference(*track, SearchTimesFor(*track, rng), "moved, " + std::to_string(numKeys));

        // Moved out of order and indexed without sorting.
        for (uint32_t i = 0; track->GetKey(i); ++i)
            track->GetKey(i)->SetTime(i % 2 == 0 ? float(i) * 10.0f : float(i) * -7.0f);
        track->UpdateKeyIndex();
        ExpectSameAsReference(*track, SearchTimesFor(*track, rng), "out of order, " + std::to_string(numKeys));
    }
}

// Keys moved, relinked or rewritten through their own pointers once the
// track has found segments (and their neighbours); the next evaluation must
// see the change exactly as a fresh search does.
TEST(KeyframeSearchTest, KeysEditedThroughTheirPointers)
{
    TessTest::LogCapture log; // the reference logs as the search does on bad tracks
    using Edit = void (*)(Keyframe&);
    const struct {
        const char* what;
        Edit edit;
    } edits[] = {
        {"first key moved later", [](Keyframe& t) { t.GetKey(0)->SetTime(t.GetKey(0)->GetFTime() + 3.5f); }},
        {"last key moved before the first",
         [](Keyframe& t) { t.GetKey(t.GetNumKeys() - 1)->SetTime(float(t.GetFirstKeyTime() - 40)); }},
        {"a key moved past its neighbour",
         [](Keyframe& t) { t.GetKey(3)->SetTime(t.GetKey(4)->GetFTime() + 1.0f); }},
        {"a key relinked after another",
         [](Keyframe& t) {
             KeyframeKey* moved = t.GetKey(2);
             KeyframeKey* after = t.GetKey(5);
             moved->GetPrev()->SetNext(moved->GetNext());
             KeyframeKey* next = after->GetNext();
             after->SetNext(moved);
             moved->SetNext(next);
         }},
        {"a new key linked in, then moved",
         [](Keyframe& t) {
             KeyframeKey* added = t.CreateKey();
             added->SetTime(t.GetKey(1)->GetFTime() + 0.25f);
             added->m_values[0] = 7.0f;
             KeyframeKey* next = t.GetKey(2);
             t.GetKey(1)->SetNext(added);
             added->SetNext(next);
             t.Evaluate(added->GetFTime() + 0.1f); // the track takes the key in
             added->SetTime(next->GetFTime() - 0.5f);
         }},
        {"a new last key linked on, then moved",
         [](Keyframe& t) {
             KeyframeKey* last = t.GetKey(t.GetNumKeys() - 1);
             KeyframeKey* added = t.CreateKey();
             added->SetTime(last->GetFTime() + 10.0f);
             added->m_values[0] = -7.0f;
             last->SetNext(added);
             t.Evaluate(last->GetFTime() + 20.0f); // the track takes the key in
             added->SetTime(last->GetFTime() + 30.0f);
         }},
        {"values, tangents and handles rewritten",
         [](Keyframe& t) {
             for (uint32_t i = 1; i < 5; ++i) {
                 KeyframeKey* key = t.GetKey(i);
                 key->m_values[0] += 2.0f;
                 key->m_tension = 0.3f;
                 key->m_inTangent[0] = -1.0f;
                 key->m_outHandleValue = 0.75f;
                 key->m_interpolation = int32_t(i % 8);
             }
         }},
        {"behaviours past the known ones",
         [](Keyframe& t) {
             t.SetPreBehaviour(6);
             t.SetPostBehaviour(-1);
         }},
    };
    std::mt19937 rng(11);
    for (const auto& edit : edits)
        for (int32_t kind : {-1, int32_t(kKeyframeTCB), int32_t(kKeyframeHermite), int32_t(kKeyframeBezier),
                             int32_t(kKeyframeSmooth)}) {
            auto track = MakeSearchTrack({kind, 9, SearchTimes::Whole, false}, rng);
            const std::vector<float> times = SearchTimesFor(*track, rng);
            for (float t : times) // remembers segments all along the track
                track->Evaluate(t);
            edit.edit(*track);
            ExpectSameAsReference(*track, times, std::string(edit.what) + ", kind " + std::to_string(kind));
        }
}
