#pragma once
// The element of the scene graph. A node's children, parent, attributes and
// materials are connections on its root property (the node keeps no lists of
// its own, only answers read from the connections while nothing changed: see
// ReadCache); its transform data is the 71 properties, two pivot sets and the
// transform record the evaluator reads (made on the first write).

#include <cstdint>
#include <vector>

#include "platform/os/Prefetch.h"
#include "sdk/fbx/core/FbxConnectionEndpoint.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"
#include "sdk/fbx/core/FbxStringList.h"
#include "sdk/fbx/core/FbxText.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/scene/FbxNodePivotSets.h"
#include "sdk/fbx/scene/FbxNodeTransformRecord.h"

namespace Tessarine::fbx {

class FbxNodeAttribute;
class FbxNull;
class FbxMarker;
class FbxSkeleton;
class FbxCamera;
class FbxCameraStereo;
class FbxCameraSwitcher;
class FbxLight;
// Geometry kinds and other typed attributes; their accessors answer null when the attribute is of another kind.
class FbxGeometry;
class FbxMesh;
class FbxNurbs;
class FbxPatch;
class FbxNurbsCurve;
class FbxTrimNurbsSurface;
class FbxNurbsSurface;
class FbxSubDiv;
class FbxLine;
class FbxLODGroup;
class FbxOpticalReference;
class FbxCachedEffect;
class FbxSurfaceMaterial;
class FbxCharacter;
class FbxAnimEvaluator;
class FbxAnimLayer;
class FbxAnimStack;

// A back reference from a character to a node: which entry of the character (its own link table, kind 0, or one
// of the three tables of its control set, kinds 1 to 3) holds the node.
struct FbxCharacterBackReference {
    FbxCharacter* character = nullptr;
    int32_t linkType = 0;
    int32_t nodeId = 0;
    int32_t subId = 0;
};

class FbxNode : public FbxObject {
    // Answers kept from the kernel between changes. Each part is valid while the kernel's change count
    // (FbxKernelGeneration) still equals the count it was taken at: any connection made, removed or moved
    // anywhere, any property value, flag or structure change anywhere, and any change of an object's
    // property-notify flag advances the count and so drops every kept answer of every node. A kept answer is
    // therefore always the one the kernel would give now. Parts are taken only when the count did not move
    // while the kernel answered (a first filtered read fills its view, which moves the count; the read is then
    // repeated once).
    //
    // A walk reads only this block and the DefaultAttributeIndex handle declared right after it: 64 bytes
    // together, one cache line where the node is placed on a line boundary (see FbxObjectPool).
    enum : uint8_t { KeptCount = 1, KeptChildren = 2, KeptAttribute = 4 };
    struct ReadCache {
        uint64_t generation = 0; // the count the parts in `valid` were taken at
        uint8_t valid = 0;
        // Whether a kept attribute read sends the get notification to the index's owner (it had its
        // property-notify flag at that count and is not a plain node, whose answer is always yes).
        bool ownerNotifies = false;
        int32_t childCount = 0;
        // The children at indexes 0 to keptChildren-1, read in order (mInlineChildren or mKeptChildren).
        int32_t keptChildren = 0;
        // The slot and table of the handle the attribute was read through (checked to be still the member's).
        int32_t attributeIndexSlot = -1;
        FbxNode* const* children = nullptr;
        FbxNodeAttribute* attribute = nullptr;
        const void* attributeIndexTable = nullptr;
    };
    static_assert(sizeof(ReadCache) == 48, "a walk's kept answers and the index handle share one line");
    // The first member, so that a walk touches one line of each node.
    mutable ReadCache mReadCache;

public:
    FbxTypedProperty<int32_t, kFbxInt32Type> DefaultAttributeIndex;

private:
    // The first kept children, in the line after the kept block (which a load of the block usually brings
    // along); past them, all kept children move to mKeptChildren.
    static constexpr int32_t kInlineChildren = 8;
    mutable FbxNode* mInlineChildren[kInlineChildren] = {};
    // What the kept block points at or needs only off the walk's path.
    mutable std::vector<FbxNode*> mKeptChildren;
    mutable FbxObject* mKeptOwner = nullptr;
    mutable int32_t mKeptDefaultIndex = -1;
    // Starts the kept parts afresh at `now` unless they were taken at it.
    void KeepAt(uint64_t now) const
    {
        if (mReadCache.generation != now) {
            mReadCache.generation = now;
            mReadCache.valid = 0;
        }
    }

public:
    using FbxBoolMember = FbxTypedProperty<bool, kFbxBoolType>;
    using FbxEnumMember = FbxTypedProperty<int32_t, kFbxEnumType>;
    using FbxIntMember = FbxTypedProperty<int32_t, kFbxInt32Type>;
    using FbxDoubleMember = FbxTypedProperty<double, kFbxDoubleType>;
    using FbxReferenceMember = FbxTypedProperty<FbxObject*, kFbxReferenceType>;

