// A mesh whose layer elements are large enough to be filled on several threads (normals with their W values, and
// texture coordinates, tens of megabytes each once read; the normals' storage made ready before their values are
// read) reads every element where it belongs: a range filled twice, left out or shifted shows as a value of the
// wrong element. Each file is read stored plain and compressed: a compressed array's elements are written over
// the block it was inflated into, widened in place from the last run down, where an element written over values
// not yet read shows the same way.
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Counts not a multiple of any thread count, each element's values its own.
constexpr int kLargeNormals = 700'001;
constexpr int kLargeUVs = 1'300'003;

double LargeValue(int element, int component) { return element * 4.0 + component + 0.25; }

// A layer element of one value per control point, its arrays of doubles given by name.
void LargeElement(FbxFieldFile& writer, const char* type, int version,
                  const std::vector<std::pair<const char*, const std::vector<double>*>>& arrays)
{
    writer.FieldWriteBegin(type);
    writer.FieldWriteInt(0);
    writer.FieldWriteBlockBegin();
    writer.FieldWriteIntField("Version", version);
    writer.FieldWriteStringField("MappingInformationType", "ByVertice");
    writer.FieldWriteStringField("ReferenceInformationType", "Direct");
    for (const auto& [name, values] : arrays) {
        writer.FieldWriteBegin(name);
        writer.FieldWriteDoubleArray(int(values->size()), values->data());
        writer.FieldWriteEnd();
    }
    writer.FieldWriteBlockEnd();
    writer.FieldWriteEnd();
}

// Opens a binary 7.4 file at path and enters its one mesh's block, its arrays compressed or not.
void OpenLargeMesh(FbxFieldFile& writer, const std::string& path, const char* name, bool compressed)
{
    writer.SetCompressArrays(compressed);
    FbxFileHeaderRecord header;
    header.fileVersion = 7400;
    EXPECT_TRUE(writer.OpenForWriteWithHeader(path.c_str(), nullptr, true, false, &header));
    writer.FieldWriteBegin("Objects");
    writer.FieldWriteBlockBegin();
    writer.FieldWriteBegin("Geometry");
    writer.FieldWriteInt64(10);
    writer.FieldWriteObjectName(name);
    writer.FieldWriteString("Mesh");
    writer.FieldWriteBlockBegin();
}

// OpenLargeMesh, then a triangle's points and polygon, its layer elements to follow.
void BeginLargeMesh(FbxFieldFile& writer, const std::string& path, const char* name, bool compressed)
{
    OpenLargeMesh(writer, path, name, compressed);
    const std::vector<double> points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    writer.FieldWriteBegin("Vertices");
    writer.FieldWriteDoubleArray(int(points.size()), points.data());
    writer.FieldWriteEnd();
    const std::vector<int32_t> triangle = {0, 1, -3};
    writer.FieldWriteBegin("PolygonVertexIndex");
    writer.FieldWriteIntArray(int(triangle.size()), triangle.data());
    writer.FieldWriteEnd();
}

// Ends the mesh with its layer 0 holding the first element of each type, and closes the file.
void EndLargeMesh(FbxFieldFile& writer, const std::vector<const char*>& types)
{
    writer.FieldWriteBegin("Layer");
    writer.FieldWriteInt(0);
    writer.FieldWriteBlockBegin();
    writer.FieldWriteIntField("Version", 100);
    for (const char* type : types) {
        writer.FieldWriteBegin("LayerElement");
        writer.FieldWriteBlockBegin();
        writer.FieldWriteStringField("Type", type);
        writer.FieldWriteIntField("TypedIndex", 0);
        writer.FieldWriteBlockEnd();
        writer.FieldWriteEnd();
    }
    writer.FieldWriteBlockEnd();
    writer.FieldWriteEnd();
    writer.FieldWriteBlockEnd();
    writer.FieldWriteEnd();
    writer.FieldWriteBlockEnd();
    writer.FieldWriteEnd();
    EXPECT_TRUE(writer.CloseFile());
}

