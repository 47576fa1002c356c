/*
 * Answers where a node is and what a property holds at a given time, keeping results in one
 * evaluation cache per evaluator. A request first moves the cache to its time, then fetches the
 * entry and runs the virtual evaluation step only if the entry can't be reused. Node results
 * flagged time-invariant may survive a change of time, provided that their recorded inputs and
 * their parent chain still match. The cache comes into being in ConstructProperties and is gone
 * after Teardown, so the entry points here allow for its absence.
 */
#include "sdk/fbx/scene/FbxAnimEvaluator.h"

#include <atomic>
#include "sdk/fbx/scene/FbxScene.h"

#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPropertyValueBlock.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

// ---- FbxAnimEvaluator ------------------------------------------------------------------

FbxClassHandle FbxAnimEvaluator::StaticClassId() { return FbxRegisteredClassId(FbxClassRow::AnimEvaluator); }
FbxAnimEvaluator* FbxAnimEvaluator::Create(FbxManager*, const char*) { return nullptr; }
FbxAnimEvaluator* FbxAnimEvaluator::CreateIn(FbxObject*, const char*) { return nullptr; }

FbxAnimEvaluator::FbxAnimEvaluator(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxAnimEvaluator::~FbxAnimEvaluator() { ClearCache(); }

FbxClassHandle FbxAnimEvaluator::GetClassId() const { return StaticClassId(); }

// The cache is made here rather than in the constructor, and the null test keeps an existing one
// if this runs again. A failed allocation leaves mCache null: the pointer entry points then answer
// null and the reference ones fall back to the empty record.
void FbxAnimEvaluator::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    if (mCache == nullptr) mCache = new (std::nothrow) FbxEvaluationCache();
}

// The scene is looked up and detached before the base teardown runs, while this object can still
// be asked for its scene. Otherwise the scene could keep a pointer to a dead evaluator.
void FbxAnimEvaluator::Teardown(bool recursive)
{
    // The scene this evaluator serves forgets it.
    FbxObject* owner = GetScene();
    if (owner != nullptr && owner->Is(FbxScene::StaticClassId())) {
        auto* scene = static_cast<FbxScene*>(owner);
        // A scene may have been given another evaluator in the meantime; that one must stay
        // attached.
        if (scene->GetAnimationEvaluator() == this) scene->AttachEvaluator(nullptr);
    }
    ClearCache();
    FbxObject::Teardown(recursive);
}

// Runs from both Teardown and the destructor. Nulling the pointer makes the second call a harmless
// delete of null.
void FbxAnimEvaluator::ClearCache()
{
    delete mCache;
    mCache = nullptr;
}

// Moving the time is a side effect that every caller shares: asking for the cache at another time
// changes which stamp counts as current for all node records.
FbxEvaluationCache* FbxAnimEvaluator::GetEvaluationCache(const FbxTickTime& time)
{
    if (mCache != nullptr) mCache->SetTime(time);
    return mCache;
}

// Tries three ways in order of cost: a record already stamped for this time, a time-invariant
// record that still holds, and a full evaluation. Force skips the first two. Null means no cache
// or no entry for the node.
FbxNodeEvalEntry* FbxAnimEvaluator::EvaluateNode(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                  bool applyTarget, bool force)
{
    FbxEvaluationCache* cache = GetEvaluationCache(time);
    if (cache == nullptr) return nullptr;
    FbxNodeEvalEntry* record = cache->NodeEntry(node);
    if (record == nullptr) return nullptr;
    const uint64_t stamp = cache->GetStamp();
    if (!force && record->evaluated && record->stamp == stamp) return record;
    if (!force && record->evaluated && record->timeInvariant
        && CarriesOver(*record, node, time, pivotSet, applyTarget)) {
        // Restamping lets the next request at this time take the cheap path above. The version
        // stays as it is, because the result did not change and children comparing versions can
        // keep theirs.
        record->stamp = stamp;
        return record;
    }
    // Cleared first so that the flag is true afterwards only if this evaluation set it; a leftover
    // from the previous result would let a time-dependent one carry over.
    record->timeInvariant = false;
    EvaluateNodeTransform(*record, node, time, pivotSet, applyTarget);
    // The evaluation may have moved the cache (a target at another time would); the record is of this stamp.
    record->stamp = stamp;
    // Tells children that this result was computed anew. For example, a child that noted parent
    // version 3 stays valid while the parent merely carries over, but is re-evaluated once the
    // parent reaches version 4.
    ++record->version;
    // Anything that is not a node loses the flag here, which is what makes the unchecked cast in
    // CarriesOver valid.
    FbxNode* asNode = record->timeInvariant ? FbxNode::Cast(node) : nullptr;
    record->timeInvariant = asNode != nullptr;
    if (asNode != nullptr) {
        // From here on the inputs of the result are noted, to be compared one by one in
        // CarriesOver. An input that is added to the evaluation but not noted here would leave
        // stale results in use.
        record->appliedTargets = applyTarget;
        record->kernelGeneration = FbxKernelGeneration::Current();
        record->context = GetNodeEvaluationContext();
        FbxNode* parent = asNode->GetParent();
        record->parentNode = parent;
        record->parentRecord = nullptr;
        if (parent != nullptr) {
            // The parent was evaluated on the way: its record is usually the one it keeps beside it.
            void* kept = parent->KeptEvaluationRecord(cache, cache->GetResetCount());
            record->parentRecord =
                    kept != nullptr ? static_cast<FbxNodeEvalEntry*>(kept) : cache->FindNodeEntry(parent);
        }
        // When the parent's record could not be found, the null kept beside this 0 makes
        // CarriesOver refuse, so the node is simply evaluated again.
        record->parentVersion = record->parentRecord != nullptr ? record->parentRecord->version : 0;
        // Both the address and the write count are kept: the count shows writes to the record, the
        // address shows that another record took its place.
        record->transformRecordRead = &asNode->GetTransformRecord();
        record->transformRecordWrites = asNode->GetTransformRecordWrites();
    }
    return record;
}

