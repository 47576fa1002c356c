// Cutting a mesh whose polygons use several materials into one mesh per material: each new mesh gets the control
// points its polygons use (renumbered), its share of the layer values, of the skin and of the blend shapes, and
// a material element that selects its single material.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxObjectQuery.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxMeshMergeValues.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

using MeshValueCopy::AppendRawValue;
using MeshValueCopy::ArrayCount;
using MeshValueCopy::ValuePosition;

// Appends the value at direct position `at` of the source (a zero value when there is none) to the destination's
// direct array and, for an indexed destination, its position to the destination's index array.
void AppendValue(const FbxLayerChannel* source, FbxLayerChannel* destination, int32_t at)
{
    // Nothing is added unless both sides have a direct array, so the index array never gains an
    // entry without a value behind it.
    if (destination->GetDirectArray() == nullptr || source->GetDirectArray() == nullptr) return;
    // Each call appends a fresh value, even if an equal one is already there. An indexed
    // destination therefore ends up with one value for each index entry.
    const int32_t position = AppendRawValue(source->GetDirectArray(), at, destination->GetDirectArray());
    if (destination->GetReferenceMode() != FbxLayerChannel::eDirect && destination->GetIndexArray() != nullptr)
        destination->GetIndexArray()->Add(&position, kFbxInt32Type);
}

// The component of one polygon vertex (or of the polygon) whose value a destination element takes next; -1 when
// this call adds nothing (a control point met again, or a mapping the call does not serve). An all-same source
// gives its single value once.
int32_t ComponentToCopy(const FbxLayerChannel* source, const FbxLayerChannel* destination, int32_t polygon,
                        int32_t controlPoint, int32_t polygonVertex, bool reused, bool perPolygon)
{
    switch (source->GetMappingMode()) {
    case FbxLayerChannel::eByPolygon:
        // Served by the per-polygon call alone. Otherwise a triangle would add its polygon value
        // three times, once for each corner.
        return perPolygon ? polygon : -1;
    case FbxLayerChannel::eByVertice:
        // New control points are numbered in the order they are first met, so adding a value at
        // the first meeting only keeps value k beside new point k.
        return !perPolygon && !reused ? controlPoint : -1;
    case FbxLayerChannel::eByPolygonVertex:
        return perPolygon ? -1 : polygonVertex;
    case FbxLayerChannel::eAllSame:
        // The test for an empty direct array makes the first polygon copy component 0 and later
        // ones add nothing.
        return perPolygon && ArrayCount(destination->GetDirectArray()) == 0 ? 0 : -1;
    default:
        return -1;
    }
}

bool CopyElementValue(const FbxLayerChannel* source, FbxLayerChannel* destination, int32_t polygon,
                      int32_t controlPoint, int32_t polygonVertex, bool reused, bool perPolygon)
{
    // False means that an element is missing or the mappings differ. True also covers a call that
    // had nothing to add.
    if (source == nullptr || destination == nullptr) return false;
    // The positions worked out below follow the source's mapping, so appending to an element
    // mapped differently would put values out of step with their components.
    if (source->GetMappingMode() != destination->GetMappingMode()) return false;
    const int32_t component =
            ComponentToCopy(source, destination, polygon, controlPoint, polygonVertex, reused, perPolygon);
    if (component < 0) return true;
    AppendValue(source, destination, ValuePosition(source, component));
    return true;
}

bool CopyUserDataValues(const FbxUserDataChannel* source, FbxUserDataChannel* destination, int32_t polygon,
                        int32_t controlPoint, int32_t polygonVertex, bool reused, bool perPolygon)
{
    if (source == nullptr || destination == nullptr) return false;
    if (source->GetMappingMode() != destination->GetMappingMode()) return false;
    const int32_t component =
            ComponentToCopy(source, destination, polygon, controlPoint, polygonVertex, reused, perPolygon);
    if (component < 0) return true;
    const int32_t at = ValuePosition(source, component);
    int32_t position = -1;
    // All columns are extended together for one component, so that they can share a single index
    // entry.
    for (int32_t column = 0; column < source->GetFieldCount(); ++column) {
        const int32_t added = FbxMeshConversion::CopyUserDataValue(source, destination, column, at);
        // The first column that could be copied supplies the position. A column of a type that
        // CopyUserDataValue does not handle returns -1 and is passed over.
        if (position < 0) position = added;
    }
    if (destination->GetReferenceMode() != FbxLayerChannel::eDirect && destination->GetIndexArray() != nullptr)
        destination->GetIndexArray()->Add(&position, kFbxInt32Type);
    return true;
}

