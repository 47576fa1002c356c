#pragma once
// The classic animation evaluator: answers a property's value and a node's transform at a time from the layers
// of its scene's current animation stack. Each taking-part layer (not muted, holding at least one member)
// contributes the values of its curve nodes, combined by the layer's weight, blend mode, accumulation modes and
// bypass mask. Results are kept in the base class's records for the time last asked.
//
// Two rules differ between the two questions: a property's value goes through every layer's blend (a base layer
// of weight 50 gives half its curves' values), while a node's translation, rotation and scaling take the first
// taking-part layer's curve values as they are and blend only the later layers.

#include <cstdint>
#include <vector>

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxQuat.h"
#include "sdk/fbx/scene/FbxAnimEvaluator.h"

namespace Tessarine::fbx {

class FbxAnimCurveNode;
class FbxAnimLayer;
class FbxAnimStack;
class FbxNode;

class FbxAnimEvalClassic : public FbxAnimEvaluator {
public:
    FBX_DECLARE_CLASS(FbxAnimEvalClassic);

    // Blend kinds of BlendChannelsInLayer.
    enum EBlendKind : int32_t { eBlendPlain = 0, eBlendRotation = 1, eBlendScaling = 2 };

    ~FbxAnimEvalClassic() override;
    // The base construction, then both scratch buffers empty; the evaluator is not savable.
    void ConstructProperties(const FbxObject* cloneSource) override;
    // Frees the scratch buffers, then the base teardown.
    void Teardown(bool recursive) override;

    // The node's local T, R, S through the layers and limits, its global and local matrices; marks the record
    // evaluated. With pivot set 1 the node's transform record holds set 1 during the call. Anything that is not
    // a node, and a node reached again while it is being evaluated (a cycle of targets), leaves the record
    // untouched.
    void EvaluateNodeTransform(FbxNodeEvalEntry& record, FbxObject* node, const FbxTickTime& time, EPivotSet pivotSet,
                               bool applyTarget) override;
    // The property's value (1, 2, 3, 4 or 16 doubles) through the layers; properties of other types are not
    // evaluated and their record stays unmarked.
    void EvaluatePropertyValue(FbxPropertyEvalEntry& record, const FbxObjectProperty& property,
                               const FbxTickTime& time) override;

    // --- layer blending ---
    // Local translation, rotation and scaling of the node from "Lcl Translation", "Lcl Rotation" and
    // "Lcl Scaling" through the stack's layers, then the limits; stored in the record.
    void ComputeLocalTRS(FbxNodeEvalEntry& record, FbxNode* node, const FbxTickTime& time, FbxAnimStack* stack);
    // One layer's contribution to the three vectors.
    void BlendLayerTRS(FbxNodeEvalEntry* record, FbxNode* node, FbxVec4d& translation, FbxVec4d& rotation,
                       FbxVec4d& scaling, const FbxTickTime& time, FbxAnimLayer* layer, bool notFirst);
    // One layer's contribution to count values of the property (kind: EBlendKind).
    void BlendChannelsInLayer(double* values, int32_t count, const FbxObjectProperty& property,
                              FbxNodeEvalEntry* record, const FbxTickTime& time, FbxAnimLayer* layer, int32_t kind);
    // Mode 0 dst + src w, 1 src w, 2 src w + (1 - w) dst; other modes leave dst.
    static void BlendValues(double* dst, int32_t dstCount, const double* src, int32_t srcCount, double weight,
                            int32_t mode);
    // Accumulation 1 per Euler component (BlendValues); 0 as whole rotations through quaternions in the order.
    static void BlendRotation(double* dst, int32_t dstCount, const double* src, int32_t srcCount, double weight,
                              int32_t mode, int32_t accumulation, int32_t order);
    // Accumulation 1 additive (BlendValues); 0 multiplicative: |src|^w |dst|, |src|^w, |src|^w |dst|^(1 - w).
    static void BlendScaling(double* dst, int32_t dstCount, const double* src, int32_t srcCount, double weight,
                             int32_t mode, int32_t accumulation);
    // Whether the property has a curve node in the layer (none is created).
    bool HasCurveNodeInLayer(const FbxObjectProperty& property, FbxAnimLayer* layer);
    // Not muted and with at least one member.
    static bool LayerTakesPart(const FbxAnimLayer* layer);

