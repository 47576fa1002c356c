/*
 * Turns the samples of an Alembic transform into an FBX node's local translation, rotation and
 * scaling, or into a world matrix. AlembicReadXformMatrix is the base of it all: it runs the
 * stored operations over the values nearest a time, and the other public functions call it
 * directly or through one another. Applying and baking then decompose that matrix, either into the
 * node's static properties or into keys on nine curves, three channels for each of three
 * properties. Baking picks the key times from the samples that change, writes the keys, then
 * reduces them and drops curve nodes without motion.
 */
#include "sdk/fbx/alembic/FbxAlembicTransform.h"

#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/alembic/FbxAlembicSchemaMath.h"
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimFilter.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessarine::fbx {

namespace {

// A null object counts as no transform, so callers can pass a pointer without testing it first.
bool IsTransform(const AlembicObject* object) { return object && object->MatchesSchema(kAlembicXformSchema); }

// The property whose samples and time sampling are the transform schema's: ".inherits", else ".vals".
const AlembicProperty* SchemaSamples(const AlembicProperty& compound)
{
    const AlembicProperty* inherits = compound.FindProperty(".inherits");
    // A compound under either name holds no samples of its own, so it is passed over as if it were
    // absent.
    if (inherits && !inherits->IsCompound()) return inherits;
    const AlembicProperty* vals = compound.FindProperty(".vals");
    return vals && !vals->IsCompound() ? vals : nullptr;
}

// Curves of one channel of the three transform properties, in the order translation, rotation, scaling.
struct ChannelCurves {
    // An entry stays null when the property has no usable curve for this channel; the loops that
    // key the curves skip it.
    FbxAnimCurve* curves[3] = {nullptr, nullptr, nullptr};
};

FbxAnimCurve* CurveOf(FbxDouble3Property& property, FbxAnimLayer* layer, const char* channel)
{
    // The result is a plain object pointer, so its class is tested before the cast and anything
    // else becomes null.
    FbxObject* curve = property.GetCurve(layer, property.GetNameChars(), channel, true);
    return curve && curve->Is(FbxAnimCurve::StaticClassId()) ? static_cast<FbxAnimCurve*>(curve) : nullptr;
}

// Whether any curve of the node holds keys of more than one value.
bool HasAnimatedChannel(FbxAnimCurveNode* node, double precision)
{
    for (uint32_t c = 0; c < node->GetChannelsCount(); ++c) {
        for (int32_t i = 0; i < node->CountCurves(int32_t(c)); ++i) {
            FbxAnimCurve* curve = node->GetCurve(int32_t(c), i);
            if (!curve || curve->KeyGetCount() == 0) continue;
            // Each key is compared with the first one, not with its neighbour, so a slow drift
            // counts as motion. With a precision of 0.1, the values 0, 0.06 and 0.12 are animated,
            // although no single step exceeds 0.1.
            const float first = curve->KeyGetValue(0);
            for (int32_t k = 1; k < curve->KeyGetCount(); ++k)
                if (std::fabs(double(curve->KeyGetValue(k)) - double(first)) > precision) return true;
        }
    }
    return false;
}

} // namespace

bool AlembicReadXformMatrix(const AlembicObject& object, double seconds, Imath::M44d& matrix)
{
    // Set before any test, so each early return leaves a usable identity in the caller's matrix.
    matrix.makeIdentity();
    if (!IsTransform(&object)) return false;
    const AlembicProperty* compound = object.GetSchemaCompound();
    // From here on a missing or unreadable part still returns true: the object is a transform,
    // merely one without operations.
    if (!compound) return true;
    const AlembicProperty* opsProperty = compound->FindProperty(".ops");
    if (!opsProperty || opsProperty->IsCompound()) return true;
    AlembicSample opsSample;
    std::vector<int32_t> opCodes;
    // The operation list is read from sample 0 whatever the time is; only the values vary with
    // time.
    if (!opsProperty->ReadSample(0, opsSample) || !opsSample.GetInt32s(opCodes)) return true;
    std::vector<uint8_t> ops;
    ops.reserve(opCodes.size());
    for (int32_t code : opCodes) ops.push_back(uint8_t(code));
    std::vector<double> vals;
    const AlembicProperty* valsProperty = compound->FindProperty(".vals");
    if (valsProperty && !valsProperty->IsCompound()) {
        AlembicSample valsSample;
        // A failed read empties the values, so nothing half filled reaches the matrix.
        if (!valsProperty->ReadNearestSample(seconds, valsSample) || !valsSample.GetDoubles(vals)) vals.clear();
    }
    matrix = AlembicXformOpsMatrix(ops.data(), ops.size(), vals.data(), vals.size());
    return true;
}

void AlembicApplyLocalTransform(FbxNode* node, const AlembicObject* object, double seconds)
{
    if (!node || !IsTransform(object)) return;
    Imath::M44d matrix;
    // The result needs no test, since the object was already checked to be a transform and the
    // matrix is filled either way.
    AlembicReadXformMatrix(*object, seconds, matrix);
    const AlembicDecomposedTransform parts = AlembicDecomposeMatrix(matrix);
    node->LclTranslation.Set(parts.translation);
    node->LclRotation.Set(parts.rotation);
    node->LclScaling.Set(parts.scale);
}

void AlembicBakeTransformCurves(FbxTickTime start, FbxTickTime end, const AlembicObject* object, FbxNode* node,
                                FbxAnimLayer* layer)
{
    if (!node || !layer || !IsTransform(object)) return;
    const AlembicProperty* compound = object->GetSchemaCompound();
    const AlembicProperty* samples = compound ? SchemaSamples(*compound) : nullptr;
    // Leaving here happens before any curve is touched, so a transform without samples keeps what
    // the node already has.
    if (!samples) return;
    const AlembicTimeSampling& sampling = samples->GetTimeSampling();
    // Uniform is also the fallback for any sampling that is neither cyclic nor acyclic.
    AlembicSamplingKind kind = AlembicSamplingKind::kUniform;
    if (sampling.GetKind() == AlembicTimeSampling::Kind::Cyclic) kind = AlembicSamplingKind::kCyclic;
    else if (sampling.GetKind() == AlembicTimeSampling::Kind::Acyclic) kind = AlembicSamplingKind::kAcyclic;
    // Only the samples around the changes need keys: a file may declare any number of samples that repeat one
    // stored value, and those cost it nothing.
    const int64_t count = samples->GetSampleCount();
    // The range starts out empty, from count down to -1, so that the min and max below can only
    // widen it.
    int64_t firstSample = count;
    int64_t lastSample = -1;
    for (const char* name : {".vals", ".inherits"}) {
        const AlembicProperty* property = compound->FindProperty(name);
        if (!property || property->IsCompound() || property->GetSampleCount() == 0) continue;
        // The sample before the first change still shows the old value and needs a key to hold it.
        // With the first change at 40 and the last at 60, samples 39 to 60 are kept; a constant
        // property adds sample 0 only.
        const int64_t from = property->IsConstant() ? 0 : int64_t(property->GetFirstChanged()) - 1;
        const int64_t to = property->IsConstant() ? 0 : int64_t(property->GetLastChanged());
        firstSample = std::min(firstSample, std::max<int64_t>(from, 0));
        lastSample = std::max(lastSample, to);
    }
    // The count belongs to the property whose time sampling is used, while the other one may have
    // more samples. With 10 samples here and a last change at 24 there, the range ends at 9.
    lastSample = std::min(lastSample, count - 1);
    const std::vector<int64_t> keys =
            AlembicBakeKeyTimes(kind, sampling.GetTimePerCycle(), firstSample, lastSample, start.Get(), end.Get(),
                                [&](int64_t i) { return sampling.GetSampleTime(i); });

    FbxDouble3Property* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    static const char* const kChannels[3] = {"X", "Y", "Z"};
    ChannelCurves channels[3];
    for (int c = 0; c < 3; ++c) {
        for (int p = 0; p < 3; ++p) {
            channels[c].curves[p] = CurveOf(*properties[p], layer, kChannels[c]);
            // Opens an edit on each curve for the whole run of keys; the matching KeyModifyEnd
            // calls follow the key loop.
            if (channels[c].curves[p]) channels[c].curves[p]->KeyModifyBegin();
        }
    }
    for (int64_t t : keys) {
        Imath::M44d matrix;
        AlembicReadXformMatrix(*object, AlembicTicksToSeconds(t), matrix);
        // One matrix yields all nine values, so it is read and decomposed once per key time rather
        // than once per curve.
        const AlembicDecomposedTransform parts = AlembicDecomposeMatrix(matrix);
        const double* values[3] = {parts.translation, parts.rotation, parts.scale};
        for (int c = 0; c < 3; ++c) {
            for (int p = 0; p < 3; ++p) {
                FbxAnimCurve* curve = channels[c].curves[p];
                if (!curve) continue;
                // KeyAdd places a key at the curve's current value and the next line overwrites
                // it; a negative index means that no key was made.
                const int32_t index = curve->KeyAdd(FbxTickTime(t));
                if (index >= 0) curve->KeySetValue(index, float(values[p][c]));
            }
        }
    }
    // The edits are closed before the reducer below works on these curves.
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            if (channels[c].curves[p]) channels[c].curves[p]->KeyModifyEnd();

    // Repeated values go; a property whose curves keep a single value each loses its curves and curve node, the
    // node's own value standing for it.
    for (FbxDouble3Property* property : properties) {
        FbxObject* found = property->GetCurveNodeInLayer(layer, false);
        if (!found || !found->Is(FbxAnimCurveNode::StaticClassId())) continue;
        auto* curveNode = static_cast<FbxAnimCurveNode*>(found);
        FbxCurveFilterConstantKeyReducer reducer;
        reducer.ApplyToCurveNode(curveNode);
        // The test uses the reducer's own precision, so both agree on which differences count as
        // motion.
        if (HasAnimatedChannel(curveNode, reducer.GetValuePrecision())) continue;
        // The curves are gathered before any is destroyed, so the walk never runs over a node that
        // is losing its curves.
        std::vector<FbxAnimCurve*> curves;
        for (uint32_t c = 0; c < curveNode->GetChannelsCount(); ++c)
            for (int32_t i = 0; i < curveNode->CountCurves(int32_t(c)); ++i)
                if (FbxAnimCurve* curve = curveNode->GetCurve(int32_t(c), i)) curves.push_back(curve);
        for (FbxAnimCurve* curve : curves) curve->Destroy();
        curveNode->Destroy();
        if (FbxObject* scene = node->GetScene(); scene && scene->Is(FbxScene::StaticClassId())) {
            // Cached results may still come from the curves just destroyed, so the evaluator has
            // to compute them again.
            FbxObject* evaluator = static_cast<FbxScene*>(scene)->GetAnimationEvaluator();
            if (evaluator && evaluator->Is(FbxAnimEvaluator::StaticClassId()))
                static_cast<FbxAnimEvaluator*>(evaluator)->ClearEvaluationCache();
        }
    }
}

void AlembicMultiplyXformMatrix(Imath::M44d& matrix, const AlembicObject& object, double seconds)
{
    if (!IsTransform(&object)) return;
    Imath::M44d local;
    AlembicReadXformMatrix(object, seconds, local);
    // The local matrix goes on the right, so with row vectors it acts after what the matrix
    // already holds.
    matrix = matrix * local;
}

Imath::M44d AlembicGetWorldMatrix(const AlembicObject& object, double seconds)
{
    Imath::M44d matrix;
    AlembicMultiplyXformMatrix(matrix, object, seconds);
    // Walks from the object up to the top, where GetParent gives null. An object with local matrix
    // L under A under B gives L x A x B, and ancestors that are not transforms change nothing.
    for (const AlembicObject* ancestor = object.GetParent(); ancestor; ancestor = ancestor->GetParent())
        AlembicMultiplyXformMatrix(matrix, *ancestor, seconds);
    return matrix;
}

} // namespace Tessarine::fbx
