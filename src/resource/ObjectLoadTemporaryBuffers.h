#pragma once
// The process-wide scratch store of object loads: the many small records of
// a load come from pages of 1024, reused from layer to layer and from load to
// load while the store lives. Builders acquire it at their start and release
// it at their end; loads must not run concurrently.

#include "core/system/RefCounter.h"
#include "resource/ObjectLoaderElements.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::TessarineResource {

class ObjectLoadTemporaryBuffers : public Core::RefCounter {
public:
    static constexpr uint32_t kPageSize = 1024;

    // Records handed out from pages; a record keeps its old contents when its
    // page is reused, so takers zero what they take.
    template <typename T>
    class Pool {
    public:
        T* Allocate()
        {
            // Default-initialised: the takers fill what they take.
            if (m_used >= m_pages.size() * kPageSize) m_pages.push_back(std::unique_ptr<T[]>(new T[kPageSize]));
            const uint32_t i = m_used++;
            return &m_pages[i / kPageSize][i % kPageSize];
        }
        T* Get(uint32_t index) { return &m_pages[index / kPageSize][index % kPageSize]; }
        // The global index of a record, -1 when no page holds it.
        int32_t IndexOf(const T* record) const;
        uint32_t GetUsed() const { return m_used; }
        uint32_t GetNumPages() const { return uint32_t(m_pages.size()); }
        void Reset() { m_used = 0; }

    private:
        std::vector<std::unique_ptr<T[]>> m_pages;
        uint32_t m_used = 0;
    };

    ObjectLoadTemporaryBuffers();
    ~ObjectLoadTemporaryBuffers() override;

    // The current instance with one more reference, or a new one.
    static ObjectLoadTemporaryBuffers* Acquire();
    static ObjectLoadTemporaryBuffers* GetInstance() { return m_instance; }

    // Empties every pool and the point queue; the pages stay allocated.
    void Reset();

    VertexMapNode* AllocateNode() { return m_nodes.Allocate(); }
    WeightList* AllocateWeightList();
    PointCorner* AllocateCorner() { return m_corners.Allocate(); }
    VertexInstance* AllocateVertexInstance() { return m_vertexInstanceBuffer.Allocate(); }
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
    Pool<VertexInstance> m_vertexInstanceBuffer;
    Pool<PointNeighbour> m_neighbours;
    Pool<WeightList> m_weightLists;
    std::vector<LoadPoint*> m_pointQueue;
};

template <typename T>
int32_t ObjectLoadTemporaryBuffers::Pool<T>::IndexOf(const T* record) const
{
    for (size_t page = m_pages.size(); page-- > 0;) {
        const T* first = m_pages[page].get();
        if (record >= first && record < first + kPageSize)
            return int32_t(page * kPageSize + uint32_t(record - first));
    }
    return -1;
}

// The triangle tangent step shared by every polygon converter: writes the
// tangent and bitangent of the triangle into the most recent corner of each
// of its three points.
void ComputeTriangleTangents(LoadPoint* a, LoadPoint* b, LoadPoint* c);

} // namespace Tessarine::TessarineResource
