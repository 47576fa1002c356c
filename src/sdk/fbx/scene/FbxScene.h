#pragma once
// The scene: the document that holds one 3D scene. Everything a scene contains is a source object of its root
// property; a new scene holds its root node "RootNode" and its global settings "GlobalSettings".

#include <cstdint>
#include <map>
#include <string>

#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/core/FbxVector.h"
#include "sdk/fbx/scene/FbxDocument.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"

namespace Tessarine::fbx {

class FbxAnimCurve;

// A per-name object-to-index map that the file readers and writers keep in a scene. Records are shared by the
// scenes a Copy links, so each one counts its holders.
struct FbxSceneNamedObjectMap {
    FbxPointerMap map{20};
    int32_t refCount = 0;

    static void* operator new(size_t size) { return MemAllocate(size); }
    static void operator delete(void* block) { MemRelease(block); }
};

class FbxScene : public FbxDocument {
public:
    FBX_DECLARE_CLASS(FbxScene);

    FbxScene(FbxManager* manager, const char* name);
    ~FbxScene() override;

    // Scene-level data only: the document part, light and camera settings, the global settings' values and the
    // named maps (shared, not duplicated). Another class changes nothing.
    FbxObject& Copy(const FbxObject& other) override;
    // A new scene with this scene's data and a clone of every object it holds (dependents with their owners,
    // characters with the nodes they use); its root node is the clone of "RootNode". The clone type is not
    // consulted; a clone set given is filled and used. Null, with nothing left behind, when cloning fails.
    FbxObject* Clone(int32_t cloneType, FbxObject* container = nullptr, void* cloneSet = nullptr) const override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void Teardown(bool recursive) override;
    // The scene's clear: ResetToEmpty.
    bool Clear() override;

    // ---- members ----
    FbxNode* GetRootNode() const { return mRootNode; }
    // The first global settings object of the scene, or null.
    FbxGlobalSettings* GetGlobalSettings() const;
    // Owned by the scene from construction to teardown.
    FbxSceneLightSettings* GetLightSettings() const { return mLightSettings; }
    FbxSceneCameraSettings* GetCameraSettings() const { return mCameraSettings; }
    // Null until a classic evaluator is attached.
    FbxObject* GetAnimationEvaluator() const { return mEvaluator; }
    void AttachEvaluator(FbxObject* evaluator) { mEvaluator = evaluator; }
    // The cached stack, else the stack named by "ActiveAnimStackName" among two or more, else the first.
    FbxObject* GetCurrentAnimStack();
    // Stores the stack (or none) as the current stack; a change clears the scene evaluator's cache.
    void SelectAnimStack(FbxObject* stack);
    // The stored current stack, without looking for one.
    FbxObject* PeekCurrentAnimStack() const { return mCurrentStack; }

    // ---- world box of the shown nodes (FbxNodeEvaluate.cpp) ----
    // The box of the node sources whose "Show" is true (with flaggedOnly, whose user flag is set too); false when
    // none contributed (min, max at +-DBL_MAX, centre zero).
    bool ComputeBoundingBox(FbxVec4d& min, FbxVec4d& max, FbxVec4d& centre, bool flaggedOnly,
                            FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite));
    // The same box, but with no shown (and, with flaggedOnly, flagged) node at all the outputs stay as they were.
    bool MeasureShownNodes(FbxVec4d& min, FbxVec4d& max, FbxVec4d& centre, bool flaggedOnly,
                           FbxTickTime time = FbxTickTime(FbxTickTime::kInfinite));
    // ---- end of world box block ----

    // ---- named object maps ----
    FbxSceneNamedObjectMap* AddNamedObjectMap(const char* name);
    FbxSceneNamedObjectMap* FindNamedObjectMap(const char* name);
    int32_t GetNamedObjectMapCount() const { return mNamedMaps.GetCount(); }
    // Drops this scene's reference of every record and empties the table; records nobody holds any more are freed.
    void ReleaseNamedObjectMaps();

    // The attribute class of a node-attribute type code; codes outside 0 to 21 give "FbxNodeAttribute".
    static FbxClassHandle NodeAttributeClassOfType(int32_t type);

    // ---- read by the FBX readers ----
    // Below the node (not the node itself): a node read from an old model record (FbxNode::IsLegacyModel) with a
    // skeleton, "InheritType" 2 and a parent without a skeleton gets "InheritType" 1. Any depth is walked.
    static void FixLegacySkeletonInheritType(FbxNode* node);

    // Destroys the scene and every object reachable from it through source connections. Sub-scenes among them
    // are destroyed the same way; each object ends once, however the documents are connected.
    void DestroyWithContent();

    // ---- scene objects by class (FbxSceneServices.cpp) ----
    int32_t GetNodeCount() const;
    FbxObject* GetNode(int32_t index) const;
    // The first node whose name equals the text exactly.
    FbxObject* FindNodeByName(const char* name) const;
    bool AddNode(FbxObject* node);
    bool RemoveNode(FbxObject* node);
    int32_t GetGenericNodeCount() const;
    FbxObject* GetGenericNode(int32_t index) const;
    FbxObject* GetGenericNode(const char* name) const;
    int32_t GetPoseCount() const;
    FbxObject* GetPose(int32_t index) const;
    int32_t GetMaterialCount() const;
    FbxObject* GetMaterial(int32_t index) const;
    FbxObject* GetMaterial(const char* name) const;
    int32_t GetTextureCount() const;
    FbxObject* GetTexture(int32_t index) const;
    FbxObject* GetTexture(const char* name) const;
    int32_t GetGeometryCount() const;
    FbxObject* GetGeometry(int32_t index) const;
    int32_t GetVideoCount() const;
    FbxObject* GetVideo(int32_t index) const;
    int32_t GetCharacterCount() const;
    FbxObject* GetCharacter(int32_t index) const;
    int32_t GetAnimStackCount() const;
    FbxObject* GetAnimStack(int32_t index) const;

