// What the layer holds on the heap while it makes its GPU data, counted by
// this program's own operator new and delete (every block's usable size),
// on a real model: assimp's Wuson (assimp-testmodels), loaded through the
// object loader, its points and polygons handed to a layer of the test's
// whose corners carry their points' normals and a tangent each. With its
// corner streams wider than one storage-buffer view (the device told that
// a view binds 8 KiB), no stream may be held whole on the CPU beside its
// buffer: each used to be made whole, then uploaded, and every stream was
// held until the surfaces were made (52 bytes a triangle corner above
// what the layer keeps, now 13). The buffers written a part at a time hold the
// bytes of a whole upload, which the layer makes when its streams fit one
// view.
#include "FwdTestSupport.h"
#include "support/CornerValues.h"

#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/objects/ObjectLayer.h"
#include "fwd/objects/ObjectLoaderHandler.h"
#include "platform/gpu/Device.h"
#include "resource/Object.h"
#include "resource/ObjectImportProperties.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<int64_t> g_heapHeldBytes{0}, g_heapPeakBytes{0}, g_heapAllocatedBytes{0};
std::atomic<bool> g_heapPeakCounted{false};

void* HeldBytesAllocate(size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    const int64_t usable = int64_t(malloc_usable_size(block));
    g_heapAllocatedBytes += usable;
    const int64_t held = g_heapHeldBytes += usable;
    if (g_heapPeakCounted.load(std::memory_order_relaxed)) {
        int64_t peak = g_heapPeakBytes.load();
        while (held > peak && !g_heapPeakBytes.compare_exchange_weak(peak, held)) {}
    }
    return block;
}

void HeldBytesRelease(void* block)
{
    if (!block) return;
    g_heapHeldBytes -= int64_t(malloc_usable_size(block));
    std::free(block);
}

} // namespace

void* operator new(size_t size) { return HeldBytesAllocate(size); }
void* operator new[](size_t size) { return HeldBytesAllocate(size); }
// The no-throw forms too (std::stable_sort's buffer): the library's own would
// pair its allocation with the free() of the deletes here.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return HeldBytesAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { HeldBytesRelease(block); }
void operator delete[](void* block) noexcept { HeldBytesRelease(block); }
void operator delete(void* block, size_t) noexcept { HeldBytesRelease(block); }
void operator delete[](void* block, size_t) noexcept { HeldBytesRelease(block); }

namespace {

using namespace TessTest;
namespace TR = Tessarine::TessarineResource;

class ObjectLayerHeldBytesGpuTest : public FwdGpuFixture {
protected:
    void SetUp() override
    {
        FwdGpuFixture::SetUp();
        m_handler = new Tessarine::Fwd::ObjectLoaderHandler();
        m_handler->SetImportProperties(&m_properties);
        m_model = m_handler->LoadObject("/usr/share/assimp/models/OBJ/WusonOBJ.obj", 0);
    }
    void TearDown() override
    {
        if (m_model) m_handler->ReleaseObject(m_model);
        m_handler->Release();
        FwdGpuFixture::TearDown();
    }

    // A layer of the model's points and polygons, every corner with its
    // point's normal and the tangent (1, 0, 0, 1).
    std::unique_ptr<Tessarine::Fwd::ObjectLayer> CopyOfModel() const
    {
        const TR::ObjectLayer& from = *(*m_model)->m_layers.at(0);
        auto layer = std::make_unique<Tessarine::Fwd::ObjectLayer>(nullptr);
        layer->m_pointSkin = from.m_pointSkin;
        auto data = std::make_unique<TR::LayerPolygonData>();
        data->m_polygons = from.m_polygonData->m_polygons;
        data->m_pointIndices = from.m_polygonData->m_pointIndices;
        data->m_uv0 = PerCornerValues(*from.m_polygonData, from.m_polygonData->m_uv0, 2);
        for (const int32_t point : data->m_pointIndices) {
            const float* normal = layer->m_pointSkin.at(size_t(point)).m_normal;
            data->m_normals.insert(data->m_normals.end(), normal, normal + 3);
            data->m_tangents.insert(data->m_tangents.end(), {1.0f, 0.0f, 0.0f, 1.0f});
        }
        layer->SetPolygonData(std::move(data));
        return layer;
    }

