/*
 * Builds small scenes with repeated names and checks which nodes FbxNameClashDetector picks out.
 * Collect walks down from a node, records what it meets in seen lists and compares names with
 * earlier ones and, if a target scene was given, with that scene's objects. A node is accepted
 * when its own name clashes or when a material, texture or video it uses does, as far as the flag
 * for that kind is on. The lists grow from walk to walk until Reset, so the order of nodes and the
 * reuse of a detector affect the results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FbxSceneFixtures.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxNodeCollector.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"

using namespace Tessarine::fbx;

namespace {

std::vector<std::string> DetectorNames(const FbxDynArray<FbxObject*>& list)
{
    std::vector<std::string> names;
    for (const FbxObject* object : list) names.emplace_back(object->GetName());
    return names;
}

class FbxClashDetectorScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = FbxScene::Create(manager, "walked");
        target = FbxScene::Create(manager, "target");
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(target, nullptr);
    }
    void TearDown() override { manager->Destroy(); }
    FbxNode* Add(FbxNode* parent, const char* name, FbxNodeAttribute* attribute = nullptr)
    {
        // A null parent places the node below the scene's root, where a walk from GetRootNode
        // finds it.
        return TessFbxFixtures::AddFixtureNode(scene, parent, name, attribute);
    }
    // A node with a mesh whose first layer has a material element and a diffuse texture element.
    FbxNode* AddMeshNode(const char* name, const std::vector<FbxObject*>& materials,
                         const std::vector<FbxObject*>& textures)
    {
        FbxMesh* mesh = FbxMesh::CreateIn(scene, name);
        FbxNode* node = Add(nullptr, name, mesh);
        if (node == nullptr) return nullptr;
        mesh->AddElementOfType(kFbxLayerMaterial);
        // Materials are attached to the node, textures to layer 0 of the mesh, so the detector has
        // to look in both places.
        for (FbxObject* material : materials) node->AttachMaterial(material);
        for (FbxObject* texture : textures) mesh->AddTextureToLayer(texture, 0, kFbxLayerTextureDiffuse);
        return node;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
    FbxScene* target = nullptr;
};

TEST_F(FbxClashDetectorScene, NodesRepeatedInTheTreeOrTakenInTheTarget)
{
    FbxNode* first = Add(nullptr, "Arm");
    FbxNode* leg = Add(nullptr, "Leg");
    FbxNode* second = Add(leg, "Arm");
    Add(leg, "Hand");

    FbxNameClashDetector alone;
    // The first Arm is met before the one below Leg, so it is recorded and the later one clashes
    // with it. Without a target only the later of two equal names is listed.
    const FbxDynArray<FbxNode*>& accepted = alone.Collect(scene->GetRootNode());
    ASSERT_EQ(accepted.GetCount(), 1);
    EXPECT_EQ(accepted[0], second);
    EXPECT_EQ(DetectorNames(alone.GetClashingNodes()), (std::vector<std::string>{"Arm"}));
    EXPECT_EQ(alone.GetClashingNodes()[0], second);
    // Four nodes were added; the fifth is the root, which is recorded as well.
    EXPECT_EQ(alone.GetSeenNodes().GetCount(), 5);
    // A second walk keeps what was seen: a node does not clash with itself.
    alone.Collect(leg);
    // The second Arm meets the first again and is listed once more, from 1 to 2. Leg and Hand find
    // only themselves and add nothing.
    EXPECT_EQ(alone.GetClashingNodes().GetCount(), 2);
    alone.Reset();
    EXPECT_EQ(alone.GetSeenNodes().GetCount(), 0);
    EXPECT_EQ(alone.GetAccepted().GetCount(), 0);

    // With a target scene holding an 'Arm' deep below its root, both are clashing.
    FbxNode* holder = TessFbxFixtures::AddFixtureNode(target, nullptr, "Holder", nullptr);
    TessFbxFixtures::AddFixtureNode(target, holder, "Arm", nullptr);
    FbxNameClashDetector withTarget(target);
    withTarget.Collect(scene->GetRootNode());
    // The first Arm now clashes too, since its name is taken in the target before the walk starts.
    ASSERT_EQ(withTarget.GetClashingNodes().GetCount(), 2);
    EXPECT_EQ(withTarget.GetClashingNodes()[0], first);
    EXPECT_EQ(withTarget.GetClashingNodes()[1], second);

    // Without the node check nothing clashes and a node visited twice is listed twice.
    FbxNameClashDetector unchecked;
    unchecked.SetCheckFlag(FbxNameClashDetector::eNodes, false);
    EXPECT_FALSE(unchecked.GetCheckFlag(FbxNameClashDetector::eNodes));
    unchecked.Collect(leg);
    unchecked.Collect(leg);
    // Two walks over Leg, Arm and Hand make 2 * 3 entries.
    EXPECT_EQ(unchecked.GetSeenNodes().GetCount(), 6);
    EXPECT_EQ(unchecked.GetAccepted().GetCount(), 0);
    // Flags outside 0..4 read false and write nothing.
    unchecked.SetCheckFlag(7, true);
    EXPECT_FALSE(unchecked.GetCheckFlag(7));
    EXPECT_FALSE(unchecked.GetCheckFlag(-1));
}

TEST_F(FbxClashDetectorScene, MaterialsTexturesAndVideos)
{
    FbxSurfaceMaterial* skin = FbxSurfaceMaterial::CreateIn(scene, "Skin");
    FbxSurfaceMaterial* twin = FbxSurfaceMaterial::CreateIn(scene, "Skin");
    FbxFileTexture* wood = FbxFileTexture::CreateIn(scene, "Wood");
    FbxFileTexture* bark = FbxFileTexture::CreateIn(scene, "Bark");
    FbxVideo* clipA = FbxVideo::CreateIn(scene, "clip");
    FbxVideo* clipB = FbxVideo::CreateIn(scene, "clip");
    ASSERT_TRUE(skin && twin && wood && bark && clipA && clipB);
    // A video is reached through its texture, by the link on the texture's root property.
    ASSERT_TRUE(wood->RootProperty().ConnectSrcObject(clipA));
    ASSERT_TRUE(bark->RootProperty().ConnectSrcObject(clipB));
    // skin and wood are the same objects on A and B, while twin and clipB are other objects with a
    // name already used. Only the latter may clash.
    FbxNode* a = AddMeshNode("A", {skin}, {wood});
    FbxNode* b = AddMeshNode("B", {skin, twin}, {wood});
    FbxNode* c = AddMeshNode("C", {}, {bark});
    ASSERT_TRUE(a && b && c);

    // Only names of nodes by default: the shared material and texture are recorded once each.
    FbxNameClashDetector nodesOnly;
    nodesOnly.Collect(scene->GetRootNode());
    EXPECT_EQ(nodesOnly.GetAccepted().GetCount(), 0);
    EXPECT_EQ(nodesOnly.GetSeenMaterials().GetCount(), 3);

    FbxNameClashDetector all;
    for (int32_t flag = 1; flag <= 3; ++flag) all.SetCheckFlag(flag, true);
    all.Collect(scene->GetRootNode());
    EXPECT_EQ(all.GetSeenMaterials().GetCount(), 2);
    ASSERT_EQ(all.GetClashingMaterials().GetCount(), 1);
    EXPECT_EQ(all.GetClashingMaterials()[0], twin);
    EXPECT_EQ(all.GetSeenTextures().GetCount(), 2);
    EXPECT_EQ(all.GetClashingTextures().GetCount(), 0);
    ASSERT_EQ(all.GetClashingVideos().GetCount(), 1);
    EXPECT_EQ(all.GetClashingVideos()[0], clipB);
    // A comes first, so what it uses is new. B is accepted for twin, and C for clipB, which hangs
    // on bark.
    ASSERT_EQ(all.GetAccepted().GetCount(), 2);
    EXPECT_EQ(all.GetAccepted()[0], b);
    EXPECT_EQ(all.GetAccepted()[1], c);

    // Taken in the target scene: its material of the same name makes the walked one clash.
    FbxSurfaceMaterial::CreateIn(target, "Bark");
    // Names are compared within one kind: the material Bark in the target does not touch the
    // texture Bark, while this texture makes the walked Wood clash.
    FbxFileTexture::CreateIn(target, "Wood");
    FbxNameClashDetector against(target);
    against.SetCheckFlag(FbxNameClashDetector::eTextures, true);
    against.Collect(scene->GetRootNode());
    EXPECT_EQ(DetectorNames(against.GetClashingTextures()), (std::vector<std::string>{"Wood"}));
    // wood is listed once as clashing, yet both nodes that use it, A and B, are accepted.
    EXPECT_EQ(against.GetAccepted().GetCount(), 2);

    // An element in Index mode is skipped; null elements too.
    FbxNameClashDetector elements;
    elements.SetCheckFlag(FbxNameClashDetector::eTextures, true);
    FbxTextureChannel* channel =
            static_cast<FbxMesh*>(c->GetNodeAttribute())->GetLayer(0)->GetTextures(kFbxLayerTextureDiffuse);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(elements.CheckTextureElement(nullptr));
    // The element still holds its texture; the mode alone makes the detector pass over it, so
    // nothing is recorded.
    channel->SetReferenceMode(FbxLayerChannel::eIndex);
    EXPECT_FALSE(elements.CheckTextureElement(channel));
    EXPECT_EQ(elements.GetSeenTextures().GetCount(), 0);
    channel->SetReferenceMode(FbxLayerChannel::eDirect);
    EXPECT_FALSE(elements.CheckTextureElement(channel));
    EXPECT_EQ(elements.GetSeenTextures().GetCount(), 1);
}

TEST_F(FbxClashDetectorScene, GenericNodeNames)
{
    FbxNameClashDetector detector;
    EXPECT_FALSE(detector.CheckGenericNodeName(nullptr));
    EXPECT_FALSE(detector.CheckGenericNodeName("g"));
    FbxObject* seen = FbxObject::Create(manager, "g");
    // The check is given a name alone, so the object to clash with is put in the seen list by
    // hand. That seen object is also what ends up in the clashing list.
    detector.GetSeenGenericNodes().Add(seen);
    EXPECT_TRUE(detector.CheckGenericNodeName("g"));
    ASSERT_EQ(detector.GetClashingGenericNodes().GetCount(), 1);
    EXPECT_EQ(detector.GetClashingGenericNodes()[0], seen);
    // The name is still in the seen list; with the flag off it no longer counts as a clash.
    detector.SetCheckFlag(FbxNameClashDetector::eGenericNodes, false);
    EXPECT_FALSE(detector.CheckGenericNodeName("g"));
}

} // namespace
