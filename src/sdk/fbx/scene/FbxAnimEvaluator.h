#pragma once
// Base of the animation evaluators: answers where a node is and what a property's value is at a time, and keeps
// the answers for the time last asked. The concrete evaluator implements the two evaluation steps.
//
// Records are keyed by object address. So that a record never outlives its object (a new object at the same
// address would otherwise read stale results), the evaluator puts a watcher on every object it keeps records
// of: the watcher drops the object's records when the object goes away, and marks them stale when one of the
// object's property values is written.

#include <cstdint>
#include <map>
#include <unordered_map>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

class FbxAnimLayer;
class FbxPropertyValueBlock;

// A node's evaluated transform at the state's time. The record is current when it is marked evaluated and its
// stamp is the state's (a new time moves the state's stamp instead of visiting every record).
//
// A result that does not depend on the time (no curve node of the node's translation, rotation or scaling in the
// stack's taking-part layers, no targets, pivot set 0) is carried over to a new time while what it was computed
// from stays: no change in the property kernel (values and connections everywhere), the same transform record
// contents, the same stack and a parent whose own result was not recomputed.
struct FbxAnimNodeRecord {
    bool evaluated = false;
    uint64_t stamp = 0;
    // Counts the evaluations that filled the record: a child's carried-over result needs its parent's unchanged.
    uint64_t version = 0;
    bool timeInvariant = false;
    bool appliedTargets = false;
    uint64_t kernelGeneration = 0;
    const void* context = nullptr;
    FbxObject* parentNode = nullptr;
    const FbxAnimNodeRecord* parentRecord = nullptr;
    uint64_t parentVersion = 0;
    const FbxNodeTransformRecord* transformRecordRead = nullptr;
    uint64_t transformRecordWrites = 0;
    FbxVec4d localTranslation;
    FbxVec4d localRotation;
    FbxVec4d localScaling;
    FbxAffineMatrix localTransform;
    FbxAffineMatrix globalTransform;
    FbxNodeTransformRecord* transformRecord = nullptr;
};

// A property's evaluated value at the state's time. The value block is owned by the record (the concrete
// evaluator creates it with FbxPropertyValueBlock::Create).
struct FbxAnimPropertyRecord {
    FbxAnimPropertyRecord() = default;
    FbxAnimPropertyRecord(const FbxAnimPropertyRecord&) = delete;
    FbxAnimPropertyRecord& operator=(const FbxAnimPropertyRecord&) = delete;
    ~FbxAnimPropertyRecord();

    bool evaluated = false;
    FbxPropertyValueBlock* value = nullptr;
    // The object the property belongs to, kept so that its records go with it.
    const FbxObject* owner = nullptr;
};

class FbxAnimEvaluatorWatcher;

// The cached results of one time.
class FbxAnimEvaluationState {
public:
    static constexpr int64_t kClearedTime = INT64_MAX;

    FbxAnimEvaluationState();
    FbxAnimEvaluationState(const FbxAnimEvaluationState&) = delete;
    FbxAnimEvaluationState& operator=(const FbxAnimEvaluationState&) = delete;
    virtual ~FbxAnimEvaluationState();

    FbxTickTime GetTime() const { return mTime; }
    // Moves with every change of time: node records of another stamp are stale.
    uint64_t GetStamp() const { return mStamp; }
    // Moves whenever records are freed wholesale (every state counts on one process-wide counter, so a state
    // made at the address of a former one does not meet that one's count).
    uint64_t GetResetCount() const { return mResets; }
    // A new time marks every record stale (the records stay).
    void SetTime(const FbxTickTime& time);
    // Cleared time, every record and cache entry freed.
    void Reset();

    // The record of a node or property; created when missing. Null only when memory runs out.
    FbxAnimNodeRecord* GetNodeRecord(const FbxObject* node);
    FbxAnimPropertyRecord* GetPropertyRecord(const FbxObjectProperty& property);
    FbxAnimNodeRecord* FindNodeRecord(const FbxObject* node) const;
    FbxAnimPropertyRecord* FindPropertyRecord(const FbxObjectProperty& property) const;
    int32_t GetNodeRecordCount() const { return static_cast<int32_t>(mNodes.size()); }
    int32_t GetPropertyRecordCount() const { return static_cast<int32_t>(mProperties.size()); }

    // Curve nodes found for a property in a layer.
    FbxObject* FindCurveNode(const FbxObjectProperty& property, const FbxAnimLayer* layer) const;
    void SetCurveNode(const FbxObjectProperty& property, const FbxAnimLayer* layer, FbxObject* curveNode);
    // Empties and removes the property's entry; whether there was one.
    bool RemoveCurveNodes(const FbxObjectProperty& property);

    // Drops every record and cache entry of the object and of its properties (the object is going away).
    void DropObject(const FbxObject* object);
    // Marks the records of the object and of the property stale (a property value was written).
    void InvalidateObject(const FbxObject* object, const FbxObjectProperty& property);

private:
    void Watch(const FbxObject* object);
    void ReleaseWatchers();

