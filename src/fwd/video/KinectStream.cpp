/*
 * Plays a recorded stream of LZF-compressed colour and depth images through a fixed number of
 * frame slots. Open reads the header and index through Read, then StartPlayback sizes the buffers,
 * makes the slots and starts the worker. A slot is mapped by BeginLoad, filled by DecodeFrame,
 * then unmapped and copied to its GPU textures by EndLoad, in that order. PlayFrame requests a
 * frame and fetches its slot. The stream, m_readBuffer and m_image are shared by all decodes, so
 * they may be replaced only while the worker is stopped. WriteOptimised plays frames the same way
 * to write a clipped, thinned copy.
 */
#include "fwd/video/KinectStream.h"

#include "fwd/video/KinectStreamWriter.h"

#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/Texture.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Resource.h"
#include "platform/os/ByteReader.h"

#include <lzf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tessarine::Fwd {

namespace {
const char* const kKinectStreamSource = "Fwd\\KinectStream";
namespace Gpu = Platform::Gpu;

// Copies tightly packed rows into mapped rows of the given pitch.
void CopyRows(uint8_t* destination, uint32_t pitch, const uint8_t* source, uint32_t rowBytes, uint32_t rows)
{
    // Without row padding one copy does. Otherwise each row starts at its own multiple of the
    // pitch: rows of 400 bytes in a pitch of 512 leave 112 bytes untouched after each.
    if (pitch == rowBytes) {
        std::memcpy(destination, source, size_t(rowBytes) * rows);
        return;
    }
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(destination + size_t(y) * pitch, source + size_t(y) * rowBytes, rowBytes);
}
} // namespace

// ---- frame slots

KinectStreamCacheFrame::~KinectStreamCacheFrame()
{
    // A non-null memory pointer means the staging texture is still mapped, as when a load was
    // begun but not ended, so it is unlocked before its release.
    if (m_colourMemory) m_colourStaging->Unlock(0);
    if (m_depthMemory) m_depthStaging->Unlock(0);
    for (D3D11::Texture* texture : {m_colourStaging, m_depthStaging, m_colourTexture, m_depthTexture})
        if (texture) texture->Release();
}

bool KinectStreamCacheFrame::CreateTextures(uint32_t colourWidth, uint32_t colourHeight, uint32_t depthWidth,
                                            uint32_t depthHeight)
{
    const auto make = [](D3D11::Texture*& texture, uint32_t width, uint32_t height, Gpu::Format format,
                         bool staging) {
        // A texture that is already there is kept without comparing its size, so a slot serves one
        // stream's dimensions only.
        if (texture) return true;
        texture = new D3D11::Texture();
        return staging ? texture->CreateStaging(width, height, format)
                       : texture->Create(width, height, 1, format, false, nullptr, 0, Gpu::FORMAT_UNKNOWN, false,
                                         Gpu::FORMAT_UNKNOWN);
    };
    // Stops at the first failure. Textures made up to then, including the one that failed, stay in
    // the slot and are released by its destructor.
    return make(m_colourStaging, colourWidth, colourHeight, Gpu::FORMAT_R8G8B8A8_UNORM, true) &&
           make(m_depthStaging, depthWidth, depthHeight, Gpu::FORMAT_R16_UINT, true) &&
           make(m_colourTexture, colourWidth, colourHeight, Gpu::FORMAT_R8G8B8A8_UNORM, false) &&
           make(m_depthTexture, depthWidth, depthHeight, Gpu::FORMAT_R16_UINT, false);
}

bool KinectStreamCacheFrame::BeginLoad()
{
    const auto map = [](D3D11::Texture* staging, uint8_t*& memory, uint32_t& pitch) {
        // Already mapped counts as success, so a repeated call does not lock the texture twice.
        if (memory) return true;
        void* data = nullptr;
        if (!staging || !staging->Lock(0, &data, &pitch) || !data) return false;
        memory = static_cast<uint8_t*>(data);
        return true;
    };
    // Both maps are tried before the results are combined. If only one succeeds, it stays mapped
    // until EndLoad or the destructor unlocks it.
    const bool colour = map(m_colourStaging, m_colourMemory, m_colourPitch);
    const bool depth = map(m_depthStaging, m_depthMemory, m_depthPitch);
    return colour && depth;
}

