// Baking the meshes of several nodes into one mesh in world space on a new node: control points are moved by each
// node's geometry world matrix and numbered in blocks, polygons, edges, skins and materials are concatenated, and
// each layer element kind is carried when the meshes agree on it.

#include <vector>

#include "sdk/fbx/core/FbxClassRecords.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxMeshMergeValues.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

using MeshValueCopy::AppendRawValue;
using MeshValueCopy::ArrayCount;
using MeshValueCopy::ValuePosition;

// One listed mesh with its node, block offset and matrices.
struct MergePart {
    FbxNode* node;
    FbxMesh* mesh;
    // Number of control points in all the parts listed before this one, so point i of this mesh
    // becomes point offset + i of the merged mesh. Meshes of 8, 4 and 6 points get offsets 0, 8
    // and 12.
    int32_t offset;
    FbxAffineMatrix world;
    // Inverse transpose of world, which keeps a normal perpendicular to its surface under uneven
    // scaling. With x scaled by 2, the normal direction (1, 1, 0) becomes (0.5, 1, 0), whereas
    // world itself would give (2, 1, 0).
    FbxAffineMatrix normalMatrix;
};

// A direction through the upper 3x3 of the matrix (row vectors), w kept.
FbxVec4d TransformDirection(const FbxAffineMatrix& m, const FbxVec4d& v)
{
    FbxVec4d result;
    // Row 3 is not read, so no translation enters a direction. The length is whatever the matrix
    // makes it.
    for (int c = 0; c < 3; ++c) result[c] = v.x * m.ElementAt(0, c) + v.y * m.ElementAt(1, c) + v.z * m.ElementAt(2, c);
    // For tangents, w holds the handedness sign (1 or -1) that TriangleTangentFrame stores, so it
    // must not be mixed into the product.
    result.w = v.w;
    return result;
}

// The values of an element in component order: through the index array unless Direct.
int32_t ValueCount(const FbxLayerChannel* element)
{
    // An indexed element counts its index entries, not its distinct values: 24 corners sharing 6
    // stored normals count as 24. A null array counts as 0.
    if (element->GetReferenceMode() == FbxLayerChannel::eDirect) return ArrayCount(element->GetDirectArray());
    return ArrayCount(element->GetIndexArray());
}

// Copies the value at a direct position (a zero value outside the array) into the destination's direct array.
void AppendRaw(const FbxLayerChannel* source, int32_t slot, FbxLayerChannel* destination)
{
    // A null source still appends one zero value, so the destination grows by one entry either way
    // and later values keep their positions.
    AppendRawValue(source ? source->GetDirectArray() : nullptr, slot, destination->GetDirectArray());
}

// Components of a mesh under a mapping.
int32_t ComponentCount(const FbxMesh* mesh, FbxLayerChannel::MappingInformationType mapping)
{
    switch (mapping) {
    case FbxLayerChannel::eByVertice:
        return mesh->GetControlPointsCount();
    case FbxLayerChannel::eByPolygonVertex:
        return mesh->GetPolygonVertexCount();
    case FbxLayerChannel::eByPolygon:
        return mesh->GetPolygonCount();
    case FbxLayerChannel::eByEdge:
        return mesh->EdgeCount();
    // Mappings without a component list, such as eAllSame, count as 0, so loops over the
    // components do nothing for them.
    default:
        return 0;
    }
}

using FirstElementFn = const FbxLayerChannel* (*)(const FbxMesh*);

// Every mesh has one and all share a mapping from the allowed list; the mapping, or eNoMappingInformation.
FbxLayerChannel::MappingInformationType AllAgree(const std::vector<MergePart>& parts, FirstElementFn first,
                                                 std::initializer_list<FbxLayerChannel::MappingInformationType> allowed)
{
    FbxLayerChannel::MappingInformationType mapping = FbxLayerChannel::eNoMappingInformation;
    for (size_t k = 0; k < parts.size(); ++k) {
        const FbxLayerChannel* element = first(parts[k].mesh);
        // One mesh without the element rejects the kind for all of them. The merged array is a
        // plain concatenation, and a gap would shift the values of every later mesh onto the wrong
        // components.
        if (element == nullptr) return FbxLayerChannel::eNoMappingInformation;
        if (k == 0) mapping = element->GetMappingMode();
        if (element->GetMappingMode() != mapping) return FbxLayerChannel::eNoMappingInformation;
    }
    // Agreement alone is not enough. If all meshes use eAllSame, concatenating gives one value per
    // mesh, which no single mapping of the merged mesh can express, so a mode that is not listed
    // is turned down.
    for (auto mode : allowed)
        if (mode == mapping) return mapping;
    return FbxLayerChannel::eNoMappingInformation;
}

