/*
 * Resolves what the global transforms of a set of nodes depend on once, then computes those
 * transforms for a series of evenly spaced times. Prepare builds a node table with parents ahead
 * of children and a table of the distinct curves they use. SampleCurves then fills one block of
 * samples per curve, and Evaluate turns the samples at index k into a global matrix per planned
 * node, held in the caller's workspace. The calls go in that order: sizes and indices from each
 * step are used by the next, and Evaluate's k must lie in the sampled series.
 */
#include "sdk/fbx/animation/FbxAnimEvalClassicPlan.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimEvalClassicTransform.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"

namespace Tessarine::fbx {

namespace {

// At this time Evaluate leaves the layers out and uses the static local values.
constexpr int64_t kPlanInfiniteTime = INT64_MAX;

// The fallback is the result when Get leaves the value unwritten.
template <typename Member>
int32_t ReadPlanInt(const Member& member, int32_t fallback)
{
    int32_t value = fallback;
    member.Get(value);
    return value;
}

} // namespace

// Returns false with the tables emptied when a node is null, has no classic evaluator, or has a
// different evaluator from the nodes before it: the plan holds a single stack, so its nodes must
// share one evaluator. A node given twice is planned once but gets two entries in mRequested, both
// with the same index.
bool FbxAnimEvalClassicPlan::Prepare(const std::vector<FbxNode*>& nodes)
{
    mNodes.clear();
    mRequested.clear();
    mIndex.clear();
    mCurves.clear();
    mCurveIndex.clear();
    mParallel = true;
    mStack = nullptr;
    FbxAnimEvalClassic* evaluator = nullptr;
    for (FbxNode* node : nodes) {
        auto* found = node != nullptr ? dynamic_cast<FbxAnimEvalClassic*>(node->GetAnimationEvaluator()) : nullptr;
        if (found == nullptr || (evaluator != nullptr && found != evaluator)) {
            mNodes.clear();
            mIndex.clear();
            mRequested.clear();
            mCurves.clear();
            mCurveIndex.clear();
            return false;
        }
        evaluator = found;
        mStack = evaluator->GetCurrentStack();
        mRequested.push_back(size_t(Plan(node, evaluator)));
    }
    return true;
}

int32_t FbxAnimEvalClassicPlan::Plan(FbxNode* node, FbxAnimEvalClassic* evaluator)
{
    // The node's ancestors not planned yet, then each of them from the top down: parents come first.
    std::vector<FbxNode*> chain;
    // Stopping at the first planned ancestor is enough, because everything above it was planned
    // with it. With A planned at 0 and C below B below A, the chain is C, B; B is then stored at 1
    // and C at 2.
    for (FbxNode* at = node; at != nullptr && mIndex.find(at) == mIndex.end(); at = at->GetParent()) {
        chain.push_back(at);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Node planned;
        planned.node = *it;
        FbxNode* parent = (*it)->GetParent();
        planned.parent = parent != nullptr ? mIndex.at(parent) : -1;
        Resolve(planned, *evaluator);
        mIndex.emplace(*it, int32_t(mNodes.size()));
        mNodes.push_back(std::move(planned));
    }
    return mIndex.at(node);
}

void FbxAnimEvalClassicPlan::Resolve(Node& planned, FbxAnimEvalClassic& evaluator)
{
    FbxNode* node = planned.node;
    // What the evaluator sets on the record at every evaluation.
    node->GetTransformRecord().SetInheritType(ReadPlanInt(node->InheritType, 0));
    // A pointer, not a copy: the rotation order and limits are read from the node's record at each
    // Evaluate, so the node must outlive the plan.
    planned.transform = &node->GetTransformRecord();
    planned.statics = FbxAnimEvalClassic::ReadNodeStatics(node);
    if (mStack == nullptr) return;
    FbxObjectProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    const int32_t layerCount = mStack->GetLayerCount();
    for (int32_t l = 0; l < layerCount; ++l) {
        FbxAnimLayer* layer = mStack->GetLayer(l);
        if (!FbxAnimEvalClassic::LayerTakesPart(layer)) continue;
        Layer resolved;
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            FbxObject* found = evaluator.GetPropertyCurveNode(*properties[i], layer);
            if (found == nullptr) continue;
            // Evaluate starts an animated property from zero instead of its static value.
            planned.animated[i] = true;
            CurveNodeUse& use = resolved.trs[i];
            use.curveNode = static_cast<FbxAnimCurveNode*>(found);
            // With quaternion interpolation the curve node is evaluated as a whole at each time,
            // so its curves are not entered for sampling.
            use.throughNode = use.curveNode->GetQuaternionInterpolation() != 0;
            use.mode = ReadPlanInt(layer->BlendMode, FbxAnimLayer::eBlendAdditive);
            if (layer->GetBlendModeBypass(properties[i]->GetBasicType())) use.mode = FbxAnimLayer::eBlendOverride;
            const int32_t channels = int32_t(use.curveNode->GetChannelsCount());
            for (int32_t c = 0; c < channels; ++c) {
                Channel channel;
                channel.curve = use.curveNode->GetCurve(c);
                if (channel.curve == nullptr) channel.value = use.curveNode->GetChannel(c).GetDouble();
                if (channel.curve != nullptr && !use.throughNode) {
                    // A curve shared by several channels or nodes gets one block of samples:
                    // emplace returns the existing entry, and mCurves grows only for a new curve.
                    const auto known = mCurveIndex.emplace(channel.curve, mCurves.size());
                    if (known.second) mCurves.push_back({channel.curve, 0});
                    // The curve's place in the samples, as a curve index until SampleCurves.
                    channel.sample = known.first->second;
                }
                use.channels.push_back(channel);
            }
            // Evaluate will call the live curve node for this one instead of only reading samples,
            // so times can't be treated as independent.
            if (use.throughNode) mParallel = false;
            any = true;
        }
        // A layer without curves for this node blends nothing into it; it still counts as the first layer.
        layer->Weight.Get(resolved.weight);
        if (any) {
            resolved.weightCurves =
                    static_cast<FbxAnimCurveNode*>(evaluator.GetPropertyCurveNode(layer->Weight, layer));
            // The first layer's weight is never read by Evaluate, so a curve on it doesn't matter
            // here; on a later layer it means a live curve node evaluation.
            if (resolved.weightCurves != nullptr && !planned.layers.empty()) mParallel = false;
        }
        resolved.rotationAccumulation = ReadPlanInt(layer->RotationAccumulationMode, FbxAnimLayer::eRotationByLayer);
        resolved.scaleAccumulation = ReadPlanInt(layer->ScaleAccumulationMode, FbxAnimLayer::eScaleMultiply);
        planned.layers.push_back(std::move(resolved));
    }
}