    FbxTickTime mTime{kClearedTime};
    uint64_t mStamp = 1;
    uint64_t mResets = 0;
    std::unordered_map<const FbxObject*, FbxAnimNodeRecord*> mNodes;
    std::map<FbxObjectProperty, FbxAnimPropertyRecord*> mProperties;
    struct CurveNodeEntry {
        const FbxObject* owner = nullptr; // the property's object
        std::map<const FbxAnimLayer*, FbxObject*> layers;
    };
    std::map<FbxObjectProperty, CurveNodeEntry> mCurveNodes;
    std::map<const FbxObject*, FbxAnimEvaluatorWatcher*> mWatchers;
};

class FbxAnimEvaluator : public FbxObject {
public:
    // Pivot sets of the node entry points.
    enum EPivotSet : int32_t { eSourcePivot = 0, eDestinationPivot = 1 };

    static FbxClassHandle StaticClassId();
    // The class is abstract: both answer null.
    static FbxAnimEvaluator* Create(FbxManager* manager, const char* name);
    static FbxAnimEvaluator* CreateIn(FbxObject* container, const char* name);

    ~FbxAnimEvaluator() override;
    FbxClassHandle GetClassId() const override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;

    // Fills the record for the node at the time and marks it evaluated.
    virtual void EvaluateNodeTransform(FbxAnimNodeRecord& record, FbxObject* node, const FbxTickTime& time,
                                       EPivotSet pivotSet, bool applyTarget) = 0;
    // What a time-invariant node result also depends on besides its inputs (the classic evaluator: its stack).
    virtual const void* GetNodeEvaluationContext() const { return nullptr; }
    // Fills the record for the property at the time and marks it evaluated.
    virtual void EvaluatePropertyValue(FbxAnimPropertyRecord& record, const FbxObjectProperty& property,
                                       const FbxTickTime& time) = 0;

    // Node entry points: the node's record at the time, evaluated when stale or forced. The references stay
    // valid until the state moves to another time, the node is re-evaluated or the cache is cleared. Without a
    // node (or without memory) they answer a shared record at its defaults.
    FbxAffineMatrix& GetNodeGlobalTransform(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet = eSourcePivot,
                                            bool applyTarget = false, bool force = false);
    FbxAffineMatrix& GetNodeLocalTransform(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet = eSourcePivot,
                                           bool applyTarget = false, bool force = false);
    FbxVec4d& GetNodeLocalTranslation(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet = eSourcePivot,
                                      bool applyTarget = false, bool force = false);
    FbxVec4d& GetNodeLocalRotation(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet = eSourcePivot,
                                   bool applyTarget = false, bool force = false);
    FbxVec4d& GetNodeLocalScaling(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet = eSourcePivot,
                                  bool applyTarget = false, bool force = false);
    FbxAnimNodeRecord* GetNodeEvaluationRecord(FbxObject* node, const FbxTickTime& time,
                                               EPivotSet pivotSet = eSourcePivot, bool applyTarget = false,
                                               bool force = false);

    // Property entry points; null for an invalid property.
    FbxPropertyValueBlock* GetPropertyValue(const FbxObjectProperty& property, const FbxTickTime& time,
                                            bool force = false);
    FbxAnimPropertyRecord* GetPropertyEvaluationRecord(const FbxObjectProperty& property, const FbxTickTime& time,
                                                       bool force = false);
    // The first curve-node source of the property that is a member of the layer (cached); null when none.
    FbxObject* GetPropertyCurveNode(const FbxObjectProperty& property, FbxAnimLayer* layer);

    // The time clamped into the current animation stack's span; 0 while there is no scene with a stack.
    FbxTickTime ValidateTime(const FbxTickTime& time) const;
    // Frees every record; the manager's default evaluator (when it is another one) is cleared too.
    void ClearEvaluationCache();
    void InvalidateNode(const FbxObject* node);
    // Whether any node record is kept (a write need not look for stale results otherwise).
    bool HasNodeRecords() const { return mState != nullptr && mState->GetNodeRecordCount() > 0; }
    bool InvalidateProperty(const FbxObjectProperty& property);
    // The state, moved to the time.
    FbxAnimEvaluationState* GetEvaluationState(const FbxTickTime& time);
    // The local translation, rotation and scaling that place the node at the global matrix, below its parent
    // as evaluated at the time. Only nodes whose transform record has no offsets, pivots, pre- or post-rotation
    // and the default rotation order are decomposed for now: the conversions through such a record come with
    // the animation code. False (outputs untouched) for those and for anything that is not a node.
    bool DecomposeGlobalToLocal(FbxVec4d& translation, FbxVec4d& rotation, FbxVec4d& scaling, FbxObject* node,
                                const FbxAffineMatrix& global, const FbxTickTime& time,
                                EPivotSet pivotSet = eSourcePivot, bool applyTarget = false, bool force = false);

protected:
    FbxAnimEvaluator(FbxManager* manager, const char* name);

private:
    FbxAnimNodeRecord* EvaluateNode(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet, bool applyTarget,
                                    bool force);
    // Whether a time-invariant record still holds (see FbxAnimNodeRecord); evaluates the parent to know.
    bool CarriesOver(FbxAnimNodeRecord& record, FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                     bool applyTarget);
    // The node's evaluated record, or the shared empty record when there is none.
    FbxAnimNodeRecord& EvaluatedOrEmpty(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet, bool applyTarget,
                                        bool force);
    void ClearState();

    FbxAnimEvaluationState* mState = nullptr;
};

} // namespace Tessarine::fbx
