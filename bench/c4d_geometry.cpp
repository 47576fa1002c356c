// A scene document holding one polygon object of 1,000,000 points and
// 1,000,000 quads (a 1000 x 1000 grid closed into a torus) with UVW and
// normal tags, read from and written to memory, beside assimp importing the
// same mesh as binary PLY (positions, normals and texture coordinates per
// vertex, quads as faces) from memory without post-processing.

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace
{

constexpr int32_t kGrid = 1000;
// Serves as both the point and the quad count: with both directions closed, each point starts
// exactly one quad.
constexpr int32_t kCount = kGrid * kGrid;

// Wraps both coordinates, which closes the grid: (1000, 999) gives 999 * 1000 + 0 = 999000, the
// first point of the last row. Coordinates must not be negative, as % would keep the sign.
int32_t GridIndex(int32_t x, int32_t y) { return (y % kGrid) * kGrid + (x % kGrid); }

// A torus around the y axis with ring radius 3 and tube radius 1; x goes round the ring and y
// round the tube. (0, 0) gives (4, 0, 0) and (0, 250), a quarter turn of the tube, gives (3, 1,
// 0).
GeVector GridPoint(int32_t x, int32_t y)
{
    const double u = 2.0 * M_PI * x / kGrid, v = 2.0 * M_PI * y / kGrid;
    return GeVector((3.0 + std::cos(v)) * std::cos(u), std::sin(v), (3.0 + std::cos(v)) * std::sin(u));
}

// The direction from the tube's centre line to GridPoint at the same coordinates. It has unit
// length without normalising, since cos²v (cos²u + sin²u) + sin²v = 1.
GeVector GridNormal(int32_t x, int32_t y)
{
    const double u = 2.0 * M_PI * x / kGrid, v = 2.0 * M_PI * y / kGrid;
    return GeVector(std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u));
}

void FillDocument(BaseDocument& document)
{
    BaseObject* mesh = AllocObject(5100);
    document.GetObjects()->InsertLast(mesh);
    auto* uvw = static_cast<UVWTag*>(mesh->MakeTag(kTagUVW));
    auto* normals = static_cast<NormalTag*>(mesh->MakeTag(kTagNormal));
    auto* data = dynamic_cast<PolygonObjectData*>(mesh->GetNodeData());
    // Sizes are set before the point, polygon and normal pointers are fetched, so that the loops
    // below write into arrays of the full count.
    data->ResizeObject(kCount, kCount, -1);
    normals->ResizeElements(kCount);
    GeVector* points = GetPoints(mesh);
    CPolygon* polygons = GetPolygons(mesh);
    int16_t* packedNormals = normals->GetNormals();
    for (int32_t y = 0; y < kGrid; ++y) {
        for (int32_t x = 0; x < kGrid; ++x) {
            const int32_t i = GridIndex(x, y);
            points[i] = GridPoint(x, y);
            polygons[i] = {GridIndex(x, y), GridIndex(x + 1, y), GridIndex(x + 1, y + 1), GridIndex(x, y + 1)};
            // Corners stay unwrapped here, unlike the point indices above. In the last column x +
            // 1 is 1000, so the texture coordinate runs from 0.999 to 1.0 while the index returns
            // to column 0; wrapped corners would squeeze the whole texture backwards into that
            // quad.
            const int32_t corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            for (int c = 0; c < 4; ++c) {
                uvw->SetCorner(i, c, GeVector(double(corners[c][0]) / kGrid, double(corners[c][1]) / kGrid, 0.0));
                const GeVector n = GridNormal(corners[c][0], corners[c][1]);
                // Twelve values per quad, three per corner: corner 2 of quad 5 starts at 5 * 12 +
                // 2 * 3 = 66. A unit component scaled by 32000 stays inside the int16_t range, and
                // 0.5 is stored as 16000.
                packedNormals[i * 12 + c * 3 + 0] = int16_t(n.x * 32000.0);
                packedNormals[i * 12 + c * 3 + 1] = int16_t(n.y * 32000.0);
                packedNormals[i * 12 + c * 3 + 2] = int16_t(n.z * 32000.0);
            }
        }
    }
}

std::vector<uint8_t> BlockBytes(const MemoryBlock& block)
{
    return GetMemoryBlockBytes(block);
}

// Built on first use and kept for the rest of the run, so the reference stays valid for SceneFile
// and C4dWrite, which share the one document.
BaseDocument& TheDocument()
{
    static BaseDocument* document = [] {
        auto* made = new BaseDocument;
        FillDocument(*made);
        return made;
    }();
    return *document;
}

