// Curve kernel: key search, interpolation, extrapolation, the evaluation cache and the queries built on them.
#include "sdk/fbx/animation/KFCurve.h"

#include "sdk/fbx/core/FbxTimeCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tessarine::fbx {

namespace {

// Key times are ticks while slopes are per second, so tick spans are multiplied by this before
// they meet a slope.
constexpr double kSecondsPerTick = 1.0 / static_cast<double>(kFbxTicksSecond);

// The modes that map times outside the keys: every mode but constant. An unknown mode (an unknown file letter)
// counts as constant.
bool Maps(int32_t mode) { return mode >= kKFCurveExtrapolationRepetition && mode <= kKFCurveExtrapolationRelative; }

// Repetition counts compare as unsigned numbers: -1 is unlimited.
uint64_t Periods(int32_t count) { return static_cast<uint32_t>(count); }

double Lerp(double a, double b, double u) { return a + (b - a) * u; }

double Bezier(double p0, double p1, double p2, double p3, double u)
{
    const double a = Lerp(p0, p1, u), b = Lerp(p1, p2, u), c = Lerp(p2, p3, u);
    const double d = Lerp(a, b, u), e = Lerp(b, c, u);
    return Lerp(d, e, u);
}

// This is the slope by the curve parameter u, not by time. SegmentDerivative divides it by the
// segment's length, or by the slope of the time Bezier when the segment is weighted.
double BezierSlope(double p0, double p1, double p2, double p3, double u)
{
    const double a = Lerp(p1 - p0, p2 - p1, u), b = Lerp(p2 - p1, p3 - p2, u);
    return 3.0 * Lerp(a, b, u);
}

} // namespace

// The parameter runs backwards: s is 1 at the segment's start and 0 at its end. The result is the
// time reached minus the time wanted, so its zero is the solution. With both weights at one third
// the time Bezier reduces to u, and the zero lies at s = 1 - t.
float KFCurveBezierTime(float s, float t, float wR, float wL)
{
    const float u = 1.0f - s;
    const float v = 1.0f - u;
    // Time Bezier with control values 0, wR, 1 - wL, 1.
    const float value = 3.0f * v * v * u * wR + 3.0f * v * u * u * (1.0f - wL) + u * u * u;
    return value - t;
}

// Secant search for a zero of the function, starting from two guesses. s1 is kept as the better
// guess because it is both stepped from and returned. For t 0.25 and weights of one third, the
// ends give 0.75 and -0.25, delta is 0.25, and s1 lands on 0.75, which is u 0.25.
float KFCurveSecantSolve(KFCurveBezierFunction function, float s0, float s1, float t, float wR, float wL)
{
    float f0 = function(s0, t, wR, wL);
    float f1 = function(s1, t, wR, wL);
    if (std::fabs(f0) < std::fabs(f1)) {
        std::swap(s0, s1);
        std::swap(f0, f1);
    }
    // The step limit bounds the cost per evaluation. If it runs out, the latest estimate is
    // returned with no sign that the search had not settled.
    for (int step = 0; step < 15; ++step) {
        // Equal residuals would make the division below divide by zero, and a zero residual is
        // already the answer.
        if (f1 == 0.0f || f1 == f0) break;
        const float delta = f1 * (s1 - s0) / (f1 - f0);
        s0 = s1;
        f0 = f1;
        s1 -= delta;
        f1 = function(s1, t, wR, wL);
        if (std::fabs(delta) < 1e-6f || f1 == 0.0f) break;
        if (std::fabs(f0) < std::fabs(f1)) {
            std::swap(s0, s1);
            std::swap(f0, f1);
        }
    }
    return s1;
}

// ---- Search ----

