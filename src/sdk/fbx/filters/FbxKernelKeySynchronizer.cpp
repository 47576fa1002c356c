#include "sdk/fbx/filters/FbxKernelKeySynchronizer.h"

#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/animation/KFCurveEdit.h"
#include "sdk/fbx/core/FbxErrorState.h"

#include <algorithm>
#include <vector>

namespace Tessarine::fbx {

namespace {

void SetKeySyncError(FbxErrorState* status, const char* message)
{
    if (status) status->SetError(FbxErrorState::UnknownError, "%s", message);
}

} // namespace

FbxKernelKeySynchronizer::FbxKernelKeySynchronizer() : FbxCurveFilter("FCurve Key Synchronizer") {}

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
    if (count < 2 || !CheckCurves(curves, count, status)) return false;
    const int keys = curves[0]->KeyGetCount();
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
    if (node->GetChildCount() > kMaxCurves) {
        SetKeySyncError(status, kFbxKeySyncTooManyCurves);
        return false;
    }
    std::vector<KFCurve*> curves;
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
        if (KFCurve* curve = node->GetChild(i)->GetCurve()) curves.push_back(curve);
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

    // The merged key times inside the span, each once, ascending.
    std::vector<int64_t> times;
    int largest = 0;
    for (int32_t c = 0; c < count; ++c) {
        const KFCurve& curve = *curves[c];
        largest = std::max(largest, curve.KeyGetCount());
        for (int k = 0; k < curve.KeyGetCount(); ++k) {
            const int64_t time = curve.KeyGetTime(k);
            if (time >= mStart && time <= mStop) times.push_back(time);
        }
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    // The values are taken from unchanged copies, so that keys inserted earlier do not bend later values.
    std::vector<KFCurve*> copies(static_cast<size_t>(count), nullptr);
    for (int32_t c = 0; c < count; ++c) {
        copies[static_cast<size_t>(c)] = KFCurveCreate();
        if (!copies[static_cast<size_t>(c)]) {
            for (KFCurve* copy : copies) KFCurveDestroy(copy);
            SetKeySyncError(status, "Out of memory");
            return false;
        }
        copies[static_cast<size_t>(c)]->CopyFrom(*curves[c], true);
        curves[c]->KeyReserve(std::max(largest, curves[c]->KeyGetCount()));
        curves[c]->KeyModifyBegin();
    }
    std::vector<int> hints(static_cast<size_t>(count), 0);
    std::vector<int> copyHints(static_cast<size_t>(count), 0);
    for (const int64_t time : times) {
        for (int32_t c = 0; c < count; ++c) {
            KFCurve& curve = *curves[c];
            const float value = copies[static_cast<size_t>(c)]->Evaluate(time, &copyHints[static_cast<size_t>(c)]);
            const int index = KFCurveKeyInsert(curve, time, &hints[static_cast<size_t>(c)]);
            if (index < 0) continue;
            curve.KeySetValue(index, value);
            curve.Notify(kKFCurveChangeKeyValue, index);
        }
    }
    for (int32_t c = 0; c < count; ++c) {
        curves[c]->KeyModifyEnd();
        KFCurveDestroy(copies[static_cast<size_t>(c)]);
    }
    return true;
}

} // namespace Tessarine::fbx
