/*
 * Computes the value of a property, or the local and global transforms of a node, at a given time
 * by blending the layers of the scene's current animation stack. Both paths start from the static
 * values, look for layers that take part and hold a curve node, and feed each such layer through
 * the blend functions into a record supplied by the caller. For nodes the blended translation,
 * rotation and scaling are then limited, combined with the parent's record into the global
 * transform, and the local transform is derived from that. Parents and targets are obtained
 * through GetNodeEvaluationRecord, so evaluation can re-enter this object while a node is still in
 * progress. Two scratch buffers are shared by the calls: one holds the property being accumulated,
 * the other the channels of the layer being read.
 */
#include "sdk/fbx/animation/FbxAnimEvalClassic.h"

#include <algorithm>
#include <cmath>

#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimEvalClassicTransform.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxAnimEvalClassic, AnimEvalClassic);

namespace {

// At this time the layers are not consulted: properties and nodes yield their static values.
constexpr int64_t kInfiniteTime = INT64_MAX;
// Serves both as the smallest angle worth scaling and as the tolerance when quaternion components
// are compared.
constexpr double kAngleEpsilon = 2.220446049250313e-16;
constexpr double kPi = 3.14159265358979323846;

// Components of a property value that is evaluated: the value's scalar components (bool and enum count 1, then
// 2, 3, 4 and 16 doubles); string lists, like anything without components, are not evaluated.
int32_t ComponentCount(int32_t basicType)
{
    return basicType == kFbxStringListType ? 0 : ValueComponentCount(basicType);
}

// Scratch values are doubles whatever the property's own type, so the stored type follows the
// component count alone: a bool counts 1 and is read and stored as a double.
int32_t DoubleTypeOf(int32_t count)
{
    switch (count) {
    case 1:
        return kFbxDoubleType;
    case 2:
        return kFbxDouble2Type;
    case 3:
        return kFbxDouble3Type;
    case 4:
        return kFbxDouble4Type;
    case 16:
        return kFbxDouble4x4Type;
    default:
        return kFbxUndefinedType;
    }
}

// The fallback is returned when Get leaves the variable untouched.
template <typename Member>
int32_t ReadInt(const Member& member, int32_t fallback)
{
    int32_t value = fallback;
    member.Get(value);
    return value;
}

// x, y, z of the property, w = 1.
FbxVec4d VectorOf(const FbxDouble3Property& property)
{
    double xyz[3];
    property.Get(xyz);
    return FbxVec4d(xyz);
}

bool ReadBool(const FbxNode::FbxBoolMember& member)
{
    bool value = false;
    member.Get(value);
    return value;
}

// The fourth Euler component is padding; the order must be the one later used to read the angles
// back, or the result describes another rotation.
FbxQuat QuaternionOfEuler(const double* euler, int32_t order)
{
    return FbxNodeTransformEval::EulerMatrix(FbxVec4d(euler[0], euler[1], euler[2], 0.0), order).GetQuaternion();
}

} // namespace

FbxAnimEvalClassic::FbxAnimEvalClassic(FbxManager* manager, const char* name) : FbxAnimEvaluator(manager, name) {}

FbxAnimEvalClassic::~FbxAnimEvalClassic() { FreeScratch(); }

// The scratch pointers are overwritten without being released, so this must run before the first
// evaluation has grown them.
void FbxAnimEvalClassic::ConstructProperties(const FbxObject* cloneSource)
{
    FbxAnimEvaluator::ConstructProperties(cloneSource);
    mPropertyScratch = nullptr;
    mPropertyScratchCapacity = 0;
    mLayerScratch = nullptr;
    mLayerScratchCapacity = 0;
    // An evaluator is a working object of its scene, never written to files.
    SetObjectFlags(FlagSavable, false);
}

// Releases the buffers ahead of the base teardown. FreeScratch leaves null pointers and zero
// capacities, so its second call from the destructor does nothing.
void FbxAnimEvalClassic::Teardown(bool recursive)
{
    FreeScratch();
    FbxAnimEvaluator::Teardown(recursive);
}

void FbxAnimEvalClassic::FreeScratch()
{
    if (mPropertyScratch != nullptr) MemRelease(mPropertyScratch);
    mPropertyScratch = nullptr;
    mPropertyScratchCapacity = 0;
    if (mLayerScratch != nullptr) MemRelease(mLayerScratch);
    mLayerScratch = nullptr;
    mLayerScratchCapacity = 0;
}

