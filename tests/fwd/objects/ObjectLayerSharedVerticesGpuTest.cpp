// A layer that nothing deforms draws by shared vertices: its triangle
// corners are welded by the bits of everything drawn (point, normal,
// tangent, UV sets), and its surfaces draw streams per vertex through the
// vertex of every entry of their corner lists. The layer's streams per
// triangle corner are made from the vertices' only when a reader by corner
// asks. Small layers of two triangles (a quad cut along its diagonal, the
// diagonal's two points shared) show the cases that split a shared point:
// a UV seam, a hard edge, a second UV set that differs, a second surface;
// every entry draws its own corner's values bit for bit, and the corner
// streams made afterwards are the corners' values.
#include "FwdTestSupport.h"

#include "core/system/Ref.h"
#include "d3d11/IndexBuffer.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/StructuredBuffer.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/objects/ObjectLayer.h"
#include "platform/gpu/Device.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/SubMaterial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TessTest;
namespace TR = Tessarine::TessarineResource;
using Tessarine::D3D11::StructuredBuffer;
using Tessarine::Fwd::ObjectLayer;

struct Corner {
    int32_t point;
    float normal[3];
    float uv[2];
    float uv2[2];
    float tangent[4];
};

// Two triangles of the quad 0-1-2-3, the diagonal 1-2 shared. `change`
// alters the second triangle's corner of point 1 (index 1 of its three).
struct WeldCase {
    const char* name;
    void (*change)(Corner&);
    bool secondSurface;
    uint32_t vertices;
};

std::vector<Corner> Quad(const WeldCase& c)
{
    std::vector<Corner> corners;
    const int32_t points[6] = {0, 1, 2, 2, 1, 3};
    for (int32_t p : points) {
        Corner corner{p, {0.0f, 0.0f, 1.0f}, {0.5f * float(p & 1), 0.5f * float(p >> 1)}, {0.25f, 0.75f},
                      {1.0f, 0.0f, 0.0f, 1.0f}};
        corners.push_back(corner);
    }
    if (c.change) c.change(corners[4]);
    return corners;
}

class ObjectLayerSharedVerticesGpuTest : public FwdGpuFixture {
protected:
    std::unique_ptr<ObjectLayer> MakeLayer(const std::vector<Corner>& corners, bool secondSurface)
    {
        auto layer = std::make_unique<ObjectLayer>(nullptr);
        layer->m_pointSkin.resize(4);
        for (size_t p = 0; p < 4; ++p) {
            TR::PointSkinRecord& point = layer->m_pointSkin[p];
            point.SetDefaults();
            point.m_position[0] = float(p & 1);
            point.m_position[1] = float(p >> 1);
            point.m_normal[2] = 1.0f;
        }
        auto data = std::make_unique<TR::LayerPolygonData>();
        for (uint32_t t = 0; t < corners.size() / 3; ++t)
            data->m_polygons.push_back({3, secondSurface && t == 1 ? m_surface.Get() : nullptr, 3 * t});
        for (const Corner& corner : corners) {
            data->m_pointIndices.push_back(corner.point);
            data->m_normals.insert(data->m_normals.end(), corner.normal, corner.normal + 3);
            data->m_uv0.insert(data->m_uv0.end(), corner.uv, corner.uv + 2);
            data->m_uv[0].insert(data->m_uv[0].end(), corner.uv2, corner.uv2 + 2);
            data->m_tangents.insert(data->m_tangents.end(), corner.tangent, corner.tangent + 4);
        }
        layer->SetPolygonData(std::move(data));
        return layer;
    }

    static std::vector<uint8_t> Contents(const StructuredBuffer* buffer)
    {
        if (!buffer) return {};
        auto* readable = const_cast<StructuredBuffer*>(buffer);
        const auto* bytes = static_cast<const uint8_t*>(readable->LockDebugBuffer());
        if (!bytes) return {};
        std::vector<uint8_t> out(bytes, bytes + size_t(buffer->GetElementCount()) * buffer->GetElementSize());
        readable->GetDebugBuffer()->Unlock();
        return out;
    }
    template <class T>
    static std::vector<T> Values(const StructuredBuffer* buffer)
    {
        const std::vector<uint8_t> bytes = Contents(buffer);
        std::vector<T> out(bytes.size() / sizeof(T));
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
        return out;
    }

    // Whether `values` holds at `at` (of `width` floats each) the bits of
    // `expected` (of `count` floats, the rest zero).
    static bool Holds(const std::vector<float>& values, size_t at, uint32_t width, const float* expected, uint32_t count)
    {
        if (values.size() < (at + 1) * width) return false;
        std::vector<float> wanted(width, 0.0f);
        std::memcpy(wanted.data(), expected, 4 * count);
        return std::memcmp(&values[at * width], wanted.data(), 4 * width) == 0;
    }

