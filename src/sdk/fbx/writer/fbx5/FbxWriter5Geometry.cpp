// FBX 5 geometry records: meshes, NURBS and patches inside their "Model" block, each with its materials,
// textures, skin links, shapes and extra texture layers first.
//
// Every value read from a layer element, a polygon list or a NURBS array is bounded by the array it comes from:
// a position past the end, or an index that points outside what it indexes, is written as 0 and noted as a
// warning of the write. The scene is read only: a UV element the FBX 5 form cannot carry is written as unmapped
// without changing the element.
#include "sdk/fbx/writer/fbx5/FbxFileWriter5.h"
#include "sdk/fbx/writer/fbx5/FbxWriter5Values.h"
#include "sdk/fbx/writer/records/FbxGeomRecords.h"

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/scene/FbxNodeAttribute.h"
#include "sdk/fbx/shading/FbxSurfaceMaterial.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <cmath>

namespace Tessarine::fbx {

namespace {

// The two kinds are passed to GetDeformer in WriteGeometryCommon. The result is still cast and
// tested there, so a deformer of another class is ignored.
constexpr int32_t kDeformerSkin = 1;
constexpr int32_t kDeformerBlendShape = 2;

// Must be tested before a geometry is cast to FbxMesh, since the casts in WriteGeometryLayer and
// WriteLayerUVs are static and check nothing themselves.
bool IsMesh(const FbxGeometry& geometry)
{
    return geometry.GetAttributeType() == static_cast<int32_t>(FbxAttributeType::Mesh);
}

// A null array and a negative count both give 0. The loops in this file that run up to this count
// therefore never touch a null array, and need no test of their own.
int32_t ArrayCount(const FbxLayerChannelArray* array)
{
    if (array == nullptr) return 0;
    const int32_t count = array->GetCount();
    return count > 0 ? count : 0;
}

// x, y, z of every control point after the geometry's pivot (w too with withWeight).
void WritePoints(FbxFieldFile& file, const FbxGeometry& geometry, bool withWeight)
{
    FbxAffineMatrix pivot;
    geometry.PivotMatrix(pivot);
    const FbxVec4d* points = geometry.GetControlPoints();
    // Without a point array the count is 0 and the enclosing field stays empty.
    const int32_t count = points != nullptr ? geometry.GetControlPointsCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        // The pivot is applied to a copy; the geometry keeps its own points. WriteMeshNormals
        // applies the matching change to the normals, so the two must stay in step.
        const FbxVec4d p = pivot.TransformPoint(points[i]);
        file.FieldWriteDouble(p.x);
        file.FieldWriteDouble(p.y);
        file.FieldWriteDouble(p.z);
        // Four points give 12 numbers without the weight and 16 with it. WriteNurbs asks for the
        // weight, meshes and patches do not.
        if (withWeight) file.FieldWriteDouble(p.w);
    }
}

// A normal brought into the pivot's frame: through the inverse transpose of its 3x3 part, then made unit length.
FbxVec4d PivotNormal(const FbxAffineMatrix& inverse, const FbxVec4d& n)
{
    // Moving a normal like a point would tilt it off the surface under uneven scaling. With a
    // pivot that doubles x, the inverse holds 0.5 there, so (1, 1, 0) becomes (0.5, 1, 0) and, at
    // unit length, about (0.447, 0.894, 0). The pivot's translation plays no part.
    FbxVec4d out(n.x * inverse.ElementAt(0, 0) + n.y * inverse.ElementAt(0, 1) + n.z * inverse.ElementAt(0, 2),
                 n.x * inverse.ElementAt(1, 0) + n.y * inverse.ElementAt(1, 1) + n.z * inverse.ElementAt(1, 2),
                 n.x * inverse.ElementAt(2, 0) + n.y * inverse.ElementAt(2, 1) + n.z * inverse.ElementAt(2, 2), 0.0);
    const double length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    // A zero or non-finite length skips the division, so a zero normal stays zero instead of
    // turning into NaN.
    if (length > 0.0 && std::isfinite(length)) {
        out.x /= length;
        out.y /= length;
        out.z /= length;
    }
    return out;
}

} // namespace

// ---- the geometry's nested records ----