    // Culling type values.
    enum : int32_t { CullingOff = 0, CullingOnCCW = 1, CullingOnCW = 2 };

    // StaticClassId, GetClassId, Create(manager, name) and CreateIn(container, name) (null for a null container
    // or one without a manager).
    FBX_DECLARE_CLASS(FbxNode);
    // The object as a node (derived classes included), or null.
    static FbxNode* Cast(FbxObject* object);
    static const FbxNode* Cast(const FbxObject* object);

    // --- virtual operations ---
    ~FbxNode() override;
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    void Teardown(bool recursive) override;
    // The default attribute's type name, or "Null".
    const char* GetTypeName() const override;
    void GetTypeFlags(FbxStringList& out) const override;

    // --- hierarchy ---
    FbxNode* GetParent();
    const FbxNode* GetParent() const;
    // False for null, for this node itself and for any of its ancestors (the tree stays a tree).
    // Otherwise the node leaves its current parent and is connected below this one.
    bool AddChild(FbxNode* node);
    FbxNode* RemoveChild(FbxNode* node);
    // With recursive, the whole subtree below the node (walked without recursion).
    int32_t GetChildCount(bool recursive = false) const;
    FbxNode* GetChild(int32_t index);
    const FbxNode* GetChild(int32_t index) const;
    // Depth first, pre-order; a child is compared before its own subtree.
    FbxNode* FindChildByName(const char* name, bool recursive = true, bool initialName = false) const;

    // --- attributes ---
    // Removes every attribute and connects the new one (see the .cpp); answers the former default.
    FbxNodeAttribute* SetNodeAttribute(FbxNodeAttribute* attribute);
    FbxNodeAttribute* GetNodeAttribute();
    const FbxNodeAttribute* GetNodeAttribute() const;
    int32_t AttributeCount() const;
    FbxNodeAttribute* GetNodeAttributeByIndex(int32_t index);
    const FbxNodeAttribute* GetNodeAttributeByIndex(int32_t index) const;
    int32_t GetDefaultAttributeIndex() const;
    bool SetDefaultAttributeIndex(int32_t index, FbxErrorState* error = nullptr);
    int32_t GetAttributeIndex(const FbxNodeAttribute* attribute, FbxErrorState* error = nullptr) const;
    bool AddNodeAttribute(FbxNodeAttribute* attribute, FbxErrorState* error = nullptr);
    FbxNodeAttribute* RemoveNodeAttribute(FbxNodeAttribute* attribute);
    FbxNodeAttribute* RemoveNodeAttributeByIndex(int32_t index);
    // The attribute of a type code: the default one only, or (searchAll) the geometry first, then every
    // attribute from index 0; it must also be of the class (or derived). Null otherwise.
    FbxNodeAttribute* FindTypedAttribute(int32_t typeCode, const FbxClassHandle& classId, bool searchAll) const;