// Buffers only grow: with a capacity of 3, a request for 16 reallocates, and a later request for 4
// returns at once. Growth may move the block, so a pointer taken earlier must not be kept across a
// call. On failure the buffer and capacity variables keep their former values.
bool FbxAnimEvalClassic::GrowScratch(double*& buffer, int32_t& capacity, int32_t count)
{
    if (count <= capacity) return buffer != nullptr || count <= 0;
    auto* grown = static_cast<double*>(MemReallocateArray(buffer, size_t(count), sizeof(double)));
    if (grown == nullptr) return false;
    buffer = grown;
    capacity = count;
    return true;
}

const void* FbxAnimEvalClassic::GetNodeEvaluationContext() const { return GetCurrentStack(); }

FbxAnimStack* FbxAnimEvalClassic::GetCurrentStack() const
{
    // The scene, and the stack it answers, change only with connections (which move the kernel's change count) or
    // with a stack selected, which the scene keeps where it can be looked at without a search.
    const uint64_t generation = FbxKernelGeneration::Current();
    // The search for scene and stack runs only when the kernel's change count differs from the one
    // remembered.
    if (mSceneGeneration != generation) {
        FbxObject* scene = GetScene();
        // The class is tested before the pointer is kept, because the static casts below rely on
        // it.
        mSceneFound = (scene != nullptr && scene->Is(FbxScene::StaticClassId())) ? scene : nullptr;
        FbxObject* stack =
                mSceneFound != nullptr ? static_cast<FbxScene*>(mSceneFound)->GetCurrentAnimStack() : nullptr;
        mStackSeen = stack;
        mStackFound = (stack != nullptr && stack->Is(FbxAnimStack::StaticClassId())) ? static_cast<FbxAnimStack*>(stack)
                                                                                     : nullptr;
        // If the search itself moved the change count, the count read at the start no longer
        // describes the result, so 0 is stored instead of marking the cache as current.
        mSceneGeneration = FbxKernelGeneration::Current() == generation ? generation : 0;
    }
    if (mSceneFound == nullptr) return nullptr;
    // Selecting another stack need not move the change count, so the selection is compared on each
    // call. A null selection leaves the stack found by the search in force.
    FbxObject* selected = static_cast<FbxScene*>(mSceneFound)->PeekCurrentAnimStack();
    if (selected != nullptr && selected != mStackSeen) {
        // The object is remembered even when it turns out not to be a stack, which spares
        // repeating the class test while the selection stays the same.
        mStackSeen = selected;
        mStackFound = selected->Is(FbxAnimStack::StaticClassId()) ? static_cast<FbxAnimStack*>(selected) : nullptr;
    }
    return mStackFound;
}

// A layer without any source object has nothing to contribute and is skipped like a muted one. The
// passes that look for animation and the passes that blend both use this test, so they agree on
// which layers count.
bool FbxAnimEvalClassic::LayerTakesPart(const FbxAnimLayer* layer)
{
    if (layer == nullptr) return false;
    bool muted = false;
    layer->Mute.Get(muted);
    return !muted && layer->RootProperty().GetSrcObjectCount() > 0;
}

bool FbxAnimEvalClassic::HasCurveNodeInLayer(const FbxObjectProperty& property, FbxAnimLayer* layer)
{
    return GetPropertyCurveNode(property, layer) != nullptr;
}

// ---- property values -------------------------------------------------------------------------

void FbxAnimEvalClassic::EvaluatePropertyValue(FbxPropertyEvalEntry& record, const FbxObjectProperty& property,
                                               const FbxTickTime& time)
{
    // Each early return up to the blending leaves the record as it was, with its evaluated flag
    // not set here.
    const int32_t count = ComponentCount(property.GetBasicType());
    if (count == 0) return;
    if (!GrowScratch(mPropertyScratch, mPropertyScratchCapacity, count)) return;
    const int32_t type = DoubleTypeOf(count);
    if (!property.GetValue(mPropertyScratch, type)) return;

    FbxAnimStack* stack = GetCurrentStack();
    if (stack != nullptr && time.Get() != kInfiniteTime) {
        const int32_t layerCount = stack->GetLayerCount();
        bool animated = false;
        // The first pass only asks whether some layer animates the property; without one, the
        // static value already in the scratch is the result.
        for (int32_t i = 0; i < layerCount && !animated; ++i) {
            FbxAnimLayer* layer = stack->GetLayer(i);
            animated = LayerTakesPart(layer) && HasCurveNodeInLayer(property, layer);
        }
        if (animated) {
            // Blending starts from zero, not from the static value. With a static 5 and one
            // additive layer giving 2 at full weight the result is 2, not 7.
            std::fill(mPropertyScratch, mPropertyScratch + count, 0.0);
            for (int32_t i = 0; i < layerCount; ++i) {
                FbxAnimLayer* layer = stack->GetLayer(i);
                if (!LayerTakesPart(layer)) continue;
                // The plain kind and the null record make every property blend component by
                // component here, even one holding angles.
                BlendChannelsInLayer(mPropertyScratch, count, property, nullptr, time, layer, eBlendPlain);
            }
        }
    }

    // A block of the same type is reused. Otherwise the new block is created before the old one is
    // deleted, so a failed creation leaves the record with its former value.
    if (record.value != nullptr && record.value->GetType() == type) {
        if (!record.value->SetValue(mPropertyScratch, type)) return;
    } else {
        FbxPropertyValueBlock* block = FbxPropertyValueBlock::Create(mPropertyScratch, type);
        if (block == nullptr) return;
        if (record.value != nullptr) FbxPropertyValueBlock::Delete(record.value);
        record.value = block;
    }
    record.evaluated = true;
}

