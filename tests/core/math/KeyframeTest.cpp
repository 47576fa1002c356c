#include "core/math/Keyframe.h"
#include "core/math/QuaternionFunctions.h"
#include "core/math/Vector3.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::Core;

namespace {

constexpr float Pi = 3.14159265358979f;

struct KeySpec {
    float time;
    float value;
};

// A one-channel track; every key gets the kind.
std::unique_ptr<Keyframe> MakeTrack(std::initializer_list<KeySpec> keys, int32_t kind = kKeyframeLinear)
{
    auto track = std::make_unique<Keyframe>();
    track->SetNumChannels(1, false);
    for (const KeySpec& k : keys) {
        KeyframeKey* key = track->CreateKey();
        key->SetTime(k.time);
        key->m_values[0] = k.value;
        key->m_interpolation = kind;
        track->AddKey(key, false);
    }
    track->SortKeys();
    return track;
}

float Eval(Keyframe& track, float time) { return track.Evaluate(time)[0]; }

} // namespace

TEST(KeyframeTest, EmptyAndSingleKeyTracks)
{
    Keyframe empty;
    empty.SetNumChannels(3, false);
    const float* v = empty.Evaluate(50.0f);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(empty.GetFirstKeyTime(), 0);
    EXPECT_EQ(empty.GetLastKeyTime(), 0);

    auto single = MakeTrack({{40.0f, 7.0f}});
    for (float t : {-100.0f, 40.0f, 1000.0f})
        EXPECT_EQ(Eval(*single, t), 7.0f) << t;
}

// Keys (0, 0) and (100, 10), linear, under every behaviour.
TEST(KeyframeTest, LinearTrackUnderEachBehaviour)
{
    struct Case {
        int32_t behaviour;
        float time;
        float expected;
    } cases[] = {
        {kKeyframeConstant, 25.0f, 2.5f},
        {kKeyframeConstant, 100.0f, 10.0f},
        {kKeyframeConstant, 150.0f, 10.0f},
        {kKeyframeConstant, -50.0f, 0.0f},
        {kKeyframeReset, 150.0f, 0.0f},
        {kKeyframeRepeat, 150.0f, 5.0f},
        {kKeyframeRepeat, -25.0f, 7.5f},
        {kKeyframeRepeat, 325.0f, 2.5f},
        {kKeyframeOscillate, 150.0f, 5.0f},
        {kKeyframeOscillate, 175.0f, 2.5f},
        {kKeyframeOscillate, 225.0f, 2.5f},
        {kKeyframeOscillate, -25.0f, 2.5f},
        {kKeyframeOffsetRepeat, 150.0f, 15.0f},
        {kKeyframeOffsetRepeat, 250.0f, 25.0f},
        {kKeyframeOffsetRepeat, -25.0f, -2.5f},
        {kKeyframeExtrapolate, 150.0f, 15.0f},
        {kKeyframeExtrapolate, -50.0f, -5.0f},
        {17, 150.0f, 15.0f}, // an unknown behaviour leaves the time alone
    };
    for (const Case& c : cases) {
        auto track = MakeTrack({{0.0f, 0.0f}, {100.0f, 10.0f}});
        track->SetPreBehaviour(c.behaviour);
        track->SetPostBehaviour(c.behaviour);
        EXPECT_NEAR(Eval(*track, c.time), c.expected, 1e-4f)
            << "behaviour " << c.behaviour << " at " << c.time;
    }
}

// Oscillation mirrors about the middle of the key span, wherever the span lies.
TEST(KeyframeTest, OscillateOnTrackNotStartingAtZero)
{
    auto track = MakeTrack({{100.0f, 0.0f}, {200.0f, 10.0f}});
    track->SetPreBehaviour(kKeyframeOscillate);
    track->SetPostBehaviour(kKeyframeOscillate);
    EXPECT_NEAR(Eval(*track, 250.0f), 5.0f, 1e-4f);
    EXPECT_NEAR(Eval(*track, 275.0f), 2.5f, 1e-4f);
    EXPECT_NEAR(Eval(*track, 325.0f), 2.5f, 1e-4f); // even cycle: forwards again
    EXPECT_NEAR(Eval(*track, 75.0f), 2.5f, 1e-4f);  // odd cycle before the track
}

