// The object model's own operations and the load scratch buffers.

#include "RecordingHandler.h"

#include "platform/os/MemoryPages.h"
#include "resource/ObjectLoadTemporaryBuffers.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace TessTest;

// The process's resident bytes (/proc/self/statm).
size_t ResidentBytesOfProcess()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(::sysconf(_SC_PAGESIZE));
}

// The sanitizer build's allocator holds freed blocks back before it gives
// them to the system, and every write faults in its shadow pages too: what
// is resident and what faults are the plain build's to measure.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresPages = false;
#else
constexpr bool kMeasuresPages = true;
#endif

TEST(ObjectLoadTemporaryBuffersTest, SharedInstancePagesAndIndices)
{
    TessTest::LogCapture log(true);
    ASSERT_EQ(ObjectLoadTemporaryBuffers::GetInstance(), nullptr);
    ObjectLoadTemporaryBuffers* first = ObjectLoadTemporaryBuffers::Acquire();
    ObjectLoadTemporaryBuffers* second = ObjectLoadTemporaryBuffers::Acquire();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 2);

    std::vector<VertexInstance*> records;
    for (int i = 0; i < 1025; ++i) records.push_back(first->AllocateVertexInstance());
    EXPECT_EQ(first->GetPoolIndex(records[1023]), 1023);
    EXPECT_EQ(first->GetPoolIndex(records[1024]), 1024);
    EXPECT_EQ(records[1023] + 1, records[1022] + 2);            // same page
    EXPECT_EQ(first->GetVertexInstance(1024), records[1024]);
    VertexInstance outside{};
    EXPECT_EQ(first->GetPoolIndex(&outside), -1);
    EXPECT_EQ(first->GetVertexInstance(1025), nullptr);
    EXPECT_EQ(log.Records().back().condition, "idx < m_vertexInstanceBuffer.GetNumItems()");

    // A reset keeps the pages: the same records come back.
    first->Reset();
    EXPECT_EQ(first->GetNumVertexInstances(), 0u);
    EXPECT_EQ(first->AllocateVertexInstance(), records[0]);
    WeightList* list = first->AllocateWeightList();
    list->m_count = 3;
    first->Reset();
    EXPECT_EQ(first->AllocateWeightList()->m_count, 0); // weight lists are handed out cleared

    // An object made while the buffers exist holds them too.
    Object* object = new Object();
    EXPECT_EQ(first->GetRefCount(), 3);
    object->Release();
    second->Release();
    first->Release();
    EXPECT_EQ(ObjectLoadTemporaryBuffers::GetInstance(), nullptr);
}

TEST(ObjectLoadTemporaryBuffersTest, PagesOfLargeLoadsKeepTheirIndicesAndComeBackAfterAReset)
{
    // 200 pages: the pool's blocks grow past the huge-page size and are then
    // cut into many pages each.
    ObjectLoadTemporaryBuffers* buffers = ObjectLoadTemporaryBuffers::Acquire();
    const uint32_t count = 200 * ObjectLoadTemporaryBuffers::kPageSize;
    std::vector<VertexInstance*> records(count);
    for (uint32_t i = 0; i < count; ++i) records[i] = buffers->AllocateVertexInstance();
    for (uint32_t i = 0; i < count; i += 997) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buffers->GetPoolIndex(records[i]), int32_t(i));
        EXPECT_EQ(buffers->GetVertexInstance(i), records[i]);
    }
    // Records of one page are consecutive; no two pages overlap.
    for (uint32_t i = 1; i < count; ++i)
        if (i % ObjectLoadTemporaryBuffers::kPageSize) {
            ASSERT_EQ(records[i], records[i - 1] + 1) << i;
        }
    EXPECT_EQ(buffers->GetPoolIndex(records.back() + 1), -1);
    buffers->Reset();
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(buffers->AllocateVertexInstance(), records[i]) << i;
    buffers->Release();
}

