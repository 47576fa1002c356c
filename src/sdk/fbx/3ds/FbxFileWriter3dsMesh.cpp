// The 3DS writer's meshes: vertices in the parent's space, the local matrix, UVs, the triangulation of polygons,
// smoothing groups, material groups per material and texture combination, the materials with their texture maps,
// and the split of meshes too large for one 3DS object.

#include "sdk/fbx/3ds/FbxFileWriter3ds.h"

#include "sdk/fbx/core/FbxAffineMatrix.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/geometry/FbxDeformer.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxLayerContainer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/obj/FbxWriterHelpers.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxSurfaceLambert.h"
#include "sdk/fbx/shading/FbxTexture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace Tessarine::fbx {

namespace {

// Layer 0's diffuse texture channel serves as the type key for both the texture elements and the
// UV elements read here, so a mesh's UVs and textures come from the same channel.
constexpr int32_t kDiffuseChannel = kFbxLayerTextureDiffuse;

// Turns a Y-up point into a Z-up one: (1, 2, 3) becomes (1, -3, 2). The mapping is a pure quarter
// turn about X with no mirroring, so triangles keep their winding and no corner order has to be
// reversed.
std::array<float, 3> ToFileAxes(const FbxVec4d& p)
{
    return {static_cast<float>(p[0]), static_cast<float>(-p[2]), static_cast<float>(p[1])};
}

// A texture of layer 0's diffuse list, null for an index outside 0 .. count - 1.
FbxTexture* DiffuseTexture(const FbxMesh* mesh, int32_t index, int32_t count)
{
    if (index < 0 || index >= count) return nullptr;
    // The index counts within the textures referenced by layer 0, whichever element supplied it,
    // so callers pass that list's length as count. A null result means "no texture" throughout
    // this code.
    return FbxDeformCast<FbxTexture>(mesh->ReferencedTexture(index, 0, kDiffuseChannel));
}

// The value index of a polygon in a material or texture element: "all same" reads entry 0, "by polygon" the
// polygon's entry (through the index array unless the element is direct); other mappings resolve the polygon's
// first corner. -1 when there is none (also for an entry past the arrays).
int32_t PolygonValueIndex(const FbxMesh* mesh, const FbxLayerChannel* element, int32_t polygon)
{
    // A polygon without corners has no first corner to resolve, so it is reported as having no
    // value before any mapping is looked at.
    if (element == nullptr || mesh->PolygonSize(polygon) < 1) return -1;
    const int32_t mapping = element->GetMappingMode();
    if (mapping == FbxLayerChannel::eAllSame || mapping == FbxLayerChannel::eByPolygon) {
        const int32_t entry = mapping == FbxLayerChannel::eAllSame ? 0 : polygon;
        // A direct entry is returned without comparing it to an array length. Callers therefore
        // range-check the result themselves: materials against the node's material count, textures
        // inside DiffuseTexture.
        if (element->GetReferenceMode() == FbxLayerChannel::eDirect) return entry;
        const FbxLayerChannelArray* indices = element->GetIndexArray();
        if (indices == nullptr || entry >= indices->GetCount()) return -1;
        return indices->GetIntAt(entry);
    }
    int32_t index = -1;
    if (!mesh->ElementValueIndex(element, polygon, 0, index)) return -1;
    return index;
}

// Copies a three-component property into out and tells whether it exists. On false, out is left
// untouched, which lets a caller keep its default value.
bool ReadColor(const FbxObject* object, const char* name, std::array<float, 3>& out)
{
    const FbxObjectProperty property = object->FindProperty(name);
    if (!property.IsValid()) return false;
    double v[3] = {0, 0, 0};
    property.GetDouble3(v);
    out = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    return true;
}

// Scalar counterpart of ReadColor with the same contract: out keeps its old content when the
// property is missing, so a variable reused between calls has to be reset by the caller.
bool ReadNumber(const FbxObject* object, const char* name, double& out)
{
    const FbxObjectProperty property = object->FindProperty(name);
    if (!property.IsValid()) return false;
    out = property.GetDouble();
    return true;
}

// Non-finite input becomes 0 before the clamp, because std::clamp would pass a NaN straight
// through into the file. Infinity therefore also gives 0, not 1.
float Clamp01(double v) { return static_cast<float>(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0)); }

} // namespace

// Returns n - 2 triangles for n corners and none below 3. The face builders, the smoothing groups
// and the material groups all number faces by walking polygons in this order, so a change in the
// count or sequence here must be matched by the size - 2 count in ExportMesh.
std::vector<std::array<int32_t, 3>> FbxFileWriter3ds::TriangulationOrder(int32_t n)
{
    std::vector<std::array<int32_t, 3>> triangles;
    if (n < 3) return triangles;
    triangles.reserve(static_cast<size_t>(n - 2));
    triangles.push_back({0, 1, 2});
    if (n == 3) return triangles;
    triangles.push_back({2, 3, 0});
    if (n == 4) return triangles;
    // Then corners alternately from the front and the back: (0,3,n-1), (3,4,n-1), (n-1,4,n-2), (4,5,n-2), ...
    triangles.push_back({0, 3, n - 1});
    int32_t front = 3, back = n - 1;
    bool frontStep = true;
    // front and back are the two ends of the part still uncovered. Each step closes one triangle
    // and moves one end inwards, so the strip narrows from both sides until n - 2 triangles exist.
    while (static_cast<int32_t>(triangles.size()) < n - 2) {
        if (frontStep) {
            triangles.push_back({front, front + 1, back});
            ++front;
        } else {
            triangles.push_back({back, front, back - 1});
            --back;
        }
        frontStep = !frontStep;
    }
    return triangles;
}