// What a slot keeps of each polygon vertex placed in it.
struct SplitVertexRecord {
    // The first three members use the source mesh's numbering, not that of the new mesh.
    int32_t polygon;
    int32_t controlPoint;
    int32_t polygonVertex;
    // True when the slot already held this control point as the corner was placed. It has to be
    // recorded because toNew, once complete, can no longer tell a first use from a later one.
    bool reused;
};

// One slot for each material index, plus at most one for invalid indices. The two maps are
// inverses and are filled together, so neither may be changed alone.
struct SplitSlot {
    // Stays null for a slot that no polygon uses, and the later loops skip such slots.
    FbxMesh* mesh = nullptr;
    std::map<int32_t, int32_t> toNew;
    std::map<int32_t, int32_t> toSource;
    std::vector<SplitVertexRecord> vertices;
};

// Skins and clusters do not name their weight arrays alike.
struct SkinWeights {
    // The wrapper only borrows the pointer, so passing it by value still changes the skin itself.
    FbxSkin* skin;
    int32_t GetControlPointIndicesCount() const { return skin->GetControlPointIndicesCount(); }
    void SetControlPointIWCount(int32_t n) { skin->SetControlPointIWCount(n); }
    int32_t* GetControlPointIndices() { return skin->GetControlPointIndices(); }
    double* GetControlPointWeightsArray() { return skin->BlendWeightArray(); }
};
struct ClusterWeights {
    FbxCluster* cluster;
    int32_t GetControlPointIndicesCount() const { return cluster->GetControlPointIndicesCount(); }
    void SetControlPointIWCount(int32_t n) { cluster->SetControlPointIWCount(n); }
    int32_t* GetControlPointIndices() { return cluster->GetControlPointIndices(); }
    double* GetControlPointWeightsArray() { return cluster->GetControlPointWeights(); }
};

// Keeps the (index, weight) pairs whose control point the slot holds, renumbered, in their order; indices outside
// the source's control points are never in the slot and so are dropped.
template <typename Weights>
void FilterWeights(Weights weights, const SplitSlot& slot)
{
    const int32_t count = weights.GetControlPointIndicesCount();
    const int32_t* indices = weights.GetControlPointIndices();
    const double* values = weights.GetControlPointWeightsArray();
    // The kept pairs are gathered in local vectors because setting the new count below resizes the
    // very arrays being read.
    std::vector<int32_t> keptIndices;
    std::vector<double> keptWeights;
    for (int32_t i = 0; indices != nullptr && i < count; ++i) {
        // With a slot that maps 5 to 0 and 7 to 1, the pairs (5, 0.2), (9, 1.0), (7, 0.8) become
        // (0, 0.2), (1, 0.8).
        auto found = slot.toNew.find(indices[i]);
        if (found == slot.toNew.end()) continue;
        keptIndices.push_back(found->second);
        keptWeights.push_back(values != nullptr ? values[i] : 0.0);
    }
    weights.SetControlPointIWCount(static_cast<int32_t>(keptIndices.size()));
    // Both pointers are fetched anew, as the earlier ones may not survive the change of count.
    int32_t* outIndices = weights.GetControlPointIndices();
    double* outWeights = weights.GetControlPointWeightsArray();
    for (size_t i = 0; i < keptIndices.size() && outIndices != nullptr && outWeights != nullptr; ++i) {
        outIndices[i] = keptIndices[i];
        outWeights[i] = keptWeights[i];
    }
}

