#include "resource/ObjectLoadTemporaryBuffers.h"

#include "core/system/LogMessage.h"
#include "platform/os/MemoryPages.h"
#include "platform/os/QuitRequest.h"
#include "platform/os/RunParts.h"
#include "resource/ObjectLoadHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Tessarine::TessarineResource {

namespace {
const char* const kSource = "ObjectLoaderAllocator";
}

ObjectLoadTemporaryBuffers* ObjectLoadTemporaryBuffers::m_instance = nullptr;

// Three corners a triangle and one point a few triangles: a byte more of
// either is megabytes more of a large load.
static_assert(sizeof(PointCorner) == 44, "a corner record of 44 bytes");
static_assert(sizeof(LoadPoint) == 88, "a point record without holes");
static_assert(sizeof(WalkCorner) == 20 && sizeof(WalkFrame) == 24, "a walk's corner and frame without holes");

void* ObjectLoadTemporaryBuffers::AllocateBlock(size_t bytes, bool populate)
{
    if (bytes < kHugePageBytes) return ::operator new(bytes);
    // Touching fresh memory a page at a time is what a large load spends
    // much of its time on: a block is filled at once unless its writers
    // fault in their own parts.
    const size_t rounded = BlockBytesFor(bytes);
    void* memory = std::aligned_alloc(kHugePageBytes, rounded);
    if (!memory) throw std::bad_alloc();
    // Either way it takes the pages kept from what the load gave back
    // before it, where any are kept.
    if (populate) Platform::Os::PopulatePages(memory, rounded);
    else Platform::Os::TakeKeptPages(memory, rounded, Platform::Os::FreshBytes::Zeros);
    return memory;
}

void ObjectLoadTemporaryBuffers::FreeBlock(void* memory, size_t bytes)
{
    if (bytes < kHugePageBytes)
        ::operator delete(memory);
    else
        std::free(memory);
}

void ObjectLoadTemporaryBuffers::FreeSpareBlocks(std::vector<SpareBlock>& blocks)
{
    size_t bytes = 0;
    for (const SpareBlock& block : blocks) bytes += block.m_bytes;
    const size_t parts = std::min<size_t>({bytes / (size_t(16) << 20), blocks.size(), 4});
    if (parts > 1)
        Platform::Os::RunParts(parts, [&](size_t part) {
            for (size_t k = part; k < blocks.size(); k += parts)
                if (blocks[k].m_bytes >= kHugePageBytes)
                    Platform::Os::ReturnReadPages(blocks[k].m_memory, blocks[k].m_bytes, 0);
        });
    for (const SpareBlock& block : blocks) FreeBlock(block.m_memory, block.m_bytes);
    blocks.clear();
}

namespace {
// Blocks of a few megabytes come from the heap once the allocator has seen
// large arrays freed (a file's reader frees many), reusing what those left;
// freed, they stay resident and are too small for the large arrays made
// next. Their pages go back to the system here.
void ReturnFreedPoolPages()
{
    ::malloc_trim(0);
}
// Empties a pool holding more than kKeptPoolBytes and gives its blocks
// back; true when it did.
template <typename Pool>
bool FreeLargePool(Pool& pool)
{
    if (pool.GetBlockBytes() <= ObjectLoadTemporaryBuffers::kKeptPoolBytes) return false;
    pool.FreeBlocks();
    return true;
}
} // namespace

ObjectLoadTemporaryBuffers::ObjectLoadTemporaryBuffers()
{
    TESS_ASSERT(m_instance == 0, kSource);
    m_instance = this;
}

ObjectLoadTemporaryBuffers::~ObjectLoadTemporaryBuffers()
{
    TESS_ASSERT(m_instance == this, kSource);
    m_instance = nullptr;
}

ObjectLoadTemporaryBuffers* ObjectLoadTemporaryBuffers::Acquire()
{
    if (m_instance) {
        m_instance->AddRef();
        return m_instance;
    }
    return new ObjectLoadTemporaryBuffers();
}

void ObjectLoadTemporaryBuffers::Reset()
{
    m_nodes.Reset();
    m_corners.Reset();
    m_walkCorners.Reset();
    m_walkFrames.Reset();
    m_vertexInstanceBuffer.Reset();
    m_neighbours.Reset();
    m_weightLists.Reset();
    m_pointQueue.clear();
    BeginPolygonCorners();
}

void ObjectLoadTemporaryBuffers::ResetAndTrim()
{
    Reset();
    // Only pools of plain records: a weight list owns memory of its own,
    // which its page keeps for the list's next taker.
    bool freed = FreeLargePool(m_nodes) | FreeLargePool(m_corners) | FreeLargePool(m_walkCorners) |
                 FreeLargePool(m_walkFrames) | FreeLargePool(m_vertexInstanceBuffer) | FreeLargePool(m_neighbours);
    if (m_pointQueue.capacity() * sizeof(LoadPoint*) > kKeptPoolBytes) std::vector<LoadPoint*>().swap(m_pointQueue);
    if (m_cornerValues.capacity() * sizeof(CornerValues) > kKeptPoolBytes) std::vector<CornerValues>().swap(m_cornerValues);
    if (freed) ReturnFreedPoolPages();
}