// ---- layer walk --------------------------------------------------------------------------------

void FbxAnimEvalClassic::ComputeLocalTRS(FbxNodeEvalEntry& record, FbxNode* node, const FbxTickTime& time,
                                         FbxAnimStack* stack)
{
    const NodeStatics statics = ReadNodeStatics(node);
    FbxVec4d t = statics.translation;
    FbxVec4d r = statics.rotation;
    FbxVec4d s = statics.scaling;
    // Cleared on entry because the member still holds the finding for whichever node was evaluated
    // last.
    mLocalTRSAnimated = false;

    if (stack != nullptr && time.Get() != kInfiniteTime) {
        const int32_t layerCount = stack->GetLayerCount();
        bool hasT = false, hasR = false, hasS = false;
        // Stops as soon as all three properties are known to be animated; the flags decide which
        // vectors lose their static values below.
        for (int32_t i = 0; i < layerCount && !(hasT && hasR && hasS); ++i) {
            FbxAnimLayer* layer = stack->GetLayer(i);
            if (!LayerTakesPart(layer)) continue;
            hasT = hasT || HasCurveNodeInLayer(node->LclTranslation, layer);
            hasR = hasR || HasCurveNodeInLayer(node->LclRotation, layer);
            hasS = hasS || HasCurveNodeInLayer(node->LclScaling, layer);
        }
        mLocalTRSAnimated = hasT || hasR || hasS;
        const FbxVec4d reset(0.0, 0.0, 0.0, 1.0);
        // Only an animated property is reset; one that no layer animates keeps its static value.
        if (hasT) t = reset;
        if (hasR) r = reset;
        if (hasS) s = reset;
        bool notFirst = false;
        for (int32_t i = 0; i < layerCount; ++i) {
            FbxAnimLayer* layer = stack->GetLayer(i);
            if (!LayerTakesPart(layer)) continue;
            BlendLayerTRS(&record, node, t, r, s, time, layer, notFirst);
            notFirst = true;
        }
    }

    // Limits apply once, to the finished blend rather than to each layer, and also when no layer
    // was read.
    LimitTRS(node->GetTransformRecord(), statics, t, r, s);
    record.localTranslation = t;
    record.localRotation = r;
    record.localScaling = s;
}

FbxAnimEvalClassic::NodeStatics FbxAnimEvalClassic::ReadNodeStatics(FbxNode* node)
{
    NodeStatics statics;
    statics.translation = VectorOf(node->LclTranslation);
    statics.rotation = VectorOf(node->LclRotation);
    statics.scaling = VectorOf(node->LclScaling);
    statics.translationActive = ReadBool(node->TranslationActive);
    statics.rotationActive = ReadBool(node->RotationActive);
    // The limit-only setting is asked of pivot set 0 and matters only while rotation is active, so
    // it is false otherwise.
    statics.rotationLimitOnly = statics.rotationActive && node->GetRotationSpaceForLimitOnly(0);
    statics.scalingActive = ReadBool(node->ScalingActive);
    return statics;
}

