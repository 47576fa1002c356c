/*
 * Records frames by appending their compressed blocks and keeping the index in memory, and holds
 * the row-copy and clipping helpers that prepare images for such a stream. Create writes a
 * placeholder header and index area, AppendFrame adds blocks behind it, and Finish goes back to
 * offset 0 to write the real header and index. The appending steps share m_position, the file
 * offset of the next byte, which WriteBytes advances and AppendFrame stores as a frame's data
 * offset. The first failure sets m_failed, which stops further appends but does not stop Finish.
 */
#include "fwd/video/KinectStreamWriter.h"

#include "core/system/DiskScope.h"
#include "core/system/FileStream.h"
#include "core/system/LogMessage.h"
#include "d3d11/Texture.h"
#include "fwd/video/KinectStream.h"

#include <lzf.h>

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

const char* const kSource = "Fwd\\KinectStreamWriter";

// Stores the lowest byte first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01.
void PutWord(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

void PutWord64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i) at[i] = uint8_t(value >> (8 * i));
}

// LZF of the bytes into the block (at most 8 bytes per pixel); false when
// it does not fit.
bool CompressKinectBlock(const void* raw, uint32_t size, uint32_t limit, std::vector<uint8_t>& block)
{
    block.resize(limit);
    // lzf_compress returns 0 when the output does not fit, so a failed block ends up empty as well
    // as reported false.
    const unsigned written = lzf_compress(raw, size, block.data(), limit);
    block.resize(written);
    return written > 0;
}

} // namespace

KinectStreamWriter::KinectStreamWriter() = default;

// Out of line: the index entry is only declared in the header.
uint32_t KinectStreamWriter::GetFrameCount() const
{
    return uint32_t(m_index.size());
}

// A writer dropped without Finish still gets its index written, but the result is lost; call
// Finish to learn whether the recording is whole.
KinectStreamWriter::~KinectStreamWriter()
{
    if (m_file) Finish();
}

void KinectStreamWriter::Fail(const std::string& message)
{
    // Only the first failure is logged, since later ones usually follow from it; the flag stays
    // set until the next Create.
    if (!m_failed) TESS_LOG(Core::LogLevel::Warning, kSource, "") << message << ": " << m_path;
    m_failed = true;
}

bool KinectStreamWriter::WriteBytes(const void* data, uint64_t size)
{
    if (m_failed || !m_file) return false;
    Core::DiskScope disk;
    if (m_file->Write(data, size) != size) {
        Fail("kinect stream cannot be written");
        return false;
    }
    // Advances only after a full write, so m_position matches the end of the data as long as
    // nothing has failed.
    m_position += size;
    return true;
}

bool KinectStreamWriter::Create(const std::string& path, uint32_t colourWidth, uint32_t colourHeight,
                                uint32_t depthWidth, uint32_t depthHeight)
{
    m_path = path;
    m_failed = false;
    m_index.clear();
    m_position = 0;
    for (uint32_t side : {colourWidth, colourHeight, depthWidth, depthHeight})
        if (side == 0 || side > KinectStream::kMaxImageSide) {
            Fail("kinect stream images of " + std::to_string(colourWidth) + " x " + std::to_string(colourHeight) +
                 " and " + std::to_string(depthWidth) + " x " + std::to_string(depthHeight) + " cannot be recorded");
            return false;
        }
    m_colourWidth = colourWidth;
    m_colourHeight = colourHeight;
    m_depthWidth = depthWidth;
    m_depthHeight = depthHeight;
    m_file = std::make_unique<Core::FileStream>();
    {
        Core::DiskScope disk;
        if (!m_file->Create(path, true, false)) {
            // With no file held, a later Finish and the destructor do nothing.
            m_file.reset();
            Fail("kinect stream cannot be created");
            return false;
        }
    }
    uint8_t header[KinectStream::kHeaderSize];
    PutWord(header, KinectStream::kVersion);
    PutWord(header + 4, colourWidth);
    PutWord(header + 8, colourHeight);
    PutWord(header + 12, depthWidth);
    PutWord(header + 16, depthHeight);
    // The frame count stays 0 until Finish, so a recording cut short declares no frames.
    PutWord(header + 20, 0);
    if (!WriteBytes(header, sizeof(header))) return false;
    // The area has its full size from the start because frame data follows it directly: 200000
    // entries of 24 bytes plus the header put the first block at offset 4800024.
    const std::vector<uint8_t> reserved(size_t(KinectStream::kMaxFrames) * KinectStream::kEntrySize, 0);
    return WriteBytes(reserved.data(), reserved.size());
}