TEST(KeyframeTest, InterpolationKinds)
{
    // Stepped: the start value until the end key's time.
    auto stepped = MakeTrack({{0.0f, 1.0f}, {100.0f, 5.0f}}, kKeyframeStepped);
    EXPECT_EQ(Eval(*stepped, 99.9f), 1.0f);
    EXPECT_EQ(Eval(*stepped, 100.0f), 5.0f);

    // Late ease: hold, then ease over the last fifth.
    auto late = MakeTrack({{0.0f, 0.0f}, {100.0f, 1.0f}}, kKeyframeLateEase);
    EXPECT_EQ(Eval(*late, 50.0f), 0.0f);
    EXPECT_EQ(Eval(*late, 80.0f), 0.0f);
    EXPECT_NEAR(Eval(*late, 85.0f), 0.03125f, 1e-5f);
    EXPECT_NEAR(Eval(*late, 90.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(Eval(*late, 95.0f), 0.96875f, 1e-5f);
    EXPECT_EQ(Eval(*late, 100.0f), 1.0f);

    // TCB with default settings: Catmull-Rom-like tangents scaled by time.
    // Out tangent at A = 10, in tangent at B = (0 + 10) * 100 / 200 - ... = 0.
    auto tcb = MakeTrack({{0.0f, 0.0f}, {100.0f, 10.0f}, {200.0f, 0.0f}}, kKeyframeTCB);
    EXPECT_NEAR(Eval(*tcb, 50.0f), 6.25f, 1e-4f);
    EXPECT_NEAR(Eval(*tcb, 150.0f), 6.25f, 1e-4f);

    // Hermite with explicit tangents.
    auto hermite = MakeTrack({{0.0f, 0.0f}, {100.0f, 10.0f}}, kKeyframeHermite);
    hermite->GetFirstKey()->m_outTangent[0] = 20.0f;
    hermite->GetFirstKey()->GetNext()->m_inTangent[0] = -20.0f;
    EXPECT_NEAR(Eval(*hermite, 50.0f), 10.0f, 1e-4f);
    EXPECT_NEAR(Eval(*hermite, 25.0f), 5.3125f, 1e-4f);

    // Smooth, no neighbours: handle weights 0.33 and 0.66.
    auto smooth = MakeTrack({{0.0f, 0.0f}, {100.0f, 10.0f}}, kKeyframeSmooth);
    EXPECT_NEAR(Eval(*smooth, 50.0f), 4.9625f, 1e-4f);

    // An unknown kind gives 0.
    auto unknown = MakeTrack({{0.0f, 3.0f}, {100.0f, 10.0f}}, 42);
    EXPECT_EQ(Eval(*unknown, 50.0f), 0.0f);
}

TEST(KeyframeTest, BezierHandles)
{
    auto track = MakeTrack({{0.0f, 0.0f}, {100.0f, 10.0f}}, kKeyframeBezier);
    KeyframeKey* a = track->GetFirstKey();
    KeyframeKey* b = a->GetNext();
    a->m_outHandleTime = 40.0f;
    b->m_inHandleTime = -40.0f;
    // Flat handles: an ease in and out, symmetric about the middle.
    EXPECT_NEAR(Eval(*track, 50.0f), 5.0f, 1e-3f);
    const float early = Eval(*track, 20.0f);
    const float lateValue = Eval(*track, 80.0f);
    EXPECT_LT(early, 2.0f);
    EXPECT_NEAR(early + lateValue, 10.0f, 1e-3f);

    // Handles that fold the curve back in time: the parameter search still
    // ends and yields a finite value.
    a->m_outHandleTime = 1000.0f;
    b->m_inHandleTime = -1000.0f;
    a->m_outHandleValue = 1e6f;
    for (float t = 1.0f; t < 100.0f; t += 7.0f)
        EXPECT_TRUE(std::isfinite(Eval(*track, t))) << t;
}

TEST(KeyframeTest, EaseBendsTheSegmentParameter)
{
    auto track = MakeTrack({{0.0f, 0.0f}, {100.0f, 10.0f}});
    track->GetFirstKey()->m_easeOut = 0.5f;
    track->GetFirstKey()->GetNext()->m_easeIn = 0.5f;
    EXPECT_NEAR(Eval(*track, 25.0f), 1.25f, 1e-5f);
    EXPECT_NEAR(Eval(*track, 50.0f), 5.0f, 1e-5f);
    EXPECT_NEAR(Eval(*track, 75.0f), 8.75f, 1e-5f);

    // Eases that add up to more than 1 are scaled down to 1.
    track->GetFirstKey()->m_easeOut = 1.0f;
    track->GetFirstKey()->GetNext()->m_easeIn = 1.0f;
    EXPECT_NEAR(Eval(*track, 25.0f), 1.25f, 1e-5f);
}

TEST(KeyframeTest, SpacingClassesFindTheSameSegment)
{
    auto even = std::make_unique<Keyframe>();
    even->SetNumChannels(1, false);
    for (int i = 0; i < 8; ++i) {
        KeyframeKey* key = even->CreateKey();
        key->SetTime(int32_t(i * 10));
        key->m_values[0] = float(i * i);
        even->AddKey(key, true);
    }
    EXPECT_EQ(even->GetKeySpacing(), 2);
    even->GetKey(3)->SetTime(30.01f);
    even->UpdateKeyIndex();
    EXPECT_EQ(even->GetKeySpacing(), 0);
    even->GetKey(3)->SetTime(int32_t(30));
    even->UpdateKeyIndex();
    EXPECT_EQ(even->GetKeySpacing(), 2);

    // Irregular (binary search) and evenly spaced (direct jump) tracks find
    // a segment that holds the time (at a key's own time either neighbouring
    // segment will do) and evaluate to what a plain scan gives.
    std::unique_ptr<Keyframe> tracks[2];
    tracks[0] = MakeTrack({{0, 0}, {3, 1}, {4, 2}, {20, 3}, {21, 4}, {50, 5}, {51, 6}, {90, 7}, {200, 8},
                           {201, 9}, {260, 10}});
    tracks[1] = MakeTrack({{0, 0}, {25, 1}, {50, 2}, {75, 3}, {100, 4}, {125, 5}, {150, 6}, {175, 7},
                           {200, 8}, {225, 9}});
    EXPECT_EQ(tracks[0]->GetKeySpacing(), 0);
    EXPECT_EQ(tracks[1]->GetKeySpacing(), 2);
    TessTest::LogCapture log(true);
    for (auto& track : tracks) {
        const float last = float(track->GetLastKeyTime());
        for (float t = 0.0f; t < last; t += 0.5f) {
            const KeyframeKey* a = track->FindSegment(t);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(a->GetNext(), nullptr);
            EXPECT_LE(a->GetFTime(), t);
            EXPECT_LE(t, a->GetNext()->GetFTime());
            const KeyframeKey* b = track->GetFirstKey();
            while (b->GetNext() && b->GetFTime() < t)
                b = b->GetNext();
            const KeyframeKey* p = b->GetPrev() ? b->GetPrev() : b;
            const float expected = b->GetFTime() == t ? b->m_values[0]
                : p->m_values[0] + (t - p->GetFTime()) / (b->GetFTime() - p->GetFTime())
                    * (b->m_values[0] - p->m_values[0]);
            EXPECT_NEAR(Eval(*track, t), expected, 1e-4f) << t;
        }
    }
    EXPECT_TRUE(log.Records().empty());
}

TEST(KeyframeTest, KeysAddedWithoutIndexAreSeenAfterRebuild)
{
    auto track = MakeTrack({{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}, {60, 6}, {70, 7}});
    KeyframeKey* key = track->CreateKey();
    key->SetTime(int32_t(80));
    key->m_values[0] = 100.0f;
    key->m_interpolation = kKeyframeLinear;
    track->AddKey(key, false);
    EXPECT_EQ(track->GetNumKeys(), 9u);
    EXPECT_EQ(track->GetKey(8), nullptr); // the index is stale
    EXPECT_EQ(track->GetLastKeyTime(), 80);
    (void)Eval(*track, 75.0f); // the stale index is never read past its end
    track->UpdateKeyIndex();
    EXPECT_EQ(track->GetKey(8), key);
    EXPECT_NEAR(Eval(*track, 75.0f), 53.5f, 1e-4f);
}

TEST(KeyframeTest, KeyListOperations)
{
    auto track = MakeTrack({{30, 3}, {10, 1}, {20, 2}});
    EXPECT_EQ(track->GetFirstKey()->GetTime(), 10);
    EXPECT_EQ(track->GetFirstKeyTime(), 10);
    EXPECT_EQ(track->GetLastKeyTime(), 30);
    ASSERT_NE(track->FindKeyAtTime(20), nullptr);
    EXPECT_EQ(track->FindKeyAtTime(20)->m_values[0], 2.0f);
    EXPECT_EQ(track->FindKeyAtTime(25), nullptr);

    track->RemoveKey(track->FindKeyAtTime(20));
    EXPECT_EQ(track->GetNumKeys(), 2u);
    EXPECT_EQ(track->GetFirstKey()->GetNext()->GetTime(), 30);
    EXPECT_EQ(track->GetFirstKey()->GetNext()->GetPrev(), track->GetFirstKey());

    KeyframeKey stranger;
    track->RemoveKey(&stranger); // not in the list: nothing happens
    track->RemoveKey(nullptr);
    EXPECT_EQ(track->GetNumKeys(), 2u);

    track->RemoveKeyAt(1);
    EXPECT_EQ(track->GetLastKeyTime(), 10);
    track->RemoveKeyAt(5);
    EXPECT_EQ(track->GetNumKeys(), 1u);
    track->AddKey(nullptr, true);
    EXPECT_EQ(track->GetNumKeys(), 1u);

    track->RemoveAllKeys();
    EXPECT_EQ(track->GetNumKeys(), 0u);
    EXPECT_EQ(track->GetFirstKey(), nullptr);
    EXPECT_EQ(track->GetKey(0), nullptr);
}

// A track's keys share blocks of the track's, each key on a cache line of its
// own. Keys may outlive the track that made them, move to another track and
// be deleted in any order; each block goes with its last key.
TEST(KeyframeTest, KeysOutliveTheTrackThatMadeThem)
{
    auto maker = std::make_unique<Keyframe>();
    maker->SetNumChannels(2, false);
    std::vector<KeyframeKey*> keys;
    for (int i = 0; i < 21; ++i) { // blocks of 2, 4, 8, 8 and part of another
        KeyframeKey* key = maker->CreateKey();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(key) % 64, 0u) << i;
        EXPECT_EQ(key->GetNumChannels(), 2u);
        key->SetTime(i * 10);
        key->m_values[0] = float(i);
        key->m_values[1] = float(-i);
        keys.push_back(key);
    }
    // Every third key stays outside the track.
    for (size_t i = 0; i < keys.size(); ++i)
        if (i % 3 != 0)
            maker->AddKey(keys[i], false);
    maker->UpdateKeyIndex();
    EXPECT_FLOAT_EQ(maker->Evaluate(15.0f)[0], 1.5f);
    std::unique_ptr<Keyframe> clone(maker->Clone());
    maker->RemoveKeyAt(3);
    maker->RemoveKey(keys[10]);
    maker.reset(); // deletes the keys it holds, not the others

    Keyframe other;
    other.SetNumChannels(2, false);
    for (size_t i = 0; i < keys.size(); i += 3) {
        EXPECT_EQ(keys[i]->m_values[1], -float(i));
        if (i == 9)
            delete keys[i]; // never added anywhere
        else
            other.AddKey(keys[i], false);
    }
    other.UpdateKeyIndex();
    EXPECT_EQ(other.GetNumKeys(), 6u);
    EXPECT_FLOAT_EQ(other.Evaluate(45.0f)[1], -4.5f);
    EXPECT_FLOAT_EQ(clone->Evaluate(25.0f)[0], 2.5f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(clone->GetFirstKey()) % 64, 0u);
}

TEST(KeyframeTest, KeyLinksAndTimes)
{
    KeyframeKey a, b, c;
    a.SetNext(&b);
    EXPECT_EQ(b.GetPrev(), &a);
    a.SetNext(&c); // b is unlinked
    EXPECT_EQ(b.GetPrev(), nullptr);
    EXPECT_EQ(c.GetPrev(), &a);
    c.SetPrev(&b);
    EXPECT_EQ(a.GetNext(), nullptr);
    EXPECT_EQ(b.GetNext(), &c);

    a.SetTime(12.75f);
    EXPECT_EQ(a.GetTime(), 12);
    EXPECT_EQ(a.GetFTime(), 12.75f);
    a.SetTime(-3.5f);
    EXPECT_EQ(a.GetTime(), -3);
    a.SetTime(int32_t(7));
    EXPECT_EQ(a.GetFTime(), 7.0f);
    a.SetTime(1e20f); // saturates instead of overflowing
    EXPECT_EQ(a.GetTime(), INT32_MAX);

    a.m_tension = 0.3f;
    a.m_orientation = Quaternion(0, 1, 0, 0);
    std::unique_ptr<KeyframeKey> copy(a.Clone());
    EXPECT_EQ(copy->m_tension, 0.3f);
    EXPECT_EQ(copy->m_orientation.y, 1.0f);
    EXPECT_EQ(copy->GetFTime(), 1e20f);
    EXPECT_EQ(copy->GetNext(), nullptr);
    EXPECT_EQ(copy->GetPrev(), nullptr);
    b.SetPrev(nullptr);
    b.SetNext(nullptr);
}

TEST(KeyframeTest, CloneCopiesKeysWithWholeTimes)
{
    auto track = MakeTrack({{0, 1}, {12.5f, 2}}, kKeyframeBezier);
    track->SetPreBehaviour(kKeyframeRepeat);
    track->SetPostBehaviour(kKeyframeOscillate);
    track->GetFirstKey()->m_easeOut = 0.25f;
    track->GetFirstKey()->m_outHandleTime = 3.0f;
    track->SetHold(true);
    std::unique_ptr<Keyframe> copy(track->Clone());
    EXPECT_EQ(copy->GetNumKeys(), 2u);
    EXPECT_EQ(copy->GetPreBehaviour(), kKeyframeRepeat);
    EXPECT_EQ(copy->GetPostBehaviour(), kKeyframeOscillate);
    EXPECT_FALSE(copy->IsHold());
    EXPECT_EQ(copy->GetKey(1)->GetTime(), 12);
    EXPECT_EQ(copy->GetKey(1)->GetFTime(), 12.0f);
    EXPECT_EQ(copy->GetKey(1)->m_values[0], 2.0f);
    EXPECT_EQ(copy->GetKey(0)->m_easeOut, 0.25f);
    EXPECT_EQ(copy->GetKey(0)->m_outHandleTime, 3.0f);
    EXPECT_EQ(copy->GetKey(0)->m_interpolation, kKeyframeBezier);
}

TEST(KeyframeTest, HoldValues)
{
    auto track = MakeTrack({{0, 1}, {100, 2}});
    track->GetHoldValueArray()[0] = 42.0f;
    EXPECT_EQ(track->GetHoldValues()[0], 42.0f);
    EXPECT_EQ(track->GetValues()[0], 42.0f);
}

// Channel counts past what keys and tracks hold are refused with a record
// and never read or written beyond the arrays.
TEST(KeyframeTest, ChannelLimits)
{
    TessTest::LogCapture log(true);
    KeyframeKey wide(6);
    EXPECT_EQ(wide.GetNumChannels(), 4u);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].file, "Math\\KeyframeKey");
    EXPECT_EQ(log.Records()[0].condition, "numChannels <= 4");
    EXPECT_EQ(log.Records()[0].message, "Error - only up to 4 values allowed");

    Keyframe track;
    log.Clear();
    EXPECT_FALSE(track.SetNumChannels(0, false));
    EXPECT_EQ(log.Records().at(0).message, "can't create keyframe with 0 channels");
    log.Clear();
    EXPECT_FALSE(track.SetNumChannels(12, false));
    EXPECT_EQ(log.Records().at(0).condition, "numChannels <= kMaxNumKeyframeChannels");
    EXPECT_EQ(log.Records().at(0).message, "cannot create keyframe with more than max channels");
    EXPECT_EQ(track.GetNumChannels(), kMaxNumKeyframeChannels);

    // An eight-channel track over four-value keys: the keyed channels
    // interpolate, the others are 0 under every path of evaluation.
    for (int32_t behaviour : {kKeyframeConstant, kKeyframeOffsetRepeat, kKeyframeExtrapolate}) {
        Keyframe eight;
        EXPECT_TRUE(eight.SetNumChannels(8, false));
        for (int i = 0; i < 2; ++i) {
            KeyframeKey* key = new KeyframeKey(4);
            key->SetTime(int32_t(i * 100));
            for (int c = 0; c < 4; ++c)
                key->m_values[c] = float((c + 1) * i);
            key->m_interpolation = kKeyframeTCB;
            eight.AddKey(key, true);
        }
        eight.SetPostBehaviour(behaviour);
        for (float t : {50.0f, 100.0f, 150.0f}) {
            const float* v = eight.Evaluate(t);
            for (int c = 4; c < 8; ++c)
                EXPECT_EQ(v[c], 0.0f) << behaviour << " " << t << " " << c;
        }
        EXPECT_NEAR(eight.Evaluate(50.0f)[3], 2.0f, 1e-4f);
    }
}