bool KinectStreamCacheFrame::EndLoad()
{
    Gpu::Context* context = D3D11::RenderDevice::GetGpuContext();
    const auto upload = [context](D3D11::Texture* staging, D3D11::Texture* texture, uint8_t*& memory,
                                  uint32_t& pitch) {
        // Skips an image that was never mapped, so EndLoad can follow a BeginLoad that only half
        // succeeded.
        if (!memory) return;
        // Direct3D 11 does not allow a copy from a mapped resource, so the unlock comes first.
        // Clearing the pointer lets the next BeginLoad map the texture again.
        staging->Unlock(0);
        memory = nullptr;
        pitch = 0;
        if (context) context->CopyResource(texture->GetTexture(), staging->GetTexture());
    };
    upload(m_colourStaging, m_colourTexture, m_colourMemory, m_colourPitch);
    upload(m_depthStaging, m_depthTexture, m_depthMemory, m_depthPitch);
    // Without a context the images are still unmapped, but nothing reaches the GPU textures and
    // the load counts as failed.
    return context != nullptr;
}

bool KinectStreamCacheFrame::ReadImages(std::vector<uint8_t>& colour, std::vector<uint16_t>& depth)
{
    // Reads the staging copies, which keep their contents after EndLoad; a slot that is still
    // mapped is in the middle of a load and is refused.
    if (!m_colourStaging || !m_depthStaging || m_colourMemory || m_depthMemory) return false;
    colour.resize(size_t(m_colourStaging->GetWidth()) * m_colourStaging->GetHeight() * 4);
    depth.resize(size_t(m_depthStaging->GetWidth()) * m_depthStaging->GetHeight());
    return ReadPackedRows(m_colourStaging, 4, colour.data()) && ReadPackedRows(m_depthStaging, 2, depth.data());
}

// ---- the stream

KinectStream::KinectStream() = default;

KinectStream::~KinectStream()
{
    // The worker reads the stream and the buffers: it ends before they go.
    Close();
}

void KinectStream::Close()
{
    // Stop comes before anything is freed, because the worker uses the stream, the index and both
    // buffers. The zero frame count then makes PlayFrame refuse every frame. The path and the
    // image sizes are kept.
    Stop();
    m_frameCount = 0;
    m_stream.reset();
    m_streamSize = 0;
    m_index.clear();
    m_readBuffer.clear();
    m_image.clear();
}

bool KinectStream::Open(const std::string& path, bool fromDisk)
{
    Close();
    // Set after Close and before any reading, as the later messages name the file by it.
    m_path = path;
    auto file = std::make_unique<Core::FileStream>();
    if (!(fromDisk ? file->OpenDirect(path, true, false) : file->Open(path, true, false))) return false;
    if (!fromDisk && Core::g_currentZipFile) {
        // Archive entries are read whole once rather than seeked in.
        const uint64_t size = file->GetSize();
        // An empty entry still gets one byte, so the buffer is never of zero length; Read then
        // rejects it for its missing header.
        auto* bytes = new uint8_t[size ? size : 1];
        auto memory = std::make_unique<Core::MemStream>();
        memory->Open(bytes, size, true);
        if (file->Read(bytes, size) != size) {
            TESS_LOG(Core::LogLevel::Warning, kKinectStreamSource, "") << "unable to read kinect stream: " << path;
            return false;
        }
        if (!Read(std::move(memory))) return false;
    } else if (!Read(std::move(file))) {
        return false;
    }
    // Playback that cannot start leaves nothing half open: Close drops the stream and the index
    // read so far.
    if (StartPlayback()) return true;
    Close();
    return false;
}