// The meshes that have one agree and at least one has one.
FbxLayerChannel::MappingInformationType SomeAgree(const std::vector<MergePart>& parts, FirstElementFn first)
{
    FbxLayerChannel::MappingInformationType mapping = FbxLayerChannel::eNoMappingInformation;
    // Tells "nothing found yet" from "mapping already set". The loop index cannot do this as it
    // does in AllAgree, because the first mesh may be one that lacks the element.
    bool any = false;
    for (const MergePart& part : parts) {
        const FbxLayerChannel* element = first(part.mesh);
        if (element == nullptr) continue;
        if (any && element->GetMappingMode() != mapping) return FbxLayerChannel::eNoMappingInformation;
        mapping = element->GetMappingMode();
        any = true;
    }
    return any ? mapping : FbxLayerChannel::eNoMappingInformation;
}

// Vectors (normals, tangents, binormals) moved by each mesh's normal matrix.
void MergeVectors(FbxMesh* merged, const std::vector<MergePart>& parts, int32_t type, FirstElementFn first,
                  std::initializer_list<FbxLayerChannel::MappingInformationType> allowed)
{
    // The agreement is settled before the element is added, so a kind that is left out leaves no
    // empty element on the merged mesh.
    const auto mapping = AllAgree(parts, first, allowed);
    if (mapping == FbxLayerChannel::eNoMappingInformation) return;
    FbxLayerChannel* element = merged->AddElementOfType(type);
    if (element == nullptr) return;
    element->SetMappingMode(mapping);
    // Indexing is flattened: each component gets its own value. A source index of 2, 2, 0 appends
    // value 2 twice and then value 0, so no index array has to be shifted between meshes.
    element->SetReferenceMode(FbxLayerChannel::eDirect);
    for (const MergePart& part : parts) {
        const FbxLayerChannel* source = first(part.mesh);
        for (int32_t i = 0; i < ValueCount(source); ++i) {
            const FbxVec4d value = TransformDirection(part.normalMatrix,
                                                      source->GetDirectArray()->GetVec4dAt(ValuePosition(source, i)));
            element->GetDirectArray()->Add(&value, kFbxDouble4Type);
        }
    }
}

// Values copied as they are, through the source's index array.
void MergePlain(FbxMesh* merged, const std::vector<MergePart>& parts, int32_t type, FirstElementFn first,
                std::initializer_list<FbxLayerChannel::MappingInformationType> allowed)
{
    const auto mapping = AllAgree(parts, first, allowed);
    if (mapping == FbxLayerChannel::eNoMappingInformation) return;
    FbxLayerChannel* element = merged->AddElementOfType(type);
    if (element == nullptr) return;
    element->SetMappingMode(mapping);
    element->SetReferenceMode(FbxLayerChannel::eDirect);
    for (const MergePart& part : parts) {
        const FbxLayerChannel* source = first(part.mesh);
        // Raw copying needs no knowledge of the value type, which lets integers, colours and flags
        // share this path. It relies on source and destination being the same element kind, since
        // the bytes are not converted.
        for (int32_t i = 0; i < ValueCount(source); ++i) AppendRaw(source, ValuePosition(source, i), element);
    }
}

// Kinds that meshes may lack: one value per component of the filled mapping, the default for a mesh without.
void MergeOptional(FbxMesh* merged, const std::vector<MergePart>& parts, int32_t type, FirstElementFn first,
                   std::initializer_list<FbxLayerChannel::MappingInformationType> filled, const void* fallback,
                   int32_t fallbackCode)
{
    const auto mapping = SomeAgree(parts, first);
    if (mapping == FbxLayerChannel::eNoMappingInformation) return;
    FbxLayerChannel* element = merged->AddElementOfType(type);
    if (element == nullptr) return;
    element->SetMappingMode(mapping);
    element->SetReferenceMode(FbxLayerChannel::eDirect);
    bool fill = false;
    for (auto mode : filled) fill = fill || mode == mapping;
    if (!fill) return;
    for (const MergePart& part : parts) {
        const FbxLayerChannel* source = first(part.mesh);
        // The mesh's own component count drives the loop, not the number of stored values. If a
        // mesh of 12 edges has no element and the next has 5 edges with values, the result is 12
        // defaults followed by those 5 values.
        const int32_t components = ComponentCount(part.mesh, mapping);
        for (int32_t i = 0; i < components; ++i) {
            if (source == nullptr) {
                // fallback must point at a value of the type that fallbackCode names, because the
                // array reads it through an untyped pointer.
                element->GetDirectArray()->Add(fallback, fallbackCode);
                continue;
            }
            // An element with too few values is padded with zeros here: a position of -1 or past
            // the direct array still appends an entry, so the next mesh starts at the right
            // component.
            AppendRaw(source, ValuePosition(source, i), element);
        }
    }
}