// Keys at the same time never divide by zero.
TEST(KeyframeTest, CoincidentKeys)
{
    for (int32_t kind : {kKeyframeTCB, kKeyframeLinear, kKeyframeSmooth, kKeyframeBezier}) {
        auto track = MakeTrack({{0, 0}, {50, 1}, {50, 2}, {50, 3}, {100, 4}}, kind);
        track->SetPreBehaviour(kKeyframeExtrapolate);
        track->SetPostBehaviour(kKeyframeExtrapolate);
        for (float t : {-10.0f, 25.0f, 50.0f, 75.0f, 120.0f})
            EXPECT_TRUE(std::isfinite(Eval(*track, t))) << kind << " " << t;
    }
    auto flat = MakeTrack({{50, 1}, {50, 2}});
    flat->SetPostBehaviour(kKeyframeExtrapolate);
    EXPECT_TRUE(std::isfinite(Eval(*flat, 60.0f)));
    flat->SetPostBehaviour(kKeyframeRepeat);
    EXPECT_TRUE(std::isfinite(Eval(*flat, 60.0f)));
}

namespace {

// A rotation track about z with the given angles at 0, 100, 200...
std::unique_ptr<Keyframe> MakeRotationTrack(std::initializer_list<float> angles, int32_t kind)
{
    auto track = std::make_unique<Keyframe>();
    track->SetNumChannels(4, true);
    int32_t time = 0;
    for (float angle : angles) {
        KeyframeKey* key = track->CreateKey();
        key->SetTime(time);
        key->m_values[2] = 1.0f;
        key->m_values[3] = angle;
        key->m_interpolation = kind;
        track->AddKey(key, false);
        time += 100;
    }
    track->PrepareRotationKeys();
    return track;
}

Quaternion AboutZ(float angle) { return Quaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2)); }