// Builds an unshared copy: a cube of 6 quads on 8 points becomes 24 points, one per corner. A 3DS
// vertex holds a single UV, so a point whose corners carry different UVs can keep them apart only
// when it is duplicated this way. The result is null without a mesh or an export scene, and the
// caller then goes on with the original.
FbxMesh* FbxFileWriter3ds::SplitVerticesByUV(FbxMesh* mesh, FbxNode* node)
{
    if (mesh == nullptr || mScene == nullptr) return nullptr;
    const FbxGeometryLayer* layer0 = mesh->GetLayer(0);
    const FbxUVChannel* uvs = layer0 != nullptr ? layer0->GetUVs(kDiffuseChannel) : nullptr;
    const FbxTextureChannel* textures = layer0 != nullptr ? layer0->GetTextures(kDiffuseChannel) : nullptr;
    const bool hasNormals = layer0 != nullptr && layer0->GetNormals() != nullptr;
    const int32_t textureCount = mesh->CountReferencedValues(0, kDiffuseChannel);
    const int32_t pointCount = mesh->GetControlPointsCount();
    const FbxVec4d* points = mesh->GetControlPoints();

    FbxMesh* split = FbxMesh::CreateIn(mScene, mesh->GetName());
    if (split == nullptr) return nullptr;
    // Polygon order is kept, so per-polygon material and texture elements stay valid in the copy.
    split->CopyLayers(*mesh);
    int32_t corners = 0;
    // The corner total is needed up front because the control points are allocated once and then
    // filled by index. Negative polygon sizes count as 0, in step with the filling loop, which
    // does not run for them.
    for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) corners += std::max(0, mesh->PolygonSize(p));
    split->InitControlPoints(corners);
    FbxVec4d* out = split->GetControlPoints();
    if (split->GetLayerCount() == 0) split->CreateLayer();
    FbxGeometryLayer* outLayer = split->GetLayer(0);
    FbxLayerChannel* outUVs = outLayer != nullptr ? outLayer->CreateElementOfType(kDiffuseChannel, true) : nullptr;
    FbxLayerChannel* outNormals = (outLayer != nullptr && hasNormals) ? outLayer->CreateElementOfType(kFbxLayerNormal) : nullptr;
    for (FbxLayerChannel* element : {outUVs, outNormals}) {
        if (element == nullptr) continue;
        // By-vertex mapping with direct reference means that entry i belongs to point i.
        // ExportMesh recognises this mapping and reads the copy's UVs per point.
        element->SetMappingMode(FbxLayerChannel::eByVertice);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
    }
    int32_t next = 0;
    for (int32_t p = 0; p < mesh->GetPolygonCount(); ++p) {
        const int32_t size = mesh->PolygonSize(p);
        // The texture is looked up per polygon since swapping U and V is a property of the
        // texture, and neighbouring polygons may use different ones.
        const FbxTexture* polygonTexture = DiffuseTexture(mesh, PolygonValueIndex(mesh, textures, p), textureCount);
        const bool swap = polygonTexture != nullptr && polygonTexture->GetSwapUV();
        split->BeginPolygon(-1, -1, -1, false);
        for (int32_t v = 0; v < size; ++v) {
            const int32_t cp = mesh->GetPolygonVertex(p, v);
            // A corner that points outside the control points still takes a slot, at a default
            // position. Skipping it would shift the numbering of the corners after it.
            out[next] = (cp >= 0 && cp < pointCount) ? points[cp] : FbxVec4d();
            FbxVec2d uv;
            // A missing UV is replaced by a default one and still added, so that the UV entries
            // advance together with the points. The normals below follow the same rule.
            if (uvs == nullptr || !mesh->GetPolygonVertexElementValue(uvs, p, v, uv, true)) uv = FbxVec2d();
            if (swap) std::swap(uv.x, uv.y);
            if (outUVs != nullptr) outUVs->GetDirectArray()->Add(&uv, kFbxDouble2Type);
            if (outNormals != nullptr) {
                FbxVec4d normal;
                if (!mesh->GetPolygonVertexNormal(p, v, normal)) normal = FbxVec4d();
                outNormals->GetDirectArray()->Add(&normal, kFbxDouble4Type);
            }
            // The new polygon refers to the point just written, so corner number and point number
            // are the same in the copy.
            split->AddPolygon(next);
            ++next;
        }
        split->EndPolygon();
    }
    // The copy belongs to the node only for the materials' lookup; the node keeps its own mesh.
    (void)node;
    return split;
}