    // The layer whose corners name `rows` of `rowValues` welds as the same
    // layer with every corner's values written out: the same vertices
    // (`vertices` of them) and welded corners, bit for bit. Points laid out
    // in a grid of `columns`.
    void ExpectRowsWeldAsCorners(const std::vector<int32_t>& points, const std::vector<uint32_t>& rows,
                                 const std::vector<Corner>& rowValues, bool secondSurface, int32_t numPoints,
                                 int32_t columns, uint32_t vertices)
    {
        // The same corners with their values written out, one a corner.
        std::vector<Corner> corners(points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            corners[k] = rowValues[rows[k]];
            corners[k].point = points[k];
        }
        std::unique_ptr<ObjectLayer> own = MakeLayer(corners, secondSurface);
        std::unique_ptr<ObjectLayer> byRows = MakeLayer(corners, secondSurface);
        for (std::unique_ptr<ObjectLayer>* layer : {&own, &byRows}) {
            (*layer)->m_pointSkin.resize(numPoints);
            for (size_t p = 0; p < size_t(numPoints); ++p) {
                TR::PointSkinRecord& point = (*layer)->m_pointSkin[p];
                point.SetDefaults();
                point.m_position[0] = float(p % size_t(columns));
                point.m_position[1] = float(p / size_t(columns));
                point.m_normal[2] = 1.0f;
            }
        }
        TR::LayerPolygonData& data = *byRows->m_polygonData;
        data.m_valueIndices.assign(rows.begin(), rows.end());
        data.m_normals.clear();
        data.m_uv0.clear();
        data.m_uv[0].clear();
        data.m_tangents.clear();
        for (const Corner& values : rowValues) {
            data.m_normals.insert(data.m_normals.end(), values.normal, values.normal + 3);
            data.m_uv0.insert(data.m_uv0.end(), values.uv, values.uv + 2);
            data.m_uv[0].insert(data.m_uv[0].end(), values.uv2, values.uv2 + 2);
            data.m_tangents.insert(data.m_tangents.end(), values.tangent, values.tangent + 4);
        }
        struct Drawn {
            uint32_t vertices = 0;
            std::vector<std::vector<uint8_t>> buffers;
        } drawn[2];
        for (int k = 0; k < 2; ++k) {
            ObjectLayer& layer = k ? *byRows : *own;
            ASSERT_TRUE(layer.CreateGPUResources());
            ASSERT_TRUE(layer.DrawsSharedVertices());
            for (const ObjectLayer::DrawGroup& group : layer.GetDrawGroups()) {
                drawn[k].vertices += group.m_vertexPoints ? group.m_vertexPoints->GetElementCount() : 0;
                for (const StructuredBuffer* buffer :
                     {group.m_vertexList.Get(), group.m_vertexPoints.Get(), group.m_vertexNormals.Get(),
                      group.m_vertexUVs[0].Get(), group.m_vertexUVs[1].Get(), group.m_vertexTangents.Get(),
                      group.m_weldedCorners.Get()})
                    drawn[k].buffers.push_back(Contents(buffer));
                drawn[k].buffers.push_back(ReadBuffer(group.m_weldedIndices->GetIndexBuffer()));
            }
        }
        EXPECT_EQ(drawn[0].vertices, vertices);
        EXPECT_EQ(drawn[1].vertices, vertices);
        ASSERT_EQ(drawn[0].buffers.size(), drawn[1].buffers.size());
        for (size_t b = 0; b < drawn[0].buffers.size(); ++b)
            EXPECT_TRUE(drawn[0].buffers[b] == drawn[1].buffers[b]) << "buffer " << b << " of the surfaces";
    }

    // A layer of six points whose data holds `polygons` over the corner
    // list `points`, each corner of its own UV (0.1 a corner, 0.5).
    static std::unique_ptr<ObjectLayer> MakePolygonLayer(const std::vector<int32_t>& points,
                                                         const std::vector<TR::LayerPolygonData::Polygon>& polygons)
    {
        auto layer = std::make_unique<ObjectLayer>(nullptr);
        layer->m_pointSkin.resize(6);
        for (size_t p = 0; p < 6; ++p) {
            layer->m_pointSkin[p].SetDefaults();
            layer->m_pointSkin[p].m_position[0] = float(p);
            layer->m_pointSkin[p].m_position[1] = float(p * p % 5);
        }
        auto data = std::make_unique<TR::LayerPolygonData>();
        data->m_polygons.assign(polygons.begin(), polygons.end());
        data->m_pointIndices.assign(points.begin(), points.end());
        for (size_t c = 0; c < points.size(); ++c) {
            data->m_normals.insert(data->m_normals.end(), {0.0f, 0.0f, 1.0f});
            data->m_uv0.insert(data->m_uv0.end(), {0.1f * float(c), 0.5f});
            data->m_tangents.insert(data->m_tangents.end(), {1.0f, 0.0f, 0.0f, 1.0f});
        }
        layer->SetPolygonData(std::move(data));
        return layer;
    }

    Tessarine::Core::Ref<TR::SubMaterial> m_surface{new TR::SubMaterial()};
};

