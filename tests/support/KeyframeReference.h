/*
 * Turns a chain of keys and a time into channel values or a rotation. ReferenceTrack::Evaluate
 * takes one of two paths. The scalar path applies the pre or post behaviour to a time outside the
 * keys, lets FindSegment pick a pair of keys, eases the fraction between them and applies the
 * formula of the later key's kind. The rotation path searches the index itself and blends
 * quaternions. Both write into the one m_values array that Evaluate returns, so a result lasts
 * only until the next call, and an early return that writes nothing leaves the former values
 * there.
 */
#pragma once
// The evaluation of keyframe tracks as it was before segments were
// remembered between evaluations: every evaluation searches its segment
// afresh. Tests compare the engine's evaluation with it bit for bit. The
// Bezier time solve is the engine's own: the search is what it checks.
//
// A ReferenceTrack reads a prepared track's keys, index and settings when it
// is made; the keys must not change afterwards.

#include "core/math/BezierSegment.h"
#include "core/math/Keyframe.h"
#include "core/math/QuaternionFunctions.h"
#include "core/math/Truncate.h"
#include "core/math/Vector3.h"
#include "core/system/LogMessage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace KeyframeReference {

using namespace Tessarine::Core;

namespace detail {

constexpr const char* kSource = "Math\\Keyframe";
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// num / den for a time ratio; coincident key times (den 0) give 0.
inline float TimeRatio(float num, float den) { return den != 0.0f ? num / den : 0.0f; }

// Maps the fraction s of a segment to an eased one: a parabola over the first a, a straight line,
// then a parabola over the last b, joined without a jump in value or slope. With a = b = 0.5, s =
// 0.25 gives 0.25 * 0.25 * 1 / 0.5 = 0.125, and s = 0.5 gives 0.5.
inline float EaseSegment(float s, float a, float b)
{
    if (s == 0.0f || s == 1.0f || a + b == 0.0f)
        return s;
    // Eases that overlap are scaled to sum to 1. This also keeps the divisor of g at 1 or more, so
    // g never divides by zero.
    if (a + b > 1.0f) {
        const float sum = a + b;
        a /= sum;
        b /= sum;
    }
    const float g = 1.0f / (2.0f - a - b);
    // The curved ends exist only where their ease is non-zero (a parameter
    // outside [0, 1] would otherwise divide by a zero ease).
    if (a > 0.0f && s < a)
        return s * s * g / a;
    if (b <= 0.0f || s < 1.0f - b)
        return g * (2.0f * s - a);
    return 1.0f - (1.0f - s) * (1.0f - s) * g / b;
}

// Tangent leaving A on the segment A -> B, by A's own kind.
inline float OutgoingTangent(const KeyframeKey* A, const KeyframeKey* B, uint32_t c)
{
    // The result is a change of value over the whole segment, not per unit of time, because the
    // Hermite formula runs over 0 to 1. With a previous key it is rescaled by (tB - tA) / (tB -
    // tP), which evens out unequal key spacing.
    const KeyframeKey* P = A->GetPrev();
    const float tA = A->GetFTime();
    const float tB = B->GetFTime();
    const float vA = A->m_values[c];
    const float vB = B->m_values[c];
    switch (A->m_interpolation) {
    // With tension, continuity and bias 0 and keys (time, value) P (0, 0), A (10, 1), B (30, 4):
    // t0 = 3, t1 = 1, and the tangent is 4 * 20 / 30, about 2.67. Without P only the side towards
    // B counts.
    case kKeyframeTCB: {
        const float t0 = (1.0f - A->m_tension) * (1.0f - A->m_continuity) * (1.0f - A->m_bias) * (vB - vA);
        if (!P)
            return t0;
        const float t1 = (1.0f - A->m_tension) * (1.0f + A->m_continuity) * (1.0f + A->m_bias)
                       * (vA - P->m_values[c]);
        return TimeRatio((t1 + t0) * (tB - tA), tB - P->GetFTime());
    }
    case kKeyframeHermite:
    case kKeyframeHermite2:
        if (!P)
            return A->m_outTangent[0];
        return TimeRatio(A->m_outTangent[0] * (tB - tA), tB - P->GetFTime());
    case kKeyframeLinear:
    case kKeyframeSmooth:
        if (!P)
            return vB - vA;
        return TimeRatio((vA - P->m_values[c] + vB - vA) * (tB - tA), tB - P->GetFTime());
    // The handle's slope times the segment length. A handle time too near 0 is replaced by
    // 0.00001, hence the factor 100000, so the division cannot blow up.
    case kKeyframeBezier:
        if (std::fabs(A->m_outHandleTime) > 0.00001f)
            return (tB - tA) * A->m_outHandleValue / A->m_outHandleTime;
        return (tB - tA) * A->m_outHandleValue * 100000.0f;
    // The remaining kinds leave their key flat. This matters in mixed segments, where A's kind may
    // differ from the kind of B that chose the formula.
    default:
        return 0.0f;
    }
}

// Tangent arriving at B on the segment A -> B, by B's own kind.
inline float IncomingTangent(const KeyframeKey* A, const KeyframeKey* B, uint32_t c)
{
    // The mirror of OutgoingTangent: the neighbour is now the key after B, and the rescaling
    // divides by the time from A to that key.
    const KeyframeKey* N = B->GetNext();
    const float tA = A->GetFTime();
    const float tB = B->GetFTime();
    const float vA = A->m_values[c];
    const float vB = B->m_values[c];
    switch (B->m_interpolation) {
    case kKeyframeTCB: {
        const float t1 = (1.0f - B->m_tension) * (1.0f - B->m_continuity) * (1.0f + B->m_bias) * (vB - vA);
        if (!N)
            return t1;
        const float t0 = (1.0f - B->m_tension) * (1.0f + B->m_continuity) * (1.0f - B->m_bias)
                       * (N->m_values[c] - vB);
        return TimeRatio((t0 + t1) * (tB - tA), N->GetFTime() - tA);
    }
    case kKeyframeHermite:
    case kKeyframeHermite2:
        if (!N)
            return B->m_inTangent[0];
        return TimeRatio(B->m_inTangent[0] * (tB - tA), N->GetFTime() - tA);
    // The average slope from A to N, scaled to this segment. For A (0, 0), B (10, 2), N (40, 8) it
    // is (6 + 2) * 10 / 40 = 2.
    case kKeyframeLinear:
    case kKeyframeSmooth:
        if (!N)
            return vB - vA;
        return TimeRatio((N->m_values[c] - vB + vB - vA) * (tB - tA), N->GetFTime() - tA);
    case kKeyframeBezier:
        if (std::fabs(B->m_inHandleTime) > 0.00001f)
            return (tB - tA) * B->m_inHandleValue / B->m_inHandleTime;
        return (tB - tA) * B->m_inHandleValue * 100000.0f;
    default:
        return 0.0f;
    }
}

// Value of a Bezier segment at a time. The time cubic is solved for its parameter s first, then
// the value cubic is read at s, since equal steps of s are not equal steps of time. It takes the
// raw time, so the keys' eases have no effect on this kind.
inline float EvaluateBezierSegment(const KeyframeKey* A, const KeyframeKey* B, float time, uint32_t c)
{
    const float tA = A->GetFTime();
    const float tB = B->GetFTime();
    const float vA = A->m_values[c];
    const float vB = B->m_values[c];
    const bool bezierStart = A->m_interpolation == kKeyframeBezier;
    const float x1 = bezierStart ? tA + A->m_outHandleTime : tA + (tB - tA) / 3.0f;
    // Handles are stored relative to their own key, so they are added to the key's time and value.
    const float x2 = tB + B->m_inHandleTime;
    const float s = BezierFindParameter(tA, x1, x2, tB, time);
    const float y1 = bezierStart ? vA + A->m_outHandleValue : vA + A->m_inHandleValue / 3.0f;
    return BezierCubic(vA, y1, vB + B->m_inHandleValue, vB)(s);
}

// Unit vector of (x, y); a zero vector stays zero.
inline void Unit2(float& x, float& y)
{
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.0f) {
        x /= length;
        y /= length;
    }
}

