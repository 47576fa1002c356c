#pragma once
// Curve filters: batch operations over the keys of animation curves.
//
// A filter works on curve kernels (KFCurve); the FbxAnimCurve front ends hand it the kernels of the given curves
// (curves without a kernel are skipped). Every filter carries a time span, unbounded at construction and after
// Reset; the filters that edit a range of keys keep to the keys inside it. Failures answer false and, when a status
// record is given, describe themselves in it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxChannelNode;
class FbxErrorState;
class KFCurve;

inline constexpr int64_t kFbxFilterUnboundedStart = INT64_MIN + 1;
inline constexpr int64_t kFbxFilterUnboundedStop = INT64_MAX;

// Import filtering settings of the library: rotation curves are unrolled (2; 1 would be the gimbal killer, 0
// none) and constant keys are reduced. Nothing changes them.
inline constexpr int32_t GetRotationFilterMode() { return 2; }
inline constexpr bool GetConstantKeyReduction() { return true; }

class FbxCurveFilter {
public:
    explicit FbxCurveFilter(const char* name);
    virtual ~FbxCurveFilter();
    FbxCurveFilter(const FbxCurveFilter&) = delete;
    FbxCurveFilter& operator=(const FbxCurveFilter&) = delete;

    const char* GetName() const { return mName.GetChars(); }
    FbxTickTime GetStartTime() const { return FbxTickTime(mStart); }
    FbxTickTime GetStopTime() const { return FbxTickTime(mStop); }
    void SetStartTime(FbxTickTime time) { mStart = time.Get(); }
    void SetStopTime(FbxTickTime time) { mStop = time.Get(); }
    // The span back to unbounded.
    virtual void Reset();

    // Whether applying would change anything; the base answers true for any curve.
    virtual bool NeedApply(KFCurve** curves, int32_t count, FbxErrorState* status);
    // The work on kernels; false (status set) when the filter cannot run on them.
    virtual bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) = 0;

    // The filter on the kernels of the curves (in order, those without kernel left out).
    bool ApplyToObjects(FbxAnimCurve** curves, int32_t count, FbxErrorState* status = nullptr);
    // The filter on every curve of every channel of the node.
    bool ApplyToCurveNode(FbxAnimCurveNode* node, FbxErrorState* status = nullptr);
    // The filter on a legacy channel tree: the kernels of a channel's children together (the components of one
    // vector), the children's own subtrees first; a channel without children on its own kernel.
    bool ApplyToChannelNode(FbxChannelNode* node, FbxErrorState* status = nullptr);

    // The first key at or before the span's start (at least 0), -1 without keys.
    int32_t FirstKeyIndex(const KFCurve& curve) const;
    // The last key at or after the span's stop (at most the last key), -1 without keys.
    int32_t LastKeyIndex(const KFCurve& curve) const;

    // Gives the curve the values at the times (ascending): a key already at a time keeps its kind, elsewhere a
    // key that keeps the curve's shape is inserted first.
    static void WriteValuesAt(KFCurve& curve, const int64_t* times, const float* values, size_t count);
    // The key times of both curves (the second may be null) within [start, stop], ascending, each once.
    static std::vector<int64_t> UnionKeyTimes(const KFCurve& first, const KFCurve* second,
                                              int64_t start = kFbxFilterUnboundedStart,
                                              int64_t stop = kFbxFilterUnboundedStop);
    // The same over count curves (null ones skipped).
    static std::vector<int64_t> UnionKeyTimes(const KFCurve* const* curves, int32_t count,
                                              int64_t start = kFbxFilterUnboundedStart,
                                              int64_t stop = kFbxFilterUnboundedStop);

protected:
    FbxText mName;
    int64_t mStart = kFbxFilterUnboundedStart;
    int64_t mStop = kFbxFilterUnboundedStop;
};

// "TimeShiftAndScaleFilter": every key time t becomes (t + shift), times the scale when the scale is positive and
// not 1. Times saturate at the tick range.
class FbxCurveFilterTimeShiftAndScale : public FbxCurveFilter {
public:
    FbxCurveFilterTimeShiftAndScale();
    void SetShift(FbxTickTime shift) { mShift = shift.Get(); }
    FbxTickTime GetShift() const { return FbxTickTime(mShift); }
    void SetScale(double scale) { mScale = scale; }
    double GetScale() const { return mScale; }
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;

private:
    int64_t mShift = 0;
    double mScale = 1.0;
};

// "Constant Key Reducer": inside the span, a key whose value equals both neighbours' (within the precision) and
// whose two segments stay at that value is removed; the first and last keys stay.
class FbxCurveFilterConstantKeyReducer : public FbxCurveFilter {
public:
    FbxCurveFilterConstantKeyReducer();
    void SetValuePrecision(double precision) { mPrecision = precision; }
    double GetValuePrecision() const { return mPrecision; }
    bool NeedApply(KFCurve** curves, int32_t count, FbxErrorState* status) override;
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;

private:
    bool Removable(const KFCurve& curve, int32_t index) const;

