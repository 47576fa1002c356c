/*
 * Stores a stack's description and time spans in properties, finds its layers by querying source
 * connections, and flattens several layers into the first. The flattening makes up most of the
 * code: it groups curve nodes by the property they animate, samples the blended result through the
 * evaluator, and keys it into new curve nodes on the base layer. Old curve nodes and upper layers
 * are destroyed only after the sampling loop has finished, because the evaluated result depends on
 * them. The stack is made the scene's current one for that work, so each exit after the switch has
 * to restore the earlier selection.
 */
#include "sdk/fbx/animation/FbxAnimStack.h"

#include <cstdint>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

FBX_IMPLEMENT_CLASS(FbxAnimStack, AnimStack);

FbxAnimStack::FbxAnimStack(FbxManager* manager, const char* name) : FbxCollection(manager, name) {}
FbxAnimStack::~FbxAnimStack() = default;

void FbxAnimStack::InitPropertyValues(bool force)
{
    FbxCollection::InitPropertyValues(force);
    const FbxText empty;
    const FbxTickTime zero;
    Description.StaticInit(this, "Description", FbxDataTypeHandle(FbxDataTypeIndex::KString), &empty, force);
    LocalStart.StaticInit(this, "LocalStart", FbxDataTypeHandle(FbxDataTypeIndex::Time), &zero, force);
    LocalStop.StaticInit(this, "LocalStop", FbxDataTypeHandle(FbxDataTypeIndex::Time), &zero, force);
    ReferenceStart.StaticInit(this, "ReferenceStart", FbxDataTypeHandle(FbxDataTypeIndex::Time), &zero, force);
    ReferenceStop.StaticInit(this, "ReferenceStop", FbxDataTypeHandle(FbxDataTypeIndex::Time), &zero, force);
}

void FbxAnimStack::Teardown(bool recursive)
{
    // Deselecting comes before the base teardown so that the scene does not keep a dying stack as
    // its current one; a stack without a scene skips this.
    if (auto* scene = static_cast<FbxScene*>(GetScene())) {
        if (scene->PeekCurrentAnimStack() == this) scene->SelectAnimStack(nullptr);
    }
    FbxCollection::Teardown(recursive);
}

void FbxAnimStack::Reset(const FbxTakeRecord* takeRecord)
{
    Description.Set(takeRecord != nullptr ? takeRecord->description : FbxText());
    // Zeroing the times first means a call without a record leaves both spans at 0 to 0 instead of
    // keeping older values.
    const FbxTickTime zero;
    LocalStart.Set(zero);
    LocalStop.Set(zero);
    ReferenceStart.Set(zero);
    ReferenceStop.Set(zero);
    if (takeRecord == nullptr) return;
    SetLocalTimeSpan(takeRecord->localTimeSpan);
    SetReferenceTimeSpan(takeRecord->referenceTimeSpan);
}

FbxTickTimeSpan FbxAnimStack::GetLocalTimeSpan() const
{
    FbxTickTime start;
    FbxTickTime stop;
    LocalStart.Get(start);
    LocalStop.Get(stop);
    return {start, stop};
}

void FbxAnimStack::SetLocalTimeSpan(const FbxTickTimeSpan& span)
{
    // Start and stop are stored as given, with no ordering check, so a reversed span stays
    // reversed.
    LocalStart.Set(span.GetStart());
    LocalStop.Set(span.GetStop());
}

FbxTickTimeSpan FbxAnimStack::GetReferenceTimeSpan() const
{
    FbxTickTime start;
    FbxTickTime stop;
    ReferenceStart.Get(start);
    ReferenceStop.Get(stop);
    return {start, stop};
}

void FbxAnimStack::SetReferenceTimeSpan(const FbxTickTimeSpan& span)
{
    ReferenceStart.Set(span.GetStart());
    ReferenceStop.Set(span.GetStop());
}

int32_t FbxAnimStack::GetLayerCount() const
{
    // The count is queried afresh on each call, so it drops as layers are destroyed; BakeLayers
    // relies on that to end its removal loop. GetLayer uses the same query, which keeps its
    // indices in step with this count.
    return RootProperty().GetSrcObjectCountMatching(FbxObjectQuery::ObjectType(FbxAnimLayer::StaticClassId()));
}

FbxAnimLayer* FbxAnimStack::GetLayer(int32_t index) const
{
    return static_cast<FbxAnimLayer*>(
            RootProperty().GetSrcObjectMatching(FbxObjectQuery::ObjectType(FbxAnimLayer::StaticClassId()), index));
}

