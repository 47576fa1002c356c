// The OpenEXR reader against OpenEXR's own writer: a file written here
// without compression is rewritten by exrmultiview in NONE, ZIP and PIZ (as
// two views, the second with "right." channels), and every channel read back
// must hold exactly the samples written.

#include "core/renderer/EXRLoader.h"
#include "core/system/Stream.h"
#include "core/renderer/ExrTestFile.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::Core;

namespace {

// name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. type uses the codes of ExrChannel.
struct ExrPeerCase {
    const char* name;
    const char* compression;
    const char* headerText; // how exrheader names it
    int width, height;
    int type;
};

// PIZ packs 32 lines to a block and ZIP 16, and the heights are chosen around that: 33 and 97
// leave a last block of one line, 70 leaves 6, and 45 leaves 13 in either. The 1 x 1 case has
// almost nothing to compress.
const ExrPeerCase kCases[] = {
    {"noneHalf", "none", "none", 37, 45, 1},
    {"zipHalf", "zip", "zip, multi-scanline blocks", 37, 45, 1},
    {"zipFloat", "zip", "zip, multi-scanline blocks", 21, 40, 2},
    {"pizHalf", "piz", "piz", 37, 45, 1},
    {"pizFloat", "piz", "piz", 33, 70, 2},
    {"pizUint", "piz", "piz", 17, 33, 0},
    {"pizLarge", "piz", "piz", 300, 97, 1},
    {"pizTiny", "piz", "piz", 1, 1, 1},
};

class ExrPeerTest : public ::testing::TestWithParam<ExrPeerCase> {};

TEST_P(ExrPeerTest, ChannelsMatchWhatWasWritten)
{
    const ExrPeerCase& c = GetParam();
    TessTest::ExrTestFile file;
    file.width = c.width;
    file.height = c.height;
    file.channels = {{"A", c.type}, {"B", c.type}, {"G", c.type}, {"R", c.type}};
    TessTest::TempFolder folder;
    folder.Write("in.exr", file.Build());
    const std::string out = folder.Disk("out.exr");
    // The same file serves as both views, so the output has two copies of the four channels, eight
    // in all, and both are checked against one pattern.
    ASSERT_EQ(TessTest::RunCommand(std::string("exrmultiview -z ") + c.compression + " left '" + folder.Disk("in.exr") +
                                   "' right '" + folder.Disk("in.exr") + "' '" + out + "'"),
              0);
    const std::string header = TessTest::Capture("exrheader '" + out + "'");
    // Proves that the tool really used the compression asked for; otherwise a PIZ case could pass
    // without any PIZ data. The newline makes the match cover the whole of the tool's text.
    ASSERT_NE(header.find(std::string("compression (type compression): ") + c.headerText + "\n"), std::string::npos)
        << header;

    const std::string bytes = folder.Read("out.exr");
    // The stream is given a heap copy of its own, as nothing here deletes the block.
    uint8_t* block = new uint8_t[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    MemStream stream;
    stream.Open(block, bytes.size(), true);
    EXRLoader loader;
    ASSERT_TRUE(loader.Load(stream));
    ASSERT_EQ(loader.GetChannelCount(), 8);
    ASSERT_EQ(loader.GetWidth(), c.width);
    ASSERT_EQ(loader.GetHeight(), c.height);
    // HALF samples take 2 bytes, UINT and FLOAT 4.
    const int size = c.type == 1 ? 2 : 4;
    std::vector<uint8_t> samples(size_t(c.width) * c.height * size);
    for (int channel = 0; channel < 8; ++channel) {
        std::string name = loader.GetChannelName(channel);
        // Channels are matched by name, since their order in the rewritten file need not be the
        // order written here. "right.G" becomes "G" and finds the same source as the plain "G".
        if (name.rfind("right.", 0) == 0) name = name.substr(6);
        int source = -1;
        for (size_t k = 0; k < file.channels.size(); ++k)
            if (file.channels[k].name == name) source = int(k);
        // A name that matches no written channel stops the test before source is used in the
        // pattern.
        ASSERT_GE(source, 0) << loader.GetChannelName(channel);
        EXPECT_EQ(loader.GetPixelType(channel), c.type);
        // The step between samples equals the sample size, so one channel comes out packed and can
        // be compared as a single run of bytes.
        loader.CopyChannel(samples.data(), channel, size, uint32_t(size), 0);
        // The pattern is numbered by the channel's position in the file written here.
        std::string expected;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const float v = TessTest::ExrSample(source, x, y);
                if (c.type == 1) {
                    const uint16_t h = TessTest::ToHalf(v);
                    expected += char(h & 0xFF);
                    expected += char(h >> 8);
                } else if (c.type == 2) {
                    uint32_t bits;
                    std::memcpy(&bits, &v, 4);
                    TessTest::ExrTestFile::Put32(expected, bits);
                } else {
                    // The same formula as in RawLines; the two must change together. The pattern's
                    // lowest value, -100, gives -400 + 1000 = 600, so the number stays positive.
                    TessTest::ExrTestFile::Put32(expected, uint32_t(int32_t(v * 4) + 1000));
                }
            }
        // The compressions used here are lossless, so the bytes must be equal, with no tolerance.
        ASSERT_EQ(std::memcmp(samples.data(), expected.data(), samples.size()), 0)
            << c.name << " channel " << loader.GetChannelName(channel);
    }
}

// Names the tests after the cases, so a failure shows "pizTiny" rather than an index.
INSTANTIATE_TEST_SUITE_P(Compressions, ExrPeerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ExrPeerCase>& c) { return std::string(c.param.name); });

} // namespace