TEST_F(ObjectLayerSharedVerticesGpuTest, EveryEntryDrawsItsCornersValuesAndTheCornerStreamsAreMadeFromThem)
{
    const WeldCase cases[] = {
        {"alike corners", nullptr, false, 4},
        {"a UV seam", [](Corner& c) { c.uv[0] = 0.75f; }, false, 5},
        {"a hard edge", [](Corner& c) { c.normal[0] = 0.6f, c.normal[2] = 0.8f; }, false, 5},
        {"a second UV set", [](Corner& c) { c.uv2[1] = 0.5f; }, false, 5},
        {"a tangent's handedness", [](Corner& c) { c.tangent[3] = -1.0f; }, false, 5},
        // Equal as numbers, not as bits: kept apart, as the corner path draws them.
        {"a normal of minus zero", [](Corner& c) { c.normal[0] = -0.0f; }, false, 5},
        {"a second surface", nullptr, true, 6},
    };
    for (const WeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Corner> corners = Quad(c);
        std::unique_ptr<ObjectLayer> layer = MakeLayer(corners, c.secondSurface);
        ASSERT_TRUE(layer->CreateGPUResources());
        ASSERT_TRUE(layer->DrawsSharedVertices());
        EXPECT_FALSE(layer->HasCornerStreams()) << "no corner stream before a reader asks";
        EXPECT_EQ(layer->m_cornerNormals.Get(), nullptr);
        ASSERT_EQ(layer->GetDrawGroups().size(), c.secondSurface ? 2u : 1u);
        uint32_t vertices = 0;
        for (const ObjectLayer::DrawGroup& group : layer->GetDrawGroups()) {
            const Tessarine::Fwd::BaseGeometry& geometry = *group.m_geometry;
            ASSERT_NE(group.m_vertexList.Get(), nullptr);
            ASSERT_NE(group.m_weldedIndices.Get(), nullptr);
            EXPECT_EQ(geometry.m_vertexList, group.m_vertexList.Get());
            // The point streams are made after the weld: the surfaces draw them.
            ASSERT_NE(layer->m_positions.Get(), nullptr);
            EXPECT_EQ(geometry.m_positions, layer->m_positions.Get());
            EXPECT_EQ(geometry.m_normals, layer->m_pointNormals.Get());
            EXPECT_EQ(geometry.m_uvs, layer->m_drawUVs.Get());
            const std::vector<uint32_t> entries = Values<uint32_t>(group.m_vertexList);
            // A surface of every triangle draws them in order; its list of
            // them is made only with the corner streams.
            std::vector<uint32_t> list = Values<uint32_t>(group.m_cornerList);
            if (!c.secondSurface) {
                EXPECT_EQ(group.m_cornerList.Get(), nullptr);
                EXPECT_EQ(geometry.m_cornerList, group.m_vertexList.Get()) << "the vertex list stands for it";
                for (uint32_t k = 0; k < entries.size(); ++k) list.push_back(k);
            }
            const std::vector<uint32_t> points = Values<uint32_t>(group.m_vertexPoints);
            const std::vector<float> normals = Values<float>(group.m_vertexNormals);
            const std::vector<float> uvs = Values<float>(group.m_vertexUVs[0]);
            const std::vector<float> uvs2 = Values<float>(group.m_vertexUVs[1]);
            const std::vector<float> tangents = Values<float>(group.m_vertexTangents);
            ASSERT_EQ(entries.size(), list.size());
            // The welded draw's indices are the vertex list itself.
            EXPECT_EQ(ReadBuffer(group.m_weldedIndices->GetIndexBuffer()), Contents(group.m_vertexList));
            // The welded draw names every vertex once, in order.
            const std::vector<uint32_t> identity = Values<uint32_t>(group.m_weldedCorners);
            ASSERT_EQ(identity.size(), points.size());
            for (uint32_t v = 0; v < identity.size(); ++v) EXPECT_EQ(identity[v], v);
            vertices += uint32_t(points.size());
            for (size_t k = 0; k < list.size(); ++k) {
                const Corner& corner = corners.at(list[k]);
                const uint32_t v = entries[k];
                ASSERT_LT(v, points.size());
                EXPECT_EQ(points[v], uint32_t(corner.point)) << "entry " << k;
                EXPECT_TRUE(Holds(normals, v, 4, corner.normal, 3)) << "normal of entry " << k;
                EXPECT_TRUE(Holds(uvs, v, 2, corner.uv, 2)) << "UV of entry " << k;
                EXPECT_TRUE(Holds(uvs2, v, 2, corner.uv2, 2)) << "second UV of entry " << k;
                EXPECT_TRUE(Holds(tangents, v, 4, corner.tangent, 4)) << "tangent of entry " << k;
            }
        }
        EXPECT_EQ(vertices, c.vertices);

        // A reader by triangle corner: the streams come back bit for bit.
        layer->EnsureCornerStreams();
        EXPECT_TRUE(layer->HasCornerStreams());
        const std::vector<float> normals = Values<float>(layer->m_cornerNormals);
        const std::vector<float> uvs = Values<float>(layer->m_cornerUVs[0]);
        const std::vector<float> uvs2 = Values<float>(layer->m_cornerUVs[1]);
        const std::vector<float> tangents = Values<float>(layer->m_cornerTangents);
        ASSERT_EQ(normals.size(), 4 * corners.size());
        for (size_t k = 0; k < corners.size(); ++k) {
            EXPECT_TRUE(Holds(normals, k, 4, corners[k].normal, 3)) << "corner normal " << k;
            EXPECT_TRUE(Holds(uvs, k, 2, corners[k].uv, 2)) << "corner UV " << k;
            EXPECT_TRUE(Holds(uvs2, k, 2, corners[k].uv2, 2)) << "corner second UV " << k;
            EXPECT_TRUE(Holds(tangents, k, 4, corners[k].tangent, 4)) << "corner tangent " << k;
        }
        for (const ObjectLayer::DrawGroup& group : layer->GetDrawGroups()) {
            const std::vector<uint32_t> list = Values<uint32_t>(group.m_cornerList);
            if (!c.secondSurface) {
                ASSERT_EQ(list.size(), corners.size());
                for (uint32_t k = 0; k < list.size(); ++k) EXPECT_EQ(list[k], k);
            }
            EXPECT_EQ(group.m_geometry->m_cornerList, group.m_cornerList.Get());
            EXPECT_EQ(group.m_geometry->m_cornerNormals, layer->m_cornerNormals.Get());
            EXPECT_EQ(group.m_geometry->m_cornerUVs, layer->m_cornerUVs[0].Get());
        }
    }
}

