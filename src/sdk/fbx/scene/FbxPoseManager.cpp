// The manager's bind-pose helpers: counting a scene's bind poses, and making one for skinned meshes that no bind
// pose holds yet.

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

// Bind matrices read back from files differ by rounding: they compare with half a unit per element.
constexpr double kBindTolerance = 0.5;

// Checks the class before the cast, so null and objects that are not scenes both come back as null
// and the callers need one test.
FbxScene* AsScene(FbxObject* object)
{
    return (object != nullptr && object->Is(FbxScene::StaticClassId())) ? static_cast<FbxScene*>(object) : nullptr;
}

// The two lists are only there because the lookup needs them; its yes or no answer is all that is
// used.
bool InAnyBindPose(FbxManager* manager, const FbxNode* node)
{
    FbxDynArray<FbxPose*> poses;
    FbxDynArray<int32_t> indices;
    return FbxPose::FindBindPosesOfNode(manager, node, poses, indices);
}

bool IsIdentityMatrix(const FbxAffineMatrix& matrix) { return matrix.Compare(FbxAffineMatrix(), kBindTolerance) == 0; }

} // namespace

// Null or an object that is no scene counts as 0. The const_cast only satisfies AsScene; the scene
// is held as const and not changed.
int FbxManager::CountBindPoses(const FbxObject* scene)
{
    const FbxScene* owner = AsScene(const_cast<FbxObject*>(scene));
    if (owner == nullptr) return 0;
    int count = 0;
    for (int32_t p = 0; p < owner->GetPoseCount(); ++p) {
        const FbxPose* pose = FbxPose::Cast(owner->GetPose(p));
        if (pose != nullptr && pose->IsBindPose()) ++count;
    }
    return count;
}

// One pose serves all meshes handled in a call. It is created when the first mesh qualifies, so a
// scene where none does gains no pose and still gets true. False means the object is no scene or
// the pose could not be created.
bool FbxManager::CreateMissingBindPoses(FbxObject* sceneObject)
{
    FbxScene* scene = AsScene(sceneObject);
    if (scene == nullptr) return false;
    FbxPose* created = nullptr;
    for (int32_t n = 0; n < scene->GetNodeCount(); ++n) {
        FbxNode* node = FbxNode::Cast(scene->GetNode(n));
        FbxGeometry* geometry = node != nullptr ? node->GetGeometry() : nullptr;
        if (geometry == nullptr) continue;

        bool found = InAnyBindPose(this, node);
        // A node already in the pose being built, such as a mesh that was a link of an earlier
        // mesh, is still handled; otherwise the links of its own clusters would be left out.
        const bool own = created != nullptr && created->Find(node) >= 0;
        // A geometry shared by several nodes counts as held as soon as one of them is in a bind
        // pose.
        if (geometry->GetNodeCount() > 1) {
            for (int32_t u = 0; u < geometry->GetNodeCount() && !found; ++u) {
                const FbxNode* sharer = geometry->GetNode(u);
                if (sharer != nullptr && sharer != node) found = InAnyBindPose(this, sharer);
            }
        }
        if (geometry->GetDeformerCount(FbxGeometry::eSkin) < 1 || (found && !own)) continue;

        FbxDeformer* deformer = geometry->GetDeformer(0, FbxGeometry::eSkin);
        if (deformer == nullptr || !deformer->Is(FbxSkin::StaticClassId())) continue;
        FbxSkin* skin = static_cast<FbxSkin*>(deformer);
        const int32_t clusterCount = skin->GetClusterCount();
        // Both flags start true and a single cluster outside the tolerance clears them.
        bool linksIdentity = true;
        bool transformsEqual = true;
        FbxAffineMatrix firstTransform;
        for (int32_t c = 0; c < clusterCount; ++c) {
            const FbxCluster* cluster = skin->GetCluster(c);
            if (cluster == nullptr) continue;
            FbxAffineMatrix transform;
            FbxAffineMatrix link;
            cluster->GetTransformMatrix(transform);
            cluster->GetTransformLinkMatrix(link);
            if (!IsIdentityMatrix(link)) linksIdentity = false;
            if (c == 0) firstTransform = transform;
            else if (transform.Compare(firstTransform, kBindTolerance) != 0) transformsEqual = false;
        }
        // Link matrices that are all identity while the mesh matrices differ give no single bind
        // position for the mesh, so it is passed over.
        if (linksIdentity && !transformsEqual) continue;

        if (created == nullptr) {
            created = FbxPose::Create(this, "FbxSDKBindPose");
            if (created == nullptr) return false;
            created->SetPoseKind(true);
            scene->RootProperty().ConnectSrcObject(created);
        }

        const FbxAffineMatrix global = node->EvaluateGlobalTransform(FbxTickTime(0));
        // A node without a parent, or with a global matrix close to identity, takes the cluster
        // matrices as they are.
        const bool globalIdentity = node->GetParent() == nullptr || IsIdentityMatrix(global);
        for (int32_t c = 0; c < clusterCount; ++c) {
            FbxCluster* cluster = skin->GetCluster(c);
            FbxNode* link = cluster != nullptr ? cluster->GetLink() : nullptr;
            if (link == nullptr) continue;
            FbxAffineMatrix transform;
            FbxAffineMatrix linkMatrix;
            cluster->GetTransformMatrix(transform);
            cluster->GetTransformLinkMatrix(linkMatrix);
            const FbxAffineMatrix nodeMatrix = globalIdentity ? transform : global;
            // Moves the links along with the mesh so that their relative matrix is kept. With
            // translations along one axis, mesh 10, link 15 and global 100 give a link pose of 100
            // - 10 + 15 = 105; link to mesh is -5 before and after, which is what
            // ValidateBindPoseCore compares.
            const FbxAffineMatrix linkPose =
                    globalIdentity ? linkMatrix : global.Multiply(transform.Inverse()).Multiply(linkMatrix);
            if (c == 0) created->Add(node, FbxMatrix4x4(nodeMatrix), false, true);
            created->Add(link, FbxMatrix4x4(linkPose), false, true);
        }
    }
    return true;
}

} // namespace Tessarine::fbx