// Checks everything before storing the sizes, the frame count and the stream, so a refused file
// leaves the object closed.
bool KinectStream::Read(std::unique_ptr<Core::Stream> stream)
{
    Close();
    if (!stream) return false;
    uint8_t header[kHeaderSize];
    if (stream->Read(header, kHeaderSize) != kHeaderSize) return false;
    Platform::ByteReader fields(header, kHeaderSize);
    const uint32_t version = fields.U32();
    if (version != kVersion) return false;
    const uint32_t colourWidth = fields.U32(), colourHeight = fields.U32();
    const uint32_t depthWidth = fields.U32(), depthHeight = fields.U32();
    const uint32_t count = fields.U32();
    // Playback positions are taken modulo the frame count.
    TESS_GUARD_FALSE(count > 0, Warning, kKinectStreamSource, "", "kinect stream without frames cannot be played");
    for (uint32_t side : {colourWidth, colourHeight, depthWidth, depthHeight})
        TESS_GUARD_FALSE(side > 0 && side <= kMaxImageSide, Warning, kKinectStreamSource, "",
                         "kinect stream image size " << colourWidth << " x " << colourHeight << ", " << depthWidth
                                                     << " x " << depthHeight << " cannot be played");
    const uint64_t position = stream->Tell(), size = stream->GetSize();
    // Zero when the position is past the reported size, which avoids an unsigned wrap and makes
    // the check below fail.
    const uint64_t left = size > position ? size - position : 0;
    // The count is checked against the bytes left before the table is allocated, so a damaged
    // count cannot ask for a huge buffer. Dividing the bytes left, instead of multiplying the
    // count, cannot overflow.
    TESS_GUARD_FALSE(count <= kMaxFrames && count <= left / kEntrySize, Warning, kKinectStreamSource, "",
                     "kinect stream frame count " << count << " does not fit the file");
    std::vector<uint8_t> table(size_t(count) * kEntrySize);
    TESS_GUARD_FALSE(table.empty() || stream->Read(table.data(), table.size()) == table.size(), Warning, kKinectStreamSource, "",
                     "kinect stream index shorter than its frame count");
    Platform::ByteReader entries(table.data(), table.size());
    m_index.resize(count);
    for (KinectStreamIndexEntry& entry : m_index) {
        entry.m_dataOffset = entries.U64();
        entry.m_kind = entries.U32();
        entry.m_colourLength = entries.U32();
        entry.m_depthLength = entries.U32();
        // Each entry ends in four bytes that are not used here; skipping them brings the reader to
        // the next entry's offset.
        entries.Skip(4);
    }
    m_colourWidth = colourWidth;
    m_colourHeight = colourHeight;
    m_depthWidth = depthWidth;
    m_depthHeight = depthHeight;
    m_frameCount = int32_t(count);
    m_streamSize = size;
    m_stream = std::move(stream);
    return true;
}

bool KinectStream::StartPlayback()
{
    // Calling this again while playing changes nothing and reports success; without a stream it
    // reports failure.
    if (!m_stream || IsPlaying()) return m_stream != nullptr;
    if (m_index.empty()) return true;
    // No GPU is not an error: the stream stays open with its sizes and frame count, but nothing is
    // started and no slots are made.
    if (!D3D11::RenderDevice::GetGpuDevice()) {
        TESS_LOG(Core::LogLevel::Info, kKinectStreamSource, "") << "kinect stream playback is not available without a GPU device";
        return true;
    }
    // The buffers must have their final size before Start, since decoding writes into them.
    PrepareDecoding();
    for (uint32_t i = 0; i < kFrameSlots; ++i) {
        auto* frame = new KinectStreamCacheFrame();
        m_cacheFrames.PushBack(frame);
        TESS_GUARD_FALSE(frame->CreateTextures(m_colourWidth, m_colourHeight, m_depthWidth, m_depthHeight), Warning,
                         kKinectStreamSource, "",
                         "kinect stream frame slots of " << m_colourWidth << " x " << m_colourHeight << " and "
                                                         << m_depthWidth << " x " << m_depthHeight
                                                         << " cannot be made: " << m_path);
    }
    TESS_GUARD_FALSE(Start(), Warning, kKinectStreamSource, "", "kinect stream playback cannot start: " << m_path);
    return true;
}

void KinectStream::PrepareDecoding()
{
    const uint64_t colourBytes = uint64_t(m_colourWidth) * m_colourHeight * 4;
    const uint64_t depthBytes = uint64_t(m_depthWidth) * m_depthHeight * 2;
    // A block is at most the writers' bound of 8 bytes a pixel; the buffer
    // holds the longest block the index names, within that bound.
    const uint64_t blockLimit = 8 * std::max(uint64_t(m_colourWidth) * m_colourHeight,
                                             uint64_t(m_depthWidth) * m_depthHeight);
    // Starts at 1 so the buffer is not empty even when no entry has any data.
    uint64_t longest = 1;
    for (const KinectStreamIndexEntry& entry : m_index)
        longest = std::max<uint64_t>(longest, std::max(entry.m_colourLength, entry.m_depthLength));
    m_readBuffer.assign(size_t(std::min(longest, blockLimit)), 0);
    // One image buffer serves both kinds, so it takes the larger. For 640 x 480 colour and 320 x
    // 240 depth that is 1228800 bytes, against 153600 for the depth.
    m_image.assign(size_t(std::max(colourBytes, depthBytes)), 0);
}