// The file's mesh read by the FBX 7 mesh reader, into a mesh of the manager (null when the file does not open).
FbxMesh* ReadLargeMesh(FbxManager* manager, const std::string& path, FbxErrorState& status)
{
    FbxFileReader7 reader(*manager, nullptr, 0, &status);
    FbxFieldFile file(0, &status);
    FbxFileHeaderRecord header;
    if (!file.OpenFile(path.c_str(), nullptr, &header) || !file.OpenProject() || !file.FieldReadBegin("Objects")
        || !file.FieldReadBlockBegin() || !file.FieldReadBegin("Geometry"))
        return nullptr;
    file.FieldReadInt64();
    const std::string name = file.FieldReadText();
    const std::string subtype = file.FieldReadText();
    if (!file.FieldReadBlockBegin()) return nullptr;
    FbxObjectRecord record;
    record.name = name.c_str();
    record.subtype = subtype.c_str();
    reader.Private().container = &file;
    FbxMesh* mesh = FbxMesh::Create(manager, "Large");
    EXPECT_TRUE(ReadMesh7(reader.Private(), *mesh, record));
    reader.Private().container = nullptr;
    file.Close();
    return mesh;
}

std::string LargeArraysFile(const TessTest::TempFolder& folder, bool compressed)
{
    const std::string path = folder.Disk("large.fbx");
    FbxFieldFile writer(0, nullptr);
    BeginLargeMesh(writer, path, "Geometry::Large", compressed);

    std::vector<double> normals(size_t(kLargeNormals) * 3);
    std::vector<double> w(kLargeNormals);
    for (int i = 0; i < kLargeNormals; ++i) {
        for (int k = 0; k < 3; ++k) normals[size_t(i) * 3 + k] = LargeValue(i, k);
        w[size_t(i)] = LargeValue(i, 3);
    }
    LargeElement(writer, "LayerElementNormal", 102, {{"Normals", &normals}, {"NormalsW", &w}});

    std::vector<double> uvs(size_t(kLargeUVs) * 2);
    for (int i = 0; i < kLargeUVs; ++i)
        for (int k = 0; k < 2; ++k) uvs[size_t(i) * 2 + k] = LargeValue(i, k);
    LargeElement(writer, "LayerElementUV", 101, {{"UV", &uvs}});
    EndLargeMesh(writer, {"LayerElementNormal", "LayerElementUV"});
    return path;
}

// A large index array (filled on several threads) of a UV element: the direct array's few values addressed in
// turn, with indices outside it at the given places.
constexpr int kLargeIndices = 4'500'007;
constexpr int kIndexedUVs = 5;

std::string LargeIndexFile(const TessTest::TempFolder& folder, const std::vector<int>& outside, bool compressed)
{
    const std::string path = folder.Disk("large-index.fbx");
    FbxFieldFile writer(0, nullptr);
    BeginLargeMesh(writer, path, "Geometry::Indexed", compressed);
    writer.FieldWriteBegin("LayerElementUV");
    writer.FieldWriteInt(0);
    writer.FieldWriteBlockBegin();
    writer.FieldWriteIntField("Version", 101);
    writer.FieldWriteStringField("MappingInformationType", "ByPolygonVertex");
    writer.FieldWriteStringField("ReferenceInformationType", "IndexToDirect");
    std::vector<double> uvs(size_t(kIndexedUVs) * 2);
    for (int i = 0; i < kIndexedUVs * 2; ++i) uvs[size_t(i)] = i;
    writer.FieldWriteBegin("UV");
    writer.FieldWriteDoubleArray(int(uvs.size()), uvs.data());
    writer.FieldWriteEnd();
    std::vector<int32_t> indices(kLargeIndices);
    for (int i = 0; i < kLargeIndices; ++i) indices[size_t(i)] = i % kIndexedUVs;
    for (int at : outside) indices[size_t(at)] = at % 2 == 0 ? kIndexedUVs : -2;
    writer.FieldWriteBegin("UVIndex");
    writer.FieldWriteIntArray(int(indices.size()), indices.data());
    writer.FieldWriteEnd();
    writer.FieldWriteBlockEnd();
    writer.FieldWriteEnd();
    EndLargeMesh(writer, {"LayerElementUV"});
    return path;
}

// A mesh of its own large arrays: points, a polygon vertex list of quads (entries outside the points at the places
// given, a quad's last one still closing it) and edges.
constexpr int kLargePoints = 100'003;
constexpr int kLargeQuads = 100'001;
constexpr int kLargeEdges = 300'007;

FbxVec4d LargePoint(int i) { return FbxVec4d(i * 3.0 + 0.5, i * 3.0 + 1.5, i * 3.0 + 2.5, 0.0); }
int32_t QuadCorner(int quad, int corner) { return (quad * 4 + corner) % kLargePoints; }