    // Typed accessors (default attribute only unless noted).
    FbxNull* GetNull();
    FbxMarker* GetMarker();
    FbxSkeleton* GetSkeleton();
    FbxCamera* GetCamera();
    const FbxCamera* GetCamera() const;
    FbxCameraStereo* GetCameraStereo();
    FbxCameraSwitcher* GetCameraSwitcher();
    FbxLight* GetLight();
    const FbxLight* GetLight() const;
    // Typed geometry attributes: null when the default attribute is of another kind.
    FbxGeometry* GetGeometry();
    FbxMesh* GetMesh();
    FbxNurbs* GetNurbs();
    FbxPatch* GetPatch();
    FbxNurbsCurve* GetNurbsCurve();
    FbxTrimNurbsSurface* GetTrimNurbsSurface();
    FbxNurbsSurface* GetNurbsSurface();
    FbxSubDiv* GetSubdiv();
    FbxLine* GetLine();
    FbxLODGroup* GetLodGroup();
    FbxOpticalReference* GetOpticalReference();
    FbxCachedEffect* GetCachedEffect();

    // --- materials (sources of class "FbxSurfaceMaterial") ---
    int32_t AttachMaterial(FbxObject* material);
    bool RemoveMaterial(FbxObject* material);
    void RemoveAllMaterials();
    int32_t GetMaterialCount() const;
    FbxObject* GetMaterial(int32_t index) const;
    int32_t GetMaterialIndex(const char* name) const;

    // --- targets, visibility, shading ---
    bool AssignLookAtTarget(FbxObject* object);
    FbxNode* GetLookAtTarget() const;
    bool AssignUpVectorTarget(FbxObject* object);
    FbxNode* GetUpVectorTarget() const;
    void SetPostTargetRotation(const FbxVec4d& v) { mPostTargetRotation = v; }
    FbxVec4d GetPostTargetRotation() const { return mPostTargetRotation; }
    void SetUpTargetRotation(const FbxVec4d& v) { mUpTargetRotation = v; }
    FbxVec4d GetUpTargetRotation() const { return mUpTargetRotation; }
    void SetVisibility(bool visible);
    bool GetVisibility() const;
    void AssignShadingMode(int32_t mode) { mShadingMode = mode; }
    int32_t GetShadingMode() const { return mShadingMode; }
    void SetCullingType(int32_t type) { mCullingType = type; }
    int32_t GetCullingType() const { return mCullingType; }
    void SetLegacyModel(bool legacy) { mLegacyModel = legacy; }
    bool IsLegacyModel() const { return mLegacyModel; }

    // --- character links and pending child names ---
    int32_t AddCharacterLink(FbxCharacter* character, int32_t linkType, int32_t nodeId, int32_t subId);
    int32_t RemoveCharacterLink(FbxCharacter* character, int32_t linkType, int32_t nodeId, int32_t subId);
    int32_t FindCharacterLink(FbxCharacter* character, int32_t linkType, int32_t nodeId, int32_t subId) const;
    int32_t GetCharacterLinkCount() const { return mCharacterLinks.GetCount(); }
    bool GetCharacterLink(int32_t index, FbxCharacter** character, int32_t* linkType, int32_t* nodeId,
                          int32_t* subId) const;
    void AddPendingChildName(const char* name);
    // Null for an index outside 0 to count-1.
    const char* GetPendingChildName(int32_t index) const;
    int32_t GetPendingChildNameCount() const { return mPendingChildNames.GetCount(); }

    // --- pivot sets (set 0 or 1; other sets are refused: setters do nothing, getters answer defaults) ---
    void SetPivotState(int set, int32_t state);
    void GetPivotState(int set, int32_t& state) const;
    static void SetPivotStateInSubtree(FbxNode* node, int set, int32_t state);
    void AssignPivotRotationOrder(int set, int32_t order);
    void PivotRotationOrder(int set, int32_t& order) const;
    void SetRotationSpaceForLimitOnly(int set, bool flag);
    bool GetRotationSpaceForLimitOnly(int set) const;
    void SetQuaternionInterpolation(int set, int32_t mode);
    int32_t GetQuaternionInterpolation(int set) const;
    void AssignPivotRotationOffset(int set, const FbxVec4d& v);
    const FbxVec4d& PivotRotationOffset(int set) const;
    void AssignPivotRotationPivot(int set, const FbxVec4d& v);
    const FbxVec4d& PivotRotationPivot(int set) const;
    void SetPreRotation(int set, const FbxVec4d& v);
    const FbxVec4d& PivotPreRotation(int set) const;
    void AssignPivotPostRotation(int set, const FbxVec4d& v);
    const FbxVec4d& PivotPostRotation(int set) const;
    void AssignPivotScalingOffset(int set, const FbxVec4d& v);
    const FbxVec4d& PivotScalingOffset(int set) const;
    void AssignPivotScalingPivot(int set, const FbxVec4d& v);
    const FbxVec4d& PivotScalingPivot(int set) const;
    void SetGeometricTranslation(int set, const FbxVec4d& v);
    FbxVec4d GetGeometricTranslation(int set) const;
    void SetGeometricRotation(int set, const FbxVec4d& v);
    FbxVec4d GetGeometricRotation(int set) const;
    void SetGeometricScaling(int set, const FbxVec4d& v);
    FbxVec4d GetGeometricScaling(int set) const;