void FbxAnimEvalClassic::LimitTRS(const FbxNodeTransformRecord& transform, const NodeStatics& statics, FbxVec4d& t,
                                  FbxVec4d& r, FbxVec4d& s)
{
    // Limits, each only while its channel is active.
    if (statics.translationActive) {
        t = FbxNodeTransformEval::ApplyLimits(transform.GetTranslationLimits(), t);
    }
    if (statics.rotationActive) {
        if (statics.rotationLimitOnly) {
            // The order serves the limits only: limit the angles as that order reads the rotation.
            const FbxAffineMatrix normal = FbxNodeTransformEval::RotationMatrix(transform, r, false);
            FbxVec4d ordered = FbxNodeTransformEval::ConvertRotationToLocal(transform, normal, true);
            ordered = FbxNodeTransformEval::ApplyLimits(transform.GetRotationLimits(), ordered);
            const FbxAffineMatrix limited = FbxNodeTransformEval::RotationMatrix(transform, ordered, true);
            // The conversion replaces the whole vector, so w is carried over by hand.
            const double w = r.w;
            r = FbxNodeTransformEval::ConvertRotationToLocal(transform, limited, false);
            r.w = w;
        } else {
            r = FbxNodeTransformEval::ApplyLimits(transform.GetRotationLimits(), r);
        }
    }
    if (statics.scalingActive) {
        s = FbxNodeTransformEval::ApplyLimits(transform.GetScalingLimits(), s);
    }
}

void FbxAnimEvalClassic::BlendLayerTRS(FbxNodeEvalEntry* record, FbxNode* node, FbxVec4d& translation,
                                       FbxVec4d& rotation, FbxVec4d& scaling, const FbxTickTime& time,
                                       FbxAnimLayer* layer, bool notFirst)
{
    FbxObjectProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
    FbxVec4d* vectors[3] = {&translation, &rotation, &scaling};
    // The kinds run parallel to the properties and vectors above: translation blends plainly,
    // while rotation and scaling have their own accumulation rules.
    const int32_t kinds[3] = {eBlendPlain, eBlendRotation, eBlendScaling};
    for (int i = 0; i < 3; ++i) {
        if (notFirst) {
            BlendChannelsInLayer(vectors[i]->GetData(), 3, *properties[i], record, time, layer, kinds[i]);
            continue;
        }
        // The first layer enters as it is: no weight, blend mode or accumulation.
        FbxObject* found = GetPropertyCurveNode(*properties[i], layer);
        if (found == nullptr) continue;
        auto* curveNode = static_cast<FbxAnimCurveNode*>(found);
        const int32_t channels = int32_t(curveNode->GetChannelsCount());
        // Evaluate writes one double per channel, so the buffer is sized by the channel count and
        // not by the three components wanted.
        if (channels <= 0 || !GrowScratch(mLayerScratch, mLayerScratchCapacity, channels)) continue;
        curveNode->Evaluate(mLayerScratch, time);
        // Components without a channel keep what they held, and channels beyond the third are
        // ignored.
        for (int c = 0; c < 3 && c < channels; ++c) (*vectors[i])[c] = mLayerScratch[c];
    }
}

// Blends one layer into the values already accumulated from the layers before it, so the calls
// must follow the order of the stack. The values must not lie in the layer scratch, which is
// overwritten here with the layer's channels. Without a curve node or channels the values stay as
// they are.
void FbxAnimEvalClassic::BlendChannelsInLayer(double* values, int32_t count, const FbxObjectProperty& property,
                                              FbxNodeEvalEntry* record, const FbxTickTime& time, FbxAnimLayer* layer,
                                              int32_t kind)
{
    if (values == nullptr || layer == nullptr) return;
    FbxObject* found = GetPropertyCurveNode(property, layer);
    if (found == nullptr) return;
    auto* curveNode = static_cast<FbxAnimCurveNode*>(found);
    const int32_t channels = int32_t(curveNode->GetChannelsCount());
    if (channels <= 0 || !GrowScratch(mLayerScratch, mLayerScratchCapacity, channels)) return;
    curveNode->Evaluate(mLayerScratch, time);

    int32_t mode = ReadInt(layer->BlendMode, FbxAnimLayer::eBlendAdditive);
    // A layer can exempt a basic type from its blend mode; the layer then overrides for properties
    // of that type, whatever mode was read.
    if (layer->GetBlendModeBypass(property.GetBasicType())) mode = FbxAnimLayer::eBlendOverride;

    double weight = 100.0;
    layer->Weight.Get(weight);
    // The weight is itself a property and may be animated by a curve node in the same layer; the
    // static percentage applies when it is not.
    weight = LayerWeightAt(weight, static_cast<FbxAnimCurveNode*>(GetPropertyCurveNode(layer->Weight, layer)), time);

    // The order comes from the node's transform record, so that pointer must be set before the
    // layers are blended. Without it, or for another kind, the order is 0.
    const int32_t order = (kind == eBlendRotation && record != nullptr && record->transformRecord != nullptr)
                                  ? record->transformRecord->GetRotationOrder()
                                  : 0;
    const int32_t rotationAccumulation =
            kind == eBlendRotation ? ReadInt(layer->RotationAccumulationMode, FbxAnimLayer::eRotationByLayer) : 0;
    const int32_t scaleAccumulation =
            kind == eBlendScaling ? ReadInt(layer->ScaleAccumulationMode, FbxAnimLayer::eScaleMultiply) : 0;
    BlendKind(values, count, mLayerScratch, channels, weight, mode, kind, order, rotationAccumulation,
              scaleAccumulation);
}

