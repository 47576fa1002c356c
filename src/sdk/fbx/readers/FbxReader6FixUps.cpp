// The scene conversions after a successful FBX 6 read, in their fixed order: producer cameras and the camera
// switcher moved into the scene's camera settings, material and texture layers turned into direct references, old
// skeleton inherit types, the camera-switcher completion, trim-surface regions, subdivision levels, blend-shape
// weights moved onto their channels, the material remapping, layered-texture alphas, the name conversion, light
// angles, the legacy character conversion, constraint connections turned round, and the producer camera nodes bound to their cameras.
#include "sdk/fbx/readers/FbxFileReader6.h"

#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderModels.h"
#include "sdk/fbx/readers/FbxReaderShared.h"
#include "sdk/fbx/readers/FbxShapeCompletion.h"
#include "sdk/fbx/readers/FbxReaderTakes.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNameConverter.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxMaterialRemapper.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <vector>

namespace Tessarine::fbx {

namespace {

FbxText ModelFullName(const FbxObject& object)
{
    FbxText name("Model::");
    name += object.GetName();
    return name;
}

// Every model of the file named after a producer camera becomes that producer camera's values and goes; a model
// carrying a camera switcher makes it the scene's (the previous switcher's node is destroyed).
void MoveProducerCameras6(FbxReaderContext6& reader, FbxScene& scene)
{
    FbxSceneCameraSettings* cameras = scene.GetCameraSettings();
    if (cameras == nullptr) return;
    std::vector<int32_t> producers;
    for (int32_t i = 0; i < reader.modelTable.GetCount(); ++i) {
        auto* node = static_cast<FbxNode*>(reader.modelTable.GetAt(i));
        if (node == nullptr || !node->Is(FbxNode::StaticClassId())) continue;
        if (FbxCamera* camera = node->GetCamera()) {
            if (cameras->CopyProducerCamera(node->GetName(), camera)) producers.push_back(i);
        } else if (FbxCameraSwitcher* switcher = node->GetCameraSwitcher()) {
            FbxCameraSwitcher* previous = cameras->GetCameraSwitcher();
            if (previous != nullptr && previous != switcher) {
                if (FbxNode* previousNode = previous->GetNode())
                    reader.fullNameMap.Remove(ModelFullName(*previousNode));
            }
            cameras->SetCameraSwitcher(switcher);
        }
    }
    for (auto index = producers.rbegin(); index != producers.rend(); ++index) {
        auto* node = static_cast<FbxNode*>(reader.modelTable.GetAt(*index));
        reader.modelTable.RemoveAt(*index);
        if (node == nullptr) continue;
        reader.fullNameMap.Remove(ModelFullName(*node));
        node->Destroy();
    }
}

// "HotSpot" and "Cone angle" always win over the newer angles in FBX 6 files.
void FixLightAngles6(FbxScene& scene)
{
    for (FbxLight* light : ReaderSourcesOf<FbxLight>(scene)) {
        const FbxObjectProperty hotSpot = light->FindProperty("HotSpot");
        if (hotSpot.IsValid()) light->InnerAngle.CopyValue(hotSpot);
        const FbxObjectProperty cone = light->FindProperty("Cone angle");
        if (cone.IsValid()) light->OuterAngle.CopyValue(cone);
    }
}

} // namespace

void LinkSubdivisionMeshes(FbxScene* scene)
{
    if (scene == nullptr) return;
    for (FbxSubDiv* subdivision : ReaderSourcesOf<FbxSubDiv>(*scene)) {
        FbxNode* node = subdivision->GetNode(0);
        if (node == nullptr) continue;
        const int32_t count = node->AttributeCount();
        auto asMesh = [](FbxObject* attribute) -> FbxMesh* {
            return (attribute != nullptr && attribute->Is(FbxMesh::StaticClassId())) ? static_cast<FbxMesh*>(attribute)
                                                                                     : nullptr;
        };
        if (count > 1) subdivision->SetBaseMesh(asMesh(node->GetNodeAttributeByIndex(1)));
        if (count > 2) subdivision->SetFinestMesh(asMesh(node->GetNodeAttributeByIndex(count - 1)));
    }
}

void MoveBlendShapeWeights(FbxScene* scene)
{
    if (scene == nullptr) return;
    constexpr int32_t kBlendShapeDeformer = 2;
    for (FbxGeometry* geometry : ReaderSourcesOf<FbxGeometry>(*scene)) {
        const int32_t deformers = geometry->GetDeformerCount(kBlendShapeDeformer);
        for (int32_t d = 0; d < deformers; ++d) {
            auto* blendShape = static_cast<FbxBlendShape*>(geometry->GetDeformer(d, kBlendShapeDeformer));
            if (blendShape == nullptr) continue;
            for (int32_t c = 0; c < blendShape->GetBlendShapeChannelCount(); ++c) {
                FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                FbxShape* target = channel != nullptr ? channel->GetTargetShape(0) : nullptr;
                if (target != nullptr) MoveShapeWeightProperty(*scene, target->GetName(), *channel, *geometry);
            }
        }
    }
}

void ApplyReader6FixUps(FbxReaderContext6& reader, FbxScene* scene)
{
    if (scene == nullptr) return;
    MoveProducerCameras6(reader, *scene);
    scene->RemapIndexedMaterialLayers();
    scene->RestoreLayerTexturesAfterRead();
    FbxScene::FixLegacySkeletonInheritType(scene->GetRootNode());
    RemapCameraSwitcherIndices(scene);
    RebuildTrimSurfaceRegions(scene);
    LinkSubdivisionMeshes(scene);
    MoveBlendShapeWeights(scene);
    FbxMaterialRemapper remapper(scene->GetManager());
    remapper.ConvertScene(scene);
    CopyLayeredTextureAlphas(*scene);
    // Clusters of the "Link" fields inside geometry records find their bones by the names they give, before the
    // names change.
    ResolveClusterLinks(scene->GetRootNode(), scene->GetRootNode());
    // The writer numbered equal names apart ("Cube", "Cube_ncl1_1"); the names it had come back.
    FbxNameConverter(':').ConvertScene(scene);
    FixLightAngles6(*scene);
    for (FbxCharacter* character : ReaderSourcesOf<FbxCharacter>(*scene)) {
        character->SetVersion(0);
        character->UpgradeRollConvention();
    }
    TurnConstraintConnections(*scene);
    BindProducerCameraNodes(*scene);
}

} // namespace Tessarine::fbx