// Gives the clone channel a curve node in every layer where the source channel has one for "DeformPercent",
// with the same values; an animated source's curves are shared by the clone.
void CarryChannelAnimation(FbxObject* scene, FbxBlendShapeChannel* source, FbxBlendShapeChannel* clone)
{
    // The class is checked before the cast because the caller passes a plain object pointer.
    if (scene == nullptr || !scene->Is(FbxRegisteredClassId(FbxClassRow::Scene))) return;
    auto* typedScene = static_cast<FbxScene*>(scene);
    const FbxObjectProperty from = source->FindProperty("DeformPercent");
    const FbxObjectProperty to = clone->FindProperty("DeformPercent");
    if (!from.IsValid() || !to.IsValid()) return;
    for (int32_t s = 0; s < typedScene->GetAnimStackCount(); ++s) {
        FbxObject* stack = typedScene->GetAnimStack(s);
        for (int32_t l = 0; stack != nullptr; ++l) {
            FbxObject* layer = stack->GetConnectedObjectOfClass(l);
            // The layer count is not asked for: the first null object ends the walk over the
            // stack.
            if (layer == nullptr) break;
            // The source is only looked up here, while the clone is asked with true below. A layer
            // without animation for the source is skipped and gets no node for the clone either.
            auto* sourceNode = static_cast<FbxAnimCurveNode*>(from.GetCurveNodeInLayer(layer, false));
            if (sourceNode == nullptr) continue;
            auto* cloneNode = static_cast<FbxAnimCurveNode*>(to.GetCurveNodeInLayer(layer, true));
            if (cloneNode == nullptr) continue;
            cloneNode->Copy(*sourceNode);
            // The copied values are enough for a node without animation, so no curves are
            // connected.
            if (!sourceNode->IsAnimated()) continue;
            const int32_t channels = static_cast<int32_t>(sourceNode->GetChannelsCount());
            // The curve objects themselves are connected to the clone, not duplicated, so a later
            // edit to one of them affects both channels.
            for (int32_t c = 0; c < channels; ++c)
                for (int32_t k = 0; k < sourceNode->CountCurves(c); ++k)
                    if (FbxAnimCurve* curve = sourceNode->GetCurve(c, k)) cloneNode->ConnectToChannel(curve, c);
        }
    }
}

// The clone's target shapes over the slot's control points: points from the source shape, normals refilled per
// polygon vertex of the slot, affected-point lists renumbered.
void CarryShape(const FbxShape* source, FbxShape* clone, const SplitSlot& slot)
{
    // The count comes from the finished part, so all polygons must have been placed in the slot
    // before this runs.
    const int32_t count = slot.mesh->GetControlPointsCount();
    clone->InitControlPoints(count);
    for (const auto& [newIndex, sourceIndex] : slot.toSource)
        clone->SetControlPointAt(source->GetControlPointAt(sourceIndex), newIndex);
    if (const FbxGeometryLayer* sourceLayer = source->GetLayer(0)) {
        FbxGeometryLayer* cloneLayer = clone->GetLayer(0);
        if (sourceLayer->GetNormals() != nullptr && cloneLayer != nullptr && cloneLayer->GetNormals() != nullptr) {
            FbxVec4dChannel* normals = cloneLayer->GetNormals();
            // The clone arrives with the normals copied from the whole source shape. They are
            // cleared because CopyNormalValue only appends.
            if (normals->GetDirectArray()) normals->GetDirectArray()->Clear();
            if (normals->GetIndexArray()) normals->GetIndexArray()->Clear();
            // Replays the corners in the order they were placed, with their recorded reused flags.
            // Normals by control point thus come out once per new point, and normals by polygon
            // vertex once per corner, matching the part's own numbering.
            for (const SplitVertexRecord& vertex : slot.vertices)
                FbxMeshConversion::CopyNormalValue(clone, source, vertex.polygon, vertex.controlPoint,
                                                   vertex.polygonVertex, vertex.reused, false);
        }
    }
    std::vector<int32_t> kept;
    const int32_t* indices = source->GetControlPointIndices();
    for (int32_t i = 0; indices != nullptr && i < source->GetControlPointIndicesCount(); ++i) {
        // An affected point used only by other materials' polygons has no number in this slot and
        // is dropped.
        auto found = slot.toNew.find(indices[i]);
        if (found != slot.toNew.end()) kept.push_back(found->second);
    }
    // Empties the list that came with the copy, so that only the renumbered entries remain.
    clone->SetControlPointIndicesCount(0);
    for (int32_t index : kept) clone->AddControlPointIndex(index);
}

} // namespace