// Works in two stages: the layouts of all the meshes are compared first, then an element is made
// and filled. A mismatch therefore returns with the merged mesh untouched. User data consists of
// parallel arrays, one per field, and each must end up with one value per component.
void MergeUserData(FbxMesh* merged, const std::vector<MergePart>& parts)
{
    auto first = [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthUserDataElement(0); };
    const auto mapping = SomeAgree(parts, first);
    if (mapping != FbxLayerChannel::eByPolygonVertex && mapping != FbxLayerChannel::eByPolygon
        && mapping != FbxLayerChannel::eByEdge)
        return;
    // The first element found serves as the layout. It cannot stay null past the loop, since
    // SomeAgree returns a real mapping only when at least one mesh has user data.
    const FbxUserDataChannel* layout = nullptr;
    for (const MergePart& part : parts)
        if (layout == nullptr) layout = part.mesh->NthUserDataElement(0);
    // Every mesh that has user data must have the same fields.
    for (const MergePart& part : parts) {
        const FbxUserDataChannel* element = part.mesh->NthUserDataElement(0);
        if (element == nullptr) continue;
        if (element->GetFieldCount() != layout->GetFieldCount()) return;
        for (int32_t f = 0; f < layout->GetFieldCount(); ++f)
            if (element->GetFieldType(f).GetType() != layout->GetFieldType(f).GetType()) return;
    }
    // The element is stored directly in layer 0, so that layer must exist. There may be none yet
    // if the other kinds were all left out.
    if (merged->GetLayerCount() == 0 && merged->CreateLayer() < 0) return;
    FbxUserDataChannel* element = CloneUserDataChannel(merged, *layout);
    if (element == nullptr) return;
    element->SetName(layout->GetName());
    element->SetMappingMode(mapping);
    element->SetReferenceMode(FbxLayerChannel::eDirect);
    // The clone is wanted for its fields only. Values are appended from every part, including the
    // mesh that supplied the layout, so anything left in the arrays would come out ahead of them
    // and shift the rest.
    if (element->GetIndexArray()) element->GetIndexArray()->Clear();
    element->ResizeAllFields(0);
    merged->GetLayer(0)->StoreUserDataElement(element);
    for (const MergePart& part : parts) {
        const FbxUserDataChannel* source = part.mesh->NthUserDataElement(0);
        const int32_t components = ComponentCount(part.mesh, mapping);
        for (int32_t f = 0; f < element->GetFieldCount(); ++f) {
            FbxLayerChannelArray* to = element->GetFieldArray(f);
            const FbxLayerChannelArray* from = source ? source->GetFieldArray(f) : nullptr;
            for (int32_t i = 0; to != nullptr && i < components; ++i) {
                // A mesh without user data passes a null array and position -1, which appends a
                // zero value per component. No separate default is needed, unlike in
                // MergeOptional.
                AppendRawValue(from, source ? ValuePosition(source, i) : -1, to);
            }
        }
    }
}

// UVs keep their indexing, unlike the flattened kinds: direct arrays are joined end to end and
// each index entry is moved by the number of values before its mesh. If the first mesh has 4
// values, the second mesh's entries 0, 3 and -1 become 4, 7 and -1.
void MergeUVs(FbxMesh* merged, const std::vector<MergePart>& parts)
{
    auto first = [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthUVElement(0); };
    const auto mapping = AllAgree(parts, first, {FbxLayerChannel::eByVertice, FbxLayerChannel::eByPolygonVertex});
    if (mapping == FbxLayerChannel::eNoMappingInformation) return;
    // A Direct element has no index entries to shift, so a single one leaves the UVs out for the
    // whole merge.
    for (const MergePart& part : parts)
        if (first(part.mesh)->GetReferenceMode() != FbxLayerChannel::eIndexToDirect) return;
    FbxLayerChannel* element = merged->AddElementOfType(kFbxLayerUV);
    if (element == nullptr) return;
    element->SetName("MergedUVSet0");
    element->SetMappingMode(mapping);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    int32_t offset = 0;
    for (const MergePart& part : parts) {
        const FbxLayerChannel* source = first(part.mesh);
        const int32_t values = ArrayCount(source->GetDirectArray());
        // All direct values are copied, used or not, so one constant shift is right for every
        // index entry of this mesh.
        for (int32_t i = 0; i < values; ++i) AppendRaw(source, i, element);
        const FbxLayerChannelArray* index = source->GetIndexArray();
        for (int32_t i = 0; i < ArrayCount(index); ++i) {
            const int32_t value = index->GetIntAt(i);
            // A negative entry means no value and must stay negative. With an offset of 4,
            // shifting -1 would give 3, the last UV of the mesh before.
            const int32_t shifted = value < 0 ? value : value + offset;
            element->GetIndexArray()->Add(&shifted, kFbxInt32Type);
        }
        // Advanced only after this mesh's index entries are written, because they need the count
        // of the values that precede the mesh.
        offset += values;
    }
}