// The document as the library itself writes it, made once. C4dRead parses these bytes and C4dWrite
// takes their count for its throughput.
const std::vector<uint8_t>& SceneFile()
{
    static const std::vector<uint8_t> bytes = [] {
        MemoryBlock block;
        block.flags = MemoryBlockWrite;
        WriteDocumentToMemory(TheDocument(), block);
        // The bytes go into a vector of their own before the block is released.
        std::vector<uint8_t> result = BlockBytes(block);
        ReleaseMemoryBlock(block);
        return result;
    }();
    return bytes;
}

// Each vertex takes 8 floats, 32 bytes, and each face 1 + 4 * 4 = 17 bytes, so the body is
// 49,000,000 bytes after the header. Values are appended as they lie in memory, which matches the
// declared format only on a little-endian host.
const std::string& PlyFile()
{
    static const std::string bytes = [] {
        std::string out = "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(kCount) +
                          "\nproperty float x\nproperty float y\nproperty float z\n"
                          "property float nx\nproperty float ny\nproperty float nz\n"
                          "property float s\nproperty float t\n"
                          "element face " + std::to_string(kCount) +
                          "\nproperty list uchar int vertex_indices\nend_header\n";
        std::vector<float> vertex(8);
        for (int32_t y = 0; y < kGrid; ++y)
            for (int32_t x = 0; x < kGrid; ++x) {
                const GeVector p = GridPoint(x, y), n = GridNormal(x, y);
                // Texture coordinates belong to the vertex here, so a seam vertex has a single
                // value, 0, where the scene document's corners can hold 1.0 as well.
                vertex = {float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z), float(x) / kGrid,
                          float(y) / kGrid};
                out.append(reinterpret_cast<const char*>(vertex.data()), vertex.size() * 4);
            }
        for (int32_t y = 0; y < kGrid; ++y)
            for (int32_t x = 0; x < kGrid; ++x) {
                const int32_t face[4] = {GridIndex(x, y), GridIndex(x + 1, y), GridIndex(x + 1, y + 1),
                                         GridIndex(x, y + 1)};
                // The list's length as one uchar, followed by the four int indices the header
                // declares.
                out.push_back(char(4));
                out.append(reinterpret_cast<const char*>(face), sizeof face);
            }
        return out;
    }();
    return bytes;
}

// The file is prepared before the loop. The document lives inside it, so each iteration's time
// includes tearing the mesh down as well as reading it.
void C4dRead(benchmark::State& state)
{
    const std::vector<uint8_t>& file = SceneFile();
    for (auto _ : state) {
        BaseDocument document;
        int32_t error = 0;
        if (!ReadDocumentFromMemory(document, file.data(), int64_t(file.size()), &error)) {
            state.SkipWithError(("read failed: " + std::to_string(error)).c_str());
            break;
        }
        BaseObject* mesh = document.GetFirstObject();
        // A read that reports success must also return the full mesh, or a quick but incomplete
        // read would pass as a good time. SkipWithError doesn't leave the loop by itself, hence
        // the break.
        if (mesh == nullptr || GetPolygonCount(mesh) != kCount || GetPointCount(mesh) != kCount) {
            state.SkipWithError("the mesh did not come back");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(C4dRead)->Unit(benchmark::kMillisecond);

void C4dWrite(benchmark::State& state)
{
    BaseDocument& document = TheDocument();
    // Fetching the size here also builds the document and writes it once ahead of the timing.
    const size_t size = SceneFile().size();
    for (auto _ : state) {
        MemoryBlock block;
        block.flags = MemoryBlockWrite;
        if (!WriteDocumentToMemory(document, block)) state.SkipWithError("write failed");
        // Each iteration starts from an empty block, so releasing it here keeps one run's output
        // from piling up on the last; the release is timed too.
        ReleaseMemoryBlock(block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(C4dWrite)->Unit(benchmark::kMillisecond);

void AssimpPlyRead(benchmark::State& state)
{
    const std::string& file = PlyFile();
    for (auto _ : state) {
        Assimp::Importer importer;
        // With no file name to go by, the "ply" hint tells assimp the format; flags of 0 request
        // no post-processing. The importer owns the scene and frees it at the end of the
        // iteration, inside the timing.
        const aiScene* scene = importer.ReadFileFromMemory(file.data(), file.size(), 0, "ply");
        if (scene == nullptr || scene->mNumMeshes != 1 || scene->mMeshes[0]->mNumFaces != unsigned(kCount)) {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
    }
    // Measured against the PLY's own size, which needn't equal the scene file's, so compare times
    // with C4dRead rather than bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(AssimpPlyRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