bool KinectStream::WriteOptimised(const std::string& path, float nearValue, float farValue, int32_t first,
                                  int32_t end, int32_t rate)
{
    TESS_GUARD_FALSE(IsPlaying(), Warning, kKinectStreamSource, "",
                     "kinect stream cannot be optimised without playback: " << m_path);
    // The number of recorded frames to advance for each one written, from a base of 30. A rate of
    // 10 gives 3, so frames 0, 3, 6 are taken; 60 gives 0, which is raised to 1; a rate of 0 or
    // less counts as 1 and gives 30.
    const int32_t step = std::max(30 / std::max(rate, 1), 1);
    // The clip window of the camera generation, in normalised samples.
    const bool secondGeneration = m_depthHeight == kSecondGenerationDepthHeight;
    // With a near value of 0.5 the second generation gives 4000 / 32767, about 0.122, and the
    // other gives 19200 / 32767, about 0.586.
    const float nearLimit = secondGeneration ? nearValue * 8000.0f / 32767.0f
                                             : (nearValue * 32000.0f + 3200.0f) / 32767.0f;
    const float farLimit = secondGeneration ? farValue * 8000.0f / 32767.0f
                                            : (farValue * 32000.0f + 3200.0f) / 32767.0f;
    KinectStreamWriter writer;
    if (!writer.Create(path, m_colourWidth, m_colourHeight, m_depthWidth, m_depthHeight)) return false;
    std::vector<uint8_t> colour;
    std::vector<uint16_t> depth;
    // The counter is 64 bits wide so that adding the step cannot overflow near the largest
    // int32_t. The end is exclusive and is also cut at the frame count.
    for (int64_t c = std::max(first, 0); c < end && c < m_frameCount && !writer.HasFailed(); c += step) {
        KinectStreamCacheFrame* slot = PlayFrame(int32_t(c));
        // A frame that cannot be played or read back is left out, so the copy may hold fewer
        // frames than the range suggests.
        if (!slot || !slot->ReadImages(colour, depth)) continue;
        ClipKinectFrameToDepth(colour.data(), m_colourWidth, m_colourHeight, depth.data(), m_depthWidth,
                               m_depthHeight, nearLimit, farLimit);
        writer.AppendFrame(colour.data(), depth.data());
    }
    return writer.Finish();
}

KinectStreamCacheFrame* KinectStream::PlayFrame(int32_t frame)
{
    if (!IsPlaying() || frame < 0 || frame >= m_frameCount) return nullptr;
    // The request goes out before the fetch, so the frames that follow are asked for along with
    // this one.
    RequestFrames(uint32_t(frame), kLookAhead);
    const int32_t slot = FetchFrame(uint32_t(frame), true);
    return slot >= 0 ? static_cast<KinectStreamCacheFrame*>(GetCacheFrame(uint32_t(slot))) : nullptr;
}

// Integrates the playback rate over time to get a frame position. With two or more keys the rate
// runs linearly between them and each segment adds its trapezoid; otherwise the constant rate is
// used. Keys at times 0 and 200 with rates 30 and 10 give 25 frames after 1 second and 40 after 2.
// Beyond the last key nothing is added, so the position stays at 40.
int32_t KinectStream::FramesAt(float seconds, float rate, const std::vector<RateKey>& keys)
{
    double frames = 0.0;
    if (keys.size() >= 2) {
        for (size_t k = 0; k + 1 < keys.size(); ++k) {
            // Key times are in hundredths of a second. Two keys at the same time add nothing and
            // never reach the division by tB - tA, because no time lies after tA but not after tB.
            const double tA = keys[k].m_time * 0.01, tB = keys[k + 1].m_time * 0.01;
            const double rA = keys[k].m_rate, rB = keys[k + 1].m_rate;
            if (seconds > tB)
                frames += (rA + rB) * 0.5 * (tB - tA);
            else if (seconds > tA)
                frames += ((seconds - tA) / (tB - tA) * (rB - rA) + 2.0 * rA) * 0.5 * (seconds - tA);
        }
    } else {
        frames = double(rate) * seconds;
    }
    if (!(frames > 0.0)) return 0; // negative, or not a number
    return int32_t(std::min(std::trunc(frames), double(INT32_MAX)));
}

