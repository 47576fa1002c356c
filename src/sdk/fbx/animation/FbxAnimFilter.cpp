/*
 * Edits animation curves in place: shifting and scaling times, dropping redundant keys,
 * resampling, unrolling Euler angles and scaling values. The ApplyTo entry points of the base
 * class gather the kernel curves of an object list, a curve node or a channel tree and pass them
 * to the ApplyKernels of the concrete filter, which does the work. Most filters limit themselves
 * to the base's start and stop times, through FirstKeyIndex and LastKeyIndex or by comparing times
 * directly. Edits run between KeyModifyBegin and KeyModifyEnd, so a new early return must not fall
 * between the two. Unroll and scale compensation also depend on the number and order of the curves
 * they receive.
 */
#include "sdk/fbx/animation/FbxAnimFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/animation/KFCurveEdit.h"
#include "sdk/fbx/core/FbxErrorState.h"

namespace Tessarine::fbx {

namespace {

// The per-order axis rows (i, j, k) of the rotation orders XYZ, XZY, YZX, YXZ, ZXY, ZYX.
constexpr int kFilterOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Adds without wrapping. Signed addition overflows only when both operands have the same sign, so
// the sign of b alone tells which end was passed.
int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : kFbxFilterUnboundedStart;
    return sum;
}

// Rounds to the nearest tick, halves away from zero. The range is tested while the value is still
// a double, because casting a double that does not fit into int64_t is undefined behaviour.
int64_t SaturatingScale(int64_t time, double scale)
{
    const double scaled = std::round(static_cast<double>(time) * scale);
    if (scaled >= 9.2233720368547748e18) return INT64_MAX;
    if (scaled <= -9.2233720368547748e18) return kFbxFilterUnboundedStart;
    return static_cast<int64_t>(scaled);
}

void SetFilterError(FbxErrorState* status, const char* message)
{
    // The text goes through "%s", so a percent sign in a message is not taken as a format. A null
    // status drops the message, and the caller then has only the false result.
    if (status) status->SetError(FbxErrorState::UnknownError, "%s", message);
}

// The whole kernel as a separate copy (the caller destroys it).
KFCurve* FullCopy(const KFCurve& curve)
{
    KFCurve* copy = KFCurveCreate();
    if (copy) copy->CopyFrom(curve, true);
    return copy;
}

// Nearest value to reference among value + 360 k.
double NearestTurn(double value, double reference) { return value + 360.0 * std::round((reference - value) / 360.0); }

} // namespace

// ---- Base ----

FbxCurveFilter::FbxCurveFilter(const char* name) : mName(name ? name : "") {}

FbxCurveFilter::~FbxCurveFilter() = default;

// Restores the unbounded time range only; settings held by derived filters are not touched here.
void FbxCurveFilter::Reset()
{
    mStart = kFbxFilterUnboundedStart;
    mStop = kFbxFilterUnboundedStop;
}

// Filters without a test of their own answer true. The ApplyTo functions below do not ask this
// first, so skipping needless work is up to the caller.
bool FbxCurveFilter::NeedApply(KFCurve** /*curves*/, int32_t /*count*/, FbxErrorState* /*status*/) { return true; }

bool FbxCurveFilter::ApplyToObjects(FbxAnimCurve** curves, int32_t count, FbxErrorState* status)
{
    if (!curves || count <= 0) return false;
    std::vector<KFCurve*> kernels;
    kernels.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Null entries and curves without a kernel are left out, so later curves move up. A list
        // of three with one gap reaches ApplyKernels as two curves, which the unroll filter
        // refuses.
        KFCurve* kernel = curves[i] ? curves[i]->GetKFCurve() : nullptr;
        if (kernel) kernels.push_back(kernel);
    }
    if (kernels.empty()) return false;
    return ApplyKernels(kernels.data(), static_cast<int32_t>(kernels.size()), status);
}

