#pragma once
// Bind and rest poses: for a set of scene nodes, one 4x4 matrix per node. A bind pose keeps the matrices the nodes
// had when a mesh was bound to its skeleton; a rest pose keeps any stored posture. The pose's nodes are also the
// sources of its "Nodes" property, in entry order, so that a clone can redirect them to cloned nodes.

#include "sdk/fbx/core/FbxClassCreation.h"
#include "sdk/fbx/core/FbxDynArray.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxObject.h"
#include "sdk/fbx/core/FbxPropertyMembers.h"

#include <cstdint>

namespace Tessarine::fbx {

class FbxErrorState;
class FbxManager;
class FbxNode;
class FbxScene;
class FbxUserNotification;

// One node of a pose: its matrix, whether that matrix is relative to the parent node, and the node (not owned).
struct FbxPoseEntry {
    FbxMatrix4x4 matrix;
    bool local = false;
    FbxNode* node = nullptr;
};

class FbxPose : public FbxObject {
public:
    using FbxReferenceMember = FbxTypedProperty<FbxObject*, kFbxReferenceType>;

    FBX_DECLARE_CLASS(FbxPose);
    // The object as a pose, or null.
    static FbxPose* Cast(FbxObject* object);
    static const FbxPose* Cast(const FbxObject* object);

    // Name comparisons of FindByName (bits).
    enum : int32_t { eInitialNameCompare = 1, eCurrentNameCompare = 2 };
    // Kind filters of FindPosesOfNodeByKind.
    enum : int32_t { eAnyPose = 0, eBindPoseOnly = 1, eRestPoseOnly = 2 };

    // --- virtual operations ---
    ~FbxPose() override;
    // Same class only: the object copy, the kind, and the other pose's entries for nodes this pose lacks. The
    // nodes are taken again from "Nodes" at the next access (a clone may have redirected them).
    FbxObject& Copy(const FbxObject& other) override;
    void ConstructProperties(const FbxObject* cloneSource) override;
    void InitPropertyValues(bool force) override;
    // Destroys the entries (the nodes are never owned), then the object teardown.
    void Teardown(bool recursive) override;
    // "RestPose" or "BindPose".
    const char* GetTypeName() const override;

    // --- kind ---
    void SetPoseKind(bool bindPose) { mKind = bindPose ? 'b' : 'r'; }
    bool IsBindPose() const { return mKind == 'b'; }
    bool IsRestPose() const { return mKind == 'r'; }
    int32_t GetCount() const { return mEntries.GetCount(); }

    // --- entries ---
    // The index of the node's entry: a new one (with a copy of the matrix), or the existing one whose matrix
    // and local flag stay as they were. -1 for a null node and, without allowMultiple, for a node this pose holds
    // with another matrix or (in a bind pose) that another bind pose of the manager's scenes holds with another
    // matrix (matrices compare within 1e-6 per element).
    int32_t Add(FbxNode* node, const FbxMatrix4x4& matrix, bool localMatrix = false, bool allowMultiple = true);
    // Removes one entry; later entries move down and "Nodes" is reconnected in the new order. Nothing for an
    // index outside 0..count-1.
    void Remove(int32_t index);
    // Null out of range.
    FbxNode* GetNode(int32_t index) const;
    // The shared identity matrix out of range.
    const FbxMatrix4x4& GetMatrix(int32_t index) const;
    // False out of range.
    bool IsLocalMatrix(int32_t index) const;
    // Null out of range.
    FbxPoseEntry* GetEntry(int32_t index);
    // The node's initial name, current name and name space; an empty record out of range or without a node.
    FbxNameRecord GetNodeName(int32_t index) const;
    // The first entry of the node, or -1.
    int32_t Find(const FbxNode* node) const;
    // The first entry whose node's initial name (bit 0) or current name (bit 1) equals the record's, both
    // compared without their name-space prefix; -1 if none or when no bit is set.
    int32_t FindByName(const FbxNameRecord& name, int32_t compareFlags) const;