bool KinectStreamWriter::AppendFrame(const uint8_t* colour, const uint16_t* depth)
{
    if (m_failed || !m_file || !depth) return false;
    if (m_index.size() >= KinectStream::kMaxFrames) {
        Fail("kinect stream recording stops at " + std::to_string(KinectStream::kMaxFrames) + " frames");
        return false;
    }
    // The side limit checked in Create keeps these sizes within 32 bits: 16384 x 16384 pixels at 8
    // bytes are 2^31.
    const uint32_t colourPixels = m_colourWidth * m_colourHeight;
    const uint32_t depthPixels = m_depthWidth * m_depthHeight;
    // The block keeps its bytes between calls, so it is emptied first; without this a frame
    // without colour would store the previous frame's colour again.
    m_colourBlock.clear();
    if (colour && !CompressKinectBlock(colour, colourPixels * 4, colourPixels * 8, m_colourBlock)) {
        Fail("kinect stream colour block cannot be compressed");
        return false;
    }
    // Both blocks are compressed before either is written, so a compression failure leaves no
    // partial frame in the file.
    if (!CompressKinectBlock(depth, depthPixels * 2, depthPixels * 8, m_depthBlock)) {
        Fail("kinect stream depth block cannot be compressed");
        return false;
    }
    KinectStreamIndexEntry entry;
    // Taken before the writes move the position. The depth block has no offset of its own: it
    // starts at m_dataOffset + m_colourLength, which is m_dataOffset itself for a frame without
    // colour.
    entry.m_dataOffset = m_position;
    entry.m_kind = 3;
    entry.m_colourLength = uint32_t(m_colourBlock.size());
    entry.m_depthLength = uint32_t(m_depthBlock.size());
    if (!m_colourBlock.empty() && !WriteBytes(m_colourBlock.data(), m_colourBlock.size())) return false;
    if (!WriteBytes(m_depthBlock.data(), m_depthBlock.size())) return false;
    // The entry is added only once both blocks are stored, so a frame broken off by a short write
    // never reaches the index.
    m_index.push_back(entry);
    return true;
}

bool KinectStreamWriter::Finish()
{
    if (!m_file) return false;
    // Remembered now because Fail below may set the flag too; the result is true only if both the
    // recording and this last step succeeded.
    const bool stored = !m_failed;
    Core::DiskScope disk;
    // Covers only the stored frames: one frame gives 48 bytes, and the rest of the reserved area
    // keeps its zeros. Bytes 20 to 23 of an entry are left at 0.
    std::vector<uint8_t> table(KinectStream::kHeaderSize + m_index.size() * KinectStream::kEntrySize, 0);
    PutWord(table.data(), KinectStream::kVersion);
    PutWord(table.data() + 4, m_colourWidth);
    PutWord(table.data() + 8, m_colourHeight);
    PutWord(table.data() + 12, m_depthWidth);
    PutWord(table.data() + 16, m_depthHeight);
    PutWord(table.data() + 20, uint32_t(m_index.size()));
    uint8_t* at = table.data() + KinectStream::kHeaderSize;
    for (const KinectStreamIndexEntry& entry : m_index) {
        PutWord64(at, entry.m_dataOffset);
        PutWord(at + 8, entry.m_kind);
        PutWord(at + 12, entry.m_colourLength);
        PutWord(at + 16, entry.m_depthLength);
        at += KinectStream::kEntrySize;
    }
    // Writes to the file directly, because WriteBytes refuses after a failure and the frames
    // stored before it still need their index.
    bool written = m_file->Seek(0, Core::Stream::SeekSet) == 0;
    written = written && m_file->Write(table.data(), table.size()) == table.size();
    m_file->Close();
    m_file.reset();
    if (!written) Fail("kinect stream index cannot be written");
    return stored && written;
}

bool ReadPackedRows(D3D11::Texture* staging, uint32_t bytesPerPixel, void* out)
{
    void* data = nullptr;
    uint32_t pitch = 0;
    if (!staging || !staging->LockRead(0, &data, &pitch, true) || !data) return false;
    // The mapped rows lie pitch bytes apart, which may be more than the pixels need, so one copy
    // of the whole block would shear the image.
    const size_t row = size_t(staging->GetWidth()) * bytesPerPixel;
    for (uint32_t y = 0; y < staging->GetHeight(); ++y)
        std::memcpy(static_cast<uint8_t*>(out) + y * row, static_cast<const uint8_t*>(data) + size_t(y) * pitch, row);
    staging->Unlock(0);
    return true;
}

