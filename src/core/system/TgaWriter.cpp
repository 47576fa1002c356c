#include "core/system/TgaWriter.h"

#include "core/system/LogMessage.h"
#include "core/system/Stream.h"

#include <cstring>

namespace Tessarine::Core {

namespace {

const char* const LogSource = "System\\TgaWriter";

constexpr uint32_t MaxSide = 0xFFFF;
constexpr uint32_t PieceSize = 256;
constexpr uint32_t MaxRun = 127;
constexpr uint32_t MaxLiteral = 128;

// A header's two sizes hold 16 bits each.
bool CheckPicture(const void* pixels, uint32_t width, uint32_t height, Stream* stream)
{
    if (!stream || (!pixels && width && height)) {
        TESS_LOG(2, LogSource, "false") << "No picture or stream to write the TGA file.";
        return false;
    }
    if (width > MaxSide || height > MaxSide) {
        TESS_LOG(2, LogSource, "false") << "TGA picture too large: " << width << " x " << height;
        return false;
    }
    return true;
}

// Writes the whole block or reports the short write.
bool WriteAll(Stream* stream, const void* data, uint64_t size)
{
    if (stream->Write(data, size) == size) return true;
    TESS_LOG(2, LogSource, "false") << "Failed to write the TGA file.";
    return false;
}

bool WriteHeader(Stream* stream, uint8_t imageType, uint32_t width, uint32_t height, uint8_t bits,
                 uint8_t descriptor)
{
    uint8_t header[18] = {0, 0, imageType};
    header[12] = uint8_t(width & 0xFF);
    header[13] = uint8_t((width >> 8) & 0xFF);
    header[14] = uint8_t(height & 0xFF);
    header[15] = uint8_t((height >> 8) & 0xFF);
    header[16] = bits;
    header[17] = descriptor;
    return WriteAll(stream, header, sizeof(header));
}

// Run-length packets of one piece of at most 256 pixels.
class PieceEncoder {
public:
    explicit PieceEncoder(Stream* stream) : m_stream(stream) {}

    bool Encode(const uint32_t* pixels, uint32_t count)
    {
        uint32_t d = 0;
        while (d < count) {
            uint32_t run = 1;
            while (run < MaxRun && d + run < count && pixels[d + run] == pixels[d])
                ++run;
            if (run >= 2) {
                if (!Flush()) return false;
                const uint8_t header = uint8_t((run - 1) | 128);
                if (!WriteAll(m_stream, &header, 1) || !WriteAll(m_stream, &pixels[d], 4))
                    return false;
                d += run;
            } else {
                m_literals[m_literalCount++] = pixels[d++];
                if (m_literalCount == MaxLiteral && !Flush()) return false;
            }
        }
        return Flush();
    }

private:
    bool Flush()
    {
        if (m_literalCount == 0) return true;
        const uint8_t header = uint8_t(m_literalCount - 1);
        const uint32_t count = m_literalCount;
        m_literalCount = 0;
        return WriteAll(m_stream, &header, 1) && WriteAll(m_stream, m_literals, uint64_t(count) * 4);
    }

    Stream* m_stream;
    uint32_t m_literals[MaxLiteral];
    uint32_t m_literalCount = 0;
};

bool WriteRle32(const void* pixels, uint32_t width, uint32_t height, uint32_t pitch, Stream* stream,
                bool swapRedBlue)
{
    if (!CheckPicture(pixels, width, height, stream)) return false;
    if (!WriteHeader(stream, 10, width, height, 32, 8)) return false;
    PieceEncoder encoder(stream);
    uint32_t piece[PieceSize];
    for (uint32_t row = height; row-- > 0;) {
        const auto* line = static_cast<const uint8_t*>(pixels) + uint64_t(row) * pitch;
        for (uint32_t x = 0; x < width; x += PieceSize) {
            const uint32_t count = width - x < PieceSize ? width - x : PieceSize;
            std::memcpy(piece, line + uint64_t(x) * 4, uint64_t(count) * 4);
            if (swapRedBlue) {
                for (uint32_t i = 0; i < count; ++i) {
                    auto* bytes = reinterpret_cast<uint8_t*>(&piece[i]);
                    const uint8_t first = bytes[0];
                    bytes[0] = bytes[2];
                    bytes[2] = first;
                }
            }
            if (!encoder.Encode(piece, count)) return false;
        }
    }
    return true;
}

} // namespace

bool WriteTga24(const void* pixels, uint32_t width, uint32_t height, Stream* stream)
{
    if (!CheckPicture(pixels, width, height, stream)) return false;
    if (!WriteHeader(stream, 2, width, height, 24, 0)) return false;
    const uint64_t size = uint64_t(width) * height * 3;
    return size == 0 || WriteAll(stream, pixels, size);
}

bool WriteTgaRle32(const void* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                   Stream* stream)
{
    return WriteRle32(pixels, width, height, pitch, stream, false);
}

bool WriteTgaRle32FromRgba(const void* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                           Stream* stream)
{
    return WriteRle32(pixels, width, height, pitch, stream, true);
}

} // namespace Tessarine::Core
