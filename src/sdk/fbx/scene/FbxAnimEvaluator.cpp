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

// Sits in the handler list of an object the state keeps records of. Deleted with the object (its records are
// then dropped) or by the state when the state lets the records go first.
class FbxAnimEvaluatorWatcher : public FbxObjectEventHandler {
public:
    FbxAnimEvaluatorWatcher(FbxAnimEvaluationState* state, const FbxObject* object) : mState(state), mObject(object) {}
    ~FbxAnimEvaluatorWatcher() override
    {
        if (mState != nullptr) mState->DropObject(mObject);
    }
    int32_t GetHandlerEventType() const override { return FbxObjectPropertyChanged::StaticTypeId(); }
    void ReceiveEvent(const FbxEventBase& event) override
    {
        if (mState == nullptr || event.GetTypeId() != FbxObjectPropertyChanged::StaticTypeId()) return;
        mState->InvalidateObject(mObject, static_cast<const FbxObjectPropertyChanged&>(event).GetProperty());
    }
    // The state lets go of the object's records on its own: delete without calling back.
    void Detach() { mState = nullptr; }

private:
    FbxAnimEvaluationState* mState;
    const FbxObject* mObject;
};

FbxAnimPropertyRecord::~FbxAnimPropertyRecord()
{
    if (value != nullptr) FbxPropertyValueBlock::Delete(value);
}

// ---- FbxAnimEvaluationState ------------------------------------------------------------

void FbxAnimEvaluationState::SetTime(const FbxTickTime& time)
{
    if (time.Get() == mTime.Get()) return;
    mTime = time;
    ++mStamp;
    for (auto& entry : mProperties) entry.second->evaluated = false;
}

void FbxAnimEvaluationState::ReleaseWatchers()
{
    // Detach first so that deleting a watcher does not reach back into the maps being emptied.
    auto watchers = std::move(mWatchers);
    mWatchers.clear();
    for (auto& entry : watchers) {
        entry.second->Detach();
        delete entry.second;
    }
}

namespace {
std::atomic<uint64_t> gStateResets{1};
} // namespace

FbxAnimEvaluationState::FbxAnimEvaluationState() : mResets(gStateResets.fetch_add(1, std::memory_order_relaxed) + 1) {}

FbxAnimEvaluationState::~FbxAnimEvaluationState() { Reset(); }

void FbxAnimEvaluationState::Reset()
{
    mResets = gStateResets.fetch_add(1, std::memory_order_relaxed) + 1;
    mTime = FbxTickTime(kClearedTime);
    ReleaseWatchers();
    for (auto& entry : mNodes) delete entry.second;
    mNodes.clear();
    for (auto& entry : mProperties) delete entry.second;
    mProperties.clear();
    mCurveNodes.clear();
}

void FbxAnimEvaluationState::Watch(const FbxObject* object)
{
    if (object == nullptr || mWatchers.count(object) != 0) return;
    auto* watcher = new FbxAnimEvaluatorWatcher(this, object);
    mWatchers.emplace(object, watcher);
    // The handler list belongs to the object; adding does not change what the object means.
    const_cast<FbxObject*>(object)->AddEventHandler(watcher);
}

FbxAnimNodeRecord* FbxAnimEvaluationState::GetNodeRecord(const FbxObject* node)
{
    if (node == nullptr) return nullptr;
    // A node keeps its record's address beside it: most requests then need no search. The node's record goes
    // only with the node or with a reset, which moves the count.
    const FbxNode* asNode = FbxNode::Cast(node);
    if (asNode != nullptr) {
        if (void* kept = asNode->KeptEvaluationRecord(this, mResets)) return static_cast<FbxAnimNodeRecord*>(kept);
    }
    auto found = mNodes.find(node);
    FbxAnimNodeRecord* record = found != mNodes.end() ? found->second : nullptr;
    if (record == nullptr) {
        record = new (std::nothrow) FbxAnimNodeRecord();
        if (record == nullptr) return nullptr;
        mNodes.emplace(node, record);
        Watch(node);
    }
    if (asNode != nullptr) asNode->KeepEvaluationRecord(this, mResets, record);
    return record;
}

