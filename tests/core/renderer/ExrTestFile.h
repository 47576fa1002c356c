/*
 * Turns a few settings into the bytes of an OpenEXR file, with samples that a test can compute
 * again for itself. Build writes the header, makes each block from RawLines and, for the ZIP
 * kinds, Zip, and then puts the offset table in front of the blocks. ExrSample and ToHalf serve
 * both the writer and the tests' expectations, so a change to the pattern reaches both sides. The
 * settings are not checked, which lets a test describe a header that a reader must refuse. Build
 * changes no field, so it can be called repeatedly.
 */
#pragma once
// Test helper: writes small OpenEXR scan-line files (NONE, ZIPS or ZIP, with
// zlib for the deflate) whose samples follow a known pattern.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TessTest {

// Channels are written in the order given, without sorting, and a channel's position is its number
// in the pattern.
struct ExrChannel {
    std::string name;
    int type; // 0 UINT, 1 HALF, 2 FLOAT
};

inline uint16_t ToHalf(float f) // exact for the pattern's values
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    // Moves the exponent from the float bias of 127 to the HALF bias of 15. For -100 the bits are
    // 0xC2C80000: exponent 133 becomes 21, the top mantissa bits are 0x240, and with the sign the
    // result is 0xD640. Nothing is rounded or clamped, so values outside the normal HALF range do
    // not convert.
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127 + 15;
    // Zero has no normal exponent; the shift below would turn it into garbage. The pattern does
    // reach 0.
    if ((bits & 0x7FFFFFFF) == 0) return uint16_t(sign);
    return uint16_t(sign | (uint32_t(exponent) << 10) | ((bits >> 13) & 0x3FF));
}

// The pattern: exact in HALF.
inline float ExrSample(int channel, int x, int y)
{
    // Quarter steps from -100 to 155.75, which need at most 10 significant bits where HALF has 11.
    // Channel 2 at x 3, y 1 gives 44 / 4 - 100 = -89. The arguments must not be negative, or the
    // remainder could be too.
    return float((x * 7 + y * 13 + channel * 5) % 1024) / 4.0f - 100.0f;
}

struct ExrTestFile {
    int xMin = 0, yMin = 0, width = 5, height = 3;
    std::vector<ExrChannel> channels = {{"B", 1}, {"G", 1}, {"R", 1}};
    int compression = 0; // 0 NONE, 1 RLE (header only), 2 ZIPS, 3 ZIP
    int lineOrder = 0;   // 1: blocks stored from the last to the first
    int extraAttributes = 0;
    uint8_t versionFlags = 0;

    static void Put32(std::string& s, uint32_t v)
    {
        // Low byte first, whatever the host's byte order.
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
    }
    static void Attribute(std::string& s, const std::string& name, const std::string& type, const std::string& value)
    {
        // The NULs are added as characters; a "\0" literal would append nothing.
        s += name + '\0' + type + '\0';
        Put32(s, uint32_t(value.size()));
        s += value;
    }
    static std::string Box(int a, int b, int c, int d)
    {
        std::string s;
        Put32(s, uint32_t(a));
        Put32(s, uint32_t(b));
        Put32(s, uint32_t(c));
        Put32(s, uint32_t(d));
        return s;
    }

    // Within a line the samples are grouped by channel: the whole row of channel 0, then that of
    // channel 1, and so on. y0 is in data window coordinates, while the pattern counts rows from
    // the window's top.
    std::string RawLines(int y0, int lines) const
    {
        std::string raw;
        for (int y = y0; y < y0 + lines; ++y)
            for (size_t c = 0; c < channels.size(); ++c)
                for (int x = 0; x < width; ++x) {
                    const float v = ExrSample(int(c), x, y - yMin);
                    if (channels[c].type == 1) {
                        const uint16_t h = ToHalf(v);
                        raw += char(h & 0xFF);
                        raw += char(h >> 8);
                    } else if (channels[c].type == 2) {
                        uint32_t bits;
                        std::memcpy(&bits, &v, 4);
                        Put32(raw, bits);
                    } else {
                        Put32(raw, uint32_t(int32_t(v * 4) + 1000));
                    }
                }
        return raw;
    }

