/*
 * Gives several curves keys at the union of their key times. NeedApply only compares the curves
 * and ApplyKernels changes them; both pass through CheckCurves before touching a kernel. The
 * question looks at whole curves but the work is limited to the span, so NeedApply can still
 * answer true after a successful ApplyKernels when keys outside the span differ.
 */
#include "sdk/fbx/filters/FbxKernelKeySynchronizer.h"

#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxErrorState.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Tessarine::fbx {

namespace {

void SetKeySyncError(FbxErrorState* status, const char* message)
{
    if (status) status->SetError(FbxErrorState::UnknownError, "%s", message);
}

} // namespace

FbxKernelKeySynchronizer::FbxKernelKeySynchronizer() : FbxCurveFilter("FCurve Key Synchronizer") {}

// The upper limit is tested before any entry is read. A count of zero or less passes, so callers
// reject fewer than two curves themselves.
bool FbxKernelKeySynchronizer::CheckCurves(KFCurve** curves, int32_t count, FbxErrorState* status)
{
    if (count > kMaxCurves) {
        SetKeySyncError(status, kFbxKeySyncTooManyCurves);
        return false;
    }
    if (!curves && count > 0) {
        SetKeySyncError(status, kFbxKeySyncNullCurve);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!curves[i]) {
            SetKeySyncError(status, kFbxKeySyncNullCurve);
            return false;
        }
    }
    return true;
}

bool FbxKernelKeySynchronizer::NeedApplyToCurve(KFCurve* /*curve*/, FbxErrorState* /*status*/) { return false; }

bool FbxKernelKeySynchronizer::NeedApply(KFCurve** curves, int32_t count, FbxErrorState* status)
{
    // Fewer than two curves is a plain no, without a message.
    if (count < 2 || !CheckCurves(curves, count, status)) return false;
    const int keys = curves[0]->KeyGetCount();
    // Counts are compared first, so the loop below can use each index on every curve.
    for (int32_t c = 1; c < count; ++c)
        if (curves[c]->KeyGetCount() != keys) return true;
    for (int k = 0; k < keys; ++k) {
        const int64_t time = curves[0]->KeyGetTime(k);
        for (int32_t c = 1; c < count; ++c)
            if (curves[c]->KeyGetTime(k) != time) return true;
    }
    return false;
}

bool FbxKernelKeySynchronizer::NeedApplyToChannelNode(FbxChannelNode* node, FbxErrorState* status)
{
    if (!node) return false;
    // The limit applies to children, not curves: 21 children are refused even if only three carry
    // a curve.
    if (node->GetChildCount() > kMaxCurves) {
        SetKeySyncError(status, kFbxKeySyncTooManyCurves);
        return false;
    }
    std::vector<KFCurve*> curves;
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
        if (KFCurve* curve = node->GetChild(i)->GetCurve()) curves.push_back(curve);
    // With no curves found, data() may be null; the count of zero makes NeedApply return before it
    // looks at the pointer.
    return NeedApply(curves.data(), static_cast<int32_t>(curves.size()), status);
}

bool FbxKernelKeySynchronizer::ApplyToCurve(KFCurve* /*curve*/, FbxErrorState* status)
{
    SetKeySyncError(status, kFbxKeySyncSingleCurve);
    return false;
}

bool FbxKernelKeySynchronizer::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status)
{
    if (count < 2) {
        SetKeySyncError(status, kFbxKeySyncTooFewCurves);
        return false;
    }
    if (!CheckCurves(curves, count, status)) return false;

    // Each curve's values at the merged times are taken before that curve changes, so keys inserted earlier never
    // bend later values; a key already at one of the times is reset to its own value.
    const std::vector<int64_t> times = UnionKeyTimes(curves, count, mStart, mStop);
    std::vector<float> values(times.size());
    for (int32_t c = 0; c < count; ++c) {
        KFCurve& curve = *curves[c];
        int hint = 0;
        for (size_t k = 0; k < times.size(); ++k) values[k] = curve.Evaluate(times[k], &hint);
        // Reserves for the worst case, in which no merged time meets an existing key: 5 keys and 8
        // times reserve 13, though 8 are enough if all 5 are among the times. The sum is formed in
        // size_t and capped so that it fits an int.
        curve.KeyReserve(static_cast<int>(std::min<size_t>(times.size() + static_cast<size_t>(curve.KeyGetCount()),
                                                           static_cast<size_t>(INT32_MAX))));
        WriteValuesAt(curve, times.data(), values.data(), times.size());
    }
    return true;
}

} // namespace Tessarine::fbx
