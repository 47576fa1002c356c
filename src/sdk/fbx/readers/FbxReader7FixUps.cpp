// The scene fix-ups after a successful FBX 7 read, in their fixed order: base layers for empty animation stacks,
// producer cameras and the camera switcher moved into the scene's camera settings, old skeleton inherit types, the
// camera-switcher completion, trim-surface regions, shape completion, layered-texture alphas of files before 7.2,
// light angles and character rolls of files up to 7.2, constraint connections of files up to 7.4, and the producer
// camera nodes bound to their cameras.
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderShared.h"
#include "sdk/fbx/readers/FbxReaderTakes.h"

#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/geometry/FbxCache.h"
#include "sdk/fbx/geometry/FbxVertexCacheDeformer.h"
#include "sdk/fbx/animation/FbxConstraint.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <unordered_set>
#include <vector>

namespace Tessarine::fbx {

namespace {

void AddBaseLayers(FbxScene& scene)
{
    for (FbxAnimStack* stack : ReaderSourcesOf<FbxAnimStack>(scene)) {
        if (!ReaderSourcesOf<FbxAnimLayer>(*stack).empty()) continue;
        if (FbxAnimLayer* layer = FbxAnimLayer::CreateIn(&scene, "Base Layer")) stack->AddMember(layer);
    }
}

// Top-level nodes named after a producer camera become that producer camera's values and go; a top-level camera
// switcher becomes the scene's.
void MoveProducerCameras(FbxFileReader7Private& reader, FbxScene& scene)
{
    FbxSceneCameraSettings* cameras = scene.GetCameraSettings();
    if (cameras == nullptr) return;
    std::vector<int32_t> producers;
    for (int32_t i = 0; i < reader.modelTable.GetCount(); ++i) {
        const char* name = nullptr;
        auto* node = static_cast<FbxNode*>(reader.modelTable.GetAt(i, &name));
        if (node == nullptr || node->GetParent() != nullptr) continue;
        if (FbxCamera* camera = node->GetCamera()) {
            if (cameras->CopyProducerCamera(node->GetName(), camera)) producers.push_back(i);
        } else if (FbxCameraSwitcher* switcher = node->GetCameraSwitcher()) {
            FbxCameraSwitcher* previous = cameras->GetCameraSwitcher();
            FbxNode* previousNode = previous != nullptr ? previous->GetNode() : nullptr;
            if (previousNode != nullptr && previousNode != node) {
                // The previous switcher's node goes with it: nothing of the reader may keep it.
                reader.RemoveFromIdMaps(previousNode);
                for (int32_t j = 0; j < reader.modelTable.GetCount(); ++j) {
                    if (reader.modelTable.GetAt(j) != previousNode) continue;
                    reader.modelTable.RemoveAt(j);
                    std::erase(producers, j);
                    for (int32_t& later : producers) later -= later > j ? 1 : 0;
                    if (j < i) --i;
                    break;
                }
            }
            cameras->SetCameraSwitcher(switcher);
        }
    }
    for (auto index = producers.rbegin(); index != producers.rend(); ++index) {
        auto* node = static_cast<FbxNode*>(reader.modelTable.GetAt(*index));
        reader.modelTable.RemoveAt(*index);
        reader.RemoveFromIdMaps(node);
        if (node != nullptr) node->Destroy();
    }
}

void RebuildTrimRegions(FbxScene& scene)
{
    for (FbxTrimNurbsSurface* surface : ReaderSourcesOf<FbxTrimNurbsSurface>(scene)) surface->RebuildRegions();
}

// Files before 7.2 keep the alphas of layered textures on the textures.
void FixLayeredTextureAlphasOf(FbxScene& scene, int major, int minor)
{
    if (major >= 7 && minor >= 2) return;
    CopyLayeredTextureAlphas(scene);
}

// Light cone angles of files up to 7.2 were "HotSpot" and "Cone angle".
void FixOldLights(FbxScene& scene)
{
    for (FbxLight* light : ReaderSourcesOf<FbxLight>(scene)) {
        const struct {
            const char* oldName;
            const char* newName;
        } pairs[] = {{"HotSpot", "InnerAngle"}, {"Cone angle", "OuterAngle"}};
        for (const auto& pair : pairs) {
            const FbxObjectProperty old = light->FindProperty(pair.oldName);
            if (!old.IsValid()) continue;
            FbxObjectProperty current = light->FindProperty(pair.newName);
            if (current.IsValid() && !current.IsValueOverridden()) current.CopyValue(old);
        }
    }
}

// Vertex caches name what their channel holds in the cache file: the deformer's channel type follows the first
// of "position", "normal" (not "binormal"), "uv", "tangent", "binormal" found in the channel's interpretation.
// A cache that cannot be opened, or a channel without interpretation, leaves the deformer as it was read.
void SetVertexCacheChannelTypes(FbxScene& scene)
{
    for (FbxVertexCacheDeformer* deformer : ReaderSourcesOf<FbxVertexCacheDeformer>(scene)) {
        FbxCache* cache = deformer->GetCache();
        if (cache == nullptr || !cache->OpenFileForRead(nullptr)) continue;
        FbxText channelName;
        deformer->ChannelName.Get(channelName);
        const int32_t channel = cache->GetChannelIndex(channelName.GetChars(), nullptr);
        FbxText interpretation;
        if (channel >= 0 && cache->GetChannelInterpretation(channel, interpretation, nullptr)) {
            const FbxText lower = interpretation.ToLower();
            auto has = [&lower](const char* word) { return lower.Find(word) >= 0; };
            // The first kind named decides (binormals are stored as the plain value 4).
            int32_t type = -1;
            if (has("position")) type = FbxVertexCacheDeformer::ePositions;
            else if (has("normal") && !has("binormal")) type = FbxVertexCacheDeformer::eNormals;
            else if (has("uv")) type = FbxVertexCacheDeformer::eUVs;
            else if (has("tangent")) type = FbxVertexCacheDeformer::eUserDefined;
            else if (has("binormal")) type = 4;
            int32_t current = 0;
            deformer->ChannelType.Get(current);
            if (type >= 0 && type != current) deformer->ChannelType.Set(type);
        }
        cache->CloseFile(nullptr);
    }
}

} // namespace

void ApplyReader7FixUps(FbxFileReader7Private& reader, FbxScene* scene)
{
    if (scene == nullptr) return;
    AddBaseLayers(*scene);
    MoveProducerCameras(reader, *scene);
    FbxScene::FixLegacySkeletonInheritType(scene->GetRootNode());
    RemapCameraSwitcherIndices(reader, scene);
    RebuildTrimSurfaceRegions(scene);
    // Clusters of the "Link" fields inside geometry records find their bones by the names they give.
    ResolveClusterLinks(scene->GetRootNode(), scene->GetRootNode());
    if (reader.BoolOption("Import|AdvOptGrp|FileFormat|Fbx|Shape", true)) CompleteShapes(reader, scene);
    FixLayeredTextureAlphas(reader, scene);
    const int header = reader.container != nullptr ? reader.container->HeaderVersion() : 0;
    if (header <= 7200) {
        FixOldLights(*scene);
        for (FbxCharacter* character : ReaderSourcesOf<FbxCharacter>(*scene)) character->UpgradeRollConvention();
    }
    if (header <= 7400) TurnConstraintConnections(*scene);
    SetVertexCacheChannelTypes(*scene);
    BindProducerCameraNodes(*scene);
}

void RebuildTrimSurfaceRegions(FbxScene* scene)
{
    if (scene != nullptr) RebuildTrimRegions(*scene);
}

void FixLayeredTextureAlphas(FbxFileReader7Private& reader, FbxScene* scene)
{
    if (scene == nullptr) return;
    int major = 0;
    int minor = 0;
    int revision = 0;
    if (reader.importer != nullptr) reader.importer->FileVersion(major, minor, revision);
    else reader.reader->QueryFileVersion(major, minor, revision);
    FixLayeredTextureAlphasOf(*scene, major, minor);
}

// ---- read by the FBX readers ----
void FbxScene::FixLegacySkeletonInheritType(FbxNode* node)
{
    if (node == nullptr) return;
    // Each node once, even in a damaged tree that loops.
    std::unordered_set<FbxNode*> seen{node};
    std::vector<FbxNode*> pending;
    for (int32_t i = node->GetChildCount() - 1; i >= 0; --i) pending.push_back(node->GetChild(i));
    while (!pending.empty()) {
        FbxNode* current = pending.back();
        pending.pop_back();
        if (current == nullptr || !seen.insert(current).second) continue;
        if (current->IsLegacyModel() && current->GetSkeleton() != nullptr) {
            int32_t inherit = 0;
            current->InheritType.Get(inherit);
            FbxNode* parent = current->GetParent();
            if (inherit == 2 && parent != nullptr && parent->GetSkeleton() == nullptr) current->InheritType.Set(1);
        }
        for (int32_t i = current->GetChildCount() - 1; i >= 0; --i) pending.push_back(current->GetChild(i));
    }
}

} // namespace Tessarine::fbx