    // index := the node's entry or -1. False only when the entry's matrix differs from the given one.
    bool LocateNode(const FbxNode* node, const FbxMatrix4x4& matrix, int32_t& index) const;
    // For a bind pose, every other bind pose of the manager's scenes must agree first (LocateNode); then this
    // pose's LocateNode.
    bool LocateNodeAcrossBindPoses(const FbxNode* node, const FbxMatrix4x4& matrix, int32_t& index) const;
    // Takes the entries' nodes again from the node sources of "Nodes", in order.
    void RelinkNodes() const;

    // --- look-ups of the poses that hold a node ---
    // Each appends every matching pose and the index of the node's first entry in it (the lists are not cleared)
    // and answers true when it appended one. Manager forms visit every scene among the manager's documents.
    static bool FindPosesOfNode(FbxManager* manager, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                FbxDynArray<int32_t>& indices);
    static bool FindPosesOfNodeInScene(FbxScene* scene, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                       FbxDynArray<int32_t>& indices);
    static bool FindBindPosesOfNode(FbxManager* manager, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                    FbxDynArray<int32_t>& indices);
    static bool FindBindPosesOfNodeInScene(FbxScene* scene, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                           FbxDynArray<int32_t>& indices);
    static bool FindRestPosesOfNode(FbxManager* manager, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                    FbxDynArray<int32_t>& indices);
    static bool FindRestPosesOfNodeInScene(FbxScene* scene, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                           FbxDynArray<int32_t>& indices);
    // kind: eAnyPose, eBindPoseOnly, eRestPoseOnly (others match nothing); false for a null scene or node.
    static bool FindPosesOfNodeByKind(int32_t kind, FbxScene* scene, const FbxNode* node, FbxDynArray<FbxPose*>& poses,
                                      FbxDynArray<int32_t>& indices);
    // Takes the node out of every pose of the manager's scenes that holds it (node teardown).
    static void RemoveNodeFromPoses(FbxNode* node);

    // --- bind-pose validity ---
    // True when the bind pose is complete (every ancestor of every entry below the root, every skin link and
    // every link's ancestor is stored) and each cluster's relative matrix matches the stored one within the
    // tolerance (0: bit-identical). The status (may be null) is cleared first and keeps the last problem.
    bool ValidateBindPose(FbxNode* root, double tolerance, FbxErrorState* status = nullptr) const;
    // The same, listing the problem nodes in the lists given (each may be null: the test then stops at the first
    // problem of that kind).
    bool ValidateBindPoseVerbose(FbxNode* root, FbxDynArray<FbxNode*>* missingAncestors,
                                 FbxDynArray<FbxNode*>* missingLinks, FbxDynArray<FbxNode*>* missingLinkAncestors,
                                 FbxDynArray<FbxNode*>* mismatchedLinks, double tolerance,
                                 FbxErrorState* status = nullptr) const;
    // The same, posting the problem nodes' names to the notification report's bind-pose entries (ids 0 to 5).
    bool ValidateBindPoseReport(FbxNode* root, FbxUserNotification* report, double tolerance,
                                FbxErrorState* status = nullptr) const;

    // The node references, in entry order.
    FbxReferenceMember Nodes;

protected:
    friend class FbxObject;
    FbxPose(FbxManager* manager, const char* name);

private:
    bool ValidateBindPoseCore(FbxNode* root, FbxDynArray<FbxNode*>* missingAncestors,
                              FbxDynArray<FbxNode*>* missingLinks, FbxDynArray<FbxNode*>* missingLinkAncestors,
                              FbxDynArray<FbxNode*>* mismatchedLinks, FbxErrorState* status, double tolerance) const;
    int32_t AppendEntry(FbxNode* node, const FbxMatrix4x4& matrix, bool local);
    void RelinkIfStale() const;
    void DestroyEntries();

    char mKind = 'r';
    mutable FbxDynArray<FbxPoseEntry*> mEntries;
    mutable bool mStaleLinks = false;
};

// Fills the pose class's creation routine into its row of a table of FbxRegisteredClassCount callbacks.
void FbxInstallPoseClassAllocators(FbxAllocateCallback* rows);

} // namespace Tessarine::fbx