double KFCurve::KeyFind(int64_t time, int* hint) const
{
    // Whole results are key indices and fractions are positions between keys; -1 means no keys,
    // -0.5 before the first key, and count - 0.5 after the last. With keys at 0, 100 and 300, time
    // 150 gives 1 + 50/200 = 1.25 and time 400 gives 2.5.
    if (mKeyCount <= 0) return -1.0;
    // Without a caller's hint the curve's own one is used and written, so this const method still
    // changes shared state.
    int& h = hint ? *hint : mKeyHint;
    // The hint may date from before keys were removed, hence the clamp. The search walks key by
    // key from here, so a close hint makes it short.
    int k = std::clamp(h, 0, mKeyCount - 1);
    const int64_t start = Key(k).time;
    if (time < start) {
        while (k >= 0 && Key(k).time > time) --k;
        if (k < 0) {
            h = 0;
            return -0.5;
        }
        h = k;
        if (Key(k).time == time || k == mKeyCount - 1) return k;
        // Both differences are taken in double, because subtracting far-apart tick counts as
        // integers could overflow.
        return k + (static_cast<double>(time) - static_cast<double>(Key(k).time))
                           / (static_cast<double>(Key(k + 1).time) - static_cast<double>(Key(k).time));
    }
    if (time == start) {
        h = k;
        return k;
    }
    while (k < mKeyCount && Key(k).time < time) ++k;
    if (k >= mKeyCount) {
        h = mKeyCount - 1;
        return mKeyCount - 0.5;
    }
    if (Key(k).time == time) {
        h = k;
        return k;
    }
    // The walk stopped at the first key past the time, so the segment starts one key earlier.
    h = k - 1;
    const double x =
            (k - 1) + (static_cast<double>(time) - static_cast<double>(Key(k - 1).time))
                              / (static_cast<double>(Key(k).time) - static_cast<double>(Key(k - 1).time));
    return std::max(x, -0.5);
}

// Folds a time outside the keys back into their range, then searches there. Where the curve holds
// an end key the result is 0 or the last index, not the -0.5 or count - 0.5 of KeyFind; only keep
// slope lets those through.
double KFCurve::KeyFindExtrapolated(int64_t time, int* hint) const
{
    if (mKeyCount <= 0) return -1.0;
    int& h = hint ? *hint : mKeyHint;
    const int last = mKeyCount - 1;
    const int64_t first = Key(0).time;
    const int64_t lastTime = Key(last).time;
    // Keys spanning more than the signed range (only files make such curves) repeat nothing: the end keys hold.
    const uint64_t span = static_cast<uint64_t>(lastTime) - static_cast<uint64_t>(first);
    // A period of 0 stands for "cannot repeat" and takes the holding branches below, which also
    // keeps the divisions by it from being reached.
    const int64_t period = span <= static_cast<uint64_t>(INT64_MAX) ? static_cast<int64_t>(span) : 0;
    if (time < first) {
        // A curve without a period (one key) holds the first key in every mode.
        if (!Maps(mPreExtrapolation) || period <= 0) {
            h = 0;
            return 0.0;
        }
        // A count of -1 becomes 4294967295 periods here. A count of 0 puts the limit on the first
        // key itself, so the curve holds at once.
        const double limit = static_cast<double>(first) - static_cast<double>(Periods(mPreCount)) * period;
        if (static_cast<double>(time) <= limit) {
            h = 0;
            return 0.0;
        }
        // Keep slope: the line itself is drawn by Evaluate; the search reports the position before the keys.
        if (mPreExtrapolation == kKFCurveExtrapolationKeepSlope) return KeyFind(time, &h);
        // Unsigned subtraction gives the exact distance even where the signed difference would
        // overflow.
        const uint64_t distance = static_cast<uint64_t>(first) - static_cast<uint64_t>(time);
        const uint64_t n = distance / static_cast<uint64_t>(period);
        const int64_t s = static_cast<int64_t>(distance % static_cast<uint64_t>(period));
        // With keys from 0 to 100, time -130 gives n 1 and s 30, so the search goes to 70, as it
        // would in a repeated copy.
        int64_t search = lastTime - s;
        // Even n is a reflected copy, starting with the one next to the keys: time -30 has n 0 and
        // searches 30 instead of 70.
        if (mPreExtrapolation == kKFCurveExtrapolationMirror && n % 2 == 0) search = first + s;
        return KeyFind(search, &h);
    }
    if (time > lastTime) {
        if (!Maps(mPostExtrapolation) || period <= 0) {
            h = last;
            return last;
        }
        const double limit = static_cast<double>(lastTime) + static_cast<double>(Periods(mPostCount)) * period;
        if (static_cast<double>(time) >= limit) {
            h = last;
            return last;
        }
        if (mPostExtrapolation == kKFCurveExtrapolationKeepSlope) return KeyFind(time, &h);
        const uint64_t distance = static_cast<uint64_t>(time) - static_cast<uint64_t>(lastTime);
        const uint64_t n = distance / static_cast<uint64_t>(period);
        const int64_t d = static_cast<int64_t>(distance % static_cast<uint64_t>(period));
        // A time exactly on a period boundary has d 0 and lands on the first key, not the last.
        // The relative mode relies on this when Evaluate adds one more shift there.
        int64_t search = first + d;
        if (mPostExtrapolation == kKFCurveExtrapolationMirror && n % 2 == 0) search = lastTime - d;
        return KeyFind(search, &h);
    }
    return KeyFind(time, &h);
}