// Same rotation: the quaternions agree up to sign.
::testing::AssertionResult SameRotation(const float* q, const Quaternion& e, float tol = 1e-4f)
{
    const float d = std::fabs(q[0] * e.x + q[1] * e.y + q[2] * e.z + q[3] * e.w);
    if (d > 1.0f - tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << q[0] << ", " << q[1] << ", " << q[2] << ", " << q[3]
                                         << ") vs (" << e.x << ", " << e.y << ", " << e.z << ", " << e.w << ")";
}

} // namespace

TEST(KeyframeTest, RotationKeysArePrepared)
{
    auto track = std::make_unique<Keyframe>();
    track->SetNumChannels(4, true);
    const float angles[] = {-Pi / 2, 2 * Pi + Pi / 2, 5 * Pi};
    for (int i = 0; i < 3; ++i) {
        KeyframeKey* key = track->CreateKey();
        key->SetTime(int32_t(100 * (2 - i))); // out of order on purpose
        key->m_values[0] = 1.0f;
        key->m_values[3] = angles[i];
        track->AddKey(key, false);
    }
    track->PrepareRotationKeys();
    const KeyframeKey* k0 = track->GetKey(0);
    const KeyframeKey* k1 = track->GetKey(1);
    const KeyframeKey* k2 = track->GetKey(2);
    EXPECT_EQ(k0->GetTime(), 0);
    EXPECT_NEAR(k0->m_values[3], 5 * Pi, 1e-5f); // the first key keeps its turns
    const float q0[4] = {k0->m_orientation.x, k0->m_orientation.y, k0->m_orientation.z, k0->m_orientation.w};
    EXPECT_TRUE(SameRotation(q0, Quaternion(1, 0, 0, 0)));
    EXPECT_NEAR(k1->m_values[3], Pi / 2, 1e-5f);
    EXPECT_EQ(k1->m_numTurns, 1);
    EXPECT_NEAR(k2->m_values[3], Pi / 2, 1e-5f); // the negative angle flipped its axis
    EXPECT_EQ(k2->m_values[0], -1.0f);
    EXPECT_EQ(k2->m_numTurns, 0);
    // Orientations accumulate: 5 pi about x, then pi/2 more, then pi/2 back.
    const Quaternion q1 = k1->m_orientation;
    EXPECT_NEAR(q1.x, std::sin(3 * Pi / 4), 1e-5f);
    EXPECT_NEAR(q1.w, std::cos(3 * Pi / 4), 1e-5f);
    const float q2[4] = {k2->m_orientation.x, k2->m_orientation.y, k2->m_orientation.z, k2->m_orientation.w};
    EXPECT_TRUE(SameRotation(q2, Quaternion(1, 0, 0, 0)));
}