int32_t FbxMeshConversion::CopyUserDataValue(const FbxUserDataChannel* source, FbxUserDataChannel* destination,
                                             int32_t column, int32_t index)
{
    if (source == nullptr || destination == nullptr) return -1;
    const FbxLayerChannelArray* from = source->GetFieldArray(column);
    FbxLayerChannelArray* to = destination->GetFieldArray(column);
    if (from == nullptr || to == nullptr) return -1;
    const int32_t type = source->GetFieldType(column).GetType();
    // Only these four types are copied. A field of another type returns -1 and its destination
    // array is left as it was.
    if (type != kFbxBoolType && type != kFbxInt32Type && type != kFbxFloatType && type != kFbxDoubleType) return -1;
    return AppendRawValue(from, index, to);
}

// Works on the common base class so that it can serve meshes and blend-shape targets alike. Only
// layer 0 is read and written.
bool FbxMeshConversion::CopyNormalValue(FbxGeometryBase* newGeometry, const FbxGeometryBase* source, int32_t polygon,
                                        int32_t controlPoint, int32_t sourcePolygonVertex, bool reused, bool perPolygon)
{
    if (newGeometry == nullptr || source == nullptr) return false;
    const FbxGeometryLayer* sourceLayer = source->GetLayer(0);
    FbxGeometryLayer* newLayer = newGeometry->GetLayer(0);
    if (sourceLayer == nullptr || newLayer == nullptr) return false;
    return CopyElementValue(sourceLayer->GetNormals(), newLayer->GetNormals(), polygon, controlPoint,
                            sourcePolygonVertex, reused, perPolygon);
}

bool FbxMeshConversion::CopyVertexLayerValues(FbxMesh* newMesh, const FbxMesh* source, int32_t polygon,
                                              int32_t position, int32_t sourcePolygonVertex, bool reused,
                                              bool perPolygon)
{
    if (newMesh == nullptr || source == nullptr) return false;
    // The per-polygon call has no corner of its own, so it takes the control point of corner 0.
    // That value then goes unused, since no mapping served by that call looks at control points.
    const int32_t controlPoint = source->GetPolygonVertex(polygon, perPolygon ? 0 : position);
    const int32_t layers = std::min(newMesh->GetLayerCount(), source->GetLayerCount());
    for (int32_t b = 0; b < layers; ++b) {
        const FbxGeometryLayer* from = source->GetLayer(b);
        FbxGeometryLayer* to = newMesh->GetLayer(b);
        if (from == nullptr || to == nullptr) continue;
        // The results of these copies are ignored on purpose: an element missing from a layer
        // simply adds nothing, and the other elements still follow.
        if (b == 0) CopyNormalValue(newMesh, source, polygon, controlPoint, sourcePolygonVertex, reused, perPolygon);
        CopyElementValue(from->VertexColorElement(), to->VertexColorElement(), polygon, controlPoint,
                         sourcePolygonVertex, reused, perPolygon);
        // The upper bound is exclusive and must match the one in ReplicateLayerStructure, which
        // creates the UV elements filled here.
        for (int32_t c = kFbxLayerFirstChannel; c < kFbxLayerLastChannel; ++c)
            CopyElementValue(from->GetUVs(c), to->GetUVs(c), polygon, controlPoint, sourcePolygonVertex, reused,
                             perPolygon);
        CopyUserDataValues(from->UserDataElement(), to->UserDataElement(), polygon, controlPoint, sourcePolygonVertex,
                           reused, perPolygon);
    }
    return true;
}