// Sizes the samples without filling them; it must run before any range is sampled. The layout is
// curve by curve: with 4 times, curve 2 at time index 1 is at 2 * 4 + 1 = 9.
void FbxAnimEvalClassicPlan::SetSeries(const FbxTickTime& start, int64_t step, int32_t count)
{
    mStart = start;
    mStep = step;
    mCount = std::max(count, 0);
    mSamples.resize(mCurves.size() * size_t(mCount));
}

// Samples curves from first up to but not including last. Each curve writes only its own block and
// its own hint, which lets SampleCurves hand disjoint ranges to different threads.
void FbxAnimEvalClassicPlan::SampleCurveRange(size_t first, size_t last)
{
    last = std::min(last, mCurves.size());
    for (size_t c = first; c < last; ++c) {
        SampledCurve& sampled = mCurves[c];
        float* out = mSamples.data() + c * size_t(mCount);
        for (int32_t k = 0; k < mCount; ++k)
            out[k] = sampled.curve->Evaluate(FbxTickTime(mStart.Get() + k * mStep), &sampled.hint);
    }
}

void FbxAnimEvalClassicPlan::SampleCurves(const FbxTickTime& start, int64_t step, int32_t count, int32_t threads)
{
    SetSeries(start, step, count);
    // Each curve is sampled by one thread only: a curve keeps its place between evaluations.
    const auto sample = [this](size_t first, size_t last) { SampleCurveRange(first, last); };
    // The calling thread counts as one of the parts. No curves gives 0 parts, which the next test
    // catches before the division by parts.
    const size_t parts = std::min(size_t(std::max(threads, 1)), mCurves.size());
    if (parts <= 1) {
        sample(0, mCurves.size());
        return;
    }
    std::vector<std::thread> helpers;
    // Rounded up, so the last parts can be short or empty: 5 curves in 4 parts gives 2 each, as
    // 0-2, 2-4, 4-5 and an empty 5-5 after clamping.
    const size_t per = (mCurves.size() + parts - 1) / parts;
    for (size_t p = 1; p < parts; ++p) {
        const size_t first = std::min(p * per, mCurves.size());
        const size_t last = std::min((p + 1) * per, mCurves.size());
        try {
            helpers.emplace_back(sample, first, last);
        } catch (const std::system_error&) {
            sample(first, last); // no thread to be had: this part here
        }
    }
    sample(0, std::min(per, mCurves.size()));
    for (std::thread& helper : helpers) helper.join();
}