TEST(KeyframeTest, RotationInterpolation)
{
    // Linear kind on the first key: slerp between the orientations.
    // With two keys the spline tangents reduce to the same path.
    for (int32_t kind : {kKeyframeLinear, kKeyframeTCB}) {
        auto track = MakeRotationTrack({0.0f, Pi / 2}, kind);
        EXPECT_TRUE(SameRotation(track->Evaluate(0.0f), AboutZ(0.0f))) << kind;
        EXPECT_TRUE(SameRotation(track->Evaluate(50.0f), AboutZ(Pi / 4))) << kind;
        EXPECT_TRUE(SameRotation(track->Evaluate(25.0f), AboutZ(Pi / 8))) << kind;
        EXPECT_TRUE(SameRotation(track->Evaluate(100.0f), AboutZ(Pi / 2))) << kind;
        EXPECT_TRUE(SameRotation(track->Evaluate(500.0f), AboutZ(Pi / 2))) << kind;
        EXPECT_TRUE(SameRotation(track->Evaluate(-50.0f), AboutZ(0.0f))) << kind;
    }

    // Repeat outside the keys.
    auto repeat = MakeRotationTrack({0.0f, Pi / 2}, kKeyframeLinear);
    repeat->SetPreBehaviour(kKeyframeRepeat);
    repeat->SetPostBehaviour(kKeyframeRepeat);
    EXPECT_TRUE(SameRotation(repeat->Evaluate(150.0f), AboutZ(Pi / 4)));
    EXPECT_TRUE(SameRotation(repeat->Evaluate(-50.0f), AboutZ(Pi / 4)));

    // Unit quaternions throughout a three-key spline.
    auto spline = MakeRotationTrack({0.3f, 1.2f, 2.0f}, kKeyframeTCB);
    for (float t = 0.0f; t <= 200.0f; t += 5.0f) {
        const float* q = spline->Evaluate(t);
        EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-4f) << t;
    }
}

