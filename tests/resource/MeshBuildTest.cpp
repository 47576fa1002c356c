// Render meshes built from hand-made loader records: bone chunks and
// palettes, vertex streams and weights, adjacency, edge and subdivision
// tables.

#include "RecordingHandler.h"

#include "resource/Mesh.h"
#include "resource/ObjectLoadHelpers.h"
#include "resource/ObjectLoadTemporaryBuffers.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

namespace {

using namespace TessTest;
namespace Helpers = Tessarine::TessarineResource::ObjectLoadHelpers;

// Points on a line, one vertex instance each, and polygons over them.
struct Records {
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::Acquire();
    RecordingHandler* handler = new RecordingHandler();
    Object* object = handler->CreateObject();
    ObjectLayer* layer = handler->CreateObjectLayer(object);
    Material* material = handler->CreateMaterial();
    // The vector is sized once in the constructor and must not grow afterwards, because the vertex
    // instances keep the addresses of its points.
    std::vector<LoadPoint> points;
    // A deque, because weight entries and the records' own m_sourceMap hold pointers to these
    // records, and emplace_back on a deque leaves existing elements where they are. A vector would
    // move them when it grows.
    std::deque<BoneRecord> bones;
    std::unique_ptr<PolygonList> list;

    // Point p lies at (p, p % 2, 0) and gets one vertex instance, numbered p as well, with its
    // normal along z. Polygons relies on that equality when it writes a point's number as the
    // corner's vertex id, so a test that wants several instances on a point has to set up its own
    // ids.
    explicit Records(uint32_t numPoints) : points(numPoints)
    {
        // Comes before the first allocation, because the points keep raw pointers to the instances
        // that the scratch buffers hand out.
        scratch->Reset();
        object->AddLayer(layer);
        for (uint32_t p = 0; p < numPoints; ++p) {
            points[p].Reset(float(p), float(p % 2), 0.0f);
            VertexInstance* instance = scratch->AllocateVertexInstance();
            *instance = VertexInstance{};
            instance->m_poolIndex = p;
            instance->m_point = &points[p];
            instance->m_handedness = 1.0f;
            instance->m_normal[2] = 1.0f;
            points[p].m_instances = instance;
        }
    }
    // The list goes first and the scratch buffers last, so that the instances and weight lists the
    // points refer to stay in place while the object and the handler are released.
    ~Records()
    {
        list.reset();
        material->Release();
        object->Release();
        handler->Release();
        scratch->Release();
    }
    // Adds one influence to a point, looking the bone up by name and making its record on first
    // use, so the bones stand in the order they are first named. Entries are appended in call
    // order, neither sorted nor normalised; the weight test depends on the build doing both.
    void Weight(uint32_t point, const std::string& bone, float weight)
    {
        BoneRecord* record = nullptr;
        for (BoneRecord& b : bones)
            if (b.m_name == bone) record = &b;
        if (!record) {
            bones.emplace_back();
            record = &bones.back();
            record->m_name = bone;
            // The record is its own source map, one more reason why it must stay at its address.
            record->m_sourceMap = record;
        }
        WeightList*& weights = points[point].m_weights;
        if (!weights) weights = scratch->AllocateWeightList();
        weights->m_entries[weights->m_count++] = {record, weight, 7};
    }
    // Replaces any earlier list with a new one. The corners are counted first because the list
    // takes both totals on construction, and each polygon then points at its own slice of the
    // shared pools: {{0, 1, 2, 3}, {3, 4}} makes 6 corners, with slices starting at 0 and 4. All
    // polygons get the same material, which a test may change before it builds.
    void Polygons(const std::vector<std::vector<int32_t>>& polygons)
    {
        uint32_t corners = 0;
        for (const auto& polygon : polygons) corners += uint32_t(polygon.size());
        list = std::make_unique<PolygonList>(uint32_t(polygons.size()), corners);
        uint32_t offset = 0;
        for (size_t i = 0; i < polygons.size(); ++i) {
            LoadPolygon& polygon = list->m_polygons[i];
            polygon.m_pointIndices = &list->m_pointIndexPool[offset];
            polygon.m_vertexIds = &list->m_vertexIdPool[offset];
            polygon.m_numVertices = uint32_t(polygons[i].size());
            polygon.m_material = material;
            for (size_t c = 0; c < polygons[i].size(); ++c) {
                const int32_t p = polygons[i][c];
                polygon.m_pointIndices[c] = p;
                polygon.m_vertexIds[c] = uint32_t(p);
            }
            offset += uint32_t(polygons[i].size());
        }
    }
    // Needs Polygons to have been called, as it dereferences the list. It makes the meshes and
    // their indices but no vertex streams; those come from Streams, which has to run after it.
    void Build(bool edgeQuads = false)
    {
        uint32_t triangles = 0;
        Helpers::BuildMeshes(points.data(), uint32_t(points.size()), *list, 1, layer, handler, 0, 0, edgeQuads, triangles);
    }
    // Turns the geometries already in the layer into vertex streams and renumbers their indices
    // and corners on the way, so a test that wants the ids as built must read them before this
    // call. The geometries may come from Build or be put together by hand.
    void Streams()
    {
        int32_t maxWeights = 0;
        Helpers::BuildVertexStreams(uint32_t(points.size()), layer, points.data(), handler, maxWeights);
    }
    // Looks at the last level of the mesh, which is the one built most recently.
    const MeshGeometry& Geometry(size_t mesh, size_t index)
    {
        return *layer->m_meshes[mesh]->m_levels.back()->m_geometries[index];
    }
    template <typename T>
    T Vertex(const MeshGeometry& geometry, uint32_t slot, uint32_t vertex, uint32_t component = 0)
    {
        // The stream's size divided by the vertex count is the stride in bytes, and divided by
        // sizeof(T) it is the number of T in a vertex. With a stride of 12 read as float,
        // component 1 of vertex 2 is element 2 * 3 + 1 = 7. The slot must have a stream, and the
        // geometry must have its final vertex count.
        return static_cast<const CpuVertexBuffer*>(geometry.GetStream(slot))->At<T>(vertex * (geometry.GetStream(slot)->GetSize() / geometry.m_numVertices / sizeof(T)) + component);
    }
};

// Compares the whole text of a logged condition, so the strings passed in have to match the
// checked expression in the builder to the letter.
bool HasCondition(const TessTest::LogCapture& log, const std::string& condition)
{
    for (const auto& record : log.Records())
        if (record.condition == condition) return true;
    return false;
}

// Forty triangles with a bone of their own each: the first 32 fill one chunk and the other 8 go
// into a second. Entry 0 of the references and of the palettes is kept for a nameless bone, which
// gives 40 + 1 references and palettes of 32 + 1 and 8 + 1 entries.
TEST(MeshBuildTest, RunsOfManyBonesSplitIntoChunksOfThirtyTwo)
{
    TessTest::LogCapture log(true);
    Records records(120);
    std::vector<std::vector<int32_t>> triangles;
    for (int32_t t = 0; t < 40; ++t) {
        triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
        for (int32_t c = 0; c < 3; ++c) records.Weight(uint32_t(3 * t + c), "bone" + std::to_string(t), 1.0f);
    }
    records.Polygons(triangles);
    records.Build();
    ASSERT_EQ(records.layer->m_meshes.size(), 1u);
    const Mesh& mesh = *records.layer->m_meshes[0];
    ASSERT_EQ(mesh.m_levels[0]->m_geometries.size(), 2u);
    EXPECT_EQ(mesh.m_boneReferences.size(), 41u);
    EXPECT_EQ(mesh.m_boneReferences[0].m_weightMapName, "");
    EXPECT_EQ(mesh.m_boneReferences[1].m_weightMapName, "bone0");
    EXPECT_EQ(records.Geometry(0, 0).m_bonePalette.size(), 33u);
    EXPECT_EQ(records.Geometry(0, 1).m_bonePalette.size(), 9u);
    EXPECT_EQ(records.Geometry(0, 1).m_bonePalette[1], 33); // bone32 is reference 33
    EXPECT_EQ(records.Geometry(0, 1).m_firstTriangle, 32u);

    records.Streams();
    // The first vertex of the second chunk is weighted to its palette entry 1.
    const MeshGeometry& second = records.Geometry(0, 1);
    EXPECT_EQ(records.Vertex<uint16_t>(second, 11, 0, 0), 1);
    EXPECT_EQ(records.Vertex<uint32_t>(second, 6, 0), 0x00FF0000u);
    // The 32 triangles of the first chunk share no points, so they take 32 * 3 = 96 vertices
    // before this one.
    EXPECT_EQ(second.GetFirstVertex(), 96u);
    EXPECT_FALSE(log.Contains("Missing Bone"));
}

// One polygon cannot be divided between chunks, so when it names 40 bones the palette stops at 32
// besides entry 0, and the builder reports it rather than failing. Entry 0 shifts the others by
// one, which is why bone5 is found at 6.
TEST(MeshBuildTest, APolygonWithMoreBonesThanAChunkHoldsIsClamped)
{
    TessTest::LogCapture log(true);
    Records records(40);
    std::vector<int32_t> polygon;
    for (int32_t p = 0; p < 40; ++p) {
        polygon.push_back(p);
        records.Weight(uint32_t(p), "bone" + std::to_string(p), 1.0f);
    }
    records.Polygons({polygon});
    records.Build();
    const MeshGeometry& geometry = records.Geometry(0, 0);
    EXPECT_EQ(geometry.m_bonePalette.size(), 33u);
    EXPECT_TRUE(HasCondition(log, "geomBones.size() <= kMaxBonesPerMesh"));
    records.Streams();
    // Corners whose bone did not fit fall back to palette entry 0.
    EXPECT_EQ(records.Vertex<uint16_t>(geometry, 11, 39, 0), 0);
    EXPECT_EQ(records.Vertex<uint16_t>(geometry, 11, 5, 0), 6);
    EXPECT_TRUE(log.Contains("Missing Bone"));
}

TEST(MeshBuildTest, WeightsAreSortedCutToFourAndNormalised)
{
    TessTest::LogCapture log(true);
    Records records(4);
    // Five weights in no order, one more than a vertex can hold. The smallest, 0.05, has to go,
    // and the rest are divided by what remains, 0.95.
    const float weights[] = {0.1f, 0.5f, 0.2f, 0.15f, 0.05f};
    for (uint32_t point : {0u, 1u})
        for (int i = 0; i < 5; ++i) records.Weight(point, "w" + std::to_string(i), weights[i]);
    records.Polygons({{0, 1, 2}, {0, 2, 3}});
    records.Build();
    records.Streams();
    const MeshGeometry& geometry = records.Geometry(0, 0);
    // 0.5, 0.2, 0.15 and 0.1 over 0.95, times 255: 134, 53, 40, 26.
    EXPECT_EQ(records.Vertex<uint32_t>(geometry, 6, 0), 0x1A863528u);
    // Points 0 and 1 both have five weights, yet one entry is expected, so the warning must not be
    // repeated for each vertex.
    EXPECT_EQ(log.Count(1), 1u);
    EXPECT_TRUE(log.Contains("Too many bones on vertex"));
    // A point without weights takes the whole weight on entry 0.
    EXPECT_EQ(records.Vertex<uint32_t>(geometry, 6, 2), 0x00FF0000u);

    // The skin records keep the four largest weights as they are.
    records.handler->m_properties.m_retainVertexData = 1;
    Helpers::BuildPointSkinData(records.layer, 4, records.points.data(), records.handler);
    ASSERT_EQ(records.layer->m_pointSkin.size(), 4u);
    // Here the weight is still 0.5, not the 0.526 that dividing by 0.95 would give.
    EXPECT_FLOAT_EQ(records.layer->m_pointSkin[0].m_weights[0], 0.5f);
    EXPECT_FLOAT_EQ(records.layer->m_pointSkin[0].m_weights[3], 0.1f);
    // References follow the order in which the bones were met, not the sorted weights: the
    // nameless one is 0, "w0" is 1 and "w1" is 2.
    EXPECT_EQ(records.layer->m_pointSkin[0].m_bones[0], 2); // "w1" is the layer's bone reference 2
    ASSERT_NE(records.layer->m_weightMaps, nullptr);
    EXPECT_EQ(records.layer->m_weightMaps->m_numMaps, 5);
    // The weight maps are not cut to four: two points with five weights each make ten entries, and
    // the nameless bone has no map among the five.
    EXPECT_EQ(records.layer->m_weightMaps->m_numEntries, 10);
    // Building the maps a second time over existing ones is reported in the log.
    Helpers::BuildWeightMaps(records.layer, 4, records.points.data());
    EXPECT_TRUE(log.Contains("Weightmap data already inited?"));
}

TEST(MeshBuildTest, VertexStreamsGetCompactNumbering)
{
    Records records(10);
    // The mesh, its level and its geometry are made by hand instead of by Build, so that the test
    // can choose ids with gaps and out of order.
    Mesh* mesh = records.handler->CreateMesh(records.layer);
    records.layer->AddMesh(mesh);
    SubdivisionLevel* level = records.handler->CreateSubdivisionLevel();
    mesh->AddLevel(level);
    MeshGeometry* geometry = records.handler->CreateMeshGeometry(mesh, level);
    level->AddGeometry(geometry);
    // Numbered by first use, id 7 becomes 0, 3 becomes 1, 9 becomes 2 and 4 becomes 3. The six
    // points that are not named get no vertex.
    geometry->m_indices = {7, 3, 9, 7, 9, 4};
    geometry->m_corners = {7, 3, 9, 7, 9, 4};
    geometry->m_numTriangles = 2;
    records.Streams();
    EXPECT_EQ(static_cast<const CpuIndexBuffer*>(geometry->GetIndexBuffer())->Indices(),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // The corners go through the same table as the indices, so both still mean the same vertices
    // afterwards.
    EXPECT_EQ(geometry->m_corners, (Tessarine::Platform::Os::UnzeroedVector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(geometry->m_numVertices, 4u);
    // Slot 24 keeps the id a vertex had before the renumbering, which is the way back from vertex
    // 1 to point 3.
    EXPECT_EQ(records.Vertex<int32_t>(*geometry, 24, 1), 3);
    // Vertex 3 was id 4, and point 4 lies at x = 4.
    EXPECT_FLOAT_EQ(records.Vertex<float>(*geometry, 0, 3, 0), 4.0f);
    EXPECT_EQ(geometry->GetStream(6), nullptr); // no weights, no bone streams
    EXPECT_EQ(geometry->GetStream(11), nullptr);
    // The texel of vertex 1 in a 32 x 32 texture.
    EXPECT_FLOAT_EQ(records.Vertex<float>(*geometry, 23, 1, 0), 1.5f / 32.0f);
    EXPECT_FLOAT_EQ(records.Vertex<float>(*geometry, 23, 1, 1), 0.5f / 32.0f);
}

// A geometry's vertices are numbered by their first use in its indices,
// whether its ids start at 0 or later, run in order or not, and whether the
// work is split into ranges or not; a corner the indices do not name, or an
// id beyond the layer's, is reported as before.
TEST(MeshBuildTest, VertexNumberingFollowsFirstUseInEveryLayout)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> indices;
        std::vector<int32_t> corners;
        std::vector<uint32_t> numbered;
        std::vector<int32_t> numberedCorners;
        uint32_t vertices;
        const char* reported; // the condition logged, or null
    };
    // In "a jump in a later range" id 4 is met before id 3, so 4 becomes 3 and 3 becomes 4, and
    // the corners {3, 4} turn into {4, 3}. A corner that the indices leave out takes the next free
    // number after them, here 3, and still counts as a vertex. Id 12 is outside the layer's ten
    // points: its index falls back to 0 and it adds no vertex.
    const Case cases[] = {
        {"in order from 0, across ranges", {0, 1, 2, 2, 1, 3, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 2, 1, 3, 3, 4, 5},
         {0, 1, 2, 3, 4, 5}, 6, nullptr},
        {"in order from a later id", {5, 6, 7, 5, 7, 8}, {5, 6, 7, 8}, {0, 1, 2, 0, 2, 3}, {0, 1, 2, 3}, 4, nullptr},
        {"a jump in a later range", {0, 1, 2, 0, 4, 3}, {0, 1, 2, 3, 4}, {0, 1, 2, 0, 3, 4}, {0, 1, 2, 4, 3}, 5, nullptr},
        {"an id below the first", {3, 4, 5, 2, 3, 4}, {2, 3, 4, 5}, {0, 1, 2, 3, 0, 1}, {3, 0, 1, 2}, 4, nullptr},
        {"a corner the indices do not name", {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2}, {0, 1, 2, 3}, 4,
         "indexRemapTable[vidx] != 0xffffffff"},
        {"an id beyond the layer's", {0, 1, 12}, {0, 1}, {0, 1, 0}, {0, 1}, 2, "vidx < vertexCount"},
    };
    // The range minimum is a setting shared by the whole process, so a destructor puts it back to
    // 0 however the test ends. Left at 1, it would change how later tests split their loops.
    struct Restore {
        ~Restore() { Helpers::SetRangeMinimumOverride(0); }
    } restore;
    // With 0 the builder keeps its usual minimum, which these few items do not reach; with 1 the
    // loops split as far as they can. The expected numbering is the same for both.
    for (size_t split : {size_t(0), size_t(1)})
        for (const Case& c : cases) {
            Helpers::SetRangeMinimumOverride(split);
            TessTest::LogCapture log(true);
            Records records(10);
            Mesh* mesh = records.handler->CreateMesh(records.layer);
            records.layer->AddMesh(mesh);
            SubdivisionLevel* level = records.handler->CreateSubdivisionLevel();
            mesh->AddLevel(level);
            MeshGeometry* geometry = records.handler->CreateMeshGeometry(mesh, level);
            level->AddGeometry(geometry);
            geometry->m_indices.assign(c.indices.begin(), c.indices.end());
            geometry->m_corners.assign(c.corners.begin(), c.corners.end());
            geometry->m_numTriangles = uint32_t(c.indices.size() / 3);
            records.Streams();
            const std::string what = std::string(c.name) + (split ? ", split" : "");
            EXPECT_EQ(static_cast<const CpuIndexBuffer*>(geometry->GetIndexBuffer())->Indices(), c.numbered) << what;
            EXPECT_EQ(std::vector<int32_t>(geometry->m_corners.begin(), geometry->m_corners.end()), c.numberedCorners)
                    << what;
            EXPECT_EQ(geometry->m_numVertices, c.vertices) << what;
            // The null test stands before the call because HasCondition takes a std::string, which
            // must not be made from a null pointer. A case without a condition passes here and is
            // held to an empty log by the check that follows.
            EXPECT_EQ(c.reported != nullptr && HasCondition(log, c.reported), c.reported != nullptr) << what;
            if (!c.reported) {
                EXPECT_EQ(log.Count(2), 0u) << what;
            }
            // Vertex 1 shows the point of the id numbered 1.
            uint32_t idOfOne = 0;
            for (size_t k = 0; k < c.indices.size(); ++k)
                if (c.numbered[k] == 1) idOfOne = c.indices[k];
            EXPECT_EQ(records.Vertex<int32_t>(*geometry, 24, 1), int32_t(idOfOne)) << what;
        }
}

// Concave polygons in several planes and both windings are filled by n - 2
// triangles that keep the polygon's winding and add up to its area (a fan
// folds over a reflex corner and covers more, or less); a convex one keeps
// its fan exactly.
TEST(MeshBuildTest, ConcavePolygonsAreFilledByTheirOwnAreaAndConvexOnesByTheFan)
{
    struct Flat {
        double x, y;
    };
    const auto ring = [] {
        // The peers' ring: 32 points on the unit circle, 32 on the circle
        // of radius 0.5, one polygon walking both, its slit's two points
        // named twice.
        std::vector<Flat> corners;
        // Both loops include the end of the circle, so the walk has 33 + 33 = 66 corners over 64
        // positions, and the repeated pair forms the slit.
        for (int i = 0; i <= 32; ++i) corners.push_back({std::cos(M_PI * i / 16), std::sin(M_PI * i / 16)});
        // The inner circle is walked backwards, so its area counts against the outer one and the
        // middle stays a hole.
        for (int i = 32; i >= 0; --i) corners.push_back({0.5 * std::cos(M_PI * i / 16), 0.5 * std::sin(M_PI * i / 16)});
        return corners;
    };
    const auto star = [] {
        std::vector<Flat> corners;
        for (int i = 0; i < 10; ++i) {
            // The odd corners are pulled in to 0.3, far enough to make them reflex, so ears cut
            // there would lie outside the star.
            const double r = i % 2 ? 0.3 : 1.0;
            corners.push_back({r * std::cos(M_PI * i / 5), r * std::sin(M_PI * i / 5)});
        }
        return corners;
    };
    const std::vector<Flat> ell = {{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}};
    const std::vector<Flat> hexagon = {{1, 0}, {0.5, 0.87}, {-0.5, 0.87}, {-1, 0}, {-0.5, -0.87}, {0.5, -0.87}};
    struct Case {
        const char* name;
        std::vector<Flat> corners;
        bool reversed;
        int plane; // 0 xy, 1 xz, 2 yz, 3 tilted
        bool convex;
    };
    const Case cases[] = {
            {"L", ell, false, 0, false},        {"L clockwise in xz", ell, true, 1, false},
            {"ring with a slit", ring(), false, 2, false}, {"ring clockwise, tilted", ring(), true, 3, false},
            {"star", star(), false, 3, false},  {"star clockwise in xz", star(), true, 1, false},
            {"hexagon", hexagon, false, 3, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<Flat> flat = test.corners;
        // Reversing alone would make the L start at (0, 0), from where a fan reaches all its
        // corners without folding, and the check on the fan at the end would fail. Moving the
        // start on by one puts it at (0, 2), where the fan does fold.
        if (test.reversed) {
            std::reverse(flat.begin(), flat.end());
            std::rotate(flat.begin(), flat.begin() + 1, flat.end());
        }
        // One point a distinct position; the ring's slit names two twice.
        std::vector<int32_t> polygon;
        std::vector<Flat> positions;
        for (const Flat& f : flat) {
            size_t found = 0;
            // Compared with a tolerance because the last point of a circle is computed from the
            // angle 2 pi and comes out a rounding error away from the first.
            while (found < positions.size() && (std::fabs(positions[found].x - f.x) > 1e-9 || std::fabs(positions[found].y - f.y) > 1e-9))
                ++found;
            if (found == positions.size()) positions.push_back(f);
            polygon.push_back(int32_t(found));
        }
        Records records(uint32_t(positions.size()));
        std::vector<std::array<double, 3>> points;
        for (size_t i = 0; i < positions.size(); ++i) {
            const double a = positions[i].x, b = positions[i].y;
            std::array<double, 3> p{};
            // Each choice is a linear map of the flat shape, plus an offset in some, so the
            // corners stay in one plane up to rounding to float.
            switch (test.plane) {
            case 0: p = {a, b, 0.25}; break;
            case 1: p = {a, -0.5, b}; break;
            case 2: p = {0.75, a, b}; break;
            default: p = {0.8 * a, 0.6 * a + 0.3 * b, 0.95 * b}; break;
            }
            points.push_back(p);
            records.points[i].Reset(float(p[0]), float(p[1]), float(p[2]));
        }
        records.Polygons({polygon});
        const LoadPolygon& loaded = records.list->m_polygons[0];
        const uint32_t n = uint32_t(polygon.size());
        // The fill value shows an index that was not written: as int32_t it is -1, which is no
        // point of the polygon, and the assertion on the indices stops the test before it is used
        // to look up a position.
        std::vector<uint32_t> indices(3 * (n - 2), 0xffffffffu);
        // The form that takes the points looks at their positions and can cut ears, and it returns
        // the number of indices written. The form that takes the indices alone gives the plain fan
        // from the first corner.
        ASSERT_EQ(loaded.Triangulate(records.points.data(), indices.data()), 3 * (n - 2));
        std::vector<uint32_t> fan(3 * (n - 2));
        loaded.Triangulate(fan.data());
        if (test.convex) {
            EXPECT_EQ(indices, fan);
        }
        const auto position = [&](uint32_t point) {
            const float* p = records.points[point].m_position;
            return std::array<double, 3>{p[0], p[1], p[2]};
        };
        const auto cross = [](const std::array<double, 3>& o, const std::array<double, 3>& a, const std::array<double, 3>& b) {
            const double u[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]};
            const double v[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
            return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        };
        // Twice the polygon's vector area (the slit's two walks cancel).
        std::array<double, 3> area{0, 0, 0};
        // Signed triangles from corner 0 give the right area for a concave outline too, as the
        // parts that fold over cancel. For the L starting at (2, 0) they are 1, -1, 2 and 4, which
        // add up to 6, twice its area of 3.
        for (uint32_t i = 1; i + 1 < n; ++i) {
            const auto c = cross(position(uint32_t(polygon[0])), position(uint32_t(polygon[i])), position(uint32_t(polygon[i + 1])));
            for (int k = 0; k < 3; ++k) area[k] += c[k];
        }
        const double length = std::sqrt(area[0] * area[0] + area[1] * area[1] + area[2] * area[2]);
        double sum = 0.0;
        for (uint32_t t = 0; t < n - 2; ++t) {
            for (uint32_t q = 0; q < 3; ++q)
                ASSERT_NE(std::find(polygon.begin(), polygon.end(), int32_t(indices[3 * t + q])), polygon.end());
            const auto c = cross(position(indices[3 * t]), position(indices[3 * t + 1]), position(indices[3 * t + 2]));
            // Twice the triangle's area measured along the polygon's normal; it is negative when
            // the triangle is wound the other way. The small margin below zero lets through
            // slivers that rounding has tipped over.
            const double facing = (c[0] * area[0] + c[1] * area[1] + c[2] * area[2]) / length;
            EXPECT_GT(facing, -1e-6) << "triangle " << t;
            sum += facing;
        }
        // Together with the check on the sign, this rules out overlap that is made up for by a
        // triangle turned over: the pieces are all counted positively and still add up to the
        // polygon.
        EXPECT_NEAR(sum, length, 1e-5 * length);
        // The fan of each concave polygon here does not keep to it.
        if (!test.convex) {
            // The same sum with the signs dropped shows the folding: the L's fan gives 1 + 1 + 2 +
            // 4 = 8 against 6. This proves that the shapes really need more than a fan, so a case
            // that a fan could fill does not belong among the concave ones.
            double folded = 0.0;
            for (uint32_t t = 0; t < n - 2; ++t) {
                const auto c = cross(position(fan[3 * t]), position(fan[3 * t + 1]), position(fan[3 * t + 2]));
                folded += std::fabs(c[0] * area[0] + c[1] * area[1] + c[2] * area[2]) / length;
            }
            EXPECT_GT(folded, length * 1.01);
        }
    }
}

TEST(MeshBuildTest, TriangulationAndMeshReuse)
{
    TessTest::LogCapture log(true);
    Records records(5);
    // The second polygon has two corners. It makes no triangle and is reported, but it must not
    // disturb the quad beside it, whose two triangles are the whole of the mesh.
    records.Polygons({{0, 1, 2, 3}, {3, 4}});
    uint32_t indices[6];
    EXPECT_EQ(records.list->m_polygons[0].Triangulate(indices), 6u);
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(records.list->m_polygons[1].GetNumTriangles(), 0u);
    EXPECT_TRUE(HasCondition(log, "m_numVertices > 2"));
    records.Build();
    records.Build(); // a second build at level 0: the mesh has a level now, so a new mesh
    ASSERT_EQ(records.layer->m_meshes.size(), 2u);
    EXPECT_EQ(records.Geometry(0, 0).m_numTriangles, 2u);
    EXPECT_EQ(records.Geometry(1, 0).m_firstTriangle, 0u);
}

// A caller that reads no polygon record after the meshes are made has the
// list's records (and the adjacency tables pointing into them) dropped
// before the layer's per-corner arrays are sized; those arrays are then
// filled from the list's pools and must be the ones the records give, also
// when the material sort has moved the records away from their corners'
// place in the pools. A list whose corners are not in its pools keeps its
// records while the arrays are made (it has no other source).
TEST(MeshBuildTest, DroppedListRecordsLeaveTheLayersPolygonDataAsItWas)
{
    struct Case {
        const char* what;
        std::vector<std::vector<int32_t>> polygons;
        std::vector<int> otherMaterial; // per polygon: 1 for the material made second
        bool edgeQuads;
        bool outsideThePools;
        bool overEarlierData; // a list built into the layer before this one
    };
    // The sizes 3, 4, 3, 5 and 3 differ on purpose to the test's use: once the sort moves a
    // polygon, an offset taken from the wrong place lands on other corners and shows in the
    // comparison.
    const std::vector<std::vector<int32_t>> mixed = {{0, 1, 2}, {2, 1, 3, 4}, {4, 3, 5}, {5, 6, 7, 0, 1}, {7, 6, 2}};
    const Case cases[] = {
        {"in written order", mixed, {0, 0, 0, 0, 0}, false, false, false},
        {"moved by the material sort", mixed, {1, 0, 1, 0, 0}, false, false, false},
        {"moved, with edge quads", mixed, {0, 1, 1, 0, 1}, true, false, false},
        {"over the layer's earlier data", mixed, {1, 0, 0, 1, 0}, false, false, true},
        {"corners outside the pools", mixed, {1, 0, 1, 0, 0}, false, true, false},
    };
    struct LayerData {
        // Taken out of the layer by move, since the layer goes away with its Records at the end of
        // the build.
        std::unique_ptr<LayerPolygonData> data;
        std::vector<std::vector<int32_t>> corners;
        std::vector<std::vector<uint32_t>> indices;
        std::vector<std::string> subMaterials; // per polygon (the materials go with the build)
        // Starts at a value that is not 0, so a watcher that was not called cannot pass for
        // records that were dropped.
        size_t heldRecords = ~size_t(0); // record bytes the list held as the corner arrays were sized
        size_t heldAfter = ~size_t(0);
    };
    // The watcher refers to a local variable of the build below, so it must not stay set once the
    // test is left by an exception or an assertion.
    struct StopWatching {
        ~StopWatching() { Helpers::SetCornerArraysWatcher(nullptr); }
    } stop;
    // Builds one case from nothing and returns copies of what is to be compared. It is run once
    // with the records kept and once with them dropped, on the same input, so that any difference
    // comes from that choice.
    auto build = [](const Case& c, Helpers::ListRecords records) {
        Records r(8);
        // Made after the material that Records creates, and therefore sorted after it; the
        // otherMaterial lists depend on this order.
        Material* other = r.handler->CreateMaterial();
        for (Material* material : {r.material, other}) {
            SubMaterial* sub = r.handler->CreateSubMaterial();
            sub->m_name = material == other ? "other" : "first";
            material->AddSubMaterial(sub);
            sub->Release();
        }
        // The values differ from point to point and the handedness alternates, so a corner filled
        // from the wrong vertex changes at least one of the arrays.
        for (uint32_t p = 0; p < 8; ++p) {
            VertexInstance& v = *r.points[p].m_instances;
            const float f = float(p);
            v.m_uv[0][0] = f * 0.125f;
            v.m_uv[0][1] = 1.0f - f * 0.0625f;
            v.m_uv[1][0] = p % 3 == 0 ? 0.0f : f * 0.5f;
            v.m_normal[0] = f * 0.01f;
            v.m_tangent[0] = 1.0f;
            v.m_tangent[1] = f * 0.02f;
            v.m_handedness = p % 2 ? -1.0f : 1.0f;
        }
        uint32_t triangles = 0;
        if (c.overEarlierData) {
            // Adds 3 + 4 = 7 corners to the layer first, so the list under test has to be appended
            // behind them instead of starting at 0.
            r.Polygons({{3, 4, 5}, {6, 7, 0, 2}});
            Helpers::BuildMeshes(r.points.data(), 8, *r.list, 1, r.layer, r.handler, 0, 0, false, triangles);
        }
        r.Polygons(c.polygons);
        // The polygons point into these two vectors instead of the pools, so they have to live
        // until BuildMeshes returns. They hold the same numbers as the pools, and the result is
        // therefore expected to be the same.
        std::vector<int32_t> elsewherePoints;
        std::vector<uint32_t> elsewhereIds;
        if (c.outsideThePools) {
            elsewherePoints.assign(r.list->m_pointIndexPool.begin(), r.list->m_pointIndexPool.end());
            elsewhereIds.assign(r.list->m_vertexIdPool.begin(), r.list->m_vertexIdPool.end());
        }
        uint32_t corner = 0;
        for (size_t p = 0; p < c.polygons.size(); ++p) {
            LoadPolygon& polygon = r.list->m_polygons[p];
            polygon.m_material = c.otherMaterial[p] ? other : r.material;
            if (c.outsideThePools) {
                polygon.m_pointIndices = &elsewherePoints[corner];
                polygon.m_vertexIds = &elsewhereIds[corner];
            }
            corner += polygon.m_numVertices;
        }
        // Must follow the choice of materials above and precede the build. It moves the records
        // but not the pools, so afterwards a polygon's place in the list no longer tells where its
        // corners lie.
        Helpers::SortPolygonsByMaterial(*r.list);
        LayerData built;
        Helpers::SetCornerArraysWatcher([&built](const PolygonList& list) {
            // Capacity is counted, not size, because a vector that was merely cleared still holds
            // its memory.
            built.heldRecords = list.m_polygons.capacity() * sizeof(LoadPolygon) +
                                list.m_adjacencyRecords.capacity() * sizeof(AdjacencyRecord) +
                                list.m_adjacencyHeads.capacity() * sizeof(AdjacencyRecord*);
        });
        Helpers::BuildMeshes(r.points.data(), 8, *r.list, 1, r.layer, r.handler, 0, 0, c.edgeQuads, triangles, records);
        Helpers::SetCornerArraysWatcher(nullptr);
        built.heldAfter = r.list->m_polygons.capacity() + r.list->m_adjacencyRecords.capacity();
        EXPECT_EQ(r.list->m_pointIndexPool.size(), corner) << "the pools stay";
        built.data = std::move(r.layer->m_polygonData);
        // The names are copied while the materials are alive; the pointers in the moved data must
        // not be followed after this function returns.
        if (built.data)
            for (const auto& polygon : built.data->m_polygons)
                built.subMaterials.push_back(polygon.m_subMaterial ? polygon.m_subMaterial->m_name : "-");
        for (const auto& mesh : r.layer->m_meshes)
            for (const auto& level : mesh->m_levels)
                for (const auto& geometry : level->m_geometries) {
                    built.corners.emplace_back(geometry->m_corners.begin(), geometry->m_corners.end());
                    built.indices.emplace_back(geometry->m_indices.begin(), geometry->m_indices.end());
                }
        other->Release();
        return built;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayerData kept = build(c, Helpers::ListRecords::Kept);
        const LayerData dropped = build(c, Helpers::ListRecords::Dropped);
        ASSERT_TRUE(kept.data && dropped.data);
        EXPECT_GT(kept.heldRecords, 0u);
        EXPECT_GT(kept.heldAfter, 0u);
        // With the corners in the pools, the records have to be gone by the time the arrays are
        // sized. With corners elsewhere they are still held at that moment, and the next check
        // shows that they are dropped once the arrays are made.
        EXPECT_EQ(dropped.heldRecords == 0, !c.outsideThePools) << dropped.heldRecords;
        EXPECT_EQ(dropped.heldAfter, 0u);
        const LayerPolygonData& a = *kept.data;
        const LayerPolygonData& b = *dropped.data;
        ASSERT_EQ(a.m_polygons.size(), b.m_polygons.size());
        for (size_t p = 0; p < a.m_polygons.size(); ++p) {
            EXPECT_EQ(a.m_polygons[p].m_numCorners, b.m_polygons[p].m_numCorners) << p;
            EXPECT_EQ(a.m_polygons[p].m_firstCorner, b.m_polygons[p].m_firstCorner) << p;
        }
        EXPECT_EQ(kept.subMaterials, dropped.subMaterials);
        EXPECT_EQ(std::count(dropped.subMaterials.begin(), dropped.subMaterials.end(), "-"), 0);
        EXPECT_EQ(a.m_pointIndices, b.m_pointIndices);
        EXPECT_EQ(a.m_valueIndices, b.m_valueIndices);
        EXPECT_EQ(a.m_uv0, b.m_uv0);
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(a.m_uv[ch], b.m_uv[ch]) << ch;
        // Guards against two empty arrays passing as equal.
        EXPECT_FALSE(b.m_uv[0].empty());
        EXPECT_EQ(a.m_normals, b.m_normals);
        EXPECT_EQ(a.m_tangents, b.m_tangents);
        EXPECT_EQ(kept.corners, dropped.corners);
        EXPECT_EQ(kept.indices, dropped.indices);
        // The sorted list's first polygon is one of the material made first;
        // its corners are those of that polygon as written.
        const size_t firstOfFirst = size_t(std::find(c.otherMaterial.begin(), c.otherMaterial.end(), 0) - c.otherMaterial.begin());
        // Skips the corners of the earlier list, 3 + 4.
        const size_t earlier = c.overEarlierData ? 7 : 0;
        const std::vector<int32_t> firstCorners(b.m_pointIndices.begin() + long(earlier),
                                                b.m_pointIndices.begin() + long(earlier + c.polygons[firstOfFirst].size()));
        EXPECT_EQ(firstCorners, c.polygons[firstOfFirst]);
    }
}

// A walk that made its list keeps, for each block of its polygons, the
// ranges of points the block names, and the point normals' ranges pass by
// the blocks without their points: the sums are those of one range, bit
// for bit, whether the polygons stay in the walk's order or the material
// sort moves them (the blocks then no longer tell where a range's points
// are). A strip of 398 triangles over 400 points on a wave, the first half
// of a material made after the second half's.
TEST(MeshBuildTest, PointNormalsByRangesOfPointsPassOnlyBlocksWithoutTheirPoints)
{
    constexpr uint32_t kPoints = 400, kTriangles = kPoints - 2;
    struct Restore {
        ~Restore() { Helpers::SetRangeMinimumOverride(0); }
    } restore;
    // Returns the point normals as a flat row of floats, three to a point, for one order of the
    // polygons and one way of splitting the work.
    const auto normals = [&](bool moved, size_t rangeMinimum) {
        Helpers::SetRangeMinimumOverride(rangeMinimum);
        Records r(kPoints);
        // The integer division gives two points to each x, one at y = 0 and one at y = 1, and the
        // wave in z keeps the triangles from sharing one normal.
        for (uint32_t p = 0; p < kPoints; ++p)
            r.points[p].Reset(float(p / 2), float(p % 2), std::sin(0.37f * float(p)));
        std::vector<std::vector<int32_t>> strip;
        for (int32_t t = 0; t < int32_t(kTriangles); ++t) strip.push_back({t, t + 1, t + 2});
        r.Polygons(strip);
        PolygonList& list = *r.list;
        // Filled by hand in the way the walk that makes a list would do it, with 64 triangles to a
        // block: 398 triangles make six full blocks and a last one of 14.
        auto blocks = std::make_unique<PointPartBlocks>(kPoints, 65536, kTriangles, 64);
        for (uint32_t t = 0; t < kTriangles; ++t)
            for (uint32_t c = 0; c < 3; ++c) blocks->Add(t / 64, blocks->BitOf(size_t(list.m_polygons[t].m_pointIndices[c])));
        // Attached before the sort, so that the sort gets the chance to see that blocks recorded
        // in the old order no longer fit the list.
        list.m_pointParts = std::move(blocks);
        Material* later = r.handler->CreateMaterial();
        // Gives the first 199 triangles the material made second. The sort then puts them behind
        // the others, and the list starts with triangle 199, whose first point is 199.
        for (uint32_t t = 0; moved && t < kTriangles / 2; ++t) list.m_polygons[t].m_material = later;
        Helpers::SortPolygonsByMaterial(list);
        EXPECT_EQ(list.m_polygons[0].m_pointIndices[0], moved ? int32_t(kTriangles / 2) : 0);
        Helpers::AddPolygonNormals(kPoints, r.points.data(), list);
        std::vector<float> out;
        for (const LoadPoint& point : r.points) out.insert(out.end(), point.m_normal, point.m_normal + 3);
        later->Release();
        return out;
    };
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved by the material sort" : "in the walk's order");
        const std::vector<float> one = normals(moved, 0), most = normals(moved, 1);
        ASSERT_EQ(one.size(), most.size());
        // Compares bits, as the order in which floats are added may change the last one, and an
        // ordinary comparison would also take 0 and -0 for the same.
        EXPECT_EQ(std::memcmp(one.data(), most.data(), one.size() * sizeof(float)), 0);
        // Element 3 is the x of point 1's normal; it shows that the normals were really summed and
        // that two rows of zeros were not compared.
        EXPECT_NE(one[3], 0.0f);
    }
}

TEST(MeshBuildTest, TheNormalsWalksExtentIsTheBoundsOfTheCornersInTheirOrder)
{
    // Eight points in four ranges of two when the ranges are forced: a
    // bound met as 0 and -0 in two ranges is the earlier corner's.
    struct Restore {
        ~Restore() { Helpers::SetRangeMinimumOverride(0); }
    } restore;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::array<float, 4>> points; // x, y, z, grow time
        std::vector<std::vector<int32_t>> polygons;
        bool skinned = false; // points 1 and 5 weighted: the chunks of bones
    };
    const std::vector<std::array<float, 4>> spread = {
        {1, 2, 3, 0}, {-1, 5, 0.5f, 1}, {4, -2, 1, 2}, {0.25f, 0.75f, -6, 0}, {2, 2, 2, 3}, {-3, 1, 1, 0},
        {1, 1, 9, 4}, {0.5f, -0.5f, 0, 0}};
    // Point 0 has x = 0 and point 6 has -0 in x, y and grow time. The polygons name point 6 first,
    // so its -0 must win although its range of points is the last.
    const auto cases_zeros = [] {
        return std::vector<std::array<float, 4>>{{0, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}, {1, 1, 1, 0},
                                                 {1, 1, 1, 0}, {1, 1, 1, 0}, {-0.0f, -0.0f, 1, -0.0f}, {1, 1, 1, 0}};
    };
    const std::vector<Case> cases = {
        {"triangles, no zero bound", spread, {{0, 1, 2}, {3, 4, 5}, {5, 6, 7}, {7, 0, 3}}},
        {"quads and a hexagon", spread, {{0, 1, 2, 3}, {4, 5, 6, 7, 0, 2}}},
        {"-0 in the last range's first corner, 0 in the first range later", cases_zeros(),
         {{6, 7, 5}, {0, 1, 2}, {3, 4, 5}}},
        {"0 first, -0 later in the same polygon from an earlier range",
         {{1, 1, 1, 1}, {1, 1, 1, 1}, {-0.0f, 1, -0.0f, -0.0f}, {1, 1, 1, 1}, {0, 1, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1},
          {1, 1, 1, 1}},
         {{4, 2, 0}, {1, 3, 5}, {6, 7, 0}}},
        {"flat: every point at z 0 and -0, grow times of both zeros",
         {{0, 0, -0.0f, 0}, {1, 0, 0, -0.0f}, {1, 1, -0.0f, 0}, {0, 1, 0, -0.0f}, {-0.0f, 2, 0, 0}, {1, 2, -0.0f, 0},
          {2, -0.0f, 0, -0.0f}, {2, 2, -0.0f, 0}},
         {{3, 2, 1, 0}, {7, 6, 5, 4}, {0, 4, 6}}},
        {"a NaN point, points past the starting bounds, a two-corner polygon",
         {{nan, 1, 1, nan}, {2e5f, -2e5f, 1, 5}, {1, 1, 1, 0}, {-0.0f, 1, 1, 0}, {1, nan, 1, 1}, {1, 1, 3e5f, 0},
          {0, 1, 1, -1}, {1, 1, 1, 0}},
         {{0, 1}, {2, 3, 4}, {5, 6, 7}, {7, 3, 0}}},
        {"a point no polygon names holds the lowest value", spread, {{0, 1, 2}, {2, 4, 6}}},
        {"skinned, zeros of both signs", cases_zeros(), {{6, 7, 5}, {0, 1, 2}, {3, 4, 5}}, true},
    };
    // The mesh's bounds and grow-time range, as bits.
    const auto bounds = [&](const Case& c, bool folded, size_t rangeMinimum) {
        Helpers::SetRangeMinimumOverride(rangeMinimum);
        Records r(uint32_t(c.points.size()));
        for (size_t p = 0; p < c.points.size(); ++p) {
            r.points[p].Reset(c.points[p][0], c.points[p][1], c.points[p][2]);
            r.points[p].m_growTime = c.points[p][3];
        }
        if (c.skinned) {
            r.Weight(1, "upper", 1.0f);
            r.Weight(5, "lower", 0.5f);
        }
        r.Polygons(c.polygons);
        // Must begin with the same starting bounds as a mesh, because points beyond them or with
        // NaN would otherwise give another result than the mesh's own walk.
        Helpers::CornerBounds extent = Helpers::CornerBounds::MeshStart();
        Helpers::AddPolygonNormals(uint32_t(r.points.size()), r.points.data(), *r.list, folded ? &extent : nullptr);
        EXPECT_EQ(extent.m_made, folded);
        uint32_t triangles = 0;
        Helpers::BuildMeshes(r.points.data(), uint32_t(r.points.size()), *r.list, 1, r.layer, r.handler, 0, 0, false,
                             triangles, Helpers::ListRecords::Kept, folded ? &extent : nullptr);
        std::array<uint32_t, 8> out{};
        EXPECT_EQ(r.layer->m_meshes.size(), 1u);
        if (r.layer->m_meshes.empty()) return out;
        const Mesh& mesh = *r.layer->m_meshes[0];
        EXPECT_EQ(mesh.m_boneReferences.empty(), !c.skinned);
        // The low ends come first and the high ends after them, with the grow time as the fourth
        // of each group; the sign checks at the end use these places.
        const float values[8] = {mesh.m_boundsMin[0], mesh.m_boundsMin[1], mesh.m_boundsMin[2], mesh.m_growTimeRange[0],
                                 mesh.m_boundsMax[0], mesh.m_boundsMax[1], mesh.m_boundsMax[2], mesh.m_growTimeRange[1]};
        // As bits, 0 and -0 differ and a NaN equals itself, neither of which holds for a
        // comparison of floats.
        std::memcpy(out.data(), values, sizeof(values));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is the plain way, with no extent handed over and no forced split. The
        // other three combinations have to match it bit for bit.
        const std::array<uint32_t, 8> walked = bounds(c, false, 0);
        EXPECT_EQ(bounds(c, true, 0), walked);
        EXPECT_EQ(bounds(c, true, 1), walked);
        EXPECT_EQ(bounds(c, false, 1), walked);
    }
    // The zeros' cases are told apart by their signs: the earlier corner's.
    const auto signOf = [](uint32_t bits) { return bits >> 31; };
    // Places 0 and 3 are the lowest x and the start of the grow time; point 6 is the first corner,
    // so both carry its minus sign.
    EXPECT_EQ(signOf(bounds(cases[2], true, 1)[0]), 1u);
    EXPECT_EQ(signOf(bounds(cases[2], true, 1)[3]), 1u);
    // Here point 4 with 0 is named before point 2 with -0, although point 2 is in an earlier
    // range. Merging the ranges by point order alone would turn the sign.
    EXPECT_EQ(signOf(bounds(cases[3], true, 1)[0]), 0u);
    EXPECT_EQ(signOf(bounds(cases[3], true, 1)[2]), 0u);
}

TEST(MeshBuildTest, PackedVectorsAndVertexTextureSizes)
{
    // A component from -1 to 1 becomes a byte from 0 to 255, cut down, so 0 gives 127 or 7F. The
    // bytes hold x in bits 16 to 23, y in 8 to 15, z in 0 to 7 and the fourth value on top.
    EXPECT_EQ(Helpers::PackVector(0, 0, 1, -1), 0x007F7FFFu);
    EXPECT_EQ(Helpers::PackVector(1, 0, 0, -1), 0x00FF7F7Fu);
    EXPECT_EQ(Helpers::PackVector(1, 0, 0, 1), 0xFFFF7F7Fu);
    // Values out of range are clamped before packing: -5 gives 00 and 5 gives FF, instead of
    // spilling into the neighbouring bytes.
    EXPECT_EQ(Helpers::PackVector(-5, 5, 0, -1), 0x0000FF7Fu);
    struct Case {
        uint32_t count, width, height;
    };
    // The smallest size is 32 x 32, enough for 1024 vertices. At 1025 the width doubles first, and
    // 5000 needs 128 x 64 because 64 x 64 holds just 4096.
    for (const Case& c : {Case{0, 32, 32}, Case{1000, 32, 32}, Case{1025, 64, 32}, Case{5000, 128, 64}}) {
        uint32_t width = 0, height = 0;
        Helpers::GetVertexTextureSize(width, height, c.count);
        EXPECT_EQ(width, c.width) << c.count;
        EXPECT_EQ(height, c.height) << c.count;
    }
}

TEST(AdjacencyTest, SharedEdgesDegenerateCornersAndBounds)
{
    TessTest::LogCapture log(true);
    {
        Records records(4);
        // Slot c of a polygon stands for the edge from corner c to the next one. The shared edge
        // is 1-2 in the first triangle, slot 1, and 2-1 in the second, slot 0, so it has to be
        // found in both directions. That leaves 3 + 3 - 1 = 5 edges.
        records.Polygons({{0, 1, 2}, {2, 1, 3}});
        records.list->BuildAdjacency(4);
        const LoadPolygon& a = records.list->m_polygons[0];
        const LoadPolygon& b = records.list->m_polygons[1];
        AdjacencyRecord* const* aNext = records.list->AdjacencyOf(0);
        AdjacencyRecord* const* bNext = records.list->AdjacencyOf(1);
        ASSERT_TRUE(aNext && bNext);
        ASSERT_NE(aNext[1], nullptr);
        EXPECT_EQ(aNext[1]->m_polygon, &b);
        EXPECT_EQ(aNext[1]->m_next, nullptr);
        EXPECT_EQ(bNext[0]->m_polygon, &a);
        EXPECT_EQ(aNext[0], nullptr);
        EXPECT_EQ(records.list->m_numEdges, 5u);
        EXPECT_EQ(records.list->EdgeIndicesOf(0)[1], records.list->EdgeIndicesOf(1)[0]);
        // A polygon index past the end of the list gives null.
        EXPECT_EQ(records.list->AdjacencyOf(2), nullptr);
    }
    {
        // Point indices far above the number of vertex instances, and a
        // repeated point: the tables are sized by the points in use.
        Records records(1001);
        // The repeated 1000 makes an edge of no length, which gets -1 and is not counted. What
        // remains are 999-1000, 1000-998 and 998-999, three edges.
        records.Polygons({{1000, 1000, 999}, {999, 1000, 998}});
        records.list->BuildAdjacency(3);
        EXPECT_EQ(records.list->EdgeIndicesOf(0)[0], -1);
        EXPECT_EQ(records.list->m_numEdges, 3u);
        EXPECT_EQ(records.list->AdjacencyOf(0)[1]->m_polygon, &records.list->m_polygons[1]);
    }
    {
        // Twenty triangles on one edge would need 380 records; the table
        // keeps its bound of 3 per corner and says so.
        Records records(22);
        std::vector<std::vector<int32_t>> fan;
        // Each triangle would have the 19 others as neighbours across edge 0-1, 20 * 19 records in
        // all, against 3 for each of the 60 corners.
        for (int32_t t = 0; t < 20; ++t) fan.push_back({0, 1, 2 + t});
        records.Polygons(fan);
        records.list->BuildAdjacency(22);
        EXPECT_LE(records.list->m_adjacencyRecords.size(), 180u);
        EXPECT_TRUE(HasCondition(log, "numAdj <= maxAdj"));
    }
}

TEST(SubdivisionTablesTest, EdgesFacesAndStencils)
{
    namespace H = Helpers;
    // Two triangles sharing an edge: five edges.
    {
        const int32_t indices[] = {0, 1, 2, 2, 1, 3};
        const int32_t sizes[] = {3, 3};
        H::EdgeTable table;
        H::BuildEdgeTable(table, indices, sizes, 2, 4);
        EXPECT_EQ(table.m_numEdges, 5u);
        // Find is given the ends in one order while the second triangle runs along the edge in the
        // other, so the edge must be stored without regard to direction. An edge with a polygon on
        // one side has -1 for the second.
        const int32_t shared = table.Find(1, 2);
        ASSERT_GE(shared, 0);
        EXPECT_EQ(table.m_edges[size_t(shared)].m_firstPolygon, 0);
        EXPECT_EQ(table.m_edges[size_t(shared)].m_secondPolygon, 1);
        EXPECT_EQ(table.m_edges[size_t(table.Find(0, 1))].m_secondPolygon, -1);
        EXPECT_EQ(table.m_cornerEdges[1], shared);
        EXPECT_EQ(table.m_cornerEdges[3], shared);

        H::SubdivisionFaces faces;
        H::BuildSubdivisionFaces(faces, indices, sizes, 2, 4, table);
        // Each triangle is cut into four: one at each corner and one in the centre.
        EXPECT_EQ(faces.m_numFaces, 8u);
        EXPECT_EQ(faces.m_furtherCount, 2u);
        // The first corner triangle: edge point of edge 2-0, corner 0, edge point of edge 0-1.
        EXPECT_EQ(faces.m_indices[1], 0);
        // New points are numbered after the old ones: 4 vertices, then a place for a face point
        // for each of the 2 polygons, used or not, then the edge points in the order of the table.
        EXPECT_EQ(faces.m_indices[0], 4 + 2 + table.Find(2, 0));
        // Each byte names a corner of the parent polygon and FF is an empty place. 0200 is the
        // middle of corners 0 and 2, 00 alone is corner 0 itself, and 0001 is the middle of
        // corners 1 and 0.
        EXPECT_EQ(faces.m_parentCorners[0], 0xFFFF0200u);
        EXPECT_EQ(faces.m_parentCorners[1], 0xFFFFFF00u);
        EXPECT_EQ(faces.m_parentCorners[2], 0xFFFF0001u);
        EXPECT_EQ(faces.m_parentCorners[9], 0xFFFF0100u); // centre triangle (0, 1)
    }
    // One quad: four quads around the face point, nine stencils.
    {
        const int32_t indices[] = {0, 1, 2, 3};
        const int32_t sizes[] = {4};
        H::EdgeTable table;
        H::BuildEdgeTable(table, indices, sizes, 1, 4);
        H::SubdivisionFaces faces;
        H::BuildSubdivisionFaces(faces, indices, sizes, 1, 4, table);
        EXPECT_EQ(faces.m_faceSizes, (std::vector<int32_t>{4, 4, 4, 4}));
        // The face point of polygon 0 comes right after the 4 vertices, so it is 4, and its parent
        // corners are all four of the quad.
        EXPECT_EQ(faces.m_indices[3], 4);
        EXPECT_EQ(faces.m_parentCorners[3], 0x03020100u);
        std::vector<int32_t> stencils;
        // Nine stencils of four entries: 4 old vertices, 1 face point and 4 edge points. The face
        // point is stencil 4 and starts at 4 * 4 = 16; vertex 2 starts at 8 and names itself
        // alone, with -1 in the unused places.
        EXPECT_EQ(H::BuildSubdivisionStencils(stencils, indices, sizes, 1, 4, table), 9u);
        EXPECT_EQ(std::vector<int32_t>(stencils.begin() + 16, stencils.begin() + 20), (std::vector<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(std::vector<int32_t>(stencils.begin() + 8, stencils.begin() + 12), (std::vector<int32_t>{2, -1, -1, -1}));
    }
    // A pentagon's face point lists its first four vertices; a degenerate
    // corner contributes no edge.
    {
        const int32_t indices[] = {0, 1, 2, 3, 4, 5, 5, 6};
        const int32_t sizes[] = {5, 3};
        H::EdgeTable table;
        H::BuildEdgeTable(table, indices, sizes, 2, 7);
        // Five edges for the pentagon and one for the triangle 5, 5, 6, whose two remaining sides
        // are both 5-6.
        EXPECT_EQ(table.m_numEdges, 6u);
        EXPECT_EQ(table.m_cornerEdges[5], -1);
        std::vector<int32_t> stencils;
        H::BuildSubdivisionStencils(stencils, indices, sizes, 2, 7, table);
        // With 7 vertices, the first face point is stencil 7 and starts at 7 * 4 = 28.
        EXPECT_EQ(std::vector<int32_t>(stencils.begin() + 28, stencils.begin() + 32), (std::vector<int32_t>{0, 1, 2, 3}));
    }
}

} // namespace