    void SetTransformInheritType(int32_t type);
    void GetTransformInheritType(int32_t& type) const;
    // ---- scene completions ----
    // Whether a skeleton node inheriting "Rrs" under a non-skeleton parent is relaxed to "RSrs" after reading
    // (FbxScene::RelaxSkeletonInheritance); off for a new node.
    void SetCorrectInheritType(bool correct) { mCorrectInheritType = correct; }
    bool GetCorrectInheritType() const { return mCorrectInheritType; }
    // ---- end scene completions ----
    void SetRotationActive(bool flag);
    void SetRotationActiveProperty(bool flag);
    bool GetRotationActive() const;
    void SetRotationStiffness(const FbxVec4d& v);
    FbxVec4d GetRotationStiffness() const;
    void SetMinDampRange(const FbxVec4d& v);
    FbxVec4d GetMinDampRange() const;
    void SetMaxDampRange(const FbxVec4d& v);
    FbxVec4d GetMaxDampRange() const;
    void SetMinDampStrength(const FbxVec4d& v);
    FbxVec4d GetMinDampStrength() const;
    void SetMaxDampStrength(const FbxVec4d& v);
    FbxVec4d GetMaxDampStrength() const;
    void SetPreferedAngle(const FbxVec4d& v);
    FbxVec4d GetPreferedAngle() const;

    // The transform record is made on the first access that may write it; until then reads answer the
    // defaults from one shared record, so that a node at its defaults holds none.
    FbxNodeTransformRecord& GetTransformRecord() { return WritableTransformRecord(); }
    const FbxNodeTransformRecord& GetTransformRecord() const;
    FbxTransformLimits& GetTranslationLimits() { return WritableTransformRecord().GetTranslationLimits(); }
    FbxTransformLimits& GetRotationLimits() { return WritableTransformRecord().GetRotationLimits(); }
    FbxTransformLimits& GetScalingLimits() { return WritableTransformRecord().GetScalingLimits(); }
    FbxNodePivotSets& GetPivotSets() { return mPivotSets; }
    const FbxNodePivotSets& GetPivotSets() const { return mPivotSets; }

    void LoadPivotsAndLimitsFromProperties();
    void StorePivotsAndLimitsInProperties();
    void LoadPivotSetIntoTransformRecord(int set);
    void ResetPivotSets() { mPivotSets.Reset(); }
    // Every node of the subtree (walked without recursion).
    static void ResetLimitsRecursive(FbxNode* node);

    // A clone whose look-at and up-vector targets and attributes are cloned too; children and materials
    // are not. Null when the node cannot be cloned.
    FbxNode* CloneWithTargetsAndAttributes() const;

