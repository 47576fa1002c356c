// Controllers of the COLLADA writer: a "skin" per skinned mesh (joints, inverse bind matrices, weights and the
// per-vertex influences) and a "morph" per mesh with blend shapes, whose target meshes are queued and written
// into "library_geometries" after the node pass.

#include "sdk/fbx/collada/FbxFileWriterCollada.h"

#include <charconv>
#include <string>
#include <vector>

#include "sdk/fbx/collada/ColladaDom.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"

namespace Tessarine::fbx {

namespace {

void AppendNumber(std::string& text, int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (!text.empty()) text.push_back(' ');
    text.append(buffer, result.ptr);
}

// The object the controller ids derive from: the node whose mesh is being written, else the first node holding
// the geometry (the geometry itself without one).
const FbxObject* IdOwner(const FbxGeometry* geometry, const FbxNode* meshNode)
{
    if (meshNode != nullptr && meshNode->GetNodeAttribute() == geometry) return meshNode;
    const FbxNode* node = geometry->GetNode(0);
    return node != nullptr ? static_cast<const FbxObject*>(node) : geometry;
}

// The shape's points written over the target's. A shape may hold fewer points than its base, or name the points
// it moves through its index list; points outside the base's are dropped, so the target keeps the base's
// topology. The shape's normals go along where the target carries one normal per control point.
void ApplyShapeToMorphTarget(FbxMesh* target, const FbxShape* shape)
{
    const int32_t pointCount = target->GetControlPointsCount();
    const FbxVec4d* points = shape->GetControlPoints();
    const int32_t shapeCount = points != nullptr ? shape->GetControlPointsCount() : 0;
    const int32_t* indices = shape->GetControlPointIndices();
    const bool sparse = indices != nullptr && shape->GetControlPointIndicesCount() == shapeCount;

    FbxLayerChannelArray* shapeNormals = nullptr;
    shape->NormalDirectArray(&shapeNormals);
    const int32_t normalCount = shapeNormals != nullptr ? shapeNormals->GetCount() : 0;
    const FbxGeometryLayer* layer0 = target->GetLayer(0);
    const FbxVec4dChannel* targetNormals = layer0 != nullptr ? layer0->GetNormals() : nullptr;
    const bool normalsByPoint = targetNormals != nullptr &&
                                targetNormals->GetMappingMode() == FbxLayerChannel::eByVertice &&
                                targetNormals->GetReferenceMode() == FbxLayerChannel::eDirect;

    FbxVec4d* out = target->GetControlPoints();
    for (int32_t i = 0; out != nullptr && i < shapeCount; ++i) {
        const int32_t at = sparse ? indices[i] : i;
        if (at < 0 || at >= pointCount) continue;
        out[at] = points[i];
        if (normalsByPoint && i < normalCount) target->SetControlPointNormalAt(shapeNormals->GetVec4dAt(i), at);
    }
}

} // namespace

bool FbxFileWriterCollada::WriteSkinController(FbxGeometry* geometry)
{
    if (geometry == nullptr) return true;
    const FbxObject* owner = IdOwner(geometry, m_meshNode);
    const FbxText n = owner->GetNameText();
    const FbxText c = DerivedId(owner, "Controller");
    const FbxText jointsId = c + "-Joints";
    const FbxText matricesId = c + "-Matrices";
    const FbxText weightsId = c + "-Weights";
    const FbxText source = "#" + DerivedId(owner, geometry->GetShapeCount() > 0 ? "-lib-morph" : "-lib");

    xmlNodePtr controller = AddEmptyElement(GetLibrary("library_controllers"), "controller");
    SetAttributeText(controller, "id", c);
    xmlNodePtr skin = AddEmptyElement(controller, "skin");
    SetAttributeText(skin, "source", source);

    // The bind shape matrix is the mesh's bind transform, which every cluster carries; a skin without clusters
    // binds the mesh where it is.
    const FbxSkin* firstSkin = FbxDeformCast<FbxSkin>(geometry->GetDeformer(0, FbxGeometry::eSkin));
    const FbxCluster* firstCluster = firstSkin != nullptr ? firstSkin->GetCluster(0) : nullptr;
    FbxAffineMatrix bindShape;
    if (firstCluster != nullptr) firstCluster->GetTransformMatrix(bindShape);
    AddTextElement(skin, "bind_shape_matrix", ColladaDom::FormatMatrix(FbxMatrix4x4(bindShape)));

    // Joints: the linked clusters of every skin, in order.
    std::vector<const FbxCluster*> joints;
    std::vector<FbxText> jointNames;
    bool warned = false;
    const int32_t skins = geometry->GetDeformerCount(FbxGeometry::eSkin);
    for (int32_t s = 0; s < skins; ++s) {
        const FbxSkin* skinDeformer = FbxDeformCast<FbxSkin>(geometry->GetDeformer(s, FbxGeometry::eSkin));
        const int32_t clusters = skinDeformer != nullptr ? skinDeformer->GetClusterCount() : 0;
        for (int32_t k = 0; k < clusters; ++k) {
            const FbxCluster* cluster = skinDeformer->GetCluster(k);
            const FbxNode* link = cluster != nullptr ? cluster->GetLink() : nullptr;
            if (link == nullptr) {
                if (!warned) {
                    ReportWarning(("Not able to export all links for mesh " + n).GetChars());
                    warned = true;
                }
                continue;
            }
            const int32_t mode = cluster->GetLinkMode();
            if (mode != FbxCluster::eNormalize && mode != FbxCluster::eTotalOne) {
                ReportWarning(("link " + link->GetNameText() +
                               "'s mode is not supported. It will be treated as mode eTotalOne.")
                                  .GetChars());
                warned = true;
            }
            joints.push_back(cluster);
            jointNames.push_back(link->GetNameText());
        }
    }
    ColladaDom::AddNameSource(skin, jointsId.GetChars(), jointNames.data(), static_cast<int>(jointNames.size()),
                              "name", true);

    // Inverse bind matrices, transposed so that each written row of four ends with its translation. A link
    // matrix that cannot be inverted binds at the identity.
    FbxDynArray<FbxMatrix4x4> matrices;
    for (const FbxCluster* cluster : joints) {
        FbxAffineMatrix link;
        cluster->GetTransformLinkMatrix(link);
        FbxAffineMatrix inverse;
        if (!link.TryInverse(inverse))
            ReportWarning(("bind matrix of link " + cluster->GetLink()->GetNameText() +
                           " cannot be inverted: the identity is written")
                              .GetChars());
        matrices.Add(FbxMatrix4x4(inverse).Transposed());
    }
    ColladaDom::AddMatrixSource(skin, matricesId.GetChars(), matrices.GetData(), matrices.GetCount());

    // Influences: one pass over the clusters files each (joint, weight) under its control point, so the
    // vertex-major text is written without searching any cluster. A cluster naming one control point twice
    // counts its first entry only; indices outside the control points and entries without a weight are skipped.
    const int32_t pointCount = geometry->GetControlPointsCount() > 0 ? geometry->GetControlPointsCount() : 0;
    std::vector<int32_t> start(static_cast<size_t>(pointCount) + 1, 0);
    std::vector<int32_t> seen(static_cast<size_t>(pointCount), -1);
    const auto forEachInfluence = [&](auto&& visit) {
        std::fill(seen.begin(), seen.end(), -1);
        for (int32_t j = 0; j < static_cast<int32_t>(joints.size()); ++j) {
            const FbxCluster* cluster = joints[j];
            const int32_t* indices = cluster->GetControlPointIndices();
            const double* weights = cluster->GetControlPointWeights();
            int32_t count = cluster->GetControlPointIndicesCount();
            if (cluster->GetControlPointWeightsCount() < count) count = cluster->GetControlPointWeightsCount();
            if (indices == nullptr || weights == nullptr) count = 0;
            for (int32_t k = 0; k < count; ++k) {
                const int32_t point = indices[k];
                if (point < 0 || point >= pointCount || seen[point] == j) continue;
                seen[point] = j;
                visit(point, j, weights[k]);
            }
        }
    };
    forEachInfluence([&](int32_t point, int32_t, double) { ++start[point + 1]; });
    for (int32_t p = 0; p < pointCount; ++p) start[p + 1] += start[p];
    struct Influence {
        int32_t joint;
        float weight;
    };
    std::vector<Influence> influences(static_cast<size_t>(start[pointCount]));
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    forEachInfluence([&](int32_t point, int32_t joint, double weight) {
        influences[fill[point]++] = {joint, static_cast<float>(weight)};
    });

    std::vector<double> weights;
    weights.reserve(influences.size() + 1);
    weights.push_back(1.0);
    std::string vcount;
    std::string v;
    vcount.reserve(static_cast<size_t>(pointCount) * 2);
    v.reserve(influences.size() * 12);
    for (int32_t p = 0; p < pointCount; ++p) {
        for (int32_t i = start[p]; i < start[p + 1]; ++i) {
            AppendNumber(v, influences[i].joint);
            AppendNumber(v, static_cast<int32_t>(weights.size()));
            weights.push_back(static_cast<double>(influences[i].weight));
        }
        AppendNumber(vcount, start[p + 1] - start[p]);
    }
    ColladaDom::AddDoubleSource(skin, weightsId.GetChars(), nullptr, 0, weights.data(),
                                static_cast<int>(weights.size()), true);

    xmlNodePtr jointsElement = AddEmptyElement(skin, "joints");
    ColladaDom::AddInput(jointsElement, "JOINT", jointsId.GetChars(), -1, -1);
    ColladaDom::AddInput(jointsElement, "INV_BIND_MATRIX", matricesId.GetChars(), -1, -1);
    xmlNodePtr vertexWeights = AddEmptyElement(skin, "vertex_weights");
    SetAttributeText(vertexWeights, "count", FbxText(static_cast<int>(pointCount)));
    ColladaDom::AddInput(vertexWeights, "JOINT", jointsId.GetChars(), 0, -1);
    ColladaDom::AddInput(vertexWeights, "WEIGHT", weightsId.GetChars(), 1, -1);
    AddTextElement(vertexWeights, "vcount", vcount.c_str());
    AddTextElement(vertexWeights, "v", v.c_str());
    return true;
}

FbxText FbxFileWriterCollada::MorphWeightsSourceId(FbxNode* node)
{
    const FbxGeometry* geometry = node != nullptr ? FbxDeformCast<FbxGeometry>(node->GetNodeAttribute()) : nullptr;
    if (geometry == nullptr || geometry->GetShapeCount() == 0) return FbxText();
    return DerivedId(node, "-lib-morph") + "-weights";
}

bool FbxFileWriterCollada::WriteMorphController(FbxGeometry* geometry)
{
    if (geometry == nullptr) return true;
    const FbxObject* owner = IdOwner(geometry, m_meshNode);
    const FbxText m = DerivedId(owner, "-lib-morph");
    const FbxText targetsId = m + "-targets";
    const FbxText weightsId = m + "-weights";

    xmlNodePtr controller = AddEmptyElement(GetLibrary("library_controllers"), "controller");
    SetAttributeText(controller, "id", m);
    xmlNodePtr morph = AddEmptyElement(controller, "morph");
    SetAttributeText(morph, "source", "#" + DerivedId(owner, "-lib"));
    SetAttributeText(morph, "method", "RELATIVE");

    // Channels with a target shape, in deformer and channel order.
    std::vector<std::pair<FbxShape*, FbxText>> targets;
    std::vector<FbxText> names;
    FbxDynArray<double> weights;
    const int32_t blendShapes = geometry->GetDeformerCount(FbxGeometry::eBlendShape);
    for (int32_t b = 0; b < blendShapes; ++b) {
        FbxBlendShape* blendShape = FbxDeformCast<FbxBlendShape>(geometry->GetDeformer(b, FbxGeometry::eBlendShape));
        const int32_t channels = blendShape != nullptr ? blendShape->GetBlendShapeChannelCount() : 0;
        for (int32_t c = 0; c < channels; ++c) {
            FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            FbxShape* shape = channel != nullptr ? channel->GetTargetShape(0) : nullptr;
            if (shape == nullptr) continue;
            // The target's geometry id is its shape's name + "-lib", the name made free first, so that the target's
            // sources (named after it) are unique too.
            const FbxText id = ReserveId(shape->GetName()) + "-lib";
            ReserveId(id.GetChars());
            targets.emplace_back(shape, id);
            names.push_back(id);
            weights.Add(FbxGeometry::GetChannelDeformPercent(channel) / 100.0);
        }
    }
    const FbxText weightName("WEIGHT");
    // The targets name geometries by id: an IDREF array, as importers expect of a morph's targets.
    xmlNodePtr targetsSource = ColladaDom::AddNameSource(morph, targetsId.GetChars(), names.data(),
                                                         static_cast<int>(names.size()), "IDREF", true);
    if (xmlNodePtr array = ColladaDom::FindChildElement(targetsSource, "Name_array"))
        xmlNodeSetName(array, BAD_CAST "IDREF_array");
    ColladaDom::AddDoubleSource(morph, weightsId.GetChars(), &weightName, 1, weights.GetData(), weights.GetCount(),
                                true);
    xmlNodePtr targetsElement = AddEmptyElement(morph, "targets");
    ColladaDom::AddInput(targetsElement, "MORPH_TARGET", targetsId.GetChars(), -1, -1);
    ColladaDom::AddInput(targetsElement, "MORPH_WEIGHT", weightsId.GetChars(), -1, -1);

    FbxMesh* base = FbxDeformCast<FbxMesh>(static_cast<FbxObject*>(geometry));
    for (const auto& [shape, id] : targets) {
        FbxMesh* target = FbxMesh::Create(&GetManager(), "");
        if (target == nullptr) continue;
        if (base != nullptr) CopyMeshForMorphTarget(target, base);
        ApplyShapeToMorphTarget(target, shape);
        PendingControllerGeometries().Add(id.GetChars(), reinterpret_cast<intptr_t>(target));
    }
    return true;
}

void FbxFileWriterCollada::CopyMeshForMorphTarget(FbxMesh* target, FbxMesh* base)
{
    if (target == nullptr || base == nullptr) return;
    const int32_t count = base->GetControlPointsCount();
    target->InitControlPoints(count);
    const FbxVec4d* points = base->GetControlPoints();
    FbxVec4d* out = target->GetControlPoints();
    for (int32_t i = 0; points != nullptr && out != nullptr && i < count; ++i) out[i] = points[i];

    for (int32_t p = 0; p < base->GetPolygonCount(); ++p) {
        target->BeginPolygon(-1, -1, -1, false);
        const int32_t size = base->PolygonSize(p);
        for (int32_t v = 0; v < size; ++v) target->AddPolygon(base->GetPolygonVertex(p, v));
        target->EndPolygon();
    }
    // The layers (normals among them) follow the base; a base without normals gives a target without them.
    for (int32_t l = 0; l < base->GetLayerCount(); ++l) {
        while (target->GetLayerCount() <= l)
            if (target->CreateLayer() < 0) return;
        target->GetLayer(l)->CopyFrom(*base->GetLayer(l));
    }
}

bool FbxFileWriterCollada::WritePendingControllerGeometries()
{
    FbxStringList& pending = PendingControllerGeometries();
    if (pending.GetCount() == 0) return true;
    xmlNodePtr library = m_libraryGeometries;
    if (library == nullptr) {
        ReportError("Could not find geometry library");
        return false;
    }
    for (int32_t i = 0; i < pending.GetCount(); ++i) {
        const char* id = pending.GetStringAt(i);
        FbxMesh* mesh = reinterpret_cast<FbxMesh*>(pending.GetReferenceAt(i));
        if (mesh == nullptr) continue;
        if (ColladaDom::FindChildByAttribute(library, "id", id) == nullptr) {
            xmlNodePtr geometry = WriteGeometryFromMesh(mesh, FbxText(id));
            if (geometry != nullptr) xmlAddChild(library, geometry);
        }
        // The target mesh served this write only.
        mesh->Destroy();
        pending.SetReferenceAt(i, 0);
    }
    return true;
}

} // namespace Tessarine::fbx
