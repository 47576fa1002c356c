/*
 * Rewrites the keys of one rotation's curves so that neighbouring keys lie as close together as
 * their rotations allow. The node entry point gathers the channel kernels and passes them to
 * ApplyKernels, which synchronises the key times if asked, refuses curves whose times still
 * differ, and picks the Euler or the quaternion pass. Both passes read the curves, build their
 * output in separate vectors, and change the curves only at the end through ReplaceKeys. mKind
 * decides how many curves ApplyKernels accepts, so it must be set, by a node check or SetKind,
 * before quaternion kernels are passed in.
 */
#include "sdk/fbx/filters/FbxCurveFilterGimbleKiller.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/animation/KFCurveEdit.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/filters/FbxKernelKeySynchronizer.h"

#include <cmath>
#include <vector>

namespace Tessarine::fbx {

namespace {

// The axes (first turned about first) of the rotation orders XYZ, XZY, YZX, YXZ, ZXY, ZYX.
constexpr int kGimbleOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

void SetGimbleError(FbxErrorState* status, const char* message)
{
    if (status) status->SetError(FbxErrorState::UnknownError, "%s", message);
}

double Seconds(int64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(FbxTickTime::kTicksPerSecond); }

// The rotation of X, Y, Z angles (degrees) turned in the order.
FbxAffineMatrix EulerMatrix(const double angles[3], int order)
{
    // The matrix call wants the angles in turning order, not X, Y, Z. For order 2 the axes are {1,
    // 2, 0}, so X 10, Y 20, Z 30 is passed as (20, 30, 10).
    const int* axes = kGimbleOrderAxes[order];
    FbxAffineMatrix matrix;
    matrix.SetRotationOrdered(FbxVec4d(angles[axes[0]], angles[axes[1]], angles[axes[2]], 0.0), order);
    return matrix;
}

// Inverse of EulerMatrix: each angle goes back to the slot of its own axis, so callers handle X,
// Y, Z whatever the order.
void MatrixEuler(const FbxAffineMatrix& matrix, int order, double angles[3])
{
    const int* axes = kGimbleOrderAxes[order];
    const FbxVec4d ordered = matrix.GetRotationOrdered(order);
    for (int a = 0; a < 3; ++a) angles[axes[a]] = ordered[a];
}

double SquaredDistance(const double a[3], const double b[3])
{
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

// A key of the filtered curves: cubic, automatic time-independent tangents, default weights.
FbxAnimKeyData FilteredKey(int64_t time, double value)
{
    FbxAnimKeyData key;
    key.time = time;
    key.value = static_cast<float>(value);
    return key;
}

// Keys first ... last of the curve give way to the filtered keys (which lie between their times).
void ReplaceKeys(KFCurve& curve, int32_t first, int32_t last, const std::vector<FbxAnimKeyData>& keys)
{
    // The old keys go before the new ones come in, because first and last index the curve as it
    // was before any insertion. The hint is carried from one KeyAdd to the next since the keys
    // arrive in ascending time.
    curve.KeyModifyBegin();
    KFCurveKeyRemoveRange(curve, first, last);
    curve.KeyReserve(curve.KeyGetCount() + static_cast<int>(keys.size()));
    int hint = 0;
    for (const FbxAnimKeyData& key : keys) curve.KeyAdd(key.time, key, &hint);
    curve.KeyModifyEnd();
}

} // namespace

FbxCurveFilterGimbleKiller::FbxCurveFilterGimbleKiller() : FbxCurveFilter("Gimble Killer") {}

void FbxCurveFilterGimbleKiller::Reset()
{
    FbxCurveFilter::Reset();
    mSynchronize = true;
    // With the kind back at 0, ExpectedCurveCount answers three again. The rotation order is left
    // as it was.
    mKind = 0;
}

bool FbxCurveFilterGimbleKiller::NeedApply(KFCurve** /*curves*/, int32_t count, FbxErrorState* /*status*/)
{
    return count == 3;
}

// mKind is overwritten as soon as the layout is read, even when the node is then refused. On
// failure the kernels array may be partly filled. A null node or a tree that cannot be built fails
// without a message.
bool FbxCurveFilterGimbleKiller::CheckCurveNode(FbxAnimCurveNode* node, FbxErrorState* status, KFCurve** kernels)
{
    if (status) status->Clear();
    if (!node) return false;
    if (!node->IsAnimated()) {
        SetGimbleError(status, kFbxGimbleNotAnimated);
        return false;
    }
    // The layout comes from the node's channel tree; a tree made here only for the question goes again.
    const bool hadTree = node->GetChannelNode() != nullptr;
    FbxChannelNode* tree = node->BuildChannelNode(false);
    if (!tree) return false;
    mKind = tree->GetLayout();
    // The layout has to be read before this release, and a tree that existed beforehand stays in
    // place.
    if (!hadTree) node->ReleaseChannelNode();
    if (mKind != kKindEuler && mKind != kKindQuaternion) {
        SetGimbleError(status, kFbxGimbleNotRotation);
        return false;
    }
    int32_t animated = 0;
    const uint32_t channels = node->GetChannelsCount();
    for (uint32_t c = 0; c < channels; ++c) {
        FbxAnimCurve* curve = node->GetCurve(static_cast<int32_t>(c));
        KFCurve* kernel = curve ? curve->GetKFCurve() : nullptr;
        if (!kernel) continue;
        // The bound keeps writes inside the caller's array, while the count goes on, so surplus
        // curves are noticed: an Euler node with four curves stores three, counts four and is
        // refused below.
        if (kernels && animated < ExpectedCurveCount()) kernels[animated] = kernel;
        ++animated;
    }
    if (animated != ExpectedCurveCount()) {
        SetGimbleError(status, kFbxGimbleNotEnoughCurves);
        return false;
    }
    return true;
}

bool FbxCurveFilterGimbleKiller::NeedApplyToCurveNode(FbxAnimCurveNode* node, FbxErrorState* status)
{
    return CheckCurveNode(node, status, nullptr);
}

bool FbxCurveFilterGimbleKiller::ApplyToCurveNode(FbxAnimCurveNode* node, FbxErrorState* status)
{
    KFCurve* kernels[4] = {nullptr, nullptr, nullptr, nullptr};
    if (!CheckCurveNode(node, status, kernels)) return false;
    return ApplyKernels(kernels, ExpectedCurveCount(), status);
}

bool FbxCurveFilterGimbleKiller::ApplyKernels(KFCurve** curves, int32_t count, FbxErrorState* status)
{
    if (status) status->Clear();
    bool present = curves != nullptr && count == ExpectedCurveCount();
    for (int32_t c = 0; present && c < count; ++c) present = curves[c] != nullptr;
    if (!present) {
        SetGimbleError(status, kFbxGimbleNotEnoughCurves);
        return false;
    }
    // Only the first curve is tested here. Another curve that is empty either receives keys from
    // the synchroniser or fails the comparison of key counts below.
    if (curves[0]->KeyGetCount() == 0) {
        SetGimbleError(status, kFbxGimbleNoKeys);
        return false;
    }
    if (mSynchronize) {
        FbxKernelKeySynchronizer synchronizer;
        synchronizer.SetStartTime(GetStartTime());
        synchronizer.SetStopTime(GetStopTime());
        // The synchroniser's result and messages are dropped, because the comparison that follows
        // decides whether the curves can be used.
        if (synchronizer.NeedApply(curves, count, nullptr)) synchronizer.ApplyKernels(curves, count, nullptr);
    }
    // Every key of the first curve is read together with the key of the same index of the others: they must
    // carry the same times.
    const int keys = curves[0]->KeyGetCount();
    // The comparison covers whole curves, while the synchroniser works only inside the span. With
    // a span from 1 s to 2 s, a key at 3 s on one curve alone still leads to refusal.
    for (int32_t c = 1; c < count; ++c) {
        bool same = curves[c]->KeyGetCount() == keys;
        for (int k = 0; same && k < keys; ++k) same = curves[c]->KeyGetTime(k) == curves[0]->KeyGetTime(k);
        if (!same) {
            SetGimbleError(status, kFbxGimbleUnsharedTimes);
            return false;
        }
    }
    const int32_t first = FirstKeyIndex(*curves[0]);
    const int32_t last = LastKeyIndex(*curves[0]);
    // A span without keys leaves nothing to filter and counts as success.
    if (first < 0 || last < first) return true;
    return count == 4 ? FilterQuaternion(curves, count, first, last) : FilterEuler(curves, first, last);
}

// Walks the span with prev holding the last key written, inserted or not. The first key is kept as
// it is and anchors the rest, so every later key is expressed relative to its already filtered
// predecessor.
bool FbxCurveFilterGimbleKiller::FilterEuler(KFCurve** curves, int32_t first, int32_t last)
{
    std::vector<FbxAnimKeyData> out[3];
    double prev[3];
    for (int a = 0; a < 3; ++a) {
        prev[a] = curves[a]->KeyGetValue(first);
        out[a].reserve(static_cast<size_t>(last - first + 1));
        out[a].push_back(FilteredKey(curves[a]->KeyGetTime(first), prev[a]));
    }
    int64_t prevTicks = curves[0]->KeyGetTime(first);
    for (int32_t in = first + 1; in <= last; ++in) {
        double cur[3];
        for (int a = 0; a < 3; ++a) cur[a] = curves[a]->KeyGetValue(in);
        const int64_t curTicks = curves[0]->KeyGetTime(in);
        // Example with Y and Z at 0: after X 170, a key of X -170 becomes 190. The squared
        // distance is then 400, which is above 75, so keys are inserted.
        FbxEulerClosestTo(cur, prev, mOrder, true);
        double d = SquaredDistance(cur, prev);
        const FbxAffineMatrix target = EulerMatrix(cur, mOrder);
        int32_t inserted = 0;
        // Each round inserts one key and continues from it. For 170 to 190 over half a second,
        // half the turn is 10 degrees (100, too far), a quarter is 5 (25), so about 175 is
        // inserted. Of the remaining 15 degrees, half is 7.5 (56.25), giving about 182.5, and the
        // last 7.5 need no further key.
        while (d >= kMaxStepSquared && Seconds(curTicks) - Seconds(prevTicks) >= kMinStepSeconds
               && inserted < kMaxInsertedPerStep) {
            // The rotation from the previous key to this one, taken the short way.
            const FbxAffineMatrix from = EulerMatrix(prev, mOrder);
            FbxQuat q = from.Inverse().Multiply(target).GetRotationPartQuaternion();
            // A negative w describes a turn of more than 180 degrees. Without the negation the
            // blend below would go the long way, for instance through 350 degrees instead of 10
            // the other way.
            if (q.w < 0.0) q = q.Negate();
            double m = 0.5;
            int64_t midTicks = 0;
            double ins[3];
            double step = 0.0;
            for (;;) {
                midTicks = prevTicks + static_cast<int64_t>(std::llround(m * static_cast<double>(curTicks - prevTicks)));
                // Blends the identity quaternion with q by the fraction m. As m is at most 0.5 and
                // w is not negative, the blended w is at least 0.5, so the normalisation has a
                // length to divide by.
                FbxQuat partial(m * q.x, m * q.y, m * q.z, m * q.w + 1.0 - m);
                partial.Normalize();
                FbxAffineMatrix rotation;
                rotation.SetRotationPartFromQuaternion(partial);
                MatrixEuler(from.Multiply(rotation), mOrder, ins);
                FbxEulerClosestTo(ins, prev, mOrder, true);
                step = SquaredDistance(ins, prev);
                // The negated test also ends the halving when the step is not a number; a plain
                // less-than would keep halving until the time limit.
                if (!(step >= kMaxStepSquared) || Seconds(midTicks) - Seconds(prevTicks) < kMinStepSeconds) break;
                m *= 0.5;
            }
            // Rounding to whole ticks can put the new time on one of its neighbours. Stopping here
            // keeps the times strictly ascending.
            if (midTicks <= prevTicks || midTicks >= curTicks) break;
            for (int a = 0; a < 3; ++a) {
                out[a].push_back(FilteredKey(midTicks, ins[a]));
                prev[a] = ins[a];
            }
            prevTicks = midTicks;
            ++inserted;
            // The input key may have a nearer equivalent form now that prev has moved. Its
            // rotation is unchanged, so target remains valid for the next round.
            FbxEulerClosestTo(cur, prev, mOrder, true);
            d = SquaredDistance(cur, prev);
        }
        for (int a = 0; a < 3; ++a) {
            out[a].push_back(FilteredKey(curves[a]->KeyGetTime(in), cur[a]));
            prev[a] = cur[a];
        }
        prevTicks = curTicks;
    }
    // This must be compared before ReplaceKeys, since afterwards the index last may denote an
    // inserted key.
    bool moved = false;
    for (int a = 0; a < 3; ++a) moved = moved || out[a].back().value != curves[a]->KeyGetValue(last);
    for (int a = 0; a < 3; ++a) ReplaceKeys(*curves[a], first, last, out[a]);
    if (!moved) return true;

    // Keys after the span follow the new form of its last key (whole turns or the flipped form), so that the curves
    // do not jump where the span ends; their rotations stay the same.
    const int32_t lastOut = first + static_cast<int32_t>(out[0].size()) - 1;
    // Insertions have shifted the indices. With first 2, last 4 and three inserted keys, the
    // output holds six, and the span now ends at index 7.
    for (int a = 0; a < 3; ++a) prev[a] = curves[a]->KeyGetValue(lastOut);
    for (int32_t k = lastOut + 1; k < curves[0]->KeyGetCount(); ++k) {
        double cur[3];
        for (int a = 0; a < 3; ++a) cur[a] = curves[a]->KeyGetValue(k);
        FbxEulerClosestTo(cur, prev, mOrder, true);
        for (int a = 0; a < 3; ++a) {
            const float value = static_cast<float>(cur[a]);
            // The comparison is made in float, the precision the keys are written in, so keys that
            // keep their form are not written again.
            if (value != curves[a]->KeyGetValue(k)) curves[a]->KeySetValue(k, value);
            prev[a] = cur[a];
        }
    }
    return true;
}

// prev stores the key after its sign was chosen, so a flip carries on along the curve: q, -q, -q
// becomes q, q, q. The first key keeps its sign, as does a key whose dot product is exactly zero.
bool FbxCurveFilterGimbleKiller::FilterQuaternion(KFCurve** curves, int32_t count, int32_t first, int32_t last)
{
    std::vector<std::vector<FbxAnimKeyData>> out(static_cast<size_t>(count));
    double prev[4] = {0, 0, 0, 0};
    for (int32_t in = first; in <= last; ++in) {
        double cur[4];
        double dot = 0.0;
        for (int32_t c = 0; c < count; ++c) {
            cur[c] = curves[c]->KeyGetValue(in);
            dot += cur[c] * prev[c];
        }
        // q and -q are the same rotation: keep the one on the previous key's side.
        const double sign = (in > first && dot < 0.0) ? -1.0 : 1.0;
        for (int32_t c = 0; c < count; ++c) {
            prev[c] = sign * cur[c];
            out[static_cast<size_t>(c)].push_back(FilteredKey(curves[c]->KeyGetTime(in), prev[c]));
        }
    }
    for (int32_t c = 0; c < count; ++c) ReplaceKeys(*curves[c], first, last, out[static_cast<size_t>(c)]);
    return true;
}

} // namespace Tessarine::fbx