// Smooth kind: a cubic whose handle lengths follow how well the
// neighbouring segments line up with this one.
inline float EvaluateSmooth(const KeyframeKey* A, const KeyframeKey* B, float e, uint32_t c)
{
    const float tA = A->GetFTime();
    const float tB = B->GetFTime();
    const float vA = A->m_values[c];
    const float vB = B->m_values[c];
    const float dV = vB - vA;
    // Time is scaled before the direction is normalised, so the same factor must be used for the
    // neighbours below or the dot products would compare different spaces.
    float dx = 0.03f * (tB - tA);
    float dy = dV;
    Unit2(dx, dy);
    // h0 and h1 are the inner control heights as fractions of dV. At 0.33 and 0.66 the cubic is
    // almost a straight line, and these also serve where a neighbour is missing.
    float h0 = 0.33f;
    if (const KeyframeKey* P = A->GetPrev()) {
        float px = 0.03f * (tA - P->GetFTime());
        float py = vA - P->m_values[c];
        Unit2(px, py);
        // 1 for a previous segment in line with this one, 0 for one at a right angle or turning
        // back. In the last case h0 is 0 and the curve leaves A flat.
        h0 = 0.33f * std::max(0.0f, dx * px + dy * py);
    }
    float h1 = 0.66f;
    if (const KeyframeKey* N = B->GetNext()) {
        float nx = 0.03f * (N->GetFTime() - tB);
        float ny = N->m_values[c] - vB;
        Unit2(nx, ny);
        // The same idea at B: a poorly aligned next segment raises h1 towards 0.99, so the curve
        // arrives flat. With h0 = 0 and h1 = 0.99, e = 0.25 gives about 0.155 of dV instead of
        // about 0.248.
        h1 = 0.66f + 0.33f * (1.0f - std::max(0.0f, dx * nx + dy * ny));
    }
    const float m = 1.0f - e;
    return vA + dV * (3.0f * e * m * m * h0 + 3.0f * e * e * m * h1 + e * e * e);
}

