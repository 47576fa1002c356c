/*
 * Checks how a GeFilename normalises its text, recognises preset names and carries memory blocks,
 * streams and channels, then how write buffers grow and how FileExists tells kinds of path apart.
 * The name tests set text, read it back through Chars and compare it with a table row. The block
 * tests compare pointers rather than contents, because sharing is what they check. The buffer test
 * drives AppendToMemoryBlock directly on a MemoryBlock, with no file name involved, and the last
 * test works on a real temporary directory.
 */
#include "ValueTestSupport.h"

#include "sdk/c4dfile/GeFilename.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;
using namespace Tessarine::c4dfile::valuetest;

TEST(C4DFilenameTest, SetNameDropsOneSeparatorThenTrailingSpaces)
{
    struct Case {
        std::u16string given, stored;
    };
    const std::vector<Case> cases = {
            {u"C:\\scenes\\", u"C:\\scenes"},
            {u"preset://lib/", u"preset://lib"},
            {u"preset://lib\\", u"preset://lib\\"},
            {u"plain/", u"plain/"},
            {u"name  ", u"name"},
            {u"dir\\ ", u"dir\\"},
            {u"dir\\\\", u"dir\\"},
            {u"", u""},
    };
    for (const Case& c : cases) {
        GeFilename name;
        name.SetName(GeString(c.given.data(), static_cast<int32_t>(c.given.size())));
        EXPECT_TRUE(Chars(name.GetName()) == c.stored);
    }
}

TEST(C4DFilenameTest, PresetNames)
{
    struct Case {
        std::u16string text;
        bool preset;
    };
    // The prefix must match from the first character and in lower case. The test sees the stored
    // text, so SetName's trimming can turn a bare prefix into an ordinary name.
    const std::vector<Case> cases = {
            {u"preset://materials/x", true},
            {u"preset://", false}, // its separator goes: "preset:/"
            {u"Preset://materials/x", false},
            {u" preset://materials/x", false},
            {u"preset:/", false},
    };
    for (const Case& c : cases) {
        GeFilename name;
        name.SetName(GeString(c.text.data(), static_cast<int32_t>(c.text.size())));
        EXPECT_EQ(name.IsPreset(), c.preset);
    }
    uint8_t bytes[4] = {1, 2, 3, 4};
    GeFilename memory;
    memory.SetName(Text(u"preset://x"));
    // Once a block is attached, the name no longer counts as a preset, whatever text was set
    // before.
    memory.SetMemoryBlock(bytes, 4);
    EXPECT_FALSE(memory.IsPreset());
}

// Copies name the block of the file name they were copied from; a copy
// that takes a block of its own leaves the original's bytes alone.
TEST(C4DFilenameTest, CopiesShareTheMemoryBlock)
{
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    GeFilename original;
    original.SetMemoryBlock(bytes, 8);
    GeFilename copy(original);
    ASSERT_NE(copy.GetMemoryBlock(), nullptr);
    EXPECT_EQ(copy.GetMemoryBlock(), original.GetMemoryBlock());
    EXPECT_EQ(copy.GetMemoryBlock()->data, bytes);
    EXPECT_EQ(copy.GetMemoryBlock()->size, 8);
    EXPECT_EQ(copy.GetMemoryBlock()->flags, MemoryBlockRead);

    GeFilename assigned;
    // The target starts with a name and no block, so the pointer seen after the assignment can
    // only have come from the original.
    assigned.SetName(Text(u"x"));
    assigned = original;
    EXPECT_EQ(assigned.GetMemoryBlock(), original.GetMemoryBlock());

    uint8_t other[2] = {9, 9};
    // The copy still shares the original's block here. Giving it new bytes must attach a different
    // block, not rewrite the shared one, or the original would point at other.
    copy.SetMemoryBlock(other, 2);
    EXPECT_NE(copy.GetMemoryBlock(), original.GetMemoryBlock());
    EXPECT_EQ(original.GetMemoryBlock()->data, bytes);
    EXPECT_EQ(original.GetMemoryBlock()->flags, MemoryBlockRead);

    // Assigning a name without a block keeps the block the target has.
    GeFilename plain;
    plain.SetName(Text(u"disk.c4d"));
    assigned = plain;
    EXPECT_EQ(assigned.GetMemoryBlock(), original.GetMemoryBlock());
    EXPECT_TRUE(Chars(assigned.GetName()) == u"disk.c4d");
}