// ---- Interpolation ----

float KFCurve::SegmentCacheValue(const SegmentCache& segment, double fraction)
{
    // The fraction is the share of the segment's time. For an unweighted cubic it is also the
    // Bezier parameter, since handles a third of the way along make time run evenly; a weighted
    // segment has to solve for the parameter first.
    switch (segment.kind) {
    case kSegmentConstant:
        return static_cast<float>(segment.p[0]);
    case kSegmentLinear:
        return static_cast<float>(Lerp(segment.p[0], segment.p[3], fraction));
    case kSegmentCubic:
        return static_cast<float>(Bezier(segment.p[0], segment.p[1], segment.p[2], segment.p[3], fraction));
    case kSegmentWeighted: {
        const float s =
                KFCurveSecantSolve(KFCurveBezierTime, 0.0f, 1.0f, static_cast<float>(fraction), segment.wR, segment.wL);
        // The solver's s counts from the segment's end, so it is turned round before use.
        return static_cast<float>(Bezier(segment.p[0], segment.p[1], segment.p[2], segment.p[3], 1.0 - s));
    }
    default:
        return 0.0f;
    }
}

float KFCurve::SegmentValue(int i, int /*j*/, double fraction) const
{
    // Matching the index is enough to reuse the control values, so a change to the keys must reset
    // the index or old values are returned.
    if (mSegment.index == i) return SegmentCacheValue(mSegment, fraction);
    const bool keep = FillSegment(i, mSegment);
    const float value = SegmentCacheValue(mSegment, fraction);
    // FillSegment decides whether the segment may be reused. If not, index -1 forces a refill next
    // time.
    if (!keep) mSegment.index = -1;
    return value;
}

float KFCurve::SegmentDerivative(int i, int j, double fraction) const
{
    const KFCurveKey& a = Key(i);
    const KFCurveKey& b = Key(j);
    const uint32_t flags = a.attr ? a.attr->flags : 0;
    const double dt = static_cast<double>(FbxTickSpan(a.time, b.time)) * kSecondsPerTick;
    // Keys at the same time have no slope, and the divisions below need a positive length.
    if (dt <= 0.0) return 0.0f;
    switch (flags & kKFCurveInterpolationMask) {
    case kKFCurveInterpolationLinear:
        return static_cast<float>((static_cast<double>(b.value) - a.value) / dt);
    case kKFCurveInterpolationCubic:
        break;
    default:
        return 0.0f;
    }
    const double rd = KeyGetRightDerivative(i);
    const double ld = KeyGetLeftDerivative(j);
    if ((flags & kKFCurveWeightedMask) == 0) {
        // BezierSlope is per unit of u, and u covers dt seconds, so dividing by dt gives value per
        // second.
        return static_cast<float>(
                BezierSlope(a.value, a.value + rd * dt / 3.0, b.value - ld * dt / 3.0, b.value, fraction) / dt);
    }
    const float wR = KeyGetRightWeight(i);
    const float wL = KeyGetLeftWeight(j);
    const float s = KFCurveSecantSolve(KFCurveBezierTime, 0.0f, 1.0f, static_cast<float>(fraction), wR, wL);
    const double u = 1.0 - s;
    const double dv = BezierSlope(a.value, a.value + wR * dt * rd, b.value - wL * dt * ld, b.value, u);
    // The time Bezier runs from 0 to 1, so its slope is multiplied by dt to get seconds. The
    // result is then the value's slope over the time's slope, and a standstill in time yields 0
    // rather than a division by zero.
    const double dtdu = BezierSlope(0.0, wR, 1.0 - wL, 1.0, u);
    if (dtdu == 0.0) return 0.0f;
    return static_cast<float>(dv / (dtdu * dt));
}