FbxAnimPropertyRecord* FbxAnimEvaluationState::GetPropertyRecord(const FbxObjectProperty& property)
{
    if (!property.IsValid()) return nullptr;
    auto found = mProperties.find(property);
    if (found != mProperties.end()) return found->second;
    auto* record = new (std::nothrow) FbxAnimPropertyRecord();
    if (record == nullptr) return nullptr;
    record->owner = property.GetOwnerObject();
    mProperties.emplace(property, record);
    Watch(record->owner);
    return record;
}

FbxAnimNodeRecord* FbxAnimEvaluationState::FindNodeRecord(const FbxObject* node) const
{
    auto found = mNodes.find(node);
    return found != mNodes.end() ? found->second : nullptr;
}

FbxAnimPropertyRecord* FbxAnimEvaluationState::FindPropertyRecord(const FbxObjectProperty& property) const
{
    auto found = mProperties.find(property);
    return found != mProperties.end() ? found->second : nullptr;
}

FbxObject* FbxAnimEvaluationState::FindCurveNode(const FbxObjectProperty& property, const FbxAnimLayer* layer) const
{
    auto found = mCurveNodes.find(property);
    if (found == mCurveNodes.end()) return nullptr;
    auto inLayer = found->second.layers.find(layer);
    return inLayer != found->second.layers.end() ? inLayer->second : nullptr;
}

void FbxAnimEvaluationState::SetCurveNode(const FbxObjectProperty& property, const FbxAnimLayer* layer,
                                          FbxObject* curveNode)
{
    CurveNodeEntry& entry = mCurveNodes[property];
    entry.owner = property.GetOwnerObject();
    entry.layers[layer] = curveNode;
    Watch(property.GetOwnerObject());
    Watch(curveNode);
    Watch(layer);
}

bool FbxAnimEvaluationState::RemoveCurveNodes(const FbxObjectProperty& property)
{
    return mCurveNodes.erase(property) != 0;
}

void FbxAnimEvaluationState::DropObject(const FbxObject* object)
{
    mWatchers.erase(object);
    auto node = mNodes.find(object);
    if (node != mNodes.end()) {
        delete node->second;
        mNodes.erase(node);
    }
    for (auto it = mProperties.begin(); it != mProperties.end();) {
        if (it->second->owner == object) {
            delete it->second;
            it = mProperties.erase(it);
        } else {
            ++it;
        }
    }
    // Cache entries of the object's properties, and entries naming it as layer or curve node.
    for (auto it = mCurveNodes.begin(); it != mCurveNodes.end();) {
        auto& layers = it->second.layers;
        for (auto entry = layers.begin(); entry != layers.end();) {
            if (entry->first == object || entry->second == object) {
                entry = layers.erase(entry);
            } else {
                ++entry;
            }
        }
        if (layers.empty() || it->second.owner == object) {
            it = mCurveNodes.erase(it);
        } else {
            ++it;
        }
    }
}

void FbxAnimEvaluationState::InvalidateObject(const FbxObject* object, const FbxObjectProperty& property)
{
    if (FbxAnimNodeRecord* node = FindNodeRecord(object)) node->evaluated = false;
    if (FbxAnimPropertyRecord* value = FindPropertyRecord(property)) value->evaluated = false;
}

// ---- FbxAnimEvaluator ------------------------------------------------------------------

FbxClassHandle FbxAnimEvaluator::StaticClassId() { return FbxRegisteredClassId(FbxClassRow::AnimEvaluator); }
FbxAnimEvaluator* FbxAnimEvaluator::Create(FbxManager*, const char*) { return nullptr; }
FbxAnimEvaluator* FbxAnimEvaluator::CreateIn(FbxObject*, const char*) { return nullptr; }

