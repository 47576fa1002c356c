// The bind-pose validity test: a bind pose is complete when every ancestor of its nodes (below the root given) and
// every skin link of its meshes, with the link's ancestors, is stored, and consistent when each cluster's relative
// matrix (link bind matrix inverted, times mesh bind matrix) equals the one the pose implies.

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"

#include <cstring>

namespace Tessarine::fbx {

namespace {

// ValidateBindPoseReport compares the status message with this text to recognise the case, so both
// places must go on using the constant.
constexpr const char* kInvalidBindPose = "Invalid bind pose object";
constexpr const char* kMissingAncestor = "Not all the parents are stored in this BindPose";
constexpr const char* kMissingLink = "Not all the deformers are stored in this BindPose";
constexpr const char* kMissingLinkAncestor = "Not all the deformers parents are stored in this BindPose";
constexpr const char* kMismatch = "The relative matrices do not match";

// A null status is allowed and drops the message. All the messages share one error code, so only
// the text tells them apart.
void Report(FbxErrorState* status, const char* message)
{
    if (status != nullptr) status->SetError(FbxErrorState::UnknownError, "%s", message);
}

// Keeps the order of first discovery. The search is linear over the list, which holds only problem
// nodes.
void AppendUnique(FbxDynArray<FbxNode*>& list, FbxNode* node)
{
    if (list.Find(node) < 0) list.Add(node);
}

// Presence is read from the position and not from the value Find returns: entryIndex stores 0 for
// the first entry, which could not be told from a miss.
bool Contains(FbxPointerMap& map, const void* key)
{
    int32_t at = -1;
    map.Find(key, &at);
    return at >= 0;
}

// Copies the 16 doubles unchanged, so the caller must pass a matrix that really is affine; the
// point is to get at the affine Inverse.
FbxAffineMatrix AsAffine(const FbxMatrix4x4& matrix)
{
    FbxAffineMatrix out;
    std::memcpy(out.GetData(), matrix.GetDataConst(), sizeof(double) * 16);
    return out;
}

// The pose's scene root: the root node of the first scene of the manager that lists the pose.
const FbxNode* SceneRootOf(const FbxPose& pose, FbxNode* root)
{
    FbxManager* manager = pose.GetManager();
    // Without a manager there are no documents to search, so the parent of the given root becomes
    // the upper limit of the walks.
    if (manager == nullptr) return root->GetParent();
    for (int32_t d = 0; d < manager->DocumentCount(); ++d) {
        FbxObject* document = manager->DocumentAt(d);
        if (document == nullptr || !document->Is(FbxScene::StaticClassId())) continue;
        FbxScene* scene = static_cast<FbxScene*>(document);
        for (int32_t p = 0; p < scene->GetPoseCount(); ++p) {
            if (scene->GetPose(p) == &pose) return scene->GetRootNode();
        }
    }
    // With no scene listing the pose, the walks are bounded only by the given root, a visited node
    // or the top of the hierarchy.
    return nullptr;
}

} // namespace

// Passes no lists, so the test ends at the first problem and status describes that one.
bool FbxPose::ValidateBindPose(FbxNode* root, double tolerance, FbxErrorState* status) const
{
    return ValidateBindPoseCore(root, nullptr, nullptr, nullptr, nullptr, status, tolerance);
}

// Each list may be null on its own. A kind of problem with a list is collected and the test goes
// on; a kind without one ends the test at once.
bool FbxPose::ValidateBindPoseVerbose(FbxNode* root, FbxDynArray<FbxNode*>* missingAncestors,
                                      FbxDynArray<FbxNode*>* missingLinks, FbxDynArray<FbxNode*>* missingLinkAncestors,
                                      FbxDynArray<FbxNode*>* mismatchedLinks, double tolerance,
                                      FbxErrorState* status) const
{
    return ValidateBindPoseCore(root, missingAncestors, missingLinks, missingLinkAncestors, mismatchedLinks, status,
                                tolerance);
}

// Runs in two passes that share the visited map: first the ancestors of all entries, then the skin
// links of the entries' meshes with the links' ancestors and matrices. The first pass has to come
// first, because the second takes a visited link as one whose ancestors are already checked.
bool FbxPose::ValidateBindPoseCore(FbxNode* root, FbxDynArray<FbxNode*>* missingAncestors,
                                   FbxDynArray<FbxNode*>* missingLinks, FbxDynArray<FbxNode*>* missingLinkAncestors,
                                   FbxDynArray<FbxNode*>* mismatchedLinks, FbxErrorState* status,
                                   double tolerance) const
{
    // Cleared before the first check, so an error left from an earlier call is not taken for a
    // result of this one.
    if (status != nullptr) status->Clear();
    if (!IsBindPose()) {
        Report(status, kInvalidBindPose);
        return false;
    }
    if (root == nullptr) {
        if (status != nullptr) status->SetCode(FbxErrorState::InvalidParameter);
        return false;
    }
    RelinkIfStale();
    const FbxNode* sceneRoot = SceneRootOf(*this, root);

    // visited is used as a set, its value 1 meaning nothing; entryIndex gives the position of a
    // node's entry in mEntries.
    FbxPointerMap visited(20);
    FbxPointerMap entryIndex(20);
    bool valid = true;

    // Every ancestor of a visited node below the root is visited too (each visit is followed by the walk up from
    // it), so a walk stops at the first visited ancestor; that also ends a walk around a loop of parents.
    for (int32_t i = 0; i < mEntries.GetCount(); ++i) {
        const FbxNode* node = mEntries[i] != nullptr ? mEntries[i]->node : nullptr;
        // The first entry of a node wins. If entries 2 and 5 name the same link, its matrix is
        // taken from entry 2.
        if (node != nullptr && !Contains(entryIndex, node)) entryIndex.Add(node, i);
    }
    auto isEntryNode = [&entryIndex](const FbxNode* node) { return Contains(entryIndex, node); };
    const bool rootTolerates = root->GetGeometry() == nullptr && root->GetSkeleton() == nullptr;

    // Walks up from the node; false when the test must end at once (a problem and no list to collect it in).
    auto walkAncestors = [&](FbxNode* node, bool tolerate, const char* message, FbxDynArray<FbxNode*>* list) {
        // The given root and the scene root are excluded, so a pose need not store either of them.
        for (FbxNode* p = node->GetParent(); p != nullptr && p != root && p != sceneRoot; p = p->GetParent()) {
            if (Contains(visited, p)) break;
            if (!isEntryNode(p)) {
                // A top-level node below a root without geometry or skeleton is tolerated: neither listed nor
                // reported, and it does not change the running result either way.
                const bool tolerated = tolerate && p->GetParent() == root && rootTolerates;
                if (!tolerated) {
                    Report(status, message);
                    // Without a list nothing more could be told to the caller, so the walk and the
                    // whole test stop here.
                    if (list == nullptr) return false;
                    AppendUnique(*list, p);
                    valid = false;
                }
            }
            // Missing ancestors are marked too, so a parent shared by many nodes is judged once,
            // on the first walk that reaches it.
            visited.Add(p, 1);
        }
        return true;
    };

    // Entries' ancestors.
    for (int32_t i = 0; i < mEntries.GetCount(); ++i) {
        FbxNode* node = mEntries[i] != nullptr ? mEntries[i]->node : nullptr;
        // A node already marked, as an ancestor of an earlier entry or by a duplicate entry, has
        // had the part of the hierarchy above it covered.
        if (node == nullptr || Contains(visited, node)) continue;
        visited.Add(node, 1);
        if (!walkAncestors(node, true, kMissingAncestor, missingAncestors)) return false;
    }

    // Skin links of the entries' geometries.
    for (int32_t i = 0; i < mEntries.GetCount(); ++i) {
        FbxNode* node = mEntries[i] != nullptr ? mEntries[i]->node : nullptr;
        FbxGeometry* geometry = node != nullptr ? node->GetGeometry() : nullptr;
        if (geometry == nullptr) continue;
        // The bind matrix the pose stores for this mesh; every cluster of its skins is compared
        // against it.
        const FbxMatrix4x4 meshMatrix = mEntries[i]->matrix;
        const int32_t skinCount = geometry->GetDeformerCount(FbxGeometry::eSkin);
        for (int32_t s = 0; s < skinCount; ++s) {
            FbxDeformer* deformer = geometry->GetDeformer(s, FbxGeometry::eSkin);
            if (deformer == nullptr || !deformer->Is(FbxSkin::StaticClassId())) continue;
            FbxSkin* skin = static_cast<FbxSkin*>(deformer);
            for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
                FbxCluster* cluster = skin->GetCluster(c);
                FbxNode* link = cluster != nullptr ? cluster->GetLink() : nullptr;
                if (link == nullptr) continue;

                int32_t at = -1;
                // The returned index means something only when the position is not negative, so
                // linkStored guards its use below.
                const intptr_t linkIndex = entryIndex.Find(link, &at);
                const bool linkStored = at >= 0;
                if (!linkStored) {
                    Report(status, kMissingLink);
                    if (missingLinks == nullptr) return false;
                    AppendUnique(*missingLinks, link);
                    valid = false;
                }
                // Done for a link that is not stored as well, so its missing ancestors are found
                // in the same run.
                if (!Contains(visited, link)) {
                    visited.Add(link, 1);
                    if (!walkAncestors(link, false, kMissingLinkAncestor, missingLinkAncestors)) return false;
                }
                // Without an entry there is no stored link matrix to compare.
                if (!linkStored) continue;

                const FbxPoseEntry* linkEntry = mEntries[static_cast<int32_t>(linkIndex)];
                // Only the relation between link and mesh counts, not where the pose stands. With
                // translations along one axis, a cluster with mesh 10 and link 15 gives -5; a pose
                // storing mesh 100 and link 105 gives -5 too and matches.
                const FbxMatrix4x4 stored = FbxMatrix4x4(AsAffine(linkEntry->matrix).Inverse()).Multiply(meshMatrix);
                FbxAffineMatrix transform;
                FbxAffineMatrix transformLink;
                cluster->GetTransformMatrix(transform);
                cluster->GetTransformLinkMatrix(transformLink);
                const FbxMatrix4x4 relative(transformLink.Inverse().Multiply(transform));
                if (relative.Compare(stored, tolerance) != 0) {
                    Report(status, kMismatch);
                    if (mismatchedLinks == nullptr) return false;
                    // Added without a search, so a link that fails in two clusters is listed
                    // twice, unlike in the other three lists.
                    mismatchedLinks->Add(linkEntry->node);
                    valid = false;
                }
            }
        }
    }
    return valid;
}