namespace {

// Planar projection over the extent of the points; no extent along an axis gives 0 on that axis.
void ProjectUVsOverExtent(const FbxVec4d* points, const std::vector<FbxVec4d>& placed, int32_t pointCount,
                          std::vector<std::array<float, 2>>& uvs)
{
    double minX = points[0][0], maxX = minX, minY = points[0][1], maxY = minY;
    for (int32_t i = 1; i < pointCount; ++i) {
        minX = std::min(minX, points[i][0]);
        maxX = std::max(maxX, points[i][0]);
        minY = std::min(minY, points[i][1]);
        maxY = std::max(maxY, points[i][1]);
    }
    const double dx = maxX - minX, dy = maxY - minY;
    for (int32_t i = 0; i < pointCount; ++i) {
        const FbxVec4d& p = placed[static_cast<size_t>(i)];
        uvs[static_cast<size_t>(i)] = {dx > 0.0 ? static_cast<float>((p[0] - minX) / dx) : 0.0f,
                                       dy > 0.0 ? static_cast<float>((p[1] - minY) / dy) : 0.0f};
    }
}

// The faces in polygon order; corners outside the points make the polygon's faces use vertex 0. With uvs
// (coordinates by corner or by point) each corner's point takes its corner's coordinates.
void ReadFaces(const FbxMesh* mesh, int32_t pointCount, const FbxUVChannel* uvs, MeshPiece3ds& whole)
{
    const int32_t polygonCount = mesh->GetPolygonCount();
    size_t faceTotal = 0;
    // A polygon of n corners gives n - 2 triangles; points and lines give none. The sum only
    // reserves memory here, but the resulting face count also sizes the list made by FullFacesOf.
    for (int32_t p = 0; p < polygonCount; ++p) faceTotal += static_cast<size_t>(std::max(0, mesh->PolygonSize(p) - 2));
    whole.faces.reserve(faceTotal);
    std::vector<int32_t> corners;
    for (int32_t p = 0; p < polygonCount; ++p) {
        const int32_t size = mesh->PolygonSize(p);
        corners.assign(static_cast<size_t>(std::max(0, size)), 0);
        for (int32_t v = 0; v < size; ++v) {
            const int32_t cp = mesh->GetPolygonVertex(p, v);
            // A bad corner is redirected to point 0 instead of dropping the polygon, which keeps
            // the number of faces per polygon predictable. The continue after it stops the bad
            // corner from overwriting point 0's UV.
            corners[static_cast<size_t>(v)] = (cp >= 0 && cp < pointCount) ? cp : 0;
            if (cp < 0 || cp >= pointCount) continue;
            if (uvs != nullptr) {
                FbxVec2d uv;
                // When several corners share a point, the last corner read decides the UV of that
                // point. The target array must already hold one entry per point, since it is
                // written by index.
                if (mesh->GetPolygonVertexElementValue(uvs, p, v, uv, true))
                    whole.uvs[static_cast<size_t>(cp)] = {static_cast<float>(uv.x), static_cast<float>(uv.y)};
            }
        }
        for (const auto& tri : FbxFileWriter3ds::TriangulationOrder(size)) {
            Face3ds face;
            // These 16-bit indices are exact while the mesh has at most 65,535 points. Larger
            // meshes take their faces from FullFacesOf instead, and these values are not used for
            // them.
            face.a = static_cast<uint16_t>(corners[static_cast<size_t>(tri[0])]);
            face.b = static_cast<uint16_t>(corners[static_cast<size_t>(tri[1])]);
            face.c = static_cast<uint16_t>(corners[static_cast<size_t>(tri[2])]);
            face.flags = 7;
            whole.faces.push_back(face);
        }
    }
}

// The faces with their full point indices (the file's are 16 bits), for the split into pieces.
std::vector<std::array<int32_t, 3>> FullFacesOf(const FbxMesh* mesh, int32_t pointCount, size_t faceCount)
{
    const int32_t polygonCount = mesh->GetPolygonCount();
    std::vector<std::array<int32_t, 3>> fullFaces;
    fullFaces.reserve(faceCount);
    for (int32_t p = 0; p < polygonCount; ++p) {
        const int32_t size = mesh->PolygonSize(p);
        for (const auto& tri : FbxFileWriter3ds::TriangulationOrder(size)) {
            std::array<int32_t, 3> f{};
            for (int k = 0; k < 3; ++k) {
                const int32_t cp = mesh->GetPolygonVertex(p, tri[static_cast<size_t>(k)]);
                // The same substitution as in ReadFaces, so that both lists describe the same
                // triangles and face f means the same thing in either.
                f[static_cast<size_t>(k)] = (cp >= 0 && cp < pointCount) ? cp : 0;
            }
            fullFaces.push_back(f);
        }
    }
    return fullFaces;
}

// Smoothing groups: a flat face (its corner normals equal its face normal) gets a group of its own while
// groups last; other faces share group 1.
std::vector<uint32_t> SmoothingGroupsOf(const FbxMesh* mesh, const FbxVec4d* points,
                                        const std::vector<std::array<int32_t, 3>>& fullFaces, bool hasNormals)
{
    const int32_t polygonCount = mesh->GetPolygonCount();
    // Group 1 is bit 0 and is the starting value of every face. The flat groups begin at bit 2, so
    // a flat face never shares a bit with the smooth ones.
    std::vector<uint32_t> smoothing(fullFaces.size(), 1u);
    uint64_t flatGroup = 1;
    {
        size_t f = 0;
        for (int32_t p = 0; p < polygonCount; ++p) {
            const int32_t size = mesh->PolygonSize(p);
            for (const auto& tri : FbxFileWriter3ds::TriangulationOrder(size)) {
                const auto& face = fullFaces[f];
                // The untransformed points are used on purpose: the mesh's normals are in that
                // same local space, and the comparison below would fail for a rotated node if
                // placed points were taken.
                const FbxVec4d& p0 = points[face[0]];
                const FbxVec4d& p1 = points[face[1]];
                const FbxVec4d& p2 = points[face[2]];
                const double ax = p2[0] - p1[0], ay = p2[1] - p1[1], az = p2[2] - p1[2];
                const double bx = p0[0] - p1[0], by = p0[1] - p1[1], bz = p0[2] - p1[2];
                // Cross product of (p2 - p1) and (p0 - p1), which points towards the side from
                // which the corners run counter-clockwise. For (0,0,0), (1,0,0), (0,1,0) the edges
                // are (-1,1,0) and (-1,0,0), and the normal is (0,0,1).
                double n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
                const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // A zero-area face keeps its zero normal.
                if (length > 0.0) {
                    for (double& c : n) c /= length;
                }
                bool flat = hasNormals;
                for (int k = 0; k < 3 && flat; ++k) {
                    FbxVec4d normal;
                    // One corner without a readable normal is enough to treat the face as smooth,
                    // because flatness needs all three corners to agree with the face normal.
                    if (!mesh->GetPolygonVertexNormal(p, tri[static_cast<size_t>(k)], normal)) {
                        flat = false;
                        break;
                    }
                    for (int c = 0; c < 3; ++c) {
                        if (std::fabs(normal[c] - n[c]) > 1e-6) flat = false;
                    }
                }
                if (flat) {
                    // Each flat face moves two bits up: 4, 16, 64 and so on to 2^30, which gives
                    // 15 separate groups. Later flat faces get 0, meaning no group. The 64-bit
                    // counter eventually wraps to 0, and that also yields 0, so long meshes stay
                    // correct.
                    flatGroup *= 4;
                    smoothing[f] = flatGroup <= (1ull << 30) ? static_cast<uint32_t>(flatGroup) : 0u;
                }
                // f has to advance for smooth faces as well, as it is the position in fullFaces
                // and in the returned list.
                ++f;
            }
        }
    }
    return smoothing;
}

} // namespace