    // --- the arithmetic of the steps above, for callers that resolved the inputs themselves ---
    // What of a node ComputeLocalTRS reads besides its curves: the static local T, R, S and the active limits.
    struct NodeStatics
    {
        FbxVec4d translation;
        FbxVec4d rotation;
        FbxVec4d scaling;
        bool translationActive = false;
        bool rotationActive = false;
        bool rotationLimitOnly = false; // the rotation order serves the limits only
        bool scalingActive = false;
    };
    static NodeStatics ReadNodeStatics(FbxNode* node);
    // The active limits of the node's transform record applied to t, r and s.
    static void LimitTRS(const FbxNodeTransformRecord& transform, const NodeStatics& statics, FbxVec4d& t,
                         FbxVec4d& r, FbxVec4d& s);
    // A layer's weight at the time as a fraction: the Weight property's value, or the first channel of the
    // weight's curve node when it has one.
    static double LayerWeightAt(double weight, FbxAnimCurveNode* weightCurves, const FbxTickTime& time);
    // One layer's values src (channels of them) blended into count values (kind: EBlendKind; the order is the
    // node's rotation order).
    static void BlendKind(double* values, int32_t count, const double* src, int32_t channels, double weight,
                          int32_t mode, int32_t kind, int32_t order, int32_t rotationAccumulation,
                          int32_t scaleAccumulation);
    // The global translation, rotation and scaling of a node from its local T, R and S, below the parent's
    // global matrix and local scaling (parentGlobal null: no parent); before any look-at target.
    static void GlobalParts(const FbxNodeTransformRecord& transform, const FbxVec4d& t, const FbxVec4d& r,
                            const FbxVec4d& s, const FbxAffineMatrix* parentGlobal,
                            const FbxVec4d& parentLocalScaling, FbxVec4d& gt, FbxAffineMatrix& gr,
                            FbxAffineMatrix& gs);

    // --- quaternion helpers (x, y, z, w) ---
    // The rotation angle of q multiplied by factor (w is clamped into [-1, 1] before its arc cosine).
    static void ScaleQuaternionAngle(FbxQuat& q, double factor);
    static void QuaternionSlerp(FbxQuat& out, const FbxQuat& from, const FbxQuat& to, double t);

    // --- node transforms ---
    void ComputeGlobalTransform(FbxNodeEvalEntry& record, FbxNode* node, const FbxTickTime& time, FbxAnimStack* stack,
                                EPivotSet pivotSet, bool applyTarget);
    void ComputeLocalTransform(FbxNodeEvalEntry& record, FbxNode* node, const FbxTickTime& time, FbxAnimStack* stack,
                               EPivotSet pivotSet, bool applyTarget);

    // The current stack of the evaluator's scene, or null.
    FbxAnimStack* GetCurrentStack() const;
    // The current stack: a time-invariant node result holds only under the stack it was computed with.
    const void* GetNodeEvaluationContext() const override;

protected:
    friend class FbxObject;
    FbxAnimEvalClassic(FbxManager* manager, const char* name);

private:
    // Grows a scratch buffer to exactly count doubles when it is smaller; false when that fails.
    static bool GrowScratch(double*& buffer, int32_t& capacity, int32_t count);
    void FreeScratch();

    // Nodes whose evaluation is under way: a look-at target or up-vector node that leads back to one of them
    // (directly, through its parent or through another target) gets its record as it stands instead of an
    // endless recursion.
    std::vector<const FbxObject*> mNodesInProgress;
    // Set by ComputeLocalTRS: a curve node of the translation, rotation or scaling took part.
    bool mLocalTRSAnimated = false;
    // The evaluator's scene as last found, valid while the kernel's change count stays.
    mutable uint64_t mSceneGeneration = 0;
    mutable FbxObject* mSceneFound = nullptr;
    mutable FbxObject* mStackSeen = nullptr;
    mutable FbxAnimStack* mStackFound = nullptr;
    double* mPropertyScratch = nullptr;
    int32_t mPropertyScratchCapacity = 0;
    double* mLayerScratch = nullptr;
    int32_t mLayerScratchCapacity = 0;
};

// Fills the evaluator's creation routine into the table of class rows.
void FbxInstallAnimationEvalClassAllocators(FbxAllocateCallback* rows);

} // namespace Tessarine::fbx
