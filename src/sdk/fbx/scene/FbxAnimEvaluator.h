#pragma once
// Base of the animation evaluators: answers where a node is and what a property's value is at a time, and keeps
// the answers for the time last asked in its evaluation cache. The concrete evaluator implements the two
// evaluation steps.

#include <cstdint>

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxObjectProperty.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/evaluation/FbxEvaluationCache.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

class FbxAnimLayer;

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
    virtual void EvaluateNodeTransform(FbxNodeEvalEntry& record, FbxObject* node, const FbxTickTime& time,
                                       EPivotSet pivotSet, bool applyTarget) = 0;
    // What a time-invariant node result also depends on besides its inputs (the classic evaluator: its stack).
    virtual const void* GetNodeEvaluationContext() const { return nullptr; }
    // Fills the record for the property at the time and marks it evaluated.
    virtual void EvaluatePropertyValue(FbxPropertyEvalEntry& record, const FbxObjectProperty& property,
                                       const FbxTickTime& time) = 0;

    // Node entry points: the node's record at the time, evaluated when stale or forced. The references stay
    // valid until the cache moves to another time, the node is re-evaluated or the cache is cleared. Without a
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
    FbxNodeEvalEntry* GetNodeEvaluationRecord(FbxObject* node, const FbxTickTime& time,
                                               EPivotSet pivotSet = eSourcePivot, bool applyTarget = false,
                                               bool force = false);

    // Property entry points; null for an invalid property.
    FbxPropertyValueBlock* GetPropertyValue(const FbxObjectProperty& property, const FbxTickTime& time,
                                            bool force = false);
    FbxPropertyEvalEntry* GetPropertyEvaluationRecord(const FbxObjectProperty& property, const FbxTickTime& time,
                                                       bool force = false);
    // The first curve-node source of the property that is a member of the layer (cached); null when none.
    FbxObject* GetPropertyCurveNode(const FbxObjectProperty& property, FbxAnimLayer* layer);

    // The time clamped into the current animation stack's span; 0 while there is no scene with a stack.
    FbxTickTime ValidateTime(const FbxTickTime& time) const;
    // Frees every record; the manager's default evaluator (when it is another one) is cleared too.
    void ClearEvaluationCache();
    void InvalidateNode(const FbxObject* node);
    // Whether any node record is kept (a write need not look for stale results otherwise).
    bool HasNodeRecords() const { return mCache != nullptr && mCache->GetNodeEntryCount() > 0; }
    bool InvalidateProperty(const FbxObjectProperty& property);
    // The cache, moved to the time.
    FbxEvaluationCache* GetEvaluationCache(const FbxTickTime& time);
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
    FbxNodeEvalEntry* EvaluateNode(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet, bool applyTarget,
                                    bool force);
    // Whether a time-invariant record still holds (see FbxNodeEvalEntry); evaluates the parent to know.
    bool CarriesOver(FbxNodeEvalEntry& record, FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                     bool applyTarget);
    // The node's evaluated record, or the shared empty record when there is none.
    FbxNodeEvalEntry& EvaluatedOrEmpty(FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet, bool applyTarget,
                                        bool force);
    void ClearCache();

    FbxEvaluationCache* mCache = nullptr;
};

} // namespace Tessarine::fbx