bool FbxFileWriter5::WriteGeometryCommon(FbxGeometry& geometry)
{
    // Writes the records that stand before the geometry's own fields. WriteMesh, WriteNurbs and
    // WritePatch call it at the start, once they know there are control points.
    const int32_t materials = geometry.MaterialCount(nullptr);
    for (int32_t i = 0; i < materials; ++i) {
        // The cast filters the slot: an empty one, or one that is not a surface material, gives no
        // record.
        if (auto* material = FbxDeformCast<FbxSurfaceMaterial>(geometry.MaterialAt(i, nullptr)))
            WriteMaterial(*material);
    }

    // All layers are visited here, not just the textured ones. WriteTexture is called once per
    // reference, so a texture used by two layers reaches it twice.
    for (int32_t layer = 0; layer < geometry.GetLayerCount(); ++layer) {
        const int32_t referenced = geometry.CountReferencedValues(layer, kFbxLayerTextureDiffuse);
        for (int32_t j = 0; j < referenced; ++j) {
            if (auto* texture =
                        FbxDeformCast<FbxTexture>(geometry.ReferencedTexture(j, layer, kFbxLayerTextureDiffuse)))
                WriteTexture(*texture);
        }
    }

    // Just the first skin of the geometry is used; its clusters become the links. Null clusters
    // are skipped.
    if (auto* skin = FbxDeformCast<FbxSkin>(geometry.GetDeformer(0, kDeformerSkin))) {
        for (int32_t i = 0; i < skin->GetClusterCount(); ++i) {
            if (FbxCluster* cluster = skin->GetCluster(i)) WriteLink(*cluster);
        }
    }

    if (auto* blendShape = FbxDeformCast<FbxBlendShape>(geometry.GetDeformer(0, kDeformerBlendShape))) {
        for (int32_t i = 0; i < blendShape->GetBlendShapeChannelCount(); ++i) {
            FbxBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(i);
            // Each channel contributes its first target shape and no other. The null and count
            // tests come first, so a channel without targets yields null and is skipped below.
            FbxShape* shape =
                    channel != nullptr && channel->TargetShapeCount() > 0 ? channel->GetTargetShape(0) : nullptr;
            if (shape != nullptr) WriteShape(*shape, shape->GetName(), geometry);
        }
    }

    // The result is dropped on purpose of the flow here: a layer that cannot be expressed does not
    // make the geometry fail.
    WriteGeometryLayers(geometry);
    return true;
}

// Writes one "GeometryLayer" block per textured layer and returns false if any of them could not
// be expressed. The blocks are balanced in either case.
bool FbxFileWriter5::WriteGeometryLayers(FbxGeometry& geometry)
{
    FbxFieldFile& file = RecordFile();
    const int32_t textured = geometry.GetLayerCountOfType(kFbxLayerTextureDiffuse);
    // A mesh's first textured layer is told by the mesh's own fields.
    const int32_t first = IsMesh(geometry) ? 1 : 0;
    bool written = true;
    // With three textured layers, a mesh starts at 1 and writes LayerIndex 0 and 1 for textured
    // layers 1 and 2. A NURBS or patch starts at 0 and writes all three.
    for (int32_t i = 0; first + i < textured; ++i) {
        file.FieldWriteBegin("GeometryLayer");
        file.FieldWriteBlockBegin();
        file.FieldWriteIntField("LayerIndex", i);
        // The call stands left of the && so that it runs even after an earlier failure. The other
        // way round, one failed layer would leave the later blocks with nothing but their index.
        written = WriteGeometryLayer(geometry, first + i) && written;
        file.FieldWriteBlockEnd();
        file.FieldWriteEnd();
    }
    return written;
}