// Names never carry objects: a name spelled like a stream or channel marker
// with an address is only text; objects attach through the typed fields.
TEST(C4DFilenameTest, StreamsAndChannelsAttachOnlyThroughFields)
{
    GeFilename name;
    name.SetName(Text(u"?_is  0x7fffdeadbeef"));
    EXPECT_EQ(name.GetStreamPointer(), nullptr);
    name.SetName(Text(u"?ipc  0x1234"));
    EXPECT_EQ(name.GetChannelPointer(), nullptr);

    // Only the pointer value is stored and compared; the test never reads through it.
    auto* stream = reinterpret_cast<ByteStream*>(&name);
    name.SetStream(stream);
    GeFilename copy(name);
    EXPECT_EQ(copy.GetStreamPointer(), stream);
    EXPECT_EQ(copy.GetChannelPointer(), nullptr);
}

TEST(C4DFilenameTest, WriteBufferChunksGrow)
{
    std::vector<uint8_t> data(300000);
    // The pattern repeats after 256 bytes, and 50000 is not a multiple of 256, so the second chunk
    // must begin with 48 (80 * 7 modulo 256), not 0. A chunk restarted from the wrong offset would
    // show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);

    MemoryBlock block;
    ASSERT_TRUE(AppendToMemoryBlock(block, data.data(), 30000));
    // This write straddles two chunks: 20000 bytes fill the first up to 50000 and the other 10000
    // open the second, hence last 1 and fill 10000.
    ASSERT_TRUE(AppendToMemoryBlock(block, data.data() + 30000, 30000));
    MemoryWriteBuffer* buffer = block.writeBuffer;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->last, 1);
    EXPECT_EQ(buffer->chunks[0].length, 50000);
    EXPECT_EQ(buffer->chunks[1].length, 100000);
    EXPECT_EQ(buffer->fill, 10000);
    EXPECT_EQ(std::vector<uint8_t>(buffer->chunks[0].data, buffer->chunks[0].data + 50000),
              std::vector<uint8_t>(data.begin(), data.begin() + 50000));
    EXPECT_EQ(std::vector<uint8_t>(buffer->chunks[1].data, buffer->chunks[1].data + 10000),
              std::vector<uint8_t>(data.begin() + 50000, data.begin() + 60000));
    // Appending nothing succeeds even with a null pointer and leaves the size at 50000 + 10000.
    EXPECT_TRUE(AppendToMemoryBlock(block, nullptr, 0));
    EXPECT_EQ(MemoryWriteBufferSize(block.writeBuffer), 60000);
    ReleaseMemoryBlock(block);
    EXPECT_EQ(block.writeBuffer, nullptr);

    MemoryBlock big;
    // A first write larger than 50000 goes into one chunk big enough for it, not into a chain.
    ASSERT_TRUE(AppendToMemoryBlock(big, data.data(), 130000));
    EXPECT_EQ(big.writeBuffer->chunks[0].length, 150000);
    EXPECT_EQ(big.writeBuffer->fill, 130000);
    ReleaseMemoryBlock(big);

    // Small writes: 50000, 100000, ... 1600000, then 2000000 each.
    MemoryBlock stream;
    const std::vector<uint8_t> piece(40000, 1);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(AppendToMemoryBlock(stream, piece.data(), 40000));
    const std::vector<int32_t> expected = {50000, 100000, 200000, 400000, 800000, 1600000, 2000000, 2000000};
    // Stops the test before the loop below would read chunks that were never filled. The first
    // eight hold 7150000 bytes, less than the 8000000 written, so a ninth is needed too.
    ASSERT_GE(stream.writeBuffer->last, 7);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(stream.writeBuffer->chunks[i].length, expected[i]);
    EXPECT_EQ(MemoryWriteBufferSize(stream.writeBuffer), 200 * 40000);
    ReleaseMemoryBlock(stream);
}

TEST(C4DFilenameTest, FileExistsTellsFilesFromDirectories)
{
    const std::string dir = ::testing::TempDir() + "c4d_filename_exists";
    // With -p the command also succeeds when the directory is left from an earlier run; only the
    // file is removed at the end.
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::string file = dir + "/scene \xC3\xA9.c4d";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // checks.
    std::ofstream(file) << "x";
    const GeString dirName(dir.c_str(), EncodingUtf8);
    const GeString fileName(file.c_str(), EncodingUtf8);
    // The second argument picks the kind: 1 accepts only a directory, 0 only a file, so each path
    // must fail under the other value.
    EXPECT_TRUE(FileExists(dirName, 1));
    EXPECT_FALSE(FileExists(dirName, 0));
    EXPECT_TRUE(FileExists(fileName, 0));
    EXPECT_FALSE(FileExists(fileName, 1));
    EXPECT_FALSE(FileExists(GeString((dir + "/missing").c_str(), EncodingUtf8), 0));
    EXPECT_FALSE(FileExists(GeString(), 0));
    std::remove(file.c_str());
}