FbxAnimEvaluator::FbxAnimEvaluator(FbxManager* manager, const char* name) : FbxObject(manager, name) {}

FbxAnimEvaluator::~FbxAnimEvaluator() { ClearState(); }

FbxClassHandle FbxAnimEvaluator::GetClassId() const { return StaticClassId(); }

void FbxAnimEvaluator::ConstructProperties(const FbxObject* cloneSource)
{
    FbxObject::ConstructProperties(cloneSource);
    if (mState == nullptr) mState = new (std::nothrow) FbxAnimEvaluationState();
}

void FbxAnimEvaluator::Teardown(bool recursive)
{
    // The scene this evaluator serves forgets it.
    FbxObject* owner = GetScene();
    if (owner != nullptr && owner->Is(FbxScene::StaticClassId())) {
        auto* scene = static_cast<FbxScene*>(owner);
        if (scene->GetAnimationEvaluator() == this) scene->AttachEvaluator(nullptr);
    }
    ClearState();
    FbxObject::Teardown(recursive);
}

void FbxAnimEvaluator::ClearState()
{
    delete mState;
    mState = nullptr;
}

FbxAnimEvaluationState* FbxAnimEvaluator::GetEvaluationState(const FbxTickTime& time)
{
    if (mState != nullptr) mState->SetTime(time);
    return mState;
}

FbxAnimNodeRecord* FbxAnimEvaluator::EvaluateNode(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                  bool applyTarget, bool force)
{
    FbxAnimEvaluationState* state = GetEvaluationState(time);
    if (state == nullptr) return nullptr;
    FbxAnimNodeRecord* record = state->GetNodeRecord(node);
    if (record == nullptr) return nullptr;
    const uint64_t stamp = state->GetStamp();
    if (!force && record->evaluated && record->stamp == stamp) return record;
    if (!force && record->evaluated && record->timeInvariant
        && CarriesOver(*record, node, time, pivotSet, applyTarget)) {
        record->stamp = stamp;
        return record;
    }
    record->timeInvariant = false;
    EvaluateNodeTransform(*record, node, time, pivotSet, applyTarget);
    // The evaluation may have moved the state (a target at another time would); the record is of this stamp.
    record->stamp = stamp;
    ++record->version;
    FbxNode* asNode = record->timeInvariant ? FbxNode::Cast(node) : nullptr;
    record->timeInvariant = asNode != nullptr;
    if (asNode != nullptr) {
        record->appliedTargets = applyTarget;
        record->kernelGeneration = FbxKernelGeneration::Current();
        record->context = GetNodeEvaluationContext();
        FbxNode* parent = asNode->GetParent();
        record->parentNode = parent;
        record->parentRecord = nullptr;
        if (parent != nullptr) {
            // The parent was evaluated on the way: its record is usually the one it keeps beside it.
            void* kept = parent->KeptEvaluationRecord(state, state->GetResetCount());
            record->parentRecord =
                    kept != nullptr ? static_cast<FbxAnimNodeRecord*>(kept) : state->FindNodeRecord(parent);
        }
        record->parentVersion = record->parentRecord != nullptr ? record->parentRecord->version : 0;
        record->transformRecordRead = &asNode->GetTransformRecord();
        record->transformRecordWrites = asNode->GetTransformRecordWrites();
    }
    return record;
}

bool FbxAnimEvaluator::CarriesOver(FbxAnimNodeRecord& record, FbxObject* node, const FbxTickTime& time,
                                   EPivotSet pivotSet, bool applyTarget)
{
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
    const FbxAnimNodeRecord* parentRecord = record.parentRecord;
    if (parentRecord == nullptr || !parentRecord->evaluated || parentRecord->stamp != mState->GetStamp()) {
        parentRecord = EvaluateNode(record.parentNode, time, pivotSet, applyTarget, false);
    }
    return parentRecord != nullptr && parentRecord == record.parentRecord
           && parentRecord->version == record.parentVersion;
}