    // --- properties (table order: see InitPropertyValues) ---
    FbxEnumMember QuaternionInterpolate;
    FbxDouble3Property RotationOffset;
    FbxDouble3Property RotationPivot;
    FbxDouble3Property ScalingOffset;
    FbxDouble3Property ScalingPivot;
    FbxBoolMember TranslationActive;
    FbxDouble3Property TranslationMin;
    FbxDouble3Property TranslationMax;
    FbxBoolMember TranslationMinX;
    FbxBoolMember TranslationMinY;
    FbxBoolMember TranslationMinZ;
    FbxBoolMember TranslationMaxX;
    FbxBoolMember TranslationMaxY;
    FbxBoolMember TranslationMaxZ;
    FbxEnumMember RotationOrder;
    FbxBoolMember RotationSpaceForLimitOnly;
    FbxDoubleMember RotationStiffnessX;
    FbxDoubleMember RotationStiffnessY;
    FbxDoubleMember RotationStiffnessZ;
    FbxDoubleMember AxisLen;
    FbxDouble3Property PreRotation;
    FbxDouble3Property PostRotation;
    FbxBoolMember RotationActive;
    FbxDouble3Property RotationMin;
    FbxDouble3Property RotationMax;
    FbxBoolMember RotationMinX;
    FbxBoolMember RotationMinY;
    FbxBoolMember RotationMinZ;
    FbxBoolMember RotationMaxX;
    FbxBoolMember RotationMaxY;
    FbxBoolMember RotationMaxZ;
    FbxEnumMember InheritType;
    FbxBoolMember ScalingActive;
    FbxDouble3Property ScalingMin;
    FbxDouble3Property ScalingMax;
    FbxBoolMember ScalingMinX;
    FbxBoolMember ScalingMinY;
    FbxBoolMember ScalingMinZ;
    FbxBoolMember ScalingMaxX;
    FbxBoolMember ScalingMaxY;
    FbxBoolMember ScalingMaxZ;
    FbxDouble3Property GeometricTranslation;
    FbxDouble3Property GeometricRotation;
    FbxDouble3Property GeometricScaling;
    FbxDoubleMember MinDampRangeX;
    FbxDoubleMember MinDampRangeY;
    FbxDoubleMember MinDampRangeZ;
    FbxDoubleMember MaxDampRangeX;
    FbxDoubleMember MaxDampRangeY;
    FbxDoubleMember MaxDampRangeZ;
    FbxDoubleMember MinDampStrengthX;
    FbxDoubleMember MinDampStrengthY;
    FbxDoubleMember MinDampStrengthZ;
    FbxDoubleMember MaxDampStrengthX;
    FbxDoubleMember MaxDampStrengthY;
    FbxDoubleMember MaxDampStrengthZ;
    FbxDoubleMember PreferedAngleX;
    FbxDoubleMember PreferedAngleY;
    FbxDoubleMember PreferedAngleZ;
    FbxReferenceMember LookAtProperty;
    FbxReferenceMember UpVectorProperty;
    FbxBoolMember Show;
    FbxBoolMember NegativePercentShapeSupport;
    // DefaultAttributeIndex: declared beside the kept answers, at the top.
    FbxBoolMember Freeze;
    FbxBoolMember LODBox;
    FbxDouble3Property LclTranslation;
    FbxDouble3Property LclRotation;
    FbxDouble3Property LclScaling;
    FbxDoubleMember Visibility;
    FbxBoolMember VisibilityInheritance;