bool FbxCurveFilter::ApplyToCurveNode(FbxAnimCurveNode* node, FbxErrorState* status)
{
    if (!node) return false;
    std::vector<FbxAnimCurve*> curves;
    const uint32_t channels = node->GetChannelsCount();
    // Curves are collected channel by channel. With one curve on each of three channels they
    // arrive in channel order, which is the order unroll expects.
    for (uint32_t c = 0; c < channels; ++c) {
        const int32_t count = node->CountCurves(static_cast<int32_t>(c));
        for (int32_t k = 0; k < count; ++k)
            if (FbxAnimCurve* curve = node->GetCurve(static_cast<int32_t>(c), k)) curves.push_back(curve);
    }
    if (curves.empty()) return false;
    return ApplyToObjects(curves.data(), static_cast<int32_t>(curves.size()), status);
}

// Walks a channel tree. Leaf children of one parent are filtered together in a single call, so
// filters that need a set of curves see them as one, while a child with children of its own is
// handled separately by recursion. A leaf passed in directly fails when it has no curve, but a
// leaf child without a curve is merely skipped.
bool FbxCurveFilter::ApplyToChannelNode(FbxChannelNode* node, FbxErrorState* status)
{
    if (!node) return false;
    if (node->GetChildCount() == 0) {
        KFCurve* curve = node->GetCurve();
        return curve && ApplyKernels(&curve, 1, status);
    }
    bool ok = true;
    std::vector<KFCurve*> kernels;
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        FbxChannelNode* child = node->GetChild(i);
        if (child->GetChildCount() > 0) {
            // The call stands before "&& ok" so that it still runs after an earlier failure; the
            // other way round, one failed branch would keep the rest from being filtered.
            ok = ApplyToChannelNode(child, status) && ok;
        } else if (KFCurve* curve = child->GetCurve()) {
            kernels.push_back(curve);
        }
    }
    if (!kernels.empty()) ok = ApplyKernels(kernels.data(), static_cast<int32_t>(kernels.size()), status) && ok;
    return ok;
}

// Index of the key at or before the start time, or -1 for a curve without keys. KeyFind answers a
// fractional index between keys, so a start halfway between keys 2 and 3 is rounded down to 2.
int32_t FbxCurveFilter::FirstKeyIndex(const KFCurve& curve) const
{
    const int count = curve.KeyGetCount();
    if (count <= 0) return -1;
    const int64_t time = std::max(mStart, curve.KeyGetTime(0));
    int hint = 0;
    const double index = curve.KeyFind(time, &hint);
    return std::max(0, static_cast<int32_t>(std::floor(index)));
}

// Counterpart of FirstKeyIndex, rounding up: a stop between keys 5 and 6 gives 6. The index range
// therefore takes in the keys on both sides of the time range, and some of them may lie outside
// it. An empty curve gives -1, which leaves loops up to this index without a step.
int32_t FbxCurveFilter::LastKeyIndex(const KFCurve& curve) const
{
    const int count = curve.KeyGetCount();
    if (count <= 0) return -1;
    const int64_t time = std::min(mStop, curve.KeyGetTime(count - 1));
    int hint = 0;
    const double index = curve.KeyFind(time, &hint);
    return std::min(count - 1, static_cast<int32_t>(std::ceil(index)));
}

// Sets the curve to values[k] at times[k], inserting keys where needed. Both arrays must hold
// count entries. The hint is carried from one insertion to the next, which suits the rising times
// UnionKeyTimes delivers. A time whose insertion answers a negative index is skipped.
void FbxCurveFilter::WriteValuesAt(KFCurve& curve, const int64_t* times, const float* values, size_t count)
{
    curve.KeyModifyBegin();
    int hint = 0;
    for (size_t k = 0; k < count; ++k) {
        const int index = KFCurveKeyInsert(curve, times[k], &hint);
        if (index >= 0) curve.KeySetValue(index, values[k]);
    }
    curve.KeyModifyEnd();
}

