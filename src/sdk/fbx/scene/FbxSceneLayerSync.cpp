// Layer elements and node connections kept in step, and the node-wide conversions the file readers and writers
// run over a scene.
//
// Material and texture elements hold objects in their direct arrays and, when indexed, per-polygon indices into
// them. The readers leave those indices naming the node's materials and textures; the writers want the objects
// connected to the node. Both directions are done here.

#include "sdk/fbx/scene/FbxScene.h"

#include <utility>
#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueType.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/geometry/FbxGeometry.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/scene/FbxSceneServices.h"

namespace Tessarine::fbx {

namespace {

constexpr int32_t kRestFirstTextureChannel = 14;
constexpr int32_t kRestLastTextureChannel = 30;

// While the sync rewrites a material direct array, the array must not refill itself from the node nor reorder
// the node's materials: the indices being remapped name the node's list as it stood when the sync began.
class RestMaterialHooksPause {
public:
    RestMaterialHooksPause() : mPrevious(MaterialStorageHooksSuspended()) { MaterialStorageHooksSuspended() = true; }
    ~RestMaterialHooksPause() { MaterialStorageHooksSuspended() = mPrevious; }
    RestMaterialHooksPause(const RestMaterialHooksPause&) = delete;
    RestMaterialHooksPause& operator=(const RestMaterialHooksPause&) = delete;

private:
    bool mPrevious;
};

std::vector<FbxObject*> RestSourcesOfClass(const FbxObject& object, FbxClassRow row)
{
    std::vector<FbxObject*> out;
    FbxObjectQuery query;
    FbxObjectQuery::ObjectType(query, FbxRegisteredClassId(row));
    const int32_t count = object.RootProperty().GetSrcObjectCountMatching(query);
    for (int32_t i = 0; i < count; ++i) {
        if (FbxObject* source = object.RootProperty().GetSrcObjectMatching(query, i)) out.push_back(source);
    }
    return out;
}

FbxGeometry* RestAsGeometry(FbxObject* object)
{
    if (object == nullptr || !object->Is(FbxRegisteredClassId(FbxClassRow::Geometry))) return nullptr;
    return static_cast<FbxGeometry*>(object);
}

FbxNode* RestAsNode(FbxObject* object)
{
    if (object == nullptr || !object->Is(FbxNode::StaticClassId())) return nullptr;
    return static_cast<FbxNode*>(object);
}

// The direct index of the object, appended when the array does not hold it yet; -1 when it cannot be stored.
int32_t RestDirectIndexOf(FbxLayerChannelArray& direct, FbxObject* object)
{
    const int32_t found = direct.FindValue(&object, kFbxReferenceType);
    if (found >= 0) return found;
    return direct.Add(&object, kFbxReferenceType);
}

// Each index entry v names objects[v] (only 0..count-1; anything else, negative values too, names nothing) and
// is rewritten as that object's place in the direct array, or -1. The element ends "IndexToDirect".
void RestRemapIndices(FbxLayerChannel& element, const std::vector<FbxObject*>& objects)
{
    element.SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    FbxLayerChannelArray* direct = element.GetDirectArray();
    FbxLayerChannelArray* index = element.GetIndexArray();
    if (direct == nullptr || index == nullptr) return;
    const int32_t count = index->GetCount();
    const auto available = static_cast<int32_t>(objects.size());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = index->GetIntAt(i);
        FbxObject* object = v >= 0 && v < available ? objects[static_cast<size_t>(v)] : nullptr;
        const int32_t mapped = object != nullptr ? RestDirectIndexOf(*direct, object) : -1;
        index->SetAt(i, &mapped, kFbxInt32Type);
    }
}

// Appends the objects from the direct array's current count on, until it holds as many as the list.
void RestFillDirect(FbxLayerChannel& element, const std::vector<FbxObject*>& objects)
{
    FbxLayerChannelArray* direct = element.GetDirectArray();
    if (direct == nullptr) return;
    for (auto i = static_cast<size_t>(direct->GetCount()); i < objects.size(); ++i) {
        FbxObject* object = objects[i];
        direct->Add(&object, kFbxReferenceType);
    }
}

// The node's materials in their order; the node's material list stays as it is while the arrays change.
std::vector<FbxObject*> RestNodeMaterials(const FbxNode& node)
{
    std::vector<FbxObject*> out;
    const int32_t count = node.GetMaterialCount();
    for (int32_t i = 0; i < count; ++i) out.push_back(node.GetMaterial(i));
    return out;
}

void RestSyncMaterials(FbxScene& scene, bool indexOnly)
{
    RestMaterialHooksPause pause;
    for (FbxObject* object : RestSourcesOfClass(scene, FbxClassRow::Geometry)) {
        FbxGeometry* geometry = RestAsGeometry(object);
        FbxNode* node = geometry != nullptr ? geometry->GetNode(0) : nullptr;
        if (node == nullptr) continue;
        const std::vector<FbxObject*> materials = RestNodeMaterials(*node);
        for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
            FbxGeometryLayer* layer = geometry->GetLayer(l);
            FbxMaterialChannel* element = layer != nullptr ? layer->GetMaterials() : nullptr;
            if (element == nullptr) continue;
            const FbxLayerChannel::ReferenceInformationType mode = element->GetReferenceMode();
            if (indexOnly) {
                if (mode == FbxLayerChannel::eIndex) RestRemapIndices(*element, materials);
            } else if (mode == FbxLayerChannel::eDirect) {
                RestFillDirect(*element, materials);
            } else {
                RestRemapIndices(*element, materials);
            }
        }
    }
}