    double mPrecision = 0.0001;
};

// "Bezier Fit/Key Reducer": inside the span, removes the keys without which every given curve stays within the
// tolerance of its former values (at the former key times and the midpoints between them). Curves of one call are
// reduced together when they have the same key times; otherwise each on its own.
class FbxCurveFilterKeyReducer : public FbxCurveFilter {
public:
    FbxCurveFilterKeyReducer();
    void WriteTolerance(double tolerance) { mTolerance = tolerance; }
    double GetTolerance() const { return mTolerance; }
    void SetKeySync(bool on) { mKeySync = on; }
    bool GetKeySync() const { return mKeySync; }
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;

private:
    double mTolerance = 1.0;
    bool mKeySync = false;
};

// "FCurve Resample": the keys inside the span (clipped to the curve's key range) are replaced by keys every period
// from the range's start (aligned down to a whole period when asked) to its end, the end itself included. Keys
// keep the interpolation and tangent mode of the source key they fall on or after when asked; else they are cubic
// with automatic tangents. A period of 0 or less refuses.
class FbxCurveFilterResample : public FbxCurveFilter {
public:
    FbxCurveFilterResample();
    void SetPeriod(FbxTickTime period) { mPeriod = period.Get(); }
    FbxTickTime GetPeriod() const { return FbxTickTime(mPeriod); }
    void SetKeepKeyTypes(bool on) { mKeepKeyTypes = on; }
    bool GetKeepKeyTypes() const { return mKeepKeyTypes; }
    void SetAlignStart(bool on) { mAlignStart = on; }
    bool GetAlignStart() const { return mAlignStart; }
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;

private:
    bool mAlignStart = false;
    int64_t mPeriod = 0;
    bool mKeepKeyTypes = false;
};

// The Euler triple (degrees, channels X, Y, Z; order 0 to 5 as below) equivalent to `angles` that lies closest to
// `previous`: whole turns added per angle and, with `flipped`, the form (a + 180, 180 - b, c + 180) over the order's
// axes considered too; closeness is the sum of the absolute angle differences. Written back into `angles`.
void FbxEulerClosestTo(double angles[3], const double previous[3], int32_t order, bool flipped = true);

// "Unroll Filter": removes Euler flips from three rotation curves (X, Y, Z in degrees). Where the three share
// their key times, each key's triple becomes the equivalent one (whole turns per angle, or, with the path test, the
// flipped form (a + 180, 180 - b, c + 180) over the order's axes) closest to the previous key's; otherwise each
// curve is only made free of jumps of more than half a turn.
class FbxCurveFilterUnroll : public FbxCurveFilter {
public:
    FbxCurveFilterUnroll();
    // Orders 0 to 5 (XYZ, XZY, YZX, YXZ, ZXY, ZYX); others are taken as 0.
    void SetRotationOrder(int32_t order) { mOrder = (order >= 0 && order <= 5) ? order : 0; }
    int32_t GetRotationOrder() const { return mOrder; }
    // Angle changes up to the tolerance (degrees) are left alone.
    void WriteTolerance(double tolerance) { mTolerance = tolerance; }
    double GetTolerance() const { return mTolerance; }
    // With the path test the flipped triple is considered too; without it only whole turns are added.
    void WritePathTest(bool on) { mPathTest = on; }
    bool GetPathTest() const { return mPathTest; }
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;

private:
    double mTolerance = 0.25;
    bool mPathTest = true;
    int32_t mOrder = 0;
};

// Scaling: every key value (and its derivatives) is multiplied by the factor.
class FbxCurveFilterScale : public FbxCurveFilter {
public:
    FbxCurveFilterScale();
    void SetScaleFactor(double factor) { mFactor = factor; }
    double GetScaleFactor() const { return mFactor; }
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;

private:
    double mFactor = 1.0;
};

// Segment-scale compensation of a (child, parent) pair of scaling curves: the child gets a key at every key time
// of either curve inside the span, holding child / parent there (a parent value nearer 0 than 1e-6 counts as
// +-1e-6). Refuses any count but 2.
class FbxCurveFilterScaleCompensate : public FbxCurveFilter {
public:
    FbxCurveFilterScaleCompensate();
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;
};

// The rotation filter run on an "Lcl Rotation" curve node whose quaternion interpolation is on: unrolls the three
// channel curves. Refuses a node with fewer than three channels or without any key ("At least one of the 3 channels
// should have one or more animation keys").
class FbxRotationCurveFilter {
public:
    static bool Apply(FbxAnimCurveNode* node, FbxErrorState* status = nullptr);
};

} // namespace Tessarine::fbx