namespace {
// Answered for a missing node so that the reference entry points always have something to refer to. Callers
// must not write to it; it is reset on every use.
FbxAnimNodeRecord& EmptyNodeRecord()
{
    static thread_local FbxAnimNodeRecord record;
    record = FbxAnimNodeRecord();
    return record;
}
} // namespace

FbxAnimNodeRecord* FbxAnimEvaluator::GetNodeEvaluationRecord(FbxObject* node, const FbxTickTime& time,
                                                             EPivotSet pivotSet, bool applyTarget, bool force)
{
    return EvaluateNode(node, time, pivotSet, applyTarget, force);
}

FbxAnimNodeRecord& FbxAnimEvaluator::EvaluatedOrEmpty(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                                                      bool applyTarget, bool force)
{
    FbxAnimNodeRecord* record = EvaluateNode(node, time, pivotSet, applyTarget, force);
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

FbxAnimPropertyRecord* FbxAnimEvaluator::GetPropertyEvaluationRecord(const FbxObjectProperty& property,
                                                                     const FbxTickTime& time, bool force)
{
    FbxAnimEvaluationState* state = GetEvaluationState(time);
    if (state == nullptr) return nullptr;
    FbxAnimPropertyRecord* record = state->GetPropertyRecord(property);
    if (record == nullptr) return nullptr;
    if (!record->evaluated || force) EvaluatePropertyValue(*record, property, time);
    return record;
}

FbxPropertyValueBlock* FbxAnimEvaluator::GetPropertyValue(const FbxObjectProperty& property, const FbxTickTime& time,
                                                          bool force)
{
    FbxAnimPropertyRecord* record = GetPropertyEvaluationRecord(property, time, force);
    return record != nullptr ? record->value : nullptr;
}

FbxObject* FbxAnimEvaluator::GetPropertyCurveNode(const FbxObjectProperty& property, FbxAnimLayer* layer)
{
    if (mState == nullptr || !property.IsValid() || layer == nullptr) return nullptr;
    if (FbxObject* cached = mState->FindCurveNode(property, layer)) return cached;
    const FbxClassHandle curveNodeClass = FbxRegisteredClassId(FbxClassRow::AnimCurveNode);
    const int32_t count = property.GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* source = property.GetSrcObject(i);
        if (source != nullptr && source->Is(curveNodeClass) && layer->IsMember(source)) {
            mState->SetCurveNode(property, layer, source);
            return source;
        }
    }
    return nullptr;
}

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
        FbxAnimNodeRecord* parentRecord = EvaluateNode(parent, time, pivotSet, applyTarget, false);
        if (parentRecord == nullptr) return false;
        local = parentRecord->globalTransform.Inverse().Multiply(global);
    }
    rotation = local.GetRotationEuler();
    scaling = local.GetScaling();
    translation = local.GetTranslation();
    return true;
}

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
    if (mState != nullptr) mState->Reset();
    FbxManager* manager = GetManager();
    if (manager == nullptr) return;
    FbxObject* fallback = manager->GetDefaultEvaluator();
    if (fallback != nullptr && fallback != this && fallback->Is(StaticClassId())) {
        auto* evaluator = static_cast<FbxAnimEvaluator*>(fallback);
        if (evaluator->mState != nullptr) evaluator->mState->Reset();
    }
}

void FbxAnimEvaluator::InvalidateNode(const FbxObject* node)
{
    if (mState == nullptr) return;
    if (FbxAnimNodeRecord* record = mState->FindNodeRecord(node)) record->evaluated = false;
}

bool FbxAnimEvaluator::InvalidateProperty(const FbxObjectProperty& property)
{
    if (mState == nullptr) return false;
    if (FbxAnimPropertyRecord* record = mState->FindPropertyRecord(property)) record->evaluated = false;
    return mState->RemoveCurveNodes(property);
}

} // namespace Tessarine::fbx