// The merged material list (distinct, in order of first use) and, per polygon, each mesh's material translated
// into it. Polygons a mesh's element does not say anything about get -1, so later meshes stay aligned.
void MergeMaterials(FbxNode* node, FbxMesh* merged, const std::vector<MergePart>& parts)
{
    std::vector<FbxObject*> list;
    for (const MergePart& part : parts) {
        // A single node without materials ends the merge of materials for all, before the element
        // is added or anything is attached.
        if (part.node->GetMaterialCount() == 0) return;
        for (int32_t m = 0; m < part.node->GetMaterialCount(); ++m) {
            FbxObject* material = part.node->GetMaterial(m);
            bool known = false;
            // Materials are compared by pointer, so two separate materials with equal settings
            // both stay in the list.
            for (FbxObject* other : list) known = known || other == material;
            if (material != nullptr && !known) list.push_back(material);
        }
    }
    auto* element = static_cast<FbxMaterialChannel*>(merged->AddElementOfType(kFbxLayerMaterial));
    if (element == nullptr) return;
    element->SetMappingMode(FbxLayerChannel::eByPolygon);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    // Goes from a node's material slot to the material and then to its place in the merged list.
    // With nodes holding {red, blue} and {blue, green}, the list is red, blue, green, and slots 0
    // and 1 of the second node become 1 and 2. An empty slot gives -1.
    auto translate = [&list](const FbxNode* from, int32_t index) {
        FbxObject* material = from->GetMaterial(index);
        for (size_t i = 0; material != nullptr && i < list.size(); ++i)
            if (list[i] == material) return static_cast<int32_t>(i);
        return -1;
    };
    for (const MergePart& part : parts) {
        const FbxMaterialChannel* source = part.mesh->NthMaterialElement(0);
        const FbxLayerChannelArray* index = source ? source->GetIndexArray() : nullptr;
        const int32_t count = ArrayCount(index);
        for (int32_t p = 0; p < part.mesh->GetPolygonCount(); ++p) {
            int32_t value = -1;
            // The test against count covers an index array shorter than the polygon list: the
            // polygons past its end keep -1.
            if (source != nullptr && source->GetMappingMode() == FbxLayerChannel::eByPolygon && p < count)
                value = translate(part.node, index->GetIntAt(p));
            else if (source != nullptr && source->GetMappingMode() == FbxLayerChannel::eAllSame && count > 0)
                value = translate(part.node, index->GetIntAt(0));
            element->GetIndexArray()->Add(&value, kFbxInt32Type);
        }
    }
    // The index values written above are positions in the list, so the materials must be attached
    // in list order to a node that has none yet. MergeMeshes passes a node it has just made.
    for (FbxObject* material : list) node->AttachMaterial(material);
}

} // namespace

FbxAffineMatrix FbxMeshConversion::GeometryWorldMatrix(FbxNode* node)
{
    if (node == nullptr) return FbxAffineMatrix();
    return node->ComputeWorldGeometryMatrix(FbxTickTime(FbxTickTime::kInfinite));
}