bool RestIsTextureChannel(int32_t channel)
{
    return channel >= kRestFirstTextureChannel && channel <= kRestLastTextureChannel;
}

} // namespace

void FbxScene::BuildMaterialDirectArrays() { RestSyncMaterials(*this, false); }

void FbxScene::RemapIndexedMaterialLayers() { RestSyncMaterials(*this, true); }

void FbxScene::BuildTextureDirectArrays(FbxObject* geometryObject, int32_t channel, FbxObject* nodeObject)
{
    FbxGeometry* geometry = RestAsGeometry(geometryObject);
    FbxNode* node = RestAsNode(nodeObject);
    if (geometry == nullptr || node == nullptr || !RestIsTextureChannel(channel)) return;
    const std::vector<FbxObject*> textures = RestSourcesOfClass(*node, FbxClassRow::Texture);
    for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
        FbxGeometryLayer* layer = geometry->GetLayer(l);
        FbxTextureChannel* element = layer != nullptr ? layer->GetTextures(channel) : nullptr;
        if (element == nullptr) continue;
        if (element->GetReferenceMode() != FbxLayerChannel::eDirect) {
            RestRemapIndices(*element, textures);
        } else if (channel == kRestFirstTextureChannel) {
            RestFillDirect(*element, textures);
        }
    }
}

void FbxScene::ConnectLayerTexturesToNode(FbxObject* geometryObject, int32_t channel, FbxObject* nodeObject)
{
    FbxGeometry* geometry = RestAsGeometry(geometryObject);
    FbxNode* node = RestAsNode(nodeObject);
    if (geometry == nullptr || node == nullptr || !RestIsTextureChannel(channel)) return;
    for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
        FbxGeometryLayer* layer = geometry->GetLayer(l);
        FbxTextureChannel* element = layer != nullptr ? layer->GetTextures(channel) : nullptr;
        if (element == nullptr) continue;
        FbxLayerChannelArray* direct = element->GetDirectArray();
        FbxLayerChannelArray* index = element->GetIndexArray();
        if (direct == nullptr || index == nullptr) continue;
        const int32_t directCount = direct->GetCount();
        if (element->GetReferenceMode() == FbxLayerChannel::eDirect) {
            element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
            index->Resize(directCount);
            for (int32_t i = 0; i < directCount; ++i) index->SetAt(i, &i, kFbxInt32Type);
        }
        if (element->GetReferenceMode() != FbxLayerChannel::eIndexToDirect) continue;
        for (int32_t i = 0; i < directCount; ++i) {
            auto* texture = static_cast<FbxObject*>(direct->GetReferenceAt(i));
            if (texture != nullptr && !node->RootProperty().IsConnectedSrcObject(texture)) {
                node->RootProperty().ConnectSrcObject(texture);
            }
        }
        const int32_t count = index->GetCount();
        const int32_t none = -1;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t v = index->GetIntAt(i);
            if (v < 0 || v >= directCount) index->SetAt(i, &none, kFbxInt32Type);
        }
    }
}

namespace {

// The replacement of a material that refers to an asset: a plain object of the material's name carrying only the
// reference, made once per material in a run.
FbxObject* RestAssetReplacement(FbxScene& scene, FbxObject* material,
                                std::vector<std::pair<FbxObject*, FbxObject*>>& replaced)
{
    for (const auto& [original, replacement] : replaced) {
        if (original == material) return replacement;
    }
    const FbxObjectProperty reference = material->FindProperty("ADSKAssetReferenceID");
    if (!reference.IsValid()) return nullptr;
    FbxValueType type;
    reference.GetDataType(type);
    const FbxValueType& text = FbxDataTypeHandle(FbxDataTypeIndex::KString);
    if (!(type == text) || scene.GetManager() == nullptr) return nullptr;
    FbxObject* replacement =
            scene.GetManager()->CreateObject(FbxObject::StaticClassId(), material->GetName(), &scene, nullptr);
    if (replacement == nullptr) return nullptr;
    FbxObjectProperty copy = FbxObjectProperty::Create(replacement, text, "ADSKAssetReferenceID");
    copy.SetText(reference.GetText().GetChars());
    copy.ModifyFlag(1, true);
    replaced.emplace_back(material, replacement);
    return replacement;
}

} // namespace

