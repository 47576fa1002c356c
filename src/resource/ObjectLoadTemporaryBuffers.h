#pragma once
// The process-wide scratch store of object loads: the many small records of
// a load come from pages of 1024, reused from layer to layer and from load to
// load while the store lives. Builders acquire it at their start and release
// it at their end; loads must not run concurrently.

#include "core/system/RefCounter.h"
#include "platform/os/MemoryPages.h"
#include "resource/ObjectLoaderElements.h"

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Tessarine::TessarineResource {

class ObjectLoadTemporaryBuffers : public Core::RefCounter {
public:
    static constexpr uint32_t kPageSize = 1024;
    static constexpr size_t kMaxBlockBytes = size_t(16) << 20;
    static constexpr size_t kHugePageBytes = Platform::Os::kHugePageBytes;

    // Memory for pool pages: blocks of 2 MiB and more are aligned to 2 MiB
    // and filled at once unless `populate` is false (their first writers
    // fault them in).
    static void* AllocateBlock(size_t bytes, bool populate = true);
    // The bytes AllocateBlock takes for a block of at least `bytes`: blocks
    // of 2 MiB and more are whole 2 MiB units, which a pool fills with
    // records to their end rather than leaving the rounding unused (but
    // resident).
    static constexpr size_t BlockBytesFor(size_t bytes)
    {
        return bytes < kHugePageBytes ? bytes : (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    }
    static void FreeBlock(void* memory, size_t bytes);
    // A block of AllocateBlock's, passed from one pool to another.
    struct SpareBlock {
        void* m_memory;
        size_t m_bytes;
    };
    // Frees the blocks and empties the list; their pages go back to the
    // system first, a part of the blocks on each of up to four threads, so
    // that the heap's trim after finds them returned already.
    static void FreeSpareBlocks(std::vector<SpareBlock>& blocks);
    // Records handed out from pages; a record keeps its old contents when its
    // page is reused, so takers zero what they take. Pages are carved from
    // blocks that grow with the pool (one page, two, four ... up to about
    // 16 MiB), so that a load of millions of records makes few allocations
    // and its large blocks are filled a few calls each.
    template <typename T>
    class Pool {
    public:
        Pool() = default;
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;
        ~Pool()
        {
            for (const Block& block : m_blocks) FreeBlock(block.m_memory, block.m_bytes);
        }

        T* Allocate()
        {
            if (m_used >= m_pages.size() * kPageSize) AddPage();
            const uint32_t i = m_used++;
            return &m_pages[i / kPageSize][i % kPageSize];
        }
        // Hands out `count` records at once, numbered from the returned
        // index on; their contents are left as they are. Without `populate`
        // new blocks are not filled ahead of their writers.
        uint32_t AllocateMany(uint32_t count, bool populate = true)
        {
            const uint32_t first = m_used;
            while (m_pages.size() * kPageSize < size_t(first) + count) AddPage(populate);
            m_used = first + count;
            return first;
        }
        // The same, the pages the pool lacks carved from the spare blocks
        // (another pool's, whose records are read; the last first, the
        // largest of a pool's) before any block is allocated; the spare
        // blocks left over are freed. The records keep
        // what the blocks held.
        uint32_t AllocateManyFrom(uint32_t count, std::vector<SpareBlock>& spare)
        {
            const uint32_t first = m_used;
            while (m_pages.size() * kPageSize < size_t(first) + count) {
                while (m_blockPagesLeft == 0 && !spare.empty()) {
                    const SpareBlock block = spare.back();
                    spare.pop_back();
                    if (block.m_bytes < kPageBytes) {
                        FreeBlock(block.m_memory, block.m_bytes);
                        continue;
                    }
                    m_blocks.push_back({block.m_memory, block.m_bytes});
                    m_blockNext = static_cast<T*>(block.m_memory);
                    m_blockPagesLeft = block.m_bytes / kPageBytes;
                }
                AddPage();
            }
            FreeSpareBlocks(spare);
            m_used = first + count;
            return first;
        }
        T* Get(uint32_t index) { return &m_pages[index / kPageSize][index % kPageSize]; }
        const T* Get(uint32_t index) const { return &m_pages[index / kPageSize][index % kPageSize]; }
        // The global index of a record, -1 when no page holds it.
        int32_t IndexOf(const T* record) const;
        uint32_t GetUsed() const { return m_used; }
        uint32_t GetNumPages() const { return uint32_t(m_pages.size()); }
        void Reset() { m_used = 0; }
        // The bytes of the pool's blocks.
        size_t GetBlockBytes() const
        {
            size_t bytes = 0;
            for (const Block& block : m_blocks) bytes += block.m_bytes;
            return bytes;
        }
        // Empties the pool and gives its blocks back.
        void FreeBlocks()
        {
            for (const Block& block : m_blocks) FreeBlock(block.m_memory, block.m_bytes);
            Forget();
        }
        // Empties the pool and hands its blocks over, their memory kept.
        std::vector<SpareBlock> TakeBlocks()
        {
            std::vector<SpareBlock> blocks;
            blocks.reserve(m_blocks.size());
            for (const Block& block : m_blocks) blocks.push_back({block.m_memory, block.m_bytes});
            Forget();
            return blocks;
        }

    private:
        static constexpr size_t kPageBytes = sizeof(T) * kPageSize;
        static constexpr size_t kMaxBlockPages = (kMaxBlockBytes + kPageBytes - 1) / kPageBytes;

        struct Block {
            void* m_memory;
            size_t m_bytes;
        };

        void Forget()
        {
            m_blocks.clear();
            m_pages.clear();
            m_blockNext = nullptr;
            m_blockPagesLeft = 0;
            m_used = 0;
        }

        void AddPage(bool populate = true)
        {
            if (m_blockPagesLeft == 0) {
                const size_t wanted = std::min<size_t>(size_t(1) << std::min<size_t>(m_blocks.size(), 20), kMaxBlockPages);
                // Every page the block's memory holds, up to the end of its
                // last 2 MiB unit.
                const size_t bytes = BlockBytesFor(wanted * kPageBytes);
                const size_t pages = bytes / kPageBytes;
                m_blocks.push_back({AllocateBlock(bytes, populate), bytes});
                m_blockNext = static_cast<T*>(m_blocks.back().m_memory);
                m_blockPagesLeft = pages;
            }
            m_pages.push_back(m_blockNext);
            m_blockNext += kPageSize;
            --m_blockPagesLeft;
        }

        std::vector<T*> m_pages;
        std::vector<Block> m_blocks;
        T* m_blockNext = nullptr;
        size_t m_blockPagesLeft = 0;
        uint32_t m_used = 0;
    };

    ObjectLoadTemporaryBuffers();
    ~ObjectLoadTemporaryBuffers() override;

    // The current instance with one more reference, or a new one.
    static ObjectLoadTemporaryBuffers* Acquire();
    static ObjectLoadTemporaryBuffers* GetInstance() { return m_instance; }

    // Empties every pool and the point queue; the pages stay allocated.
    void Reset();
    // Empties every pool and gives back the blocks of those holding more
    // than kKeptPoolBytes: a layer of millions of corners hands its records'
    // memory back once they are read, before its GPU data is made, instead
    // of holding it for the next load.
    static constexpr size_t kKeptPoolBytes = size_t(16) << 20;
    void ResetAndTrim();
    // Empties the corner pool, giving its blocks back when it holds more
    // than kKeptPoolBytes. A build whose corners are read (its instances
    // smoothed) drops them before its meshes are made; the points' corner
    // lists are cleared with it, so that none is left pointing into freed
    // pages.
    void ReleaseCorners(LoadPoint* points, size_t numPoints);
    // ReleaseCorners, then room for `count` vertex instances as
    // AllocateVertexInstances makes it (their first index answered), taken
    // from the corner pool's blocks rather than given back and taken fresh:
    // a walk that makes its instances once its corners are read then faults
    // in no new pages for them.
    uint32_t ReleaseCornersForInstances(LoadPoint* points, size_t numPoints, uint32_t count);
    // The corners handed out since the last reset (both kinds), and the
    // bytes of the corner pools' blocks (the walk's frames too).
    uint32_t GetNumCorners() const { return m_corners.GetUsed() + m_walkCorners.GetUsed(); }
    size_t GetCornerBlockBytes() const
    {
        return m_corners.GetBlockBytes() + m_walkCorners.GetBlockBytes() + m_walkFrames.GetBlockBytes();
    }

    VertexMapNode* AllocateNode() { return m_nodes.Allocate(); }
    WeightList* AllocateWeightList();
    // A zeroed corner of smoothing group 1 made the point's most recent one;
    // its values (GetCornerValues) start at zero.
    PointCorner* AddCorner(LoadPoint& point);
    // Begins a polygon's corners: the values of the corners added before go.
    // A converter calls it before each polygon's AddCorner calls, so that
    // the values held are those of one polygon, not of every corner.
    void BeginPolygonCorners();
    // The values of the point's most recent corner, added since the polygon
    // began; a point without such a corner gets a zeroed spare.
    CornerValues& GetCornerValues(const LoadPoint& point);
    // Room for `count` corners numbered from the returned index on, not yet
    // zeroed nor on any point's list; a builder that fills corners apart
    // writes them through GetCorner and links them itself. New blocks are
    // faulted in by those writes, not filled at once: a walk that writes
    // its corners while it gives back the pages of what it read then never
    // holds all of its corners beside all of its sources.
    uint32_t AllocateCorners(uint32_t count) { return m_corners.AllocateMany(count, false); }
    PointCorner* GetCorner(uint32_t index) { return m_corners.Get(index); }
    // The corner made for the same point before this one, null for its first.
    const PointCorner* GetNextCorner(const PointCorner& corner) const
    {
        return corner.m_next ? m_corners.Get(corner.m_next - 1) : nullptr;
    }
    // The same for a walk's own corners and its triangles' frames
    // (WalkCorner, WalkFrame), released with the corners.
    uint32_t AllocateWalkCorners(uint32_t count) { return m_walkCorners.AllocateMany(count, false); }
    WalkCorner* GetWalkCorner(uint32_t index) { return m_walkCorners.Get(index); }
    uint32_t AllocateWalkFrames(uint32_t count) { return m_walkFrames.AllocateMany(count, false); }
    WalkFrame* GetWalkFrame(uint32_t index) { return m_walkFrames.Get(index); }
    VertexInstance* AllocateVertexInstance() { return m_vertexInstanceBuffer.Allocate(); }
    // Room for `count` instances numbered from the returned index on, not
    // yet written, for a builder that fills them apart (GetVertexInstance).
    uint32_t AllocateVertexInstances(uint32_t count) { return m_vertexInstanceBuffer.AllocateMany(count); }
    PointNeighbour* AllocateNeighbour() { return m_neighbours.Allocate(); }

    // The vertex instance of a global index; null (with a log record) for an
    // index not handed out.
    VertexInstance* GetVertexInstance(uint32_t index);
    uint32_t GetNumVertexInstances() const { return m_vertexInstanceBuffer.GetUsed(); }
    int32_t GetPoolIndex(const VertexInstance* record) const { return m_vertexInstanceBuffer.IndexOf(record); }

    std::vector<LoadPoint*>& GetPointQueue() { return m_pointQueue; }

    const Pool<WeightList>& GetWeightLists() const { return m_weightLists; }

private:
    static ObjectLoadTemporaryBuffers* m_instance;

    Pool<VertexMapNode> m_nodes;
    Pool<PointCorner> m_corners;
    Pool<WalkCorner> m_walkCorners;
    Pool<WalkFrame> m_walkFrames;
    Pool<VertexInstance> m_vertexInstanceBuffer;
    Pool<PointNeighbour> m_neighbours;
    Pool<WeightList> m_weightLists;
    std::vector<LoadPoint*> m_pointQueue;
    // The values of the corners added since the polygon began, the first
    // of them the corner of pool index m_cornerValuesFirst.
    std::vector<CornerValues> m_cornerValues;
    uint32_t m_cornerValuesFirst = 0;
    CornerValues m_spareCornerValues{};
};

template <typename T>
int32_t ObjectLoadTemporaryBuffers::Pool<T>::IndexOf(const T* record) const
{
    for (size_t page = m_pages.size(); page-- > 0;) {
        const T* first = m_pages[page];
        if (record >= first && record < first + kPageSize)
            return int32_t(page * kPageSize + uint32_t(record - first));
    }
    return -1;
}

// The tangent and bitangent of a triangle from its corners' positions and
// first texture coordinates (not normalised).
inline void TriangleTangents(const float* positionA, const float* positionB, const float* positionC, const float* uvA,
                             const float* uvB, const float* uvC, float tangent[3], float bitangent[3])
{
    const float s0 = uvA[0], t0 = uvA[1];
    const float s1 = uvB[0], t1 = uvB[1];
    const float s2 = uvC[0], t2 = uvC[1];
    const float d = (t2 - t0) * (s1 - s0) - (t1 - t0) * (s2 - s0);
    const float r = std::fabs(d) > 1e-5f ? 1.0f / d : 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float e1 = positionB[k] - positionA[k];
        const float e2 = positionC[k] - positionA[k];
        tangent[k] = (e1 * (t2 - t0) - e2 * (t1 - t0)) * r;
        bitangent[k] = (e2 * (s1 - s0) - e1 * (s2 - s0)) * r;
    }
}

// The triangle tangent step shared by every polygon converter: writes the
// tangent and bitangent of the triangle into the most recent corner of each
// of its three points, from those corners' first texture coordinates.
void ComputeTriangleTangents(LoadPoint* a, LoadPoint* b, LoadPoint* c);
// The same step from the three corners' positions and first texture
// coordinates, into the three corners given.
void ComputeTriangleTangents(const float* positionA, const float* positionB, const float* positionC, const float* uvA,
                             const float* uvB, const float* uvC, PointCorner* ca, PointCorner* cb, PointCorner* cc);

} // namespace Tessarine::TessarineResource
