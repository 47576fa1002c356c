/*
 * Turns TGA bytes into an Image and an Image back into TGA bytes. DecodeTga and LooksLikeTga share
 * one header reader and one plausibility test, so whatever the probe accepts also passes the
 * decoder's header check. Decoding goes from header to colour map to a size check, and only then
 * allocates and walks the texels, raw or run-length packed. Encoding writes uncompressed grey, BGR
 * or BGRA rows, top row first.
 */
#include "platform/gpu/image/ByteIo.h"
#include "platform/gpu/image/ImageCodecs.h"

#include "platform/gpu/GpuLog.h"

#include <algorithm>

namespace Tessarine::Platform::Gpu {

namespace {

struct TgaHeader {
    uint8_t idLength, colorMapType, imageType;
    uint16_t mapFirst, mapLength;
    uint8_t mapEntryBits;
    uint16_t width, height;
    uint8_t pixelBits, descriptor;
};

TgaHeader ReadHeader(ByteReader& in)
{
    TgaHeader h;
    h.idLength = in.U8();
    h.colorMapType = in.U8();
    h.imageType = in.U8();
    h.mapFirst = in.U16();
    h.mapLength = in.U16();
    h.mapEntryBits = in.U8();
    in.Skip(4); // origin
    h.width = in.U16();
    h.height = in.U16();
    h.pixelBits = in.U8();
    h.descriptor = in.U8();
    return h;
}

// Admits colour-mapped, true-colour and grey pictures (types 1, 2, 3) and their run-length forms,
// which add 8: type 10 has base 2. The mask ~11 refuses every other type bit, and base 0 falls
// through to false.
bool Plausible(const TgaHeader& h)
{
    uint8_t base = h.imageType & ~8;
    if (h.colorMapType > 1 || h.width == 0 || h.height == 0 || (h.imageType & ~11) != 0) return false;
    if (base == 1) {
        return h.colorMapType == 1 && h.pixelBits == 8 &&
               (h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 || h.mapEntryBits == 32);
    }
    if (base == 2) return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
    if (base == 3) return h.pixelBits == 8;
    return false;
}

// One texel of 'bits' bits (little-endian BGR(A) or 5-5-5-1) as RGBA.
void ToRgba(const uint8_t* p, uint32_t bits, bool alpha, uint8_t* out)
{
    // Each 5-bit channel is scaled to the full byte range, so 31 gives 255 and 16 gives 131. Only
    // a 16-bit texel has a usable alpha bit, and it counts only when the caller asks for alpha.
    if (bits == 15 || bits == 16) {
        uint32_t v = p[0] | p[1] << 8;
        out[0] = uint8_t((v >> 10 & 31) * 255 / 31);
        out[1] = uint8_t((v >> 5 & 31) * 255 / 31);
        out[2] = uint8_t((v & 31) * 255 / 31);
        out[3] = alpha && bits == 16 ? (v & 0x8000 ? 255 : 0) : 255;
    } else if (bits == 8) {
        out[0] = out[1] = out[2] = p[0];
        out[3] = 255;
    } else {
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        out[3] = bits == 32 && alpha ? p[3] : 255;
    }
}

} // namespace

// With 'record' false the decoder's own messages are held back. The caller's image is replaced
// only at the very end, so a failed decode leaves it as it was.
bool DecodeTga(const uint8_t* data, size_t size, Image& image, bool record)
{
    ByteReader in(data, size);
    TgaHeader h = ReadHeader(in);
    if (!in.Ok() || !Plausible(h)) {
        if (record) GpuLog(2, "TGA: not a supported TGA file");
        return false;
    }
    in.Skip(h.idLength);
    uint32_t base = h.imageType & 3;
    bool rle = (h.imageType & 8) != 0;
    // The low four descriptor bits count the alpha bits. At zero, the fourth byte of a 32-bit
    // texel is ignored and the texel becomes opaque.
    bool alpha = (h.descriptor & 15) != 0;
    // Colour map, as RGBA.
    std::vector<uint8_t> map;
    if (h.colorMapType == 1) {
        uint32_t entryBytes = (h.mapEntryBits + 7) / 8;
        const uint8_t* entries = in.Take(size_t(h.mapLength) * entryBytes);
        if (!entries) {
            if (record) GpuLog(2, "TGA: file is truncated");
            return false;
        }
        // A true-colour or grey file may carry a map too: its bytes are stepped over, since the
        // texels follow it, but not converted.
        if (base == 1) {
            // Indices in the file count from zero, so the map keeps room for the entries before
            // mapFirst: with mapFirst 16 and mapLength 240 it has 256 entries, the first 16 all
            // zero.
            map.resize(size_t(h.mapFirst + h.mapLength) * 4, 0);
            for (uint32_t i = 0; i < h.mapLength; ++i)
                ToRgba(entries + i * entryBytes, h.mapEntryBits, alpha || h.mapEntryBits == 32, &map[(h.mapFirst + i) * 4]);
        }
    }
    // The fewest bytes that could hold the texels: refuse shorter files
    // before allocating anything.
    uint32_t pixelBytes = (h.pixelBits + 7) / 8;
    size_t count = size_t(h.width) * h.height;
    // A packet covers at most 128 texels and takes at least one header byte and one texel: 1000
    // texels of 24 bits need at least 8 packets of 4 bytes, 32 bytes.
    size_t least = rle ? (count + 127) / 128 * (1 + pixelBytes) : count * pixelBytes;
    if (least > in.Remaining()) {
        if (record) GpuLog(2, "TGA: file is truncated (%u x %u)", h.width, h.height);
        return false;
    }
    Image result;
    if (!result.Allocate2D("TGA", base == 3 ? FORMAT_R8_UNORM : FORMAT_R8G8B8A8_UNORM, h.width, h.height)) return false;
    uint32_t outBytes = base == 3 ? 1 : 4;
    bool topDown = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    // Takes the texel's index in file order and places it by the descriptor's direction bits. In a
    // bottom-up picture 4 wide and 3 high, index 1 lands at x 1 in row 2.
    auto store = [&](size_t index, const uint8_t* p) {
        uint32_t x = uint32_t(index % h.width), y = uint32_t(index / h.width);
        if (!topDown) y = h.height - 1 - y;
        if (rightToLeft) x = h.width - 1 - x;
        uint8_t* out = result.Row(y) + size_t(x) * outBytes;
        if (base == 3) {
            out[0] = p[0];
        } else if (base == 1) {
            size_t entry = size_t(p[0]) * 4;
            // The file can hold an index past the map's end; the test keeps the copy inside the
            // map.
            if (entry + 4 <= map.size()) std::memcpy(out, &map[entry], 4);
        } else {
            ToRgba(p, h.pixelBits, alpha, out);
        }
    };
    size_t done = 0;
    while (done < count) {
        uint32_t run = 1;
        bool repeat = false;
        if (rle) {
            // The top bit marks a repeat and the rest is the length less one: 0x83 is one stored
            // texel used four times, 0x03 is four stored texels.
            uint8_t packet = in.U8();
            run = (packet & 0x7F) + 1u;
            repeat = (packet & 0x80) != 0;
        } else {
            run = uint32_t(std::min<size_t>(count - done, 1u << 16));
        }
        if (run > count - done) run = uint32_t(count - done); // a packet running past the end is cut
        const uint8_t* p = in.Take(size_t(repeat ? 1 : run) * pixelBytes);
        if (!p) {
            if (record) GpuLog(2, "TGA: file is truncated (%u x %u)", h.width, h.height);
            return false;
        }
        for (uint32_t i = 0; i < run; ++i) store(done + i, repeat ? p : p + size_t(i) * pixelBytes);
        done += run;
    }
    result.fileFormat = IFF_TGA;
    image = std::move(result);
    return true;
}

bool EncodeTga(const Image& source, std::vector<uint8_t>& file)
{
    bool gray = source.format == FORMAT_R8_UNORM;
    Image image;
    if (!TopLevelAs(source, gray ? FORMAT_R8_UNORM : FORMAT_R8G8B8A8_UNORM, image)) return false;
    if (image.width > 0xFFFF || image.height > 0xFFFF) {
        GpuLog(2, "TGA: image too large for the format");
        return false;
    }
    bool alpha = !gray && !IsOpaque(image);
    uint32_t bytes = gray ? 1 : alpha ? 4 : 3;
    file.clear();
    file.reserve(18 + size_t(image.width) * image.height * bytes);
    ByteWriter out(file);
    out.U8(0);
    out.U8(0);
    out.U8(gray ? 3 : 2);
    // Five zero bytes cover the map's first index, length and entry size; the two words after them
    // are the origin.
    out.Zeros(5);
    out.U16(0);
    out.U16(0);
    out.U16(image.width);
    out.U16(image.height);
    out.U8(bytes * 8);
    // The 8 declares eight alpha bits; without it DecodeTga would read the picture back as opaque.
    out.U8(0x20 | (alpha ? 8 : 0)); // rows top first
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* p = image.Row(y);
        if (gray) {
            out.Bytes(p, image.width);
            continue;
        }
        for (uint32_t x = 0; x < image.width; ++x, p += 4) {
            out.U8(p[2]);
            out.U8(p[1]);
            out.U8(p[0]);
            if (alpha) out.U8(p[3]);
        }
    }
    return true;
}

// TGA has no signature at its start, so this judges header fields alone, and bytes of another kind
// can pass by chance.
bool LooksLikeTga(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    TgaHeader h = ReadHeader(in);
    return in.Ok() && Plausible(h);
}

} // namespace Tessarine::Platform::Gpu