// Adds the first skin of one mesh to the single skin of the merged mesh. It is called once per
// skinned part: the first call makes the target skin, and later calls find it and extend it.
// Clusters driven by the same link are joined, so a bone shared by several meshes ends up with one
// cluster.
void FbxMeshConversion::MergeSkin(FbxMesh* source, FbxMesh* merged, int32_t offset, FbxScene* scene)
{
    if (source == nullptr || merged == nullptr) return;
    FbxDeformer* first = source->GetDeformer(0, FbxGeometry::eSkin);
    if (first == nullptr || !first->Is(FbxSkin::StaticClassId())) return;
    auto* skin = static_cast<FbxSkin*>(first);
    FbxSkin* target = nullptr;
    if (FbxDeformer* existing = merged->GetDeformer(0, FbxGeometry::eSkin))
        if (existing->Is(FbxSkin::StaticClassId())) target = static_cast<FbxSkin*>(existing);
    if (target == nullptr) {
        target = scene ? FbxSkin::CreateIn(scene, "") : FbxSkin::Create(mManager, "");
        if (target == nullptr) return;
        merged->AttachDeformer(target);
    }
    const int32_t points = source->GetControlPointsCount();
    for (int32_t c = 0; c < skin->GetClusterCount(); ++c) {
        const FbxCluster* cluster = skin->GetCluster(c);
        if (cluster == nullptr) continue;
        FbxCluster* same = nullptr;
        for (int32_t t = 0; t < target->GetClusterCount() && same == nullptr; ++t) {
            FbxCluster* candidate = target->GetCluster(t);
            // A cluster without a link matches nothing, so unlinked clusters are copied one by one
            // and not lumped together.
            if (candidate != nullptr && cluster->GetLink() != nullptr && candidate->GetLink() == cluster->GetLink())
                same = candidate;
        }
        const int32_t count = cluster->GetControlPointIndicesCount();
        const int32_t* indices = cluster->GetControlPointIndices();
        const double* weights = cluster->GetControlPointWeights();
        // Indices come from files: those outside the source's points would land in another mesh's block.
        std::vector<int32_t> keptIndices;
        std::vector<double> keptWeights;
        for (int32_t i = 0; indices != nullptr && i < count; ++i) {
            if (indices[i] < 0 || indices[i] >= points) continue;
            // With an offset of 8 and 4 source points, index 3 becomes 11, the last point of this
            // mesh's block. Index 5 would have become 13, in the block of the next mesh.
            keptIndices.push_back(indices[i] + offset);
            keptWeights.push_back(weights != nullptr ? weights[i] : 0.0);
        }
        if (same != nullptr) {
            // Only points and weights are added. The cluster already in the target keeps its own
            // link and matrices.
            for (size_t i = 0; i < keptIndices.size(); ++i) same->AddControlPointIndex(keptIndices[i], keptWeights[i]);
            continue;
        }
        FbxCluster* copy = scene ? FbxCluster::CreateIn(scene, "") : FbxCluster::Create(mManager, "");
        if (copy == nullptr) continue;
        // The copy comes first because the bind matrix, the count and the lists set below must
        // replace the source's. The link has to be carried too, since clusters of later meshes are
        // matched by it.
        copy->Copy(*cluster);
        // The control points are already baked into world space, so the merged mesh has no
        // transform of its own at bind time. The caller must do that baking, as this method does
        // not move points.
        copy->StoreMeshBindMatrix(FbxAffineMatrix());
        // The count is set before the pointers are fetched, because changing it can reallocate the
        // arrays they point into.
        copy->SetControlPointIWCount(static_cast<int32_t>(keptIndices.size()));
        int32_t* outIndices = copy->GetControlPointIndices();
        double* outWeights = copy->GetControlPointWeights();
        for (size_t i = 0; i < keptIndices.size() && outIndices != nullptr && outWeights != nullptr; ++i) {
            outIndices[i] = keptIndices[i];
            outWeights[i] = keptWeights[i];
        }
        target->AddCluster(copy);
    }
}