// Weight of B for the late ease kind: 0 up to e = 0.8, then a steep S-curve to 1. The halves meet
// at 0.5 when e = 0.9; e = 0.85 gives 0.5^4 / 2 = 0.03125 and e = 0.95 gives 0.96875.
inline float LateEaseWeight(float e)
{
    if (e <= 0.8f)
        return 0.0f;
    if (e < 0.9f) {
        const float a = (e - 0.8f) / 0.1f;
        return a * a * a * a / 2.0f;
    }
    const float a = 1.0f - (e - 0.9f) / 0.1f;
    return 0.5f + (1.0f - a * a * a * a) / 2.0f;
}

// In rotation mode a key's first three values are its axis and the fourth its angle.
inline Vector3 KeyAxis(const KeyframeKey* key)
{
    return Vector3(key->m_values[0], key->m_values[1], key->m_values[2]);
}

inline Quaternion ToQuaternion(const float* q) { return Quaternion(q[0], q[1], q[2], q[3]); }

// Writes x, y, z, w in that order; out must have room for four floats.
inline void StoreQuaternion(float* out, const Quaternion& q)
{
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

} // namespace detail

using namespace detail;

// Holds pointers into the track's key chain without owning them, so the keys must outlive this
// object. Evaluation changes its members, so one object must not be shared between threads without
// a lock.
class ReferenceTrack {
public:
    explicit ReferenceTrack(const Keyframe& track)
        : m_firstKey(track.GetFirstKey())
        , m_numKeys(track.GetNumKeys())
        , m_numChannels(track.GetNumChannels())
        , m_preBehaviour(track.GetPreBehaviour())
        , m_postBehaviour(track.GetPostBehaviour())
        , m_keySpacing(track.GetKeySpacing())
        , m_rotationMode(track.IsRotationMode())
    {
        // The first null key ends the copy. The count taken from it is kept apart from m_numKeys,
        // since the two may differ.
        for (uint32_t i = 0; track.GetKey(i); ++i)
            m_keyIndex.push_back(track.GetKey(i));
        m_numIndexedKeys = uint32_t(m_keyIndex.size());
    }