std::string LargeMeshFile(const TessTest::TempFolder& folder, const std::vector<int>& outside, bool compressed)
{
    const std::string path = folder.Disk("large-mesh.fbx");
    FbxFieldFile writer(0, nullptr);
    OpenLargeMesh(writer, path, "Geometry::Mesh", compressed);
    std::vector<double> points(size_t(kLargePoints) * 3);
    for (int i = 0; i < kLargePoints; ++i) {
        const FbxVec4d point = LargePoint(i);
        points[size_t(i) * 3] = point.x;
        points[size_t(i) * 3 + 1] = point.y;
        points[size_t(i) * 3 + 2] = point.z;
    }
    writer.FieldWriteBegin("Vertices");
    writer.FieldWriteDoubleArray(int(points.size()), points.data());
    writer.FieldWriteEnd();
    std::vector<int32_t> entries(size_t(kLargeQuads) * 4);
    for (int q = 0; q < kLargeQuads; ++q)
        for (int c = 0; c < 4; ++c) entries[size_t(q) * 4 + c] = QuadCorner(q, c);
    for (int entry : outside) entries[size_t(entry)] = kLargePoints + entry;
    for (int q = 0; q < kLargeQuads; ++q) entries[size_t(q) * 4 + 3] = -entries[size_t(q) * 4 + 3] - 1;
    writer.FieldWriteBegin("PolygonVertexIndex");
    writer.FieldWriteIntArray(int(entries.size()), entries.data());
    writer.FieldWriteEnd();
    std::vector<int32_t> edges(kLargeEdges);
    for (int k = 0; k < kLargeEdges; ++k) edges[size_t(k)] = k * 5 + 1;
    writer.FieldWriteBegin("Edges");
    writer.FieldWriteIntArray(int(edges.size()), edges.data());
    writer.FieldWriteEnd();
    EndLargeMesh(writer, {});
    return path;
}

// Reads the file make(folder, outside, compressed) writes for each case of entries outside what they address, stored
// plain and compressed: the status names `field` (code 3) when there are such entries and is clear otherwise, and
// check(mesh, outside) looks at the rest.
template <typename Make, typename Check>
void ReadEachCase(const std::vector<std::vector<int>>& cases, const char* field, Make make, Check check)
{
    for (const bool compressed : {false, true}) {
        for (const std::vector<int>& outside : cases) {
            SCOPED_TRACE(std::to_string(outside.size()) + (compressed ? " outside, compressed" : " outside, plain"));
            TessTest::TempFolder folder;
            const std::string path = make(folder, outside, compressed);
            FbxManager* manager = FbxManager::Create();
            FbxErrorState status;
            FbxMesh* mesh = ReadLargeMesh(manager, path, status);
            EXPECT_NE(mesh, nullptr);
            if (mesh != nullptr) {
                EXPECT_EQ(status.GetCode(), outside.empty() ? 0 : 3);
                if (!outside.empty()) {
                    EXPECT_NE(std::string(status.GetMessage()).find(field), std::string::npos);
                }
                check(*mesh, outside);
                mesh->Destroy();
            }
            manager->Destroy();
        }
    }
}

} // namespace

// A large mesh's points, polygons and edges, stored plain or compressed (where the points are widened over the
// block they were inflated into and the vertices written over their list): every point, vertex and edge in its
// place, an entry outside the points left out of its polygon (which it still closes when it is the last) and
// reported once.
TEST(MeshReaderLargeArrays, ALargeMeshsPointsPolygonsAndEdgesAreReadWhereTheyBelong)
{
    // None outside the points (each vertex then lands on its own entry), or the first entry of all, the closing one
    // of a middle quad and one of the last quad.
    const std::vector<std::vector<int>> cases = {{}, {0, kLargeQuads / 2 * 4 + 3, (kLargeQuads - 1) * 4 + 1}};
    ReadEachCase(cases, "PolygonVertexIndex", LargeMeshFile, [](FbxMesh& mesh, const std::vector<int>& outside) {
        ASSERT_EQ(mesh.GetControlPointsCount(), kLargePoints);
        int wrongPoints = 0;
        for (int i = 0; i < kLargePoints; ++i) {
            const FbxVec4d point = mesh.GetControlPointAt(i);
            const FbxVec4d expected = LargePoint(i);
            wrongPoints += point.x != expected.x || point.y != expected.y || point.z != expected.z || point.w != 0.0;
        }
        EXPECT_EQ(wrongPoints, 0);

        ASSERT_EQ(mesh.GetPolygonCount(), kLargeQuads);
        EXPECT_EQ(mesh.GetPolygonVertexCount(), kLargeQuads * 4 - int(outside.size()));
        int wrongVertices = 0;
        for (int q = 0; q < kLargeQuads; ++q) {
            std::vector<int32_t> expected;
            for (int c = 0; c < 4; ++c) {
                const bool left = std::find(outside.begin(), outside.end(), q * 4 + c) != outside.end();
                if (!left) expected.push_back(QuadCorner(q, c));
            }
            wrongVertices += mesh.PolygonSize(q) != int(expected.size());
            for (int j = 0; j < int(expected.size()); ++j)
                wrongVertices += mesh.GetPolygonVertex(q, j) != expected[size_t(j)];
        }
        EXPECT_EQ(wrongVertices, 0);

        ASSERT_EQ(mesh.EdgeCount(), kLargeEdges);
        int wrongEdges = 0;
        for (int k = 0; k < kLargeEdges; ++k) wrongEdges += mesh.EdgeArrayData()[k] != k * 5 + 1;
        EXPECT_EQ(wrongEdges, 0);
    });
}