// Views of 2 KiB (the device told so) over a grid of 8 by 8
// squares (384 triangle corners, 81 points): its corner streams (6 KiB of
// normals) are wider than one view, its lists (1.5 KiB) are not. Smooth,
// its 81 vertices (1.3 KiB of normals) draw by shared vertices, and its
// corner streams, asked for, are made a slice at a time. Flat, every
// corner is a vertex of its own, more than a view binds: the grid keeps
// its corner streams from the start. A layer without polygons has nothing
// to weld.
TEST_F(ObjectLayerSharedVerticesGpuTest, CornerStreamsWiderThanOneViewAreMadeInSlicesOrKeptFromTheStart)
{
    auto grid = [](bool flat) {
        std::vector<Corner> corners;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const int32_t a = 9 * y + x, quad[6] = {a, a + 1, a + 9, a + 9, a + 1, a + 10};
                for (int k = 0; k < 6; ++k) {
                    const int32_t p = quad[k];
                    const float tilt = flat ? 0.01f * float(corners.size() / 3) : 0.01f * float(p);
                    corners.push_back({p, {tilt, 0.0f, 1.0f}, {float(p % 9) / 8.0f, float(p / 9) / 8.0f}, {0.5f, 0.5f},
                                       {1.0f, 0.0f, 0.0f, 1.0f}});
                }
            }
        return corners;
    };
    struct WideCase {
        const char* name;
        bool flat;
        bool shared;
    };
    Tessarine::Platform::Gpu::Device* device = Tessarine::D3D11::RenderDevice::GetGpuDevice();
    ASSERT_NE(device, nullptr);
    const uint64_t view = device->m_maxStorageBufferSize;
    for (const WideCase& c : {WideCase{"smooth", false, true}, WideCase{"flat", true, false}}) {
        SCOPED_TRACE(c.name);
        const std::vector<Corner> corners = grid(c.flat);
        std::unique_ptr<ObjectLayer> layer = MakeLayer(corners, false);
        layer->m_pointSkin.resize(81);
        for (TR::PointSkinRecord& point : layer->m_pointSkin) point.SetDefaults();
        device->m_maxStorageBufferSize = 2048;
        const bool built = layer->CreateGPUResources();
        if (built) layer->EnsureCornerStreams();
        device->m_maxStorageBufferSize = view;
        ASSERT_TRUE(built);
        EXPECT_EQ(layer->DrawsSharedVertices(), c.shared);
        const ObjectLayer::DrawGroup& group = layer->GetDrawGroups().at(0);
        EXPECT_EQ(group.m_vertexList.Get() != nullptr, c.shared);
        EXPECT_FALSE(group.m_geometry->m_cornerSlices.empty()) << "corner streams drawn a slice at a time";
        if (c.shared) {
            EXPECT_EQ(group.m_vertexPoints->GetElementCount(), 81u);
        }
        EXPECT_TRUE(layer->HasCornerStreams());
        const std::vector<float> normals = Values<float>(layer->m_cornerNormals);
        const std::vector<float> uvs = Values<float>(layer->m_cornerUVs[0]);
        ASSERT_EQ(normals.size(), 4 * corners.size());
        size_t wrong = 0;
        for (size_t k = 0; k < corners.size(); ++k)
            wrong += !Holds(normals, k, 4, corners[k].normal, 3) || !Holds(uvs, k, 2, corners[k].uv, 2);
        EXPECT_EQ(wrong, 0u) << "corners whose streams are not their values";
        EXPECT_EQ(group.m_geometry->m_cornerNormals, layer->m_cornerNormals.Get());
    }
    std::unique_ptr<ObjectLayer> empty = MakeLayer({}, false);
    ASSERT_TRUE(empty->CreateGPUResources());
    EXPECT_FALSE(empty->DrawsSharedVertices());
    EXPECT_TRUE(empty->GetDrawGroups().empty());
    empty->EnsureCornerStreams();
    EXPECT_EQ(empty->m_cornerNormals.Get(), nullptr);
}

