#pragma once
// The classic evaluator's node transforms over many times of one stack, with every lookup done once: a plan
// resolves, for a set of nodes and their ancestors, the stack's taking-part layers, each transform property's
// curve node in each layer, each channel's curve (or its value), the layers' blend settings and the nodes' static
// values, limits and transform records. Then, for a series of rising times, it evaluates each curve at every
// time of the series in one walk along its keys (one curve at a time, so that its keys are read in order), and
// composes the global matrices of each time, parents first (several times at once on several threads). The answers equal FbxNode::EvaluateGlobalTransform's
// (source pivot set, no targets) while nothing in the scene changes; the evaluator's cache is neither read nor
// written.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sdk/fbx/animation/FbxAnimEvalClassic.h"
#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"

namespace Tessarine::fbx {

class FbxAnimCurve;
class FbxAnimCurveNode;
class FbxNode;
class FbxNodeTransformRecord;

class FbxAnimEvalClassicPlan {
public:
    // The nodes' results at one time; one per thread that evaluates.
    struct Workspace {
        std::vector<FbxAffineMatrix> global;
        std::vector<FbxVec4d> localScaling;
        std::vector<double> scratch;
    };

    // Plans the nodes (and their ancestors) under the stack their evaluator answers now. False, and nothing
    // planned, when a node has no evaluator or another kind of evaluator; the caller then evaluates through
    // FbxNode::EvaluateGlobalTransform.
    bool Prepare(const std::vector<FbxNode*>& nodes);
    // Every curve of the plan at the times start + k step, k below count, each curve walked once along its keys
    // (a curve that several channels share is sampled once). Curves run on up to threads threads at once.
    void SampleCurves(const FbxTickTime& start, int64_t step, int32_t count, int32_t threads = 1);
    // The same in parts: the series of times first, then the curves at indices first to last - 1 (below
    // CurveCount) at each of its times. Parts that do not overlap may run on several threads at once; the
    // series holds until the next SetSeries.
    void SetSeries(const FbxTickTime& start, int64_t step, int32_t count);
    size_t CurveCount() const { return mCurves.size(); }
    void SampleCurveRange(size_t first, size_t last);
    // Whether Evaluate may run on several threads at once (with a workspace each): no curve of the plan is read
    // through the library at Evaluate's time (quaternion-interpolated rotations and animated layer weights are).
    bool EvaluatesInParallel() const { return mParallel; }
    // Every planned node at the k-th time of the last SampleCurves, into the workspace.
    void Evaluate(int32_t k, Workspace& workspace);
    // The global matrix in the workspace of the node at index i of Prepare's list.
    const FbxAffineMatrix& GlobalOf(const Workspace& workspace, size_t i) const
    {
        return workspace.global[mRequested[i]];
    }

private:
    // One channel's curve (null: the channel's value holds) and, in mSamples from sample on, its values at the
    // times of the series.
    struct Channel {
        FbxAnimCurve* curve = nullptr;
        double value = 0.0;
        size_t sample = 0;
    };
    // A property's curve node in a layer.
    struct CurveNodeUse {
        FbxAnimCurveNode* curveNode = nullptr; // null: the layer has none for the property
        bool throughNode = false;              // quaternion interpolation: evaluated by the curve node
        int32_t mode = 0;                      // blend mode, after the layer's bypass
        std::vector<Channel> channels;
    };
    struct Layer {
        CurveNodeUse trs[3];
        double weight = 100.0;
        FbxAnimCurveNode* weightCurves = nullptr;
        int32_t rotationAccumulation = 0;
        int32_t scaleAccumulation = 0;
    };
    struct Node {
        FbxNode* node = nullptr;
        int32_t parent = -1; // index into mNodes, parents first
        const FbxNodeTransformRecord* transform = nullptr;
        FbxAnimEvalClassic::NodeStatics statics;
        bool animated[3] = {false, false, false};
        std::vector<Layer> layers; // the taking-part layers in order
    };
    // A curve sampled into mSamples, and its key cursor.
    struct SampledCurve {
        FbxAnimCurve* curve = nullptr;
        int32_t hint = 0;
    };

    int32_t Plan(FbxNode* node, FbxAnimEvalClassic* evaluator);
    void Resolve(Node& planned, FbxAnimEvalClassic& evaluator);
    // The values of the curve node's channels at the k-th time into the scratch; how many.
    int32_t Values(CurveNodeUse& use, int32_t k, std::vector<double>& scratch);

    FbxAnimStack* mStack = nullptr;
    std::vector<Node> mNodes;
    std::vector<size_t> mRequested;
    std::unordered_map<const FbxNode*, int32_t> mIndex;
    std::vector<SampledCurve> mCurves;
    std::unordered_map<const FbxAnimCurve*, size_t> mCurveIndex;
    bool mParallel = true;
    std::vector<float> mSamples; // curve by curve, mCount values each
    FbxTickTime mStart;
    int64_t mStep = 0;
    int32_t mCount = 0;
};

} // namespace Tessarine::fbx