// Key times of one or two curves within start and stop, both ends included, rising and without
// duplicates. The second curve may be null.
std::vector<int64_t> FbxCurveFilter::UnionKeyTimes(const KFCurve& first, const KFCurve* second, int64_t start,
                                                   int64_t stop)
{
    std::vector<int64_t> times;
    for (const KFCurve* curve : {&first, second}) {
        if (!curve) continue;
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            const int64_t time = curve->KeyGetTime(i);
            if (time >= start && time <= stop) times.push_back(time);
        }
    }
    // std::unique drops only equal neighbours, so the sort has to come first.
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

// ---- Time shift and scale ----

FbxCurveFilterTimeShiftAndScale::FbxCurveFilterTimeShiftAndScale() : FbxCurveFilter("TimeShiftAndScaleFilter") {}

bool FbxCurveFilterTimeShiftAndScale::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* /*status*/)
{
    if (!curves || count <= 0) return false;
    // A scale of zero or less is ignored and only the shift applies, since such a scale would
    // merge or reverse the keys.
    const bool scaled = mScale > 0.0 && mScale != 1.0;
    for (int32_t c = 0; c < count; ++c) {
        KFCurve* curve = curves[c];
        if (!curve) continue;
        curve->KeyModifyBegin();
        // The map is increasing, so the keys keep their order; saturation can only make neighbours equal, and
        // such a key is dropped.
        int64_t previous = 0;
        for (int i = 0; i < curve->KeyGetCount(); ++i) {
            // The shift comes before the scale: with shift 100 and scale 0.5, a key at 300 moves
            // to 400 and then to 200.
            int64_t time = SaturatingAdd(curve->KeyGetTime(i), mShift);
            if (scaled) time = SaturatingScale(time, mScale);
            if (i > 0 && time <= previous) {
                curve->KeyRemove(i);
                // The next key has moved into this index, so the step back makes the loop visit
                // it.
                --i;
                continue;
            }
            curve->KeySetTime(i, time);
            previous = time;
        }
        curve->KeyModifyEnd();
    }
    return true;
}

// ---- Constant key reducer ----

FbxCurveFilterConstantKeyReducer::FbxCurveFilterConstantKeyReducer() : FbxCurveFilter("Constant Key Reducer") {}

// Tells whether a key can go without the curve moving by more than the precision. The key needs a
// neighbour on each side, so callers pass only indices strictly between the first and last key of
// the range.
bool FbxCurveFilterConstantKeyReducer::Removable(const KFCurve& curve, int32_t index) const
{
    const double value = curve.KeyGetValue(index);
    if (std::fabs(curve.KeyGetValue(index - 1) - value) > mPrecision) return false;
    if (std::fabs(curve.KeyGetValue(index + 1) - value) > mPrecision) return false;
    // Both segments must stay at the value, which cubic tangents may not do.
    for (int32_t side = -1; side <= 0; ++side) {
        // Samples halfway along the segment before and the one after the key: for index 4, at 3.5
        // and 4.5.
        const double middle = index + side + 0.5;
        if (std::fabs(curve.EvaluateIndex(middle) - value) > mPrecision) return false;
    }
    return true;
}

bool FbxCurveFilterConstantKeyReducer::NeedApply(KFCurve** curves, int32_t count, FbxErrorState* /*status*/)
{
    if (!curves) return false;
    for (int32_t c = 0; c < count; ++c) {
        if (!curves[c]) continue;
        const int32_t first = FirstKeyIndex(*curves[c]);
        const int32_t last = LastKeyIndex(*curves[c]);
        for (int32_t i = first + 1; i < last; ++i)
            if (Removable(*curves[c], i)) return true;
    }
    return false;
}