bool FbxAnimEvaluator::CarriesOver(FbxNodeEvalEntry& record, FbxObject* node, const FbxTickTime& time,
                                   EPivotSet pivotSet, bool applyTarget)
{
    // Only source-pivot results are carried over; a request for the destination pivot set goes
    // through a full evaluation at each new time.
    if (pivotSet != eSourcePivot || record.appliedTargets != applyTarget
        || record.kernelGeneration != FbxKernelGeneration::Current()) {
        return false;
    }
    // Only node records are marked time-invariant.
    const auto* asNode = static_cast<const FbxNode*>(node);
    if (record.context != GetNodeEvaluationContext()) return false;
    if (record.transformRecordWrites != asNode->GetTransformRecordWrites()
        || record.transformRecordRead != &asNode->GetTransformRecord()) {
        return false;
    }
    // With the change count unchanged the parent and its record are the ones kept (a parent going away, or
    // another parent, would have moved the count): when that record is current already, nothing is looked up.
    if (record.parentNode == nullptr) return true;
    const FbxNodeEvalEntry* parentRecord = record.parentRecord;
    if (parentRecord == nullptr || !parentRecord->evaluated || parentRecord->stamp != mCache->GetStamp()) {
        // Recurses through EvaluateNode, so a chain of ancestors is brought up to date from the
        // top down. Each ancestor either carries over with its version unchanged or is
        // re-evaluated with a higher one.
        parentRecord = EvaluateNode(record.parentNode, time, pivotSet, applyTarget, false);
    }
    return parentRecord != nullptr && parentRecord == record.parentRecord
           && parentRecord->version == record.parentVersion;
}

namespace {
// Answered for a missing node so that the reference entry points always have something to refer to. Callers
// must not write to it; it is reset on every use.
FbxNodeEvalEntry& EmptyNodeRecord()
{
    // One record per thread, so threads do not overwrite each other's. Within a thread, references
    // from two failed requests point into the same record.
    static thread_local FbxNodeEvalEntry record;
    record = FbxNodeEvalEntry();
    return record;
}
} // namespace

FbxNodeEvalEntry* FbxAnimEvaluator::GetNodeEvaluationRecord(FbxObject* node, const FbxTickTime& time,
                                                             EPivotSet pivotSet, bool applyTarget, bool force)
{
    return EvaluateNode(node, time, pivotSet, applyTarget, force);
}

// The five accessors below each return a member of this one record, so asking for translation and
// then rotation at the same time, unforced, costs a single evaluation.
FbxNodeEvalEntry& FbxAnimEvaluator::EvaluatedOrEmpty(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                      bool applyTarget, bool force)
{
    FbxNodeEvalEntry* record = EvaluateNode(node, time, pivotSet, applyTarget, force);
    return record != nullptr ? *record : EmptyNodeRecord();
}

FbxAffineMatrix& FbxAnimEvaluator::GetNodeGlobalTransform(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                          bool applyTarget, bool force)
{
    return EvaluatedOrEmpty(node, time, pivotSet, applyTarget, force).globalTransform;
}

FbxAffineMatrix& FbxAnimEvaluator::GetNodeLocalTransform(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                         bool applyTarget, bool force)
{
    return EvaluatedOrEmpty(node, time, pivotSet, applyTarget, force).localTransform;
}

FbxVec4d& FbxAnimEvaluator::GetNodeLocalTranslation(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                    bool applyTarget, bool force)
{
    return EvaluatedOrEmpty(node, time, pivotSet, applyTarget, force).localTranslation;
}

FbxVec4d& FbxAnimEvaluator::GetNodeLocalRotation(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                 bool applyTarget, bool force)
{
    return EvaluatedOrEmpty(node, time, pivotSet, applyTarget, force).localRotation;
}

FbxVec4d& FbxAnimEvaluator::GetNodeLocalScaling(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                bool applyTarget, bool force)
{
    return EvaluatedOrEmpty(node, time, pivotSet, applyTarget, force).localScaling;
}

