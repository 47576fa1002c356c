#include "d3d11/TGALoader.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "d3d11/Texture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Tessarine::D3D11 {

namespace {

const uint8_t kUncompressedHeader[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kRunLengthHeader[12] = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const uint32_t kGroupPixels = 1024;
const uint64_t kMaxPacketPixels = 128;

// Blue, green, red (alpha) to red, green, blue (alpha) in one row.
void SwapRedBlue(uint8_t* row, uint32_t width)
{
    for (uint32_t x = 0; x < width; ++x) std::swap(row[x * 4], row[x * 4 + 2]);
}

// True when the rest of the stream can hold the pixels: every one of them in
// an uncompressed file; in a run-length one at least a packet byte and a
// pixel for every 128.
bool DataCanHold(Core::Stream& stream, uint64_t pixels, uint32_t bytesPerPixel, bool uncompressed)
{
    const uint64_t least = uncompressed ? pixels * bytesPerPixel
                                        : (pixels + kMaxPacketPixels - 1) / kMaxPacketPixels * (1 + bytesPerPixel);
    const uint64_t size = stream.GetSize();
    return least <= size - std::min(size, stream.Tell());
}

} // namespace

bool TGALoader::ReadTail(Core::Stream& stream)
{
    if (stream.Read(m_headerTail, 6) != 6) return false;
    m_width = m_headerTail[0] + 256u * m_headerTail[1];
    m_height = m_headerTail[2] + 256u * m_headerTail[3];
    m_bitsPerPixel = m_headerTail[4];
    m_bytesPerPixel = m_bitsPerPixel / 8;
    m_outputSize = uint32_t(std::min<uint64_t>(uint64_t(m_width) * m_height * 4, UINT32_MAX));
    return m_width != 0 && m_height != 0;
}

bool TGALoader::Load(Texture* texture, Core::Stream& stream, void* pixels, uint32_t pitch)
{
    if (stream.Read(m_header, 12) != 12) return false;
    const bool uncompressed = std::memcmp(m_header, kUncompressedHeader, 12) == 0;
    const bool runLength = std::memcmp(m_header, kRunLengthHeader, 12) == 0;
    if (!uncompressed && !runLength) {
        TESS_LOG(1, "TGALoader", "") << "Invalid TGA - must be type 2 or 10.";
        return false;
    }
    if (!ReadTail(stream)) return false;
    // Run-length pictures decode only from 24 or 32 bits; uncompressed ones
    // also from 8-bit grey. Anything else would come out as garbage.
    const bool depthUsable = m_bitsPerPixel == 24 || m_bitsPerPixel == 32 || (uncompressed && m_bitsPerPixel == 8);
    if (!depthUsable) return false;
    // Refuse a picture the rest of the file cannot hold before allocating
    // for it: the header alone can ask for 65535 x 65535 pixels.
    if (!DataCanHold(stream, uint64_t(m_width) * m_height, m_bytesPerPixel, uncompressed)) return false;

    const uint32_t rowBytes = m_width * 4;
    if (pixels && pitch == 0) pitch = rowBytes;
    if (pixels && pitch < rowBytes) return false; // rows would overlap
    std::unique_ptr<uint8_t[]> temporary;
    uint8_t* target = static_cast<uint8_t*>(pixels);
    if (!target) {
        pitch = rowBytes;
        temporary.reset(new (std::nothrow) uint8_t[size_t(rowBytes) * m_height]);
        if (!temporary) return false;
        target = temporary.get();
    }
    const bool decoded = uncompressed ? DecodeUncompressed(stream, target, pitch) : DecodeRunLength(stream, target, pitch);
    if (!decoded) return false;
    if (texture && !pixels)
        return texture->Create(m_width, m_height, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, target, rowBytes,
                               Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN);
    return true;
}

bool TGALoader::DecodeUncompressed(Core::Stream& stream, uint8_t* target, uint32_t pitch)
{
    const uint32_t bytesPerPixel = m_bytesPerPixel;
    const uint32_t k = bytesPerPixel / 3;
    uint8_t group[kGroupPixels * 4];
    for (uint32_t y = 0; y < m_height; ++y) {
        uint8_t* row = target + size_t(y) * pitch;
        if (bytesPerPixel == 4) {
            if (stream.Read(row, uint64_t(m_width) * 4) != uint64_t(m_width) * 4) return false;
        } else {
            for (uint32_t x = 0; x < m_width; x += kGroupPixels) {
                const uint32_t count = std::min(kGroupPixels, m_width - x);
                if (stream.Read(group, uint64_t(count) * bytesPerPixel) != uint64_t(count) * bytesPerPixel) return false;
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t* source = group + i * bytesPerPixel;
                    uint8_t* out = row + (x + i) * 4;
                    out[0] = source[0];
                    out[1] = source[k];
                    out[2] = source[2 * k];
                    out[3] = 255;
                }
            }
        }
        if (bytesPerPixel >= 3) SwapRedBlue(row, m_width);
    }
    return true;
}

bool TGALoader::DecodeRunLength(Core::Stream& stream, uint8_t* target, uint32_t pitch)
{
    const uint64_t total = uint64_t(m_width) * m_height;
    const uint32_t bytesPerPixel = m_bytesPerPixel;
    uint64_t written = 0;
    uint8_t source[4] = {0, 0, 0, 255};
    auto put = [&](const uint8_t* pixel) {
        uint8_t* out = target + size_t(written / m_width) * pitch + size_t(written % m_width) * 4;
        out[0] = pixel[2];
        out[1] = pixel[1];
        out[2] = pixel[0];
        out[3] = bytesPerPixel == 4 ? pixel[3] : 255;
        ++written;
    };
    while (written < total) {
        uint8_t packet = 0;
        if (stream.Read(&packet, 1) != 1) return false;
        if (packet >= 128) {
            const uint32_t repeat = packet - 127u;
            if (stream.Read(source, bytesPerPixel) != bytesPerPixel) return false;
            if (written + repeat > total) return false;
            for (uint32_t i = 0; i < repeat; ++i) put(source);
        } else {
            const uint32_t literal = packet + 1u;
            if (written + literal > total) return false;
            for (uint32_t i = 0; i < literal; ++i) {
                if (stream.Read(source, bytesPerPixel) != bytesPerPixel) return false;
                put(source);
            }
        }
    }
    std::vector<uint8_t> swap(size_t(m_width) * 4);
    for (uint32_t y = 0; y < m_height / 2; ++y) {
        uint8_t* top = target + size_t(y) * pitch;
        uint8_t* bottom = target + size_t(m_height - 1 - y) * pitch;
        std::memcpy(swap.data(), top, swap.size());
        std::memcpy(top, bottom, swap.size());
        std::memcpy(bottom, swap.data(), swap.size());
    }
    return true;
}

} // namespace Tessarine::D3D11