void ObjectLoadTemporaryBuffers::ReleaseCorners(LoadPoint* points, size_t numPoints)
{
    for (size_t p = 0; p < numPoints; ++p) {
        points[p].m_corners = nullptr;
        points[p].m_cornerIndex = 0;
    }
    m_corners.Reset();
    m_walkCorners.Reset();
    m_walkFrames.Reset();
    BeginPolygonCorners();
    const bool freed = FreeLargePool(m_corners) | FreeLargePool(m_walkCorners) | FreeLargePool(m_walkFrames);
    if (freed) ReturnFreedPoolPages();
}

uint32_t ObjectLoadTemporaryBuffers::ReleaseCornersForInstances(LoadPoint* points, size_t numPoints, uint32_t count)
{
    if (GetCornerBlockBytes() <= kKeptPoolBytes) {
        ReleaseCorners(points, numPoints);
        return AllocateVertexInstances(count);
    }
    for (size_t p = 0; p < numPoints; ++p) {
        points[p].m_corners = nullptr;
        points[p].m_cornerIndex = 0;
    }
    std::vector<SpareBlock> spare;
    auto take = [&spare](auto& pool) {
        const std::vector<SpareBlock> blocks = pool.TakeBlocks();
        spare.insert(spare.end(), blocks.begin(), blocks.end());
    };
    take(m_walkCorners);
    take(m_walkFrames);
    take(m_corners);
    BeginPolygonCorners();
    const uint32_t first = m_vertexInstanceBuffer.AllocateManyFrom(count, spare);
    ReturnFreedPoolPages();
    return first;
}

WeightList* ObjectLoadTemporaryBuffers::AllocateWeightList()
{
    WeightList* list = m_weightLists.Allocate();
    *list = WeightList();
    return list;
}

PointCorner* ObjectLoadTemporaryBuffers::AddCorner(LoadPoint& point)
{
    PointCorner* corner = m_corners.Allocate();
    std::memset(static_cast<void*>(corner), 0, sizeof(*corner));
    corner->m_smoothingGroup = 1;
    corner->m_next = point.m_corners ? point.m_cornerIndex : 0;
    point.m_corners = corner;
    point.m_cornerIndex = m_corners.GetUsed();
    const uint32_t index = point.m_cornerIndex - 1;
    if (size_t(index) != m_cornerValuesFirst + m_cornerValues.size()) {
        m_cornerValues.clear();
        m_cornerValuesFirst = index;
    }
    m_cornerValues.push_back(CornerValues{});
    return corner;
}

void ObjectLoadTemporaryBuffers::BeginPolygonCorners()
{
    m_cornerValues.clear();
    m_cornerValuesFirst = m_corners.GetUsed();
}

CornerValues& ObjectLoadTemporaryBuffers::GetCornerValues(const LoadPoint& point)
{
    const uint32_t index = point.m_cornerIndex - 1;
    if (point.m_cornerIndex != 0 && index >= m_cornerValuesFirst && index - m_cornerValuesFirst < m_cornerValues.size())
        return m_cornerValues[index - m_cornerValuesFirst];
    m_spareCornerValues = {};
    return m_spareCornerValues;
}

VertexInstance* ObjectLoadTemporaryBuffers::GetVertexInstance(uint32_t index)
{
    if (index >= m_vertexInstanceBuffer.GetUsed()) {
        TESS_LOG(2, kSource, "idx < m_vertexInstanceBuffer.GetNumItems()");
        return nullptr;
    }
    return m_vertexInstanceBuffer.Get(index);
}

void ComputeTriangleTangents(LoadPoint* a, LoadPoint* b, LoadPoint* c)
{
    if (a == b || b == c || a == c) return;
    PointCorner* ca = a->m_corners;
    PointCorner* cb = b->m_corners;
    PointCorner* cc = c->m_corners;
    if (!ca || !cb || !cc) return;
    ObjectLoadTemporaryBuffers* scratch = ObjectLoadTemporaryBuffers::GetInstance();
    if (!scratch) return;
    const float* uvA = scratch->GetCornerValues(*a).m_uv[0];
    const float* uvB = scratch->GetCornerValues(*b).m_uv[0];
    const float* uvC = scratch->GetCornerValues(*c).m_uv[0];
    ComputeTriangleTangents(a->m_position, b->m_position, c->m_position, uvA, uvB, uvC, ca, cb, cc);
}

void ComputeTriangleTangents(const float* positionA, const float* positionB, const float* positionC, const float* uvA,
                             const float* uvB, const float* uvC, PointCorner* ca, PointCorner* cb, PointCorner* cc)
{
    float tangent[3], bitangent[3];
    TriangleTangents(positionA, positionB, positionC, uvA, uvB, uvC, tangent, bitangent);
    for (PointCorner* corner : {ca, cb, cc})
        for (int k = 0; k < 3; ++k) {
            corner->m_tangent[k] = tangent[k];
            corner->m_bitangent[k] = bitangent[k];
        }
}

} // namespace Tessarine::TessarineResource