// Builds empty elements with the source's names and modes, which the per-vertex copies then fill.
// It has to run before any polygon is added, because CopyElementValue refuses an element that is
// missing or mapped differently.
bool FbxMeshConversion::ReplicateLayerStructure(FbxMesh* newMesh, const FbxMesh* source)
{
    if (newMesh == nullptr || source == nullptr) return false;
    for (int32_t b = 0; b < source->GetLayerCount(); ++b) {
        // Layers are added until number b exists, so a new mesh with no layers and one that
        // already has some both work.
        while (newMesh->GetLayerCount() <= b)
            if (newMesh->CreateLayer() < 0) return false;
        const FbxGeometryLayer* from = source->GetLayer(b);
        FbxGeometryLayer* to = newMesh->GetLayer(b);
        if (from == nullptr || to == nullptr) continue;
        // Copies the two modes only. The values are left for the per-vertex and per-polygon calls.
        auto shape = [](FbxLayerChannel* element, const FbxLayerChannel* like) {
            element->SetMappingMode(like->GetMappingMode());
            element->SetReferenceMode(like->GetReferenceMode());
        };
        if (const FbxVec4dChannel* normals = from->GetNormals()) {
            if (FbxVec4dChannel* element = CreateNormalChannel(newMesh, normals->GetName())) {
                shape(element, normals);
                to->StoreNormalElement(element);
            }
        }
        if (const FbxMaterialChannel* materials = from->GetMaterials()) {
            if (FbxMaterialChannel* element = CreateMaterialChannel(newMesh, materials->GetName())) {
                // The source's material mapping is deliberately not followed. A part has one
                // material, so a single index entry covers all its polygons; it starts at 0, and
                // SplitMeshPerMaterial replaces it.
                element->SetMappingMode(FbxLayerChannel::eAllSame);
                element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
                const int32_t zero = 0;
                element->GetIndexArray()->Add(&zero, kFbxInt32Type);
                to->SetMaterials(element);
            }
        }
        if (const FbxColorChannel* colors = from->VertexColorElement()) {
            if (FbxColorChannel* element = CreateVertexColorChannel(newMesh, colors->GetName())) {
                shape(element, colors);
                to->StoreVertexColorElement(element);
            }
        }
        if (const FbxUserDataChannel* userData = from->UserDataElement()) {
            if (FbxUserDataChannel* element = CloneUserDataChannel(newMesh, *userData)) {
                element->SetName(userData->GetName());
                shape(element, userData);
                // The clone is wanted for its fields and their types. Its index entries and values
                // are emptied because the copying appends from zero.
                if (element->GetIndexArray()) element->GetIndexArray()->Clear();
                element->ResizeAllFields(0);
                to->StoreUserDataElement(element);
            }
        }
        // The vector-displacement channel (30) has no UV set of its own here.
        for (int32_t c = kFbxLayerFirstChannel; c < kFbxLayerLastChannel; ++c) {
            const FbxUVChannel* uvs = from->GetUVs(c);
            if (uvs == nullptr) continue;
            if (FbxUVChannel* element = FbxUVChannel::Create(newMesh, uvs->GetName())) {
                shape(element, uvs);
                to->StoreUVElement(element, c);
            }
        }
    }
    return true;
}

bool FbxMeshConversion::SplitMeshesPerMaterial(FbxScene* scene, bool replace)
{
    if (scene == nullptr) return false;
    const FbxObjectQuery query = FbxObjectQuery::ObjectType(FbxRegisteredClassId(FbxClassRow::Mesh));
    // The meshes are collected before any is split, because splitting adds meshes to the scene and
    // may destroy the source, which would shift the query's results during the walk.
    std::vector<FbxMesh*> meshes;
    for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCountMatching(query); ++i)
        meshes.push_back(static_cast<FbxMesh*>(scene->RootProperty().GetSrcObjectMatching(query, i)));
    bool result = true;
    // The split stands on the left of the && so that it still runs after an earlier mesh has
    // failed. One failure makes the whole result false.
    for (FbxMesh* mesh : meshes) result = SplitMeshPerMaterial(mesh, replace) && result;
    return result;
}