FbxPropertyEvalEntry* FbxAnimEvaluator::GetPropertyEvaluationRecord(const FbxObjectProperty& property,
                                                                     const FbxTickTime& time, bool force)
{
    FbxEvaluationCache* cache = GetEvaluationCache(time);
    if (cache == nullptr) return nullptr;
    FbxPropertyEvalEntry* record = cache->PropertyEntry(property);
    if (record == nullptr) return nullptr;
    // No stamp is compared for properties: the evaluated flag alone decides whether the kept value
    // is used.
    if (!record->evaluated || force) EvaluatePropertyValue(*record, property, time);
    return record;
}

FbxPropertyValueBlock* FbxAnimEvaluator::GetPropertyValue(const FbxObjectProperty& property, const FbxTickTime& time,
                                                          bool force)
{
    FbxPropertyEvalEntry* record = GetPropertyEvaluationRecord(property, time, force);
    return record != nullptr ? record->value : nullptr;
}

// Takes no time and leaves the cache at the time it was on.
FbxObject* FbxAnimEvaluator::GetPropertyCurveNode(const FbxObjectProperty& property, FbxAnimLayer* layer)
{
    return mCache != nullptr ? mCache->CurveNode(property, layer) : nullptr;
}

// Removes the parent's global transform from the left: local = inverse(parent) * global. With a
// parent moved by (10, 0, 0), no rotation and unit scale, a global position of (15, 0, 0) gives a
// local translation of (5, 0, 0). A node without a parent uses the global matrix as it is. Outputs
// are written only after the last possible failure.
bool FbxAnimEvaluator::DecomposeGlobalToLocal(FbxVec4d& translation, FbxVec4d& rotation, FbxVec4d& scaling,
                                              FbxObject* node, const FbxAffineMatrix& global, const FbxTickTime& time,
                                              EPivotSet pivotSet, bool applyTarget, bool force)
{
    if (node == nullptr || !node->Is(FbxNode::StaticClassId())) return false;
    auto* asNode = static_cast<FbxNode*>(node);
    const FbxNodeTransformRecord& record = asNode->GetTransformRecord();
    if (record.GetFlags() != 0 || record.GetRotationFlags() != 0 || record.GetRotationOrder() != 0) return false;
    if (EvaluateNode(node, time, pivotSet, applyTarget, force) == nullptr) return false;
    FbxAffineMatrix local = global;
    if (FbxNode* parent = asNode->GetParent()) {
        FbxNodeEvalEntry* parentRecord = EvaluateNode(parent, time, pivotSet, applyTarget, false);
        if (parentRecord == nullptr) return false;
        local = parentRecord->globalTransform.Inverse().Multiply(global);
    }
    rotation = local.GetRotationEuler();
    scaling = local.GetScaling();
    translation = local.GetTranslation();
    return true;
}

// Both ends of the span are inclusive. With a span of 10 to 50 ticks, 5 becomes 10, 60 becomes 50
// and 30 is returned unchanged.
FbxTickTime FbxAnimEvaluator::ValidateTime(const FbxTickTime& time) const
{
    FbxObject* sceneObject = GetScene();
    if (sceneObject == nullptr || !sceneObject->Is(FbxScene::StaticClassId())) return FbxTickTime(0);
    const auto* stack = dynamic_cast<const FbxAnimStack*>(static_cast<FbxScene*>(sceneObject)->GetCurrentAnimStack());
    if (stack == nullptr) return FbxTickTime(0);
    const FbxTickTimeSpan span = stack->GetLocalTimeSpan();
    if (time.Get() < span.GetStart().Get()) return span.GetStart();
    if (time.Get() > span.GetStop().Get()) return span.GetStop();
    return time;
}

void FbxAnimEvaluator::ClearEvaluationCache()
{
    if (mCache != nullptr) mCache->Reset();
    FbxManager* manager = GetManager();
    if (manager == nullptr) return;
    FbxObject* fallback = manager->GetDefaultEvaluator();
    // The comparison with this avoids resetting the same cache twice when this evaluator is itself
    // the default.
    if (fallback != nullptr && fallback != this && fallback->Is(StaticClassId())) {
        auto* evaluator = static_cast<FbxAnimEvaluator*>(fallback);
        if (evaluator->mCache != nullptr) evaluator->mCache->Reset();
    }
}

// Lets code that holds the evaluator as a plain object clear it; null and objects of other classes
// are ignored.
void FbxClearEvaluatorCache(FbxObject* evaluator)
{
    if (evaluator != nullptr && evaluator->Is(FbxAnimEvaluator::StaticClassId()))
        static_cast<FbxAnimEvaluator*>(evaluator)->ClearEvaluationCache();
}

void FbxAnimEvaluator::InvalidateNode(const FbxObject* node)
{
    if (mCache != nullptr) mCache->InvalidateNode(node);
}

// False also when there is no cache.
bool FbxAnimEvaluator::InvalidateProperty(const FbxObjectProperty& property)
{
    return mCache != nullptr && mCache->InvalidateProperty(property);
}

} // namespace Tessarine::fbx
