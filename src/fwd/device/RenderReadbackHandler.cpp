/*
 * Brings rendered frames back from the GPU through rings of kRingSize staging resources, as plain
 * pixels, block-compressed images or run-length packets. A copy call fills the slot given by its
 * running count modulo the ring size, and a later read call takes the oldest unread slot, so GPU
 * and CPU can work some frames apart. CopyFrame feeds WriteFrame and SaveFrame; CopyFrameToStaging
 * feeds WriteCompressedFrame; CopyFrameToBuffers feeds ReadCompressedFrame. The two compressed
 * paths share one pair of counters, and the reads that return data share the m_frame buffer.
 * Create must succeed before frames are copied.
 */
#include "fwd/device/RenderReadbackHandler.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/StructuredBuffer.h"
#include "d3d11/Texture.h"
#include "fwd/postfx/DXTCompressionPostProcess.h"
#include "fwd/postfx/ExportVideoPostProcessNode.h"
#include "fwd/render/ImageSaveWorkerThread.h"
#include "fwd/render/LineRLECompressor.h"
#include "fwd/render/RenderContext.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/gpu/image/TextureFile.h"
#include "platform/os/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <thread>

namespace Tessarine::Fwd {

namespace Gpu = Platform::Gpu;

namespace {

constexpr const char* kReadbackSource = "RenderReadbackHandler";

// Works for any step above zero, not just powers of two: 1918 with step 16 gives 1933 / 16 = 120,
// times 16 = 1920.
uint32_t RoundUp(uint32_t value, uint32_t step) { return (value + step - 1) / step * step; }

// Kinds without a case fall back to BC1, matching the default branch in CopyFrameToStaging. The
// two switches must agree, since the compressor writes into staging textures made with this
// format.
Gpu::Format CompressedFormat(int32_t kind)
{
    switch (kind) {
    case RenderReadbackHandler::kKindDXT5:
    case RenderReadbackHandler::kKindHapQ: return Gpu::FORMAT_BC3_UNORM;
    case RenderReadbackHandler::kKindBC4: return Gpu::FORMAT_BC4_UNORM;
    default: return Gpu::FORMAT_BC1_UNORM;
    }
}

// Compares the end of the name without regard to case. The dot is part of the extension, so
// "a.tiff" does not match ".tif" and both spellings have to be tested.
bool HasExtension(const std::string& name, const char* ext)
{
    const size_t n = std::strlen(ext);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

} // namespace

RenderReadbackHandler::RenderReadbackHandler() = default;

RenderReadbackHandler::~RenderReadbackHandler() { Release(); }

// Leaves one processor free and keeps the result between 1 and 4: 0 or 1 processors give 1 worker,
// 4 give 3, 16 give 4. Zero is a real input, as hardware_concurrency returns it when the count is
// unknown.
uint32_t RenderReadbackHandler::WorkerCountFor(uint32_t processors)
{
    return std::min(std::max(processors > 0 ? processors - 1 : 0u, 1u), 4u);
}

uint32_t RenderReadbackHandler::BuildRLEPacket(const uint8_t* data, uint32_t length, uint8_t* out, size_t capacity)
{
    // The sum is made in 64 bits so that a length near the 32-bit limit cannot wrap round and pass
    // the check. Nothing has been written to the output when 0 is returned.
    if (!out || (length && !data) || uint64_t(length) + 7 > capacity) return 0;
    // The 7 extra bytes are a four-byte size, two zero bytes and a closing zero byte. The size is
    // big-endian and counts the whole packet, itself included: 300 bytes of data give 307, stored
    // as 0, 0, 1, 51.
    const uint32_t total = length + 7;
    out[0] = uint8_t(total >> 24);
    out[1] = uint8_t(total >> 16);
    out[2] = uint8_t(total >> 8);
    out[3] = uint8_t(total);
    out[4] = out[5] = 0;
    if (length) std::memcpy(out + 6, data, length);
    out[6 + length] = 0;
    return total;
}

bool RenderReadbackHandler::Create(uint32_t width, uint32_t height, uint32_t kind)
{
    // Starts from an empty state, so a second Create first stops the workers and drops frames not
    // yet read.
    Release();
    m_kind = int32_t(kind);
    if (width == 0 || height == 0 || width > D3D11::RenderDevice::kMaxSize ||
        height > D3D11::RenderDevice::kMaxSize) {
        TESS_LOG(1, kReadbackSource, "") << "No capture of " << width << " x " << height << ".";
        return false;
    }
    m_width = width;
    m_height = height;
    bool made = true;
    for (auto& staging : m_staging) {
        staging = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        // CreateStaging stands before "&& made" so that it runs for each slot even after one has
        // failed; the other way round, the first failure would skip the rest.
        made = staging->CreateStaging(width, height, Gpu::FORMAT_R8G8B8A8_UNORM) && made;
    }
    // Eight bytes per pixel of the size rounded up to 16, for 1920 x 1080 that is 1920 x 1088 x 8
    // = 16711680 bytes. A plain frame needs four per pixel and block-compressed data at most one,
    // so both fit; a run-length packet is checked against this size when it is built.
    m_frame.assign(size_t(RoundUp(width, 16)) * RoundUp(height, 16) * 8, 0);
    for (auto& staging : m_compressedStaging) {
        staging = Core::Ref<D3D11::Texture>(new D3D11::Texture());
        made = staging->CreateStaging(RoundUp(width, 4), RoundUp(height, 4), CompressedFormat(m_kind)) && made;
    }
    if (!made) TESS_LOG(1, kReadbackSource, "") << "The capture's staging textures could not all be made.";
    return made;
}

void RenderReadbackHandler::StopWorkers()
{
    // All workers are told to stop before the first is joined, so they finish their frames side by
    // side instead of one after another.
    for (auto& worker : m_workers) worker->RequestStop();
    // Each worker writes the frame it holds before its thread ends.
    for (auto& worker : m_workers) worker->Join();
    m_workers.clear();
    m_workerIndex = 0;
}

void RenderReadbackHandler::Release()
{
    for (uint32_t i = 0; i < kRingSize; ++i) {
        m_staging[i].Reset();
        m_compressedStaging[i].Reset();
        m_rleData[i].Reset();
        m_rleSize[i].Reset();
    }
    m_frame.clear();
    m_frame.shrink_to_fit();
    m_rleCompressor.reset();
    m_dxtCompression.reset();
    StopWorkers();
    // Equal read and copy counts mean that no frame is pending, so the read calls return false
    // until something is copied again. The kind and the source node are left as they are.
    m_readCount = m_copyCount = m_compressCount = m_compressedReadCount = 0;
    m_plainFrameRead = m_compressedFrameRead = false;
    m_width = m_height = 0;
}

// The chosen node's own output wins; without a node, or when it has no target to give, the
// device's frame is captured.
D3D11::RenderTarget* RenderReadbackHandler::SourceTarget() const
{
    if (D3D11::RenderTarget* own = OwnOutputTarget(m_sourceNode)) return own;
    return D3D11::RenderDevice::GetFrameRenderTarget();
}

// Each cast relies on the IsKindOf test just before it. Nodes of other kinds give null, which
// sends SourceTarget to the device's frame.
D3D11::RenderTarget* RenderReadbackHandler::OwnOutputTarget(Core::BaseNode* node)
{
    if (!node) return nullptr;
    if (node->IsKindOf(RenderToTextureNode::kTypeId))
        return static_cast<RenderToTextureNode*>(node)->GetOutputTarget();
    if (node->IsKindOf(VideoProcessingBaseNode::kTypeId))
        return static_cast<VideoProcessingBaseNode*>(node)->GetKeptOutput();
    if (node->IsKindOf(ExportVideoPostProcessNode::kTypeId))
        return static_cast<ExportVideoPostProcessNode*>(node)->GetFrame();
    return nullptr;
}

bool RenderReadbackHandler::CopyFrame()
{
    D3D11::RenderTarget* source = SourceTarget();
    Gpu::Context* gpu = D3D11::RenderDevice::GetGpuContext();
    // Copy n and copy n + kRingSize share a slot, so a frame has to be read before the ring comes
    // round to it.
    D3D11::Texture* staging = m_staging[m_copyCount % kRingSize];
    if (!source || !source->GetTexture() || !gpu || !staging || !staging->GetTexture()) return false;
    Gpu::Box box;
    // The copied area is the overlap of source and capture: a larger source is cropped, and a 1280
    // x 720 source in a 1920 x 1080 capture fills just the top left part.
    box.right = std::min(source->GetWidth(), m_width);
    box.bottom = std::min(source->GetHeight(), m_height);
    box.back = 1;
    gpu->CopySubresourceRegion(staging->GetTexture(), 0, 0, 0, 0, source->GetTexture()->GetTexture(), 0, &box);
    // Counted only once the copy has been issued, so a failed call leaves no pending frame and the
    // next call uses the same slot.
    ++m_copyCount;
    return true;
}

bool RenderReadbackHandler::CopyFrameToStaging(bool dxt1Option)
{
    if (!m_dxtCompression) m_dxtCompression = std::make_unique<DXTCompressionPostProcess>();
    D3D11::RenderTarget* source = SourceTarget();
    D3D11::Texture* staging = m_compressedStaging[m_compressCount % kRingSize];
    ++m_compressCount;
    if (!source || !source->GetTexture() || !staging) return false;
    RenderContext context;
    D3D11::Texture* frame = source->GetTexture();
    switch (m_kind) {
    case kKindDXT5: return m_dxtCompression->CompressDXT5(staging, frame, &context);
    case kKindHapQ: return m_dxtCompression->CompressHapQ(staging, frame, &context);
    case kKindBC4: return m_dxtCompression->CompressBC4(staging, frame, &context);
    default: return m_dxtCompression->CompressDXT1(staging, frame, &context, dxt1Option);
    }
}

bool RenderReadbackHandler::CopyFrameToBuffers()
{
    D3D11::RenderTarget* source = SourceTarget();
    if (!source || !source->GetTexture() || m_width == 0) return false;
    const uint32_t slot = m_compressCount % kRingSize;
    const uint32_t width = source->GetWidth(), height = source->GetHeight();
    // Two 4-byte elements per pixel: a 1920 x 1080 source takes 4147200 elements, or 16588800
    // bytes. The buffers follow the source's size, not the capture's, and are made again when the
    // element count changes.
    if (!m_rleData[slot] || m_rleData[slot]->GetElementCount() != width * height * 2) {
        m_rleData[slot] = Core::Ref<D3D11::StructuredBuffer>(new D3D11::StructuredBuffer());
        m_rleSize[slot] = Core::Ref<D3D11::StructuredBuffer>(new D3D11::StructuredBuffer());
        if (!m_rleData[slot]->CreateStaging(width * height * 2, 4) || !m_rleSize[slot]->CreateStaging(4, 4)) {
            // Both are dropped when either fails, so a slot holds both buffers or neither.
            // ReadCompressedFrame depends on this: it tests the data buffer alone before it locks
            // the size buffer.
            m_rleData[slot].Reset();
            m_rleSize[slot].Reset();
            return false;
        }
    }
    if (!m_rleCompressor) m_rleCompressor = std::make_unique<LineRLECompressor>();
    RenderContext context;
    const bool result = m_rleCompressor->CompressLines(m_rleData[slot], m_rleSize[slot], source->GetTexture(), &context);
    ++m_compressCount;
    return result;
}

void RenderReadbackHandler::LogFrame(uint32_t read, uint32_t count) const
{
    TESS_LOG(0, "RenderDevice", "") << "Writing frame " << read << ", GPU Frame is" << count;
}

bool RenderReadbackHandler::WriteFrame(bool force, bool swapRedBlue)
{
    // An empty m_frame means that the handler has been released or was never created.
    if (m_readCount >= m_copyCount || m_frame.empty()) return false;
    D3D11::Texture* staging = m_staging[m_readCount % kRingSize];
    void* mapped = nullptr;
    uint32_t pitch = 0;
    // When the lock fails the read count stays put, so the same frame can be asked for again.
    if (!staging || !staging->LockRead(0, &mapped, &pitch, MustWait(m_readCount, m_copyCount, force))) return false;
    LogFrame(m_readCount, m_copyCount);
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    const bool swap = swapRedBlue && device && device->GetDeviceType() == 2;
    // Rows are packed without gaps in m_frame, while the mapped rows lie pitch bytes apart, and
    // the pitch may be larger than the row. Hence the copy row by row.
    const size_t rowBytes = size_t(m_width) * 4;
    for (uint32_t y = 0; y < m_height; ++y) {
        const uint8_t* from = static_cast<const uint8_t*>(mapped) + size_t(y) * pitch;
        uint8_t* to = m_frame.data() + y * rowBytes;
        std::memcpy(to, from, rowBytes);
        // Exchanges bytes 0 and 2 of each pixel; green and alpha stay in place.
        if (swap)
            for (size_t x = 0; x < rowBytes; x += 4) std::swap(to[x], to[x + 2]);
    }
    staging->Unlock(0);
    ++m_readCount;
    m_plainFrameRead = true;
    return true;
}

bool RenderReadbackHandler::WriteCompressedFrame(bool force)
{
    if (m_compressedReadCount >= m_compressCount || m_frame.empty()) return false;
    D3D11::Texture* staging = m_compressedStaging[m_compressedReadCount % kRingSize];
    void* mapped = nullptr;
    uint32_t pitch = 0;
    if (!staging ||
        !staging->LockRead(0, &mapped, &pitch, MustWait(m_compressedReadCount, m_compressCount, force)))
        return false;
    const uint32_t width = RoundUp(m_width, 4), blockRows = RoundUp(m_height, 4) / 4;
    // A block covers four pixels across and takes 16 bytes in BC3 or 8 in BC1 and BC4, which comes
    // to 4 or 2 bytes per pixel of width. At width 1920 a block row is 7680 or 3840 bytes, and
    // height 1080 has 270 such rows.
    const size_t rowBytes = size_t(width) * (CompressedFormat(m_kind) == Gpu::FORMAT_BC3_UNORM ? 4 : 2);
    for (uint32_t row = 0; row < blockRows; ++row)
        std::memcpy(m_frame.data() + row * rowBytes, static_cast<const uint8_t*>(mapped) + size_t(row) * pitch,
                    std::min<size_t>(rowBytes, pitch));
    staging->Unlock(0);
    LogFrame(m_compressedReadCount, m_compressCount);
    ++m_compressedReadCount;
    m_compressedFrameRead = true;
    return true;
}

bool RenderReadbackHandler::ReadCompressedFrame(uint32_t& packetSize, bool force)
{
    packetSize = 0;
    if (m_compressedReadCount >= m_compressCount || m_frame.empty()) return false;
    const uint32_t slot = m_compressedReadCount % kRingSize;
    D3D11::StructuredBuffer* data = m_rleData[slot];
    D3D11::StructuredBuffer* size = m_rleSize[slot];
    const void* bytes = data ? data->LockRead(MustWait(m_compressedReadCount, m_compressCount, force)) : nullptr;
    if (!bytes) return false;
    // Waits for the size whatever the force argument says: the data is already locked, and from
    // here on the frame counts as read.
    const void* sizeWords = size->LockRead(true);
    bool result = false;
    if (sizeWords) {
        uint32_t length = 0;
        std::memcpy(&length, sizeWords, 4);
        // The size comes from the GPU: never trust it beyond the buffers.
        const uint64_t available = uint64_t(data->GetElementCount()) * data->GetElementSize();
        if (length <= available)
            packetSize = BuildRLEPacket(static_cast<const uint8_t*>(bytes), length, m_frame.data(), m_frame.size());
        if (packetSize == 0)
            TESS_LOG(1, kReadbackSource, "") << "Run-length frame of " << length << " bytes dropped: it exceeds its buffer.";
        result = packetSize != 0;
        size->Unlock();
    }
    data->Unlock();
    // Moves on even when the frame was dropped, so one bad frame does not hold up those behind it.
    // A dropped frame leaves m_frame untouched, and the flag below therefore stays set if an
    // earlier read had filled it.
    ++m_compressedReadCount;
    m_compressedFrameRead = m_compressedFrameRead || result;
    return result;
}

bool RenderReadbackHandler::SaveWithTextureSaver(D3D11::Texture* staging, const std::string& fileName)
{
    // DDS is the choice for any name that ends in neither a TIFF nor a BMP extension.
    Gpu::ImageFileFormat format = Gpu::IFF_DDS;
    if (HasExtension(fileName, ".tif") || HasExtension(fileName, ".tiff")) format = Gpu::IFF_TIFF;
    else if (HasExtension(fileName, ".bmp")) format = Gpu::IFF_BMP;
    std::vector<uint8_t> file;
    if (Gpu::FAILED(Gpu::SaveTextureToMemory(D3D11::RenderDevice::GetGpuContext(), staging->GetTexture(), format,
                                             file)))
        return false;
    Core::FileStream out;
    if (!out.Create(fileName, true, false)) return false;
    const bool written = out.Write(file.data(), file.size()) == file.size();
    out.Close();
    // A partly written file is removed, after the stream has been closed.
    if (!written) Platform::DeleteFile(fileName);
    return written;
}

// Takes the oldest pending plain frame, from the same count as WriteFrame, so a frame goes to one
// or the other. False can mean that the frame is still pending, when the call returns early, or
// that it was used up without being saved.
bool RenderReadbackHandler::SaveFrame(const char* fileName, bool force, int32_t quality)
{
    if (!fileName || m_readCount >= m_copyCount) return false;
    D3D11::Texture* staging = m_staging[m_readCount % kRingSize];
    if (!staging) return false;
    if (!MustWait(m_readCount, m_copyCount, force)) {
        // A frame the GPU has not finished is saved by a later call.
        if (!staging->LockRead(0, nullptr, nullptr, false)) return false;
        staging->Unlock(0);
    }
    const std::string name = fileName;
    bool accepted = false;
    if (ImageSaveWorkerThread::HandlesExtension(name)) {
        // The workers are made with the first frame that needs them and take the quality of that
        // call; later calls reuse them until Release.
        if (m_workers.empty()) {
            const uint32_t count = WorkerCountFor(std::thread::hardware_concurrency());
            for (uint32_t i = 0; i < count; ++i) {
                m_workers.push_back(std::make_unique<ImageSaveWorkerThread>(m_width, m_height, quality));
                m_workers.back()->Start();
            }
            m_workerIndex = 0;
        }
        void* mapped = nullptr;
        uint32_t pitch = 0;
        if (staging->LockRead(0, &mapped, &pitch, true)) {
            // Frames are dealt out in turn. The index moves before it is used, so with three
            // workers the order is 1, 2, 0, 1.
            m_workerIndex = (m_workerIndex + 1) % uint32_t(m_workers.size());
            accepted = m_workers[m_workerIndex]->Submit(static_cast<const uint8_t*>(mapped), m_width, m_height, name,
                                                        pitch);
            staging->Unlock(0);
        } else {
            TESS_LOG(1, kReadbackSource, "") << "Frame " << m_readCount << " could not be read back; it is dropped.";
        }
    } else {
        accepted = SaveWithTextureSaver(staging, name);
        if (!accepted) TESS_LOG(1, kReadbackSource, "") << "Unable to save the frame as " << name;
    }
    LogFrame(m_readCount, m_copyCount);
    // Reached on success and on failure alike: a frame that could not be saved is not tried again.
    ++m_readCount;
    return accepted;
}

// Both getters return the same buffer, so it holds whatever was read last, plain or compressed.
// The pointer is good until Release or the next Create, and its contents until the next read.
const uint8_t* RenderReadbackHandler::GetFrameData() { return m_plainFrameRead ? m_frame.data() : nullptr; }

const uint8_t* RenderReadbackHandler::GetCompressedData() { return m_compressedFrameRead ? m_frame.data() : nullptr; }

} // namespace Tessarine::Fwd