// Takes a percentage and returns a factor: 60 becomes 0.6. The result is not clamped. A curve node
// without channels, or a failed allocation, leaves the weight passed in.
double FbxAnimEvalClassic::LayerWeightAt(double weight, FbxAnimCurveNode* weightCurves, const FbxTickTime& time)
{
    if (weightCurves != nullptr) {
        // The weight's own curve node: its first channel at the time. The layer scratch holds the values being
        // blended, so the weight is read through a local.
        const uint32_t weightChannels = weightCurves->GetChannelsCount();
        if (weightChannels == 1) {
            weightCurves->Evaluate(&weight, time);
        } else if (weightChannels > 1) {
            // Evaluate fills every channel, so a single double is too small here; only the first
            // channel is then used.
            double* all = static_cast<double*>(MemReallocateArray(nullptr, weightChannels, sizeof(double)));
            if (all != nullptr) {
                weightCurves->Evaluate(all, time);
                weight = all[0];
                MemRelease(all);
            }
        }
    }
    return weight / 100.0;
}

void FbxAnimEvalClassic::BlendKind(double* values, int32_t count, const double* src, int32_t channels, double weight,
                                   int32_t mode, int32_t kind, int32_t order, int32_t rotationAccumulation,
                                   int32_t scaleAccumulation)
{
    switch (kind) {
    case eBlendPlain:
        BlendValues(values, count, src, channels, weight, mode);
        break;
    case eBlendRotation:
        BlendRotation(values, count, src, channels, weight, mode, rotationAccumulation, order);
        break;
    case eBlendScaling:
        BlendScaling(values, count, src, channels, weight, mode, scaleAccumulation);
        break;
    default:
        break;
    }
}

// ---- blend arithmetic --------------------------------------------------------------------------

void FbxAnimEvalClassic::BlendValues(double* dst, int32_t dstCount, const double* src, int32_t srcCount, double weight,
                                     int32_t mode)
{
    // With dst 10, src 4 and weight 0.5, mode 0 gives 10 + 2 = 12, mode 1 gives 2, and mode 2
    // gives 2 + 5 = 7. Another mode leaves dst unchanged, as do components beyond the shorter of
    // the two arrays.
    for (int32_t i = 0; i < dstCount && i < srcCount; ++i) {
        switch (mode) {
        case 0:
            dst[i] = dst[i] + src[i] * weight;
            break;
        case 1:
            dst[i] = src[i] * weight;
            break;
        case 2:
            dst[i] = src[i] * weight + (1.0 - weight) * dst[i];
            break;
        default:
            break;
        }
    }
}

// Accumulation 1 blends the factors as plain numbers; accumulation 0 multiplies them, with the
// weight as an exponent so that weight 0 means a factor of 1. With dst 3, src 4 and weight 0.5,
// the scaled source is 2: mode 0 gives 6, mode 1 gives 2, and mode 2 gives 2 times the root of 3,
// about 3.46.
void FbxAnimEvalClassic::BlendScaling(double* dst, int32_t dstCount, const double* src, int32_t srcCount, double weight,
                                      int32_t mode, int32_t accumulation)
{
    if (accumulation == 1) {
        BlendValues(dst, dstCount, src, srcCount, weight, mode);
        return;
    }
    if (accumulation != 0) return;
    for (int32_t i = 0; i < dstCount && i < srcCount; ++i) {
        // The magnitude is taken because a negative base with a fractional exponent gives NaN; the
        // sign of a mirrored scaling is therefore not kept.
        const double scaled = std::pow(std::fabs(src[i]), weight);
        switch (mode) {
        case 0:
            dst[i] = scaled * std::fabs(dst[i]);
            break;
        case 1:
            dst[i] = scaled;
            break;
        case 2:
            dst[i] = scaled * std::pow(std::fabs(dst[i]), 1.0 - weight);
            break;
        default:
            break;
        }
    }
}