int32_t KinectStream::FrameInRange(int32_t position, int32_t start, int32_t end) const
{
    // The length is at least 1, so the modulo below never divides by zero, and an empty range
    // always gives its start. With start 10, end 20 and 15 frames the length is 5, and position 7
    // plays frame 12.
    const int64_t length = std::max<int64_t>(int64_t(std::min(end, m_frameCount)) - start, 1);
    return int32_t(std::clamp<int64_t>(start + std::max(position, 0) % length, INT32_MIN, INT32_MAX));
}

// Reads from the stream's current position, so the caller must have put it at the start of the
// block. The result lies in m_image until the next call overwrites it.
bool KinectStream::DecodeBlock(uint32_t length, uint32_t rawSize, int32_t frame, const char* what)
{
    TESS_GUARD_FALSE(length <= m_readBuffer.size(), Warning, kKinectStreamSource, "",
                     "kinect stream frame " << frame << " has a " << what << " block longer than its image: "
                                            << m_path);
    TESS_GUARD_FALSE(m_stream->Read(m_readBuffer.data(), length) == length, Warning, kKinectStreamSource, "",
                     "kinect stream frame " << frame << " ends before its " << what << " block: " << m_path);
    const unsigned decoded = lzf_decompress(m_readBuffer.data(), length, m_image.data(), rawSize);
    // lzf_decompress returns 0 on an error, and a short result would leave part of the former
    // image in the buffer, so only the exact size passes.
    TESS_GUARD_FALSE(decoded == rawSize, Warning, kKinectStreamSource, "",
                     "kinect stream frame " << frame << " has a " << what << " block that does not decompress: "
                                            << m_path);
    return true;
}

bool KinectStream::DecodeFrame(Core::BaseStreamCacheFrame* cacheFrame, int32_t frame)
{
    auto* slot = static_cast<KinectStreamCacheFrame*>(cacheFrame);
    if (!slot || !m_stream || frame < 0 || size_t(frame) >= m_index.size()) return false;
    // The slot must be between BeginLoad and EndLoad, with both images mapped, because the rows
    // are written straight into that memory.
    if (!slot->m_colourMemory || !slot->m_depthMemory) return false;
    const KinectStreamIndexEntry& entry = m_index[size_t(frame)];
    const uint64_t end = entry.m_dataOffset + entry.m_colourLength + uint64_t(entry.m_depthLength);
    // The offset is compared on its own first: once it is within the file, adding two 32-bit
    // lengths cannot wrap the 64-bit sum. A block that ends exactly at the end of the file is
    // accepted.
    TESS_GUARD_FALSE(entry.m_dataOffset <= m_streamSize && end <= m_streamSize, Warning, kKinectStreamSource, "",
                     "kinect stream frame " << frame << " lies beyond the end of the file: " << m_path);
    // One seek serves both blocks, as the depth follows the colour directly; with a colour length
    // of 0 the depth starts at the offset itself.
    TESS_GUARD_FALSE(m_stream->Seek(int64_t(entry.m_dataOffset), Core::Stream::SeekSet) == entry.m_dataOffset, Warning, kKinectStreamSource, "",
                     "kinect stream frame " << frame << " cannot be reached: " << m_path);

    const uint32_t colourRow = m_colourWidth * 4;
    if (entry.m_colourLength > 0) {
        if (!DecodeBlock(entry.m_colourLength, colourRow * m_colourHeight, frame, "colour")) return false;
        // Must come before the depth is decoded, which reuses m_image.
        CopyRows(slot->m_colourMemory, slot->m_colourPitch, m_image.data(), colourRow, m_colourHeight);
    } else {
        // A frame recorded without colour plays opaque white.
        for (uint32_t y = 0; y < m_colourHeight; ++y)
            std::memset(slot->m_colourMemory + size_t(y) * slot->m_colourPitch, 255, colourRow);
    }
    // Without depth the slot keeps the depth it held.
    if (entry.m_depthLength > 0) {
        const uint32_t depthRow = m_depthWidth * 2;
        if (!DecodeBlock(entry.m_depthLength, depthRow * m_depthHeight, frame, "depth")) return false;
        CopyRows(slot->m_depthMemory, slot->m_depthPitch, m_image.data(), depthRow, m_depthHeight);
    }
    return true;
}

} // namespace Tessarine::Fwd
