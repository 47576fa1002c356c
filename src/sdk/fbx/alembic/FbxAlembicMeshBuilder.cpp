/*
 * Turns an archive polygon mesh into an FbxMesh and serves its points, normals and UVs as flat
 * float buffers. Both paths rest on AlembicOrderFaces, which decides which file faces survive and
 * maps each new polygon vertex back to its file corner, so per-corner data is permuted exactly
 * like the faces. BuildMesh reads and bakes the points, creates the mesh, adds the polygons, then
 * attaches normals and UVs, which depend on that face order. The count and read methods keep no
 * state between calls; BuildMesh alone updates the dropped and skipped totals.
 */
#include "sdk/fbx/alembic/FbxAlembicMeshBuilder.h"

#include "sdk/fbx/alembic/AlembicArchive.h"
#include "sdk/fbx/alembic/FbxAlembicReaderCore.h"
#include "sdk/fbx/alembic/FbxAlembicSchemaMath.h"
#include "sdk/fbx/alembic/FbxAlembicTransform.h"
#include "sdk/fbx/core/FbxLog.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxScene.h"

#include <climits>
#include <string>

namespace Tessarine::fbx {

namespace {

bool IsPolyMesh(const AlembicObject& object) { return object.MatchesSchema(kAlembicPolyMeshSchema); }

// Gives null when the schema compound is missing, the name is unknown, or the property found is
// not an array, so callers need a single test.
const AlembicProperty* GeomArray(const AlembicObject& object, const char* name)
{
    const AlembicProperty* compound = object.GetSchemaCompound();
    const AlembicProperty* property = compound ? compound->FindProperty(name) : nullptr;
    return property && property->IsArray() ? property : nullptr;
}

bool ReadInts(const AlembicObject& object, const char* name, double seconds, std::vector<int32_t>& out)
{
    out.clear();
    const AlembicProperty* property = GeomArray(object, name);
    // Without any sample there is no nearest one to read, so a property that exists but is empty
    // counts as a failure.
    if (!property || property->GetSampleCount() == 0) return false;
    AlembicSample sample;
    return property->ReadNearestSample(seconds, sample) && sample.GetInt32s(out);
}

// A missing schema compound yields a default parameter, which the readers reject through their
// IsValid test.
AlembicGeomParam FindParam(const AlembicObject& object, const char* name)
{
    const AlembicProperty* compound = object.GetSchemaCompound();
    return compound ? AlembicFindGeomParam(*compound, name) : AlembicGeomParam();
}

// Any other scope makes ReadNormals fail, and BuildMesh then generates normals instead.
bool NormalScopeReadable(AlembicGeoScope scope)
{
    return scope == AlembicGeoScope::Vertex || scope == AlembicGeoScope::Varying
           || scope == AlembicGeoScope::FaceVarying;
}

// Normals nearest the time, expanded through their indices; false for an unreadable scope, another extent than 3
// or an index outside the values.
bool ReadNormals(const AlembicGeomParam& param, double seconds, std::vector<float>& out)
{
    out.clear();
    if (!param.IsValid() || !NormalScopeReadable(param.scope)) return false;
    size_t components = 0;
    // The flag true asks for values already expanded through their indices, so callers can compare
    // the value count directly with corners, points or faces.
    return AlembicReadGeomParam(param, seconds, true, out, components) && components == 3;
}

// UV values as stored and their indices (0 .. n - 1 without an index array); false for another extent than 2.
bool ReadUVs(const AlembicGeomParam& param, double seconds, std::vector<float>& values, std::vector<int32_t>& indices)
{
    values.clear();
    indices.clear();
    if (!param.IsValid()) return false;
    size_t components = 0;
    // Values stay unexpanded here (flag false) because the mesh keeps the sharing: corners with
    // the same index go on using one UV value.
    if (!AlembicReadGeomParam(param, seconds, false, values, components) || components != 2) return false;
    const size_t count = values.size() / 2;
    if (param.indices) {
        AlembicSample sample;
        if (!param.indices->ReadNearestSample(seconds, sample) || !sample.GetInt32s(indices)) return false;
    } else {
        // The identity indices made below are 32-bit, so a larger value count cannot be numbered.
        if (count > size_t(INT32_MAX)) return false;
        indices.resize(count);
        for (size_t i = 0; i < count; ++i) indices[i] = int32_t(i);
    }
    return true;
}

// Direct values of a layer element from floats: `components` per value, written as `outComponents` doubles (the
// rest filled with `fill`); `order` picks the source value of every element (null: in order).
bool FillDirect(FbxLayerChannelArray* direct, int32_t elementType, const std::vector<float>& values, int components,
                int outComponents, double fill, const std::vector<int32_t>* order)
{
    // The array is sized before it is locked, and an empty one returns before locking, as there is
    // nothing to write. Entries of `order` are not range checked here; callers must make sure each
    // one selects an existing value.
    if (!direct) return false;
    const size_t count = order ? order->size() : values.size() / size_t(components);
    if (count > size_t(INT32_MAX) || !direct->Resize(int32_t(count))) return false;
    if (count == 0) return true;
    // The data is written as tightly packed doubles, so the element type passed must hold exactly
    // `outComponents` of them: Double4 with 4, Double2 with 2.
    void* locked = direct->LockData(kFbxLockWrite, elementType);
    if (!locked) return false;
    double* out = static_cast<double*>(locked);
    // With 3 components, 4 out and fill 1.0, the normal (0, 1, 0) is stored as (0, 1, 0, 1). With
    // order {2, 1, 0}, element 0 takes floats 6 to 8 of the source.
    for (size_t i = 0; i < count; ++i) {
        const size_t source = order ? size_t((*order)[i]) : i;
        for (int c = 0; c < outComponents; ++c)
            out[i * size_t(outComponents) + size_t(c)] =
                    c < components ? double(values[source * size_t(components) + size_t(c)]) : fill;
    }
    direct->UnlockData(&locked, elementType);
    return true;
}

bool FillIndices(FbxLayerChannelArray* indexArray, const std::vector<int32_t>& indices)
{
    // The 32-bit size test comes before the cast in Resize, which would otherwise change the
    // count.
    if (!indexArray || indices.size() > size_t(INT32_MAX) || !indexArray->Resize(int32_t(indices.size()))) return false;
    if (indices.empty()) return true;
    void* locked = indexArray->LockData(kFbxLockWrite, kFbxInt32Type);
    if (!locked) return false;
    std::copy(indices.begin(), indices.end(), static_cast<int32_t*>(locked));
    indexArray->UnlockData(&locked, kFbxInt32Type);
    return true;
}

void BakeDirections(const Imath::M44d& world, std::vector<float>& values)
{
    // The direction matrix is derived once from the world matrix and reused for every normal.
    // Results are written over their inputs, and the loop bound leaves an incomplete last triple
    // alone.
    const Imath::M44d normalMatrix = AlembicDirectionMatrix(world);
    for (size_t i = 0; i + 2 < values.size(); i += 3) AlembicTransformDirection(normalMatrix, &values[i], &values[i]);
}

// Unlike directions, points go through the full world matrix, translation included.
void BakePoints(const Imath::M44d& world, std::vector<float>& values)
{
    for (size_t i = 0; i + 2 < values.size(); i += 3) AlembicTransformPoint(world, &values[i], &values[i]);
}

// Per-corner values put in the mesh's corner order (faces reversed, bad faces left out), when there is one value
// per corner of the sample at the time; the values as they are otherwise.
void ReorderCorners(const AlembicObject& object, double seconds, std::vector<float>& values, size_t components)
{
    std::vector<int32_t> counts;
    std::vector<int32_t> indices;
    int pointCount = 0;
    // The length test keeps the copy below in range, since a corner source can be as large as the
    // last file index. On any mismatch or failed read the values stay in file order.
    if (!ReadInts(object, ".faceCounts", seconds, counts) || !ReadInts(object, ".faceIndices", seconds, indices)
        || !FbxAlembicReaderCore::CountPoints(object, pointCount) || values.size() != indices.size() * components)
        return;
    const AlembicFaceOrder order = AlembicOrderFaces(counts, indices, pointCount);
    std::vector<float> reordered;
    reordered.reserve(order.cornerSource.size() * components);
    // The result can be shorter than the input, because corners of dropped and skipped faces have
    // no entry. For one quad the values 0, 1, 2, 3 come out as 3, 2, 1, 0.
    for (int32_t corner : order.cornerSource)
        for (size_t c = 0; c < components; ++c) reordered.push_back(values[size_t(corner) * components + c]);
    values = std::move(reordered);
}

void LogWarning(FbxManager* manager, const std::string& text)
{
    // A missing manager or emitter only silences the message; building goes on.
    if (!manager) return;
    if (FbxMessageEmitter* emitter = manager->GetMessageEmitter())
        emitter->Emit(FbxLogMsg::CreateWarning(text.c_str()));
}

// The normal element of a mesh from normals read for it; false when the normals fit neither the corners, the
// points nor the faces (the caller then generates normals).
bool AddNormalElement(FbxMesh& mesh, const std::vector<float>& normals, AlembicGeoScope scope,
                      const AlembicFaceOrder& order, size_t fileCorners, size_t fileFaces)
{
    const size_t count = normals.size() / 3;
    const size_t points = size_t(mesh.GetControlPointsCount());
    // Counts are compared with the file's totals, not the kept ones, since the values still
    // include those of dropped faces. The tests run from corner to point to face, so ties go to
    // the earlier one: a tetrahedron with 4 points and 4 faces and 4 varying normals is read as
    // per point. Only the corner test ignores the scope.
    const bool perCorner = count == fileCorners;
    const bool perPoint =
            !perCorner && count == points && (scope == AlembicGeoScope::Vertex || scope == AlembicGeoScope::Varying);
    const bool perFace = !perCorner && !perPoint && count == fileFaces && scope == AlembicGeoScope::Varying;
    if (!perCorner && !perPoint && !perFace) return false;
    FbxVec4dChannel* element = mesh.AddNormalElement();
    if (!element) return true; // no element can be had: the mesh keeps what it has
    FbxLayerChannelArray* direct = element->GetDirectArray();
    if (perCorner) {
        element->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
        // `cornerSource` holds positions among the file's corners, and the normal count equals
        // that number, so each lookup is in range.
        return FillDirect(direct, kFbxDouble4Type, normals, 3, 4, 1.0, &order.cornerSource);
    }
    if (perPoint) {
        element->SetMappingMode(FbxLayerChannel::eByVertice);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
        return FillDirect(direct, kFbxDouble4Type, normals, 3, 4, 1.0, nullptr);
    }
    // One normal per face: every corner of a polygon uses its face's normal.
    element->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    std::vector<int32_t> indices;
    indices.reserve(order.cornerSource.size());
    // The direct array keeps one normal for each file face, including faces left out, so the index
    // is the file face from `faceSource` and not the polygon number. If file face 1 of 3 was
    // skipped, polygon 1 uses normal 2. PolygonSize needs the polygons to be in the mesh already.
    for (size_t p = 0; p < order.faceSource.size(); ++p) {
        const int32_t size = mesh.PolygonSize(int32_t(p));
        for (int32_t c = 0; c < size; ++c) indices.push_back(order.faceSource[p]);
    }
    return FillDirect(direct, kFbxDouble4Type, normals, 3, 4, 1.0, nullptr)
           && FillIndices(element->GetIndexArray(), indices);
}

void AddUVElement(FbxMesh& mesh, const std::string& name, const std::vector<float>& values,
                  const std::vector<int32_t>& indices, const AlembicFaceOrder& order, size_t fileCorners)
{
    const size_t valueCount = values.size() / 2;
    const size_t points = size_t(mesh.GetControlPointsCount());
    // The index count, not the value count, decides the mapping, as shared values can make the
    // value array shorter than either corners or points. Corners win when both counts match.
    const bool perCorner = indices.size() == fileCorners;
    const bool perPoint = !perCorner && indices.size() == points;
    if (!perCorner && !perPoint) return;
    // Indices are checked before the element is created, so one bad index leaves the mesh without
    // this UV set rather than with a partial one. The check also makes the lookup through
    // `indices` in FillDirect valid.
    for (int32_t index : indices)
        if (index < 0 || size_t(index) >= valueCount) return;
    FbxUVChannel* element = mesh.AddUVElement(name.c_str(), kFbxLayerTextureDiffuse);
    if (!element) return;
    if (perCorner) {
        element->SetMappingMode(FbxLayerChannel::eByPolygonVertex);
        element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
        std::vector<int32_t> meshIndices;
        meshIndices.reserve(order.cornerSource.size());
        // Only the indices are permuted; the values keep their file positions. A triangle with UV
        // indices 5, 6, 7 gets 7, 6, 5, matching its reversed corners.
        for (int32_t corner : order.cornerSource) meshIndices.push_back(indices[size_t(corner)]);
        FillDirect(element->GetDirectArray(), kFbxDouble2Type, values, 2, 2, 0.0, nullptr);
        FillIndices(element->GetIndexArray(), meshIndices);
    } else {
        // One value per point, looked up through the indices so the direct array follows the control points.
        element->SetMappingMode(FbxLayerChannel::eByVertice);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
        FillDirect(element->GetDirectArray(), kFbxDouble2Type, values, 2, 2, 0.0, &indices);
    }
}

} // namespace

// Walks the counts with a running offset into the index array. With counts {4, 2, 3} and nine
// valid indices, the corner sources become 3, 2, 1, 0, 8, 7, 6, the polygon starts 0, 4 and the
// face sources 0, 2, with one face skipped.
AlembicFaceOrder AlembicOrderFaces(const std::vector<int32_t>& counts, const std::vector<int32_t>& indices,
                                   int64_t pointCount)
{
    AlembicFaceOrder order;
    size_t offset = 0;
    for (size_t k = 0; k < counts.size(); ++k) {
        const int32_t c = counts[k];
        // `offset` never passes the index count, so the subtraction cannot wrap, whereas adding a
        // huge count to the offset could. The sign is tested first because a negative count would
        // turn into a huge size_t.
        if (c < 0 || size_t(c) > indices.size() - offset) {
            // Nothing says where the next faces start: they go with this one.
            order.dropped += int64_t(counts.size() - k);
            // With counts {3, -1, 4} the walk stops at face 1 and two faces are added to the
            // dropped total; face 0 is kept.
            break;
        }
        const size_t first = offset;
        // The offset moves on before the face is judged, so a skipped or dropped face still
        // consumes its corners and the next face starts at the right index.
        offset += size_t(c);
        if (c < 3) {
            ++order.skipped;
            continue;
        }
        bool inside = true;
        for (size_t j = first; j < offset && inside; ++j) inside = indices[j] >= 0 && indices[j] < pointCount;
        // The size test keeps every polygon start within 32 bits. A face that would cross the
        // limit is counted as dropped, and later smaller ones may still fit.
        if (!inside || order.cornerSource.size() + size_t(c) > size_t(INT32_MAX)) {
            ++order.dropped;
            continue;
        }
        order.polygonStart.push_back(int32_t(order.cornerSource.size()));
        order.faceSource.push_back(int32_t(k));
        // Counting down from one past the end and storing j - 1 lets the loop stop at `first` even
        // when that is 0, where an unsigned j >= first test would never end.
        for (size_t j = offset; j > first; --j) order.cornerSource.push_back(int32_t(j - 1));
    }
    return order;
}

// Counts and plain reads are the reader core's (its cache channels read the same values); the builder adds the
// bake and the corner order of face-varying normals.

bool FbxAlembicMeshBuilder::CountPoints(const AlembicObject& object, int& count) const
{
    count = 0;
    return FbxAlembicReaderCore::CountPoints(object, count);
}

// Counts after the corner reordering, as ReadNormalsAt does, so a buffer sized from this count
// leaves no room for corners of dropped faces.
bool FbxAlembicMeshBuilder::CountNormals(const AlembicObject& object, int& count) const
{
    count = 0;
    if (!IsPolyMesh(object)) return false;
    std::vector<float> normals;
    if (!ReadNormals(FindParam(object, "N"), 0.0, normals)) return false;
    if (FindParam(object, "N").scope == AlembicGeoScope::FaceVarying) ReorderCorners(object, 0.0, normals, 3);
    if (normals.size() / 3 > size_t(INT32_MAX)) return false;
    count = int(normals.size() / 3);
    return true;
}

bool FbxAlembicMeshBuilder::CountUVs(const AlembicObject& object, int& count) const
{
    count = 0;
    return FbxAlembicReaderCore::CountUVs(object, count);
}

bool FbxAlembicMeshBuilder::ReadPointsAt(const AlembicObject& object, float* buffer, int count, bool bake,
                                         double seconds) const
{
    // The read must succeed before the bake, which transforms the caller's buffer in place.
    if (!buffer || count < 0 || !FbxAlembicReaderCore::ReadPointsAt(object, buffer, count, seconds)) return false;
    if (bake) {
        const Imath::M44d world = AlembicGetWorldMatrix(object, seconds);
        for (size_t i = 0; i < size_t(count); ++i) AlembicTransformPoint(world, buffer + 3 * i, buffer + 3 * i);
    }
    return true;
}

bool FbxAlembicMeshBuilder::ReadNormalsAt(const AlembicObject& object, float* buffer, int count, bool bake,
                                          double seconds) const
{
    if (!buffer || !IsPolyMesh(object) || count <= 0) return false;
    const AlembicGeomParam param = FindParam(object, "N");
    std::vector<float> normals;
    if (!ReadNormals(param, seconds, normals)) return false;
    if (param.scope == AlembicGeoScope::FaceVarying) ReorderCorners(object, seconds, normals, 3);
    // The normals are collected in a local vector and compared with the caller's count first, so a
    // sample whose size changed over time fails without touching the buffer.
    if (normals.size() != size_t(count) * 3) return false;
    if (bake) BakeDirections(AlembicGetWorldMatrix(object, seconds), normals);
    std::copy(normals.begin(), normals.end(), buffer);
    return true;
}

bool FbxAlembicMeshBuilder::ReadUVsAt(const AlembicObject& object, float* buffer, int count, bool /*bake*/,
                                      double seconds) const
{
    return buffer && count >= 0 && FbxAlembicReaderCore::ReadUVsAt(object, buffer, count, seconds);
}

FbxMesh* FbxAlembicMeshBuilder::BuildMesh(const AlembicObject& object, FbxScene* scene, bool bake, double seconds)
{
    // The totals are cleared before the first early return, so a failed build does not report the
    // faces of the previous mesh.
    mLastDropped = 0;
    mLastSkipped = 0;
    if (!scene || !IsPolyMesh(object)) return nullptr;
    int pointCount = 0;
    std::vector<float> points;
    std::vector<int32_t> counts;
    std::vector<int32_t> indices;
    if (!CountPoints(object, pointCount)) return nullptr;
    points.resize(size_t(pointCount) * 3);
    // All required data is read before the mesh is created, so a failure here leaves no object
    // behind in the scene.
    if (!FbxAlembicReaderCore::ReadPointsAt(object, points.data(), pointCount, seconds)
        || !ReadInts(object, ".faceCounts", seconds, counts) || !ReadInts(object, ".faceIndices", seconds, indices)
        || counts.empty() || indices.empty())
        return nullptr;
    Imath::M44d world;
    if (bake) {
        world = AlembicGetWorldMatrix(object, seconds);
        // The points are baked while still floats; `world` is kept for the normals further down,
        // so both use the matrix of the same time.
        BakePoints(world, points);
    }
    FbxMesh* mesh = FbxMesh::CreateIn(scene, "");
    if (!mesh) return nullptr;
    mesh->InitControlPoints(pointCount);
    FbxVec4d* controlPoints = mesh->GetControlPoints();
    // The new mesh already belongs to the scene, so it has to be destroyed before giving up.
    if (!controlPoints || mesh->GetControlPointsCount() != pointCount) {
        mesh->Destroy();
        return nullptr;
    }
    for (int i = 0; i < pointCount; ++i)
        controlPoints[i] = FbxVec4d(points[size_t(i) * 3], points[size_t(i) * 3 + 1], points[size_t(i) * 3 + 2], 1.0);

    // The same order object drives the polygons, the normals and the UVs, which keeps their
    // corners aligned. If no face survives, the mesh is still returned with its points but without
    // polygons.
    const AlembicFaceOrder order = AlembicOrderFaces(counts, indices, pointCount);
    mLastDropped = order.dropped;
    mLastSkipped = order.skipped;
    if (order.dropped > 0 || order.skipped > 0) {
        LogWarning(mesh->GetManager(), "Alembic mesh " + object.GetFullName() + ": " + std::to_string(order.dropped)
                                               + " faces dropped (bad corner counts or indices), "
                                               + std::to_string(order.skipped)
                                               + " faces of fewer than 3 corners skipped");
    }
    for (size_t p = 0; p < order.faceSource.size(); ++p) {
        // A polygon ends where the next one starts, and the last ends at the corner total: with
        // starts {0, 4} and 7 corners the ranges are 0 to 3 and 4 to 6.
        const size_t first = size_t(order.polygonStart[p]);
        const size_t end =
                p + 1 < order.polygonStart.size() ? size_t(order.polygonStart[p + 1]) : order.cornerSource.size();
        mesh->BeginPolygon(-1, -1, -1, true);
        // Two lookups are needed: `cornerSource` gives the file corner, and `indices` turns that
        // into the control point.
        for (size_t v = first; v < end; ++v) mesh->AddPolygon(indices[size_t(order.cornerSource[v])], -1);
        mesh->EndPolygon();
    }

    // Faces now wind counter-clockwise seen from their front.
    const AlembicGeomParam normalParam = FindParam(object, "N");
    std::vector<float> normals;
    bool haveNormals = false;
    if (ReadNormals(normalParam, seconds, normals) && !normals.empty()) {
        if (bake) BakeDirections(world, normals);
        // The sizes passed are those of the file arrays, because the normals are still in file
        // order at this point.
        haveNormals = AddNormalElement(*mesh, normals, normalParam.scope, order, indices.size(), counts.size());
    }
    // Runs after the polygons are complete, and also covers normals that were read but fit no
    // mapping.
    if (!haveNormals) mesh->GenerateNormals(false, false, false);

    const AlembicGeomParam uvParam = FindParam(object, "uv");
    std::vector<float> uvValues;
    std::vector<int32_t> uvIndices;
    // UVs are optional: a failed read or an unusable layout leaves the mesh without them but does
    // not fail the build.
    if (ReadUVs(uvParam, seconds, uvValues, uvIndices)) {
        const std::string name = uvParam.owner ? uvParam.owner->GetName() : std::string("uv");
        AddUVElement(*mesh, name, uvValues, uvIndices, order, indices.size());
    }
    return mesh;
}

} // namespace Tessarine::fbx