    // The same layer with its values held once a row, as the loader holds
    // them: the corners name the model's rows, each row its point's normal,
    // the tangent (1, 0, 0, 1) and its UV.
    std::unique_ptr<Tessarine::Fwd::ObjectLayer> CopyOfModelByRows() const
    {
        const TR::ObjectLayer& from = *(*m_model)->m_layers.at(0);
        const TR::LayerPolygonData& model = *from.m_polygonData;
        auto layer = std::make_unique<Tessarine::Fwd::ObjectLayer>(nullptr);
        layer->m_pointSkin = from.m_pointSkin;
        auto data = std::make_unique<TR::LayerPolygonData>();
        data->m_polygons = model.m_polygons;
        data->m_pointIndices = model.m_pointIndices;
        data->m_valueIndices = model.m_valueIndices;
        data->m_uv0 = model.m_uv0;
        const size_t rows = model.m_uv0.size() / 2;
        data->m_normals.assign(rows * 3, 0.0f);
        data->m_tangents.assign(rows * 4, 0.0f);
        for (size_t c = 0; c < data->m_pointIndices.size(); ++c) {
            const size_t row = data->ValueOf(c);
            std::memcpy(&data->m_normals.at(row * 3), layer->m_pointSkin.at(size_t(data->m_pointIndices[c])).m_normal, 12);
            const float tangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            std::memcpy(&data->m_tangents.at(row * 4), tangent, 16);
        }
        layer->SetPolygonData(std::move(data));
        return layer;
    }

    static std::vector<uint8_t> Contents(Tessarine::D3D11::StructuredBuffer* buffer)
    {
        if (!buffer) return {};
        const auto* bytes = static_cast<const uint8_t*>(buffer->LockDebugBuffer());
        if (!bytes) return {};
        std::vector<uint8_t> out(bytes, bytes + size_t(buffer->GetElementCount()) * buffer->GetElementSize());
        buffer->GetDebugBuffer()->Unlock();
        return out;
    }