// A strip of 1,500 triangles (t, t+1, t+2), each point's corners alike but
// for a UV seam at every fifth triangle: its corner sources span many pages,
// and the last surface made gathers them into its vertices' values in place
// and gives the rest of their pages back. Every vertex holds its own
// corner's values (a page given back too early reads as zeros; a value
// overwritten before it was read is another vertex's), whether the last
// surface is the whole strip or its second half, written in ranges of a few
// vertices side by side.
TEST_F(ObjectLayerSharedVerticesGpuTest, VerticesGatheredFromTheirSourcesHoldTheirCornersValues)
{
    constexpr int32_t kTriangles = 1500;
    std::vector<Corner> corners;
    for (int32_t t = 0; t < kTriangles; ++t)
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t p = t + k;
            const float f = 1.0f + 0.001f * float(p);
            Corner corner{p, {f, 0.5f, -f}, {f, 2.0f * f}, {3.0f * f, 0.25f}, {-f, f, 0.5f * f, t % 2 ? 1.0f : -1.0f}};
            if (t % 5 == 0 && k == 0) corner.uv[1] = -1.0f;
            if (t % 2 == 0) corner.tangent[3] = 1.0f;
            corners.push_back(corner);
        }
    struct Restore {
        ~Restore() { TR::ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    for (const bool secondSurface : {false, true}) {
        SCOPED_TRACE(secondSurface ? "two surfaces" : "one surface");
        std::unique_ptr<ObjectLayer> layer = MakeLayer(corners, false);
        layer->m_pointSkin.resize(kTriangles + 2);
        for (TR::PointSkinRecord& point : layer->m_pointSkin) point.SetDefaults();
        // The second surface, the strip's second half, is the last made.
        auto& polygons = layer->m_polygonData->m_polygons;
        for (size_t t = polygons.size() / 2; secondSurface && t < polygons.size(); ++t)
            polygons[t].m_subMaterial = m_surface.Get();
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(7);
        ASSERT_TRUE(layer->CreateGPUResources());
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(0);
        ASSERT_TRUE(layer->DrawsSharedVertices());
        size_t entries = 0, wrong = 0;
        for (const ObjectLayer::DrawGroup& group : layer->GetDrawGroups()) {
            const std::vector<uint32_t> list = Values<uint32_t>(group.m_vertexList);
            const std::vector<uint32_t> own = Values<uint32_t>(group.m_cornerList);
            const std::vector<float> normals = Values<float>(group.m_vertexNormals);
            const std::vector<float> uvs = Values<float>(group.m_vertexUVs[0]);
            const std::vector<float> uvs2 = Values<float>(group.m_vertexUVs[1]);
            const std::vector<float> tangents = Values<float>(group.m_vertexTangents);
            for (size_t k = 0; k < list.size(); ++k) {
                const Corner& corner = corners.at(own.empty() ? k : own.at(k));
                const uint32_t v = list[k];
                wrong += !Holds(normals, v, 4, corner.normal, 3) || !Holds(uvs, v, 2, corner.uv, 2) ||
                         !Holds(uvs2, v, 2, corner.uv2, 2) || !Holds(tangents, v, 4, corner.tangent, 4);
            }
            entries += list.size();
        }
        EXPECT_EQ(entries, corners.size());
        EXPECT_EQ(wrong, 0u) << "entries whose vertex does not hold their corner's values";
    }
}

// Polygons of three, four and five corners in runs of two surfaces (the
// first surface coming back after the second), among polygons that are
// left out: one without corners, one naming a point the layer lacks, one
// whose corners run past the data. Gathered in ranges of polygons side by
// side (one, two and four of them), the layer holds the same polygons,
// surfaces, polygon list, triangles, triangle surfaces and point UVs as one
// walk: the surfaces in the order the polygons first name them, whichever
// range meets them first.
TEST_F(ObjectLayerSharedVerticesGpuTest, PolygonsGatheredInRangesAreThoseOfOneWalk)
{
    struct Restore {
        ~Restore() { TR::ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    TR::SubMaterial* second = m_surface.Get();
    const std::vector<int32_t> points = {0, 1, 2, 1, 2, 3, 4, 0, 9, 1, 0, 1, 2, 3, 4, 2, 3, 5};
    const std::vector<TR::LayerPolygonData::Polygon> polygons = {
        {3, nullptr, 0}, {4, nullptr, 3}, {0, nullptr, 7}, {3, second, 7},
        {5, second, 10}, {3, nullptr, 15}, {3, nullptr, 16}, {3, second, 15}};
    for (const size_t minimum : {size_t(0), size_t(3), size_t(1)}) {
        SCOPED_TRACE("range minimum " + std::to_string(minimum));
        std::unique_ptr<ObjectLayer> layer = MakePolygonLayer(points, polygons);
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(minimum);
        ASSERT_TRUE(layer->CreateGPUResources());
        const Tessarine::Fwd::ObjectTopology::PolygonSet& gathered = layer->GetPolygons();
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(0);
        EXPECT_EQ(gathered.m_counts, (Tessarine::Platform::Os::UnzeroedVector<uint32_t>{3, 4, 5, 3, 3}));
        EXPECT_EQ(gathered.m_corners, (Tessarine::Platform::Os::UnzeroedVector<uint32_t>{0, 1, 2, 1, 2, 3, 4, 0, 1, 2,
                                                                                         3, 4, 2, 3, 5, 2, 3, 5}));
        ASSERT_EQ(layer->GetDrawGroups().size(), 2u);
        EXPECT_EQ(layer->GetDrawGroups()[0].m_subMaterial, nullptr);
        EXPECT_EQ(layer->GetDrawGroups()[1].m_subMaterial, second);
        EXPECT_EQ(Values<uint32_t>(layer->m_polygonList), (std::vector<uint32_t>{0, 3, 3, 4, 7, 5, 12, 3, 15, 3}));
        EXPECT_EQ(Values<uint32_t>(layer->m_triangleIndices),
                  (std::vector<uint32_t>{0, 1, 2, 1, 2, 3, 1, 3, 4, 0, 1, 2, 0, 2, 3, 0, 3, 4, 2, 3, 5, 2, 3, 5}));
        EXPECT_EQ(Values<uint32_t>(layer->m_triangleMaterials), (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 0, 1}));
        // A point's UV is its first corner's, whichever polygon of the data
        // (gathered or not) names it first.
        std::vector<float> drawn;
        for (const size_t corner : {0, 1, 2, 5, 6, 17}) drawn.insert(drawn.end(), {0.1f * float(corner), 0.5f, 0.0f, 0.0f});
        EXPECT_EQ(Values<float>(layer->m_drawUVs), drawn);
    }
}

// A layer of triangles whose gathered corners would be the data's own list
// (every gathered polygon a triangle right after the one before, whatever
// the ranges) is built without copying them; layers whose gathered corners
// differ from the list (a gap, a triangle naming earlier corners, one left
// out that has corners, a quad, corners past the last triangle) gather
// them. Either way the polygon and triangle buffers hold the gathered
// corners, the data keeps its list for the CPU's readers, a reader of the
// polygons after the build gets the gathered corners, and each point draws
// the UV of its first corner in the polygons' walk (the list's order or
// not; a polygon left out still offers its corners that name points).
TEST_F(ObjectLayerSharedVerticesGpuTest, TrianglesGatheredFromTheDatasOwnListOrCopied)
{
    struct Restore {
        ~Restore() { TR::ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    using Polygon = TR::LayerPolygonData::Polygon;
    struct ListCase {
        const char* name;
        std::vector<int32_t> points;
        std::vector<Polygon> polygons;
        size_t rangeMinimum;
    };
    const ListCase cases[] = {
        {"triangles in order", {0, 1, 2, 2, 1, 3, 3, 4, 5}, {{3, nullptr, 0}, {3, nullptr, 3}, {3, nullptr, 6}}, 0},
        {"in order, ranges of one polygon", {0, 1, 2, 2, 1, 3, 3, 4, 5},
         {{3, nullptr, 0}, {3, nullptr, 3}, {3, nullptr, 6}}, 1},
        {"an empty polygon among them", {0, 1, 2, 2, 1, 3, 3, 4, 5},
         {{3, nullptr, 0}, {0, nullptr, 0}, {3, nullptr, 3}, {3, nullptr, 6}}, 1},
        {"a gap in the list", {0, 1, 2, 5, 2, 1, 3, 3, 4, 5}, {{3, nullptr, 0}, {3, nullptr, 4}, {3, nullptr, 7}}, 0},
        {"a triangle naming earlier corners", {0, 1, 2, 2, 1, 3}, {{3, nullptr, 0}, {3, nullptr, 3}, {3, nullptr, 0}}, 0},
        {"the list's triangles walked out of order", {0, 1, 2, 2, 1, 3, 3, 4, 5},
         {{3, nullptr, 6}, {3, nullptr, 3}, {3, nullptr, 0}}, 1},
        {"a triangle left out that has corners", {0, 1, 2, 2, 9, 3, 3, 4, 5},
         {{3, nullptr, 0}, {3, nullptr, 3}, {3, nullptr, 6}}, 1},
        {"a quad among triangles", {0, 1, 2, 2, 1, 3, 4, 3, 4, 5},
         {{3, nullptr, 0}, {4, nullptr, 3}, {3, nullptr, 7}}, 0},
        {"corners past the last triangle", {0, 1, 2, 2, 1, 3, 4, 5}, {{3, nullptr, 0}, {3, nullptr, 3}}, 0},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // What the gather keeps: the polygons whose corners lie in the list
        // and name the layer's points, and their fans.
        std::vector<uint32_t> counts, gathered, fans;
        for (const Polygon& polygon : c.polygons) {
            const size_t first = polygon.m_firstCorner, n = size_t(std::max(polygon.m_numCorners, 0));
            if (n == 0 || first + n > c.points.size() ||
                std::any_of(c.points.begin() + long(first), c.points.begin() + long(first + n),
                            [](int32_t point) { return point < 0 || point >= 6; }))
                continue;
            counts.push_back(uint32_t(n));
            gathered.insert(gathered.end(), c.points.begin() + long(first), c.points.begin() + long(first + n));
            for (size_t k = 1; k + 1 < n; ++k)
                fans.insert(fans.end(), {uint32_t(c.points[first]), uint32_t(c.points[first + k]),
                                         uint32_t(c.points[first + k + 1])});
        }
        std::vector<float> drawn(6 * 4, 0.0f);
        std::vector<bool> named(6, false);
        for (const Polygon& polygon : c.polygons)
            for (size_t k = polygon.m_firstCorner; k < polygon.m_firstCorner + size_t(std::max(polygon.m_numCorners, 0)) &&
                                                   k < c.points.size();
                 ++k)
                if (c.points[k] >= 0 && c.points[k] < 6 && !named[size_t(c.points[k])]) {
                    named[size_t(c.points[k])] = true;
                    drawn[4 * size_t(c.points[k])] = 0.1f * float(k);
                    drawn[4 * size_t(c.points[k]) + 1] = 0.5f;
                }
        std::unique_ptr<ObjectLayer> layer = MakePolygonLayer(c.points, c.polygons);
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(c.rangeMinimum);
        ASSERT_TRUE(layer->CreateGPUResources());
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(0);
        EXPECT_EQ(std::vector<int32_t>(layer->m_polygonData->m_pointIndices.begin(),
                                       layer->m_polygonData->m_pointIndices.end()),
                  c.points);
        EXPECT_EQ(Values<uint32_t>(layer->m_polygonCorners), gathered);
        EXPECT_EQ(Values<uint32_t>(layer->m_triangleIndices), fans);
        EXPECT_EQ(Values<float>(layer->m_drawUVs), drawn);
        const Tessarine::Fwd::ObjectTopology::PolygonSet& polygons = layer->GetPolygons();
        EXPECT_EQ(std::vector<uint32_t>(polygons.m_counts.begin(), polygons.m_counts.end()), counts);
        EXPECT_EQ(std::vector<uint32_t>(polygons.m_corners.begin(), polygons.m_corners.end()), gathered);
    }
}

// The rows numbered in the order of their first corners.
void RenumberByFirstCorners(std::vector<uint32_t>& rows)
{
    std::vector<int64_t> renumbered(rows.size() + 1, -1);
    int64_t next = 0;
    for (uint32_t& row : rows) {
        int64_t& to = renumbered.at(row);
        if (to < 0) to = next++;
        row = uint32_t(to);
    }
}

// A layer whose corners name rows of values (a loaded layer's, held once a
// vertex) welds as the same layer with every corner's values written out:
// a grid of 3 by 3 squares (16 points, 54 triangle corners) whose rows are
// a point's own, numbered by their first corners; with a seam (a column's
// corners of its right squares in rows of their own, other UVs); with two
// alike rows of one point; numbered otherwise than by their first corners;
// with one row named by the corners of two points, and by a second
// surface's corners. Every surface draws the same entries, vertices and
// welded corners bit for bit, and the entries are as many as expected.
TEST_F(ObjectLayerSharedVerticesGpuTest, RowsOfValuesWeldAsTheirCornersOwnValues)
{
    constexpr int32_t kSide = 3, kPoints = (kSide + 1) * (kSide + 1);
    std::vector<int32_t> points;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const int32_t a = y * (kSide + 1) + x, b = a + 1, c = a + kSide + 1, d = c + 1;
            points.insert(points.end(), {a, b, c, c, b, d});
        }
    // Rows a point's own, numbered by the point's first corner.
    std::vector<uint32_t> byFirst(points.size());
    {
        std::vector<int32_t> rowOf(kPoints, -1);
        int32_t next = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            int32_t& row = rowOf[size_t(points[k])];
            if (row < 0) row = next++;
            byFirst[k] = uint32_t(row);
        }
    }
    struct RowCase {
        const char* name;
        // Changes the rows (and their count) and each row's values.
        void (*rows)(const std::vector<int32_t>& points, std::vector<uint32_t>& rows, uint32_t& count);
        void (*values)(uint32_t row, Corner& values);
        bool secondSurface;
        uint32_t vertices;
    };
    auto lastRow = [](const std::vector<uint32_t>& rows) { return *std::max_element(rows.begin(), rows.end()); };
    const RowCase cases[] = {
        {"a row a point", nullptr, nullptr, false, 16},
        {"a seam",
         [](const std::vector<int32_t>& pts, std::vector<uint32_t>& rows, uint32_t& count) {
             // Points 1, 5, 9, 13 (the second column) seen from the squares to
             // their right take a row of their own each, numbered after the
             // rows before them.
             std::vector<uint32_t> out(rows.size());
             std::vector<int32_t> seamRow(kPoints, -1), ownRow(kPoints, -1);
             uint32_t next = 0;
             for (size_t k = 0; k < rows.size(); ++k) {
                 const int32_t p = pts[k];
                 const bool right = p % (kSide + 1) == 1 && (k / 6) % kSide == 1;
                 int32_t& row = right ? seamRow[size_t(p)] : ownRow[size_t(p)];
                 if (row < 0) row = int32_t(next++);
                 out[k] = uint32_t(row);
             }
             rows = out;
             count = next;
         },
         [](uint32_t row, Corner& values) { values.uv[0] = 0.01f * float(row); }, false, 20},
        {"two alike rows of one point",
         [](const std::vector<int32_t>& pts, std::vector<uint32_t>& rows, uint32_t& count) {
             // Point 5's corners of the last squares that name it in a row of
             // their own, the last, with its values.
             for (size_t k = 0; k < rows.size(); ++k)
                 if (pts[k] == 5 && k >= 24) rows[k] = count;
             ++count;
             RenumberByFirstCorners(rows);
         },
         nullptr, false, 16},
        {"rows numbered otherwise",
         [](const std::vector<int32_t>&, std::vector<uint32_t>& rows, uint32_t& count) {
             for (uint32_t& row : rows) row = count - 1 - row;
         },
         nullptr, false, 16},
        {"one row of two points",
         [](const std::vector<int32_t>& pts, std::vector<uint32_t>& rows, uint32_t&) {
             // Point 15's corner takes point 0's row.
             for (size_t k = 0; k < rows.size(); ++k)
                 if (pts[k] == 15) rows[k] = rows[0];
         },
         nullptr, false, 16},
        {"a second surface", nullptr, nullptr, true, 19},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> rows = byFirst;
        uint32_t count = lastRow(byFirst) + 1;
        if (c.rows) c.rows(points, rows, count);
        // Each row's values: its first corner's point's, changed by the case.
        std::vector<Corner> rowValues(count);
        for (uint32_t r = 0; r < count; ++r) {
            const auto first = std::find(rows.begin(), rows.end(), r);
            const int32_t p = first == rows.end() ? 0 : points[size_t(first - rows.begin())];
            const float f = 1.0f + 0.125f * float(p);
            rowValues[r] = {p, {0.0f, 0.6f, 0.8f}, {0.25f * f, 0.5f * f}, {f, 0.0f}, {1.0f, 0.0f, 0.0f, p % 2 ? 1.0f : -1.0f}};
            if (c.values) c.values(r, rowValues[r]);
        }
        ExpectRowsWeldAsCorners(points, rows, rowValues, c.secondSurface, kPoints, kSide + 1, c.vertices);
    }
}

// A pole: a point whose every triangle holds a row of its own (a UV sphere's
// pole, whose fan of UVs runs along its seam), 24 rows, among a strip of
// quads whose points have a row each. Its rows all differ, or two of them
// (far apart in the fan) are alike and weld into one vertex: either way the
// layer welds as the same layer with every corner's values written out.
TEST_F(ObjectLayerSharedVerticesGpuTest, APolesManyRowsWeldAsTheirCornersOwnValues)
{
    constexpr int32_t kFan = 24, kQuads = 80, kStrip = kFan + 1, kPoints = kStrip + 2 * (kQuads + 1);
    std::vector<int32_t> points;
    for (int32_t i = 1; i <= kFan; ++i) points.insert(points.end(), {0, i, i % kFan + 1});
    for (int32_t j = 0; j < kQuads; ++j) {
        const int32_t top = kStrip + j, bottom = kStrip + kQuads + 1 + j;
        points.insert(points.end(), {top, top + 1, bottom, bottom, top + 1, bottom + 1});
    }
    // Rows numbered by their first corners: the pole's corners a row each,
    // every other point's corners its one row.
    std::vector<uint32_t> rows(points.size());
    std::vector<int32_t> poleCorner;
    {
        std::vector<int32_t> rowOf(kPoints, -1);
        uint32_t next = 0;
        for (size_t k = 0; k < points.size(); ++k) {
            int32_t& row = rowOf[size_t(points[k])];
            if (points[k] == 0) poleCorner.push_back(int32_t(next));
            if (points[k] == 0 || row < 0) row = int32_t(next++);
            rows[k] = uint32_t(row);
        }
    }
    const uint32_t numRows = *std::max_element(rows.begin(), rows.end()) + 1;
    const struct {
        const char* name;
        bool twoAlike;
        uint32_t vertices;
    } cases[] = {{"every row its own", false, numRows}, {"two alike rows", true, numRows - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Corner> rowValues(numRows);
        for (uint32_t r = 0; r < numRows; ++r) {
            const auto first = std::find(rows.begin(), rows.end(), r);
            const int32_t p = points[size_t(first - rows.begin())];
            const float f = 1.0f + 0.125f * float(p);
            rowValues[r] = {p, {0.0f, 0.6f, 0.8f}, {0.25f * f, 0.5f * f}, {f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
        }
        for (size_t i = 0; i < poleCorner.size(); ++i) rowValues[size_t(poleCorner[i])].uv[0] = 0.01f * float(i);
        if (c.twoAlike) rowValues[size_t(poleCorner[19])] = rowValues[size_t(poleCorner[3])];
        ExpectRowsWeldAsCorners(points, rows, rowValues, false, kPoints, kStrip, c.vertices);
    }
}

// A point's UV is that of the first corner naming it, the polygons in
// their order, that has one of -100000 or more: a corner whose row holds no
// UV, or one of -200000, names none (a later corner's is taken), and a point
// that no such corner names draws (0, 0). Polygons walked in one range or
// in ranges of one polygon side by side (the later polygons' corners
// reaching their points first) give the same UVs.
TEST_F(ObjectLayerSharedVerticesGpuTest, APointsUVIsItsFirstCornersThatHasOne)
{
    struct Restore {
        ~Restore() { TR::ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    // Triangles (0 1 2) (2 1 3) (3 1 0): the corners' rows 0 to 8, but the
    // first triangle's corner of point 1 names row 9, which holds no UV, and
    // point 2's first corner holds -200000.
    const std::vector<int32_t> points = {0, 1, 2, 2, 1, 3, 3, 1, 0};
    const std::vector<uint32_t> rows = {0, 9, 2, 3, 4, 5, 6, 7, 8};
    for (const size_t minimum : {size_t(0), size_t(1)}) {
        SCOPED_TRACE("range minimum " + std::to_string(minimum));
        auto layer = std::make_unique<ObjectLayer>(nullptr);
        layer->m_pointSkin.resize(5);
        for (TR::PointSkinRecord& point : layer->m_pointSkin) point.SetDefaults();
        auto data = std::make_unique<TR::LayerPolygonData>();
        for (uint32_t t = 0; t < 3; ++t) data->m_polygons.push_back({3, nullptr, 3 * t});
        data->m_pointIndices.assign(points.begin(), points.end());
        data->m_valueIndices.assign(rows.begin(), rows.end());
        for (uint32_t r = 0; r < 9; ++r) {
            data->m_normals.insert(data->m_normals.end(), {0.0f, 0.0f, 1.0f});
            data->m_uv0.insert(data->m_uv0.end(), {r == 2 ? -200000.0f : 0.125f * float(r), 0.5f + float(r)});
            data->m_tangents.insert(data->m_tangents.end(), {1.0f, 0.0f, 0.0f, 1.0f});
        }
        layer->SetPolygonData(std::move(data));
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(minimum);
        ASSERT_TRUE(layer->CreateGPUResources());
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(0);
        // Point 0: row 0; point 1: row 4 (the second triangle's corner);
        // point 2: row 3; point 3: row 5; point 4 is named by no corner.
        const std::vector<float> drawn = {0.0f,   0.5f, 0.0f, 0.0f, 0.5f, 4.5f, 0.0f, 0.0f, 0.375f, 3.5f,
                                          0.0f,   0.0f, 0.625f, 5.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,  0.0f};
        EXPECT_EQ(Values<float>(layer->m_drawUVs), drawn);
    }
}

// The points' own streams, written together in one pass (in one range, and
// in ranges of one point side by side), hold each point's values as the
// effects read them: the position with the grow time after its 0.005, the
// normal with the grow time, the colour with red in its lowest byte, the
// bones as 16-bit pairs, the weights as bytes (clamped to 0-255), the
// sub-patch weight from the hair-spawn word.
TEST_F(ObjectLayerSharedVerticesGpuTest, ThePointsStreamsHoldEachPointsOwnValues)
{
    struct Restore {
        ~Restore() { TR::ObjectLoadHelpers::SetRangeMinimumOverride(0); }
    } restore;
    auto bits = [](float value) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return word;
    };
    for (const size_t minimum : {size_t(0), size_t(1)}) {
        SCOPED_TRACE("range minimum " + std::to_string(minimum));
        auto layer = std::make_unique<ObjectLayer>(nullptr);
        layer->m_pointSkin.resize(3);
        std::vector<uint32_t> positions, normals, colours, bones, weights, subPatch;
        for (uint32_t p = 0; p < 3; ++p) {
            TR::PointSkinRecord& point = layer->m_pointSkin[p];
            point.SetDefaults();
            const float f = float(p + 1);
            for (int k = 0; k < 3; ++k) {
                point.m_position[k] = f * float(k + 1);
                point.m_normal[k] = -0.25f * f * float(k);
            }
            point.m_growTime = p == 1 ? -2.0f : 0.5f * f;
            point.m_colour = 0x11223344u * (p + 1);
            point.m_hairSpawn = 0.125f * f;
            const int16_t pointBones[4] = {int16_t(p), int16_t(300 + p), -1, int16_t(7 * p)};
            const float pointWeights[4] = {0.5f, 1.5f, -0.25f, 0.1f * f};
            std::memcpy(point.m_bones, pointBones, sizeof(pointBones));
            std::memcpy(point.m_weights, pointWeights, sizeof(pointWeights));
            positions.insert(positions.end(), {bits(point.m_position[0]), bits(point.m_position[1]),
                                               bits(point.m_position[2]), bits(p == 1 ? 0.005f : 0.005f + 0.5f * f)});
            normals.insert(normals.end(), {bits(point.m_normal[0]), bits(point.m_normal[1]), bits(point.m_normal[2]),
                                           bits(point.m_growTime)});
            const uint32_t c = point.m_colour;
            colours.push_back((c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16));
            bones.insert(bones.end(), {p | (300 + p) << 16, 0xFFFFu | (7 * p) << 16});
            weights.push_back(127u | 255u << 8 | 0u << 16 | uint32_t(0.1f * f * 255.0f) << 24);
            subPatch.push_back(bits(point.m_hairSpawn));
        }
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(minimum);
        ASSERT_TRUE(layer->CreateGPUResources());
        TR::ObjectLoadHelpers::SetRangeMinimumOverride(0);
        EXPECT_EQ(Values<uint32_t>(layer->m_positions), positions);
        EXPECT_EQ(Values<uint32_t>(layer->m_pointNormals), normals);
        EXPECT_EQ(Values<uint32_t>(layer->m_colours), colours);
        EXPECT_EQ(Values<uint32_t>(layer->m_boneIndices), bones);
        EXPECT_EQ(Values<uint32_t>(layer->m_boneWeights), weights);
        EXPECT_EQ(Values<uint32_t>(layer->m_subPatchWeights), subPatch);
    }
}

} // namespace