// Accumulation 1 blends the three angles as separate numbers. Accumulation 0 blends whole
// rotations through quaternions and needs three components on both sides; otherwise dst is left
// alone.
void FbxAnimEvalClassic::BlendRotation(double* dst, int32_t dstCount, const double* src, int32_t srcCount,
                                       double weight, int32_t mode, int32_t accumulation, int32_t order)
{
    if (accumulation == 1) {
        BlendValues(dst, dstCount, src, srcCount, weight, mode);
        return;
    }
    if (accumulation != 0 || dstCount < 3 || srcCount < 3) return;
    FbxQuat qd = QuaternionOfEuler(dst, order);
    FbxQuat qs = QuaternionOfEuler(src, order);
    FbxQuat result;
    switch (mode) {
    case 0:
        // The weight shortens the layer's turn about its own axis before it is combined. The
        // product is not commutative, so the operand order in the next step matters.
        ScaleQuaternionAngle(qs, weight);
        result = qd.Product(qs);
        break;
    case 1:
        ScaleQuaternionAngle(qs, weight);
        result = qs;
        break;
    case 2:
        // Weight 0 keeps the accumulated rotation and weight 1 gives the layer's.
        QuaternionSlerp(result, qd, qs, weight);
        break;
    default:
        // No whole-rotation blend is defined for other modes: the rotation stays.
        return;
    }
    FbxAffineMatrix rotation;
    rotation.SetRotationPartFromQuaternion(result);
    // Reading angles back from a matrix cannot recover whole turns, so an angle beyond a full turn
    // returns as an equivalent smaller one.
    const FbxVec4d euler = FbxNodeTransformEval::EulerOfMatrix(rotation, order);
    dst[0] = euler.x;
    dst[1] = euler.y;
    dst[2] = euler.z;
}

// Multiplies the turn of a unit quaternion by the factor while keeping its axis. Since w is the
// cosine of half the angle, a 90 degree turn has a = 45 degrees; factor 0.5 gives b = 22.5, a
// vector part scaled by about 0.541, and a turn of 45 degrees.
void FbxAnimEvalClassic::ScaleQuaternionAngle(FbxQuat& q, double factor)
{
    // Rounding can push w of a unit quaternion just past 1; its arc cosine would be NaN.
    const double a = std::acos(std::clamp(q.w, -1.0, 1.0));
    // Near the identity sin(a) vanishes and the division below would fail; there is no turn to
    // scale, so q stays. The negated comparison also returns when a is NaN.
    if (!(std::fabs(a) > kAngleEpsilon)) return;
    const double b = a * factor;
    const double s = std::sin(b) / std::sin(a);
    q.x *= s;
    q.y *= s;
    q.z *= s;
    q.w = std::cos(b);
}

void FbxAnimEvalClassic::QuaternionSlerp(FbxQuat& out, const FbxQuat& from, const FbxQuat& to, double t)
{
    // For unit quaternions this is the cosine of the angle between them; -1 means exact opposites,
    // for which the ordinary formula has no unique arc.
    double cosom = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    if (cosom + 1.0 > 1e-6) {
        bool negate = false;
        // A quaternion and its negation are the same rotation, so a negative cosine is flipped to
        // follow the shorter arc; negating s1 later has the effect of negating the target.
        if (cosom < 0.0) {
            cosom = -cosom;
            negate = true;
        }
        double s0;
        double s1;
        // For nearly equal quaternions sinom approaches zero, so linear weights replace the
        // division. At a cosine of 0 and t = 0.5, the spherical branch gives both weights as about
        // 0.707.
        if (1.0 - cosom > 1e-6) {
            const double omega = std::acos(std::clamp(cosom, -1.0, 1.0));
            const double sinom = std::sin(omega);
            s0 = std::sin((1.0 - t) * omega) / sinom;
            s1 = std::sin(t * omega) / sinom;
        } else {
            s0 = 1.0 - t;
            s1 = t;
        }
        if (negate) s1 = -s1;
        out = FbxQuat(s0 * from.x + s1 * to.x, s0 * from.y + s1 * to.y, s0 * from.z + s1 * to.z,
                      s0 * from.w + s1 * to.w);
        return;
    }
    // Opposite quaternions: the identity and its negation give the negation.
    if (std::fabs(to.w + from.w) < kAngleEpsilon && std::fabs(from.w - 1.0) < kAngleEpsilon
        && std::fabs(from.x) < kAngleEpsilon && std::fabs(from.y) < kAngleEpsilon
        && std::fabs(from.z) < kAngleEpsilon) {
        out = to;
        return;
    }
    // Otherwise turn through a quaternion perpendicular to from: (-y, x, -w, z).
    const double s0 = std::sin((0.5 - t) * kPi);
    // The weights pass through the perpendicular halfway: t = 0 gives from, t = 0.5 gives the
    // perpendicular alone, and t = 1 gives the negation of from, which is the opposite target.
    const double s1 = std::sin(t * kPi);
    out = FbxQuat(s0 * from.x - s1 * from.y, s0 * from.y + s1 * from.x, s0 * from.z - s1 * from.w,
                  s0 * from.w + s1 * from.z);
}