    float* Evaluate(float time);
    KeyframeKey* FindSegment(float time);

private:
    // Follows the chain rather than the index, so keys the index lacks still count towards the end
    // time. Null for an empty track.
    KeyframeKey* GetLastKey() const
    {
        KeyframeKey* key = m_firstKey;
        while (key && key->GetNext())
            key = key->GetNext();
        return key;
    }
    void EvaluateScalar(float time);
    void EvaluateRotation(float time);
    void SetChannelsFromKey(const KeyframeKey* key, bool withCycleOffsets);

    KeyframeKey* m_firstKey;
    std::vector<KeyframeKey*> m_keyIndex;
    uint32_t m_numKeys;
    uint32_t m_numIndexedKeys = 0;
    uint32_t m_numChannels;
    int32_t m_preBehaviour;
    int32_t m_postBehaviour;
    int32_t m_keySpacing;
    bool m_rotationMode;
    // Starts as zeros and is not cleared between calls.
    float m_values[kMaxNumKeyframeChannels] = {};
    // What OffsetRepeat adds to each channel; belongs to one scalar evaluation and is reset at its
    // start.
    float m_cycleOffsets[kMaxNumKeyframeChannels] = {};
};

// Returns the first key of the segment for the time, or null for an empty track or an unknown
// spacing. Each spacing mode only picks a starting key; the walk at the end settles the segment,
// so a start that is too early costs time but not correctness, while one that is too late would
// not be undone.
inline KeyframeKey* ReferenceTrack::FindSegment(float time)
{
    if (!m_firstKey)
        return nullptr;
    // Overwrites the member, so such a short track walks from its first key from then on.
    if (m_numKeys <= 3)
        m_keySpacing = 1;

    // The index may miss keys appended without rebuilding it; it never
    // holds more than m_numIndexedKeys valid entries.
    const uint32_t n = m_numIndexedKeys;
    KeyframeKey* keyA = m_firstKey;
    switch (m_keySpacing) {
    // Binary search that stops when fewer than three steps remain. keyA takes low before low
    // moves, so it can lag behind. With keys at 0 to 9 and time 6.5, low goes 0, 4, 6 and keyA
    // ends on the key at 6.
    case 0:
        if (n > 0) {
            uint32_t low = 0;
            uint32_t high = n - 1;
            do {
                keyA = m_keyIndex[low];
                const uint32_t middle = (low + high) / 2;
                if (time < m_keyIndex[middle]->GetFTime())
                    high = middle;
                else
                    low = middle;
            } while (high - low >= 3);
        }
        break;
    case 1:
        break;
    // Evenly spaced keys: the position is computed, then moved one key back as a margin for
    // rounding. With keys every 10 from 0, time 35 gives 3 - 1 = 2, the key at 20, and the walk
    // moves on to 30.
    case 2:
        if (n > 1) {
            const float first = m_keyIndex[0]->GetFTime();
            const float step = (m_keyIndex[n - 1]->GetFTime() - first) / float(n - 1);
            // Keys that all share one time give a step of 0; the division is skipped and the walk
            // starts at the first key.
            if (step > 0.0f) {
                int64_t i = int64_t(TruncateToInt((time - first) / step)) - 1;
                i = std::min<int64_t>(i, n - 1);
                i = std::max<int64_t>(i, 0);
                keyA = m_keyIndex[i];
                if (!(keyA->GetFTime() <= time))
                    TESS_LOG(2, kSource, "keyA->GetFTime() <= time");
            }
        }
        break;
    default:
        TESS_LOG(2, kSource, "0");
        return nullptr;
    }

    // The test for a key after the next keeps the walk from stepping onto the last key, so a
    // segment end remains. A time equal to the next key's stays in the earlier segment, which the
    // caller handles as time == tB.
    while (keyA->GetNext() && keyA->GetNext()->GetNext() && time > keyA->GetNext()->GetFTime())
        keyA = keyA->GetNext();
    return keyA;
}

