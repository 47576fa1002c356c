#pragma once
// "FCurve Key Synchronizer": gives several curve kernels (the channels of one property, such as the X, Y and Z of a
// rotation) keys at the same times. Every time at which one of the curves has a key inside the filter's span becomes
// a key time of all of them; each key at such a time takes the value its curve had there before the filter ran, so
// keys inserted earlier in the pass never bend the values of later ones.
//
// One call takes 2 to 20 curves, none of them null; anything else is refused with a message and leaves the curves
// as they are.

#include "sdk/fbx/animation/FbxAnimFilter.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxChannelNode;
class FbxErrorState;
class KFCurve;

inline constexpr const char* kFbxKeySyncTooManyCurves = "Curve count is too high. No support above 20 curves";
inline constexpr const char* kFbxKeySyncTooFewCurves = "No key were changed by filter";
inline constexpr const char* kFbxKeySyncSingleCurve = "No keys were changed by filter";
inline constexpr const char* kFbxKeySyncNullCurve = "A curve given to the key synchronizer is missing";

class FbxKernelKeySynchronizer : public FbxCurveFilter {
public:
    static constexpr int32_t kMaxCurves = 20;

    FbxKernelKeySynchronizer();

    // One curve never needs synchronising.
    bool NeedApplyToCurve(KFCurve* curve, FbxErrorState* status = nullptr);
    // True when the curves differ in key count or in the time of some key (the span plays no part). False, with a
    // message, for more than 20 curves or a null curve.
    bool NeedApply(KFCurve** curves, int32_t count, FbxErrorState* status) override;
    // The children's curves in child order (children without a curve are left out), then NeedApply.
    bool NeedApplyToChannelNode(FbxChannelNode* node, FbxErrorState* status = nullptr);

    // Always refused: one curve alone has nothing to be synchronised with.
    bool ApplyToCurve(KFCurve* curve, FbxErrorState* status = nullptr);
    // The synchronisation over the span (keys on its bounds included).
    bool ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status) override;

private:
    // Count and null checks shared by the question and the work.
    static bool CheckCurves(KFCurve** curves, int32_t count, FbxErrorState* status);
};

} // namespace Tessarine::fbx