// Every index lands where it belongs, an index outside the direct array is stored as -1 and reported once (code 3),
// wherever among the ranges it lies; a list without one reports nothing.
TEST(MeshReaderLargeArrays, LargeIndexArrayKeepsItsOrderAndReportsIndicesOutside)
{
    // Outside indices in the first, a middle and the last of the ranges; at the first entries of runs of 65,536 and
    // the last one before such a run (a compressed array's entries are written a head further on, run by run, each
    // run's first ones read from a copy).
    const std::vector<std::vector<int>> cases = {
            {}, {0, kLargeIndices / 2 + 1, kLargeIndices - 1}, {65'535, 65'536, 65'537, 3 * 65'536, 3 * 65'536 + 1}};
    ReadEachCase(cases, "UVIndex", LargeIndexFile, [](FbxMesh& mesh, const std::vector<int>& outside) {
        ASSERT_NE(mesh.GetLayer(0), nullptr);
        const FbxUVChannel* element = mesh.GetLayer(0)->GetUVs(kFbxLayerTextureDiffuse);
        ASSERT_NE(element, nullptr);
        const FbxLayerChannelArray* indices = element->GetIndexArray();
        ASSERT_EQ(indices->GetCount(), kLargeIndices);
        std::vector<int32_t> expected(kLargeIndices);
        for (int i = 0; i < kLargeIndices; ++i) expected[size_t(i)] = i % kIndexedUVs;
        for (int at : outside) expected[size_t(at)] = -1;
        int wrong = 0;
        for (int i = 0; i < kLargeIndices; ++i) wrong += indices->GetIntAt(i) != expected[size_t(i)];
        EXPECT_EQ(wrong, 0);
    });
}

TEST(MeshReaderLargeArrays, EveryElementOfALargeLayerElementIsReadWhereItBelongs)
{
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        TessTest::TempFolder folder;
        const std::string path = LargeArraysFile(folder, compressed);
        FbxManager* manager = FbxManager::Create();
        FbxErrorState status;
        FbxMesh* mesh = ReadLargeMesh(manager, path, status);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(status.GetCode(), 0) << status.GetMessage();

        const FbxGeometryLayer* layer = mesh->GetLayer(0);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->GetNormals(), nullptr);
        const FbxLayerChannelArray* normals = layer->GetNormals()->GetDirectArray();
        ASSERT_EQ(normals->GetCount(), kLargeNormals);
        int wrongNormals = 0;
        for (int i = 0; i < kLargeNormals; ++i) {
            const FbxVec4d n = normals->GetVec4dAt(i);
            if (n.x != LargeValue(i, 0) || n.y != LargeValue(i, 1) || n.z != LargeValue(i, 2)
                || n.w != LargeValue(i, 3))
                ++wrongNormals;
        }
        EXPECT_EQ(wrongNormals, 0);

        const FbxUVChannel* uvElement = layer->GetUVs(kFbxLayerTextureDiffuse);
        ASSERT_NE(uvElement, nullptr);
        const FbxLayerChannelArray* uvs = uvElement->GetDirectArray();
        ASSERT_EQ(uvs->GetCount(), kLargeUVs);
        int wrongUVs = 0;
        for (int i = 0; i < kLargeUVs; ++i) {
            const FbxVec2d uv = uvs->GetVec2dAt(i);
            if (uv.x != LargeValue(i, 0) || uv.y != LargeValue(i, 1)) ++wrongUVs;
        }
        EXPECT_EQ(wrongUVs, 0);
        mesh->Destroy();
        manager->Destroy();
    }
}