namespace {

// A property animated somewhere in the stack, with its curve nodes and the layers that hold them.
struct BakeRecord {
    // The grouping key: curve nodes connected to an equal property share one record, whichever
    // layer they come from.
    FbxObjectProperty property;
    std::vector<FbxAnimCurveNode*> curveNodes;
    // Parallel to curveNodes, so layers[i] holds curveNodes[i]; a layer with two curve nodes for
    // the property appears twice.
    std::vector<FbxAnimLayer*> layers;
};

// The evaluated state at one time. The vectors are filled for a node's local transform properties
// and components for other properties; the buffer is reused between properties, so the unused part
// may hold older values.
struct BakeSample {
    FbxVec4d translation;
    FbxVec4d rotation;
    FbxVec4d scaling;
    std::vector<float> components;
    FbxTickTime time;
};

// The number of times start + k x period (k = 0, 1, ...) before stop + period; -1 when it does not fit the key
// indices of a curve.
int64_t BakeSampleCount(int64_t start, int64_t stop, int64_t period)
{
    int64_t span = 0;
    int64_t reach = 0;
    // Both steps are checked because extreme times, such as an unbounded span, would overflow 64
    // bits.
    if (__builtin_sub_overflow(stop, start, &span) || __builtin_add_overflow(span, period, &reach)) return -1;
    // A stop lying a whole period or more before start gives no samples; one lying less than a
    // period before it still gives the sample at start.
    if (reach <= 0) return 0;
    // Rounds up so that the last sample reaches stop. From 0 to 10 with period 4, reach is 14 and
    // 13 / 4 + 1 gives 4 samples: 0, 4, 8 and 12. With stop at 8 it gives 3, ending exactly there.
    const int64_t count = (reach - 1) / period + 1;
    // The margin of 2 keeps the later cast of sampleCount + 2 to int32_t in range.
    return count > INT32_MAX - 2 ? -1 : count;
}

// The value's components as floats.
void BakeReadComponents(const FbxPropertyValueBlock* value, std::vector<float>& out)
{
    out.clear();
    if (value == nullptr) return;
    const int32_t type = value->GetType();
    // The range test relies on the multi-component double types being consecutive in the type
    // enumeration; 16 slots are enough for the largest, a 4x4 matrix.
    if (type >= kFbxDouble2Type && type <= kFbxDouble4x4Type) {
        double components[16] = {};
        if (!value->GetValue(components, type)) return;
        const int count = ValueComponentCount(type);
        for (int i = 0; i < count && i < 16; ++i) out.push_back(static_cast<float>(components[i]));
        return;
    }
    // Other types are read as one double. If that conversion fails, the list stays empty and the
    // channels are keyed with 0.
    double single = 0.0;
    if (value->GetValue(&single, kFbxDoubleType)) out.push_back(static_cast<float>(single));
}

double BakeComponent(const FbxVec4d& vector, uint32_t index)
{
    switch (index) {
    case 0:
        return vector.x;
    case 1:
        return vector.y;
    case 2:
        return vector.z;
    case 3:
        return vector.w;
    default:
        return 0.0;
    }
}

// The returned letter selects both how BakeLayers evaluates the property and which vector it keys
// from. 0 means the property is not one of a node's three local transform properties and is read
// as a generic value.
char BakeTransformKind(const FbxObjectProperty& property)
{
    const FbxNode* node = FbxNode::Cast(property.GetOwnerObject());
    if (node == nullptr) return 0;
    if (property == node->LclTranslation) return 't';
    if (property == node->LclRotation) return 'r';
    if (property == node->LclScaling) return 's';
    return 0;
}

} // namespace