    // Every buffer a surface draws and welds by, in one byte string.
    std::vector<uint8_t> SurfaceBytes(const Tessarine::Fwd::ObjectLayer& layer)
    {
        std::vector<uint8_t> out;
        layer.EnsureCornerStreams();
        for (const auto& group : layer.GetDrawGroups()) {
            const Tessarine::Fwd::BaseGeometry& geometry = *group.m_geometry;
            if (!geometry.m_weldedCorners || !geometry.m_weldedIndices) return {};
            Tessarine::Platform::Gpu::Buffer* const buffers[] = {geometry.m_weldedCorners->GetBuffer(),
                                                                 geometry.m_weldedIndices->GetIndexBuffer()};
            for (Tessarine::Platform::Gpu::Buffer* buffer : buffers) {
                const std::vector<uint8_t> bytes = ReadBuffer(buffer);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
        }
        Tessarine::D3D11::StructuredBuffer* const streams[] = {layer.m_cornerNormals.Get(), layer.m_cornerTangents.Get(),
                                                                layer.m_cornerUVs[0].Get(), layer.m_triangleIndices.Get()};
        for (Tessarine::D3D11::StructuredBuffer* stream : streams) {
            const std::vector<uint8_t> bytes = Contents(stream);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        return out;
    }

    TR::ObjectImportProperties m_properties;
    Tessarine::Fwd::ObjectLoaderHandler* m_handler = nullptr;
    Tessarine::Fwd::ObjectLoaderHandler::ObjectHandle m_model = nullptr;
};

TEST_F(ObjectLayerHeldBytesGpuTest, WideCornerStreamsAreNeverHeldWholeBesideTheirBuffers)
{
    ASSERT_NE(m_model, nullptr);
    ASSERT_FALSE((*m_model)->m_layers.empty());
    Tessarine::Platform::Gpu::Device* device = Tessarine::D3D11::RenderDevice::GetGpuDevice();
    ASSERT_NE(device, nullptr);
    const uint64_t view = device->m_maxStorageBufferSize;
    struct Made {
        std::vector<uint8_t> normals, tangents, uvs, triangles;
        int64_t transient = 0;
        uint32_t corners = 0;
    };
    auto make = [&](uint64_t viewBytes) {
        Made made;
        std::unique_ptr<Tessarine::Fwd::ObjectLayer> layer = CopyOfModel();
        device->m_maxStorageBufferSize = viewBytes;
        const int64_t before = g_heapHeldBytes.load();
        g_heapPeakBytes = before;
        g_heapPeakCounted = true;
        const bool built = layer->CreateGPUResources();
        g_heapPeakCounted = false;
        device->m_maxStorageBufferSize = view;
        made.transient = g_heapPeakBytes.load() - std::max(before, g_heapHeldBytes.load());
        EXPECT_TRUE(built);
        if (!built || !layer->m_triangleIndices) return made;
        made.corners = layer->m_triangleIndices->GetElementCount();
        // A layer drawn by shared vertices makes its corner streams from
        // theirs for a reader by triangle corner.
        layer->EnsureCornerStreams();
        made.normals = Contents(layer->m_cornerNormals);
        made.tangents = Contents(layer->m_cornerTangents);
        made.uvs = Contents(layer->m_cornerUVs[0]);
        made.triangles = Contents(layer->m_triangleIndices);
        // The polygons' corner points stay for the CPU's readers, as they were.
        EXPECT_TRUE(layer->m_polygonData->m_pointIndices == (*m_model)->m_layers.at(0)->m_polygonData->m_pointIndices);
        // The corners' own normals and tangents are given back either way.
        EXPECT_TRUE(layer->m_polygonData->m_normals.empty());
        EXPECT_TRUE(layer->m_polygonData->m_tangents.empty());
        return made;
    };
    const Made whole = make(view), wide = make(8192);
    ASSERT_EQ(whole.corners, 3u * 3732u) << "Wuson's triangles";
    EXPECT_EQ(wide.corners, whole.corners);
    EXPECT_EQ(whole.normals.size(), size_t(whole.corners) * 16);
    EXPECT_EQ(whole.uvs.size(), size_t(whole.corners) * 8);
    EXPECT_TRUE(wide.normals == whole.normals) << "the corner normals written in parts differ";
    EXPECT_TRUE(wide.tangents == whole.tangents) << "the corner tangents written in parts differ";
    EXPECT_TRUE(wide.uvs == whole.uvs) << "the corner UVs written in parts differ";
    EXPECT_TRUE(wide.triangles == whole.triangles);
    // Every corner's normal is its point's.
    std::vector<uint32_t> points(whole.corners);
    std::memcpy(points.data(), whole.triangles.data(), points.size() * 4);
    const TR::ObjectLayer& model = *(*m_model)->m_layers.at(0);
    size_t wrong = 0;
    for (size_t c = 0; c < points.size(); ++c)
        wrong += std::memcmp(wide.normals.data() + 16 * c, model.m_pointSkin.at(points[c]).m_normal, 12) != 0;
    EXPECT_EQ(wrong, 0u) << "corners whose normal is not their point's";
    // Held above what the layer keeps: less than one corner stream of 16
    // bytes a corner, where every stream's copy and its source coexisted.
    EXPECT_LT(wide.transient, int64_t(whole.corners) * 16) << "bytes held on the way, " << whole.corners << " corners";
    // With streams that fit one view the surfaces weld their corners from
    // the corners' streams (their sources here, Wuson's triangles being in
    // their order), which are held until then: more than 11 bytes a corner
    // (the polygons' corner points are not held meanwhile: the triangle
    // corners stand for them, and the gathered corners are the data's own
    // list, not copied).
    EXPECT_GT(whole.transient, int64_t(whole.corners) * 11) << "in slices " << wide.transient;
}

// A layer whose polygons are triangles whose corners are its triangle
// corners, in order (the usual layer of a triangulated file), welds its
// surfaces from the corners' own normals, tangents and UVs and makes its
// buffers straight from them: no stream is copied whole (a copy of every
// stream was written, fresh, and then compared). The same layer with one
// empty polygon more (skipped, so drawn alike) reads its values through the
// row of every triangle corner (4 bytes a corner) rather than copies of
// them; the layer whose corners name shared rows of values (as a loaded
// layer's do) reads them through its corners' rows and holds no more on
// the way. All make the same buffers byte for byte.
TEST_F(ObjectLayerHeldBytesGpuTest, TrianglesInTheirOrderWeldFromTheirCornersWithoutCopies)
{
    ASSERT_NE(m_model, nullptr);
    ASSERT_FALSE((*m_model)->m_layers.empty());
    ASSERT_LT((*m_model)->m_layers.at(0)->m_polygonData->m_uv0.size(),
              (*m_model)->m_layers.at(0)->m_polygonData->m_pointIndices.size() * 2)
        << "the loaded layer shares its corners' values";
    struct Made {
        std::vector<uint8_t> bytes;
        int64_t transient = 0, allocated = 0;
        uint32_t corners = 0;
    };
    auto make = [&](bool withEmptyPolygon, bool byRows) {
        Made made;
        std::unique_ptr<Tessarine::Fwd::ObjectLayer> layer = byRows ? CopyOfModelByRows() : CopyOfModel();
        TR::LayerPolygonData* data = layer->m_polygonData.get();
        for (size_t p = 0; p < data->m_polygons.size(); ++p) {
            EXPECT_EQ(data->m_polygons[p].m_numCorners, 3) << "Wuson's polygon " << p;
            EXPECT_EQ(data->m_polygons[p].m_firstCorner, 3 * p) << "Wuson's polygon " << p;
        }
        if (withEmptyPolygon) data->m_polygons.push_back({});
        const int64_t before = g_heapHeldBytes.load(), allocatedBefore = g_heapAllocatedBytes.load();
        g_heapPeakBytes = before;
        g_heapPeakCounted = true;
        const bool built = layer->CreateGPUResources();
        g_heapPeakCounted = false;
        made.transient = g_heapPeakBytes.load() - std::max(before, g_heapHeldBytes.load());
        made.allocated = g_heapAllocatedBytes.load() - allocatedBefore;
        EXPECT_TRUE(built);
        if (!built || !layer->m_triangleIndices) return made;
        made.corners = layer->m_triangleIndices->GetElementCount();
        made.bytes = SurfaceBytes(*layer);
        EXPECT_TRUE(layer->m_polygonData->m_normals.empty());
        EXPECT_TRUE(layer->m_polygonData->m_tangents.empty());
        return made;
    };
    const Made inOrder = make(false, false), rowed = make(true, false), byRows = make(false, true),
               byRowsRowed = make(true, true);
    ASSERT_EQ(inOrder.corners, 3u * 3732u) << "Wuson's triangles";
    ASSERT_FALSE(inOrder.bytes.empty()) << "welded surfaces";
    const struct {
        const char* name;
        const Made& made;
    } others[] = {{"with an empty polygon", rowed}, {"by rows", byRows}, {"by rows with an empty polygon", byRowsRowed}};
    // The build's ranges run on the job system's threads, and which thread
    // takes which range moves its few small allocations a little from run
    // to run: 4 bytes a corner leave room for that.
    const int64_t noise = int64_t(inOrder.corners) * 4;
    for (const auto& other : others) {
        EXPECT_EQ(other.made.corners, inOrder.corners) << other.name;
        EXPECT_TRUE(other.made.bytes == inOrder.bytes) << other.name << ": the surfaces differ";
    }
    // No copy of the values (24 bytes a triangle corner for the tangents
    // and UVs): at most the rows beside what the layer in order takes (which
    // holds no gathered corners on the way: the rows and 4 bytes a corner
    // more at most).
    EXPECT_LE(rowed.allocated, inOrder.allocated + int64_t(inOrder.corners) * 4 + noise);
    EXPECT_LE(rowed.transient, inOrder.transient + int64_t(inOrder.corners) * 8 + noise);
    // Values held once a row are read through the corners' own rows: no
    // more on the way than the layer of values a corner.
    EXPECT_LE(byRows.allocated, inOrder.allocated + noise);
    EXPECT_LE(byRows.transient, inOrder.transient + noise);
    EXPECT_LE(byRowsRowed.transient, rowed.transient + noise);
}

// A built layer draws from its buffers; its polygons' corners and draw
// groups on the CPU (a copy of the polygon data's corners) serve only the
// passes, levels and fold data made on demand. It gives them back once
// built, keeps the polygon count, and gathers them again, as they were, at
// the first ask.
TEST_F(ObjectLayerHeldBytesGpuTest, ABuiltLayerGivesItsPolygonCornersBackUntilAsked)
{
    ASSERT_NE(m_model, nullptr);
    ASSERT_FALSE((*m_model)->m_layers.empty());
    std::unique_ptr<Tessarine::Fwd::ObjectLayer> layer = CopyOfModel();
    ASSERT_TRUE(layer->CreateGPUResources());
    const TR::LayerPolygonData& data = *layer->m_polygonData;
    const size_t corners = data.m_pointIndices.size();
    ASSERT_EQ(corners, 3u * 3732u) << "Wuson's triangles";
    const int64_t built = g_heapHeldBytes.load();
    EXPECT_EQ(layer->GetNumPolygons(), 3732u);
    EXPECT_EQ(g_heapHeldBytes.load(), built) << "the count is kept";
    const Tessarine::Fwd::ObjectTopology::PolygonSet& polygons = layer->GetPolygons();
    EXPECT_GE(g_heapHeldBytes.load() - built, int64_t(corners) * 4) << "the corners gathered again";
    EXPECT_EQ(polygons.GetNumPolygons(), 3732u);
    EXPECT_EQ(polygons.m_numPoints, layer->m_pointSkin.size());
    ASSERT_EQ(polygons.m_corners.size(), corners);
    EXPECT_TRUE(std::equal(polygons.m_corners.begin(), polygons.m_corners.end(), data.m_pointIndices.begin(),
                           [](uint32_t a, int32_t b) { return int64_t(a) == int64_t(b); }));
    EXPECT_TRUE(std::all_of(polygons.m_counts.begin(), polygons.m_counts.end(), [](uint32_t c) { return c == 3; }));
    const int64_t gathered = g_heapHeldBytes.load();
    layer->GetPolygons();
    EXPECT_EQ(g_heapHeldBytes.load(), gathered) << "gathered once";
}

// A surface of every triangle of its layer draws its indices from the
// layer's triangle buffer (the same indices, in their order) rather than
// from a copy; a surface of some of them has its own.
TEST_F(ObjectLayerHeldBytesGpuTest, ASurfaceOfEveryTriangleDrawsFromTheLayersTriangleBuffer)
{
    ASSERT_NE(m_model, nullptr);
    ASSERT_FALSE((*m_model)->m_layers.empty());
    std::unique_ptr<Tessarine::Fwd::ObjectLayer> whole = CopyOfModel(), halves = CopyOfModel();
    // The second layer's later polygons on a surface of their own (none).
    auto& polygons = halves->m_polygonData->m_polygons;
    ASSERT_NE(polygons.at(0).m_subMaterial, nullptr);
    for (size_t p = polygons.size() / 2; p < polygons.size(); ++p) polygons[p].m_subMaterial = nullptr;
    ASSERT_TRUE(whole->CreateGPUResources());
    ASSERT_TRUE(halves->CreateGPUResources());
    ASSERT_EQ(whole->GetDrawGroups().size(), 1u);
    ASSERT_EQ(halves->GetDrawGroups().size(), 2u);
    const Tessarine::Fwd::BaseGeometry& drawn = *whole->GetDrawGroups()[0].m_geometry;
    ASSERT_NE(drawn.m_indexBuffer, nullptr);
    EXPECT_EQ(drawn.m_indexBuffer->GetIndexBuffer(), whole->m_triangleIndices->GetBuffer());
    EXPECT_EQ(drawn.m_indexBuffer->GetIndexFormat(), Tessarine::Platform::Gpu::FORMAT_R32_UINT);
    EXPECT_EQ(drawn.m_indexCount, whole->m_triangleIndices->GetElementCount());
    std::vector<uint8_t> split;
    for (const auto& group : halves->GetDrawGroups()) {
        const Tessarine::Fwd::BaseGeometry& part = *group.m_geometry;
        ASSERT_NE(part.m_indexBuffer, nullptr);
        EXPECT_NE(part.m_indexBuffer->GetIndexBuffer(), halves->m_triangleIndices->GetBuffer());
        const std::vector<uint8_t> bytes = ReadBuffer(part.m_indexBuffer->GetIndexBuffer());
        split.insert(split.end(), bytes.begin(), bytes.end());
    }
    // Both surfaces' indices together are the layer's triangles.
    EXPECT_TRUE(split == ReadBuffer(drawn.m_indexBuffer->GetIndexBuffer()));
}

} // namespace