inline void ReferenceTrack::SetChannelsFromKey(const KeyframeKey* key, bool withCycleOffsets)
{
    const uint32_t n = std::min(m_numChannels, KeyframeKey::kMaxValues);
    for (uint32_t c = 0; c < n; ++c)
        m_values[c] = key->m_values[c] + (withCycleOffsets ? m_cycleOffsets[c] : 0.0f);
    // Channels past what a key holds have no keyed value.
    for (uint32_t c = n; c < m_numChannels; ++c)
        m_values[c] = 0.0f;
}

inline float* ReferenceTrack::Evaluate(float time)
{
    if (m_rotationMode)
        EvaluateRotation(time);
    else
        EvaluateScalar(time);
    return m_values;
}

inline void ReferenceTrack::EvaluateScalar(float time)
{
    for (float& offset : m_cycleOffsets)
        offset = 0.0f;

    const uint32_t numChannels = m_numChannels;
    const uint32_t keyed = std::min(numChannels, KeyframeKey::kMaxValues);
    KeyframeKey* first = m_firstKey;
    // Zeroes the channels for an empty track, unlike the rotation path, which leaves them as they
    // were.
    if (!first) {
        for (uint32_t c = 0; c < numChannels; ++c)
            m_values[c] = 0.0f;
        return;
    }
    // A single key holds its value at all times, whatever the behaviours say.
    if (!first->GetNext()) {
        SetChannelsFromKey(first, false);
        return;
    }

    KeyframeKey* last = GetLastKey();
    const float tF = first->GetFTime();
    const float tL = last->GetFTime();
    if (time < tF || time > tL) {
        const bool before = time < tF;
        int32_t cycles = 0;
        switch (before ? m_preBehaviour : m_postBehaviour) {
        case kKeyframeReset:
            for (uint32_t c = 0; c < numChannels; ++c)
                m_values[c] = 0.0f;
            return;
        case kKeyframeConstant:
            SetChannelsFromKey(before ? first : last, false);
            return;
        case kKeyframeRepeat:
            time = WrapKeyframeTime(time, tF, tL, cycles);
            break;
        case kKeyframeOscillate:
            time = WrapKeyframeTime(time, tF, tL, cycles);
            // Odd cycles run backwards: mirror about the middle of the span.
            if (cycles % 2 != 0)
                time = tF + tL - time;
            break;
        // Each repeat continues from where the last one ended: with a first value of 0, a last of
        // 5 and cycles = 2, the channel gets 10 added.
        case kKeyframeOffsetRepeat:
            time = WrapKeyframeTime(time, tF, tL, cycles);
            for (uint32_t c = 0; c < keyed; ++c)
                m_cycleOffsets[c] = float(cycles) * (last->m_values[c] - first->m_values[c]);
            break;
        // A straight line from the end key along its tangent. The tangent covers the whole
        // segment, hence the division by span: for keys (0, 1) and (10, 3) of linear kind, time -5
        // gives 1 + (-5 * 2) / 10 = 0.
        case kKeyframeExtrapolate:
            if (before) {
                const KeyframeKey* next = first->GetNext();
                const float span = next->GetFTime() - tF;
                for (uint32_t c = 0; c < keyed; ++c)
                    m_values[c] = first->m_values[c]
                                + TimeRatio((time - tF) * OutgoingTangent(first, next, c), span);
            } else {
                const KeyframeKey* prev = last->GetPrev();
                const float span = tL - prev->GetFTime();
                for (uint32_t c = 0; c < keyed; ++c)
                    m_values[c] = last->m_values[c]
                                + TimeRatio((time - tL) * IncomingTangent(prev, last, c), span);
            }
            for (uint32_t c = keyed; c < numChannels; ++c)
                m_values[c] = 0.0f;
            return;
        // Any other behaviour leaves the time outside the keys, so s below can fall outside 0 to
        // 1.
        default:
            break;
        }
    }

    const KeyframeKey* keyA = FindSegment(time);
    if (!keyA)
        return;
    const KeyframeKey* keyB = keyA->GetNext();
    if (!keyB)
        return;

    const float tA = keyA->GetFTime();
    const float tB = keyB->GetFTime();
    // A time exactly on a key returns its stored value plus the offset, free of the rounding of
    // the formulas.
    if (time == tA) {
        SetChannelsFromKey(keyA, true);
        return;
    }
    // The second test catches keys of equal or reversed times before the division by tB - tA.
    if (time == tB || !(tB > tA)) {
        SetChannelsFromKey(keyB, true);
        return;
    }

    const float s = (time - tA) / (tB - tA);
    const float e = EaseSegment(s, keyA->m_easeOut, keyB->m_easeIn);
    // B's kind picks the formula for the segment; A's kind matters only through its tangent or
    // handle.
    switch (keyB->m_interpolation) {
    case kKeyframeTCB:
    case kKeyframeHermite:
    case kKeyframeHermite2: {
        // The cubic Hermite weights: h2 and h1 for the two values, h3 and h4 for the tangents. At
        // e = 0.5 they are 0.5, 0.5, 0.125 and -0.125. Regrouping these sums may change the last
        // bits, which an exact comparison would notice.
        const float e2 = e * e;
        const float e3 = e2 * e;
        const float h2 = 3.0f * e2 - 2.0f * e3;
        const float h1 = 1.0f - h2;
        const float h3 = e3 - 2.0f * e2 + e;
        const float h4 = e3 - e2;
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = h1 * keyA->m_values[c] + h2 * keyB->m_values[c] + h3 * OutgoingTangent(keyA, keyB, c)
                        + h4 * IncomingTangent(keyA, keyB, c) + m_cycleOffsets[c];
        break;
    }
    case kKeyframeLinear:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = keyA->m_values[c] + e * (keyB->m_values[c] - keyA->m_values[c]) + m_cycleOffsets[c];
        break;
    // Holds A's value through the segment; B's appears when the time reaches tB, by the test
    // above.
    case kKeyframeStepped:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = keyA->m_values[c] + m_cycleOffsets[c];
        break;
    case kKeyframeBezier:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = EvaluateBezierSegment(keyA, keyB, time, c) + m_cycleOffsets[c];
        break;
    case kKeyframeLateEase: {
        const float w = LateEaseWeight(e);
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = keyA->m_values[c] + w * (keyB->m_values[c] - keyA->m_values[c]) + m_cycleOffsets[c];
        break;
    }
    case kKeyframeSmooth:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = EvaluateSmooth(keyA, keyB, e, c) + m_cycleOffsets[c];
        break;
    default:
        for (uint32_t c = 0; c < keyed; ++c)
            m_values[c] = m_cycleOffsets[c];
        break;
    }
    for (uint32_t c = keyed; c < numChannels; ++c)
        m_values[c] = 0.0f;
}

