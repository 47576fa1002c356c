/*
 * Edits the keys of animation curves one by one or by span (inserting, moving, offsetting,
 * scaling, removing, replacing) while holding on to the slopes around the change. Insertions,
 * moves and removals share a pattern: read the neighbouring slopes, alter the keys, write the
 * slopes back, since altering a key can change how its neighbours' tangents come out. The free
 * functions hold the logic and the KFCurve members at the end forward to them. KeyModifyBegin and
 * KeyModifyEnd bracket the edits; the pairs nest, and an early return in between has to close its
 * own. Insertions and removals shift indices, so keys are found again by time.
 */
#include "sdk/fbx/animation/KFCurveEdit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::fbx {

namespace {

// Interpolation is a field that has to be masked and compared, while the tangent modes are tested
// as single bits. The three tests below also demand cubic interpolation, so a tangent bit left on
// a non-cubic key has no effect here.
bool EditIsCubic(uint32_t flags) { return (flags & kKFCurveInterpolationMask) == kKFCurveInterpolationCubic; }
bool EditIsTcb(uint32_t flags) { return EditIsCubic(flags) && (flags & kKFCurveTangentTcb) != 0; }
bool EditIsAuto(uint32_t flags) { return EditIsCubic(flags) && (flags & kKFCurveTangentAuto) != 0; }
bool EditIsUser(uint32_t flags) { return EditIsCubic(flags) && (flags & kKFCurveTangentUser) != 0; }

// Index of the key at exactly this time, -1 when there is none.
int KeyAtTime(const KFCurve& curve, int64_t time)
{
    const double x = curve.KeyFind(time);
    // The negated comparison turns away NaN as well as negative positions.
    if (!(x >= 0.0)) return -1;
    const int k = static_cast<int>(x);
    // A position between keys, such as 2.4, truncates to 2, differs from it and gives -1. The time
    // comparison that follows is still needed, because a time very close to a key could round to a
    // whole position.
    if (static_cast<double>(k) != x || k >= curve.KeyGetCount()) return -1;
    return curve.KeyGetTime(k) == time ? k : -1;
}

// Index of the first key at or after the time (count when none).
int FirstAtOrAfter(const KFCurve& curve, int64_t time)
{
    const int count = curve.KeyGetCount();
    int lo = 0;
    int hi = count;
    // Binary search that relies on ascending key times: keys below lo are earlier than the time,
    // keys from hi on are not. With times 0, 10, 20 and time 15, mid 1 moves lo to 2, mid 2 moves
    // hi to 2, and the result is 2.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (curve.KeyGetTime(mid) < time) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Flat wins when both options are set. In the usual TCB formula the slopes carry a factor of 1 -
// tension, so a tension of 1 makes them zero.
void TcbOptionParameters(uint32_t option, float& tension, float& continuity)
{
    tension = 0.0f;
    continuity = 0.0f;
    if ((option & kKFCurveInsertFlat) != 0) tension = 1.0f;
    else if ((option & kKFCurveInsertFlatBreak) != 0) continuity = -1.0f;
}

// Makes a key with zero slopes and weights of one third; it knows nothing of the curve around it.
// KFCurveKeyInsertShaped sets the real slopes once the key is in place between its neighbours.
KFCurveKeyData BuildKey(int64_t time, float value, uint32_t interpolation, uint32_t tangentMode, uint32_t option)
{
    KFCurveKeyData data;
    if (interpolation == kKFCurveInterpolationCubic && (tangentMode & kKFCurveTangentTcb) != 0) {
        float tension = 0.0f;
        float continuity = 0.0f;
        TcbOptionParameters(option, tension, continuity);
        data.FillTcb(time, value, tension, continuity, 0.0f);
        return data;
    }
    uint32_t mode = tangentMode;
    if ((option & (kKFCurveInsertFlat | kKFCurveInsertFlatBreak)) != 0 && (mode & kKFCurveTangentAuto) != 0)
        mode |= kKFCurveGenericBreak;
    data.Fill(time, value, interpolation, mode, 0.0f, 0.0f, 0, 1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
    return data;
}

// Solves the weighted time Bezier (0, wR, 1 - wL, 1) for the parameter at which it reaches the fraction.
double SolveBezierParameter(double fraction, double wR, double wL)
{
    double lo = 0.0;
    double hi = 1.0;
    // Bisection works because the time polynomial does not decrease for weights between 0 and 1.
    // Sixty halvings bring the interval down to about the precision of a double. With both weights
    // at 1/3 the polynomial reduces to u, so the answer is the fraction itself.
    for (int n = 0; n < 60; ++n) {
        const double u = 0.5 * (lo + hi);
        const double v = 1.0 - u;
        const double t = 3.0 * v * v * u * wR + 3.0 * v * u * u * (1.0 - wL) + u * u * u;
        if (t < fraction) lo = u;
        else hi = u;
    }
    return 0.5 * (lo + hi);
}

// Re-weights the two neighbours of a key inserted into a weighted segment so that the timing is kept.
void SplitWeights(KFCurve& curve, int index, double fraction, double wR, double wL)
{
    // A weighted segment does not run evenly in time, so the key's share of the segment's duration
    // first has to be turned into the Bezier parameter at which to cut.
    const double u = SolveBezierParameter(fraction, wR, wL);
    // De Casteljau on the time control values 0, wR, 1 - wL, 1.
    const double p1 = wR;
    const double p2 = 1.0 - wL;
    const double a = u * p1;
    const double b = p1 + u * (p2 - p1);
    const double c = p2 + u * (1.0 - p2);
    const double d = a + u * (b - a);
    const double e = b + u * (c - b);
    const double m = d + u * (e - d);
    const double right = 1.0 - fraction;
    // A key on either end of the segment leaves one part without duration, and the divisions below
    // would be by zero.
    if (fraction <= 0.0 || right <= 0.0) return;
    // Weights are fractions of their own segment, so each handle length is divided by the duration
    // of the part it now belongs to. With wR = wL = 0.5 and a cut at 0.5, a is 0.25, d 0.375, m
    // 0.5, e 0.625 and c 0.75, which gives weights 0.5, 0.25, 0.25 and 0.5.
    const float previousRight = static_cast<float>(a / fraction);
    const float newLeft = static_cast<float>((m - d) / fraction);
    const float newRight = static_cast<float>((e - m) / right);
    const float nextLeft = static_cast<float>((1.0 - c) / right);
    // Both neighbours have to exist here; the caller requests a split only when they do.
    curve.KeySetRightWeighted(index - 1, true);
    curve.KeySetRightWeight(index - 1, previousRight);
    curve.KeySetLeftWeighted(index, true);
    curve.KeySetLeftWeight(index, newLeft);
    curve.KeySetRightWeighted(index, true);
    curve.KeySetRightWeight(index, newRight);
    curve.KeySetLeftWeighted(index + 1, true);
    curve.KeySetLeftWeight(index + 1, nextLeft);
}

// TCB keys are refitted to the derivatives they had; automatic keys get biases for them.
void RefitKey(KFCurve& curve, int index, float left, float right)
{
    // Expects the slopes read before the edit, and the keys around the index already in their
    // final places, since the parameters are computed from the curve as it stands now. Keys that
    // are neither TCB nor automatic are left alone.
    if (index < 0 || index >= curve.KeyGetCount()) return;
    const uint32_t flags = curve.KeyGetFlags(index);
    if (EditIsTcb(flags)) {
        float tension = 0.0f;
        float continuity = 0.0f;
        float bias = 0.0f;
        KFCurveTcbFromSlopes(tension, continuity, bias, left, right, curve, index);
        curve.KeySetTCB(index, curve.KeyGetTime(index), curve.KeyGetValue(index), tension, continuity, bias);
    } else if (EditIsAuto(flags)) {
        double leftBias = 0.0;
        double rightBias = 0.0;
        KFCurveAutoBiasesFromSlopes(left, right, curve, index, leftBias, rightBias);
        // The first key has no segment on its left, so there is no left bias to store.
        if (index > 0) curve.KeySetLeftAuto(index, static_cast<float>(leftBias));
        curve.KeySetRightAuto(index, static_cast<float>(rightBias));
    }
}

// Re-inserts a key at a new time (moved past or onto a neighbour): the key, the key that followed it and the key that
// follows it at the new place keep their left sides.
int ReinsertKey(KFCurve& curve, int index, int64_t time, float valueOffset)
{
    const int64_t tolerance = KFCurveGetTimeTolerance();
    KFCurveKeyData data = curve.KeyGet(index);
    data.value += valueOffset;
    while (true) {
        const int at = KeyAtTime(curve, time);
        // Steps the time forward until no other key sits on it; meeting the moved key itself is
        // fine, as it is about to be removed. The last condition stops the stepping before the
        // addition could overflow.
        if (at < 0 || at == index || time > INT64_MAX - tolerance) break;
        time += tolerance;
    }
    // The three left sides and the followers' times are read before the removal, which shifts
    // indices and changes the segments. With keys at 0, 10, 20, 30 and the key at 10 going to 25,
    // the old follower is 20 and the new one 30.
    const KFCurveTangentInfo movedLeft = curve.KeyGetLeftDerivativeInfo(index);
    const int count = curve.KeyGetCount();
    const bool hasFollower = index + 1 < count;
    const int64_t followerTime = hasFollower ? curve.KeyGetTime(index + 1) : 0;
    const KFCurveTangentInfo followerLeft = curve.KeyGetLeftDerivativeInfo(index + 1);
    // Searching from time + 1 finds the first key strictly later than the target; the guard avoids
    // overflow at the largest time.
    int newFollower = time < INT64_MAX ? FirstAtOrAfter(curve, time + 1) : curve.KeyGetCount();
    // The moved key cannot be its own follower. This happens when it goes back only slightly,
    // without passing the key before it, and the follower is then the one after it.
    if (newFollower == index) ++newFollower;
    const bool hasNewFollower = newFollower < count;
    const int64_t newFollowerTime = hasNewFollower ? curve.KeyGetTime(newFollower) : 0;
    const KFCurveTangentInfo newFollowerLeft = curve.KeyGetLeftDerivativeInfo(newFollower);

    curve.KeyRemove(index);
    data.time = time;
    const int added = curve.KeyAdd(time, data);
    if (added < 0) return -1;
    curve.KeySetLeftDerivativeInfo(added, movedLeft);
    if (hasFollower) {
        // Looked up by time because the removal and the addition may have shifted this key's
        // index.
        const int k = KeyAtTime(curve, followerTime);
        if (k >= 0) curve.KeySetLeftDerivativeInfo(k, followerLeft);
    }
    if (hasNewFollower) {
        const int k = KeyAtTime(curve, newFollowerTime);
        if (k >= 0) curve.KeySetLeftDerivativeInfo(k, newFollowerLeft);
    }
    return added;
}

bool IsSelected(const KFCurve& curve, int index) { return (curve.KeyGetFlags(index) & kKFCurveSelected) != 0; }

// Negates the value of a key around an offset (offset - value) with its user and break slopes.
void ApplyValueOffset(KFCurve& curve, int index, float offset, bool negate)
{
    // A negated key with value 3 and offset 10 becomes 7. A mirrored value reverses the direction
    // of the curve, which is why the slopes are multiplied by -1 as well; a plain shift leaves
    // slopes as they are.
    const float value = curve.KeyGetValue(index);
    if (negate) {
        curve.KeySetValue(index, offset - value);
        KFCurveKeyScaleSlopes(curve, index, -1.0f);
    } else {
        curve.KeySetValue(index, value + offset);
    }
}

// Chooses what ReplaceSpan does to the copied values: nothing, a factor that varies along the
// span, or an offset.
enum class ReplaceKind { Plain, Scaled, Offset };

// factor0 and factor1 apply at the start and the end of the copied span and are used only for
// Scaled. For Offset, the members ending in 0 act on the copied keys and those ending in 1 on the
// curve's keys after them.
struct ReplaceParameters {
    ReplaceKind kind = ReplaceKind::Plain;
    float factor0 = 1.0f;
    float factor1 = 1.0f;
    float offset0 = 0.0f;
    bool negate0 = false;
    float offset1 = 0.0f;
    bool negate1 = false;
};

// Clears the target span and copies the source's keys into it, or, when the source has no key
// there, optionally fills it with the source's default value. start and stop are source times;
// timeOffset turns them into curve times. The source has to be a different curve object, since the
// curve's keys are removed before the source's are read.
void ReplaceSpan(KFCurve& curve, const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                 bool insertBoundaryKeys, int64_t timeOffset, const ReplaceParameters& parameters)
{
    const int sourceCount = source.KeyGetCount();
    if (sourceCount == 0 && curve.KeyGetCount() == 0) return;
    curve.KeyModifyBegin();
    const bool finiteStart = start > kKFCurveSpanStartInfinite;
    const bool finiteStop = stop < kKFCurveSpanStopInfinite;
    if (sourceCount > 0) {
        // An open end is replaced by the source's own first or last key time, so the removal
        // reaches no further than the source does.
        if (!finiteStart) start = source.KeyGetTime(0);
        if (!finiteStop) stop = source.KeyGetTime(sourceCount - 1);
    }
    const int first = sourceCount > 0 ? FirstAtOrAfter(source, start) : 0;
    const int last =
            sourceCount > 0 ? FirstAtOrAfter(source, stop == kKFCurveSpanStopInfinite ? stop : stop + 1) - 1 : -1;
    const bool copying = sourceCount > 0 && first <= last;
    // Shrinks the span to the keys actually copied, so the curve's own keys between the given
    // limits and those keys survive. For a span 0 to 100 with source keys at 20 and 80, only 20 to
    // 80 is cleared.
    if (copying && !keepGivenSpan) {
        start = source.KeyGetTime(first);
        stop = source.KeyGetTime(last);
    }
    // Without source keys the offset is ignored and the span is taken directly in curve times.
    const int64_t offset = sourceCount > 0 ? timeOffset : 0;
    const int64_t targetStart = start + offset;
    const int64_t targetStop = stop + offset;

    // Both slopes have to be read before the removal below, after which the curve no longer has
    // its old shape at the seams.
    const float slopeBefore = curve.KeyGetCount() > 0 ? curve.EvaluateLeftDerivative(targetStart) : 0.0f;
    const float slopeAfter = curve.KeyGetCount() > 0 ? curve.EvaluateRightDerivative(targetStop) : 0.0f;
    KFCurveKeyRemoveTimeRange(curve, targetStart, targetStop, true);

    if (copying) {
        const bool offsetValues = parameters.kind == ReplaceKind::Offset && std::fabs(parameters.offset0) > 0.000001f;
        int lastCopied = -1;
        for (int k = first; k <= last; ++k) {
            const int index = curve.KeyAddFromCurve(source.KeyGetTime(k) + offset, source, k);
            if (index < 0) continue;
            lastCopied = index;
            if (parameters.kind == ReplaceKind::Scaled) {
                const double span = static_cast<double>(stop - start);
                // The position runs from 0 at start to 1 at stop, and a span of no length uses
                // factor0. For a span 0 to 100, a key at 25 and factors 1 and 3, r is 0.25 and the
                // factor 0.75 * 1 + 0.25 * 3 = 1.5.
                const double r = span > 0.0 ? static_cast<double>(source.KeyGetTime(k) - start) / span : 0.0;
                const double factor = (1.0 - r) * parameters.factor0 + r * parameters.factor1;
                curve.KeySetValue(index, static_cast<float>(curve.KeyGetValue(index) * factor));
            } else if (offsetValues) {
                ApplyValueOffset(curve, index, parameters.offset0, parameters.negate0);
            }
        }
        // Shifts the rest of the curve after the last copied key, up to its end, so that it can
        // join on to the new values.
        if (parameters.kind == ReplaceKind::Offset && std::fabs(parameters.offset1) > 0.000001f && lastCopied >= 0) {
            for (int k = lastCopied + 1; k < curve.KeyGetCount(); ++k)
                ApplyValueOffset(curve, k, parameters.offset1, parameters.negate1);
        }
        // The seams keep the slopes the curve had there.
        if (finiteStart) {
            // Only ends that were given as finite are matched to the curve; at an open end the
            // copied key keeps the slope it came with.
            const int k = FirstAtOrAfter(curve, targetStart);
            if (k < curve.KeyGetCount()) {
                const uint32_t flags = curve.KeyGetFlags(k);
                if (EditIsUser(flags) || EditIsAuto(flags)) curve.KeySetLeftDerivative(k, slopeBefore);
            }
        }
        if (finiteStop && lastCopied >= 0) {
            const uint32_t flags = curve.KeyGetFlags(lastCopied);
            if (EditIsUser(flags) || EditIsAuto(flags)) curve.KeySetRightDerivative(lastCopied, slopeAfter);
        }
    } else if (insertBoundaryKeys) {
        // The value has to be put in the cache first, because KFCurveKeyInsertShaped takes it from
        // there. An empty curve has no shape to hold, so it gets no such key.
        const auto insertShaped = [&curve](int64_t time) {
            if (curve.KeyGetCount() == 0) return;
            curve.SetCache(time, curve.Evaluate(time));
            KFCurveKeyInsertShaped(curve, nullptr, kKFCurveInterpolationCubic, kKFCurveTangentUser, 0, true);
        };
        // Keys one time unit outside the span pin the remaining curve, so the flat keys added next
        // bend it only within that single unit. The comparisons keep the -1 and +1 from
        // overflowing.
        if (targetStart > INT64_MIN) insertShaped(targetStart - 1);
        if (targetStop < INT64_MAX) insertShaped(targetStop + 1);
        const float value = source.GetDefaultValue();
        for (const int64_t time : {targetStart, targetStop}) {
            KFCurveKeyData data;
            data.Fill(time, value, kKFCurveInterpolationCubic, kKFCurveTangentUser, 0.0f, 0.0f, 0, 1.0f / 3.0f,
                      1.0f / 3.0f, 0.0f, 0.0f);
            const int index = curve.KeyAdd(time, data);
            if (index < 0) continue;
            curve.KeySetRightDerivative(index, 0.0f);
            curve.KeySetLeftDerivative(index, 0.0f);
        }
    }
    curve.KeyModifyEnd();
}

} // namespace

// Inserts a key or updates the one already at that position. The value comes from the curve's
// cache even when a time is passed, so the caller has to set the cache for that time beforehand.
bool KFCurveKeyInsertShaped(KFCurve& curve, int* outIndex, uint32_t interpolation, uint32_t tangentMode,
                            uint32_t option, bool replaceExisting, int64_t time, double indexTolerance)
{
    if (time == kKFCurveNoCachedTime) {
        if (!curve.IsCacheValid()) return false;
        time = curve.GetCachedTime();
    }
    const float value = curve.GetCachedValue();
    const bool flat = (option & (kKFCurveInsertFlat | kKFCurveInsertFlatBreak)) != 0;
    curve.KeyModifyBegin();
    int index = -1;
    const int count = curve.KeyGetCount();
    if (count == 0) {
        index = curve.KeyAdd(time, BuildKey(time, value, interpolation, tangentMode, option));
        if (outIndex) *outIndex = index;
        curve.KeyModifyEnd();
        return index >= 0;
    }
    const double x = curve.KeyFind(time);
    // Floor and ceiling agree only when the position lies within the tolerance of a whole index.
    // With x = 2.9999 and tolerance 0.001 both give 3, so key 3 is hit; with x = 2.5 they give 2
    // and 3, and a new key is made.
    const double onLow = std::floor(x + indexTolerance);
    if (x >= 0.0 && onLow == std::ceil(x - indexTolerance) && onLow < count) {
        index = static_cast<int>(onLow);
        // A split request leaves the existing key as it is, since the curve is already divided
        // there. Otherwise replaceExisting decides between rewriting the whole key and changing
        // just its time and value.
        if ((option & kKFCurveInsertSplit) == 0) {
            if (!replaceExisting) {
                curve.KeySetTime(index, time);
                curve.KeySetValue(index, value);
            } else {
                curve.KeySet(index, BuildKey(time, value, interpolation, tangentMode, option));
            }
        }
        if (outIndex) *outIndex = index;
        curve.KeyModifyEnd();
        return true;
    }

    // Between keys (or outside them): the neighbours keep their facing tangents.
    const float slope = curve.EvaluateLeftDerivative(time);
    const int next = FirstAtOrAfter(curve, time);
    const int previous = next - 1;
    const bool hasPrevious = previous >= 0;
    const bool hasNext = next < count;
    // Everything about the neighbours is read before KeyAdd, because the new key changes the
    // segments from which their tangents are worked out.
    const KFCurveTangentInfo previousRight = curve.KeyGetRightDerivativeInfo(previous);
    const KFCurveTangentInfo nextLeft = curve.KeyGetLeftDerivativeInfo(next);
    const float previousLeftSlope = hasPrevious ? curve.KeyGetLeftDerivative(previous) : 0.0f;
    const float nextRightSlope = hasNext ? curve.KeyGetRightDerivative(next) : 0.0f;
    // Weights are recomputed only when both facing sides are weighted and the new key is cubic but
    // not TCB. Otherwise the fraction below goes unused.
    const bool split = (option & kKFCurveInsertSplit) != 0 && hasPrevious && hasNext
                       && interpolation == kKFCurveInterpolationCubic && (tangentMode & kKFCurveTangentTcb) == 0
                       && curve.KeyIsRightWeighted(previous) && curve.KeyIsLeftWeighted(next);
    const double wR = split ? curve.KeyGetRightWeight(previous) : 0.0;
    const double wL = split ? curve.KeyGetLeftWeight(next) : 0.0;
    const double fraction = hasPrevious && hasNext
                                    ? (static_cast<double>(time) - static_cast<double>(curve.KeyGetTime(previous)))
                                              / (static_cast<double>(curve.KeyGetTime(next))
                                                 - static_cast<double>(curve.KeyGetTime(previous)))
                                    : 0.0;

    index = curve.KeyAdd(time, BuildKey(time, value, interpolation, tangentMode, option));
    if (index < 0) {
        if (outIndex) *outIndex = -1;
        curve.KeyModifyEnd();
        return false;
    }
    // The new key sits directly between the two, so the former previous key is at index - 1 and
    // the former next one at index + 1.
    if (hasPrevious) curve.KeySetRightDerivativeInfo(index - 1, previousRight, true);
    if (hasNext) curve.KeySetLeftDerivativeInfo(index + 1, nextLeft, true);
    KFCurveTangentInfo own;
    if (flat) {
        own.derivative = 0.0f;
        own.autoBias = 100.0f;
        curve.KeySetLeftDerivativeInfo(index, own);
        curve.KeySetRightDerivativeInfo(index, own);
    } else {
        own.derivative = slope;
        curve.KeySetLeftDerivativeInfo(index, own, true);
        curve.KeySetRightDerivativeInfo(index, own, true);
    }
    if (split) SplitWeights(curve, index, fraction, wR, wL);
    // Automatic and TCB keys among the three take the derivatives they had.
    if (hasPrevious) RefitKey(curve, index - 1, previousLeftSlope, previousRight.derivative);
    // A flat key is skipped, as a refit would give it the slope of the old curve again.
    if (!flat) RefitKey(curve, index, slope, slope);
    if (hasNext) RefitKey(curve, index + 1, nextLeft.derivative, nextRightSlope);
    if (outIndex) *outIndex = index;
    curve.KeyModifyEnd();
    return true;
}

// Adds a key on the curve without changing its value there. A key already at that time is returned
// untouched; the result is -1 when the shaped insertion fails.
int KFCurveKeyInsert(KFCurve& curve, int64_t time, int* hint)
{
    const int count = curve.KeyGetCount();
    if (count == 0 || time > curve.KeyGetTime(count - 1)) return curve.KeyAddAtCurrentValue(time, hint);
    const double x = curve.KeyFind(time, hint);
    // Rounds up to the key at or after the time and clamps to a valid index. Position 2.4 gives n
    // = 3, and unless that key has exactly this time, key 2, which starts the segment, lends its
    // interpolation and tangent mode.
    const int n =
            x > 0.0 ? std::min(static_cast<int>(std::ceil(std::min(x, static_cast<double>(count)))), count - 1) : 0;
    if (curve.KeyGetTime(n) == time) return n;
    const int reference = n > 0 ? n - 1 : 0;
    curve.SetCache(time, curve.Evaluate(time, hint));
    int index = -1;
    KFCurveKeyInsertShaped(curve, &index, curve.KeyGetInterpolation(reference), curve.KeyGetTangentMode(reference), 0,
                           true);
    return index;
}

// Returns the key's index after the move, which differs from the old one when it passes a
// neighbour, or -1 for an invalid index.
int KFCurveKeyMove(KFCurve& curve, int index, int64_t time)
{
    const int count = curve.KeyGetCount();
    if (index < 0 || index >= count) return -1;
    const int64_t tolerance = KFCurveGetTimeTolerance();
    const int64_t old = curve.KeyGetTime(index);
    const int64_t delta = time - old;
    curve.KeyModifyBegin();
    bool clear = true;
    // Only the neighbour in the direction of travel matters. With keys at 10 and 20, moving the
    // first to 25 makes the gap -5, which is below the tolerance, so the key is taken out and put
    // in again to keep the times in order.
    if (delta <= 0 && index > 0) clear = time - curve.KeyGetTime(index - 1) >= tolerance;
    else if (delta > 0 && index + 1 < count) clear = curve.KeyGetTime(index + 1) - time >= tolerance;
    int result = index;
    if (clear) curve.KeySetTime(index, time);
    else result = ReinsertKey(curve, index, time, 0.0f);
    curve.KeyModifyEnd();
    return result;
}

// Shifts keys in time and value. A curve without keys consists of its default value alone, so only
// that is shifted, and not when just selected keys are meant.
bool KFCurveKeyOffset(KFCurve& curve, bool selectedOnly, int64_t timeOffset, float valueOffset)
{
    curve.KeyModifyBegin();
    const int count = curve.KeyGetCount();
    if (count == 0) {
        if (!selectedOnly) curve.SetDefaultValue(curve.GetDefaultValue() + valueOffset);
        curve.KeyModifyEnd();
        return true;
    }
    if (!selectedOnly) {
        // Goes through the keys with the leading one first, so that none lands on a neighbour that
        // has yet to move. With keys at 0 and 10 and an offset of 10, the second goes to 20 before
        // the first goes to 10.
        const bool backwards = timeOffset > 0;
        for (int n = 0; n < count; ++n) {
            const int i = backwards ? count - 1 - n : n;
            curve.KeySetTime(i, curve.KeyGetTime(i) + timeOffset);
            curve.KeySetValue(i, curve.KeyGetValue(i) + valueOffset);
        }
        curve.KeyModifyEnd();
        return true;
    }
    // Selected keys, in the order of travel, found again by time since re-insertions shift indices.
    std::vector<int64_t> times;
    for (int i = 0; i < count; ++i)
        if (IsSelected(curve, i)) times.push_back(curve.KeyGetTime(i));
    if (timeOffset > 0) std::reverse(times.begin(), times.end());
    const int64_t tolerance = KFCurveGetTimeTolerance();
    for (const int64_t old : times) {
        const int i = KeyAtTime(curve, old);
        if (i < 0) continue;
        const int64_t target = old + timeOffset;
        // Stays true for a time offset of zero, where only the value changes and no neighbour can
        // be met. An unselected key in the way sends the moved key through ReinsertKey.
        bool clear = true;
        if (timeOffset > 0 && i + 1 < curve.KeyGetCount()) clear = curve.KeyGetTime(i + 1) - target >= tolerance;
        else if (timeOffset < 0 && i > 0) clear = target - curve.KeyGetTime(i - 1) >= tolerance;
        if (clear) {
            curve.KeySetTime(i, target);
            curve.KeySetValue(i, curve.KeyGetValue(i) + valueOffset);
        } else {
            ReinsertKey(curve, i, target, valueOffset);
        }
    }
    curve.KeyModifyEnd();
    return true;
}

// The default value changes only when there are no keys, unlike in the scaling functions below,
// which change it whenever the call is not limited to selected keys.
void KFCurveKeySetValueAll(KFCurve& curve, bool selectedOnly, float value)
{
    curve.KeyModifyBegin();
    const int count = curve.KeyGetCount();
    if (count == 0 && !selectedOnly) curve.SetDefaultValue(value);
    for (int i = 0; i < count; ++i)
        if (!selectedOnly || IsSelected(curve, i)) curve.KeySetValue(i, value);
    curve.KeyModifyEnd();
}

void KFCurveKeyScaleValue(KFCurve& curve, bool selectedOnly, float factor)
{
    curve.KeyModifyBegin();
    if (!selectedOnly) curve.SetDefaultValue(curve.GetDefaultValue() * factor);
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        if (!selectedOnly || IsSelected(curve, i)) curve.KeySetValue(i, curve.KeyGetValue(i) * factor);
    curve.KeyModifyEnd();
}

void KFCurveKeyScaleTangent(KFCurve& curve, bool selectedOnly, float factor)
{
    curve.KeyModifyBegin();
    if (!selectedOnly) curve.SetDefaultValue(curve.GetDefaultValue() * factor);
    for (int i = 0; i < curve.KeyGetCount(); ++i)
        if (!selectedOnly || IsSelected(curve, i)) KFCurveKeyScaleSlopes(curve, i, factor);
    curve.KeyModifyEnd();
}

// Scaling values and slopes by the same factor stretches the segments between user keys vertically
// while keeping their form.
void KFCurveKeyScaleValueAndTangent(KFCurve& curve, bool selectedOnly, float factor)
{
    curve.KeyModifyBegin();
    if (!selectedOnly) curve.SetDefaultValue(curve.GetDefaultValue() * factor);
    for (int i = 0; i < curve.KeyGetCount(); ++i) {
        if (selectedOnly && !IsSelected(curve, i)) continue;
        curve.KeySetValue(i, curve.KeyGetValue(i) * factor);
        KFCurveKeyScaleSlopes(curve, i, factor);
    }
    curve.KeyModifyEnd();
}

// Works on stored slopes, so it matters only for cubic keys with user tangents on one side of the
// segment or the other; an invalid index or a factor of 1 changes nothing.
void KFCurveKeyScaleSlopes(KFCurve& curve, int index, float factor)
{
    if (index < 0 || index >= curve.KeyGetCount() || factor == 1.0f) return;
    const uint32_t flags = curve.KeyGetFlags(index);
    if (!EditIsCubic(flags)) return;
    const bool user = EditIsUser(flags);
    const bool nextUser = index + 1 < curve.KeyGetCount() && EditIsUser(curve.KeyGetFlags(index + 1));
    curve.KeyModifyBegin();
    if (user) curve.KeySetDataFloat(index, 0, curve.KeyGetDataFloat(index, 0) * factor);
    // Float 1 holds the left slope of the next key, so it has to be scaled for that key's sake
    // even when this one is not a user key. When all keys are processed, each stored slope is
    // therefore scaled once.
    if (user || nextUser) curve.KeySetDataFloat(index, 1, curve.KeyGetDataFloat(index, 1) * factor);
    curve.KeyModifyEnd();
}

// Removes the keys first to last, both included, and returns false without a change when the range
// is reversed or reaches outside the curve.
bool KFCurveKeyRemoveRange(KFCurve& curve, int first, int last)
{
    const int count = curve.KeyGetCount();
    if (count == 0 || first > last || first < 0 || last >= count) return false;
    if (first == last) return curve.KeyRemove(first);
    curve.KeyModifyBegin();
    if (first == 0 && last == count - 1) {
        // With no key left, the curve falls back to its default value, so the first key's value is
        // kept there.
        const float value = curve.KeyGetValue(0);
        curve.KeyClear();
        curve.SetDefaultValue(value);
        curve.KeyModifyEnd();
        return true;
    }
    const bool hasAfter = last + 1 < count;
    // The left slope of the key after the gap is stored with the key before it, which is about to
    // go, so it is read now and written back later.
    const KFCurveTangentInfo afterLeft = hasAfter ? curve.KeyGetLeftDerivativeInfo(last + 1) : KFCurveTangentInfo{};
    // The remaining keys with copies of their attributes, set back in one go.
    const int remaining = count - (last - first + 1);
    // Sized up front because the keys below point into this vector; growing it while filling could
    // move the attributes and leave those pointers dangling.
    std::vector<KFCurveKeyAttr> attrs(static_cast<size_t>(remaining));
    // Rounded up to whole blocks, since the keys are handed over as one pointer per block. If a
    // block held 4 keys, 6 remaining keys would need 8 slots, with the last two left unused.
    std::vector<KFCurveKey> keys(static_cast<size_t>((remaining + kKFCurveBlockKeys - 1) / kKFCurveBlockKeys)
                                 * kKFCurveBlockKeys);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (i >= first && i <= last) continue;
        attrs[static_cast<size_t>(n)] = *curve.KeyGetAttr(i);
        keys[static_cast<size_t>(n)] =
                KFCurveKey{curve.KeyGetTime(i), &attrs[static_cast<size_t>(n)], curve.KeyGetValue(i)};
        ++n;
    }
    std::vector<const KFCurveKey*> blocks;
    for (size_t b = 0; b < keys.size(); b += kKFCurveBlockKeys) blocks.push_back(&keys[b]);
    curve.KeySetAll(blocks.data(), remaining);
    // The key after the gap now has index first: removing 2 to 3 out of 6 turns key 4 into key 2.
    // Nothing is restored when the gap was at the start, where that key has no left segment, or at
    // the end, where there is no such key.
    if (first < remaining && first > 0) curve.KeySetLeftDerivativeInfo(first, afterLeft);
    curve.Notify(kKFCurveChangeKeyRemoved, first);
    curve.Notify(kKFCurveChangeKeyRemoved, last);
    curve.KeyModifyEnd();
    return true;
}

// Turns the times into an index range. With keys at 0, 10, 20, 30 and the span 10 to 30, the
// inclusive form removes keys 1 to 3 and the exclusive one only key 2. Returns false when no key
// lies inside.
bool KFCurveKeyRemoveTimeRange(KFCurve& curve, int64_t start, int64_t stop, bool inclusive)
{
    int first = FirstAtOrAfter(curve, start);
    int last = FirstAtOrAfter(curve, stop);
    if (last < curve.KeyGetCount() && curve.KeyGetTime(last) == stop) {
        if (!inclusive) --last;
    } else {
        --last;
    }
    if (!inclusive && first < curve.KeyGetCount() && curve.KeyGetTime(first) == start) ++first;
    if (first > last) return false;
    return KFCurveKeyRemoveRange(curve, first, last);
}

// Appends to the output without clearing it, so results of several calls can be collected. The
// index range is clamped to the curve, and both value limits are included.
void KFCurveKeyFindInValueRange(const KFCurve& curve, std::vector<int>& out, int first, int last, float lowest,
                                float highest)
{
    first = std::max(first, 0);
    last = std::min(last, curve.KeyGetCount() - 1);
    for (int i = first; i <= last; ++i) {
        const float value = curve.KeyGetValue(i);
        if (value >= lowest && value <= highest) out.push_back(i);
    }
}

void KFCurveReplace(KFCurve& curve, const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                    bool insertBoundaryKeys, int64_t timeOffset)
{
    ReplaceSpan(curve, source, start, stop, keepGivenSpan, insertBoundaryKeys, timeOffset, ReplaceParameters{});
}

void KFCurveReplaceScaled(KFCurve& curve, const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                          bool insertBoundaryKeys, int64_t timeOffset, float factor0, float factor1)
{
    ReplaceParameters parameters;
    parameters.kind = ReplaceKind::Scaled;
    parameters.factor0 = factor0;
    parameters.factor1 = factor1;
    ReplaceSpan(curve, source, start, stop, keepGivenSpan, insertBoundaryKeys, timeOffset, parameters);
}

void KFCurveReplaceOffset(KFCurve& curve, const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                          bool insertBoundaryKeys, int64_t timeOffset, float offset0, bool negate0, float offset1,
                          bool negate1)
{
    ReplaceParameters parameters;
    parameters.kind = ReplaceKind::Offset;
    parameters.offset0 = offset0;
    parameters.negate0 = negate0;
    parameters.offset1 = offset1;
    parameters.negate1 = negate1;
    ReplaceSpan(curve, source, start, stop, keepGivenSpan, insertBoundaryKeys, timeOffset, parameters);
}

// Adds all the source's keys, shifted so that its first one lands on the given time. Existing keys
// are not pushed back to make room, and an empty source changes nothing.
void KFCurveCurveInsert(KFCurve& curve, const KFCurve& source, int64_t time, const KFCurveTangentInfo& seamLeft)
{
    const int sourceCount = source.KeyGetCount();
    if (sourceCount == 0) return;
    const int64_t offset = time - source.KeyGetTime(0);
    const int count = curve.KeyGetCount();
    curve.KeyModifyBegin();
    // Past the last key the source can simply be appended in order, with the space reserved once;
    // otherwise each key has to be sorted in among the existing ones.
    if (count == 0 || time > curve.KeyGetTime(count - 1)) {
        curve.KeyReserve(count + sourceCount);
        int firstAppended = -1;
        for (int k = 0; k < sourceCount; ++k) {
            const int index = curve.KeyAppendFromCurve(source.KeyGetTime(k) + offset, source, k);
            if (firstAppended < 0) firstAppended = index;
        }
        // Index 0 is left out, because a curve that was empty has no segment before its first key
        // to which the seam slope could apply.
        if (firstAppended > 0) curve.KeySetLeftDerivativeInfo(firstAppended, seamLeft);
    } else {
        for (int k = 0; k < sourceCount; ++k) {
            const int index = curve.KeyAddFromCurve(source.KeyGetTime(k) + offset, source, k);
            if (index <= 0) continue;
            // The first source key has no source segment before it, so its left side comes from
            // the caller's seam slope.
            if (k == 0) {
                curve.KeySetLeftDerivativeInfo(index, seamLeft);
                continue;
            }
            // The segment before the key is the source's: its next-left slope, weight and weighted flag.
            const KFCurveKeyAttr& previous = *source.KeyGetAttr(k - 1);
            curve.KeySetDataFloat(index - 1, 1, previous.GetFloat(1));
            const bool weighted = (previous.flags & kKFCurveWeightedNextLeft) != 0;
            curve.KeySetLeftWeighted(index, weighted);
            // The stored integer is a weight in steps of 1/9999, so 3333 gives about 0.3333.
            if (weighted) curve.KeySetLeftWeight(index, previous.GetHalf(1) / 9999.0f);
            curve.KeySetLeftDerivativeInfo(index, source.KeyGetLeftDerivativeInfo(k));
        }
    }
    // A cached value may come from before these keys were added and no longer match the curve.
    curve.ClearCache();
    curve.KeyModifyEnd();
}

// ---- The curve's own editing members ----

int KFCurve::KeyInsert(int64_t time, int* hint) { return KFCurveKeyInsert(*this, time, hint); }
bool KFCurve::KeyInsertShaped(int* outIndex, uint32_t interpolation, uint32_t tangentMode, uint32_t option,
                              bool replaceExisting, int64_t time, double indexTolerance)
{
    return KFCurveKeyInsertShaped(*this, outIndex, interpolation, tangentMode, option, replaceExisting, time,
                                  indexTolerance);
}
int KFCurve::KeyMove(int index, int64_t time) { return KFCurveKeyMove(*this, index, time); }
bool KFCurve::KeyOffset(bool selectedOnly, int64_t timeOffset, float valueOffset)
{
    return KFCurveKeyOffset(*this, selectedOnly, timeOffset, valueOffset);
}
void KFCurve::KeySetValueAll(bool selectedOnly, float value) { KFCurveKeySetValueAll(*this, selectedOnly, value); }
void KFCurve::KeyScaleValue(bool selectedOnly, float factor) { KFCurveKeyScaleValue(*this, selectedOnly, factor); }
void KFCurve::KeyScaleTangent(bool selectedOnly, float factor) { KFCurveKeyScaleTangent(*this, selectedOnly, factor); }
void KFCurve::KeyScaleValueAndTangent(bool selectedOnly, float factor)
{
    KFCurveKeyScaleValueAndTangent(*this, selectedOnly, factor);
}
void KFCurve::KeyScaleSlopes(int index, float factor) { KFCurveKeyScaleSlopes(*this, index, factor); }
bool KFCurve::KeyRemoveRange(int first, int last) { return KFCurveKeyRemoveRange(*this, first, last); }
bool KFCurve::KeyRemoveTimeRange(int64_t start, int64_t stop, bool inclusive)
{
    return KFCurveKeyRemoveTimeRange(*this, start, stop, inclusive);
}
void KFCurve::KeyFindInValueRange(std::vector<int>& out, int first, int last, float lowest, float highest) const
{
    KFCurveKeyFindInValueRange(*this, out, first, last, lowest, highest);
}
void KFCurve::Replace(const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan, bool insertBoundaryKeys,
                      int64_t timeOffset)
{
    KFCurveReplace(*this, source, start, stop, keepGivenSpan, insertBoundaryKeys, timeOffset);
}
void KFCurve::ReplaceScaled(const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                            bool insertBoundaryKeys, int64_t timeOffset, float factor0, float factor1)
{
    KFCurveReplaceScaled(*this, source, start, stop, keepGivenSpan, insertBoundaryKeys, timeOffset, factor0, factor1);
}
void KFCurve::ReplaceOffset(const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                            bool insertBoundaryKeys, int64_t timeOffset, float offset0, bool negate0, float offset1,
                            bool negate1)
{
    KFCurveReplaceOffset(*this, source, start, stop, keepGivenSpan, insertBoundaryKeys, timeOffset, offset0, negate0,
                         offset1, negate1);
}
void KFCurve::CurveInsert(const KFCurve& source, int64_t time, const KFCurveTangentInfo& seamLeft)
{
    KFCurveCurveInsert(*this, source, time, seamLeft);
}

} // namespace Tessarine::fbx