// A build drops its corners once they are read: every point's corner list
// is cleared, and a pool of more than the kept size gives its blocks back
// to the system, not only to the heap, where a large array made next could
// not use them (a smaller pool keeps its blocks for the next load).
TEST(ObjectLoadTemporaryBuffersTest, ReleasedCornersLeaveNoListAndGiveLargeBlocksBack)
{
    struct Case {
        const char* name;
        uint32_t corners;
        bool blocksKept;
    };
    const size_t aboveKept = ObjectLoadTemporaryBuffers::kKeptPoolBytes / sizeof(PointCorner) + 2048;
    const Case cases[] = {{"one page", 300, true}, {"above the kept size", uint32_t(aboveKept), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // A large array freed, as a file's reader frees its arrays:
            // from here on the allocator serves blocks of a few megabytes
            // from its heap.
            std::vector<char> freed(size_t(30) << 20, 1);
        }
        ObjectLoadTemporaryBuffers* buffers = ObjectLoadTemporaryBuffers::Acquire();
        buffers->Reset();
        std::vector<LoadPoint> points(100);
        for (LoadPoint& point : points) point.Reset(0.0f, 0.0f, 0.0f);
        for (uint32_t k = 0; k < c.corners; ++k) buffers->AddCorner(points[k % points.size()]);
        ASSERT_EQ(buffers->GetNumCorners(), c.corners);
        const size_t bytes = buffers->GetCornerBlockBytes();
        ASSERT_GE(bytes, c.corners * sizeof(PointCorner));
        EXPECT_EQ(bytes > ObjectLoadTemporaryBuffers::kKeptPoolBytes, !c.blocksKept);

        const size_t residentBefore = ResidentBytesOfProcess();
        buffers->ReleaseCorners(points.data(), points.size());
        const size_t residentAfter = ResidentBytesOfProcess();
        EXPECT_EQ(buffers->GetNumCorners(), 0u);
        EXPECT_EQ(buffers->GetCornerBlockBytes(), c.blocksKept ? bytes : 0u);
        if (!c.blocksKept && kMeasuresPages) {
            // The blocks of 2 MiB and more, most of the pool, leave the process.
            EXPECT_LT(residentAfter + bytes / 2, residentBefore) << residentBefore << " " << residentAfter;
        }
        for (size_t p = 0; p < points.size(); ++p) ASSERT_EQ(points[p].m_corners, nullptr) << p;
        // The pool serves the next load as before.
        PointCorner* corner = buffers->AddCorner(points[0]);
        EXPECT_EQ(points[0].m_corners, corner);
        EXPECT_EQ(buffers->GetNextCorner(*corner), nullptr);
        EXPECT_EQ(buffers->GetNumCorners(), 1u);
        buffers->Release();
    }
}