inline void ReferenceTrack::EvaluateRotation(float time)
{
    const KeyframeKey* first = m_firstKey;
    if (!first)
        return;
    if (!first->GetNext()) {
        StoreQuaternion(m_values, first->m_orientation);
        return;
    }
    const KeyframeKey* last = GetLastKey();
    const int32_t tFirst = first->GetTime();
    const int32_t tLast = last->GetTime();

    // Bounds are tested on the whole-number time, while the fraction s further down uses the
    // unrounded one.
    int32_t t = TruncateToInt(time);
    if (t < tFirst) {
        const int64_t span = int64_t(tLast) - tFirst;
        // Only Repeat wraps here; the other behaviours hold the end key. The span test keeps fmod
        // from dividing by 0.
        if (m_preBehaviour != kKeyframeRepeat || span <= 0) {
            StoreQuaternion(m_values, first->m_orientation);
            return;
        }
        // fmod keeps the sign of the negative difference, so adding the last time lands inside the
        // span. For keys from 100 to 200, time 70 gives -30 + 200 = 170.
        time = std::fmod(time - float(tFirst), float(span)) + float(tLast);
    } else if (t >= tLast) {
        if (m_postBehaviour != kKeyframeRepeat) {
            StoreQuaternion(m_values, last->m_orientation);
            return;
        }
        int32_t cycles = 0;
        time = WrapKeyframeTime(time, first->GetFTime(), last->GetFTime(), cycles);
    }
    // Truncated again because wrapping changed the time and may have landed on an end key.
    t = TruncateToInt(time);
    if (t <= tFirst) {
        StoreQuaternion(m_values, first->m_orientation);
        return;
    }
    if (t >= tLast) {
        StoreQuaternion(m_values, last->m_orientation);
        return;
    }

    // Finds the first indexed key later than t, so i - 1 is the last one at or before it. Starting
    // at 1 keeps i - 1 valid.
    uint32_t i = 1;
    while (i < m_numIndexedKeys && m_keyIndex[i]->GetTime() <= t)
        ++i;
    if (i >= m_numIndexedKeys)
        return;
    const KeyframeKey* keyA = m_keyIndex[i - 1];
    const KeyframeKey* keyB = m_keyIndex[i];
    const float tA = keyA->GetFTime();
    const float tB = keyB->GetFTime();
    const float s = tB != tA ? (time - tA) / (tB - tA) : 1.0f;
    const float u = EaseSegment(s, keyA->m_easeOut, keyB->m_easeIn);

    const Quaternion& qA = keyA->m_orientation;
    const Quaternion& qB = keyB->m_orientation;
    // The first key's kind decides for the whole track, not the kinds of the segment's keys.
    if (first->m_interpolation == kKeyframeLinear) {
        StoreQuaternion(m_values, QuaternionSlerp(qA, qB, u));
        return;
    }

    const Vector3 axis = KeyAxis(keyB);
    // The whole angle from A to B: the full turns plus the key's own angle. One turn and a quarter
    // is 2.5 pi.
    const float theta = kTwoPi * float(keyB->m_numTurns) + keyB->m_values[3];
    const Quaternion outA = ToQuaternion(keyA->m_outTangent);
    const Quaternion inB = ToQuaternion(keyB->m_inTangent);
    // 0 at both ends and 0.5 in the middle, so the inner quaternions outA and inB bend the path
    // without moving it off the keys.
    const float blend = 2.0f * u * (1.0f - u);
    Quaternion result;
    // The zero test must come before the division by theta in the other branch.
    if (keyB->m_numTurns == 0 || theta == 0.0f) {
        const Quaternion q = qA * QuaternionFromAxisAngle(u * theta, axis);
        const Quaternion sq = QuaternionSlerp(outA, inB, u);
        result = QuaternionSlerp(q, sq, blend);
    } else {
        // Whole turns: ease into the spin over the first part of the
        // segment, spin at constant speed, ease out into B.
        const float h = kPi / theta;
        // h is the share of the segment that half a turn takes. For theta = 2.5 pi it is 0.4: half
        // a turn up to u = 0.4, steady spin from pi to 1.5 pi up to 0.6, then the last half turn.
        // Both slerps end on p, so this part meets the next without a jump.
        if (u < h) {
            const Quaternion p = qA * QuaternionFromAxisAngle(theta * h, axis);
            const Quaternion q = QuaternionSlerp(qA, p, u / h);
            const Quaternion sq = QuaternionSlerp(outA, p, u / h);
            result = QuaternionSlerp(q, sq, blend);
        } else if (u <= 1.0f - h) {
            // From the half turn that ends the first part to the half turn
            // before the end: pi + p (theta - 2 pi) about B's axis.
            const float middle = 1.0f - 2.0f * h;
            // Exactly one turn makes h 0.5 and leaves no middle part, hence the test before
            // dividing.
            const float p = middle > 0.0f ? (u - h) / middle : 0.0f;
            result = qA * QuaternionFromAxisAngle(kPi + p * (theta - kTwoPi), axis);
        } else {
            Quaternion p = qA * QuaternionFromAxisAngle(theta * (1.0f - h), axis);
            // A quaternion holds half the angle, so each full turn flips its sign though the
            // rotation is the same. An odd number of turns is negated back before the slerp to qB.
            if (keyB->m_numTurns % 2 != 0)
                p = QuaternionScale(p, -1.0f);
            const float f = (u - (1.0f - h)) / h;
            const Quaternion q = QuaternionSlerp(p, qB, f);
            const Quaternion sq = QuaternionSlerp(p, inB, f);
            result = QuaternionSlerp(q, sq, blend);
        }
    }
    StoreQuaternion(m_values, result);
}

} // namespace KeyframeReference