// The repeat behaviours' wrap of a time into the key span, exact for every
// finite time and span (powers of two are exact floats: 2^30 = 10737418 *
// 100 + 24, 2^100 is 76 modulo 100), its cycle count saturating rather than
// overflowing far outside the span.
TEST(KeyframeTest, WrapIntoTheSpan)
{
    const float p30 = std::ldexp(1.0f, 30);
    const float p100 = std::ldexp(1.0f, 100);
    const float tiny = std::ldexp(1.0f, -10);
    struct Case {
        float time, low, high;
        float wrapped; // NaN: NaN
        int32_t cycles;
    } cases[] = {
        {250.0f, 0.0f, 100.0f, 50.0f, 2},
        {-25.0f, 0.0f, 100.0f, 75.0f, -1},
        {0.0f, 0.0f, 100.0f, 0.0f, 0},
        {100.0f, 0.0f, 100.0f, 0.0f, 1}, // exact multiples start a cycle
        {300.0f, 0.0f, 100.0f, 0.0f, 3},
        {-200.0f, 0.0f, 100.0f, 0.0f, -2},
        {100.0f, -300.0f, -100.0f, -300.0f, 2},
        {50.0f, -300.0f, -100.0f, -150.0f, 1},
        {p30, 0.0f, 100.0f, 24.0f, 10737418},
        {p100, 0.0f, 100.0f, 76.0f, INT32_MAX},
        {-p100, 0.0f, 100.0f, 24.0f, INT32_MIN},
        {p30, 0.0f, tiny, 0.0f, INT32_MAX},
        {1.0f + tiny / 4, 0.0f, tiny, tiny / 4, 1024},
        {3.0e38f, -3.0e38f, 3.0e38f, -3.0e38f, 1}, // a span past the float range
        {-1.0e-6f, 0.0f, 100.0f, std::nextafter(100.0f, 0.0f), -1}, // never the span's end
        {-1.0e-30f, 0.0f, 100.0f, 0.0f, 0},                         // nor a span's end past it
        {5.0f, 10.0f, 0.0f, 5.0f, 0}, // a span running backwards
        {15.0f, 10.0f, 0.0f, 5.0f, -1},
        {7.0f, 7.0f, 7.0f, 7.0f, 0}, // no span
        {NAN, 0.0f, 100.0f, NAN, 0},
        {INFINITY, 0.0f, 100.0f, NAN, 0},
        {5.0f, 0.0f, NAN, NAN, 0}, // key times that are no number or infinite (a damaged file)
        {5.0f, 0.0f, INFINITY, NAN, 0},
        {5.0f, -INFINITY, 0.0f, NAN, 0},
    };
    for (const Case& c : cases) {
        int32_t cycles = 12345;
        const float wrapped = WrapKeyframeTime(c.time, c.low, c.high, cycles);
        if (std::isnan(c.wrapped)) {
            EXPECT_TRUE(std::isnan(wrapped)) << c.time << " in " << c.low << ".." << c.high;
        } else {
            EXPECT_EQ(wrapped, c.wrapped) << c.time << " in " << c.low << ".." << c.high;
        }
        EXPECT_EQ(cycles, c.cycles) << c.time << " in " << c.low << ".." << c.high;
    }
}