// A walk that makes its vertex instances once its corners are read hands
// the corners' blocks to the instances: the instances fault in no fresh
// page where the corners' pages hold them, the blocks they do not need
// leave the process, and every instance is a record of its own (written
// and read back whole). Fewer instances than the corners' pages hold, more
// (the rest made fresh), and a corner pool small enough to be kept.
TEST(ObjectLoadTemporaryBuffersTest, InstancesMadeOnceTheCornersAreReadTakeTheCornersPages)
{
    struct Case {
        const char* name;
        uint32_t corners;
        uint32_t instances;
        bool reused;
    };
    const uint32_t large = uint32_t((size_t(96) << 20) / sizeof(PointCorner));
    const size_t largeBytes = size_t(large) * sizeof(PointCorner);
    const Case cases[] = {
        {"fewer instances than the corners' pages hold", large, uint32_t(largeBytes / 2 / sizeof(VertexInstance)),
         true},
        {"more instances than they hold", large, uint32_t(largeBytes * 3 / 2 / sizeof(VertexInstance)), false},
        {"a corner pool of the kept size", 300, 1000, false},
    };
    auto minorFaults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectLoadTemporaryBuffers* buffers = ObjectLoadTemporaryBuffers::Acquire();
        buffers->Reset();
        std::vector<LoadPoint> points(100);
        for (LoadPoint& point : points) point.Reset(0.0f, 0.0f, 0.0f);
        const uint32_t firstCorner = buffers->AllocateCorners(c.corners);
        for (uint32_t k = 0; k < c.corners; ++k) {
            PointCorner* corner = buffers->GetCorner(firstCorner + k);
            std::memset(static_cast<void*>(corner), 0xAB, sizeof(*corner));
            corner->m_next = points[k % points.size()].m_cornerIndex;
            points[k % points.size()].m_corners = corner;
            points[k % points.size()].m_cornerIndex = firstCorner + k + 1;
        }
        const size_t cornerBytes = buffers->GetCornerBlockBytes();
        const uint32_t instancesBefore = buffers->GetNumVertexInstances();

        const size_t residentBefore = ResidentBytesOfProcess();
        const long faultsBefore = minorFaults();
        const uint32_t first = buffers->ReleaseCornersForInstances(points.data(), points.size(), c.instances);
        for (uint32_t k = 0; k < c.instances; ++k) {
            VertexInstance* instance = buffers->GetVertexInstance(first + k);
            ASSERT_NE(instance, nullptr) << k;
            *instance = VertexInstance();
            instance->m_poolIndex = first + k;
        }
        const long faults = minorFaults() - faultsBefore;
        // Pages given back in whole units may be kept for the next fresh
        // store: once those go too, what was given back has left.
        Tessarine::Platform::Os::ReleaseKeptPages();
        const size_t residentAfter = ResidentBytesOfProcess();

        EXPECT_EQ(first, instancesBefore);
        EXPECT_EQ(buffers->GetNumVertexInstances(), instancesBefore + c.instances);
        EXPECT_EQ(buffers->GetNumCorners(), 0u);
        EXPECT_EQ(buffers->GetCornerBlockBytes(), c.corners == large ? 0u : cornerBytes);
        for (size_t p = 0; p < points.size(); ++p) {
            ASSERT_EQ(points[p].m_corners, nullptr) << p;
            ASSERT_EQ(points[p].m_cornerIndex, 0u) << p;
        }
        for (uint32_t k = 0; k < c.instances; ++k)
            ASSERT_EQ(buffers->GetVertexInstance(first + k)->m_poolIndex, first + k) << k;
        const size_t instanceBytes = size_t(c.instances) * sizeof(VertexInstance);
        if (kMeasuresPages && c.reused) {
            // Writing every instance faulted in (almost) nothing, and the
            // half of the corners' pages they did not take went.
            EXPECT_LT(size_t(faults), instanceBytes / size_t(sysconf(_SC_PAGESIZE)) / 64) << faults;
            EXPECT_LT(residentAfter + (cornerBytes - instanceBytes) / 2, residentBefore)
                << residentBefore << " " << residentAfter;
        } else if (kMeasuresPages && c.corners == large) {
            // The corners' pages and fresh ones beside them: no more
            // resident than the instances and a few blocks.
            EXPECT_LT(residentAfter, residentBefore - cornerBytes + instanceBytes + (size_t(64) << 20))
                << residentBefore << " " << residentAfter;
        }
        // The pools serve the next load as before.
        buffers->Reset();
        PointCorner* corner = buffers->AddCorner(points[0]);
        EXPECT_EQ(points[0].m_corners, corner);
        EXPECT_EQ(buffers->GetNumCorners(), 1u);
        EXPECT_NE(buffers->AllocateVertexInstance(), nullptr);
        buffers->ResetAndTrim();
        buffers->Release();
    }
}

// A pool's blocks of huge pages are filled with records to their end: the
// rounding up to whole huge pages is resident as soon as a block is made,
// and a pool of millions of corners made of blocks of 16 MiB left an eighth
// of its memory unused. A block of 2 MiB or more counts the whole huge
// pages it takes, and just before each new block is made, every block
// before it holds less than one page of records unused.
template <typename T>
void ExpectPoolBlocksFilledToTheirEnd(const char* name)
{
    SCOPED_TRACE(name);
    ObjectLoadTemporaryBuffers::Pool<T> pool;
    const size_t pageBytes = sizeof(T) * ObjectLoadTemporaryBuffers::kPageSize;
    size_t bytes = 0;
    size_t blocks = 0;
    int largest = 0;
    while (largest < 3) {
        const size_t pages = pool.GetNumPages();
        pool.Allocate();
        if (pool.GetBlockBytes() == bytes) continue;
        ASSERT_LT(bytes - pages * pageBytes, std::max<size_t>(blocks, 1) * pageBytes)
            << blocks << " blocks, then one of " << pool.GetBlockBytes() - bytes << " bytes";
        const size_t added = pool.GetBlockBytes() - bytes;
        if (added >= ObjectLoadTemporaryBuffers::kHugePageBytes) {
            ASSERT_EQ(added, ObjectLoadTemporaryBuffers::BlockBytesFor(added)) << "block " << blocks;
        }
        if (added >= ObjectLoadTemporaryBuffers::kMaxBlockBytes) ++largest;
        bytes = pool.GetBlockBytes();
        ++blocks;
    }
}