// Takes the positions made by KeyFind and KeyFindExtrapolated. An exact index returns the key's
// stored value without interpolation, which keeps keys free of rounding.
float KFCurve::EvaluateIndex(double index) const
{
    if (mKeyCount == 0) return mDefaultValue;
    // Written as a negated comparison so that a NaN position also ends up at the first key.
    if (mKeyCount == 1) return Key(0).value;
    // Positions outside the keys (an unknown extrapolation mode) hold the end keys.
    if (!(index > 0.0)) return Key(0).value;
    if (index >= mKeyCount - 1) return Key(mKeyCount - 1).value;
    // index is positive here: truncation is the floor.
    const int i = static_cast<int>(index);
    if (index == i) return Key(i).value;
    return SegmentValue(i, i + 1, index - i);
}

float KFCurve::SegmentHit(const SegmentCache& segment, int64_t time)
{
    const int i = segment.index;
    const double along = static_cast<double>(FbxTickSpan(segment.t0, time));
    // The index is added and then taken off again on purpose: it drops low bits of the fraction as
    // a search position does, so playback hits and searched times round alike.
    const double x = i + along / static_cast<double>(FbxTickSpan(segment.t0, segment.t1));
    // A position that rounds onto a key is that key's value, as after the search.
    const double fraction = x - i;
    if (fraction == 0.0) return segment.v0;
    if (x >= i + 1) return segment.v1;
    if (segment.kind == kSegmentCubic) {
        return static_cast<float>(Bezier(segment.p[0], segment.p[1], segment.p[2], segment.p[3], fraction));
    }
    return SegmentCacheValue(segment, fraction);
}

// The cached range includes t0 but not t1, so a time on the end key belongs to the next segment. A
// hit still updates the hint, so that a later search starts nearby.
float KFCurve::Evaluate(int64_t time, int* hint) const
{
    // Playback: a time inside the segment evaluated last.
    if (mSegment.index >= 0 && time >= mSegment.t0 && time < mSegment.t1) {
        (hint ? *hint : mKeyHint) = mSegment.index;
        return SegmentHit(mSegment, time);
    }
    return EvaluateMiss(time, hint);
}