// Converts in stages: optional UV split, placed vertices, UVs, faces, smoothing, material groups,
// and finally distribution over pieces. The whole mesh is first built as one record; the last
// stage cuts it up or restores it unchanged. Besides returning the pieces, it adds materials to
// mExport, advances mMeshCounter and may attach a default material to the node.
std::vector<MeshPiece3ds> FbxFileWriter3ds::ExportMesh(FbxMesh* mesh, FbxNode* node, const char* name,
                                                       const FbxVec4d& t, const FbxVec4d& r, const FbxVec4d& s)
{
    std::vector<MeshPiece3ds> pieces;
    if (mesh == nullptr) return pieces;
    int32_t textureCount = mesh->CountReferencedValues(0, kDiffuseChannel);
    const bool textures = mOptions.texture && textureCount != 0;
    {
        const FbxGeometryLayer* layer0 = mesh->GetLayer(0);
        const FbxUVChannel* uvs = layer0 != nullptr ? layer0->GetUVs(kDiffuseChannel) : nullptr;
        // The split is worth its extra points only for UVs stored per polygon corner; other
        // mappings do not give different UVs to corners of one point. From here on mesh means the
        // copy, so the counts and layers below are fetched after this block.
        if (textures && mOptions.texuvByPoly && uvs != nullptr &&
            uvs->GetMappingMode() == FbxLayerChannel::eByPolygonVertex) {
            if (FbxMesh* split = SplitVerticesByUV(mesh, node)) mesh = split;
        }
    }
    const int32_t pointCount = mesh->GetControlPointsCount();
    const int32_t polygonCount = mesh->GetPolygonCount();
    if (pointCount <= 0 || polygonCount <= 0) return pieces;
    // Counted only after the empty-mesh exit, so a mesh that writes nothing uses up no number.
    // ExportMaterial puts this number into the names of textured materials, which makes it
    // necessary to raise it before the groups are built.
    ++mMeshCounter;
    const FbxVec4d* points = mesh->GetControlPoints();
    const FbxGeometryLayer* layer0 = mesh->GetLayer(0);

    MeshPiece3ds whole;
    whole.name = std::string(name ? name : "").substr(0, 10);

    // Local matrix in 3DS axes; vertices are stored in the parent's space.
    FbxAffineMatrix local;
    // Translation follows the point mapping (x, -z, y), while scale becomes (x, z, y) without a
    // sign: turning an axis around does not change the stretch along it.
    local.AssignTRS(FbxVec4d(t[0], -t[2], t[1]), ConvertRotation(r), FbxVec4d(s[0], s[2], s[1]));
    for (int row = 0; row < 4; ++row) {
        // The twelve floats are filled row by row: three axes at 0 to 8 and the origin at 9 to 11.
        for (int c = 0; c < 3; ++c) whole.matrix[static_cast<size_t>(row * 3 + c)] = static_cast<float>(local.ElementAt(row, c));
    }
    FbxAffineMatrix placement;
    placement.AssignTRS(t, r, s);
    std::vector<FbxVec4d> placed(static_cast<size_t>(pointCount));
    whole.vertices.resize(static_cast<size_t>(pointCount));
    for (int32_t i = 0; i < pointCount; ++i) {
        // The placed points keep FBX axes, because the UV projection below works on X and Y in
        // those axes. The file's vertices are derived from them.
        placed[static_cast<size_t>(i)] = placement.TransformPoint(points[i]);
        whole.vertices[static_cast<size_t>(i)] = ToFileAxes(placed[static_cast<size_t>(i)]);
    }

    // UVs: one per vertex.
    const FbxUVChannel* uvs = layer0 != nullptr ? layer0->GetUVs(kDiffuseChannel) : nullptr;
    const int32_t uvMapping = uvs != nullptr ? uvs->GetMappingMode() : -1;
    const bool perCorner = uvMapping == FbxLayerChannel::eByPolygonVertex;
    // This has to precede both the projection and ReadFaces, which write by index. Corner UVs are
    // kept even when textures are switched off, so the condition covers that case too; points that
    // receive no UV stay at (0, 0).
    if (textures || perCorner) whole.uvs.assign(static_cast<size_t>(pointCount), {0.0f, 0.0f});
    if (textures && uvs != nullptr && uvMapping == FbxLayerChannel::eAllSame) {
        ProjectUVsOverExtent(points, placed, pointCount, whole.uvs);
    }
    const bool perPoint = textures && uvs != nullptr && uvMapping == FbxLayerChannel::eByVertice;

    // UVs are handed over only for the two mappings that can be read per corner. The all-same case
    // was already filled by the projection and must not be overwritten.
    ReadFaces(mesh, pointCount, perCorner || perPoint ? uvs : nullptr, whole);
    // Indices were taken modulo 16 bits above only for small meshes; keep the full ones for the split.
    const std::vector<std::array<int32_t, 3>> fullFaces = FullFacesOf(mesh, pointCount, whole.faces.size());

    const bool hasNormals = layer0 != nullptr && layer0->GetNormals() != nullptr;
    whole.smoothing = SmoothingGroupsOf(mesh, points, fullFaces, hasNormals);

    // Default material for a textured mesh whose node has none (on the export's copy of the scene).
    if (node != nullptr && node->GetMaterialCount() == 0 && textureCount > 0) {
        if (FbxSurfaceLambert* lambert = FbxSurfaceLambert::CreateIn(mScene, "Default")) {
            const double grey[3] = {0.588, 0.588, 0.588};
            lambert->Ambient.Set(grey);
            lambert->Diffuse.Set(grey);
            node->AttachMaterial(lambert);
            // Every polygon takes it.
            if (FbxMaterialChannel* element = layer0 != nullptr ? layer0->GetMaterials() : nullptr) {
                element->SetMappingMode(FbxLayerChannel::eAllSame);
                // With the index list reduced to a single 0, PolygonValueIndex gives material 0
                // for each polygon, whatever the element held before. Old indices would refer to
                // materials the node does not have.
                element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
                if (FbxLayerChannelArray* indices = element->GetIndexArray()) {
                    const int32_t zero = 0;
                    indices->Clear();
                    indices->Add(&zero, kFbxInt32Type);
                }
            }
        }
    }

    // Material groups: one per (material, texture 1, texture 2) in use, K standing for "no texture".
    std::vector<int32_t> faceGroup(fullFaces.size(), -1);
    std::vector<MaterialGroup3ds> groups;
    if (mOptions.material && node != nullptr && node->GetMaterialCount() >= 1) {
        const int32_t materialCount = node->GetMaterialCount();
        const FbxMaterialChannel* materialElement = layer0 != nullptr ? layer0->GetMaterials() : nullptr;
        const FbxTextureChannel* textureElement = layer0 != nullptr ? layer0->GetTextures(kDiffuseChannel) : nullptr;
        const FbxGeometryLayer* layer1 = mesh->GetLayerCount() > 1 ? mesh->GetLayer(1) : nullptr;
        const FbxTextureChannel* secondElement = layer1 != nullptr ? layer1->GetTextures(kDiffuseChannel) : nullptr;
        // k is one past the last valid texture index, so it cannot clash with a real texture. With
        // three textures, the key (0, 1, 3) means material 0 with texture 1 and no second texture.
        const int32_t k = textureCount;
        const bool second = secondElement != nullptr && k > 1;
        // An ordered map makes the group order depend only on the indices, not on which polygon
        // comes first. The lists hold face numbers of the whole mesh.
        std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<size_t>> cells;
        size_t f = 0;
        for (int32_t p = 0; p < polygonCount; ++p) {
            int32_t material = PolygonValueIndex(mesh, materialElement, p);
            // A polygon without a usable material index falls back to the first material, which
            // exists because of the count check above. No face is left out of the groups for that
            // reason.
            if (material < 0 || material >= materialCount) material = 0;
            int32_t t1 = -1, t2 = -1;
            if (textures) {
                if (second) {
                    t1 = PolygonValueIndex(mesh, secondElement, p);
                    t2 = PolygonValueIndex(mesh, textureElement, p);
                } else {
                    t1 = PolygonValueIndex(mesh, textureElement, p);
                }
            }
            // A texture is tested by lookup, not merely by range, so an index that leads to no
            // texture object counts as absent. The remaining one then moves to first place in the
            // key.
            const bool r1 = DiffuseTexture(mesh, t1, k) != nullptr;
            const bool r2 = DiffuseTexture(mesh, t2, k) != nullptr;
            std::tuple<int32_t, int32_t, int32_t> key{material, k, k};
            if (r1 && r2) key = {material, t1, t2};
            else if (r1) key = {material, t1, k};
            else if (r2) key = {material, t2, k};
            const int32_t size = mesh->PolygonSize(p);
            // f follows the triangle order of fullFaces, and polygons with fewer than three
            // corners add nothing there or here.
            for (int32_t n = 0; n < size - 2; ++n) cells[key].push_back(f++);
        }
        for (const auto& [key, faces] : cells) {
            const auto [m, t1, t2] = key;
            const Material3ds material = ExportMaterial(mesh, node, m, t1 < k ? t1 : -1, t2 < k ? t2 : -1);
            PutMaterial(material);
            MaterialGroup3ds group;
            group.name = material.name.substr(0, 15);
            // Faces remember their group by position in the list, so the groups must keep their
            // places until the faces have been handed out to pieces.
            for (size_t face : faces) faceGroup[face] = static_cast<int32_t>(groups.size());
            groups.push_back(std::move(group));
        }
    }

    // Pieces of at most kMaxMeshElements vertices and faces, faces kept in order.
    std::vector<int32_t> localIndex(static_cast<size_t>(pointCount), -1);
    std::vector<int32_t> touched;
    MeshPiece3ds* piece = nullptr;
    const bool hasUVs = !whole.uvs.empty();
    auto startPiece = [&]() {
        // Only the entries the previous piece used are reset, so starting a piece costs its own
        // size and not that of the whole mesh.
        for (int32_t index : touched) localIndex[static_cast<size_t>(index)] = -1;
        touched.clear();
        MeshPiece3ds next;
        if (pieces.empty()) {
            next.name = whole.name;
        } else {
            FbxText pieceName(whole.name.c_str());
            if (mShortener) mShortener->ShortenName(pieceName, 10);
            next.name = pieceName.GetChars();
        }
        next.matrix = whole.matrix;
        // Every piece starts with the full list of groups, empty, so that faceGroup positions are
        // valid in it. Unused ones are removed at the end.
        next.groups.resize(groups.size());
        for (size_t g = 0; g < groups.size(); ++g) next.groups[g].name = groups[g].name;
        pieces.push_back(std::move(next));
        // Set again after each push_back, because growing the vector can move the pieces and would
        // leave the old pointer dangling.
        piece = &pieces.back();
    };
    startPiece();
    for (size_t f = 0; f < fullFaces.size(); ++f) {
        const auto& face = fullFaces[f];
        // Counts how many vertices this face may add. A new point used twice by the same face is
        // counted twice, so the estimate can be too high but never too low, and the limit holds.
        int32_t fresh = 0;
        for (int k = 0; k < 3; ++k) {
            if (localIndex[static_cast<size_t>(face[static_cast<size_t>(k)])] < 0) ++fresh;
        }
        // The test comes before anything of the face is written, so a face lies wholly in one
        // piece. With at most 65,535 entries the highest index is 65,534, which fits in 16 bits.
        // Points shared across a cut are copied into both pieces.
        if (static_cast<int32_t>(piece->faces.size()) >= kMaxMeshElements ||
            static_cast<int32_t>(piece->vertices.size()) + fresh > kMaxMeshElements)
            startPiece();
        Face3ds out;
        out.flags = 7;
        uint16_t* slots[3] = {&out.a, &out.b, &out.c};
        for (int k = 0; k < 3; ++k) {
            const int32_t source = face[static_cast<size_t>(k)];
            int32_t& index = localIndex[static_cast<size_t>(source)];
            if (index < 0) {
                index = static_cast<int32_t>(piece->vertices.size());
                touched.push_back(source);
                piece->vertices.push_back(whole.vertices[static_cast<size_t>(source)]);
                if (hasUVs) piece->uvs.push_back(whole.uvs[static_cast<size_t>(source)]);
            }
            *slots[k] = static_cast<uint16_t>(index);
        }
        // The group stores the face's number inside the piece, taken as the size before the
        // push_back below; swapping the two would shift it by one.
        if (faceGroup[f] >= 0)
            piece->groups[static_cast<size_t>(faceGroup[f])].faces.push_back(static_cast<uint16_t>(piece->faces.size()));
        piece->faces.push_back(out);
        piece->smoothing.push_back(whole.smoothing[f]);
    }
    // A mesh of one piece keeps every point, used or not, in its original order.
    if (pieces.size() == 1 && pointCount <= kMaxMeshElements) {
        MeshPiece3ds& only = pieces.front();
        only.vertices = whole.vertices;
        only.uvs = whole.uvs;
        only.faces = whole.faces;
        only.smoothing = whole.smoothing;
        for (auto& group : only.groups) group.faces.clear();
        for (size_t f = 0; f < faceGroup.size(); ++f) {
            if (faceGroup[f] >= 0) only.groups[static_cast<size_t>(faceGroup[f])].faces.push_back(static_cast<uint16_t>(f));
        }
    }
    for (MeshPiece3ds& each : pieces) {
        // Groups go only now, when no face refers to them by position any more. A piece thus lists
        // just the materials its own faces use.
        each.groups.erase(std::remove_if(each.groups.begin(), each.groups.end(),
                                         [](const MaterialGroup3ds& g) { return g.faces.empty(); }),
                          each.groups.end());
    }
    if (pieces.size() > 1) {
        ReportWarning("Mesh " + whole.name + " is too large for one 3DS object: written as " +
                      std::to_string(pieces.size()) + " objects");
    }
    return pieces;
}