    // ---- evaluation, bounding boxes, picking, animation span and pivot tools (FbxNodeEvaluate*.cpp) ----
    // Geometries a pivot bake has already converted (a geometry shared by several nodes is converted once).
    using ConvertedGeometrySet = std::vector<const FbxObject*>;
    // The scene's evaluator, or the manager's default evaluator when the node has no scene (or the scene none).
    FbxAnimEvaluator* GetAnimationEvaluator() const;
    static FbxAnimEvaluator* FindAnimationEvaluator(const FbxNode* node);
    // The evaluator's cached results for the node at the time (infinite: the static values). Without an evaluator
    // they answer a shared identity record.
    FbxAffineMatrix& EvaluateGlobalTransform(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite),
                                             int32_t pivotSet = 0, bool applyTarget = false, bool force = false);
    FbxAffineMatrix& EvaluateLocalTransform(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite),
                                            int32_t pivotSet = 0, bool applyTarget = false, bool force = false);
    FbxVec4d& EvaluateLocalTranslation(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite), int32_t pivotSet = 0,
                                       bool applyTarget = false, bool force = false);
    FbxVec4d& EvaluateLocalRotation(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite), int32_t pivotSet = 0,
                                    bool applyTarget = false, bool force = false);
    FbxVec4d& EvaluateLocalScaling(FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite), int32_t pivotSet = 0,
                                   bool applyTarget = false, bool force = false);
    // After a value write the cached results of the node and of every node below it go stale; then the base.
    bool PropertyNotify(int32_t type, const FbxObjectProperty& property) override;

    // The world box of the node's meshes at the time; false (min, max at +-DBL_MAX, centre zero) without one.
    bool EvaluateGlobalBoundingBox(FbxVec4d& min, FbxVec4d& max, FbxVec4d& centre,
                                   FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite));
    // The nearest hit of the ray on the node's triangle meshes (point with w 1); false on a miss.
    bool IntersectRay(FbxVec4d& point, const FbxVec4d& origin, const FbxVec4d& direction, bool cullBackFaces = false,
                      FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite));
    // Moller-Trumbore on x, y, z; the distance along the direction in t.
    static bool IntersectRayTriangle(double& t, const FbxVec4d& origin, const FbxVec4d& direction, const FbxVec4d& a,
                                     const FbxVec4d& b, const FbxVec4d& c, bool cullBackFaces);
    // 0 nothing deformed, 1 skinned, 2 shapes, 3 both; the deformed points' box in min and max.
    static int32_t ComputeDeformedBoundingBox(FbxVec4d& min, FbxVec4d& max, FbxTickTime time, FbxNode* node,
                                              FbxMesh* mesh);
    static void TransformControlPointsToWorld(FbxVec4d* points, int32_t count, FbxNode* node, FbxMesh* mesh,
                                              FbxTickTime time);
    // The node's and its geometric transform of set 0 at the time.
    FbxAffineMatrix ComputeWorldGeometryMatrix(FbxTickTime time);

    // The key range of the subtree's curve nodes in the stack's layer (the scene's first stack for null).
    bool GetAnimationInterval(FbxTickTimeSpan& span, FbxAnimStack* stack = nullptr, int32_t layerIndex = 0);
    bool WidenIntervalByAnimation(FbxTickTimeSpan& span, FbxAnimLayer* layer);

    // Pivot tools; each works on the node's whole subtree.
    // Every node of the subtree, parents before children, without recursion.
    static std::vector<FbxNode*> CollectSubtree(FbxNode* root);
    void ResetPivotSet(int32_t set);
    void CenterRotationPivotsInSubtree(const FbxVec4d& parentOffset);
    void BakePivotAnimation(FbxAnimStack* stack, int32_t targetSet, double frameRate, bool keyReduce);
    void BakePivotAnimationInSubtree(FbxAnimStack* stack, int32_t targetSet, double frameRate, bool keyReduce,
                                     ConvertedGeometrySet& converted);
    void BakeNodePivotAnimation(FbxAnimStack* stack, int32_t targetSet, double frameRate, bool keyReduce,
                                ConvertedGeometrySet& converted);
    void ResetPivotsAndBakeAnimation(double frameRate, bool keyReduce, bool keepPivot, bool resetLimits);
    // ---- end of evaluation block ----

private:
    // The evaluator last found, valid while the kernel's change count is the one it was found at.
    mutable uint64_t mEvaluatorGeneration = 0;
    mutable FbxAnimEvaluator* mEvaluatorFound = nullptr;
    // The node's entry in an evaluation cache, valid while that cache's reset count is the one it was found at.
    mutable const void* mRecordState = nullptr;
    mutable void* mRecordFound = nullptr;
    mutable uint64_t mRecordResets = 0;
    // Counts the handings-out of the writable transform record: a result computed from the record holds while
    // the count and the record's address stay.
    uint64_t mTransformRecordWrites = 0;

public:
    uint64_t GetTransformRecordWrites() const { return mTransformRecordWrites; }
    // The entry kept for the cache (see FbxEvaluationCache::NodeEntry); null when none is kept.
    void* KeptEvaluationRecord(const void* state, uint64_t resets) const
    {
        return (mRecordState == state && mRecordResets == resets) ? mRecordFound : nullptr;
    }
    void KeepEvaluationRecord(const void* state, uint64_t resets, void* record) const
    {
        mRecordState = state;
        mRecordResets = resets;
        mRecordFound = record;
    }

