/*
 * Keeps the differences between two pivot sets in slots indexed by kind and uses them to turn
 * source samples into target samples. ConvertCurveNodes drives the work: it finds the key range of
 * the three nodes, samples them together, passes each sample through ConvertSample and only then
 * rewrites the curves. Differences, source rotations, orders and period must be set before that
 * call. An unregistered kind acts as the identity.
 */
#include "sdk/fbx/animation/FbxPivotConversionRecord.h"

#include <algorithm>
#include <cmath>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimEvalClassicTransform.h"
#include "sdk/fbx/core/FbxAnimKeyRecord.h"

namespace Tessarine::fbx {

namespace {

// The kinds leave gaps in the 13-slot arrays (0 to 2 and 5 to 7 name nothing), so a plain range
// test would not do. The check also keeps each index inside the arrays.
bool KnownKind(int32_t kind)
{
    switch (kind) {
    case FbxPivotConversionRecord::ePreRotationChange:
    case FbxPivotConversionRecord::ePostRotationChange:
    case FbxPivotConversionRecord::eScalingOffsetDifference:
    case FbxPivotConversionRecord::ePreRotationKept:
    case FbxPivotConversionRecord::ePostRotationKept:
    case FbxPivotConversionRecord::eRotationPivotDifference:
    case FbxPivotConversionRecord::eScalingPivotDifference:
        return true;
    default:
        return false;
    }
}

// The three channel values of a curve node at a time, or the fallback without a usable node.
FbxVec4d SampleNode(FbxAnimCurveNode* node, FbxTickTime time, const FbxVec4d& fallback)
{
    if (node == nullptr || node->GetChannelsCount() < 3) return fallback;
    double values[16] = {};
    if (!FbxAnimCurveNode::EvaluateChannels(node, values, 16, time)) return fallback;
    return FbxVec4d(values[0], values[1], values[2], fallback.w);
}

} // namespace

void FbxPivotConversionRecord::Reset()
{
    for (int32_t i = 0; i < kKindCount; ++i) {
        mChanges[i].SetIdentity();
        mRegistered[i] = false;
    }
    mSourcePre.SetIdentity();
    mSourcePost.SetIdentity();
    mSourceOrder = 0;
    mTargetOrder = 0;
    mConvertRotation = false;
    mPeriod = FbxTickTime(0);
    mKeyReduce = false;
    std::fill(mOptions, mOptions + eOptionCount, false);
    mTranslationLimitFlag = false;
    for (FbxTransformLimits& limits : mLimits) limits = FbxTransformLimits();
}

bool FbxPivotConversionRecord::RegisterChange(int32_t kind, const FbxAffineMatrix& change)
{
    if (!KnownKind(kind)) return false;
    mChanges[kind] = change;
    mRegistered[kind] = true;
    return true;
}

bool FbxPivotConversionRecord::HasChange(int32_t kind) const { return KnownKind(kind) && mRegistered[kind]; }

FbxAffineMatrix FbxPivotConversionRecord::GetChange(int32_t kind) const
{
    return HasChange(kind) ? mChanges[kind] : FbxAffineMatrix();
}

bool FbxPivotConversionRecord::HasAnyChange() const
{
    // The rotation conversion switch counts by itself, even with nothing registered.
    return HasChange(ePreRotationChange) || HasChange(ePostRotationChange) || HasChange(eScalingOffsetDifference)
           || HasChange(eRotationPivotDifference) || HasChange(eScalingPivotDifference) || mConvertRotation;
}

void FbxPivotConversionRecord::SetSourceRotations(const FbxAffineMatrix& preRotation,
                                                  const FbxAffineMatrix& postRotation)
{
    mSourcePre = preRotation;
    mSourcePost = postRotation;
}

void FbxPivotConversionRecord::SetRotationOrders(int32_t sourceOrder, int32_t targetOrder)
{
    mSourceOrder = (sourceOrder >= 0 && sourceOrder <= 5) ? sourceOrder : 0;
    mTargetOrder = (targetOrder >= 0 && targetOrder <= 5) ? targetOrder : 0;
}

void FbxPivotConversionRecord::SetOption(int32_t option, bool enable)
{
    if (option >= 0 && option < eOptionCount) mOptions[option] = enable;
}

bool FbxPivotConversionRecord::GetOption(int32_t option) const
{
    return option >= 0 && option < eOptionCount && mOptions[option];
}

void FbxPivotConversionRecord::SetLimits(const FbxTransformLimits& translation, const FbxTransformLimits& rotation,
                                         const FbxTransformLimits& scaling)
{
    mLimits[0] = translation;
    mLimits[1] = rotation;
    mLimits[2] = scaling;
}

void FbxPivotConversionRecord::ConvertSample(const FbxVec4d& translation, const FbxVec4d& rotation,
                                             const FbxVec4d& scaling, FbxVec4d& outTranslation, FbxVec4d& outRotation,
                                             FbxVec4d& outScaling) const
{
    const FbxAffineMatrix sourceRotation = FbxNodeTransformEval::EulerMatrix(rotation, mSourceOrder);
    const FbxAffineMatrix targetRotation =
            GetChange(ePreRotationChange).Multiply(sourceRotation).Multiply(GetChange(ePostRotationChange));
    outRotation = FbxNodeTransformEval::EulerOfMatrix(targetRotation, mTargetOrder);
    outRotation.w = rotation.w;

    // Built from the source pre- and post-rotations rather than the registered changes: the pivot
    // differences turn with the full local rotation, while outRotation holds only the curve's part
    // of it.
    const FbxAffineMatrix whole = mSourcePre.Multiply(sourceRotation).Multiply(mSourcePost.Inverse());
    const FbxVec4d d = GetChange(eRotationPivotDifference).GetTranslation();
    const FbxVec4d dSoff = GetChange(eScalingOffsetDifference).GetTranslation();
    const FbxVec4d dSp = GetChange(eScalingPivotDifference).GetTranslation();
    // Scaling acts on the pivot difference per component: dSp (2, 0, 0) under scaling (3, 1, 1)
    // gives (6, 0, 0), which leaves a shift of (-4, 0, 0) before the turn. Under unit scaling the
    // shift vanishes.
    const FbxVec4d scaledPivot(dSp.x * scaling.x, dSp.y * scaling.y, dSp.z * scaling.z, 0.0);
    // Without rotation d cancels itself. With d (1, 0, 0) and a rotation turning x onto y, the
    // translation gains (1, 0, 0) - (0, 1, 0) = (1, -1, 0).
    outTranslation = translation + d - FbxNodeTransformEval::TurnVector(whole, d)
                     + FbxNodeTransformEval::TurnVector(whole, dSoff + dSp - scaledPivot);
    outTranslation.w = translation.w;
    outScaling = scaling;
}

bool FbxPivotConversionRecord::ConvertCurveNodes(FbxAnimCurveNode* translation, FbxAnimCurveNode* rotation,
                                                 FbxAnimCurveNode* scaling)
{
    if (translation == nullptr && rotation == nullptr && scaling == nullptr) return false;
    FbxAnimCurveNode* nodes[3] = {translation, rotation, scaling};
    // Starts inverted, so the first key range merged in replaces both ends.
    FbxTickTimeSpan span(FbxTickTime(INT64_MAX), FbxTickTime(INT64_MIN));
    bool keyed = false;
    for (FbxAnimCurveNode* node : nodes) {
        if (node != nullptr && node->WidenByKeyRange(span)) keyed = true;
    }
    // Tested before anything is written, so a refusal changes nothing. A step of 0 would keep the
    // sampling loop from advancing.
    if (keyed && mPeriod.Get() <= 0) return false;

    const FbxVec4d defaults[3] = {FbxVec4d(0.0, 0.0, 0.0, 1.0), FbxVec4d(0.0, 0.0, 0.0, 1.0),
                                  FbxVec4d(1.0, 1.0, 1.0, 1.0)};
    const auto convertAt = [&](FbxTickTime time, FbxVec4d(&out)[3]) {
        FbxVec4d in[3];
        for (int i = 0; i < 3; ++i) in[i] = SampleNode(nodes[i], time, defaults[i]);
        ConvertSample(in[0], in[1], in[2], out[0], out[1], out[2]);
        // Only raised here, so the flag outlasts later conversions until Reset or its setter
        // clears it.
        if (!out[0].SameXYZ(in[0]) && mLimits[0].IsActive()) mTranslationLimitFlag = true;
    };

    if (!keyed) {
        FbxVec4d out[3];
        // Without keys the channels hold one value each, so a single sample at time 0 stands for
        // all times.
        convertAt(FbxTickTime(0), out);
        for (int i = 0; i < 3; ++i) {
            if (nodes[i] == nullptr) continue;
            for (int c = 0; c < 3; ++c) nodes[i]->SetChannelValue(c, out[i][c]);
        }
        return true;
    }

    // Sample everything first: rewriting one node's curves must not change what the others are read with.
    const int64_t start = span.GetStart().Get();
    const int64_t stop = span.GetStop().Get();
    const int64_t step = mPeriod.Get();
    struct Sample {
        int64_t time;
        FbxVec4d values[3];
    };
    FbxDynArray<Sample> samples;
    // The remaining distance is compared with the step, so t never passes stop and the last sample
    // lands on it: 0 to 10 in steps of 4 gives 0, 4, 8, 10. A single key makes start equal stop
    // and yields one sample.
    for (int64_t t = start;; t = (stop - t > step) ? t + step : stop) {
        Sample sample;
        sample.time = t;
        convertAt(FbxTickTime(t), sample.values);
        samples.Add(sample);
        if (t >= stop) break;
    }

    for (int i = 0; i < 3; ++i) {
        if (nodes[i] == nullptr) continue;
        for (int c = 0; c < 3 && c < int(nodes[i]->GetChannelsCount()); ++c) {
            FbxAnimCurve* curve = nodes[i]->GetCurve(c);
            if (curve == nullptr) {
                // A channel that was constant may vary once converted (a pivot turning with an animated rotation
                // moves the translation): it then gets a curve of its own, else it keeps one value.
                bool varies = false;
                // Samples are compared with the first one, not with their neighbours, so a slow
                // drift is noticed even when each step stays below the tolerance.
                for (int32_t k = 1; k < samples.GetCount() && !varies; ++k) {
                    varies = std::fabs(samples[k].values[i][c] - samples[0].values[i][c]) > 1e-9;
                }
                if (varies) curve = nodes[i]->CreateCurve(nodes[i]->GetName(), c);
                if (curve == nullptr) {
                    nodes[i]->SetChannelValue(c, samples[0].values[i][c]);
                    continue;
                }
            }
            curve->KeyModifyBegin();
            curve->KeyClear();
            int32_t last = 0;
            for (int32_t k = 0; k < samples.GetCount(); ++k) {
                const FbxTickTime time(samples[k].time);
                const int32_t index = curve->KeyAdd(time, &last);
                if (index >= 0) {
                    curve->KeySet(index, time, float(samples[k].values[i][c]), kFbxKeyInterpolationLinear);
                }
            }
            curve->KeyModifyEnd();
        }
    }
    return true;
}

} // namespace Tessarine::fbx