bool FbxCurveFilterConstantKeyReducer::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* /*status*/)
{
    if (!curves || count <= 0) return false;
    for (int32_t c = 0; c < count; ++c) {
        KFCurve* curve = curves[c];
        if (!curve || curve->KeyGetCount() < 3) continue;
        const int32_t first = FirstKeyIndex(*curve);
        const int32_t last = LastKeyIndex(*curve);
        curve->KeyModifyBegin();
        // Going backwards keeps the indices still to be tested valid after a removal. Each key is
        // compared with the neighbours left at that moment, so in a flat run all inner keys go and
        // the two ends stay.
        for (int32_t i = last - 1; i > first; --i)
            if (Removable(*curve, i)) curve->KeyRemove(i);
        curve->KeyModifyEnd();
    }
    return true;
}

// ---- Key reducer ----

FbxCurveFilterKeyReducer::FbxCurveFilterKeyReducer() : FbxCurveFilter("Bezier Fit/Key Reducer") {}

// Drops keys greedily from left to right as long as the curve stays within the tolerance of its
// original shape. Curves with identical key times lose a key together or not at all, so they still
// share their times afterwards, which the joint path of the unroll filter relies on. One null
// curve refuses the whole call before anything is changed.
bool FbxCurveFilterKeyReducer::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* /*status*/)
{
    if (!curves || count <= 0) return false;
    for (int32_t c = 0; c < count; ++c)
        if (!curves[c]) return false;
    // Curves with the same key times are reduced as one group; any difference splits them.
    bool together = true;
    for (int32_t c = 1; c < count && together; ++c) {
        if (curves[c]->KeyGetCount() != curves[0]->KeyGetCount()) together = false;
        for (int i = 0; together && i < curves[0]->KeyGetCount(); ++i)
            together = curves[c]->KeyGetTime(i) == curves[0]->KeyGetTime(i);
    }
    const int32_t groups = together ? 1 : count;
    for (int32_t g = 0; g < groups; ++g) {
        KFCurve** group = together ? curves : curves + g;
        const int32_t size = together ? count : 1;
        std::vector<KFCurve*> originals;
        // Errors are measured against these untouched copies, not against the curve as reduced so
        // far, so small deviations cannot add up over successive removals.
        for (int32_t c = 0; c < size; ++c) originals.push_back(FullCopy(*group[c]));
        // Times checked: every former key time and the midpoints between former keys.
        std::vector<int64_t> checks;
        const KFCurve& reference = *originals[0];
        for (int i = 0; i < reference.KeyGetCount(); ++i) {
            checks.push_back(reference.KeyGetTime(i));
            if (i + 1 < reference.KeyGetCount())
                checks.push_back(reference.KeyGetTime(i) + (reference.KeyGetTime(i + 1) - reference.KeyGetTime(i)) / 2);
        }
        for (int32_t c = 0; c < size; ++c) group[c]->KeyModifyBegin();
        int32_t index = FirstKeyIndex(*group[0]) + 1;
        // The last index is asked again on each round because removals shrink the curve. The first
        // and last keys of the range are never candidates.
        while (index < LastKeyIndex(*group[0]) && index + 1 < group[0]->KeyGetCount()) {
            const int64_t from = group[0]->KeyGetTime(index - 1);
            const int64_t to = group[0]->KeyGetTime(index + 1);
            // The following key is saved along with the removed one, so that a rejected removal
            // can put both back as they were.
            std::vector<KFCurveKeyData> removed;
            std::vector<KFCurveKeyData> following;
            for (int32_t c = 0; c < size; ++c) {
                removed.push_back(group[c]->KeyGet(index));
                following.push_back(group[c]->KeyGet(index + 1));
                group[c]->KeyRemove(index);
            }
            bool within = true;
            for (int32_t c = 0; c < size && within; ++c)
                for (int64_t time : checks) {
                    // Only times strictly between the remaining neighbours are compared. With keys
                    // at 0, 10, 20 and 30, removing 10 checks 5, 10 and 15; if 20 is tried next,
                    // the gap runs from 0 to 30 and 5, 10, 15, 20 and 25 are checked.
                    if (time <= from || time >= to) continue;
                    if (std::fabs(group[c]->Evaluate(time) - originals[c]->Evaluate(time)) > mTolerance) {
                        within = false;
                        break;
                    }
                }
            // After an accepted removal the next key already sits at this index, so the index does
            // not advance.
            if (within) continue;
            for (int32_t c = 0; c < size; ++c) {
                // The removed key must go back first; only then is the following key at index + 1
                // again.
                group[c]->KeyAdd(removed[static_cast<size_t>(c)].time, removed[static_cast<size_t>(c)]);
                group[c]->KeySet(index + 1, following[static_cast<size_t>(c)]);
            }
            ++index;
        }
        for (int32_t c = 0; c < size; ++c) group[c]->KeyModifyEnd();
        for (KFCurve* copy : originals) KFCurveDestroy(copy);
    }
    return true;
}