void ClipKinectFrameToDepth(uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight, uint16_t* depth,
                            uint32_t depthWidth, uint32_t depthHeight, float nearLimit, float farLimit)
{
    const size_t depthPixels = size_t(depthWidth) * depthHeight;
    // The whole depth image is clipped before any colour is touched, because a colour pixel also
    // looks at the depth row below it.
    for (size_t i = 0; i < depthPixels; ++i) {
        const float v = float(depth[i]) / 32767.0f;
        // Both limits are exclusive: with 0.25 and 0.5 the samples 8192 to 16383 stay. The negated
        // test also clears everything when a limit is not a number.
        if (!(v > nearLimit && v < farLimit)) depth[i] = 0;
    }
    for (uint32_t y = 0; y < colourHeight; ++y) {
        // Scales by truncation, so with 1080 colour rows and 424 depth rows, row 1079 maps to 423,
        // the last one.
        const uint32_t r = uint32_t(uint64_t(y) * depthHeight / colourHeight);
        for (uint32_t x = 0; x < colourWidth; ++x) {
            const uint32_t s = uint32_t(uint64_t(x) * depthWidth / colourWidth);
            bool hole = false;
            // Neighbours beyond the image edge are skipped rather than counted as holes, so border
            // pixels are not cleared just for their place.
            for (int64_t row = int64_t(r) - 1; row <= int64_t(r) + 1 && !hole; ++row)
                for (int64_t column = int64_t(s) - 1; column <= int64_t(s) + 1 && !hole; ++column)
                    if (row >= 0 && column >= 0 && row < depthHeight && column < depthWidth)
                        hole = depth[size_t(row) * depthWidth + size_t(column)] == 0;
            if (hole) std::memset(colour + (size_t(y) * colourWidth + x) * 4, 0, 4);
        }
    }
}

void ClipKinectFrameToColour(uint8_t* colour, uint32_t colourWidth, uint32_t colourHeight, const float* depth,
                             uint32_t depthWidth, uint32_t depthHeight, uint16_t* outDepth)
{
    const size_t colourPixels = size_t(colourWidth) * colourHeight;
    // Clearing these first makes the test in filled equivalent to alpha not being 0, since
    // leftover colour under zero alpha would otherwise count as filled.
    for (size_t i = 0; i < colourPixels; ++i)
        if (colour[i * 4 + 3] == 0) std::memset(colour + i * 4, 0, 4);
    const auto filled = [&](size_t pixel) {
        uint32_t word;
        std::memcpy(&word, colour + pixel * 4, 4);
        return word != 0;
    };
    for (uint32_t y = 0; y < depthHeight; ++y) {
        const uint32_t r = uint32_t(uint64_t(y) * colourHeight / depthHeight);
        for (uint32_t x = 0; x < depthWidth; ++x) {
            // For 512 depth and 1920 colour columns, column 100 maps to 375, and colour columns
            // 374 to 376 are searched.
            const uint32_t s = uint32_t(uint64_t(x) * colourWidth / depthWidth);
            const float value = depth[size_t(y) * depthWidth + x];
            // Not a number counts as no depth.
            float v = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
            bool seen = false;
            // One filled neighbour is enough to keep the depth, the reverse of
            // ClipKinectFrameToDepth, where one empty neighbour is enough to clear the colour.
            for (int64_t row = int64_t(r) - 1; row <= int64_t(r) + 1 && !seen; ++row)
                for (int64_t column = int64_t(s) - 1; column <= int64_t(s) + 1 && !seen; ++column)
                    if (row >= 0 && column >= 0 && row < colourHeight && column < colourWidth)
                        seen = filled(size_t(row) * colourWidth + size_t(column));
            if (!seen) v = 0.0f;
            // 1.0 becomes 32767 and 0.5 becomes 16383; a positive value below 1 / 32767 truncates
            // to 0 and so reads as no depth.
            outDepth[size_t(y) * depthWidth + x] = uint16_t(v * 32767.0f);
        }
    }
}

} // namespace Tessarine::Fwd