// Builds the record for one group key, where m, t1 and t2 are indices and a negative one means
// none. It first settles which textures count, then reads colours from the material, then forms
// the name, and fills the maps last because their warnings quote that name. Missing properties
// leave the record's defaults in place.
Material3ds FbxFileWriter3ds::ExportMaterial(FbxMesh* mesh, FbxNode* node, int32_t m, int32_t t1, int32_t t2)
{
    Material3ds out;
    const FbxObject* material = (node != nullptr && m >= 0 && m < node->GetMaterialCount()) ? node->GetMaterial(m)
                                                                                            : nullptr;
    const int32_t k = mesh != nullptr ? mesh->CountReferencedValues(0, kDiffuseChannel) : 0;
    FbxTexture* texture1 = mesh != nullptr ? DiffuseTexture(mesh, t1, k) : nullptr;
    FbxTexture* texture2 = mesh != nullptr ? DiffuseTexture(mesh, t2, k) : nullptr;
    // Only plain UV-mapped textures of standard use are written as maps; others are treated as
    // absent.
    auto usable = [](const FbxTexture* texture) {
        return texture != nullptr && texture->GetMappingType() == FbxTexture::eUV &&
               texture->GetTextureUse() == FbxTexture::eStandard;
    };
    auto fileName = [](const FbxTexture* texture) -> std::string {
        const auto* file = FbxDeformCast<FbxFileTexture>(const_cast<FbxTexture*>(texture));
        return file != nullptr ? file->GetFileName() : "";
    };
    if (!usable(texture2)) texture2 = nullptr;
    if (!usable(texture1)) {
        texture1 = texture2;
        texture2 = nullptr;
        // The index travels with its texture, since the material's name is formed from t1 and t2
        // and must name the texture that really ends up first.
        std::swap(t1, t2);
    }
    // A texture without a file name has nothing to refer to in the file. If the first drops out
    // here, the second takes its place, index included.
    if (texture1 != nullptr && fileName(texture1).empty()) texture1 = nullptr;
    if (texture2 != nullptr && fileName(texture2).empty()) texture2 = nullptr;
    if (texture1 == nullptr && texture2 != nullptr) {
        texture1 = texture2;
        texture2 = nullptr;
        t1 = t2;
    }

    if (material != nullptr) {
        std::array<float, 3> color{};
        double factor = 1.0;
        if (ReadColor(material, "AmbientColor", color)) {
            // The variable factor is shared by several reads, and a failed read leaves it as it
            // was. Without the reset, an ambient factor of 0.5 would also darken a diffuse colour
            // that has no factor of its own.
            if (!ReadNumber(material, "AmbientFactor", factor)) factor = 1.0;
            for (int c = 0; c < 3; ++c) out.ambient[static_cast<size_t>(c)] = Clamp01(color[static_cast<size_t>(c)] * factor);
        }
        if (ReadColor(material, "DiffuseColor", color)) {
            if (!ReadNumber(material, "DiffuseFactor", factor)) factor = 1.0;
            for (int c = 0; c < 3; ++c) out.diffuse[static_cast<size_t>(c)] = Clamp01(color[static_cast<size_t>(c)] * factor);
        }
        if (ReadColor(material, "SpecularColor", color)) {
            for (int c = 0; c < 3; ++c) out.specular[static_cast<size_t>(c)] = Clamp01(color[static_cast<size_t>(c)]);
        }
        if (ReadNumber(material, "SpecularFactor", factor)) out.shininessStrength = Clamp01(factor * 0.75);
        double exponent = 0.0;
        if (ReadNumber(material, "ShininessExponent", exponent))
            out.shininess = exponent > 0.0 ? Clamp01(std::log2(exponent) / 10.0) : 0.0f;
        auto meanTimesFactor = [&](const char* colorName, const char* factorName, float& field) {
            std::array<float, 3> c{};
            double f = 0.0;
            const bool hasColor = ReadColor(material, colorName, c);
            const bool hasFactor = ReadNumber(material, factorName, f);
            const double mean = (c[0] + c[1] + c[2]) / 3.0;
            // A grey of 0.5 with a factor of 0.4 gives 0.2. With only one of the two present, that
            // one is used alone, and with neither the field keeps its default.
            if (hasColor && hasFactor) field = Clamp01(mean * f);
            else if (hasFactor) field = Clamp01(f);
            else if (hasColor) field = Clamp01(mean);
        };
        meanTimesFactor("TransparentColor", "TransparencyFactor", out.transparency);
        meanTimesFactor("EmissiveColor", "EmissiveFactor", out.selfIllumination);
    }
    out.shading = 3;
    out.twoSided = true;

    if (texture1 == nullptr) {
        // An untextured material keeps its own name, so meshes using it refer to one shared
        // record.
        out.name = material != nullptr ? std::string(material->GetName()).substr(0, 15) : std::string();
    } else {
        // Texture indices count within one mesh, so the mesh number is put in front to keep
        // different meshes apart. Mesh 2 with material 0 and texture 3 gives "2.Mat0Tex3"; with
        // textures 3 and 4 it gives "2.Mat0T3T4".
        std::string name = std::to_string(mMeshCounter) + ".Mat" + std::to_string(m);
        if (texture2 == nullptr) name += "Tex" + std::to_string(t1);
        else name += "T" + std::to_string(t1) + "T" + std::to_string(t2);
        out.name = name.substr(0, 15);
    }
    if (texture1 != nullptr) out.hasTexture = FillTextureMap(out.texture, texture1, false, out.name);
    if (texture2 != nullptr) out.hasTexture2 = FillTextureMap(out.texture2, texture2, true, out.name);
    return out;
}