// ---- Resample ----

FbxCurveFilterResample::FbxCurveFilterResample() : FbxCurveFilter("FCurve Resample")
{
    FbxTickTime frame;
    frame.SetTimeCodeInt(0, 0, 0, 1, 0, 0);
    mPeriod = frame.Get();
}

// Replaces the keys of each curve between start and stop by samples one period apart. Samples are
// collected before any key is removed, and a key is always placed at the very end of the range
// even if the last step is shorter. Keys outside the sampled span stay.
bool FbxCurveFilterResample::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status)
{
    if (!curves || count <= 0) return false;
    if (mPeriod <= 0) {
        SetFilterError(status, "Resampling period must be positive");
        return false;
    }
    for (int32_t c = 0; c < count; ++c) {
        KFCurve* curve = curves[c];
        if (!curve || curve->KeyGetCount() == 0) continue;
        const int64_t first = std::max(mStart, curve->KeyGetTime(0));
        const int64_t last = std::min(mStop, curve->KeyGetTime(curve->KeyGetCount() - 1));
        if (first > last) continue;
        int64_t start = first;
        if (mAlignStart) {
            // Rounds down to a multiple of the period, for negative times too, where % gives a
            // negative remainder: with period 10, 25 becomes 20, and -5 has remainder -5 + 10 = 5
            // and becomes -10. The first sample may therefore lie before the start time or the
            // first key.
            int64_t remainder = start % mPeriod;
            if (remainder < 0) remainder += mPeriod;
            start -= remainder;
        }
        KFCurve* source = FullCopy(*curve);
        if (!source) return false;
        std::vector<KFCurveKeyData> keys;
        int hint = 0;
        for (int64_t time = start;;) {
            KFCurveKeyData key;
            key.time = time;
            key.value = source->Evaluate(time, &hint);
            const uint32_t words[4] = {0, 0, kKFCurveDefaultWeights, 0};
            KFCurveWordsToData(words, key);
            key.flags = kKFCurveInterpolationCubic | kKFCurveTangentAuto;
            if (mKeepKeyTypes) {
                int findHint = 0;
                // Takes the interpolation and tangent bits from the source key at or before the
                // sample. The index is clamped at both ends to stay on an existing key.
                const int at = std::max(0, static_cast<int>(std::floor(source->KeyFind(time, &findHint))));
                const uint32_t flags = source->KeyGetFlags(std::min(at, source->KeyGetCount() - 1));
                key.flags = flags & (kKFCurveInterpolationMask | kKFCurveTangentMask);
            }
            keys.push_back(key);
            if (time >= last) break;
            // Comparing the distance left avoids overflow in time + mPeriod and cuts the last step
            // short: from 0 to 25 with period 10 the samples fall on 0, 10, 20 and 25.
            time = (last - time > mPeriod) ? time + mPeriod : last;
        }
        curve->KeyModifyBegin();
        // Removing from the back keeps the lower indices valid. The span begins at the aligned
        // start, so old keys between it and the requested start go as well.
        for (int i = curve->KeyGetCount() - 1; i >= 0; --i) {
            const int64_t time = curve->KeyGetTime(i);
            if (time >= start && time <= last) curve->KeyRemove(i);
        }
        int addHint = 0;
        for (const KFCurveKeyData& key : keys) curve->KeyAdd(key.time, key, &addHint);
        curve->KeyModifyEnd();
        KFCurveDestroy(source);
    }
    return true;
}

