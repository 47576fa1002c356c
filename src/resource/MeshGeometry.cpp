/*
 * Holds the vertex streams, index buffer and polygon layout of one mesh chunk and moves them to
 * and from a binary record. Streams sit in slots by type, and several slots may share one buffer,
 * so the record stores each distinct buffer once with a table from slot to buffer. Read checks
 * counts and sizes against each other before using them, hands the data to the handler to make
 * buffers, and calls CreateGeometry last. Each slot holds its own counted reference, which the
 * destructor gives back.
 */
#include "resource/MeshGeometry.h"

#include "core/renderer/BaseIndexBuffer.h"
#include "core/renderer/BaseVertexBuffer.h"
#include "core/system/LogMessage.h"
#include "platform/os/MemoryPages.h"
#include "resource/BaseObjectLoaderHandler.h"
#include "resource/LoadDiagnostics.h"
#include "resource/RecordIo.h"

#include <cstring>

namespace Tessarine::TessarineResource {

namespace {
const char* const kMeshGeometrySource = "MeshGeometry";

// Twelve 32-bit fields written as they lie in memory, so a change of order or size changes the
// file format.
struct GeometryHeader {
    uint32_t m_numTriangles;
    uint32_t m_numPolygons;
    uint32_t m_numCorners;
    uint32_t m_numVertices;
    uint32_t m_numSourcePoints;
    uint32_t m_numBonePaletteEntries;
    uint32_t m_numIndices;
    uint32_t m_bytesPerIndex;
    uint32_t m_vertexBase;
    uint32_t m_slotMask;
    uint32_t m_numSlots;
    uint32_t m_numBuffers;
};
static_assert(sizeof(GeometryHeader) == 48);

// Precedes the bytes of each distinct buffer.
struct BufferHeader {
    uint32_t m_byteSize;
    uint32_t m_elementSize;
    uint32_t m_streamType;
};
static_assert(sizeof(BufferHeader) == 12);

// Logs the failed condition and returns false, so a caller can refuse and return in one statement.
bool Refuse(const char* condition, const char* message)
{
    TESS_LOG(2, kMeshGeometrySource, condition) << message;
    return false;
}
} // namespace

// Types 0 to 25 each have a size here. Read depends on the 0 for unknown types to reject a buffer.
uint32_t GetStreamElementSize(uint32_t type)
{
    switch (type) {
    case 0: case 8: case 13: case 16: case 17: case 23:
        return 12;
    case 3: case 4: case 11:
        return 8;
    case 12: case 14: case 15: case 18: case 19: case 20: case 21:
        return 16;
    case 1: case 2: case 5: case 6: case 7: case 9: case 10: case 22: case 24: case 25:
        return 4;
    default:
        TESS_LOG(2, kMeshGeometrySource, "0") << "unknown stream";
        return 0;
    }
}

MeshGeometry::~MeshGeometry()
{
    for (Core::BaseVertexBuffer*& stream : m_streams)
        if (stream) {
            stream->Release();
            stream = nullptr;
        }
    if (m_indexBuffer) m_indexBuffer->Release();
    // As the layer's stores (ObjectLayer).
    constexpr auto kWithBatch = Platform::Os::PageReturn::WithBatch;
    Platform::Os::FreeWithPages(m_indices, kWithBatch);
    Platform::Os::FreeWithPages(m_corners, kWithBatch);
    Platform::Os::FreeWithPages(m_polygonSizes, kWithBatch);
}

void MeshGeometry::SetStream(Core::BaseVertexBuffer* buffer, uint32_t type)
{
    // There are 32 slots but only the first 26 are typed streams; Write and Read handle just
    // those.
    if (type >= kNumStreamSlots) return;
    // The new reference is taken before the old one is dropped, so setting the buffer a slot
    // already holds cannot free it in between.
    if (buffer) buffer->AddRef();
    if (m_streams[type]) m_streams[type]->Release();
    m_streams[type] = buffer;
}

void MeshGeometry::SetIndexBuffer(Core::BaseIndexBuffer* buffer)
{
    if (buffer) buffer->AddRef();
    if (m_indexBuffer) m_indexBuffer->Release();
    m_indexBuffer = buffer;
}

bool MeshGeometry::Write(Core::Stream& stream) const
{
    Core::BaseVertexBuffer* buffers[kNumStreamTypes] = {};
    int32_t slotIndices[kNumStreamTypes];
    uint32_t numBuffers = 0;
    uint32_t slotMask = 0;
    // Numbers the distinct buffers in slot order. With buffer A in slots 0 and 8 and B in slot 3,
    // A becomes 0 and B becomes 1, the table holds 0, 1 and 0 at those slots and -1 elsewhere, and
    // the mask is 1 + 8 + 256 = 265.
    for (uint32_t k = 0; k < kNumStreamTypes; ++k) {
        slotIndices[k] = -1;
        if (!m_streams[k]) continue;
        slotMask |= 1u << k;
        uint32_t i = 0;
        while (i < numBuffers && buffers[i] != m_streams[k]) ++i;
        if (i == numBuffers) buffers[numBuffers++] = m_streams[k];
        slotIndices[k] = int32_t(i);
    }
    // Checked before anything is written, so a refusal leaves the stream untouched. An empty
    // buffer may lack data.
    for (uint32_t i = 0; i < numBuffers; ++i)
        if (!buffers[i]->GetData() && buffers[i]->GetSize() != 0)
            return Refuse("vbData", "vertex stream without data cannot be written");

    const uint32_t numIndices = m_numTriangles * 3;
    uint32_t bytesPerIndex = 0;
    if (m_indexBuffer && numIndices) {
        // The index width is not stored on the geometry but worked out from the buffer: 12
        // triangles give 36 indices, so 72 bytes mean 2 each and 144 mean 4. Any other result is
        // refused.
        bytesPerIndex = m_indexBuffer->GetSize() / numIndices;
        if ((bytesPerIndex != 2 && bytesPerIndex != 4) || !m_indexBuffer->GetData())
            return Refuse("ibData", "index buffer without data cannot be written");
    }

    GeometryHeader header = {m_numTriangles, m_numPolygons, m_numCorners, m_numVertices, m_numSourcePoints,
                             uint32_t(m_bonePalette.size()), numIndices, bytesPerIndex, m_vertexBase, slotMask,
                             kNumStreamTypes, numBuffers};
    RecordWriter out(stream);
    out.Write(&header, sizeof(header));
    out.Write(slotIndices, sizeof(slotIndices));
    out.Write(m_bonePalette.data(), m_bonePalette.size() * 4);
    // The counts are the stored truth: arrays shorter than them are padded.
    for (uint32_t i = 0; i < m_numCorners; ++i) out.WriteInt(i < m_corners.size() ? m_corners[i] : 0);
    for (uint32_t i = 0; i < m_numPolygons; ++i) out.WriteInt(i < m_polygonSizes.size() ? m_polygonSizes[i] : 0);
    for (uint32_t i = 0; i < numBuffers; ++i) {
        // A shared buffer is described by the lowest slot that holds it. The search always ends,
        // because every buffer in the list came from a slot.
        uint32_t type = 0;
        while (m_streams[type] != buffers[i]) ++type;
        const BufferHeader bufferHeader = {buffers[i]->GetSize(), GetStreamElementSize(type), type};
        out.Write(&bufferHeader, sizeof(bufferHeader));
        out.Write(buffers[i]->GetData(), bufferHeader.m_byteSize);
    }
    if (bytesPerIndex) out.Write(m_indexBuffer->GetData(), uint64_t(numIndices) * bytesPerIndex);
    return out.IsGood();
}

// The slot mask in the header is not used here; the slot table alone decides which slots get
// filled.
bool MeshGeometry::Read(Core::Stream& stream, BaseObjectLoaderHandler* handler)
{
    RecordReader in(stream);
    GeometryHeader header;
    if (!in.Read(&header, sizeof(header))) return Refuse("header", "truncated mesh geometry");
    if (header.m_numSlots > kNumStreamTypes) return Refuse("numSlots <= 26", "too many stream slots");
    if (header.m_bytesPerIndex != 0 && header.m_bytesPerIndex != 2 && header.m_bytesPerIndex != 4)
        return Refuse("bytesPerIndex == 2 || bytesPerIndex == 4", "bad index size");
    // The product is taken in 64 bits. In 32 bits, 1431655766 triangles would wrap round to 2
    // indices and pass.
    if (header.m_numIndices != header.m_numTriangles * 3ull)
        return Refuse("numIndices == numTriangles * 3", "bad index count");
    m_numTriangles = header.m_numTriangles;
    m_numPolygons = header.m_numPolygons;
    m_numVertices = header.m_numVertices;
    m_numSourcePoints = header.m_numSourcePoints;
    m_numCorners = header.m_numCorners;
    m_vertexBase = header.m_vertexBase;

    int32_t slotIndices[kNumStreamTypes];
    if (!in.Read(slotIndices, uint64_t(header.m_numSlots) * 4)) return Refuse("slots", "truncated mesh geometry");
    // -1 marks an empty slot; any other value must name a buffer of this record, since it later
    // indexes the local array.
    for (uint32_t k = 0; k < header.m_numSlots; ++k)
        if (slotIndices[k] < -1 || (slotIndices[k] >= 0 && uint32_t(slotIndices[k]) >= header.m_numBuffers))
            return Refuse("bufferIndex < numBuffers", "stream buffer index out of range");

    // Summed in 64 bits so that three large counts cannot wrap to a small total, and tested before
    // the arrays are sized from them.
    const uint64_t numInts = uint64_t(header.m_numBonePaletteEntries) + header.m_numCorners + header.m_numPolygons;
    if (!in.CanHold(numInts, 4)) return Refuse("arrays", "truncated mesh geometry");
    m_bonePalette.resize(header.m_numBonePaletteEntries);
    m_corners.assign(header.m_numCorners, 0);
    m_polygonSizes.assign(header.m_numPolygons, 0);
    if (!in.Read(m_bonePalette.data(), m_bonePalette.size() * 4) || !in.Read(m_corners.data(), m_corners.size() * 4) ||
        !in.Read(m_polygonSizes.data(), m_polygonSizes.size() * 4))
        return Refuse("arrays", "truncated mesh geometry");

    // The local array has one place per stream type, so this must come before the loop that fills
    // it.
    if (header.m_numBuffers > kNumStreamTypes) return Refuse("numBuffers <= 26", "too many stream buffers");
    Core::BaseVertexBuffer* buffers[kNumStreamTypes] = {};
    bool good = true;
    for (uint32_t i = 0; i < header.m_numBuffers && good; ++i) {
        BufferHeader bufferHeader;
        if (!in.Read(&bufferHeader, sizeof(bufferHeader)) || !in.CanHold(bufferHeader.m_byteSize, 1)) {
            good = Refuse("vbHeader", "truncated mesh geometry");
            break;
        }
        const uint32_t elementSize = GetStreamElementSize(bufferHeader.m_streamType);
        // The stored element size is only compared; the size that follows from the type is used
        // from here on.
        Check(bufferHeader.m_elementSize == elementSize, kMeshGeometrySource, "vbHeader.m_elementSize == requiredElementSize");
        // Every stream covers all vertices: type 0 with 100 vertices must be exactly 12 * 100 =
        // 1200 bytes.
        if (elementSize == 0 || uint64_t(elementSize) * header.m_numVertices != bufferHeader.m_byteSize) {
            good = Refuse("vertexCount * elementSize == byteSize", "vertex stream size does not match");
            break;
        }
        std::unique_ptr<uint8_t[]> data(new uint8_t[bufferHeader.m_byteSize ? bufferHeader.m_byteSize : 1]);
        if (!in.Read(data.get(), bufferHeader.m_byteSize)) {
            good = Refuse("vbData", "truncated mesh geometry");
            break;
        }
        // Without a handler the buffer stays null, and the slots that refer to it are set to null.
        buffers[i] = handler ? handler->CreateVertexBuffer(std::move(data), header.m_numVertices, elementSize) : nullptr;
        Check(buffers[i] != nullptr, kMeshGeometrySource, "vb");
    }
    // Slots are filled only once every buffer has been read, so a bad buffer leaves the existing
    // streams unchanged.
    if (good)
        for (uint32_t k = 0; k < header.m_numSlots; ++k)
            if (slotIndices[k] >= 0) SetStream(buffers[slotIndices[k]], k);
    // Drops the loader's own reference, leaving one per slot that uses the buffer. It runs on
    // failure as well, so buffers made before the bad one are not leaked.
    for (Core::BaseVertexBuffer* buffer : buffers)
        if (buffer) buffer->Release();
    if (!good) return false;

    if (header.m_bytesPerIndex) {
        const uint32_t count = header.m_numIndices;
        if (!in.CanHold(count, header.m_bytesPerIndex)) return Refuse("indices", "truncated mesh geometry");
        // Indices are always kept as 32-bit values in memory, so the block takes 4 bytes each even
        // when the file holds 2.
        std::unique_ptr<uint8_t[]> block(new uint8_t[count ? size_t(count) * 4 : 4]);
        uint32_t* const indices = reinterpret_cast<uint32_t*>(block.get());
        if (header.m_bytesPerIndex == 4) {
            if (!in.Read(indices, uint64_t(count) * 4)) return Refuse("indices", "truncated mesh geometry");
        } else {
            std::unique_ptr<uint16_t[]> narrow(new uint16_t[count ? count : 1]);
            if (!in.Read(narrow.get(), uint64_t(count) * 2)) return Refuse("indices", "truncated mesh geometry");
            for (uint32_t i = 0; i < count; ++i) indices[i] = narrow[i];
        }
        // Each index must name an existing vertex, and this is settled before the handler gets the
        // block.
        for (uint32_t i = 0; i < count; ++i)
            if (indices[i] >= header.m_numVertices) return Refuse("index < vertexCount", "index out of range");
        Core::BaseIndexBuffer* indexBuffer = handler ? handler->CreateIndexBuffer(std::move(block), count) : nullptr;
        SetIndexBuffer(indexBuffer);
        // SetIndexBuffer took its own reference, so the one from creation is given back.
        if (indexBuffer) indexBuffer->Release();
    }
    // Runs after streams and indices are in place, because the subclass builds from them.
    CreateGeometry();
    return true;
}

} // namespace Tessarine::TessarineResource