TEST(ObjectLoadTemporaryBuffersTest, PoolsFillTheirBlocksOfHugePagesToTheEnd)
{
    ExpectPoolBlocksFilledToTheirEnd<PointCorner>("corners");
    ExpectPoolBlocksFilledToTheirEnd<VertexInstance>("vertex instances");
}

TEST(ObjectLoadTemporaryBuffersTest, TriangleTangents)
{
    ObjectLoadTemporaryBuffers* buffers = ObjectLoadTemporaryBuffers::Acquire();
    LoadPoint points[3];
    const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    buffers->BeginPolygonCorners();
    for (int i = 0; i < 3; ++i) {
        points[i].Reset(float(i == 1) * 2.0f, float(i == 2) * 3.0f, 0.0f);
        buffers->AddCorner(points[i]);
        buffers->GetCornerValues(points[i]).m_uv[0][0] = uv[i][0];
        buffers->GetCornerValues(points[i]).m_uv[0][1] = uv[i][1];
    }
    ComputeTriangleTangents(&points[0], &points[1], &points[2]);
    // u runs along x (2 units per 1), v along y (3 units per 1).
    EXPECT_FLOAT_EQ(points[2].m_corners->m_tangent[0], 2.0f);
    EXPECT_FLOAT_EQ(points[2].m_corners->m_tangent[1], 0.0f);
    EXPECT_FLOAT_EQ(points[1].m_corners->m_bitangent[1], 3.0f);

    // All three s equal: d = 0 and the factor is 1.
    for (LoadPoint& point : points) buffers->GetCornerValues(point).m_uv[0][0] = 0.5f;
    ComputeTriangleTangents(&points[0], &points[1], &points[2]);
    EXPECT_FLOAT_EQ(points[0].m_corners->m_tangent[0], 2.0f); // (P1 - P0)(t2 - t0) - (P2 - P0)(t1 - t0)
    EXPECT_FLOAT_EQ(points[0].m_corners->m_bitangent[1], 0.0f);

    // Two equal points: nothing is written.
    points[0].m_corners->m_tangent[0] = 42.0f;
    ComputeTriangleTangents(&points[0], &points[0], &points[2]);
    EXPECT_FLOAT_EQ(points[0].m_corners->m_tangent[0], 42.0f);
    buffers->Release();
}

// A polygon's corner values are those of each point's most recent corner
// (the later of two on one point), kept while the polygon's corners grow
// past any room held, and gone with the next polygon.
TEST(ObjectLoadTemporaryBuffersTest, CornerValuesOfThePolygonsCorners)
{
    ObjectLoadTemporaryBuffers* buffers = ObjectLoadTemporaryBuffers::Acquire();
    buffers->Reset();
    std::vector<LoadPoint> points(3);
    for (LoadPoint& point : points) point.Reset(0, 0, 0);
    buffers->BeginPolygonCorners();
    // Corners 0..999 on points 0, 1, 2, 0, 1, 2, ...: each value its corner's number.
    for (int k = 0; k < 1000; ++k) {
        LoadPoint& point = points[size_t(k % 3)];
        buffers->AddCorner(point);
        buffers->GetCornerValues(point).m_colour[0] = float(k);
    }
    EXPECT_EQ(buffers->GetCornerValues(points[0]).m_colour[0], 999.0f);
    EXPECT_EQ(buffers->GetCornerValues(points[1]).m_colour[0], 997.0f);
    EXPECT_EQ(buffers->GetCornerValues(points[2]).m_colour[0], 998.0f);

    // The next polygon: a point with a corner of its own starts at zero,
    // one whose corner was the last polygon's reads zero.
    buffers->BeginPolygonCorners();
    buffers->AddCorner(points[1]);
    EXPECT_EQ(buffers->GetCornerValues(points[1]).m_colour[0], 0.0f);
    EXPECT_EQ(buffers->GetCornerValues(points[0]).m_colour[0], 0.0f);
    buffers->Release();
}