// ---- Unroll ----

FbxCurveFilterUnroll::FbxCurveFilterUnroll() : FbxCurveFilter("Unroll Filter") {}

// Removes jumps of whole turns from three rotation curves given in x, y, z order. With the same
// key times on all three, each key is treated as one Euler triple and may also change to its
// equivalent triple; otherwise each curve is unrolled alone. The first key of the range is the
// reference and keeps its value.
bool FbxCurveFilterUnroll::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status)
{
    if (!curves || count != 3 || !curves[0] || !curves[1] || !curves[2]) {
        SetFilterError(status, "Need 3 curves to apply an unroll filter");
        return false;
    }
    bool shared = curves[1]->KeyGetCount() == curves[0]->KeyGetCount()
                  && curves[2]->KeyGetCount() == curves[0]->KeyGetCount();
    for (int i = 0; shared && i < curves[0]->KeyGetCount(); ++i)
        shared = curves[1]->KeyGetTime(i) == curves[0]->KeyGetTime(i)
                 && curves[2]->KeyGetTime(i) == curves[0]->KeyGetTime(i);
    for (int c = 0; c < 3; ++c) curves[c]->KeyModifyBegin();
    if (shared) {
        const int* axes = kFilterOrderAxes[mOrder];
        const int32_t first = FirstKeyIndex(*curves[0]);
        const int32_t last = LastKeyIndex(*curves[0]);
        double previous[3];
        for (int a = 0; a < 3; ++a) previous[a] = first >= 0 ? curves[a]->KeyGetValue(first) : 0.0; // no keys
        for (int32_t i = first + 1; i <= last && first >= 0; ++i) {
            double plain[3];
            double flipped[3];
            for (int a = 0; a < 3; ++a) plain[a] = curves[a]->KeyGetValue(i);
            for (int a = 0; a < 3; ++a) flipped[a] = plain[a];
            // The same orientation has a second Euler triple: first and third turn plus 180,
            // middle turn mirrored to 180 minus itself. Which axis is the middle one depends on
            // the rotation order, hence the table.
            flipped[axes[0]] += 180.0;
            flipped[axes[1]] = 180.0 - flipped[axes[1]];
            flipped[axes[2]] += 180.0;
            double distancePlain = 0.0;
            double distanceFlipped = 0.0;
            for (int a = 0; a < 3; ++a) {
                // Both candidates are first brought within half a turn of the previous key, so
                // that the distances compare real movement: a value of 350 after 10 becomes -10.
                plain[a] = NearestTurn(plain[a], previous[a]);
                flipped[a] = NearestTurn(flipped[a], previous[a]);
                distancePlain += std::fabs(plain[a] - previous[a]);
                distanceFlipped += std::fabs(flipped[a] - previous[a]);
            }
            // In order XYZ, after (0, 85, 0) the key (180, 85, 180) is 360 degrees away, while its
            // other form (0, 95, 0) is only 10 away and is taken when the path test is on.
            const double* chosen = (mPathTest && distanceFlipped < distancePlain) ? flipped : plain;
            for (int a = 0; a < 3; ++a) {
                if (std::fabs(chosen[a] - curves[a]->KeyGetValue(i)) > mTolerance)
                    curves[a]->KeySetValue(i, static_cast<float>(chosen[a]));
                // The next key is measured from the chosen value even when the change was too
                // small to be written.
                previous[a] = chosen[a];
            }
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            KFCurve* curve = curves[c];
            const int32_t first = FirstKeyIndex(*curve);
            const int32_t last = LastKeyIndex(*curve);
            for (int32_t i = first + 1; i <= last && first >= 0; ++i) {
                // Without shared key times there is no triple to flip, so only whole turns are
                // added. The previous key has already been corrected here, which carries a shift
                // on through the rest of the curve.
                const double value = NearestTurn(curve->KeyGetValue(i), curve->KeyGetValue(i - 1));
                if (std::fabs(value - curve->KeyGetValue(i)) > mTolerance)
                    curve->KeySetValue(i, static_cast<float>(value));
            }
        }
    }
    for (int c = 0; c < 3; ++c) curves[c]->KeyModifyEnd();
    return true;
}