// Tracks evaluated far outside their keys under each repeat behaviour, on
// both roads (values and rotations): finite values where the wrap puts them.
TEST(KeyframeTest, TimesFarOutsideTheSpan)
{
    const float p30 = std::ldexp(1.0f, 30);
    const float p100 = std::ldexp(1.0f, 100);
    struct Case {
        int32_t behaviour;
        float time;
        float expected; // NaN: only finite
    } cases[] = {
        {kKeyframeRepeat, p100, 7.6f},
        {kKeyframeRepeat, -p100, 2.4f},
        {kKeyframeOscillate, p30, 2.4f},          // an even cycle: forwards
        {kKeyframeOscillate, p30 + 128.0f, 4.8f}, // 52 into an odd cycle: backwards
        {kKeyframeOscillate, p100, NAN},
        {kKeyframeOffsetRepeat, p30, 107374182.4f},
        {kKeyframeOffsetRepeat, -p100, NAN},
    };
    for (const Case& c : cases) {
        auto track = MakeTrack({{0.0f, 0.0f}, {100.0f, 10.0f}});
        track->SetPreBehaviour(c.behaviour);
        track->SetPostBehaviour(c.behaviour);
        const float value = Eval(*track, c.time);
        ASSERT_TRUE(std::isfinite(value)) << "behaviour " << c.behaviour << " at " << c.time;
        if (!std::isnan(c.expected)) {
            EXPECT_NEAR(value, c.expected, std::fabs(c.expected) * 1e-6f + 1e-3f)
                << "behaviour " << c.behaviour << " at " << c.time;
        }
    }

    auto rotation = MakeRotationTrack({0.0f, Pi / 2}, kKeyframeLinear);
    rotation->SetPostBehaviour(kKeyframeRepeat);
    EXPECT_TRUE(SameRotation(rotation->Evaluate(p30), AboutZ(Pi / 2 * 0.24f)));
    const float* q = rotation->Evaluate(p100);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-4f);
}