// Tries the following segment first, then the keep-slope lines, and last the full search. Relative
// extrapolation is added afterwards, because the search only finds the place within the keys.
float KFCurve::EvaluateMiss(int64_t time, int* hint) const
{
    // Playback: a time inside the segment after the one evaluated last.
    if (mSegment.index >= 0 && time >= mSegment.t1) {
        const int i = mSegment.index + 1;
        // The lower bound needs no test: the time is already at or past t1, where this segment
        // begins.
        if (i + 1 < mKeyCount && time < Key(i + 1).time) {
            const bool keep = FillSegment(i, mSegment);
            (hint ? *hint : mKeyHint) = i;
            const float value = SegmentHit(mSegment, time);
            if (!keep) mSegment.index = -1;
            return value;
        }
    }
    const int count = mKeyCount;
    if (count >= 2) {
        const int64_t first = Key(0).time;
        const int64_t lastTime = Key(count - 1).time;
        const double period = static_cast<double>(lastTime) - static_cast<double>(first);
        if (time < first && mPreExtrapolation == kKFCurveExtrapolationKeepSlope) {
            const double span = static_cast<double>(Periods(mPreCount)) * period;
            double offset = static_cast<double>(time) - static_cast<double>(first);
            // The line stops after the counted periods and stays level from there. With keys from
            // 0 to 100 and count 2, time -350 uses an offset of -200; count -1 leaves the line
            // unlimited.
            if (mPreCount != -1 && static_cast<double>(time) < static_cast<double>(first) - span) offset = -span;
            return static_cast<float>(Key(0).value + offset * kSecondsPerTick * KeyGetRightDerivative(0));
        }
        if (time > lastTime && mPostExtrapolation == kKFCurveExtrapolationKeepSlope) {
            const double span = static_cast<double>(Periods(mPostCount)) * period;
            double offset = static_cast<double>(time) - static_cast<double>(lastTime);
            if (mPostCount != -1 && static_cast<double>(time) > static_cast<double>(lastTime) + span) offset = span;
            return static_cast<float>(Key(count - 1).value
                                      + offset * kSecondsPerTick * KeyGetLeftDerivative(count - 1));
        }
    }
    float value = EvaluateIndex(KeyFindExtrapolated(time, hint));
    if (count >= 2) {
        const int64_t first = Key(0).time;
        const int64_t lastTime = Key(count - 1).time;
        const uint64_t span = static_cast<uint64_t>(lastTime) - static_cast<uint64_t>(first);
        const int64_t period = span <= static_cast<uint64_t>(INT64_MAX) ? static_cast<int64_t>(span) : 0;
        // The rise over one period, which relative mode adds once per copy.
        const double shift = static_cast<double>(Key(count - 1).value) - Key(0).value;
        if (period > 0 && time < first && mPreExtrapolation == kKFCurveExtrapolationRelative) {
            const uint64_t k = (static_cast<uint64_t>(first) - static_cast<uint64_t>(time)) / period;
            // The copy next to the keys already needs one shift, hence k + 1. The minimum keeps
            // the level of the last copy beyond the limit, where the search holds the end key, and
            // a count of 0 adds nothing.
            value = static_cast<float>(value - static_cast<double>(std::min(k + 1, Periods(mPreCount))) * shift);
        } else if (period > 0 && time > lastTime && mPostExtrapolation == kKFCurveExtrapolationRelative) {
            const uint64_t k = (static_cast<uint64_t>(time) - static_cast<uint64_t>(lastTime)) / period;
            // With values 0 to 5 over times 0 to 100, time 130 has k 0 and gives the value at 30
            // plus 5. At 200 the search returns the first key and two shifts make 10, which joins
            // the copies without a jump.
            value = static_cast<float>(value + static_cast<double>(std::min(k + 1, Periods(mPostCount))) * shift);
        }
    }
    return value;
}

// One entry, matched by time alone. It returns whatever SetCache stored, even if the curve has
// another value there, and a hit leaves the hint untouched.
float KFCurve::EvaluateCached(int64_t time, int* hint)
{
    if (time == mCachedTime) return mCachedValue;
    const float value = Evaluate(time, hint);
    mCachedTime = time;
    mCachedValue = value;
    return value;
}

// The value need not lie on the curve; KFCurveKeyInsertShaped takes it as the new key's value.
void KFCurve::SetCache(int64_t time, float value)
{
    mCachedTime = time;
    mCachedValue = value;
}

void KFCurve::ClearCache()
{
    ResetCache();
    mCachedValue = 0.0f;
}

float KFCurve::EvaluateLeftDerivative(int64_t time, int* hint) const
{
    if (mKeyCount < 2) return 0.0f;
    const double x = KeyFind(time, hint);
    // KeyFind does not fold times into the keys, so the slope outside them is 0 in all
    // extrapolation modes.
    if (x < 0.0 || x > mKeyCount - 1) return 0.0f;
    const int i = static_cast<int>(std::floor(x));
    const int j = static_cast<int>(std::ceil(x));
    // The two sides can differ only on a key. Between keys this method and EvaluateRightDerivative
    // share SegmentDerivative.
    if (i == j) return KeyGetLeftDerivative(i);
    return SegmentDerivative(i, j, x - i);
}

float KFCurve::EvaluateRightDerivative(int64_t time, int* hint) const
{
    if (mKeyCount < 2) return 0.0f;
    const double x = KeyFind(time, hint);
    if (x < 0.0 || x > mKeyCount - 1) return 0.0f;
    const int i = static_cast<int>(std::floor(x));
    const int j = static_cast<int>(std::ceil(x));
    if (i == j) return KeyGetRightDerivative(i);
    return SegmentDerivative(i, j, x - i);
}