// ---- Scaling ----

FbxCurveFilterScale::FbxCurveFilterScale() : FbxCurveFilter("Scale") {}

bool FbxCurveFilterScale::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* /*status*/)
{
    if (!curves || count <= 0) return false;
    const float factor = static_cast<float>(mFactor);
    for (int32_t c = 0; c < count; ++c) {
        KFCurve* curve = curves[c];
        if (!curve) continue;
        const int32_t first = FirstKeyIndex(*curve);
        const int32_t last = LastKeyIndex(*curve);
        curve->KeyModifyBegin();
        // An empty curve has first and last at -1, so the loop does not run.
        for (int32_t i = std::max(first, 0); i <= last; ++i) {
            curve->KeySetValue(i, curve->KeyGetValue(i) * factor);
            // The slopes have to grow with the values; otherwise the curve between the keys would
            // no longer be a scaled copy of the old one.
            curve->KeyMultDerivative(i, factor);
        }
        curve->KeyModifyEnd();
    }
    return true;
}

// ---- Scale compensation ----

FbxCurveFilterScaleCompensate::FbxCurveFilterScaleCompensate() : FbxCurveFilter("Scale Compensate") {}

// Divides the child curve by the parent curve at every key time of either within the range: child
// 2 under parent 4 becomes 0.5. The child gains keys at the parent's times, and the parent is only
// read. Curve 0 must be the child and curve 1 the parent.
bool FbxCurveFilterScaleCompensate::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status)
{
    if (!curves || count != 2 || !curves[0] || !curves[1]) {
        SetFilterError(status, "Need a child and a parent curve to compensate scaling");
        return false;
    }
    KFCurve* child = curves[0];
    const KFCurve* parent = curves[1];
    const std::vector<int64_t> times = UnionKeyTimes(*child, parent, mStart, mStop);
    std::vector<float> values;
    for (int64_t time : times) {
        double divisor = parent->Evaluate(time);
        // A divisor near zero is held at a millionth with its sign kept, which avoids division by
        // zero at the price of very large values there.
        if (std::fabs(divisor) < 1e-6) divisor = divisor < 0.0 ? -1e-6 : 1e-6;
        values.push_back(static_cast<float>(child->Evaluate(time) / divisor));
    }
    // Written only after all values are computed, because new keys could change what the child
    // evaluates to at later times.
    WriteValuesAt(*child, times.data(), values.data(), times.size());
    return true;
}

// ---- Rotation ----

bool FbxRotationCurveFilter::Apply(FbxAnimCurveNode* node, FbxErrorState* status)
{
    if (!node || node->GetChannelsCount() < 3) return false;
    FbxAnimCurve* curves[3] = {node->GetCurve(0), node->GetCurve(1), node->GetCurve(2)};
    bool keyed = false;
    // One keyed channel is enough to pass this test, but the unroll below still needs a kernel
    // curve on all three.
    for (FbxAnimCurve* curve : curves) keyed = keyed || (curve && curve->KeyGetCount() > 0);
    if (!keyed) {
        SetFilterError(status, "At least one of the 3 channels should have one or more animation keys");
        return false;
    }
    KFCurve* kernels[3] = {nullptr, nullptr, nullptr};
    for (int c = 0; c < 3; ++c) kernels[c] = curves[c] ? curves[c]->GetKFCurve() : nullptr;
    if (!kernels[0] || !kernels[1] || !kernels[2]) return false;
    // A fresh filter is used on each call, so the unroll runs with its default range, order and
    // tolerance.
    FbxCurveFilterUnroll unroll;
    return unroll.ApplyKernels(kernels, 3, status);
}

} // namespace Tessarine::fbx
