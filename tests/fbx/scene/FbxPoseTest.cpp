/*
 * Exercises FbxPose, a list of nodes with one matrix per entry, on a manager and scene built anew
 * for every test. PoseCase holds that setup and the helpers that make nodes, poses and skinned
 * meshes; PoseValidateCase adds a small skeleton, a skinned mesh and a bind pose that agrees with
 * its clusters. Tests fill poses through Add, then compare the entries with the objects connected
 * to the pose's Nodes property, because the two must stay in step. Later tests run bind pose
 * validation in its plain, listing and reporting forms. The last one lets the manager create a
 * missing bind pose and validates the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "support/FbxFailedReallocation.h"

using namespace Tessarine::fbx;

namespace {

// The translation sits in row 3, so PoseTranslation(4, 5, 6) has 5 at element (3, 1). The
// remaining elements stay as the default constructor leaves them, which the tests use as the
// identity.
FbxMatrix4x4 PoseTranslation(double x, double y, double z)
{
    FbxMatrix4x4 m;
    m.SetElement(3, 0, x);
    m.SetElement(3, 1, y);
    m.SetElement(3, 2, z);
    return m;
}

// Copies sixteen doubles as raw memory, so both matrix types must store their elements in the same
// order and without gaps. A change to either layout breaks the cluster matrices made here without
// a compile error.
FbxAffineMatrix PoseAffine(const FbxMatrix4x4& m)
{
    FbxAffineMatrix out;
    std::memcpy(out.GetData(), m.GetDataConst(), sizeof(double) * 16);
    return out;
}

// A null node turns into the text "<null>", so a stray null in a result list shows up as a
// readable mismatch instead of a crash.
std::vector<std::string> PoseNames(const FbxDynArray<FbxNode*>& nodes)
{
    std::vector<std::string> names;
    for (const FbxNode* node : nodes) names.emplace_back(node ? node->GetName() : "<null>");
    return names;
}

// Reads the names from the connections of Nodes, not from the pose's entries. Comparing the two
// views shows whether an entry and its connection have drifted apart.
std::vector<std::string> PoseNodeSources(const FbxPose& pose)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < pose.Nodes.GetSrcObjectCount(); ++i)
        names.emplace_back(pose.Nodes.GetSrcObject(i)->GetName());
    return names;
}

class PoseCase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The allocator is installed only if no other code has registered one. This happens before
        // the manager is created, so the Pose class can be instantiated during the manager's whole
        // life.
        if (FbxRegisteredClassAllocator(FbxClassRow::Pose) == nullptr) {
            FbxSetRegisteredClassAllocator(FbxClassRow::Pose, &FbxObject::AllocateObject<FbxPose>);
            installed = true;
        }
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        manager->Destroy();
        // Cleared after the manager is gone, and only if SetUp put it there; an allocator that was
        // registered beforehand stays in place for other tests.
        if (installed) FbxSetRegisteredClassAllocator(FbxClassRow::Pose, nullptr);
    }
    // Without a parent the node goes below the root of the scene that owns it, which is the
    // fixture's scene unless another is passed. The checks are EXPECT and not ASSERT because
    // ASSERT returns without a value and so cannot be used in a function that returns a node.
    FbxNode* Node(const char* name, FbxNode* parent = nullptr, FbxScene* in = nullptr)
    {
        FbxScene* owner = in ? in : scene;
        FbxNode* node = FbxNode::CreateIn(owner, name);
        EXPECT_NE(node, nullptr);
        EXPECT_TRUE((parent ? parent : owner->GetRootNode())->AddChild(node));
        return node;
    }
    // The kind is set right after creation and before any entry exists. That matters to callers,
    // since Add treats bind poses and rest poses differently.
    FbxPose* Pose(const char* name, bool bind, FbxScene* in = nullptr)
    {
        FbxPose* pose = FbxPose::CreateIn(in ? in : scene, name);
        EXPECT_NE(pose, nullptr);
        if (pose) pose->SetPoseKind(bind);
        return pose;
    }
    // A mesh node skinned to the bones, each cluster's bind matrices set to the given mesh and bone matrices.
    FbxNode* SkinnedMesh(const char* name, FbxNode* parent, const FbxMatrix4x4& meshMatrix,
                         const std::vector<std::pair<FbxNode*, FbxMatrix4x4>>& bones)
    {
        FbxNode* node = Node(name, parent);
        // Validation and the manager's helpers reach the bones along this chain: node, mesh
        // attribute, skin, clusters, link.
        FbxMesh* mesh = FbxMesh::CreateIn(scene, (std::string(name) + "Mesh").c_str());
        node->SetNodeAttribute(mesh);
        FbxSkin* skin = FbxSkin::CreateIn(scene, "Skin");
        mesh->AttachDeformer(skin);
        // Clusters are added in the order of the bone list, so GetCluster(0) is the first bone's
        // cluster. Tests that alter a single cluster by its index depend on this.
        for (const auto& [bone, matrix] : bones) {
            FbxCluster* cluster = FbxCluster::CreateIn(scene, "Cluster");
            cluster->SetLink(bone);
            cluster->StoreMeshBindMatrix(PoseAffine(meshMatrix));
            cluster->StoreLinkBindMatrix(PoseAffine(matrix));
            skin->AddCluster(cluster);
        }
        return node;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    // True only when SetUp registered the allocator itself; TearDown reads it to decide whether to
    // clear it.
    bool installed = false;
};

TEST_F(PoseCase, AddKeepsOneEntryPerNodeAndAnswersOutOfRangeNeutrally)
{
    FbxNode* a = Node("A");
    FbxNode* b = Node("B");
    FbxPose* pose = Pose("Rest", false);
    EXPECT_STREQ(pose->GetTypeName(), "RestPose");
    // Add returns the entry's index, and -1 when nothing was stored. A null node is refused, so
    // the first real node still gets index 0.
    EXPECT_EQ(pose->Add(nullptr, FbxMatrix4x4()), -1);
    EXPECT_EQ(pose->Add(a, PoseTranslation(1, 2, 3), true), 0);
    // The local flag is left out, and entry 1 reads back below as not local.
    EXPECT_EQ(pose->Add(b, PoseTranslation(4, 5, 6)), 1);
    // The same node again: its index, the second local flag ignored; a matrix within 1e-6 is the same matrix.
    EXPECT_EQ(pose->Add(a, PoseTranslation(1, 2, 3 + 1e-7), false), 0);
    EXPECT_EQ(pose->GetCount(), 2);
    EXPECT_TRUE(pose->IsLocalMatrix(0));
    EXPECT_FALSE(pose->IsLocalMatrix(1));
    EXPECT_EQ(pose->GetMatrix(1).ElementAt(3, 1), 5.0);
    // Without allowMultiple a node held with another matrix is refused; with it the old entry stays.
    EXPECT_EQ(pose->Add(a, PoseTranslation(9, 9, 9), false, false), -1);
    EXPECT_EQ(pose->Add(a, PoseTranslation(9, 9, 9), false, true), 0);
    // The returned index 0 does not mean that the new matrix was taken: x is still 1, not 9.
    EXPECT_EQ(pose->GetMatrix(0).ElementAt(3, 0), 1.0);
    EXPECT_EQ(PoseNodeSources(*pose), (std::vector<std::string>{"A", "B"}));

    // With two entries the valid indices are 0 and 1, so -1 and 2 lie just outside on either side.
    // The getters answer with the identity, false, null and an empty name.
    for (int32_t index : {-1, 2}) {
        EXPECT_EQ(pose->GetMatrix(index), FbxMatrix4x4()) << index;
        EXPECT_FALSE(pose->IsLocalMatrix(index));
        EXPECT_EQ(pose->GetNode(index), nullptr);
        EXPECT_EQ(pose->GetEntry(index), nullptr);
        EXPECT_STREQ(pose->GetNodeName(index).GetCurrentName(), "");
    }
    EXPECT_EQ(pose->Find(b), 1);
    EXPECT_EQ(pose->Find(nullptr), -1);
    // The type name follows the kind, so the same object now reports BindPose; its entries need
    // not be added again.
    pose->SetPoseKind(true);
    EXPECT_STREQ(pose->GetTypeName(), "BindPose");
    EXPECT_TRUE(pose->IsBindPose());
}

TEST_F(PoseCase, AnEntryStaysOnlyWhileItsNodeIsConnected)
{
    // Each reallocation of adding and removing entries and of destroying the nodes fails in turn. A node's
    // destruction must take it out of every pose that holds it: an entry left behind would outlive its node, and
    // the next removal would reconnect a destroyed node.
    constexpr int kNodes = 24;
    // Runs outside the scope of the reallocation helper, so the nodes and the pose are created
    // without failures and do not shift the count.
    const auto make = [this](std::vector<FbxNode*>& nodes) {
        nodes.clear();
        for (int i = 0; i < kNodes; ++i) nodes.push_back(Node(("N" + std::to_string(i)).c_str()));
        return Pose("Rest", false);
    };
    // The results of Add are ignored on purpose: when a reallocation fails, an entry may be
    // refused. What counts is that the entries that did get in are connected. Remove(0) also sends
    // the remaining nodes through the reconnecting path.
    const auto fill = [](FbxPose* pose, const std::vector<FbxNode*>& nodes) {
        for (size_t i = 0; i < nodes.size(); ++i) pose->Add(nodes[i], PoseTranslation(double(i), 0, 0), true);
        pose->Remove(0);
    };
    const auto destroy = [](const std::vector<FbxNode*>& nodes) {
        for (FbxNode* node : nodes) node->Destroy();
    };
    std::vector<FbxNode*> nodes;
    int64_t made = 0;
    {
        FbxPose* pose = make(nodes);
        // The first pass counts how many reallocations the sequence makes. The second pass repeats
        // the same steps once for every n from 1 to that number, so both must call fill and
        // destroy in the same order.
        TessTest::FbxFailedReallocation counting(0);
        fill(pose, nodes);
        destroy(nodes);
        made = counting.Made();
    }
    ASSERT_GT(made, 0);
    for (int64_t n = 1; n <= made; ++n) {
        FbxPose* pose = make(nodes);
        {
            TessTest::FbxFailedReallocation failing(n);
            fill(pose, nodes);
            // Runs over the entries actually held, which can be fewer than the 23 that remain
            // after an undisturbed fill.
            for (int32_t i = 0; i < pose->GetCount(); ++i)
                EXPECT_TRUE(pose->Nodes.IsConnectedSrcObject(pose->GetNode(i)))
                        << "reallocation " << n << ", entry " << i;
            destroy(nodes);
        }
        // Read after the helper has left its scope, so the failure being provoked cannot touch the
        // check itself.
        EXPECT_EQ(pose->GetCount(), 0) << "reallocation " << n;
        pose->Destroy();
    }
}

TEST_F(PoseCase, BindPosesAgreeAcrossTheManagersScenes)
{
    FbxScene* other = FbxScene::Create(manager, "Other");
    FbxNode* bone = Node("Bone");
    // The pose lives in the other scene but holds a node of the fixture's scene. This is the bind
    // pose that the later ones are measured against.
    FbxPose* first = Pose("First", true, other);
    ASSERT_EQ(first->Add(bone, PoseTranslation(1, 0, 0)), 0);

    FbxPose* bind = Pose("Bind", true);
    FbxPose* rest = Pose("Rest", false);
    // Matrices count as equal within 1e-6. The offset 2e-6 is therefore a different matrix, while
    // 5e-7, used further down, is the same one.
    const FbxMatrix4x4 moved = PoseTranslation(1, 0, 2e-6);
    // Refused although this pose is still empty: the conflict is with First, which holds the bone
    // at another matrix in another scene.
    EXPECT_EQ(bind->Add(bone, moved, false, false), -1);
    EXPECT_EQ(bind->GetCount(), 0);
    EXPECT_EQ(bind->Add(bone, PoseTranslation(1, 0, 5e-7), false, false), 0);
    // A rest pose is not held to the matrices of bind poses, so the same matrix that Bind refused
    // is accepted.
    EXPECT_EQ(rest->Add(bone, moved, false, false), 0);
    // With allowMultiple the comparison with other bind poses is waived too, and the differing
    // matrix is stored.
    FbxPose* multiple = Pose("Multiple", true);
    EXPECT_EQ(multiple->Add(bone, moved, false, true), 0);
}

TEST_F(PoseCase, RemoveReconnectsTheRemainingNodesInOrder)
{
    FbxPose* pose = Pose("Rest", false);
    FbxNode* nodes[] = {Node("A"), Node("B"), Node("C")};
    for (FbxNode* node : nodes) pose->Add(node, FbxMatrix4x4());
    // Three entries give the valid indices 0 to 2, so 3 and -1 are just outside; both calls must
    // leave the pose as it is.
    pose->Remove(3);
    pose->Remove(-1);
    EXPECT_EQ(pose->GetCount(), 3);
    pose->Remove(0);
    EXPECT_EQ(pose->GetCount(), 2);
    // The later entries move down by one, so indices obtained before a Remove no longer fit.
    EXPECT_EQ(pose->GetNode(0), nodes[1]);
    EXPECT_EQ(pose->GetNode(1), nodes[2]);
    EXPECT_EQ(PoseNodeSources(*pose), (std::vector<std::string>{"B", "C"}));
}

TEST_F(PoseCase, CopyTakesKindAndMissingEntriesAndRelinksFromNodes)
{
    FbxNode* a = Node("A");
    FbxNode* b = Node("B");
    FbxNode* c = Node("C");
    FbxPose* source = Pose("Source", true);
    source->Add(a, PoseTranslation(1, 0, 0), true);
    source->Add(b, PoseTranslation(2, 0, 0));

    // The target ends up as B, C, A. Its own entries keep places 0 and 1, and A, the one it
    // lacked, goes to place 2 together with its local flag.
    FbxPose* target = Pose("Target", false);
    target->Add(b, PoseTranslation(7, 0, 0));
    target->Add(c, PoseTranslation(3, 0, 0));
    target->Copy(*source);
    EXPECT_TRUE(target->IsBindPose());
    // B was held already and keeps its own matrix; A is appended. No entry is left without its node.
    ASSERT_EQ(target->GetCount(), 3);
    EXPECT_EQ(target->GetNode(0), b);
    EXPECT_EQ(target->GetNode(1), c);
    EXPECT_EQ(target->GetNode(2), a);
    EXPECT_EQ(target->GetMatrix(0).ElementAt(3, 0), 7.0);
    EXPECT_TRUE(target->IsLocalMatrix(2));

    // A clone's copy relinks its entries from its own "Nodes" at the next access.
    FbxPose* clone = FbxPose::Cast(source->Clone(0));
    ASSERT_NE(clone, nullptr);
    // The clone starts empty, so its entries follow the source's order, A then B, unlike those of
    // the target above.
    ASSERT_EQ(clone->GetCount(), 2);
    EXPECT_EQ(clone->GetNode(0), a);
    EXPECT_EQ(clone->GetNode(1), b);
    EXPECT_TRUE(clone->IsBindPose());
    // Copying from another class changes nothing.
    target->Copy(*a);
    EXPECT_EQ(target->GetCount(), 3);
}

TEST_F(PoseCase, LookupTablesOverScenesAndKinds)
{
    FbxScene* other = FbxScene::Create(manager, "Other");
    FbxNode* node = Node("N");
    FbxNode* absent = Node("Absent");
    FbxPose* bindHere = Pose("BindHere", true);
    FbxPose* restHere = Pose("RestHere", false);
    FbxPose* bindThere = Pose("BindThere", true, other);
    Node("Filler");
    // Absent takes index 0 here, which puts the searched node at index 1. The lookups must thus
    // return its real position and not just zero.
    restHere->Add(absent, FbxMatrix4x4());
    restHere->Add(node, FbxMatrix4x4());
    bindHere->Add(node, FbxMatrix4x4());
    bindThere->Add(node, FbxMatrix4x4());

    using Finder = bool (*)(FbxManager*, const FbxNode*, FbxDynArray<FbxPose*>&, FbxDynArray<int32_t>&);
    using SceneFinder = bool (*)(FbxScene*, const FbxNode*, FbxDynArray<FbxPose*>&, FbxDynArray<int32_t>&);
    // Poses and indices are parallel lists: managerIndices[i] is the node's entry in
    // managerPoses[i]. The scene variant is expected to find the poses of the fixture's scene
    // alone.
    struct Row {
        const char* name;
        Finder inManager;
        SceneFinder inScene;
        std::vector<FbxPose*> managerPoses;
        std::vector<int32_t> managerIndices;
        std::vector<FbxPose*> scenePoses;
    };
    // Results come scene by scene and, within a scene, in order of creation. For "any" that is
    // BindHere at 0, RestHere at 1, then BindThere at 0 from the other scene.
    const Row rows[] = {
            {"any",
             &FbxPose::FindPosesOfNode,
             &FbxPose::FindPosesOfNodeInScene,
             {bindHere, restHere, bindThere},
             {0, 1, 0},
             {bindHere, restHere}},
            {"bind",
             &FbxPose::FindBindPosesOfNode,
             &FbxPose::FindBindPosesOfNodeInScene,
             {bindHere, bindThere},
             {0, 0},
             {bindHere}},
            {"rest", &FbxPose::FindRestPosesOfNode, &FbxPose::FindRestPosesOfNodeInScene, {restHere}, {1}, {restHere}},
    };
    for (const Row& row : rows) {
        FbxDynArray<FbxPose*> poses;
        FbxDynArray<int32_t> indices;
        EXPECT_TRUE(row.inManager(manager, node, poses, indices)) << row.name;
        EXPECT_EQ(std::vector<FbxPose*>(poses.begin(), poses.end()), row.managerPoses) << row.name;
        EXPECT_EQ(std::vector<int32_t>(indices.begin(), indices.end()), row.managerIndices) << row.name;
        // The lists are appended to, never cleared.
        EXPECT_TRUE(row.inScene(scene, node, poses, indices)) << row.name;
        // The "any" row gives 3 poses from the manager and 2 from the scene, 5 together, with
        // RestHere last.
        EXPECT_EQ(poses.GetCount(), static_cast<int32_t>(row.managerPoses.size() + row.scenePoses.size()));
        EXPECT_EQ(poses[poses.GetCount() - 1], row.scenePoses.back()) << row.name;
        FbxDynArray<FbxPose*> none;
        FbxDynArray<int32_t> noIndices;
        // A null scene or a null node yields false and leaves the lists empty.
        EXPECT_FALSE(row.inScene(nullptr, node, none, noIndices));
        EXPECT_FALSE(row.inManager(manager, nullptr, none, noIndices));
        EXPECT_EQ(none.GetCount(), 0);
    }
    FbxDynArray<FbxPose*> poses;
    FbxDynArray<int32_t> indices;
    // The kind 3 matches none of the lookups, so the call reports false although the node is held
    // by poses of the scene.
    EXPECT_FALSE(FbxPose::FindPosesOfNodeByKind(3, scene, node, poses, indices));
    // Absent is held by a rest pose only, so looking for it among bind poses finds nothing.
    EXPECT_FALSE(FbxPose::FindBindPosesOfNode(manager, absent, poses, indices));
}

TEST_F(PoseCase, FindByNameComparesWithoutNameSpacePrefix)
{
    FbxNode* first = Node("ns::Hip");
    FbxNode* second = Node("Knee");
    // SetName changes the current name while the initial name stays Knee. This lets the checks
    // below tell the two compare modes apart.
    second->SetName("other::Shin");
    second->SetNameSpace("other");
    FbxPose* pose = Pose("Rest", false);
    pose->Add(first, FbxMatrix4x4());
    pose->Add(second, FbxMatrix4x4());

    EXPECT_EQ(pose->FindByName(FbxNameRecord("Hip"), FbxPose::eInitialNameCompare), 0);
    // The prefix is dropped on both sides: the query x::Hip and the stored ns::Hip both come down
    // to Hip and match.
    EXPECT_EQ(pose->FindByName(FbxNameRecord("x::Hip"), FbxPose::eCurrentNameCompare), 0);
    EXPECT_EQ(pose->FindByName(FbxNameRecord("Shin"), FbxPose::eInitialNameCompare), -1);
    EXPECT_EQ(pose->FindByName(FbxNameRecord("Shin"), FbxPose::eCurrentNameCompare), 1);
    // The modes are bits that can be combined, and one match is enough: Knee fits the initial name
    // but not the current one. With 0 no name is compared, so the next call finds nothing.
    EXPECT_EQ(pose->FindByName(FbxNameRecord("Knee"), FbxPose::eInitialNameCompare | FbxPose::eCurrentNameCompare), 1);
    EXPECT_EQ(pose->FindByName(FbxNameRecord("Hip"), 0), -1);

    const FbxNameRecord record = pose->GetNodeName(1);
    // The record keeps the prefix in the current name; it is ignored in comparisons but not
    // removed from the data.
    EXPECT_STREQ(record.GetInitialName(), "Knee");
    EXPECT_STREQ(record.GetCurrentName(), "other::Shin");
    EXPECT_STREQ(record.GetNameSpace(), "other");
}

TEST_F(PoseCase, DestroyedNodesLeaveEveryPoseThatHoldsThem)
{
    FbxNode* a = Node("A");
    FbxNode* b = Node("B");
    FbxPose* inScene = Pose("InScene", true);
    // Created on the manager and not in a scene, so taking a destroyed node out of its poses
    // cannot depend on walking a scene's pose list.
    FbxPose* loose = FbxPose::Create(manager, "Loose");
    for (FbxPose* pose : {inScene, loose}) {
        pose->Add(a, FbxMatrix4x4());
        // B gets a matrix of its own, x = 1, to show that it still belongs to B after the entry
        // has moved from index 1 to 0.
        pose->Add(b, PoseTranslation(1, 0, 0));
    }
    a->Destroy();
    for (FbxPose* pose : {inScene, loose}) {
        ASSERT_EQ(pose->GetCount(), 1);
        EXPECT_EQ(pose->GetNode(0), b);
        EXPECT_EQ(pose->GetMatrix(0).ElementAt(3, 0), 1.0);
        EXPECT_EQ(PoseNodeSources(*pose), (std::vector<std::string>{"B"}));
    }
}

// ---- bind-pose validity ----

class PoseValidateCase : public PoseCase {
protected:
    void SetUp() override
    {
        PoseCase::SetUp();
        // Root -> Group -> Hips -> Spine (all skeletons), the mesh node under the root; the bind pose holds Hips, Spine and the mesh.
        group = Node("Group");
        // The skeleton on Group matters when Group itself is the validation root: missing
        // ancestors are tolerated below a plain root, but not below this one.
        group->SetNodeAttribute(FbxSkeleton::CreateIn(scene, "GroupBone"));
        hips = Node("Hips", group);
        spine = Node("Spine", hips);
        hips->SetNodeAttribute(FbxSkeleton::CreateIn(scene, "HipsBone"));
        spine->SetNodeAttribute(FbxSkeleton::CreateIn(scene, "SpineBone"));
        meshMatrix = PoseTranslation(0, 1, 0);
        mesh = SkinnedMesh("Body", nullptr, meshMatrix,
                           {{hips, PoseTranslation(0, 2, 0)}, {spine, PoseTranslation(0, 3, 0)}});
        pose = Pose("Bind", true);
        // The entries repeat the matrices given to the clusters, so every mesh-to-bone relation
        // matches. Tests start from a valid pose and break one thing at a time.
        pose->Add(mesh, meshMatrix);
        pose->Add(hips, PoseTranslation(0, 2, 0));
        pose->Add(spine, PoseTranslation(0, 3, 0));
    }
    bool Verbose(FbxNode* root, double tolerance, FbxErrorState* status)
    {
        // The lists are emptied first, so a second call within one test shows only its own
        // findings.
        missingAncestors.Resize(0);
        missingLinks.Resize(0);
        missingLinkAncestors.Resize(0);
        mismatched.Resize(0);
        return pose->ValidateBindPoseVerbose(root, &missingAncestors, &missingLinks, &missingLinkAncestors, &mismatched,
                                             tolerance, status);
    }

    FbxNode* group = nullptr;
    FbxNode* hips = nullptr;
    FbxNode* spine = nullptr;
    FbxNode* mesh = nullptr;
    FbxPose* pose = nullptr;
    FbxMatrix4x4 meshMatrix;
    FbxDynArray<FbxNode*> missingAncestors;
    FbxDynArray<FbxNode*> missingLinks;
    FbxDynArray<FbxNode*> missingLinkAncestors;
    FbxDynArray<FbxNode*> mismatched;
};

TEST_F(PoseValidateCase, RefusesRestPosesAndNullRoots)
{
    FbxErrorState status;
    pose->SetPoseKind(false);
    // The entries are complete, so the kind alone causes this refusal. The null root below is told
    // apart by its own error code.
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), 1e-4, &status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::UnknownError);
    EXPECT_STREQ(status.GetMessage(), "Invalid bind pose object");
    pose->SetPoseKind(true);
    EXPECT_FALSE(pose->ValidateBindPose(nullptr, 1e-4, &status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidParameter);
}

TEST_F(PoseValidateCase, CompletePoseIsValidAndAToleratedTopLevelNodeIsNotListed)
{
    FbxErrorState status;
    // The status starts with an unrelated error, so the Success checked below proves that
    // validation resets it.
    status.SetCode(FbxErrorState::InvalidFile);
    // Group sits right below a root without geometry or skeleton: tolerated, neither listed nor reported.
    EXPECT_TRUE(Verbose(scene->GetRootNode(), 1e-4, &status));
    EXPECT_EQ(status.GetCode(), FbxErrorState::Success);
    EXPECT_EQ(missingAncestors.GetCount(), 0);
}

TEST_F(PoseValidateCase, AToleratedAncestorDoesNotHideAnEarlierProblem)
{
    // Spine alone: its parent Hips is missing; above it, Group and another top-level group are tolerated (both
    // with identity transforms) and must leave the verdict at "invalid".
    FbxPose* partial = Pose("Partial", true);
    partial->Add(spine, FbxMatrix4x4());
    // The inner call puts TopGroup below the scene root and the outer one puts Late below
    // TopGroup. TopGroup is not in the pose, which gives a tolerated ancestor after the real
    // problem.
    partial->Add(Node("Late", Node("TopGroup")), FbxMatrix4x4());
    FbxDynArray<FbxNode*> missing;
    FbxErrorState status;
    EXPECT_FALSE(
            partial->ValidateBindPoseVerbose(scene->GetRootNode(), &missing, nullptr, nullptr, nullptr, 1e-4, &status));
    EXPECT_EQ(PoseNames(missing), (std::vector<std::string>{"Hips"}));
    EXPECT_STREQ(status.GetMessage(), "Not all the parents are stored in this BindPose");
}

TEST_F(PoseValidateCase, ListsEveryProblemKindAndKeepsTheLastMessage)
{
    // Below Group (a skeleton) as the root nothing is tolerated; Glove and Other share the missing ancestor Arm.
    FbxNode* arm = Node("Arm", group);
    FbxNode* hand = Node("Hand", arm);
    FbxNode* finger = Node("Finger", hand);
    FbxNode* glove = SkinnedMesh("Glove", hand, meshMatrix, {{finger, PoseTranslation(5, 0, 0)}});
    FbxNode* other = Node("Other", arm);
    pose->Add(glove, meshMatrix);
    pose->Add(other, FbxMatrix4x4());
    // Spine leaves the pose: a missing link. Finger's parent Hand was already met as Glove's ancestor, so no link
    // ancestor is listed for it.
    pose->Remove(pose->Find(spine));
    FbxCluster* cluster = static_cast<FbxSkin*>(mesh->GetGeometry()->GetDeformer(0, FbxGeometry::eSkin))->GetCluster(0);
    // Moves the mesh in the cluster linked to Hips from y = 1 to 1.5. The pose says Hips is 2 - 1
    // = 1 above the mesh, the cluster now says 2 - 1.5 = 0.5, so the pair no longer matches.
    cluster->StoreMeshBindMatrix(PoseAffine(PoseTranslation(0, 1.5, 0)));

    FbxErrorState status;
    EXPECT_FALSE(Verbose(group, 1e-4, &status));
    // Ancestors are listed from the nearest upwards. Glove's walk meets Hand and Arm and ends at
    // Group, the root; Other's walk meets Arm again without listing it twice.
    EXPECT_EQ(PoseNames(missingAncestors), (std::vector<std::string>{"Hand", "Arm"}));
    EXPECT_EQ(PoseNames(missingLinks), (std::vector<std::string>{"Spine", "Finger"}));
    EXPECT_EQ(missingLinkAncestors.GetCount(), 0);
    // A mismatch is listed under the bone's node, not under the mesh whose matrix was changed.
    EXPECT_EQ(PoseNames(mismatched), (std::vector<std::string>{"Hips"}));
    EXPECT_STREQ(status.GetMessage(), "Not all the deformers are stored in this BindPose");

    // A link whose ancestors no earlier walk met: listed as a missing link ancestor.
    FbxNode* prop = Node("Prop", Node("PropGroup", group));
    FbxCluster* second = static_cast<FbxSkin*>(mesh->GetGeometry()->GetDeformer(0, FbxGeometry::eSkin))->GetCluster(1);
    // Spine is disconnected before Prop is linked, which leaves Prop as the single link of Body's
    // second cluster.
    second->RootProperty().DisconnectSrcObject(spine);
    second->SetLink(prop);
    EXPECT_FALSE(Verbose(group, 1e-4, &status));
    EXPECT_EQ(PoseNames(missingLinkAncestors), (std::vector<std::string>{"PropGroup"}));

    // Without lists the test stops at the first problem, with its message.
    EXPECT_FALSE(pose->ValidateBindPose(group, 1e-4, &status));
    // Body is the first entry and its clusters already disagree, yet the message is about parents:
    // the ancestors of the entries are tested before any cluster is.
    EXPECT_STREQ(status.GetMessage(), "Not all the parents are stored in this BindPose");
}

TEST_F(PoseValidateCase, ToleranceZeroDemandsIdenticalRelativeMatrices)
{
    FbxErrorState status;
    FbxCluster* cluster = static_cast<FbxSkin*>(mesh->GetGeometry()->GetDeformer(0, FbxGeometry::eSkin))->GetCluster(0);
    // The bone's offset from the mesh becomes 1 + 1e-9 instead of 1. A tolerance of 1e-6 accepts
    // that difference, a tolerance of zero does not.
    cluster->StoreLinkBindMatrix(PoseAffine(PoseTranslation(0, 2 + 1e-9, 0)));
    EXPECT_TRUE(pose->ValidateBindPose(scene->GetRootNode(), 1e-6, &status));
    EXPECT_FALSE(pose->ValidateBindPose(scene->GetRootNode(), 0.0, &status));
    EXPECT_STREQ(status.GetMessage(), "The relative matrices do not match");
}

TEST_F(PoseValidateCase, AncestorWalksEndOnLoopsOfParents)
{
    // Two nodes that are each other's parent, linked behind the hierarchy's own checks.
    FbxNode* a = FbxNode::CreateIn(scene, "LoopA");
    FbxNode* b = FbxNode::CreateIn(scene, "LoopB");
    // A node's parent is the object that has it as a source, so this line makes LoopB the parent
    // of LoopA and the next one closes the loop.
    ASSERT_TRUE(b->RootProperty().ConnectSrcObject(a));
    ASSERT_TRUE(a->RootProperty().ConnectSrcObject(b));
    ASSERT_EQ(a->GetParent(), b);
    ASSERT_EQ(b->GetParent(), a);
    pose->Add(a, FbxMatrix4x4());
    FbxErrorState status;
    EXPECT_FALSE(Verbose(scene->GetRootNode(), 1e-4, &status));
    // The walk from LoopA lists LoopB, comes back to LoopA and must stop there. The scene root is
    // never reached, so a walk that waited for it would not return.
    EXPECT_EQ(PoseNames(missingAncestors), (std::vector<std::string>{"LoopB"}));
}

TEST_F(PoseValidateCase, ReportFormPostsTheProblemNames)
{
    FbxUserNotification* report = FbxUserNotification::Create(manager, FbxText(), FbxText());
    ASSERT_NE(report, nullptr);
    // Hips is both the parent of Spine and the link of a cluster of Body, so this one removal must
    // appear under two different notification entries.
    pose->Remove(pose->Find(hips));
    EXPECT_FALSE(pose->ValidateBindPoseReport(group, report, 1e-4, nullptr));
    const auto details = [&](int32_t id) {
        std::vector<std::string> out;
        // An id without an entry gives an empty list, which then fails the comparison instead of
        // dereferencing null.
        const FbxNotificationEntry* entry = report->GetEntryById(id);
        for (int32_t i = 0; entry && i < entry->GetDetailCount(); ++i)
            out.emplace_back(entry->GetDetail(i)->GetChars());
        return out;
    };
    EXPECT_EQ(details(FbxUserNotification::eBindPoseNotAllAncestorsNodes), (std::vector<std::string>{"Hips"}));
    EXPECT_EQ(details(FbxUserNotification::eBindPoseNotAllDeformingNodes), (std::vector<std::string>{"Hips"}));
    // Logged, the two entries that received details make one line each.
    EXPECT_TRUE(report->Output());
    // The log text joins the lines without a separator, so the second [WARNING] directly follows
    // the name Hips.
    EXPECT_STREQ(report->GetLogText()->GetChars(),
                 "[WARNING] BindPose - Incomplete BindPose [nodes parents] - The following parent and/or ancestor "
                 "node(s) is/are not part of the BindPose definition. Hips"
                 "[WARNING] BindPose - Incomplete BindPose [link nodes] - The following Link node(s) is/are not part "
                 "of the BindPose definition. Hips");

    FbxErrorState status;
    pose->SetPoseKind(false);
    EXPECT_FALSE(pose->ValidateBindPoseReport(group, report, 1e-4, &status));
    // For a pose of the wrong kind the detail is the name of the pose itself, as there is no
    // offending node to name.
    EXPECT_EQ(details(FbxUserNotification::eBindPoseInvalidObject), (std::vector<std::string>{"Bind"}));
    pose->SetPoseKind(true);
    // A null root has no name to give as a detail. The sign that it was reported is that its entry
    // stops being withheld.
    EXPECT_TRUE(report->GetEntryById(FbxUserNotification::eBindPoseInvalidRoot)->IsWithheld());
    EXPECT_FALSE(pose->ValidateBindPoseReport(nullptr, report, 1e-4, &status));
    EXPECT_FALSE(report->GetEntryById(FbxUserNotification::eBindPoseInvalidRoot)->IsWithheld());
    // Without a report it is the plain test.
    EXPECT_FALSE(pose->ValidateBindPoseReport(group, nullptr, 1e-4, &status));
    EXPECT_STREQ(status.GetMessage(), "Not all the parents are stored in this BindPose");
}

// ---- the manager's helpers ----

TEST_F(PoseCase, ManagerCountsAndCreatesMissingBindPoses)
{
    FbxNode* hips = Node("Hips");
    FbxNode* spine = Node("Spine", hips);
    const FbxMatrix4x4 meshMatrix = PoseTranslation(0, 1, 0);
    FbxNode* body = SkinnedMesh("Body", nullptr, meshMatrix,
                                {{hips, PoseTranslation(0, 2, 0)}, {spine, PoseTranslation(0, 3, 0)}});
    // A mesh node placed away from the origin: its entry is its global transform G, its link's G x T^-1 x L.
    FbxNode* elbow = Node("Elbow");
    FbxNode* moved = SkinnedMesh("Moved", nullptr, meshMatrix, {{elbow, PoseTranslation(0, 2, 0)}});
    // Moves the node 5 up while its clusters still hold the mesh bind matrix at y = 1, so global
    // transform and bind matrix differ for this mesh.
    const double at[3] = {0, 5, 0};
    moved->LclTranslation.Set(at);
    // Present so that the counts below show that rest poses are left out.
    Pose("Rest", false);
    EXPECT_EQ(FbxManager::CountBindPoses(scene), 0);
    EXPECT_EQ(FbxManager::CountBindPoses(nullptr), 0);

    EXPECT_TRUE(manager->CreateMissingBindPoses(scene));
    ASSERT_EQ(FbxManager::CountBindPoses(scene), 1);
    FbxPose* made = nullptr;
    // The scene lists the rest pose as well, so the created pose is picked by its kind and not by
    // its position.
    for (int32_t p = 0; p < scene->GetPoseCount(); ++p) {
        FbxPose* pose = FbxPose::Cast(scene->GetPose(p));
        if (pose->IsBindPose()) made = pose;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "FbxSDKBindPose");
    // The mesh node's global transform is the identity: its entry takes the clusters' own bind matrices.
    ASSERT_EQ(made->GetCount(), 5);
    EXPECT_EQ(made->GetNode(0), body);
    EXPECT_EQ(made->GetNode(1), hips);
    EXPECT_EQ(made->GetNode(2), spine);
    EXPECT_EQ(made->GetNode(3), moved);
    EXPECT_EQ(made->GetNode(4), elbow);
    EXPECT_EQ(made->GetMatrix(0), meshMatrix);
    EXPECT_EQ(made->GetMatrix(2), PoseTranslation(0, 3, 0));
    EXPECT_EQ(made->GetMatrix(3), PoseTranslation(0, 5, 0));
    // With G at y = 5, T at 1 and L at 2 the link lands at 5 - 1 + 2 = 6. It keeps its distance of
    // 1 from the mesh, which is why the validation below succeeds.
    EXPECT_EQ(made->GetMatrix(4), PoseTranslation(0, 6, 0));
    EXPECT_TRUE(made->ValidateBindPose(scene->GetRootNode(), 1e-4));

    // A second run finds the meshes in a bind pose and adds nothing.
    EXPECT_TRUE(manager->CreateMissingBindPoses(scene));
    EXPECT_EQ(FbxManager::CountBindPoses(scene), 1);
    EXPECT_EQ(made->GetCount(), 5);
    EXPECT_FALSE(manager->CreateMissingBindPoses(nullptr));
}

} // namespace