// ---- Queries ----

int KFCurve::FindSegmentExtremaTimesValues(int index, int64_t times[2], float values[2]) const
{
    if (index < 0 || index >= mKeyCount - 1) return 0;
    const KFCurveKey& a = Key(index);
    const KFCurveKey& b = Key(index + 1);
    const int64_t span = FbxTickSpan(a.time, b.time);
    const double dt = static_cast<double>(span) * kSecondsPerTick;
    const double p0 = a.value;
    const double p1 = a.value + KeyGetRightDerivative(index) * dt / 3.0;
    const double p2 = b.value - KeyGetLeftDerivative(index + 1) * dt / 3.0;
    const double p3 = b.value;
    // Coefficients of the value's slope, qa u² + qb u + qc, whose zeros are the candidates.
    // Control values 0, 1, -1, 0 give 18, -18 and 3, with zeros near 0.211 and 0.789.
    const double qa = 3.0 * p3 - 9.0 * p2 + 9.0 * p1 - 3.0 * p0;
    const double qb = 6.0 * p2 - 12.0 * p1 + 6.0 * p0;
    const double qc = 3.0 * p1 - 3.0 * p0;
    double roots[2];
    int rootCount = 0;
    if (qa == 0.0) {
        // The derivative is linear in u.
        if (qb != 0.0) roots[rootCount++] = -qc / qb;
    } else {
        const double disc = qb * qb - 4.0 * qa * qc;
        if (disc == 0.0) {
            roots[rootCount++] = -qb / (2.0 * qa);
        } else if (disc > 0.0) {
            const double r = std::sqrt(disc);
            const double u0 = (-qb - r) / (2.0 * qa);
            const double u1 = (-qb + r) / (2.0 * qa);
            // A negative qa swaps the two roots, so they are sorted to report the earlier time
            // first.
            roots[rootCount++] = std::min(u0, u1);
            roots[rootCount++] = std::max(u0, u1);
        }
    }
    int found = 0;
    for (int k = 0; k < rootCount; ++k) {
        const double u = roots[k];
        if (!(u > 0.0 && u < 1.0)) continue;
        const int64_t time = a.time + static_cast<int64_t>(u * static_cast<double>(span));
        // Cutting u x span down to whole ticks can land on the first key, and such a result is
        // dropped to keep the times strictly inside.
        if (time <= a.time || time >= b.time) continue;
        if (times) times[found] = time;
        // Evaluated at the rounded tick, so the value matches the reported time rather than the
        // exact root.
        if (values) values[found] = Evaluate(time);
        ++found;
    }
    return found;
}

int KFCurve::FindSegmentExtrema(int index, int64_t times[2]) const
{
    return FindSegmentExtremaTimesValues(index, times, nullptr);
}

int KFCurve::FindSegmentExtremaValues(int index, float values[2]) const
{
    return FindSegmentExtremaTimesValues(index, nullptr, values);
}

// Returns the average interval. Keys at 0, 100 and 300 give smallest 100, largest 200 and average
// 150; with fewer than two keys the average and smallest are INT64_MAX and largest is 0.
int64_t KFCurve::KeyGetIntervals(int64_t& smallest, int64_t& largest) const
{
    smallest = INT64_MAX;
    largest = 0;
    if (mKeyCount < 2) return INT64_MAX;
    int64_t sum = 0;
    for (int i = 1; i < mKeyCount; ++i) {
        const int64_t interval = FbxTickSpan(Key(i - 1).time, Key(i).time);
        smallest = std::min(smallest, interval);
        largest = std::max(largest, interval);
        // Added in the wider type and then limited, so a sum too large for 64 bits stops at the
        // bound instead of wrapping.
        sum = FbxTimeCodeDetail::Saturate(static_cast<FbxTimeCodeDetail::Wide>(sum) + interval);
    }
    return sum / (mKeyCount - 1);
}

