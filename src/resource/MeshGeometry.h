#pragma once
// One chunk of a render mesh: up to 26 typed vertex streams, an index buffer,
// the polygon layout of its corners and the bone palette of its vertices.
// The render pipeline's subclass builds the GPU side from the streams.

#include "platform/os/MemoryPages.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tessarine::Core {
class BaseIndexBuffer;
class BaseVertexBuffer;
class Stream;
} // namespace Tessarine::Core

namespace Tessarine::TessarineResource {

class BaseObjectLoaderHandler;

// Bytes per vertex of a stream type; 0 (with a log record) above 25.
uint32_t GetStreamElementSize(uint32_t type);

class MeshGeometry {
public:
    static constexpr uint32_t kNumStreamSlots = 32;
    static constexpr uint32_t kNumStreamTypes = 26;

    MeshGeometry() = default;
    virtual ~MeshGeometry();
    MeshGeometry(const MeshGeometry&) = delete;
    MeshGeometry& operator=(const MeshGeometry&) = delete;

    virtual void CreateGeometry() = 0;
    // False when a stream has no CPU copy to write.
    virtual bool Write(Core::Stream& stream) const;
    // False for a record that does not describe a valid geometry; what was
    // read stays.
    virtual bool Read(Core::Stream& stream, BaseObjectLoaderHandler* handler);

    // Takes a reference; a buffer already in the slot is released.
    void SetStream(Core::BaseVertexBuffer* buffer, uint32_t type);
    // Takes a reference; a buffer held before is released.
    void SetIndexBuffer(Core::BaseIndexBuffer* buffer);
    Core::BaseVertexBuffer* GetStream(uint32_t type) const
    {
        return type < kNumStreamSlots ? m_streams[type] : nullptr;
    }
    Core::BaseIndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
    uint32_t GetFirstVertex() const { return m_vertexBase; }

    Core::BaseVertexBuffer* m_streams[kNumStreamSlots] = {};
    Core::BaseIndexBuffer* m_indexBuffer = nullptr;
    uint32_t m_numTriangles = 0;
    uint32_t m_numPolygons = 0;
    uint32_t m_numVertices = 0;
    uint32_t m_numSourcePoints = 0;
    uint32_t m_numCorners = 0;
    uint32_t m_word = 0;
    uint32_t m_vertexBase = 0;
    uint32_t m_firstTriangle = 0;
    // The three arrays are sized without zeroing: whoever sizes one writes
    // every element.
    Platform::Os::UnzeroedVector<uint32_t> m_indices; // the build's layer-wide ids until streams exist
    Platform::Os::UnzeroedVector<int32_t> m_corners;  // one vertex id per corner
    Platform::Os::UnzeroedVector<int32_t> m_polygonSizes;
    std::vector<int32_t> m_bonePalette; // 0, then 1 + bone index per bone
    uint32_t m_lastWord = 0;
};

} // namespace Tessarine::TessarineResource
