#pragma once
// Curve key editing beyond single keys: inserting a key without changing the curve's shape, moving and offsetting
// keys while the neighbouring segments keep their tangents, scaling values and slopes, removing ranges of keys and
// replacing or inserting spans copied from another curve. Free functions over a KFCurve; every one runs inside one
// modification bracket of the curve, so callbacks see one change record.

#include "sdk/fbx/animation/KFCurve.h"

#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

// Options of KFCurveKeyInsertShaped.
// The new key's sides get derivative 0 and bias 100 (automatic keys become automatic break); TCB keys take tension
// 1, continuity 0, bias 0.
inline constexpr uint32_t kKFCurveInsertFlat = 0x100000u;
// As kKFCurveInsertFlat, but TCB keys take tension 0, continuity -1, bias 0.
inline constexpr uint32_t kKFCurveInsertFlatBreak = 0x200000u;
// Exact split: nothing happens on an existing key; weighted neighbours are re-weighted so the timing is kept.
inline constexpr uint32_t kKFCurveInsertSplit = 0x400000u;

// Span bounds meaning "from the first key" and "to the last key".
inline constexpr int64_t kKFCurveSpanStartInfinite = INT64_MIN + 1;
inline constexpr int64_t kKFCurveSpanStopInfinite = INT64_MAX;

// Adds a key at the time keeping the curve's shape; the index of the key (an existing key at exactly that time is
// returned unchanged). -1 when nothing could be added.
int KFCurveKeyInsert(KFCurve& curve, int64_t time, int* hint = nullptr);
// Inserts a key at the cached time with the cached value (a time other than kKFCurveNoCachedTime replaces the
// cached time, the cached value is used as it stands). False, and nothing done, without a cached time. The key's
// index goes to outIndex (may be null).
bool KFCurveKeyInsertShaped(KFCurve& curve, int* outIndex, uint32_t interpolation, uint32_t tangentMode,
                            uint32_t option, bool replaceExisting, int64_t time = kKFCurveNoCachedTime,
                            double indexTolerance = 0.0);
// Moves key index to the time; a key that would touch or pass a neighbour is re-inserted (nudged forward by the time
// tolerance while its time is taken). The key's final index, -1 for a bad index.
int KFCurveKeyMove(KFCurve& curve, int index, int64_t time);
// Shifts every (or every selected) key by the time and value offsets; without keys (and not selected only) the
// default value is shifted. True.
bool KFCurveKeyOffset(KFCurve& curve, bool selectedOnly, int64_t timeOffset, float valueOffset);
void KFCurveKeySetValueAll(KFCurve& curve, bool selectedOnly, float value);
void KFCurveKeyScaleValue(KFCurve& curve, bool selectedOnly, float factor);
void KFCurveKeyScaleTangent(KFCurve& curve, bool selectedOnly, float factor);
void KFCurveKeyScaleValueAndTangent(KFCurve& curve, bool selectedOnly, float factor);
// Multiplies the user and break slopes of the key (and the next-left slope when the next key is user or break).
void KFCurveKeyScaleSlopes(KFCurve& curve, int index, float factor);
// Removes keys first ... last (inclusive); the key after the range keeps its left tangent. False for an empty
// curve or a range outside the keys.
bool KFCurveKeyRemoveRange(KFCurve& curve, int first, int last);
// Removes the keys in [start, stop]; keys exactly on a bound stay unless inclusive. True when a key was removed.
bool KFCurveKeyRemoveTimeRange(KFCurve& curve, int64_t start, int64_t stop, bool inclusive);
// Appends the index of every key of first ... last (clamped) whose value lies in [lowest, highest].
void KFCurveKeyFindInValueRange(const KFCurve& curve, std::vector<int>& out, int first, int last, float lowest,
                                float highest);

// Replaces the keys of [start + timeOffset, stop + timeOffset] by the source's keys of [start, stop] moved by the
// offset (infinite bounds: the source's first and last key). Unless keepGivenSpan, the span shrinks to the source keys
// found in it. Without source keys in the span and with insertBoundaryKeys, flat keys holding the source's default
// value mark the span, the outer curve keeping its shape.
void KFCurveReplace(KFCurve& curve, const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                    bool insertBoundaryKeys, int64_t timeOffset);
// As KFCurveReplace; each copied value is multiplied by (1 - r) x factor0 + r x factor1, r the key's position in
// the source span (0 at start, 1 at stop).
void KFCurveReplaceScaled(KFCurve& curve, const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                          bool insertBoundaryKeys, int64_t timeOffset, float factor0, float factor1);
// As KFCurveReplace; copied values become value + offset0 (or offset0 - value with slopes negated when negate0);
// offset1 is applied the same way (with negate1) to the keys after the copied span. Offsets of at most 1e-6 in
// magnitude do nothing.
void KFCurveReplaceOffset(KFCurve& curve, const KFCurve& source, int64_t start, int64_t stop, bool keepGivenSpan,
                          bool insertBoundaryKeys, int64_t timeOffset, float offset0, bool negate0, float offset1,
                          bool negate1);
// Inserts a copy of the whole source so that its first key lands at the time; the first inserted key's left side
// takes the given tangent information.
void KFCurveCurveInsert(KFCurve& curve, const KFCurve& source, int64_t time, const KFCurveTangentInfo& seamLeft);

} // namespace Tessarine::fbx