// A key with whole turns spins about its axis without jumps: neighbouring
// samples are always close rotations, and the ends are the keys.
TEST(KeyframeTest, RotationWithWholeTurnsIsContinuous)
{
    for (float angle : {2 * Pi + Pi / 2, 4 * Pi + 1.0f, 6 * Pi + 0.1f}) {
        auto track = MakeRotationTrack({0.0f, angle}, kKeyframeTCB);
        ASSERT_GT(track->GetKey(1)->m_numTurns, 0);
        float previous[4];
        const float* q = track->Evaluate(0.0f);
        std::copy(q, q + 4, previous);
        for (float t = 0.25f; t <= 100.0f; t += 0.25f) {
            q = track->Evaluate(t);
            EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-3f) << t;
            const float d = std::fabs(q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2]
                                      + q[3] * previous[3]);
            EXPECT_GT(d, 0.99f) << "angle " << angle << " jump at " << t;
            std::copy(q, q + 4, previous);
        }
        EXPECT_TRUE(SameRotation(track->Evaluate(99.9f), AboutZ(angle), 1e-3f));
    }
}

TEST(KeyframeTest, QuaternionHelpers)
{
    const Quaternion q = QuaternionFromAxisAngle(Pi / 2, Vector3(0, 0, 2));
    EXPECT_NEAR(q.z, std::sin(Pi / 4), 1e-6f);
    EXPECT_NEAR(q.w, std::cos(Pi / 4), 1e-6f);
    const Quaternion none = QuaternionFromAxisAngle(0.0f, Vector3());
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.w, 1.0f);

    const Quaternion e = QuaternionExp(0, 0, Pi / 4);
    EXPECT_NEAR(e.z, std::sin(Pi / 4), 1e-6f);
    EXPECT_NEAR(e.w, std::cos(Pi / 4), 1e-6f);
    const Quaternion tiny = QuaternionExp(1e-6f, 0, 0);
    EXPECT_EQ(tiny.x, 1e-6f);
    EXPECT_EQ(tiny.w, 1.0f);

    const Quaternion s = QuaternionScale(Quaternion(1, 2, 3, 4), -2.0f);
    EXPECT_EQ(s.x, -2.0f);
    EXPECT_EQ(s.w, -8.0f);

    // Opposite quaternions: s = 0 is q0, s = 1 its perpendicular.
    const Quaternion a(0.5f, 0.5f, 0.5f, 0.5f);
    const Quaternion b(-0.5f, -0.5f, -0.5f, -0.5f);
    const Quaternion at0 = QuaternionSlerp(a, b, 0.0f);
    EXPECT_NEAR(at0.x, a.x, 1e-6f);
    EXPECT_NEAR(at0.w, a.w, 1e-6f);
    const Quaternion at1 = QuaternionSlerp(a, b, 1.0f);
    EXPECT_NEAR(QuaternionDot(at1, a), 0.0f, 1e-6f);
    const Quaternion half = QuaternionSlerp(a, b, 0.5f);
    EXPECT_NEAR(QuaternionDot(half, half), 1.0f, 1e-5f);
}