// Runs in three steps: collect and check the parts, build the geometry and skin part by part, then
// merge materials and layer elements. The order of the parts fixes all the numbering, so each
// helper has to walk the same list in the same order. The source nodes and meshes are only read.
FbxNode* FbxMeshConversion::MergeMeshes(const FbxDynArray<FbxNode*>& nodes, const char* name, FbxScene* scene)
{
    if (nodes.GetCount() == 0 || scene == nullptr) return nullptr;
    // Every listed node must have a mesh before anything is made.
    std::vector<MergePart> parts;
    int32_t total = 0;
    for (int32_t k = 0; k < nodes.GetCount(); ++k) {
        FbxNode* listed = nodes[k];
        FbxMesh* mesh = listed ? listed->GetMesh() : nullptr;
        // Nothing has been created in the scene at this point, so giving up needs no clean-up.
        if (mesh == nullptr) return nullptr;
        const FbxAffineMatrix world = GeometryWorldMatrix(listed);
        // The running total before this mesh is added is its offset. A node listed twice gets two
        // blocks and its geometry appears twice.
        parts.push_back({listed, mesh, total, world, world.Inverse().Transposed()});
        total += mesh->GetControlPointsCount();
    }

    FbxNode* node = FbxNode::CreateIn(scene, name);
    FbxMesh* merged = FbxMesh::CreateIn(scene, "");
    // Either creation can fail by itself, so the object that was made is destroyed before
    // returning and no stray one stays in the scene.
    if (node == nullptr || merged == nullptr) {
        if (node) node->Destroy();
        if (merged) merged->Destroy();
        return nullptr;
    }
    node->AddNodeAttribute(merged);
    // Sized for all the parts at once, because the points are then written by position.
    merged->InitControlPoints(total);

    for (const MergePart& part : parts) {
        FbxMesh* mesh = part.mesh;
        for (int32_t i = 0; i < mesh->GetControlPointsCount(); ++i)
            merged->SetControlPointAt(part.world.TransformPoint(mesh->GetControlPointAt(i)), part.offset + i);
        for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) {
            // Polygons are added part by part in source order. By-polygon and by-polygon-vertex
            // values are appended in that same order, and this alone ties them to their polygons.
            merged->BeginPolygon(-1, -1, -1, true);
            for (int32_t j = 0; j < mesh->PolygonSize(p); ++j)
                merged->AddPolygon(mesh->GetPolygonVertex(p, j) + part.offset);
            merged->EndPolygon();
        }
        for (int32_t e = 0; e < mesh->EdgeCount(); ++e) {
            // Both ends start at -1, so an edge whose end points are not filled in is skipped.
            int32_t start = -1;
            int32_t end = -1;
            mesh->EdgeVertices(e, start, end);
            if (start >= 0 && end >= 0) merged->AddEdge(start + part.offset, end + part.offset, false);
        }
        if (mesh->GetDeformerCount(FbxGeometry::eSkin) > 0) MergeSkin(mesh, merged, part.offset, scene);
    }

    MergeMaterials(node, merged, parts);
    using M = FbxLayerChannel;
    // Normals may also be mapped by control point, since the points are concatenated in part order
    // too. Tangents and binormals below are accepted only by polygon vertex or by polygon.
    MergeVectors(merged, parts, kFbxLayerNormal,
                 [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthNormalElement(0); },
                 {M::eByVertice, M::eByPolygonVertex, M::eByPolygon});
    MergePlain(merged, parts, kFbxLayerSmoothing,
               [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthSmoothingElement(0); },
               {M::eByPolygon, M::eByEdge});
    MergeUVs(merged, parts);
    MergePlain(merged, parts, kFbxLayerVertexColor,
               [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthVertexColorElement(0); },
               {M::eByPolygonVertex, M::eByPolygon});
    MergeVectors(merged, parts, kFbxLayerTangent,
                 [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthTangentElement(0); },
                 {M::eByPolygonVertex, M::eByPolygon});
    MergeVectors(merged, parts, kFbxLayerBinormal,
                 [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthBinormalElement(0); },
                 {M::eByPolygonVertex, M::eByPolygon});
    MergePlain(merged, parts, kFbxLayerPolygonGroup,
               [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthPolygonGroupElement(0); },
               {M::eByPolygonVertex, M::eByPolygon});
    const double noCrease = 0.0;
    MergeOptional(
            merged, parts, kFbxLayerEdgeCrease,
            [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthEdgeCreaseElement(0); }, {M::eByEdge},
            &noCrease, kFbxDoubleType);
    // The type must match the kFbxBoolType code given below, since the value travels through an
    // untyped pointer.
    const bool noHole = false;
    MergeOptional(
            merged, parts, kFbxLayerHole,
            [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthHoleElement(0); }, {M::eByPolygon},
            &noHole, kFbxBoolType);
    // Visibility is the kind whose default is not zero: with the zero fill, every mesh lacking the
    // element would come out hidden.
    const bool visible = true;
    MergeOptional(
            merged, parts, kFbxLayerVisibility,
            [](const FbxMesh* mesh) -> const FbxLayerChannel* { return mesh->NthVisibilityElement(0); },
            {M::eByPolygonVertex, M::eByPolygon, M::eByEdge}, &visible, kFbxBoolType);
    MergeUserData(merged, parts);
    // A kind the meshes disagree on is simply absent from the result. Null is returned only for
    // bad input or a failed creation.
    return node;
}

} // namespace Tessarine::fbx