// Puts the curve node's channel values at time index k into scratch and returns their count.
// Scratch only grows, so entries past that count may be left from an earlier call.
int32_t FbxAnimEvalClassicPlan::Values(CurveNodeUse& use, int32_t k, std::vector<double>& scratch)
{
    const int32_t channels = int32_t(use.channels.size());
    if (scratch.size() < use.channels.size()) scratch.resize(use.channels.size());
    if (use.throughNode) {
        use.curveNode->Evaluate(scratch.data(), FbxTickTime(mStart.Get() + k * mStep));
        return channels;
    }
    for (int32_t c = 0; c < channels; ++c) {
        const Channel& channel = use.channels[size_t(c)];
        scratch[size_t(c)] = channel.curve != nullptr ? double(mSamples[channel.sample * size_t(mCount) + size_t(k)])
                                                      : channel.value;
    }
    return channels;
}

void FbxAnimEvalClassicPlan::Evaluate(int32_t k, Workspace& workspace)
{
    // FbxAnimEvalClassic::ComputeLocalTRS and ComputeGlobalTransform over the resolved inputs.
    const FbxTickTime time(mStart.Get() + k * mStep);
    workspace.global.resize(mNodes.size());
    workspace.localScaling.resize(mNodes.size());
    std::vector<double>& scratch = workspace.scratch;
    const bool layered = mStack != nullptr && time.Get() != kPlanInfiniteTime;
    for (size_t n = 0; n < mNodes.size(); ++n) {
        Node& planned = mNodes[n];
        FbxVec4d trs[3] = {planned.statics.translation, planned.statics.rotation, planned.statics.scaling};
        if (layered) {
            // An animated property whose first curves sit in a later layer is blended onto zero.
            // With static x 10 and a second-layer value 4 at weight 0.5 in mode 0, the result is 0
            // + 4 * 0.5 = 2, not 12.
            const FbxVec4d reset(0.0, 0.0, 0.0, 1.0);
            for (int i = 0; i < 3; ++i)
                if (planned.animated[i]) trs[i] = reset;
            bool notFirst = false;
            for (Layer& layer : planned.layers) {
                for (int i = 0; i < 3; ++i) {
                    CurveNodeUse& use = layer.trs[i];
                    if (use.curveNode == nullptr || use.channels.empty()) continue;
                    const int32_t channels = Values(use, k, scratch);
                    if (!notFirst) {
                        // The first layer enters as it is.
                        for (int c = 0; c < 3 && c < channels; ++c) trs[i][c] = scratch[size_t(c)];
                        continue;
                    }
                    // Read at the evaluated time because the weight may have curves of its own.
                    const double weight = FbxAnimEvalClassic::LayerWeightAt(layer.weight, layer.weightCurves, time);
                    const int32_t kinds[3] = {FbxAnimEvalClassic::eBlendPlain, FbxAnimEvalClassic::eBlendRotation,
                                              FbxAnimEvalClassic::eBlendScaling};
                    FbxAnimEvalClassic::BlendKind(trs[i].GetData(), 3, scratch.data(), channels, weight, use.mode,
                                                  kinds[i], planned.transform->GetRotationOrder(),
                                                  layer.rotationAccumulation, layer.scaleAccumulation);
                }
                // Set after all three properties, so translation, rotation and scaling of the
                // first layer are all taken unblended.
                notFirst = true;
            }
        }
        // Limits apply to the blended result and come before the scaling is stored, so children
        // see the limited scaling.
        FbxAnimEvalClassic::LimitTRS(*planned.transform, planned.statics, trs[0], trs[1], trs[2]);
        workspace.localScaling[n] = trs[2];
        const bool parented = planned.parent >= 0;
        FbxVec4d gt;
        FbxAffineMatrix gr;
        FbxAffineMatrix gs;
        // The parent's entries already belong to this time, since parents precede children in
        // mNodes.
        FbxAnimEvalClassic::GlobalParts(*planned.transform, trs[0], trs[1], trs[2],
                                        parented ? &workspace.global[size_t(planned.parent)] : nullptr,
                                        parented ? workspace.localScaling[size_t(planned.parent)] : FbxVec4d(), gt, gr,
                                        gs);
        workspace.global[n] = FbxNodeTransformEval::ComposeGlobal(gt, gr, gs);
    }
}

} // namespace Tessarine::fbx