void FbxScene::ReplaceAssetReferencedMaterials()
{
    std::vector<std::pair<FbxObject*, FbxObject*>> replaced;
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::Geometry)) {
        FbxGeometry* geometry = RestAsGeometry(object);
        if (geometry == nullptr) continue;
        const int32_t nodeCount = geometry->GetNodeCount();
        if (nodeCount == 0) {
            for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
                FbxGeometryLayer* layer = geometry->GetLayer(l);
                FbxMaterialChannel* element = layer != nullptr ? layer->GetMaterials() : nullptr;
                if (element == nullptr) continue;
                layer->SetMaterials(nullptr);
                element->Release();
            }
            continue;
        }
        for (int32_t j = 0; j < nodeCount; ++j) {
            FbxNode* node = geometry->GetNode(j);
            if (node == nullptr) continue;
            for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
                FbxGeometryLayer* layer = geometry->GetLayer(l);
                FbxMaterialChannel* element = layer != nullptr ? layer->GetMaterials() : nullptr;
                if (element == nullptr || element->GetDirectArray() == nullptr || element->GetIndexArray() == nullptr)
                    continue;
                FbxLayerChannelArray* direct = element->GetDirectArray();
                FbxLayerChannelArray* index = element->GetIndexArray();
                element->SetOwner(nullptr);
                const bool wasEmpty = direct->GetCount() == 0;
                // Bound to node j, an empty array answers that node's materials.
                element->SetOwner(geometry, j);
                const int32_t count = direct->GetCount();
                // The node's list as it stands now: replacing materials reorders it.
                const std::vector<FbxObject*> materials = RestNodeMaterials(*node);
                {
                    RestMaterialHooksPause pause;
                    if (element->GetReferenceMode() == FbxLayerChannel::eDirect) {
                        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
                        index->Resize(count);
                        for (int32_t i = 0; i < count; ++i) index->SetAt(i, &i, kFbxInt32Type);
                    }
                    if (element->GetReferenceMode() == FbxLayerChannel::eIndexToDirect) {
                        for (int32_t i = 0; i < count; ++i) {
                            auto* material = static_cast<FbxObject*>(direct->GetReferenceAt(i));
                            if (material != nullptr && !node->RootProperty().IsConnectedSrcObject(material)) {
                                node->RootProperty().ConnectSrcObject(material);
                            }
                        }
                        const auto available = static_cast<int32_t>(materials.size());
                        for (int32_t i = 0; i < count && i < available; ++i) {
                            FbxObject* material = materials[static_cast<size_t>(i)];
                            if (material == nullptr) continue;
                            const size_t before = replaced.size();
                            FbxObject* replacement = RestAssetReplacement(*this, material, replaced);
                            if (replacement == nullptr) continue;
                            if (replaced.size() != before) node->RootProperty().DisconnectSrcObject(material);
                            node->RootProperty().ConnectSrcObject(replacement);
                        }
                    }
                    if (wasEmpty) {
                        element->SetOwner(nullptr);
                        direct->Clear();
                    }
                }
                element->SetOwner(geometry, 0);
            }
        }
    }
    for (const auto& pair : replaced) {
        FbxObject* material = pair.first;
        material->RootProperty().DisconnectAllDstObject();
        material->RootProperty().DisconnectAllSrcObject();
        material->Destroy();
    }
}

void FbxScene::PrepareGeometryForSave()
{
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::Geometry)) {
        FbxGeometry* geometry = RestAsGeometry(object);
        if (geometry == nullptr) continue;
        const int32_t nodeCount = geometry->GetNodeCount();
        for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
            FbxGeometryLayer* layer = geometry->GetLayer(l);
            if (layer == nullptr) continue;
            if (nodeCount == 0) {
                layer->SetMaterials(nullptr);
                continue;
            }
            // An element bound to one of the geometry's nodes reads that node's materials and is in line. One held
            // apart (made on its own, or bound to a node the geometry no longer has) is bound to the first node,
            // and the materials it holds become that node's first materials in its order, so that the indices
            // written refer to the node's list.
            FbxMaterialChannel* element = layer->GetMaterials();
            if (element == nullptr) continue;
            if (element->GetOwner() == geometry && element->GetNodeIndex() >= 0 && element->GetNodeIndex() < nodeCount)
                continue;
            element->SetOwner(geometry, 0);
            FbxLayerChannelArray* direct = element->GetDirectArray();
            if (direct != nullptr && direct->GetCount() > 0 && direct->WriteLock(false)) direct->WriteUnlock();
        }
    }
}