// Groups refer to materials by name, so a group whose material was put earlier still finds its
// record.
void FbxFileWriter3ds::PutMaterial(const Material3ds& material)
{
    // Meshes sharing a material name share the material: the first one put is kept.
    for (const Material3ds& existing : mExport.materials) {
        if (existing.name == material.name) return;
    }
    mExport.materials.push_back(material);
}

// Fills the map's file name, strength, tiling and placement from a file texture. It returns false,
// with the map untouched, for an object that is not one, and ExportMaterial stores the result as
// its flag for the map.
bool FbxFileWriter3ds::FillTextureMap(TextureMap3ds& map, FbxObject* object, bool second, const std::string& materialName)
{
    auto* texture = FbxDeformCast<FbxTexture>(object);
    auto* file = FbxDeformCast<FbxFileTexture>(object);
    if (texture == nullptr || file == nullptr) return false;
    const std::string path = file->GetFileName();
    // The map names the copy next to the 3DS file: an 8.3 name, distinct for every distinct source file.
    FbxText destination;
    // Both branches aim at a short name in destination; the copier also handles the file itself,
    // while without one only the name is derived from the path.
    if (mCopier) {
        mCopier->CopyTextureFile(path.c_str(), &destination);
    } else {
        destination = FbxPathTools::GetFileName(path.c_str(), true);
        ShortenToDosFileName(destination);
    }
    const std::string original = FbxPathTools::GetFileName(path.c_str(), true).GetChars();
    map.name = destination.GetChars();
    // If the name was not changed and the whole path is under 12 characters, the path is kept with
    // its folder: "tex/a.tga" stays as it is instead of becoming "a.tga".
    if (path.size() < 12 && map.name == original) map.name = path;
    // The warning is given only when a long name was the reason for the change. A short name that
    // was altered for another reason passes silently.
    if (map.name != original && original.size() > 12) {
        ReportWarning("Texture filename: \"" + original + "\" is too long.\nTexture filename changed to: \"" +
                      map.name + "\" in material \"" + materialName + "\" by \"" + path +
                      "\" in order to function properly.\n\n");
    }
    if (map.name.size() > 12) map.name.resize(12);

    map.percent = 1.0f;
    // Only the second map takes its strength from the texture's alpha; the first is written at
    // full strength.
    if (second) {
        double alpha = texture->GetDefaultAlpha();
        if (texture->ReadBlendMode() == 1) alpha *= 0.5;
        map.percent = static_cast<float>(alpha);
    }
    map.tiling = texture->ReadWrapModeU() == 0 ? 1 : 2;
    // A scale of 0 is replaced by 1 because the offsets below divide by it.
    const double su = texture->GetScaleU() != 0.0 ? texture->GetScaleU() : 1.0;
    const double sv = texture->GetScaleV() != 0.0 ? texture->GetScaleV() : 1.0;
    const double tu = texture->GetTranslationU();
    const double tv = texture->GetTranslationV();
    const double rotation = texture->GetRotationW();
    map.uScale = static_cast<float>(su);
    map.vScale = static_cast<float>(sv);
    if (rotation == 0.0) {
        if (!second) {
            // The (1 - 1 / scale) * 0.5 term makes up for scaling about the middle of the texture
            // instead of its corner. With scale 2 and translation 0.25, U gives -0.125 - 0.25 =
            // -0.375 and V gives 0.375; with scale 1 and no translation both are 0.
            map.uOffset = static_cast<float>(-tu / su - (1.0 - 1.0 / su) * 0.5);
            map.vOffset = static_cast<float>(tv / sv + (1.0 - 1.0 / sv) * 0.5);
        } else {
            map.uOffset = static_cast<float>(tu / su - (1.0 - 1.0 / su) * 0.5);
            map.vOffset = static_cast<float>(-(tv / sv - (1.0 - 1.0 / sv) * 0.5));
        }
        map.rotation = 0.0f;
    } else {
        FbxAffineMatrix turn;
        turn.SetRotationEuler(FbxVec4d(0.0, 0.0, -rotation));
        // The offset is measured from the texture's middle, turned, and shifted back by 0.5 below.
        // Without the turn, these expressions reduce to the first map's formulas above.
        const FbxVec4d point = turn.TransformPoint(FbxVec4d(-(tu - 0.5) / su, -(tv - 0.5) / sv, 0.0));
        map.uOffset = static_cast<float>(point[0] - 0.5);
        map.vOffset = static_cast<float>(-(point[1] - 0.5));
        map.rotation = static_cast<float>(-rotation);
    }
    return true;
}

} // namespace Tessarine::fbx
