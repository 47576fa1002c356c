#include "d3d11/TGALoader.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"
#include "d3d11/Texture.h"
#include "platform/gpu/image/ImageCodecs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Tessarine::D3D11 {

namespace {

const uint64_t kMaxPacketPixels = 128;

// The kinds of picture the decoder reads: colour-mapped (1), true colour (2)
// and grey (3), each also run-length encoded (9, 10, 11).
bool KindIsRead(const uint8_t* header)
{
    const uint8_t kind = header[2] & ~8;
    return header[1] <= 1 && kind >= 1 && kind <= 3;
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
    if (!KindIsRead(m_header)) {
        TESS_LOG(1, "TGALoader", "") << "Invalid TGA - must be type 2 or 10.";
        return false;
    }
    if (!ReadTail(stream)) return false;
    uint8_t header[18];
    std::memcpy(header, m_header, 12);
    std::memcpy(header + 12, m_headerTail, 6);
    // As this reader always had them: an uncompressed true-colour picture of
    // 8 bits is grey, and a 32-bit one keeps its fourth byte as alpha even
    // where the descriptor names no alpha bits.
    if (header[2] == 2 && m_bitsPerPixel == 8) header[2] = 3;
    if (m_bitsPerPixel == 32 && (header[17] & 15) == 0) header[17] |= 8;
    // A depth the kind does not have would come out as garbage.
    if (!Platform::Gpu::LooksLikeTga(header, sizeof header)) return false;
    // Refuse a picture the rest of the file cannot hold before allocating
    // for it: the header alone can ask for 65535 x 65535 pixels.
    const bool uncompressed = (m_header[2] & 8) == 0;
    if (!DataCanHold(stream, uint64_t(m_width) * m_height, (m_bitsPerPixel + 7) / 8, uncompressed)) return false;

    const uint32_t rowBytes = m_width * 4;
    if (pixels && pitch == 0) pitch = rowBytes;
    if (pixels && pitch < rowBytes) return false; // rows would overlap
    // The one TGA decoder of the engine places the rows by the header's
    // origin (bottom-left unless its top bit is set), as every painting
    // program writes and shows them.
    const uint64_t size = stream.GetSize(), rest = size - std::min(size, stream.Tell());
    std::vector<uint8_t> file(sizeof header + size_t(rest));
    std::memcpy(file.data(), header, sizeof header);
    if (stream.Read(file.data() + sizeof header, rest) != rest) return false;
    Platform::Gpu::Image image;
    if (!Platform::Gpu::DecodeTga(file.data(), file.size(), image, false)) return false;
    const bool grey = image.format == Platform::Gpu::FORMAT_R8_UNORM;
    std::unique_ptr<uint8_t[]> temporary;
    uint8_t* target = static_cast<uint8_t*>(pixels);
    if (!target) {
        pitch = rowBytes;
        temporary.reset(new (std::nothrow) uint8_t[size_t(rowBytes) * m_height]);
        if (!temporary) return false;
        target = temporary.get();
    }
    for (uint32_t y = 0; y < m_height; ++y) {
        const uint8_t* source = image.Row(y);
        uint8_t* row = target + size_t(y) * pitch;
        if (!grey) {
            std::memcpy(row, source, rowBytes);
            continue;
        }
        for (uint32_t x = 0; x < m_width; ++x) {
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = source[x];
            row[4 * x + 3] = 255;
        }
    }
    if (texture && !pixels)
        return texture->Create(m_width, m_height, 1, Platform::Gpu::FORMAT_R8G8B8A8_UNORM, false, target, rowBytes,
                               Platform::Gpu::FORMAT_UNKNOWN, false, Platform::Gpu::FORMAT_UNKNOWN);
    return true;
}

} // namespace Tessarine::D3D11