int KFCurve::KeyGetCountAll() const
{
    if (mKeyCount <= 0) return 0;
    // Neighbouring copies share their border key, so each repetition adds one key less than the
    // count. Four keys with counts 1 and 2 make 4 + 3 x 3 = 13.
    const int64_t all = static_cast<int64_t>(mKeyCount)
                        + (static_cast<int64_t>(mPreCount) + mPostCount) * (static_cast<int64_t>(mKeyCount) - 1);
    return static_cast<int>(std::clamp<int64_t>(all, 0, INT32_MAX));
}

// Numbers the keys of all copies from the earliest repetition on and maps such a number to a real
// key. region is 1 before the keys, 2 on them, 3 after them and 4 past the last repetition; it
// stays 0 for an empty curve or a negative index.
int KFCurve::KeyMapIndexAll(int virtualIndex, int& region) const
{
    region = 0;
    if (mKeyCount <= 0) return 0;
    const int64_t perPeriod = mKeyCount - 1;
    // A negative count, the unlimited one included, contributes no copies here.
    const int64_t pre = perPeriod > 0 ? static_cast<int64_t>(std::max(mPreCount, 0)) * perPeriod : 0;
    const int64_t post = perPeriod > 0 ? static_cast<int64_t>(std::max(mPostCount, 0)) * perPeriod : 0;
    const int64_t v = virtualIndex;
    if (v < 0) return 0;
    if (v < pre) {
        region = 1;
        const int64_t d = pre - v;
        // The - 1 keeps a copy's far key in that copy, so offset runs from 1 to perPeriod. With
        // four keys and one repetition before them, index 2 has d 1 and maps to key 2, or to key 1
        // when mirrored.
        const int64_t periodIndex = (d - 1) / perPeriod;
        const int64_t offset = d - periodIndex * perPeriod;
        if (mPreExtrapolation == kKFCurveExtrapolationMirror && periodIndex % 2 == 0) return static_cast<int>(offset);
        return static_cast<int>(perPeriod - offset);
    }
    if (v < pre + mKeyCount) {
        region = 2;
        return static_cast<int>(v - pre);
    }
    const int64_t e = v - (pre + mKeyCount - 1);
    if (e <= post) {
        region = 3;
        const int64_t periodIndex = (e - 1) / perPeriod;
        const int64_t offset = e - periodIndex * perPeriod;
        if (mPostExtrapolation == kKFCurveExtrapolationMirror && periodIndex % 2 == 0) {
            return static_cast<int>(perPeriod - offset);
        }
        // In plain repetition the key closing a copy maps to key 0, which matches where
        // KeyFindExtrapolated puts a time on a period boundary.
        return static_cast<int>(offset % perPeriod);
    }
    region = 4;
    return mKeyCount - 1;
}

// Returns 0 when the keys differ in interpolation or a cubic key lacks an automatic tangent, 1
// when only the spacing is uneven, and 2 when the keys are evenly spaced. Fewer than two keys
// count as even.
int KFCurve::IsSampled(int64_t& firstTime, int64_t& interval) const
{
    firstTime = mKeyCount > 0 ? Key(0).time : 0;
    interval = mKeyCount > 1 ? FbxTickSpan(Key(0).time, Key(1).time) : 0;
    if (mKeyCount < 2) return 2;
    const uint32_t interpolation = KeyGetInterpolation(0);
    for (int i = 0; i < mKeyCount; ++i) {
        const uint32_t flags = KeyGetFlags(i);
        if ((flags & kKFCurveInterpolationMask) != interpolation) return 0;
        if (interpolation == kKFCurveInterpolationCubic && (flags & kKFCurveTangentAuto) == 0) return 0;
    }
    for (int i = 2; i < mKeyCount; ++i) {
        const int64_t step = FbxTickSpan(Key(i - 1).time, Key(i).time);
        // Each step is compared with the first interval, not with the step before, so small
        // differences cannot creep. One tick of rounding is allowed: after an interval of 100,
        // steps of 99 and 101 pass and 102 returns 1.
        const int64_t off = FbxTickSpan(interval, step);
        if (off > 1 || off < -1) return 1;
    }
    return 2;
}

} // namespace Tessarine::fbx