// First sorts the polygons into slots by material, then creates a part for each used slot, fills
// the parts polygon by polygon, and finally carries over tangents, skins and blend shapes. A mesh
// that needs no cutting returns true and is left alone. With two materials and polygon indices 0,
// 1, 1, 5, the slots are 0, 1, 1, 2, which gives three parts.
bool FbxMeshConversion::SplitMeshPerMaterial(FbxMesh* mesh, bool replace)
{
    if (mesh == nullptr) return false;
    FbxNode* node = mesh->GetNode(0);
    if (node == nullptr) return false;
    FbxGeometry* geometry = node->GetGeometry();
    // More than one material element is refused, as the polygons would then have no single
    // material to be sorted by.
    if (geometry == nullptr || geometry->MaterialElementCount() > 1) return false;
    const FbxMaterialChannel* materials =
            geometry->MaterialElementCount() == 1 ? geometry->NthMaterialElement(0) : nullptr;
    const int32_t materialCount = node->GetMaterialCount();
    int32_t slotCount = materialCount;
    const bool byPolygon = materials != nullptr && materials->GetMappingMode() == FbxLayerChannel::eByPolygon;

    // Which slots are used; invalid indices share one extra slot after the materials.
    const int32_t polygons = mesh->GetPolygonCount();
    std::vector<int32_t> polygonSlot(static_cast<size_t>(polygons), 0);
    // One place more than there are materials, which is enough because all invalid indices go to
    // the same extra slot.
    std::vector<bool> used(static_cast<size_t>(materialCount) + 1, false);
    int32_t extra = -1;
    if (byPolygon) {
        const FbxLayerChannelArray* index = materials->GetIndexArray();
        const int32_t indexCount = ArrayCount(index);
        for (int32_t p = 0; p < polygons; ++p) {
            // Polygons beyond the end of the index array count as material 0.
            const int32_t material = p < indexCount ? index->GetIntAt(p) : 0;
            int32_t slot = material;
            if (material < 0 || material >= materialCount) {
                // The extra slot is created at the first invalid index and takes the number just
                // after the last material. Later invalid indices find it in extra.
                if (extra < 0) extra = slotCount++;
                slot = extra;
            }
            used[static_cast<size_t>(slot)] = true;
            polygonSlot[static_cast<size_t>(p)] = slot;
        }
    }
    // Nothing has been changed by this point. The test counts slots and not used slots, so a mesh
    // on a node with two materials goes on even if all its polygons use one of them, and then
    // yields a single part.
    if (!(slotCount > 1 && byPolygon)) return true;

    const FbxGeometryLayer* layer0 = geometry->GetLayer(0);
    // Tangents are not among the elements that ReplicateLayerStructure creates, so this flag
    // decides whether they are generated anew for the parts.
    const bool hadTangents = layer0 != nullptr && layer0->TangentElement() != nullptr;
    FbxObject* scene = mesh->GetScene();

    std::vector<SplitSlot> slots(static_cast<size_t>(slotCount));
    for (int32_t s = 0; s < slotCount; ++s) {
        if (!used[static_cast<size_t>(s)]) continue;
        // The suffix is the slot number: slot 2 of a node called Body gives Body_Material2.
        const std::string name = std::string(node->GetName()) + "_Material" + std::to_string(s);
        FbxMesh* part = scene ? FbxMesh::CreateIn(scene, name.c_str()) : FbxMesh::Create(mManager, name.c_str());
        if (part == nullptr) continue;
        slots[static_cast<size_t>(s)].mesh = part;
        // A mesh can hang on several nodes, so each part is attached to all of them.
        for (int32_t n = 0; n < mesh->GetNodeCount(); ++n)
            if (FbxNode* owner = mesh->GetNode(n)) owner->AddNodeAttribute(part);
        ReplicateLayerStructure(part, mesh);
        if (FbxGeometryLayer* partLayer = part->GetLayer(0)) {
            if (FbxMaterialChannel* partMaterials = partLayer->GetMaterials()) {
                // The placeholder index from ReplicateLayerStructure gives way to the slot number,
                // which for a valid material is its index on the node.
                partMaterials->GetIndexArray()->Clear();
                partMaterials->GetIndexArray()->Add(&s, kFbxInt32Type);
            }
        }
    }

    for (int32_t p = 0; p < polygons; ++p) {
        SplitSlot& slot = slots[static_cast<size_t>(polygonSlot[static_cast<size_t>(p)])];
        FbxMesh* part = slot.mesh;
        if (part == nullptr) continue;
        const int32_t first = mesh->PolygonFirstVertexIndex(p);
        part->BeginPolygon(-1, -1, -1, false);
        for (int32_t j = 0; j < mesh->PolygonSize(p); ++j) {
            const int32_t controlPoint = mesh->GetPolygonVertex(p, j);
            const int32_t polygonVertex = first + j;
            auto found = slot.toNew.find(controlPoint);
            // Must be settled before the maps are updated below, since afterwards every control
            // point would look reused.
            const bool reused = found != slot.toNew.end();
            int32_t newIndex = 0;
            if (reused) {
                newIndex = found->second;
            } else {
                // Numbers follow the order of first use. Polygons 7 3 9 and 9 3 4 become 0 1 2 and
                // 2 1 3. This relies on SetControlPointAt extending the part by one point, so that
                // the next new point gets the next number.
                newIndex = part->GetControlPointsCount();
                slot.toNew.emplace(controlPoint, newIndex);
                slot.toSource.emplace(newIndex, controlPoint);
                part->SetControlPointAt(mesh->GetControlPointAt(controlPoint), newIndex);
            }
            part->AddPolygon(newIndex);
            CopyVertexLayerValues(part, mesh, p, j, polygonVertex, reused, false);
            // Kept for the blend-shape targets, whose normals are refilled later from the same
            // sequence of corners.
            slot.vertices.push_back({p, controlPoint, polygonVertex, reused});
        }
        part->EndPolygon();
        // One extra call for each polygon adds the values that belong to the polygon or to the
        // whole mesh, which the corner calls above left out.
        CopyVertexLayerValues(part, mesh, p, 0, first, false, true);
    }

    bool blendShapeCarried = false;
    // A separate loop, because filtering weights and shapes needs the complete maps and the final
    // point count of each slot.
    for (SplitSlot& slot : slots) {
        FbxMesh* part = slot.mesh;
        if (part == nullptr) continue;
        // Comes after the polygons are filled, so the normals and UV sets are already in place.
        if (hadTangents) part->GenerateTangentsForAllUVSets(false);
        // The copies still refer to the source's control points. The loop below cuts them down to
        // the slot and renumbers them.
        part->CopyDeformers(*geometry);
        const int32_t deformers = std::min(mesh->GetDeformerCount(), part->GetDeformerCount());
        // Source and clone are paired by position in the two deformer lists, and the smaller count
        // bounds the walk.
        for (int32_t j = 0; j < deformers; ++j) {
            FbxDeformer* source = mesh->GetDeformerAt(j);
            FbxDeformer* clone = part->GetDeformerAt(j);
            if (source == nullptr || clone == nullptr) continue;
            if (clone->GetDeformerType() == FbxGeometry::eSkin) {
                auto* skin = static_cast<FbxSkin*>(clone);
                // Both the skin's own blend weights and each cluster's weights are lists over
                // control points, so the same filter runs on each of them.
                FilterWeights(SkinWeights{skin}, slot);
                for (int32_t c = 0; c < skin->GetClusterCount(); ++c)
                    if (FbxCluster* cluster = skin->GetCluster(c)) FilterWeights(ClusterWeights{cluster}, slot);
            } else if (clone->GetDeformerType() == FbxGeometry::eBlendShape
                       && source->GetDeformerType() == FbxGeometry::eBlendShape) {
                blendShapeCarried = true;
                auto* from = static_cast<FbxBlendShape*>(source);
                auto* to = static_cast<FbxBlendShape*>(clone);
                const int32_t channels = std::min(from->GetBlendShapeChannelCount(), to->GetBlendShapeChannelCount());
                for (int32_t k = 0; k < channels; ++k) {
                    FbxBlendShapeChannel* fromChannel = from->GetBlendShapeChannel(k);
                    FbxBlendShapeChannel* toChannel = to->GetBlendShapeChannel(k);
                    if (fromChannel == nullptr || toChannel == nullptr) continue;
                    CarryChannelAnimation(node->GetScene(), fromChannel, toChannel);
                    const int32_t targets = std::min(fromChannel->TargetShapeCount(), toChannel->TargetShapeCount());
                    for (int32_t l = 0; l < targets; ++l) {
                        const FbxShape* fromShape = fromChannel->GetTargetShape(l);
                        FbxShape* toShape = toChannel->GetTargetShape(l);
                        if (fromShape != nullptr && toShape != nullptr) CarryShape(fromShape, toShape, slot);
                    }
                }
            }
        }
    }

    if (replace) {
        // The owners are listed first because removing the attribute from a node changes the node
        // list being walked.
        std::vector<FbxNode*> owners;
        for (int32_t n = 0; n < mesh->GetNodeCount(); ++n)
            if (FbxNode* owner = mesh->GetNode(n)) owners.push_back(owner);
        for (FbxNode* owner : owners) {
            owner->RemoveNodeAttribute(mesh);
            // With the old mesh gone from the node the default index may no longer fit, so it is
            // set back to the first attribute.
            owner->DefaultAttributeIndex.Set(0);
        }
        // Comes before Destroy, since it still needs the mesh to reach its blend shapes.
        RemoveBlendShapes(mesh, !blendShapeCarried);
        mesh->Destroy();
    }
    return true;
}

} // namespace Tessarine::fbx