// Passes all four lists, so one run gathers every problem and the report gets a detail for each
// listed node. Without a report it falls back to the plain test, which stops at the first problem.
bool FbxPose::ValidateBindPoseReport(FbxNode* root, FbxUserNotification* report, double tolerance,
                                     FbxErrorState* status) const
{
    if (report == nullptr) return ValidateBindPose(root, tolerance, status);
    FbxDynArray<FbxNode*> missingAncestors;
    FbxDynArray<FbxNode*> missingLinks;
    FbxDynArray<FbxNode*> missingLinkAncestors;
    FbxDynArray<FbxNode*> mismatchedLinks;
    const bool valid = ValidateBindPoseCore(root, &missingAncestors, &missingLinks, &missingLinkAncestors,
                                            &mismatchedLinks, status, tolerance);
    // A pose of the wrong kind or a null root ends the test before any list is filled, so these
    // two cases can only be read from the status.
    if (!valid && status != nullptr) {
        if (status->GetCode() == FbxErrorState::UnknownError
            && std::strcmp(status->GetMessage(), kInvalidBindPose) == 0)
            report->AddDetail(FbxUserNotification::eBindPoseInvalidObject, GetName());
        if (status->GetCode() == FbxErrorState::InvalidParameter)
            report->AddEmptyDetail(FbxUserNotification::eBindPoseInvalidRoot);
    }
    // The lists are empty when nothing was found, so the loops need no test of the result.
    for (FbxNode* node : missingAncestors)
        report->AddObjectDetail(FbxUserNotification::eBindPoseNotAllAncestorsNodes, node);
    for (FbxNode* node : missingLinks)
        report->AddObjectDetail(FbxUserNotification::eBindPoseNotAllDeformingNodes, node);
    for (FbxNode* node : missingLinkAncestors)
        report->AddObjectDetail(FbxUserNotification::eBindPoseNotAllAncestorsDefNodes, node);
    for (FbxNode* node : mismatchedLinks) report->AddObjectDetail(FbxUserNotification::eBindPoseRelativeMatrix, node);
    return valid;
}

} // namespace Tessarine::fbx