bool FbxAnimStack::BakeLayers(FbxAnimEvaluator* evaluator, FbxTickTime start, FbxTickTime stop, FbxTickTime period)
{
    if (GetLayerCount() == 1 || evaluator == nullptr) return false;
    auto* scene = static_cast<FbxScene*>(GetScene());
    if (scene == nullptr) return false;
    // A period of 0 or less would never reach the stop time.
    if (period.Get() <= 0) return false;
    // Computed before the current stack is switched, so a range that cannot be sampled is refused
    // with the scene untouched.
    const int64_t sampleCount = BakeSampleCount(start.Get(), stop.Get(), period.Get());
    if (sampleCount < 0) return false;

    FbxObject* previousStack = scene->GetCurrentAnimStack();
    scene->SelectAnimStack(this);

    // The animated properties in order of first sight, each with its curve nodes and their layers.
    std::vector<BakeRecord> records;
    const int32_t layerCount = GetLayerCount();
    for (int32_t l = 0; l < layerCount; ++l) {
        FbxAnimLayer* layer = GetLayer(l);
        const int32_t nodeCount = layer->GetCurveNodeCount();
        for (int32_t c = 0; c < nodeCount; ++c) {
            FbxAnimCurveNode* curveNode = layer->GetCurveNode(c);
            const FbxObjectProperty property = curveNode->GetConnectedProperty(0);
            if (!property.IsValid()) continue;
            BakeRecord* record = nullptr;
            for (BakeRecord& known : records) {
                if (known.property == property) record = &known;
            }
            if (record == nullptr) {
                records.push_back(BakeRecord{property, {}, {}});
                // The pointer is used only within this iteration, since the next push_back may
                // move the records.
                record = &records.back();
            }
            record->curveNodes.push_back(curveNode);
            record->layers.push_back(layer);
        }
    }
    // A stack without layers also ends here, because the first check refuses only a count of
    // exactly one.
    if (records.empty()) {
        scene->SelectAnimStack(previousStack);
        return false;
    }

    FbxAnimLayer* baseLayer = GetLayer(0);
    std::vector<BakeSample> samples(static_cast<size_t>(sampleCount));
    std::vector<bool> baked(records.size(), false);
    for (size_t r = 0; r < records.size(); ++r) {
        BakeRecord& record = records[r];
        if (!record.property.IsValid()) continue;
        // A single curve node on the base layer already is the final animation, so its original
        // keys are kept instead of being resampled.
        if (record.layers.size() == 1 && record.layers[0] == baseLayer) continue;
        baked[r] = true;

        const char kind = BakeTransformKind(record.property);
        FbxObject* owner = record.property.GetOwnerObject();
        for (int64_t k = 0; k < sampleCount; ++k) {
            BakeSample& sample = samples[static_cast<size_t>(k)];
            const FbxTickTime time(start.Get() + k * period.Get());
            if (kind != 0) {
                sample.translation = evaluator->GetNodeLocalTranslation(owner, time);
                sample.rotation = evaluator->GetNodeLocalRotation(owner, time);
                sample.scaling = evaluator->GetNodeLocalScaling(owner, time);
            } else {
                BakeReadComponents(evaluator->GetPropertyValue(record.property, time), sample.components);
            }
            sample.time = time;
        }

        // The new curve node is not added to the record, so the cleanup below, which walks the
        // record's list, leaves it alone.
        FbxAnimCurveNode* target = baseLayer->CreateCurveNode(record.property);
        if (target == nullptr) continue;
        const uint32_t channelCount = target->GetChannelsCount();
        std::vector<FbxAnimCurve*> curves(channelCount, nullptr);
        for (uint32_t i = 0; i < channelCount; ++i) {
            curves[i] = target->CreateCurve(target->GetName(), static_cast<int32_t>(i));
            if (curves[i] == nullptr) continue;
            curves[i]->ResizeKeyBuffer(static_cast<int32_t>(sampleCount + 2));
            curves[i]->KeyModifyBegin();
        }
        // Samples run in ascending time, so each curve receives its keys in order between
        // KeyModifyBegin and KeyModifyEnd.
        for (const BakeSample& sample : samples) {
            for (uint32_t i = 0; i < channelCount; ++i) {
                if (curves[i] == nullptr) continue;
                float value = 0.0f;
                const FbxVec4d* vector = kind == 't'   ? &sample.translation
                                         : kind == 'r' ? &sample.rotation
                                         : kind == 's' ? &sample.scaling
                                                       : nullptr;
                // A channel beyond the available components is keyed with 0, so every created
                // curve gets a key at each sample time.
                if (vector != nullptr) value = static_cast<float>(BakeComponent(*vector, i));
                else if (i < sample.components.size()) value = sample.components[i];
                const FbxAnimCurveKey key(sample.time, value);
                curves[i]->KeyAdd(sample.time, key);
            }
        }
        for (FbxAnimCurve* curve : curves) {
            if (curve != nullptr) curve->KeyModifyEnd();
        }
    }
    samples.clear();

    for (size_t r = 0; r < records.size(); ++r) {
        if (!baked[r]) continue;
        for (FbxAnimCurveNode* curveNode : records[r].curveNodes) curveNode->Destroy();
    }
    while (GetLayerCount() > 1) GetLayer(GetLayerCount() - 1)->Destroy();
    // Values cached while the upper layers existed must not outlive them.
    evaluator->ClearEvaluationCache();

    FbxTickTime localStart;
    FbxTickTime localStop;
    LocalStart.Get(localStart);
    LocalStop.Get(localStop);
    // A local span that already equals the baked range is kept. Otherwise it is rebuilt from the
    // base layer's keys, including those of properties that were not resampled, and may end after
    // stop: baking 0 to 10 with period 4 puts the last key at 12.
    if (localStart.Get() != start.Get() || localStop.Get() != stop.Get()) {
        // Start at the maximum and stop near the minimum form an inverted span, so the first real
        // key range can set both ends.
        FbxTickTimeSpan result(FbxTickTime(INT64_MAX), FbxTickTime(INT64_MIN + 1));
        const int32_t nodeCount = baseLayer->GetCurveNodeCount();
        for (int32_t c = 0; c < nodeCount; ++c) {
            FbxTickTimeSpan span(FbxTickTime(INT64_MAX), FbxTickTime(INT64_MIN + 1));
            baseLayer->GetCurveNode(c)->WidenByKeyRange(span);
            result.UnionAssign(span, 1);
        }
        SetLocalTimeSpan(result);
    }
    scene->SelectAnimStack(previousStack);
    return true;
}

} // namespace Tessarine::fbx