protected:
    FbxNode(FbxManager* manager, const char* name);
    friend class FbxObject;

private:
    int32_t DirectChildCount() const;
    FbxNode* ChildAt(int32_t index) const;
    int32_t CountChildren(bool recursive) const;
    // The default attribute index and attribute, through the cache.
    FbxNodeAttribute* DefaultAttribute(int32_t* index) const;
    // The same once the get notification has been sent and agreed to.
    FbxNodeAttribute* ReadDefaultAttribute(int32_t* index) const;
    // What the accessors answer from a kept child list or attribute (ChildAt and DefaultAttribute otherwise).
    FbxNode* KeptChildOrRead(int32_t index) const;
    FbxNodeAttribute* KeptAttributeOrRead() const;
    FbxNodeTransformRecord& WritableTransformRecord();

    // The vector setter rule for one slot; mirror selects the transform-record copy of set 0.
    void StorePivotVector(int set, int slot, const FbxVec4d& v, bool mirror);
    void StorePivotScalar(int set, bool rotationOrder, int32_t value);
    void MirrorSlotIntoRecord(int slot, const FbxVec4d& v);
    void ClearPendingChildNames();

    int32_t mCullingType = 0;
    bool mLegacyModel = false;
    FbxNodeTransformRecord* mTransformRecord = nullptr; // null: at its defaults
    FbxNodePivotSets mPivotSets;
    FbxDynArray<FbxText*> mPendingChildNames;
    FbxVec4d mPostTargetRotation;
    FbxVec4d mUpTargetRotation;
    int32_t mShadingMode = 3;
    FbxDynArray<FbxCharacterBackReference> mCharacterLinks;
    // ---- scene completions ----
    bool mCorrectInheritType = false;
    // ---- end scene completions ----
};

// The walks' accessors: a kept answer inline, the kernel otherwise.

inline int32_t FbxNode::GetChildCount(bool recursive) const
{
    const ReadCache& cache = mReadCache;
    if (!recursive && cache.generation == FbxKernelGeneration::Current() && (cache.valid & KeptCount) != 0) {
        return cache.childCount;
    }
    return CountChildren(recursive);
}

inline FbxNode* FbxNode::KeptChildOrRead(int32_t index) const
{
    const ReadCache& cache = mReadCache;
    if (cache.generation == FbxKernelGeneration::Current() && (cache.valid & KeptChildren) != 0 && index >= 0
        && index < cache.keptChildren) {
        FbxNode* child = cache.children[index];
        // A walk asks the child next: start loading what it will read.
        if (child != nullptr) {
            Platform::Prefetch(&child->mReadCache);
            Platform::Prefetch(&child->mInlineChildren);
        }
        return child;
    }
    return ChildAt(index);
}

inline FbxNode* FbxNode::GetChild(int32_t index) { return KeptChildOrRead(index); }

inline const FbxNode* FbxNode::GetChild(int32_t index) const { return KeptChildOrRead(index); }

inline FbxNodeAttribute* FbxNode::KeptAttributeOrRead() const
{
    const ReadCache& cache = mReadCache;
    const uint64_t now = FbxKernelGeneration::Current();
    // A kept handle is a valid one; the notification goes to the owner on every read, as a property read sends it.
    if (cache.generation == now && (cache.valid & KeptAttribute) != 0
        && cache.attributeIndexTable == DefaultAttributeIndex.GetTable()
        && cache.attributeIndexSlot == DefaultAttributeIndex.GetIndex()) {
        if (!cache.ownerNotifies) return cache.attribute;
        if (!DefaultAttributeIndex.NotifyGetTo(mKeptOwner)) return nullptr;
        if (FbxKernelGeneration::Current() == now) return cache.attribute;
        int32_t index = -1;
        return ReadDefaultAttribute(&index);
    }
    int32_t index = -1;
    return DefaultAttribute(&index);
}

inline FbxNodeAttribute* FbxNode::GetNodeAttribute() { return KeptAttributeOrRead(); }

inline const FbxNodeAttribute* FbxNode::GetNodeAttribute() const { return KeptAttributeOrRead(); }

} // namespace Tessarine::fbx