    static std::string Zip(const std::string& raw)
    {
        std::string t(raw.size(), '\0');
        size_t k = 0;
        // Bytes at even positions go first, then those at odd ones, which puts the similar high
        // bytes of HALF samples together. 01 02 03 04 becomes 01 03 02 04.
        for (size_t i = 0; i < raw.size(); i += 2) t[k++] = raw[i];
        for (size_t i = 1; i < raw.size(); i += 2) t[k++] = raw[i];
        int previous = t.empty() ? 0 : uint8_t(t[0]);
        for (size_t i = 1; i < t.size(); ++i) {
            const int value = uint8_t(t[i]);
            // Stores the difference from the byte before, plus 128: 01 03 02 04 becomes 01 82 7F
            // 82. The 256 keeps the sum positive, and previous holds the byte as it was before
            // being overwritten.
            t[i] = char((value - previous + 128 + 256) & 0xFF);
            previous = value;
        }
        uLongf size = compressBound(uLong(t.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(t.data()), uLong(t.size()), 9);
        out.resize(size);
        // Data that deflate cannot shrink is stored as it was, before the reordering; a reader
        // recognises this by the block's size equalling the raw size.
        return out.size() < raw.size() ? out : raw;
    }

    std::string Build() const
    {
        std::string s;
        Put32(s, 20000630);
        // These four bytes form the version field, low byte first, so versionFlags 2 sets bit
        // 0x200, the mark of a tiled file.
        s += char(2);
        s += char(versionFlags);
        s += '\0';
        s += '\0';
        std::string list;
        for (const ExrChannel& c : channels) {
            list += c.name + '\0';
            Put32(list, uint32_t(c.type));
            Put32(list, 0);
            Put32(list, 1);
            Put32(list, 1);
        }
        list += '\0';
        Attribute(s, "channels", "chlist", list);
        Attribute(s, "compression", "compression", std::string(1, char(compression)));
        // The box holds the last pixel, not the one after it: xMin -3 with width 19 gives xMax 15.
        Attribute(s, "dataWindow", "box2i", Box(xMin, yMin, xMin + width - 1, yMin + height - 1));
        Attribute(s, "displayWindow", "box2i", Box(xMin, yMin, xMin + width - 1, yMin + height - 1));
        Attribute(s, "lineOrder", "lineOrder", std::string(1, char(lineOrder)));
        // The explicit length is needed because the value starts with NULs; the four bytes are the
        // float 1.0.
        Attribute(s, "pixelAspectRatio", "float", std::string("\0\0\x80\x3f", 4));
        Attribute(s, "screenWindowCenter", "v2f", std::string(8, '\0'));
        Attribute(s, "screenWindowWidth", "float", std::string("\0\0\x80\x3f", 4));
        for (int i = 0; i < extraAttributes; ++i) Attribute(s, "note" + std::to_string(i), "string", "x");
        s += '\0';

        const int linesPerBlock = compression == 3 ? 16 : 1;
        // Rounds up, so 37 lines in ZIP blocks of 16 give (37 + 15) / 16 = 3 blocks.
        const int blocks = (height + linesPerBlock - 1) / linesPerBlock;
        std::vector<std::string> data(static_cast<size_t>(blocks));
        for (int b = 0; b < blocks; ++b) {
            const int y0 = yMin + b * linesPerBlock;
            const int lines = std::min(linesPerBlock, yMin + height - y0);
            std::string raw = RawLines(y0, lines);
            // RLE blocks stay raw: that code is only there for the header to be refused.
            if (compression >= 2) raw = Zip(raw);
            std::string block;
            Put32(block, uint32_t(y0));
            Put32(block, uint32_t(raw.size()));
            data[size_t(b)] = block + raw;
        }
        std::vector<uint64_t> offsets(static_cast<size_t>(blocks));
        // Offsets count from the start of the file, so the first block lies behind the header and
        // the table's 8 bytes per block.
        uint64_t at = s.size() + 8 * uint64_t(blocks);
        std::string body;
        for (int i = 0; i < blocks; ++i) {
            // The table stays in order of y while the blocks may be stored backwards. With three
            // blocks and lineOrder 1 the body holds 2, 1, 0, and offsets[2] is the smallest.
            const int b = lineOrder ? blocks - 1 - i : i;
            offsets[size_t(b)] = at;
            at += data[size_t(b)].size();
            body += data[size_t(b)];
        }
        for (uint64_t o : offsets) {
            Put32(s, uint32_t(o));
            Put32(s, uint32_t(o >> 32));
        }
        return s + body;
    }
};

} // namespace TessTest