// The position n counts textured layers, not all layers. Every false return comes before the first
// field is written, so a rejected layer leaves no half-open block.
bool FbxFileWriter5::WriteGeometryLayer(FbxGeometry& geometry, int32_t n)
{
    FbxFieldFile& file = RecordFile();
    const FbxGeometryLayer* layer = geometry.GetLayerOfType(n, kFbxLayerTextureDiffuse);
    const FbxTextureChannel* textures = layer != nullptr ? layer->GetTextures(kFbxLayerTextureDiffuse) : nullptr;
    // Covers both a missing layer and a layer without diffuse textures.
    if (textures == nullptr) return false;
    const bool mesh = IsMesh(geometry);
    const int32_t mapping = textures->GetMappingMode();
    const FbxLayerChannelArray* indices = textures->GetIndexArray();
    const int32_t indexCount = ArrayCount(indices);
    int32_t polygons = 0;
    if (mesh) polygons = static_cast<const FbxMesh&>(geometry).GetPolygonCount();
    // The accepted cases are no mapping, one mapping for the whole geometry with at most one
    // index, and one index per polygon of a mesh. A mesh of 12 polygons passes with 12 indices and
    // fails with 11; a NURBS mapped by polygon fails.
    const bool mappable = mapping == FbxLayerChannel::eNoMappingInformation
                          || (mapping == FbxLayerChannel::eAllSame && indexCount <= 1)
                          || (mapping == FbxLayerChannel::eByPolygon && mesh && indexCount == polygons);
    if (!mappable || textures->GetReferenceMode() != FbxLayerChannel::eIndexToDirect) return false;

    file.FieldWriteBegin("LayerTextureInfo");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("TextureBlendMode", textures->GetBlendMode());
    // The test above lets three mappings through, so the final 0 can just mean no mapping.
    const int32_t textureMode = mapping == FbxLayerChannel::eByPolygon ? 6
                                : mapping == FbxLayerChannel::eAllSame ? 2
                                                                       : 0;
    file.FieldWriteIntField("TextureMode", textureMode);
    file.FieldWriteIntField("TextureIdCount", indexCount);
    const int32_t textureCount = ArrayCount(textures->GetDirectArray());
    bool outside = false;
    file.FieldWriteBegin("TextureId");
    for (int32_t i = 0; i < indexCount; ++i) {
        const int32_t id = indices->GetIntAt(i);
        // With two textures, ids 0 and 1 are kept, while -1 and 2 are written as 0.
        const bool inside = id >= 0 && id < textureCount;
        outside = outside || !inside;
        // A number is written for every index, valid or not, so the list keeps the length
        // announced in TextureIdCount.
        file.FieldWriteInt(inside ? id : 0);
    }
    file.FieldWriteEnd();
    // The flag is collected over the loop so that a list gives one warning, however many ids were
    // replaced.
    if (outside) WarnRecord("A texture id outside the layer's textures is written as 0", geometry.GetName());

    // Turns the position among textured layers into a plain layer index, because GetLayer counts
    // all layers. Passing n directly would pick the wrong layer as soon as an untextured one comes
    // before it.
    const int32_t layerIndex = geometry.LayerIndexOfType(n, kFbxLayerTextureDiffuse);
    const FbxGeometryLayer* uvLayer = geometry.GetLayer(layerIndex);
    const FbxUVChannel* uvs = uvLayer != nullptr ? uvLayer->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    if (uvs != nullptr) WriteLayerUVs(geometry, *uvs);
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// Settles the mapping first, since the mode that opens the record depends on it, then writes the
// UVs and, for indexed ones, their indices. Each check can just lower the mapping to none, never
// raise it.
void FbxFileWriter5::WriteLayerUVs(const FbxGeometry& geometry, const FbxUVChannel& uvs)
{
    FbxFieldFile& file = RecordFile();
    // The mapping the FBX 5 form can carry; anything else is written as unmapped (the element stays as it is).
    int32_t mapping = uvs.GetMappingMode();
    const int32_t reference = uvs.GetReferenceMode();
    const FbxLayerChannelArray* direct = uvs.GetDirectArray();
    const FbxLayerChannelArray* indices = uvs.GetIndexArray();
    const int32_t uvCount = ArrayCount(direct);
    const int32_t indexCount = ArrayCount(indices);
    // The number of places that receive a UV. Direct UVs are used one by one, so it is their own
    // count; indexed ones are counted by their indices.
    const int32_t used = reference == FbxLayerChannel::eDirect ? uvCount : indexCount;
    if (mapping != FbxLayerChannel::eNoMappingInformation && mapping != FbxLayerChannel::eByVertice
        && mapping != FbxLayerChannel::eByPolygonVertex)
        mapping = FbxLayerChannel::eNoMappingInformation;
    if (reference != FbxLayerChannel::eDirect && reference != FbxLayerChannel::eIndexToDirect)
        mapping = FbxLayerChannel::eNoMappingInformation;
    // A cube of 8 points and 6 quads needs 8 entries when mapped by vertex and 24 by polygon
    // vertex. Any other count cannot be assigned and drops the mapping.
    if (mapping == FbxLayerChannel::eByVertice && used != geometry.GetControlPointsCount())
        mapping = FbxLayerChannel::eNoMappingInformation;
    // The mesh test must come first, as the || then keeps a NURBS or patch away from the cast.
    if (mapping == FbxLayerChannel::eByPolygonVertex
        && (!IsMesh(geometry) || static_cast<const FbxMesh&>(geometry).GetPolygonVertexCount() != used))
        mapping = FbxLayerChannel::eNoMappingInformation;
    const bool indexed = reference == FbxLayerChannel::eIndexToDirect;
    // The indexed form is one above the direct form: 3 and 4 by vertex, 7 and 8 by polygon vertex.
    // The 0 means unmapped.
    int32_t uvMode = 0;
    if (mapping == FbxLayerChannel::eByVertice) uvMode = indexed ? 4 : 3;
    else if (mapping == FbxLayerChannel::eByPolygonVertex) uvMode = indexed ? 8 : 7;
    file.FieldWriteIntField("UVMode", uvMode);
    // An unmapped element consists of its mode alone; no count or list follows.
    if (uvMode == 0) return;

    file.FieldWriteIntField("UVCount", uvCount);
    file.FieldWriteBegin("UV");
    // Each UV takes two numbers, so a UVCount of 4 is followed by 8 values.
    for (int32_t i = 0; i < uvCount; ++i) {
        const FbxVec2d uv = direct->GetVec2dAt(i);
        file.FieldWriteDouble(uv.x);
        file.FieldWriteDouble(uv.y);
    }
    file.FieldWriteEnd();
    // Direct UVs are taken in order and need no index list.
    if (!indexed) return;
    file.FieldWriteIntField("UVIdCount", indexCount);
    bool outside = false;
    file.FieldWriteBegin("UVId");
    for (int32_t i = 0; i < indexCount; ++i) {
        const int32_t id = indices->GetIntAt(i);
        // The index is held against the UVs just written. With 4 UVs the valid range is 0 to 3,
        // and 4 becomes 0.
        const bool inside = id >= 0 && id < uvCount;
        outside = outside || !inside;
        file.FieldWriteInt(inside ? id : 0);
    }
    file.FieldWriteEnd();
    if (outside) WarnRecord("A UV index outside the layer's UVs is written as 0", geometry.GetName());
}

// ---- mesh ----

bool FbxFileWriter5::WriteMesh(FbxMesh& mesh)
{
    // Returns before the nested records, so a mesh without points writes no materials, textures or
    // links either. This counts as success.
    if (mesh.GetControlPointsCount() <= 0 || mesh.GetControlPoints() == nullptr) return true;
    FbxFieldFile& file = RecordFile();
    WriteGeometryCommon(mesh);
    file.FieldWriteIntField("GeometryVersion", 123);
    WriteMeshVertices(mesh);
    WriteMeshNormals(mesh);
    WriteMaterialAssignation(mesh);
    WriteTextureAssignation(mesh);
    WritePolygonVertexIndex(mesh);
    WritePolygonGroups(mesh);
    WriteGeometryUVInfo(mesh);
    // The results of the steps above and of this one are not passed on. Colours that do not fit
    // are left out while the mesh still reports true.
    WriteVertexColorInfo(mesh);
    return true;
}

bool FbxFileWriter5::WriteMeshVertices(FbxMesh& mesh)
{
    FbxFieldFile& file = RecordFile();
    // Points are written in control point order, three numbers each. The indices in
    // PolygonVertexIndex refer to this order.
    file.FieldWriteBegin("Vertices");
    WritePoints(file, mesh, false);
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteMeshNormals(FbxMesh& mesh)
{
    // Takes the first layer that has normals, which need not be layer 0. Without one the record is
    // left out.
    const FbxGeometryLayer* layer = mesh.GetLayerOfType(0, kFbxLayerNormal);
    const FbxLayerChannel* normals = layer != nullptr ? layer->GetNormals() : nullptr;
    if (normals == nullptr) return true;
    FbxFieldFile& file = RecordFile();
    FbxAffineMatrix pivot;
    mesh.PivotMatrix(pivot);
    // The tolerance of 0 accepts an exact identity alone. In that case normals are written as
    // stored, with their own length; otherwise PivotNormal also makes them unit length.
    const bool identity = pivot.IsIdentity(0.0);
    // Built from the same pivot that WritePoints applies, so the normals fit the vertices in the
    // file. It is computed once, ahead of the loop.
    const FbxAffineMatrix inverse = pivot.Inverse();
    const FbxLayerChannelArray* direct = normals->GetDirectArray();
    const int32_t count = ArrayCount(direct);
    file.FieldWriteBegin("Normals");
    for (int32_t i = 0; i < count; ++i) {
        FbxVec4d n = direct->GetVec4dAt(i);
        if (!identity) n = PivotNormal(inverse, n);
        file.FieldWriteDouble(n.x);
        file.FieldWriteDouble(n.y);
        file.FieldWriteDouble(n.z);
    }
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteMaterialAssignation(FbxMesh& mesh)
{
    FbxFieldFile& file = RecordFile();
    const FbxGeometryLayer* layer = mesh.GetLayer(0);
    const FbxLayerChannel* element = layer != nullptr ? layer->GetMaterials() : nullptr;
    // A missing element reads as mapping 0 and reference 0 and goes through the defaults below.
    const int32_t mapping = element != nullptr ? element->GetMappingMode() : 0;
    const int32_t reference = element != nullptr ? element->GetReferenceMode() : 0;
    const int32_t materials = mesh.MaterialCount(nullptr);

    // One entry for the whole mesh is the fallback, also for mappings this record does not handle.
    // A mesh with 6 polygons writes 6 numbers when mapped by polygon and 1 here.
    int32_t count = 1;
    int32_t assignation = FbxLayerChannel::eAllSame;
    if (mapping == FbxLayerChannel::eByVertice) {
        assignation = FbxLayerChannel::eByVertice;
        count = mesh.GetControlPointsCount();
    } else if (mapping == FbxLayerChannel::eByPolygon) {
        assignation = FbxLayerChannel::eByPolygon;
        count = mesh.GetPolygonCount();
    }
    file.FieldWriteStringField("MaterialAssignation", FbxMappingToken(assignation));

    // The index array is consulted for the two indexed reference modes alone. For any other mode
    // the pointer stays null, which selects the branch without indices in the loop.
    const FbxLayerChannelArray* indices =
            element != nullptr && (reference == FbxLayerChannel::eIndex || reference == FbxLayerChannel::eIndexToDirect)
                    ? element->GetIndexArray()
                    : nullptr;
    const int32_t indexCount = ArrayCount(indices);
    bool missing = false;
    file.FieldWriteBegin("Materials");
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        // With no materials every entry is 0, and no warning is raised.
        if (materials > 0) {
            if (indices == nullptr) {
                // Without indices every entry names the last material: with 3 materials that is 2.
                value = materials - 1;
            } else if (i < indexCount) {
                value = indices->GetIntAt(i);
                // With 3 materials the valid range is 0 to 2. An index of 3 becomes 0, and so does
                // a place past the end of the index array in the branch below.
                if (value < 0 || value >= materials) {
                    value = 0;
                    missing = true;
                }
            } else {
                missing = true;
            }
        }
        file.FieldWriteInt(value);
    }
    file.FieldWriteEnd();
    if (missing) WarnRecord("A material index missing or outside the node's materials is written as 0", mesh.GetName());
    return true;
}

bool FbxFileWriter5::WriteTextureAssignation(FbxMesh& mesh)
{
    // Describes the first textured layer of the mesh, the one that WriteGeometryLayers skips for
    // meshes.
    const FbxGeometryLayer* layer = mesh.GetLayerOfType(0, kFbxLayerTextureDiffuse);
    const FbxTextureChannel* textures = layer != nullptr ? layer->GetTextures(kFbxLayerTextureDiffuse) : nullptr;
    if (textures == nullptr) return true;
    FbxFieldFile& file = RecordFile();
    // One texture for the whole mesh needs no id list, so the mode is all that is written.
    if (textures->GetMappingMode() == FbxLayerChannel::eAllSame) {
        file.FieldWriteStringField("TextureMode", "ByModel");
        return true;
    }
    // Mappings other than these two leave no texture fields in the mesh record.
    if (textures->GetMappingMode() != FbxLayerChannel::eByPolygon) return true;
    file.FieldWriteStringField("TextureMode", "ByPolygon");
    const FbxLayerChannelArray* indices = textures->GetIndexArray();
    const int32_t indexCount = ArrayCount(indices);
    const int32_t textureCount = ArrayCount(textures->GetDirectArray());
    bool missing = false;
    file.FieldWriteBegin("TextureId");
    for (int32_t polygon = 0; polygon < mesh.GetPolygonCount(); ++polygon) {
        // A polygon past the end of the index array gets -1, which fails the range test below.
        // Missing and invalid ids thus take the same path, and the list has one entry per polygon.
        const int32_t id = polygon < indexCount ? indices->GetIntAt(polygon) : -1;
        const bool inside = id >= 0 && id < textureCount;
        missing = missing || !inside;
        file.FieldWriteInt(inside ? id : 0);
    }
    file.FieldWriteEnd();
    if (missing) WarnRecord("A texture id missing or outside the layer's textures is written as 0", mesh.GetName());
    return true;
}

bool FbxFileWriter5::WritePolygonVertexIndex(FbxMesh& mesh)
{
    const int32_t polygons = mesh.GetPolygonCount();
    const int32_t* vertices = mesh.GetPolygonVertices();
    const int32_t count = mesh.GetPolygonVertexCount();
    // Guards the array access below; without polygons or vertices the field is left out.
    if (polygons <= 0 || vertices == nullptr || count <= 0) return true;
    FbxFieldFile& file = RecordFile();
    file.FieldWriteBegin("PolygonVertexIndex");
    for (int32_t polygon = 0; polygon < polygons; ++polygon) {
        const int32_t start = mesh.PolygonFirstVertexIndex(polygon);
        // A polygon ends where the next one starts. The last has no successor and ends at the
        // total count: with starts 0 and 4 and a count of 7, the polygons cover 0 to 3 and 4 to 6.
        const int32_t end = polygon + 1 < polygons ? mesh.PolygonFirstVertexIndex(polygon + 1) : count;
        // Keeps every i below inside the vertex array. An empty polygon is skipped because it has
        // no last vertex to carry the end mark.
        if (start < 0 || end > count || start >= end) continue;
        // The last vertex is complemented to mark the end of the polygon: 0, 1, 2, 3 is written as
        // 0, 1, 2, -4. Since ~v is -v - 1, vertex 0 becomes -1 and is still recognisable, which a
        // plain minus sign would not give.
        for (int32_t i = start; i < end; ++i) file.FieldWriteInt(i + 1 == end ? ~vertices[i] : vertices[i]);
    }
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WritePolygonGroups(FbxMesh& mesh)
{
    const int32_t polygons = mesh.GetPolygonCount();
    if (polygons <= 0) return true;
    bool differ = false;
    // Needs the test above, as an empty mesh has no polygon 0.
    const int32_t first = mesh.GetPolygonGroup(0);
    // The scan stops at the first difference. Groups 5, 5, 5 write nothing, while 5, 5, 6 write
    // all three numbers.
    for (int32_t polygon = 1; polygon < polygons && !differ; ++polygon) differ = mesh.GetPolygonGroup(polygon) != first;
    if (!differ) return true;
    FbxFieldFile& file = RecordFile();
    file.FieldWriteBegin("PolygonGroup");
    for (int32_t polygon = 0; polygon < polygons; ++polygon) file.FieldWriteInt(mesh.GetPolygonGroup(polygon));
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteGeometryUVInfo(FbxMesh& mesh)
{
    FbxFieldFile& file = RecordFile();
    file.FieldWriteBegin("GeometryUVInfo");
    file.FieldWriteBlockBegin();
    // The block and its version are written even for a mesh without UVs, which then just states
    // that there is no mapping.
    file.FieldWriteIntField("Version", 240);
    // Two layers are involved: the mapping and the indices come from this one, the UV values from
    // layer 0.
    const FbxGeometryLayer* uvLayer = mesh.GetLayerOfType(0, kFbxLayerTextureDiffuse, true);
    const FbxUVChannel* mapped = uvLayer != nullptr ? uvLayer->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    const int32_t mapping = mapped != nullptr ? mapped->GetMappingMode() : 0;
    const FbxGeometryLayer* layer0 = mesh.GetLayer(0);
    const FbxUVChannel* uvs = layer0 != nullptr ? layer0->GetUVs(kFbxLayerTextureDiffuse) : nullptr;
    const FbxLayerChannelArray* direct = uvs != nullptr ? uvs->GetDirectArray() : nullptr;
    const int32_t count = ArrayCount(direct);
    // A missing mapped element gives mapping 0 and must end up here, because the other branch uses
    // the element without a test. This relies on neither accepted mapping having the value 0.
    if (count == 0 || (mapping != FbxLayerChannel::eByVertice && mapping != FbxLayerChannel::eByPolygonVertex)) {
        file.FieldWriteStringField("MappingInformationType", FbxMappingToken(FbxLayerChannel::eNoMappingInformation));
    } else {
        // FBX 5 says "ByPolygon" for UVs given per polygon vertex.
        file.FieldWriteStringField("MappingInformationType",
                                   mapping == FbxLayerChannel::eByVertice ? FbxMappingToken(mapping) : "ByPolygon");
        file.FieldWriteBegin("TextureUV");
        for (int32_t i = 0; i < count; ++i) {
            const FbxVec2d uv = direct->GetVec2dAt(i);
            file.FieldWriteDouble(uv.x);
            file.FieldWriteDouble(uv.y);
        }
        file.FieldWriteEnd();
        const FbxLayerChannelArray* indices = mapped->GetIndexArray();
        const int32_t indexCount = ArrayCount(indices);
        // UVs given by vertex are written without an index list, even if the element has one.
        if (mapping == FbxLayerChannel::eByPolygonVertex && indexCount > 0) {
            bool outside = false;
            file.FieldWriteBegin("TextureUVVerticeIndex");
            for (int32_t i = 0; i < indexCount; ++i) {
                const int32_t id = indices->GetIntAt(i);
                // The limit is the number of UVs just written from layer 0, not the size of the
                // array in the mapped element, because the file's index refers to the written
                // list.
                const bool inside = id >= 0 && id < count;
                outside = outside || !inside;
                file.FieldWriteInt(inside ? id : 0);
            }
            file.FieldWriteEnd();
            if (outside) WarnRecord("A UV index outside the mesh's UVs is written as 0", mesh.GetName());
        }
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

bool FbxFileWriter5::WriteVertexColorInfo(FbxMesh& mesh)
{
    const FbxGeometryLayer* layer = mesh.GetLayerOfType(0, kFbxLayerVertexColor);
    const FbxLayerChannel* colors = layer != nullptr ? layer->VertexColorElement() : nullptr;
    if (colors == nullptr) return true;
    const int32_t mapping = colors->GetMappingMode();
    // Colours can be given by vertex or by polygon vertex; with any other mapping the record is
    // left out and this still counts as success.
    if (mapping != FbxLayerChannel::eByVertice && mapping != FbxLayerChannel::eByPolygonVertex) return true;
    const int32_t expected =
            mapping == FbxLayerChannel::eByVertice ? mesh.GetControlPointsCount() : mesh.GetPolygonVertexCount();
    const FbxLayerChannelArray* direct = colors->GetDirectArray();
    const FbxLayerChannelArray* indices = colors->GetIndexArray();
    const int32_t colorCount = ArrayCount(direct);
    const int32_t indexCount = ArrayCount(indices);
    const int32_t reference = colors->GetReferenceMode();
    // Direct colours need one per place, indexed ones need one index per place with any number of
    // colours. For 8 control points mapped by vertex, 8 direct colours fit, and so do 2 colours
    // with 8 indices.
    const bool fits = (reference == FbxLayerChannel::eDirect && colorCount == expected)
                      || (reference == FbxLayerChannel::eIndexToDirect && indexCount == expected);
    // Refused before the record is opened, so a mismatch leaves nothing behind in the file.
    if (!fits) return false;

    FbxFieldFile& file = RecordFile();
    file.FieldWriteBegin("VertexColorInfo");
    file.FieldWriteBlockBegin();
    file.FieldWriteIntField("Version", 100);
    file.FieldWriteStringField("MappingInformationType", FbxMappingToken(mapping));
    file.FieldWriteBegin("Colors");
    // The full colour array is written, four numbers each, even where indices use just part of it.
    // The list below therefore keeps its indices unchanged.
    for (int32_t i = 0; i < colorCount; ++i) {
        const FbxVec4d color = direct->GetVec4dAt(i);
        file.FieldWriteDouble(color.x);
        file.FieldWriteDouble(color.y);
        file.FieldWriteDouble(color.z);
        file.FieldWriteDouble(color.w);
    }
    file.FieldWriteEnd();
    if (reference == FbxLayerChannel::eIndexToDirect) {
        bool outside = false;
        file.FieldWriteBegin("ColorIndex");
        for (int32_t i = 0; i < indexCount; ++i) {
            const int32_t id = indices->GetIntAt(i);
            const bool inside = id >= 0 && id < colorCount;
            outside = outside || !inside;
            file.FieldWriteInt(inside ? id : 0);
        }
        file.FieldWriteEnd();
        if (outside) WarnRecord("A colour index outside the mesh's colours is written as 0", mesh.GetName());
    }
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
    return true;
}

// ---- NURBS and patches ----

bool FbxFileWriter5::WriteNurbs(FbxNurbs& nurbs)
{
    // Everything below reads through this pointer, which is either the given NURBS or its
    // transposed copy. The scene's own object is not altered.
    FbxNurbs* surface = &nurbs;
    FbxNurbs* copy = nullptr;
    if (nurbs.GetApplyFlipUV() || nurbs.GetApplyFlipLinks()) {
        FbxMeshConversion conversion(&GetManager());
        copy = conversion.CopyNurbsTransposed(&nurbs, nurbs.GetApplyFlipUV(), nurbs.GetApplyFlipLinks());
        // If no copy could be made, the NURBS is written as it stands.
        if (copy != nullptr) surface = copy;
    }
    // An enclosing condition rather than an early return, so that the copy is still destroyed at
    // the end when there are no points.
    if (surface->GetControlPointsCount() > 0 && surface->GetControlPoints() != nullptr) {
        FbxFieldFile& file = RecordFile();
        file.FieldWriteStringField("Type", "Nurb");
        WriteGeometryCommon(*surface);
        file.FieldWriteIntField("NurbVersion", 100);
        file.FieldWriteBegin("SurfaceDisplay");
        file.FieldWriteInt(surface->GetSurfaceMode());
        // The U and V steps are written twice, here after the surface mode and again in "Step".
        // Both must come from the same surface.
        file.FieldWriteInt(surface->GetUStep());
        file.FieldWriteInt(surface->GetVStep());
        file.FieldWriteEnd();
        file.FieldWriteBegin("NurbOrder");
        file.FieldWriteInt(surface->GetUOrder());
        file.FieldWriteInt(surface->GetVOrder());
        file.FieldWriteEnd();
        file.FieldWriteBegin("Dimensions");
        file.FieldWriteInt(surface->GetUCount());
        file.FieldWriteInt(surface->GetVCount());
        file.FieldWriteEnd();
        file.FieldWriteBegin("Step");
        file.FieldWriteInt(surface->GetUStep());
        file.FieldWriteInt(surface->GetVStep());
        file.FieldWriteEnd();
        // Any type other than periodic and closed is written as "Open".
        const auto form = [](int32_t type) {
            return type == FbxNurbs::ePeriodic ? "Periodic" : type == FbxNurbs::eClosed ? "Closed" : "Open";
        };
        file.FieldWriteBegin("Form");
        file.FieldWriteString(form(surface->GetNurbsUType()));
        file.FieldWriteString(form(surface->GetNurbsVType()));
        file.FieldWriteEnd();
        file.FieldWriteBegin("Points");
        WritePoints(file, *surface, true);
        file.FieldWriteEnd();

        // The multiplicities hold one entry per row and column; the knot vectors what their allocation holds.
        bool missing = false;
        // A null array still gives the full number of entries, as zeros, so the length agrees with
        // "Dimensions". Both helpers share the missing flag, which leads to a single warning after
        // the four lists.
        const auto writeInts = [&](const char* name, const int32_t* values, int32_t count) {
            file.FieldWriteBegin(name);
            for (int32_t i = 0; i < count; ++i) {
                missing = missing || values == nullptr;
                file.FieldWriteInt(values != nullptr ? values[i] : 0);
            }
            file.FieldWriteEnd();
        };
        // Two bounds are needed: count is how many knots the surface should have, readable how
        // many its allocation holds. With 10 and 8, the last two are written as 0 instead of being
        // read.
        const auto writeKnots = [&](const char* name, const double* values, int32_t count, int32_t readable) {
            file.FieldWriteBegin(name);
            for (int32_t i = 0; i < count; ++i) {
                const bool inside = values != nullptr && i < readable;
                missing = missing || !inside;
                file.FieldWriteDouble(inside ? values[i] : 0.0);
            }
            file.FieldWriteEnd();
        };
        writeInts("MultiplicityU", surface->GetUMultiplicityVector(), surface->GetUCount());
        writeInts("MultiplicityV", surface->GetVMultiplicityVector(), surface->GetVCount());
        writeKnots("KnotVectorU", surface->UKnotArray(), surface->UKnotCount(), surface->UKnotsReadable());
        writeKnots("KnotVectorV", surface->VKnotArray(), surface->VKnotCount(), surface->VKnotsReadable());
        // Uses the name of the given NURBS rather than that of the temporary copy, so the warning
        // points at the object in the scene.
        if (missing) WarnRecord("Missing NURBS multiplicities or knots are written as 0", nurbs.GetName());
        file.FieldWriteIntField("Materials", surface->MaterialCount(nullptr));
    }
    // The copy belongs to this function. It goes last because surface may point at it throughout
    // the record.
    if (copy != nullptr) copy->Destroy();
    return true;
}

void FbxFileWriter5::WritePatchTypeName(int32_t type)
{
    // The position in the table is the patch type, so the order must not change and the bound
    // below must follow the table's length.
    static constexpr const char* kNames[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    // A type outside 0 to 4 writes no string instead of reading past the table.
    if (type >= 0 && type <= 4) RecordFile().FieldWriteString(kNames[type]);
}

bool FbxFileWriter5::WritePatch(FbxPatch& patch)
{
    // Tested before the first field, so a patch without points leaves no trace and still returns
    // true.
    if (patch.GetControlPointsCount() <= 0 || patch.GetControlPoints() == nullptr) return true;
    FbxFieldFile& file = RecordFile();
    file.FieldWriteStringField("Type", "Patch");
    WriteGeometryCommon(patch);
    file.FieldWriteIntField("PatchVersion", 100);
    file.FieldWriteBegin("SurfaceDisplay");
    file.FieldWriteInt(patch.GetSurfaceMode());
    file.FieldWriteInt(patch.GetUStep());
    file.FieldWriteInt(patch.GetVStep());
    file.FieldWriteEnd();
    file.FieldWriteBegin("PatchType");
    // U comes before V here and in the other paired fields, so swapping one pair would exchange
    // the directions for that field alone.
    WritePatchTypeName(patch.GetPatchUType());
    WritePatchTypeName(patch.GetPatchVType());
    file.FieldWriteEnd();
    file.FieldWriteBegin("Dimensions");
    file.FieldWriteInt(patch.GetUCount());
    file.FieldWriteInt(patch.GetVCount());
    file.FieldWriteEnd();
    file.FieldWriteBegin("Step");
    file.FieldWriteInt(patch.GetUStep());
    file.FieldWriteInt(patch.GetVStep());
    file.FieldWriteEnd();
    file.FieldWriteBegin("Closed");
    Fbx5WriteIntBool(file, patch.GetUClosed());
    Fbx5WriteIntBool(file, patch.GetVClosed());
    file.FieldWriteEnd();
    file.FieldWriteBegin("UCapped");
    // The capped fields pair the bottom and top of one direction, unlike "Closed", which pairs U
    // with V.
    Fbx5WriteIntBool(file, patch.GetUCappedBottom());
    Fbx5WriteIntBool(file, patch.GetUCappedTop());
    file.FieldWriteEnd();
    file.FieldWriteBegin("VCapped");
    Fbx5WriteIntBool(file, patch.GetVCappedBottom());
    Fbx5WriteIntBool(file, patch.GetVCappedTop());
    file.FieldWriteEnd();
    file.FieldWriteBegin("Points");
    // Three numbers per point: a patch is written without the weight that NURBS points carry.
    WritePoints(file, patch, false);
    file.FieldWriteEnd();
    // A count of materials, as for NURBS, while the mesh field of the same name is a list of
    // indices.
    file.FieldWriteIntField("Materials", patch.MaterialCount(nullptr));
    return true;
}

} // namespace Tessarine::fbx