TEST(ObjectModelTest, LayersMaterialsAndTextureFiles)
{
    TessTest::LogCapture log(true);
    RecordingHandler* handler = new RecordingHandler();
    Object* object = handler->CreateObject();
    for (int32_t id : {3, 5, 3}) {
        ObjectLayer* layer = handler->CreateObjectLayer(object);
        layer->m_layerId = id;
        object->AddLayer(layer);
    }
    int32_t position = -1;
    EXPECT_EQ(object->GetLayerById(3, &position), object->m_layers[0].get());
    EXPECT_EQ(position, 0);
    EXPECT_EQ(object->GetLayerById(5, &position), object->m_layers[1].get());
    EXPECT_EQ(object->GetLayerById(4), nullptr);

    // Bounds of a layer without meshes keep their start values.
    ObjectLayer& layer = *object->m_layers[0];
    layer.ComputeBounds();
    EXPECT_EQ(layer.m_boundsMin[0], 100000.0f);
    EXPECT_EQ(layer.m_boundsMax[2], -100000.0f);

    SubMaterial* a = handler->CreateSubMaterial();
    SubMaterial* b = handler->CreateSubMaterial();
    a->SetDefault(handler);
    b->SetDefault(handler);
    a->m_loadedState.m_alphaMode = 2;
    a->m_loadedState.m_lit = 0;
    b->m_loadedState.m_alphaMode = 1;
    for (SubMaterial* sub : {a, b}) {
        TestTexture* shared = new TestTexture("maps\\shared.png");
        sub->m_currentState.m_textures[MaterialShadingState::kSpecularMap].m_texture = shared;
    }
    a->m_currentState.m_textures[MaterialShadingState::kDiffuseTexture].m_texture = new TestTexture("maps\\a.png");

    Material* material = handler->CreateMaterial();
    EXPECT_EQ(material->AddSubMaterial(nullptr), 0);
    EXPECT_EQ(log.Records().back().condition, "mat");
    material->AddSubMaterial(a);
    material->AddSubMaterial(b);
    EXPECT_EQ(material->m_alphaMode, 2); // from the first only
    EXPECT_EQ(material->m_lit, 0);
    object->AddMaterial(material);
    EXPECT_EQ(object->m_subMaterials.size(), 2u);
    EXPECT_EQ(a->GetRefCount(), 3);

    layer.AddSubMaterial(a);
    layer.AddSubMaterial(a);
    EXPECT_EQ(layer.m_subMaterials.size(), 1u);
    EXPECT_EQ(a->GetRefCount(), 4);

    a->m_sourceSurface = &position;
    EXPECT_EQ(object->FindMaterialBySurface(&position), material);
    EXPECT_EQ(object->FindMaterialBySurface(&a), nullptr);

    std::vector<std::string> files;
    object->GetTextureFiles(files);
    EXPECT_EQ(files, (std::vector<std::string>{"maps\\a.png", "maps\\shared.png"}));

    material->Release();
    a->Release();
    b->Release();
    object->Release(); // releases the layers, materials and sub-materials
    handler->Release();
}

TEST(ObjectModelTest, PointLevelAnimationFrames)
{
    PointLevelAnimation animation;
    int32_t a = -1, b = -1;
    float factor = -1.0f;
    EXPECT_FALSE(animation.FindFrames(0.5f, a, b, factor));
    animation.m_frameTimes = {0.0f, 1.0f, 3.0f};
    animation.m_numFrames = 3;
    struct Case {
        float time;
        int32_t a, b;
        float factor;
    };
    for (const Case& c : {Case{-1.0f, 0, 0, 0.0f}, Case{0.0f, 0, 0, 0.0f}, Case{0.5f, 0, 1, 0.5f}, Case{2.0f, 1, 2, 0.5f},
                          Case{3.0f, 1, 2, 1.0f}, Case{9.0f, 2, 2, 0.0f}}) {
        ASSERT_TRUE(animation.FindFrames(c.time, a, b, factor));
        EXPECT_EQ(a, c.a) << c.time;
        EXPECT_EQ(b, c.b) << c.time;
        EXPECT_FLOAT_EQ(factor, c.factor) << c.time;
    }
}

} // namespace
