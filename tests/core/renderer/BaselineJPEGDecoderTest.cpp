// The baseline decoder's refusals on headers built here: what is not a JPEG,
// what it does not support, broken tables, and frame sizes whose plane
// scratch must be computed in 64 bits.

#include "core/renderer/BaselineJPEGDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Tessarine::Core;

namespace {

std::string Segment(uint8_t marker, const std::string& payload)
{
    const size_t length = payload.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + payload;
}

std::string Frame(uint8_t marker, int width, int height, const std::string& components)
{
    const int count = int(components.size() / 3);
    return Segment(marker, std::string{8, char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF),
                                       char(count)} + components);
}

const std::string kSoi = "\xFF\xD8";
const std::string kColour420 = std::string("\x01\x22\x00\x02\x11\x01\x03\x11\x01", 9);

int32_t Status(const std::string& file, bool& image)
{
    std::unique_ptr<BaselineJPEGDecoder> context(new BaselineJPEGDecoder());
    std::memset(context.get(), 0, sizeof(BaselineJPEGDecoder));
    context->singleScratchMode = 1;
    image = BaselineJPEGDecoder::Decode(context.get(), reinterpret_cast<const uint8_t*>(file.data()),
                                        uint32_t(file.size())) != nullptr;
    BaselineJPEGDecoder::FreeScratch(context.get());
    return context->status;
}

TEST(BaselineJPEGDecoderTest, RefusesWhatItCannotDecode)
{
    const std::string quant16 = Segment(0xDB, std::string(1, '\x10') + std::string(128, '\1'));
    const std::string huffman2 = Segment(0xC4, std::string(1, '\x02') + std::string(16, '\0'));
    const std::string oneOfThree = Frame(0xC0, 16, 16, kColour420) + Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00\x00\x00\x00\x00", 10));
    struct Case {
        const char* name;
        std::string file;
        int32_t status;
    } cases[] = {
        {"end marker first", "\xFF\xD9", BaselineJPEGDecoder::NotJpeg},
        {"one byte", "\xFF", BaselineJPEGDecoder::NotJpeg},
        {"progressive", kSoi + Frame(0xC2, 16, 16, kColour420), BaselineJPEGDecoder::Unsupported},
        {"extended sequential", kSoi + Frame(0xC1, 16, 16, kColour420), BaselineJPEGDecoder::Unsupported},
        {"Huffman table 2", kSoi + huffman2, BaselineJPEGDecoder::Unsupported},
        {"16-bit quantisation", kSoi + quant16, BaselineJPEGDecoder::SyntaxError},
        {"scan of one of three", kSoi + oneOfThree, BaselineJPEGDecoder::Unsupported},
        {"4:2:0 two pixels wide", kSoi + Frame(0xC0, 2, 16, kColour420), BaselineJPEGDecoder::Unsupported},
        {"segment past the end", kSoi + "\xFF\xFE\x40\x00", BaselineJPEGDecoder::SyntaxError},
        {"second frame", kSoi + Frame(0xC0, 16, 16, kColour420) + Frame(0xC0, 64, 64, kColour420),
         BaselineJPEGDecoder::SyntaxError},
        // 3 x (65535 + 64)^2 bytes: more than 32 bits hold, refused as out of memory.
        // A frame of 16000 x 16000 with nothing behind it: a file cut short
        // once asked for 768 MB of planes before its first block.
        {"frame larger than the file holds", kSoi + Frame(0xC0, 16000, 16000, kColour420),
         BaselineJPEGDecoder::SyntaxError},
        {"planes beyond 32 bits", kSoi + Frame(0xC0, 65535, 65535, kColour420), BaselineJPEGDecoder::OutOfMemory},
    };
    for (const Case& c : cases) {
        bool image = true;
        EXPECT_EQ(Status(c.file, image), c.status) << c.name;
        EXPECT_FALSE(image) << c.name;
    }
}

} // namespace