    // Clears the scene to its standard members: the root node and evaluator kept, every other source destroyed,
    // a fresh "GlobalSettings".
    void ResetToEmpty();
    // The scene and its sources in an order where each object follows the objects it receives connections from;
    // connections that keep an object out of that order are cut. Iterative: deep chains and loops end.
    bool CollectDependencyOrder(FbxDynArray<FbxObject*>& out);

    // ---- scene completions ----
    // Layer elements and node connections kept in step. Each walks the scene's geometries that have a node and
    // uses the first node. Indices outside the node's list (negative ones too) become -1.
    // Material elements: "Direct" ones take the node's materials, "Index" and "IndexToDirect" ones become
    // "IndexToDirect" with each index naming the node's material through the direct array.
    void BuildMaterialDirectArrays();
    // The same for elements in "Index" mode only.
    void RemapIndexedMaterialLayers();
    // Materials that refer to an asset ("ADSKAssetReferenceID" text) are replaced on every node using them by a
    // plain object of the same name holding only the reference, then destroyed; material elements of geometries
    // without a node are dropped.
    void ReplaceAssetReferencedMaterials();
    // Layer textures of the channel (14..30) become node connections: "Direct" elements turn "IndexToDirect",
    // every texture of the direct array is connected to the node, indices past the direct array become -1.
    void ConnectLayerTexturesToNode(FbxObject* geometry, int32_t channel, FbxObject* node);
    // Node textures become layer textures: indexed elements are remapped against the node's textures and turn
    // "IndexToDirect"; a "Direct" diffuse element (channel 14) takes the node's textures.
    void BuildTextureDirectArrays(FbxObject* geometry, int32_t channel, FbxObject* node);
    // Before writing: textures of geometries no node uses are dropped, the others' channels are connected to the
    // nodes. After reading: the nodes' textures go back into the channels.
    void PrepareLayerTexturesForWrite();
    // Pre-save clean-ups of the writers. PrepareGeometryForSave takes the material elements out of the layers of
    // every geometry no node uses, and brings those of the others in line with their nodes: an element bound to
    // one of the geometry's nodes reads that node's materials already; one held apart is bound to the first node,
    // whose material list then starts with the element's materials. ClearUnusedGeometryLayers takes the texture
    // elements of channels 14 to 17 out of the unused geometries' layers. An element taken out stays with its
    // geometry, which ends it.
    void PrepareGeometryForSave();
    void ClearUnusedGeometryLayers();
    void RestoreLayerTexturesAfterRead();
    // Each attribute shared by two or more nodes shows on all of them only when it shows on every one.
    void UnifySharedShowFlags();
    // Meshes whose layer 0 holds normals by polygon vertex get them generated again.
    void RebuildPolygonVertexNormals();
    // Nodes holding a NURBS curve lose their attribute.
    void DropNurbsCurveAttributes();
    // Nodes holding a NURBS surface get it converted in place into a NURBS by the geometry converter.
    void ReplaceNurbsSurfaceAttributes();
    // A skeleton child inheriting "Rrs" under a parent that is not a skeleton, whose correction switch is on,
    // inherits "RSrs" instead; the whole subtree of the node.
    void RelaxSkeletonInheritance(FbxObject* node);
    // Bakes "Rrs" inheritance (segment-scale compensation) into the local scaling and the scaling curves of the
    // node's subtree, children first; such nodes then inherit "RSrs". The units scale comes from the IO settings
    // (1 without them).
    void BakeSegmentScaleCompensation(FbxObject* node, const FbxObject* ioSettings);
    // ---- end scene completions ----

    // ---- time warps of the takes ----
    // Per take name, the time-warp curves by id in ascending id order (FBX 6 files keep time warps per take). The
    // scene does not own the curves.
    using TimeWarpSet = std::map<int32_t, FbxAnimCurve*>;
    // The take's set; null when the take has none.
    const TimeWarpSet* FindTimeWarpSet(const char* takeName) const;
    // The take's set, made (empty) when missing.
    TimeWarpSet& GetOrAddTimeWarpSet(const char* takeName);

private:
    void CreateSettings();
    // The scene's evaluator, of whatever class the manager allocates for the classic evaluator's row (a caller may
    // install a class of its own there), held by its base.
    FbxObject* CreateEvaluator();
    void ReleaseSettings();
    void DestroySourcesBounded();
    void DestroyUnsharedThumbnail();

    FbxNode* mRootNode = nullptr;
    FbxSceneLightSettings* mLightSettings = nullptr;
    FbxSceneCameraSettings* mCameraSettings = nullptr;
    FbxObject* mEvaluator = nullptr;
    FbxObject* mCurrentStack = nullptr;
    FbxSortedNameTable mNamedMaps{20};
    std::map<std::string, TimeWarpSet> mTimeWarpSets;
};

} // namespace Tessarine::fbx