void FbxScene::ClearUnusedGeometryLayers()
{
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::Geometry)) {
        FbxGeometry* geometry = RestAsGeometry(object);
        if (geometry == nullptr || geometry->GetNodeCount() != 0) continue;
        for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
            FbxGeometryLayer* layer = geometry->GetLayer(l);
            for (int32_t channel = kFbxLayerTextureDiffuse; layer != nullptr && channel <= kFbxLayerTextureEmissiveFactor;
                 ++channel)
                layer->SetTextures(channel, nullptr);
        }
    }
}

void FbxScene::PrepareLayerTexturesForWrite()
{
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::Geometry)) {
        FbxGeometry* geometry = RestAsGeometry(object);
        if (geometry == nullptr) continue;
        const int32_t nodes = geometry->GetNodeCount();
        if (nodes == 0) {
            for (int32_t l = 0; l < geometry->GetLayerCount(); ++l) {
                FbxGeometryLayer* layer = geometry->GetLayer(l);
                if (layer == nullptr) continue;
                for (int32_t channel = kRestFirstTextureChannel; channel <= kRestLastTextureChannel; ++channel) {
                    if (FbxTextureChannel* element = layer->GetTextures(channel)) {
                        layer->SetTextures(channel, nullptr);
                        element->Release();
                    }
                }
            }
            continue;
        }
        for (int32_t n = 0; n < nodes; ++n) {
            FbxNode* node = geometry->GetNode(n);
            for (int32_t channel = kRestFirstTextureChannel; channel <= kRestLastTextureChannel; ++channel) {
                ConnectLayerTexturesToNode(geometry, channel, node);
            }
        }
    }
}

void FbxScene::RestoreLayerTexturesAfterRead()
{
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::Geometry)) {
        FbxGeometry* geometry = RestAsGeometry(object);
        FbxNode* node = geometry != nullptr ? geometry->GetNode(0) : nullptr;
        if (node == nullptr) continue;
        for (int32_t channel = kRestFirstTextureChannel; channel <= kRestLastTextureChannel; ++channel) {
            BuildTextureDirectArrays(geometry, channel, node);
        }
    }
}

void FbxScene::UnifySharedShowFlags()
{
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::NodeAttribute)) {
        auto* attribute = static_cast<FbxNodeAttribute*>(object);
        const int32_t count = attribute->GetNodeCount();
        if (count < 2) continue;
        bool shown = true;
        for (int32_t i = 0; i < count; ++i) {
            const FbxNode* node = attribute->GetNode(i);
            if (node != nullptr) shown = shown && node->Show.GetBool();
        }
        for (int32_t i = 0; i < count; ++i) {
            if (FbxNode* node = attribute->GetNode(i)) node->Show.Set(shown);
        }
    }
}

void FbxScene::RebuildPolygonVertexNormals()
{
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::Node)) {
        FbxNodeAttribute* attribute = static_cast<FbxNode*>(object)->GetNodeAttribute();
        if (attribute == nullptr || attribute->GetAttributeType() != static_cast<int32_t>(FbxAttributeType::Mesh))
            continue;
        auto* mesh = static_cast<FbxMesh*>(attribute);
        const FbxGeometryLayer* layer = mesh->GetLayer(0);
        const FbxVec4dChannel* normals = layer != nullptr ? layer->GetNormals() : nullptr;
        if (normals == nullptr || normals->GetMappingMode() != FbxLayerChannel::eByPolygonVertex) continue;
        mesh->GenerateNormals(true, true, false);
    }
}

void FbxScene::DropNurbsCurveAttributes()
{
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::Node)) {
        auto* node = static_cast<FbxNode*>(object);
        const FbxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute != nullptr
            && attribute->GetAttributeType() == static_cast<int32_t>(FbxAttributeType::NurbsCurve)) {
            node->SetNodeAttribute(nullptr);
        }
    }
}

void FbxScene::ReplaceNurbsSurfaceAttributes()
{
    FbxMeshConversion converter(GetManager());
    for (FbxObject* object : RestSourcesOfClass(*this, FbxClassRow::Node)) {
        auto* node = static_cast<FbxNode*>(object);
        const FbxNodeAttribute* attribute = node->GetNodeAttribute();
        if (attribute != nullptr
            && attribute->GetAttributeType() == static_cast<int32_t>(FbxAttributeType::NurbsSurface)) {
            converter.ConvertNurbsSurfaceToNurbsInPlace(node);
        }
    }
}

} // namespace Tessarine::fbx