// ---- node transforms ---------------------------------------------------------------------------

void FbxAnimEvalClassic::EvaluateNodeTransform(FbxNodeEvalEntry& record, FbxObject* object, const FbxTickTime& time,
                                               EPivotSet pivotSet, bool applyTarget)
{
    FbxNode* node = FbxNode::Cast(object);
    if (node == nullptr) return;
    // Guards against endless recursion, for instance when a node looks at its own child, whose
    // evaluation asks for the parent again. The inner call returns with the record as it stands.
    if (std::find(mNodesInProgress.begin(), mNodesInProgress.end(), object) != mNodesInProgress.end()) return;
    mNodesInProgress.push_back(object);
    // Set before the layers are read, because rotation blending takes its order from this pointer.
    record.transformRecord = &node->GetTransformRecord();
    // The transform record belongs to the node and is changed in place, so set 0 must be loaded
    // again once both transforms are done. A return added in between would leave the destination
    // pivots in the node.
    if (pivotSet == eDestinationPivot) node->LoadPivotSetIntoTransformRecord(1);
    FbxAnimStack* stack = GetCurrentStack();
    // The finding left in mLocalTRSAnimated must be copied before the transforms are computed,
    // because evaluating a parent or target there can overwrite the member.
    ComputeLocalTRS(record, node, time, stack);
    // At the infinite time the layers are not read, so the values say nothing about the other times.
    const bool animated = mLocalTRSAnimated || time.Get() == kInfiniteTime;
    // GlobalParts reads the inherit type from the transform record, so the property is copied
    // there first.
    node->GetTransformRecord().SetInheritType(ReadInt(node->InheritType, 0));
    // The order is fixed: the local transform is derived from the global one.
    ComputeGlobalTransform(record, node, time, stack, pivotSet, applyTarget);
    ComputeLocalTransform(record, node, time, stack, pivotSet, applyTarget);
    if (pivotSet == eDestinationPivot) node->LoadPivotSetIntoTransformRecord(0);
    mNodesInProgress.pop_back();
    record.evaluated = true;
    // A target can move and turn the node even when the node has no animation of its own.
    const bool targeted = applyTarget && (node->GetLookAtTarget() != nullptr || node->GetUpVectorTarget() != nullptr);
    // Only the node's own values and its targets are considered; the parent's animation is not
    // examined here.
    record.timeInvariant = !animated && !targeted && pivotSet == eSourcePivot;
}

void FbxAnimEvalClassic::ComputeGlobalTransform(FbxNodeEvalEntry& record, FbxNode* node, const FbxTickTime& time,
                                                FbxAnimStack*, EPivotSet pivotSet, bool applyTarget)
{
    FbxNodeEvalEntry* parentRecord = nullptr;
    // The parent is requested for the same time, pivot set and target setting, so that both
    // transforms describe the same state.
    if (FbxNode* parent = node->GetParent()) {
        parentRecord = GetNodeEvaluationRecord(parent, time, pivotSet, applyTarget, false);
    }
    FbxAffineMatrix gr;
    FbxAffineMatrix gs;
    FbxVec4d gt;
    GlobalParts(node->GetTransformRecord(), record.localTranslation, record.localRotation, record.localScaling,
                parentRecord != nullptr ? &parentRecord->globalTransform : nullptr,
                parentRecord != nullptr ? parentRecord->localScaling : FbxVec4d(), gt, gr, gs);

    // A look-at target replaces only the rotation; the global translation and scaling keep what
    // GlobalParts computed from the node's own values.
    FbxNode* target = applyTarget ? node->GetLookAtTarget() : nullptr;
    FbxNodeEvalEntry* targetRecord =
            target != nullptr ? GetNodeEvaluationRecord(target, time, pivotSet, applyTarget, false) : nullptr;
    if (targetRecord != nullptr) {
        FbxVec4d aim = targetRecord->globalTransform.GetTranslation() - gt;
        // Clears the fourth component so that the normalisation works on a direction.
        aim.w = 0.0;
        aim.Normalize();
        FbxAffineMatrix offset;
        offset.SetRotationPartFromEuler(node->GetPostTargetRotation());
        FbxVec4d up(0.0, 1.0, 0.0, 0.0);
        // Stands in when the aim runs along the default up. An aim of (0, 1, 0) gives the fallback
        // (0, 0, 1) and an aim of (0, -1, 0) gives (0, 0, -1); in both cases the side becomes (1,
        // 0, 0).
        FbxVec4d fallback(0.0, 0.0, aim.y, 0.0);
        FbxNodeEvalEntry* upRecord = nullptr;
        if (FbxNode* upNode = node->GetUpVectorTarget()) {
            upRecord = GetNodeEvaluationRecord(upNode, time, pivotSet, applyTarget, false);
        }
        if (upRecord != nullptr) {
            up = upRecord->globalTransform.GetTranslation() - gt;
            up.w = 0.0;
        }
        // The scene's axis conversion would turn the default up here; scenes carry no conversion matrix yet, so
        // the default up stays (0, 1, 0).
        FbxVec4d side = aim.CrossProduct(up);
        // A vanishing cross product means that aim and up are parallel and span no plane, so
        // another up is needed before the side is computed again.
        if (side.Length() < 1e-6) up = fallback;
        up.Normalize();
        side = aim.CrossProduct(up);
        if (side.DotProduct(aim) < -1e-6) side = -side;
        // The up direction asked for need not be perpendicular to the aim; recomputing it from
        // side and aim makes the three axes orthogonal.
        up = side.CrossProduct(aim);
        if (up.DotProduct(side) < -1e-6) up = -up;
        up.Normalize();
        side.Normalize();
        FbxAffineMatrix basis;
        // The aim becomes the x axis, up the y axis and side the z axis; the post-target rotation
        // is then combined with this basis.
        basis.AssignRow(0, FbxVec4d(aim.x, aim.y, aim.z, 0.0));
        basis.AssignRow(1, FbxVec4d(up.x, up.y, up.z, 0.0));
        basis.AssignRow(2, FbxVec4d(side.x, side.y, side.z, 0.0));
        gr = basis.Multiply(offset);
    }
    record.globalTransform = FbxNodeTransformEval::ComposeGlobal(gt, gr, gs);
}

// Splits the global transform into translation, rotation and scaling, which the caller recombines.
// They are kept apart so that the inherit type can decide how the parent's scaling enters, and so
// that a look-at can exchange the rotation alone.
void FbxAnimEvalClassic::GlobalParts(const FbxNodeTransformRecord& transform, const FbxVec4d& t, const FbxVec4d& r,
                                     const FbxVec4d& s, const FbxAffineMatrix* parentGlobal,
                                     const FbxVec4d& parentLocalScaling, FbxVec4d& gt, FbxAffineMatrix& gr,
                                     FbxAffineMatrix& gs)
{
    const FbxAffineMatrix lr = FbxNodeTransformEval::RotationMatrix(transform, r);
    const FbxAffineMatrix ls = FbxNodeTransformEval::ScalingMatrix(s);
    if (parentGlobal != nullptr) {
        const FbxAffineMatrix& pg = *parentGlobal;
        FbxAffineMatrix pr;
        pr.SetRotationPartFromEuler(pg.GetRotationEuler());
        gr = pr.Multiply(lr);
        // Removing the parent's rotation from its global matrix leaves its scaling and any shear;
        // the translation row is cleared because it must not enter the scaling product.
        FbxAffineMatrix ps = pr.Inverse().Multiply(pg);
        ps.SetTranslationRow(FbxVec4d(0.0, 0.0, 0.0, 0.0));
        gs = FbxNodeTransformEval::GlobalScaling(transform.GetInheritType(), ps, ls, lr, parentLocalScaling);
        // The local translation goes through the parent's complete global matrix, so the parent's
        // scaling moves the child whatever the inherit type.
        gt = pg.TransformPoint(FbxNodeTransformEval::LocalTranslation(transform, t, lr, ls));
    } else {
        gr = lr;
        gs = ls;
        gt = FbxNodeTransformEval::LocalTranslation(transform, t, gr, gs);
    }
}

// Works back from the finished global transform, so the effects of inherit type and look-at target
// are included and the parent's global times this result gives the node's global. With an
// unrotated, unscaled parent at x = 5 and the node at x = 8, the local x is 3. Without a parent
// record the two transforms are equal.
void FbxAnimEvalClassic::ComputeLocalTransform(FbxNodeEvalEntry& record, FbxNode* node, const FbxTickTime& time,
                                               FbxAnimStack*, EPivotSet pivotSet, bool applyTarget)
{
    FbxNodeEvalEntry* parentRecord = nullptr;
    if (FbxNode* parent = node->GetParent()) {
        parentRecord = GetNodeEvaluationRecord(parent, time, pivotSet, applyTarget, false);
    }
    record.localTransform = parentRecord != nullptr
                                    ? parentRecord->globalTransform.Inverse().Multiply(record.globalTransform)
                                    : record.globalTransform;
}

} // namespace Tessarine::fbx
