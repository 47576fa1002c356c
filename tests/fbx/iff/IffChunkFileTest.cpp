// IFF chunk files through awIffFile4 and awIffFile8: the bytes written per group kind (padding, header forms,
// patched sizes), groups written to a pipe and closed by "GEND", the refusals of malformed files with their
// codes, and buffered mode.
#include "sdk/fbx/components/iff/awIffFile.h"
#include "sdk/fbx/core/FbxMemory.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace IffChunkFileCases {

using namespace Tessarine::fbx;

// Checks two chunk file classes from both sides: bytes they write are compared with strings built
// by hand, and hand-built strings are fed to their readers. A recursive-style walk flattens what a
// reader yields into one line of text, so a single comparison covers tags, nesting, data and the
// point where an error stopped it. Templates over the file class let one body serve the 32-bit and
// the 64-bit form. Most state is local to a test and its temporary folder; the exceptions are the
// class-wide buffered switch and the global event text that the parse callbacks append to.
std::string iffcRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of its statement, so the bytes are flushed and the
// file closed before the caller opens the path. Opening truncates, which lets a test reuse one
// path for several contents.
void iffcWrite(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Most significant byte first: 20 becomes 00 00 00 14. It also turns a tag's value back into its
// letters, as 0x464F5234 gives "FOR4", which is how the walk and the callbacks print tags.
std::string be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string be64(uint64_t v) { return be32(uint32_t(v >> 32)) + be32(uint32_t(v)); }

// Built by count because a literal of NUL characters would convert to an empty string.
std::string zeros(size_t n) { return std::string(n, '\0'); }

// A chunk in the 32-bit or the 64-bit header form.
std::string chunk4(const char* tag, uint32_t size, const std::string& data) { return std::string(tag, 4) + be32(size) + data; }
// The 64-bit header takes 16 bytes: tag, four zero bytes, eight-byte size. The size is written as
// given and not compared with the data, so a case can claim any length; padding is left to the
// caller as well.
std::string chunk8(const char* tag, uint64_t size, const std::string& data)
{
    return std::string(tag, 4) + zeros(4) + be64(size) + data;
}

// Walks a whole file into a flat description: "group TAG TYPE {", "TAG:data", "}" ... or "error N".
template <class File>
std::string iffcWalk(File& file)
{
    std::string out;
    int depth = 0;
    // The bound turns a reader that stops advancing into a "runaway" result instead of a test that
    // hangs.
    for (int guard = 0; guard < 1000; ++guard) {
        awIffTag tag;
        typename File::Offset size = 0;
        // The answer picks the call that must follow: enterGroup for a group, endChunkRead or
        // readChunk for data, exitGroup at a group's end. Other codes end the walk and are
        // appended to the text gathered so far.
        const int code = file.nextChunk(tag, size);
        if (code == flibChunkIsGroup) {
            awIffTag type;
            awIffTag group;
            const int entered = file.enterGroup(type, &group);
            if (entered != 0) return out + "error " + std::to_string(entered);
            const uint32_t g = group.value(), t = type.value();
            out += std::string("[") + be32(g) + " " + be32(t) + " ";
            ++depth;
        } else if (code == 0 && size < 0) {
            // Data of unknown size (written to a stream) can only be skipped, up to its end mark.
            const int skipped = file.endChunkRead();
            if (skipped != 0) return out + "error " + std::to_string(skipped);
            out += be32(tag.value()) + "=skipped ";
        } else if (code == 0) {
            awIffTag read;
            typename File::Offset length = 0;
            // Null means failure only. An empty chunk must still give a non-null pointer with
            // length 0, otherwise "PDAT=" in the copy test would come out as an error.
            const void* data = file.readChunk(read, length);
            if (!data) return out + "error " + std::to_string(file.lastError());
            // The explicit length keeps NUL bytes inside the data, so text terminators show up in
            // the expected strings.
            out += be32(read.value()) + "=" + std::string(static_cast<const char*>(data), size_t(length)) + " ";
        } else if (code == flibEndOfGroup) {
            // The same code reports the end of a group and the end of the file; with no group
            // entered it is the normal end of the walk.
            if (depth == 0) return out;
            const int left = file.exitGroup();
            if (left != 0) return out + "error " + std::to_string(left);
            out += "] ";
            --depth;
        } else {
            return out + "error " + std::to_string(code);
        }
    }
    return out + "runaway";
}

// One group holding "ABCD" with 5 bytes, written with a known and an unknown chunk size.
template <class File>
void iffcWriteGroup(File& file, const char* groupTag, bool knownSize)
{
    // A failed ASSERT returns from this helper only, so the calling test continues with the
    // failure recorded.
    ASSERT_EQ(file.beginGroup(awIffTag(groupTag), awIffTag("TYPE")), 0);
    if (knownSize) {
        ASSERT_EQ(file.writeChunk(awIffTag("ABCD"), 5, "12345"), 0);
    } else {
        // Without a size argument the chunk's length is settled by endChunk from the bytes
        // written. On a seekable file the result must match the known-size branch byte for byte.
        ASSERT_EQ(file.beginChunk(awIffTag("ABCD")), 0);
        ASSERT_EQ(file.writeChunkBytes("12345", 5), 5);
        ASSERT_EQ(file.endChunk(), 0);
    }
    ASSERT_EQ(file.endGroup(), 0);
}

TEST(IffChunkFile, PaddingPerGroupKind)
{
    TessTest::TempFolder folder;
    struct Case {
        const char* group;
        bool wide;
        std::string expected;
    };
    // A chunk's padding counts towards its group's size, the group's own padding does not. FOR4:
    // type 4 + header 8 + data 5 + padding 3 = 20. FORM: 4 + 8 + 5 + 1 = 18. FOR8: 4 + 16 + 5 + 3
    // = 28, followed by 4 uncounted bytes to reach 32.
    const Case cases[] = {
        // FOR4: 3 padding bytes, group size 20 patched in.
        {"FOR4", false, "FOR4" + be32(20) + "TYPE" + chunk4("ABCD", 5, "12345") + zeros(3)},
        // FORM: 1 padding byte; the group's 18 bytes need none.
        {"FORM", false, "FORM" + be32(18) + "TYPE" + chunk4("ABCD", 5, "12345") + zeros(1)},
        // FOR8: 16-byte headers, 3 padding bytes; the group (28 bytes) padded to 8.
        {"FOR8", true, chunk8("FOR8", 28, "TYPE") + chunk8("ABCD", 5, "12345") + zeros(3) + zeros(4)},
    };
    for (const Case& c : cases) {
        for (const bool known : {true, false}) {
            SCOPED_TRACE(std::string(c.group) + (known ? " known" : " unknown"));
            const std::string path = folder.Disk(std::string(c.group) + (known ? "k" : "u") + ".iff");
            if (c.wide) {
                awIffFile8 file;
                ASSERT_TRUE(file.open(path.c_str(), "w"));
                iffcWriteGroup(file, c.group, known);
                // Closing comes before the bytes are compared, so that everything written has
                // reached the disk.
                ASSERT_EQ(file.close(), 0);
            } else {
                awIffFile4 file;
                ASSERT_TRUE(file.open(path.c_str(), "w"));
                iffcWriteGroup(file, c.group, known);
                ASSERT_EQ(file.close(), 0);
            }
            EXPECT_EQ(iffcRead(path), c.expected);
            // Read back: the same contents whichever way the file was written.
            std::string walked;
            if (c.wide) {
                awIffFile8 file;
                ASSERT_TRUE(file.open(path.c_str(), "r"));
                walked = iffcWalk(file);
            } else {
                awIffFile4 file;
                ASSERT_TRUE(file.open(path.c_str(), "r"));
                walked = iffcWalk(file);
            }
            EXPECT_EQ(walked, std::string("[") + c.group + " TYPE ABCD=12345 ] ");
        }
    }
}

// Nested groups, several top-level groups and tagged chunks, with sizes patched on a file (no "GEND").
template <class File>
std::string iffcNestedRoundTrip(const std::string& path)
{
    // Gives the group tag in the class's own width: the expected texts show "FOR4" for one class
    // and "FOR8" for the other.
    const awIffTag form = File::groupTag(0);
    {
        File file;
        // EXPECT is used here because ASSERT needs a function returning void, and this one returns
        // the walk's text.
        EXPECT_TRUE(file.open(path.c_str(), "w"));
        EXPECT_EQ(file.beginGroup(form, awIffTag("HEAD")), 0);
        // Four bytes for three characters: the terminating NUL is part of the data and reappears
        // in the expected text.
        EXPECT_EQ(file.writeChunk(awIffTag("VRSN"), 4, "0.1"), 0);
        EXPECT_EQ(file.beginGroup(form, awIffTag("INNR")), 0);
        EXPECT_EQ(file.beginChunk(awIffTag("TEXT")), 0);
        // Each writeText call stores its terminator too, so the two calls make 4 + 5 = 9 bytes in
        // one chunk.
        EXPECT_EQ(file.writeText("abc"), 0);
        EXPECT_EQ(file.writeText("defg"), 0);
        EXPECT_EQ(file.endChunk(), 0);
        EXPECT_EQ(file.endGroup(), 0);
        // The prefix tag becomes the first four data bytes; a plain read returns the 7 bytes
        // "PRFXxyz".
        EXPECT_EQ(file.writeTaggedChunk(awIffTag("TAGD"), 3, "xyz", awIffTag("PRFX")), 0);
        EXPECT_EQ(file.endGroup(), 0);
        EXPECT_EQ(file.beginGroup(form, awIffTag("NEXT")), 0);
        EXPECT_EQ(file.writeChunk(awIffTag("ONE1"), 1, "z"), 0);
        // Left open: close ends the chunk and the group.
        EXPECT_EQ(file.beginChunk(awIffTag("OPEN")), 0);
        EXPECT_EQ(file.writeChunkBytes("tail", 4), 4);
        EXPECT_EQ(file.close(), 0);
    }
    const std::string bytes = iffcRead(path);
    // Both marks belong to output that cannot be patched. Finding either here would mean that a
    // size was left unknown on a seekable file.
    EXPECT_EQ(bytes.find("GEND"), std::string::npos);
    EXPECT_EQ(bytes.find("EOVC"), std::string::npos);
    File file;
    EXPECT_TRUE(file.open(path.c_str(), "r"));
    return iffcWalk(file);
}

TEST(IffChunkFile, UpdateModeAppendsGroups)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("append.mcx");
    for (int round = 0; round < 3; ++round) {
        awIffFile8 file;
        ASSERT_TRUE(file.open(path.c_str(), round == 0 ? "w" : "r+"));
        // Moving to the end before beginGroup puts each group behind the earlier ones. Round 0
        // does the same on an empty file, where it has to succeed too.
        ASSERT_EQ(file.seek(0, 2), 0);
        ASSERT_EQ(file.beginGroup(awIffTag("FOR8"), awIffTag("MYCH")), 0);
        const std::string value = "frame" + std::to_string(round);
        ASSERT_EQ(file.writeChunk(awIffTag("TIME"), int64_t(value.size()), value.data()), 0);
        ASSERT_EQ(file.endGroup(), 0);
        ASSERT_EQ(file.close(), 0);
    }
    awIffFile8 file;
    ASSERT_TRUE(file.open(path.c_str(), "r"));
    EXPECT_EQ(iffcWalk(file), "[FOR8 MYCH TIME=frame0 ] [FOR8 MYCH TIME=frame1 ] [FOR8 MYCH TIME=frame2 ] ");
}

TEST(IffChunkFile, UnknownSizesPatchedOnFile)
{
    TessTest::TempFolder folder;
    // The NULs are appended as single characters, since one inside a literal would cut the string
    // short there.
    const std::string expected4 = std::string("[FOR4 HEAD VRSN=0.1") + '\0' + " [FOR4 INNR TEXT=abc" + '\0' + "defg" + '\0' +
                                  " ] TAGD=PRFXxyz ] [FOR4 NEXT ONE1=z OPEN=tail ] ";
    EXPECT_EQ(iffcNestedRoundTrip<awIffFile4>(folder.Disk("n4.iff")), expected4);
    std::string expected8 = expected4;
    // Each replacement removes the match it found, so searching from the start again ends once no
    // "FOR4" is left.
    for (size_t at = expected8.find("FOR4"); at != std::string::npos; at = expected8.find("FOR4")) expected8[at + 3] = '8';
    EXPECT_EQ(iffcNestedRoundTrip<awIffFile8>(folder.Disk("n8.iff")), expected8);

    // The 5-byte unknown-size chunk in a FOR4 group: padded to 8, its size field reads 5.
    const std::string bytes = iffcRead(folder.Disk("n4.iff"));
    const size_t text = bytes.find("TEXT");
    ASSERT_NE(text, std::string::npos);
    // The size field follows the four tag bytes and counts the data alone, without padding.
    EXPECT_EQ(bytes.substr(text + 4, 4), be32(9)); // "abc\0defg\0"
    // The data begins 8 bytes after the tag. Its 9 bytes are followed by 3 zeros, which brings
    // them to 12, a multiple of 4.
    EXPECT_EQ(bytes.substr(text + 8 + 9, 3), zeros(3));
}

// A group written to a pipe: sizes stay unknown, data chunks end with the end mark, the group with "GEND".
template <class File>
void iffcPipeRoundTrip(const std::string& groupTag, const std::string& expectedMark)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
        File file;
        ASSERT_TRUE(file.open(("fd:" + std::to_string(ends[1])).c_str(), "w", flibNameAllowKinds));
        EXPECT_NE(file.flags() & flibFlagSequential, 0u);
        ASSERT_EQ(file.beginGroup(awIffTag(groupTag.c_str()), awIffTag("PIPE")), 0);
        ASSERT_EQ(file.writeChunk(awIffTag("KNWN"), 3, "abc"), 0);
        ASSERT_EQ(file.beginChunk(awIffTag("UNKN")), 0);
        ASSERT_EQ(file.writeChunkBytes("12345", 5), 5);
        ASSERT_EQ(file.endChunk(), 0);
        ASSERT_EQ(file.endGroup(), 0);
        // Nothing else closes the write end, so close must release the descriptor. If it stayed
        // open, the read loop below would block instead of seeing the end of the pipe. The output
        // must also fit the pipe's buffer, because reading starts only after writing is done.
        ASSERT_EQ(file.close(), 0);
    }
    std::string bytes;
    {
        // Read the pipe's bytes to look at them, then feed them again through a second pipe.
        char piece[512];
        ssize_t n = 0;
        while ((n = ::read(ends[0], piece, sizeof piece)) > 0) bytes.append(piece, size_t(n));
        ::close(ends[0]);
    }
    EXPECT_NE(bytes.find("GEND"), std::string::npos);
    EXPECT_NE(bytes.find(expectedMark), std::string::npos);
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(ends[1]);
    File file;
    ASSERT_TRUE(file.open(("fd:" + std::to_string(ends[0])).c_str(), "r", flibNameAllowKinds));
    // KNWN carries its length and can be read; UNKN was begun without one, so the walk can only
    // skip to its end mark.
    EXPECT_EQ(iffcWalk(file), "[" + groupTag + " PIPE KNWN=abc UNKN=skipped ] ");
    // Pointers into a sequential input of unknown length are refused.
    EXPECT_EQ(file.readPointer(4), nullptr);
    EXPECT_EQ(flibGetError(), flibErrSize);
}

TEST(IffChunkFile, GroupOnPipeEndsWithGend)
{
    // The end mark is itself a chunk header whose size has just the top bit set, in the width of
    // the file class.
    iffcPipeRoundTrip<awIffFile4>("FOR4", "EOVC" + be32(0x80000000u));
    iffcPipeRoundTrip<awIffFile8>("FOR8", "EOVC" + zeros(4) + be64(0x8000000000000000ull));
}

// Groups nested the given number of levels deep around one data chunk, and the walk of the levels accepted.
std::string iffcNested(int levels)
{
    // Built from the inside out, each size covering the type tag and all inner bytes. The leaf
    // takes 12 bytes, so the innermost group states 4 + 12 = 16 and the next one 4 + 24 = 28.
    std::string inner = chunk4("LEAF", 4, "leaf");
    for (int i = 0; i < levels; ++i) inner = "FOR4" + be32(uint32_t(4 + inner.size())) + "NEST" + inner;
    return inner;
}

// Only the opening parts are produced, because the walk stops at an error before any group is
// left.
std::string iffcNestedWalk(int levels)
{
    std::string out;
    for (int i = 0; i < levels; ++i) out += "[FOR4 NEST ";
    return out;
}

TEST(IffChunkFile, MalformedFilesAreRefusedWithTheirCodes)
{
    TessTest::TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
        bool wide;
        std::string expected;
    };
    // Size 16 leaves room for the type, one 8-byte chunk header and 4 data bytes, so a chunk
    // claiming 8 bytes overruns the group.
    const std::string group4 = "FOR4" + be32(4 + 8 + 4) + "TYPE";
    // The text before "error" fixes where the refusal happens as well as its code. Sizes are
    // signed: 0xFFFFFFF0 is -16 in 32 bits. Some entries must be accepted, such as the frame
    // chunks, whose size fields hold 0 while each yields 4 bytes: 4 + 12 + 12 = 28 for the group.
    // Of 70 nested levels, 64 are entered and the next is refused.
    const Case cases[] = {
        {"data chunk at top level", chunk4("ABCD", 4, "abcd"), false, "error 12"},
        {"unsupported width digit", chunk4("FOR2", 4, "TYPE"), false, "error 34"},
        {"PROP outside a LIST", "FOR4" + be32(4 + 12) + "TYPE" + chunk4("PRO4", 4, "PTYP"), false, "[FOR4 TYPE error 14"},
        {"PROP inside a LIST", "LIS4" + be32(4 + 12) + "TYPE" + chunk4("PRO4", 4, "PTYP"), false,
         "[LIS4 TYPE [PRO4 PTYP ] ] "},
        {"chunk past its group", group4 + chunk4("ABCD", 8, "abcdefgh"), false, "[FOR4 TYPE error 16"},
        {"less than a header left", "FOR4" + be32(4 + 4) + "TYPE" + "ABCD", false, "[FOR4 TYPE error 5"},
        {"negative size in a group", group4 + chunk4("ABCD", 0xFFFFFFF0u, "abcd"), false, "[FOR4 TYPE error 16"},
        {"negative size at top level", chunk4("FOR4", 0xFFFFFFF0u, "TYPE"), false, "error 12"},
        {"PATH chunk", group4 + chunk4("PATH", 4, "abcd"), false, "[FOR4 TYPE error 10"},
        {"GEND before a known end", "FOR4" + be32(4 + 8 + 12) + "TYPE" + chunk4("GEND", 0, "") + chunk4("ABCD", 4, "abcd"),
         false, "[FOR4 TYPE error 19"},
        {"GEND closing a patched-size group", "FOR4" + be32(0x80000001u) + "TYPE" + chunk4("ABCD", 4, "abcd") + chunk4("GEND", 0, ""),
         false, "[FOR4 TYPE ABCD=abcd ] "},
        {"group larger than the file", "FOR4" + be32(0x7FFFFFF0u) + "TYPE" + chunk4("ABCD", 4, "abcd"), false, "error 16"},
        {"64-bit chunk of 2^40 bytes", chunk8("FOR8", 4 + 16 + 2, "TYPE") + chunk8("ABCD", 1ull << 40, "ab"), true,
         "[FOR8 TYPE error 16"},
        {"64-bit negative size", chunk8("FOR8", 4 + 16 + 2, "TYPE") + chunk8("ABCD", 0x8000000000000010ull, "ab"), true,
         "[FOR8 TYPE error 16"},
        {"unknown size with no end mark", group4.substr(0, 4) + be32(0x80000002u) + "TYPE" + chunk4("ABCD", 0x80000002u, "abcdabcd"),
         false, "[FOR4 TYPE error 15"},
        {"compressed-looking bytes are data", "\x1F\x9D" + zeros(14), false, "error 12"},
        {"truncated group", "FOR4" + be32(100) + "TY", false, "error 16"},
        {"frame chunks sized by the next frame tag",
         "FOR4" + be32(28) + "TYPE" + chunk4("FRAM", 0, "abcd") + chunk4("GRUP", 0, "wxyz"), false,
         "[FOR4 TYPE FRAM=abcd GRUP=wxyz ] "},
        {"nesting too deep", iffcNested(70), false, iffcNestedWalk(64) + "error 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Disk("case.iff");
        iffcWrite(path, c.bytes);
        std::string walked;
        if (c.wide) {
            awIffFile8 file;
            ASSERT_TRUE(file.open(path.c_str(), "r"));
            walked = iffcWalk(file);
        } else {
            awIffFile4 file;
            ASSERT_TRUE(file.open(path.c_str(), "r"));
            walked = iffcWalk(file);
        }
        EXPECT_EQ(walked, c.expected);
    }
}

TEST(IffChunkFile, ReadChunkAllocAndTaggedChunks)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("alloc.iff");
    iffcWrite(path, "FOR4" + be32(4 + 12 + 12 + 12) + "TYPE" + chunk4("DATA", 4, "wxyz") + chunk4("TAGC", 4, "ABCD") +
                        chunk4("BIGC", 0x7FFFFFF0u, "1234"));
    awIffFile4 file;
    ASSERT_TRUE(file.open(path.c_str(), "r"));
    awIffTag tag;
    awIffTag type;
    int32_t size = 0;
    ASSERT_EQ(file.nextChunk(tag, size), flibChunkIsGroup);
    ASSERT_EQ(file.enterGroup(type), 0);
    // The caller owns the returned block and gives it back with MemRelease. No nextChunk call is
    // needed before a read.
    void* block = file.readChunkAlloc(tag, size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(block), 4), "wxyz");
    MemRelease(block);
    awIffTag prefix;
    // The chunk's 4 bytes are all prefix, so the remainder is empty: still a non-null pointer,
    // with size 0.
    const void* rest = file.readTaggedChunk(tag, prefix, size);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(prefix, awIffTag("ABCD"));
    EXPECT_EQ(size, 0);
    // A size near 2 GiB in a 48-byte file is refused before anything is allocated.
    EXPECT_EQ(file.readChunkAlloc(tag, size), nullptr);
    EXPECT_EQ(file.lastError(), flibErrSize);
}

TEST(IffChunkFile, BufferedModeWritesExactSizes)
{
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("buffered.iff");
    {
        awIffFile4 file;
        ASSERT_TRUE(file.open(path.c_str(), "w"));
        // The switch belongs to the class, not to this object, and ending the outermost group
        // turns it off again. It therefore has to be set anew for the second file.
        awIffFile::setBuffered(true);
        ASSERT_EQ(file.beginGroup(awIffTag("FOR4"), awIffTag("BUFF")), 0);
        ASSERT_EQ(file.writeChunk(awIffTag("ONE1"), 5, "12345"), 0);
        ASSERT_EQ(file.beginChunk(awIffTag("TWO2")), 0);
        ASSERT_EQ(file.writeChunkBytes("ab", 2), 2);
        ASSERT_EQ(file.writeText("cd"), 0);
        ASSERT_EQ(file.endChunk(), 0);
        ASSERT_EQ(file.endGroup(), 0);
        EXPECT_FALSE(awIffFile::buffered());
        ASSERT_EQ(file.close(), 0);
    }
    // Each chunk takes 8 + 5 + 3 = 16 bytes, so the group states 36. TWO2 holds 5 bytes: "ab",
    // then "cd" with its terminator.
    EXPECT_EQ(iffcRead(path), "FOR4" + be32(4 + 16 + 16) + "BUFF" + chunk4("ONE1", 5, "12345") + zeros(3) +
                                  chunk4("TWO2", 5, std::string("abcd") + '\0') + zeros(3));

    // Past 64 KiB the group goes straight to the file: still one readable group.
    {
        awIffFile8 file;
        ASSERT_TRUE(file.open(path.c_str(), "w"));
        awIffFile::setBuffered(true);
        ASSERT_EQ(file.beginGroup(awIffTag("FOR8"), awIffTag("BIGG")), 0);
        ASSERT_EQ(file.writeChunk(awIffTag("SMAL"), 1, "s"), 0);
        ASSERT_EQ(file.beginChunk(awIffTag("LARG")), 0);
        const std::string large(70000, 'x');
        ASSERT_EQ(file.writeChunkBytes(large.data(), 40000), 40000);
        // The first 40000 bytes stay below 65536; this call crosses the limit while the chunk is
        // still open, so both its size and the group's must come out right afterwards.
        ASSERT_EQ(file.writeChunkBytes(large.data(), 30000), 30000);
        ASSERT_EQ(file.endChunk(), 0);
        ASSERT_EQ(file.endGroup(), 0);
        ASSERT_EQ(file.close(), 0);
        EXPECT_FALSE(awIffFile::buffered());
    }
    awIffFile8 file;
    ASSERT_TRUE(file.open(path.c_str(), "r"));
    EXPECT_EQ(iffcWalk(file), "[FOR8 BIGG SMAL=s LARG=" + std::string(70000, 'x') + " ] ");

#ifdef NDEBUG
    // Misuse is a failure result (release builds), never the end of the process.
    awIffFile4 misuse;
    ASSERT_TRUE(misuse.open(folder.Disk("misuse.iff").c_str(), "w"));
    awIffFile::setBuffered(true);
    EXPECT_NE(misuse.endGroup(), 0);
    EXPECT_NE(misuse.endChunk(), 0);
    ASSERT_EQ(misuse.beginGroup(awIffTag("FOR4"), awIffTag("TYPE")), 0);
    // Nested groups are accepted in normal mode, but a second group inside a buffered one is
    // refused.
    EXPECT_NE(misuse.beginGroup(awIffTag("FOR4"), awIffTag("TYPE")), 0);
    // The group was never ended, so the class-wide switch is still on and would carry over into
    // later files unless reset here.
    awIffFile::setBuffered(false);
    misuse.closeAbandon();
#endif
}

// The callbacks are plain functions without a context argument, so they collect their events in a
// global, which must be cleared before each parse.
std::string gIffcEvents;
int iffcOnChunk(awIffFile4&, awIffTag tag, int32_t size)
{
    gIffcEvents += be32(tag.value()) + ":" + std::to_string(size) + " ";
    // Any answer other than 0 stops the parse and is returned by it unchanged; the STOP chunk
    // triggers that here.
    return tag == awIffTag("STOP") ? 47 : 0;
}
int iffcOnForm(awIffFile4&, awIffTag group, awIffTag type)
{
    gIffcEvents += "form " + be32(group.value()) + "/" + be32(type.value()) + " ";
    return 0;
}
int iffcOnList(awIffFile4&, awIffTag group, awIffTag type)
{
    gIffcEvents += "list " + be32(group.value()) + "/" + be32(type.value()) + " ";
    return 0;
}

TEST(IffChunkFile, ParseWalkAndCopy)
{
    TessTest::TempFolder folder;
    const std::string source = folder.Disk("source.iff");
    // The sizes nest: PRO4 holds 4 + 8 = 12 and takes 20 with its header; FOR4 holds 4 + 16 + 8 =
    // 28 and takes 36; the list holds 4 + 20 + 36 = 60.
    iffcWrite(source, "LIS4" + be32(4 + 20 + 36) + "LTYP" + "PRO4" + be32(12) + "PTYP" + chunk4("PDAT", 0, "") + "FOR4" +
                          be32(28) + "FTYP" + chunk4("DATA", 5, "12345") + zeros(3) + chunk4("STOP", 0, ""));
    awIffHandler4 handler;
    EXPECT_TRUE(handler.setKind(2));
#ifdef NDEBUG
    EXPECT_FALSE(handler.setKind(5)); // a failure result, not the end of the process
#endif
    EXPECT_EQ(handler.kind(), 2);
    handler.chunk[1] = iffcOnChunk;
    handler.formBegin[1] = iffcOnForm;
    handler.listBegin[1] = iffcOnList;
    {
        awIffFile4 file;
        ASSERT_TRUE(file.open(source.c_str(), "r"));
        gIffcEvents.clear();
        // A callback's answer other than 0 ends the walk.
        EXPECT_EQ(file.parse(&handler), 47);
        // A PROP group arrives through the list callback, and its end reaches the chunk callback
        // as "GEND:0" although the file contains no such chunk. DATA reports 5, its size without
        // padding.
        EXPECT_EQ(gIffcEvents, "list LIS4/LTYP list PRO4/PTYP PDAT:0 GEND:0 form FOR4/FTYP DATA:5 STOP:0 ");
    }
    // The copy of the whole group reads back the same.
    const std::string target = folder.Disk("copy.iff");
    {
        awIffFile4 from;
        awIffFile4 to;
        ASSERT_TRUE(from.open(source.c_str(), "r"));
        ASSERT_TRUE(to.open(target.c_str(), "w"));
        EXPECT_EQ(awIffFile4::copy(from, to), 0);
        // One call copies one top-level group; with the input used up, the next call answers with
        // the end code instead of an error.
        EXPECT_EQ(awIffFile4::copy(from, to), flibEndOfGroup);
        EXPECT_EQ(to.close(), 0);
    }
    awIffFile4 copied;
    ASSERT_TRUE(copied.open(target.c_str(), "r"));
    EXPECT_EQ(iffcWalk(copied), "[LIS4 LTYP [PRO4 PTYP PDAT= ] [FOR4 FTYP DATA=12345 STOP= ] ] ");
}

TEST(IffChunkFile, WriteRefusals)
{
    TessTest::TempFolder folder;
    awIffFile4 file;
    ASSERT_TRUE(file.open(folder.Disk("refuse.iff").c_str(), "w"));
    EXPECT_EQ(file.writeChunk(awIffTag("ABCD"), 1, "x"), flibErrTopLevel);
    EXPECT_EQ(file.beginGroup(awIffTag("FOR4"), awIffTag(0x80000000u)), flibErrGroupType);
    EXPECT_EQ(file.beginGroup(awIffTag("FOR3"), awIffTag("TYPE")), flibErrGroupWidth);
    // Succeeds on the same object, so the three refusals above left no group open and did not
    // block further writing.
    ASSERT_EQ(file.beginGroup(awIffTag("FOR4"), awIffTag("TYPE")), 0);
    EXPECT_EQ(file.beginGroup(awIffTag("PRO4"), awIffTag("TYPE")), flibErrPropOutsideList);
    // A known size that the data does not meet.
    ASSERT_EQ(file.beginChunk(awIffTag("SIZE"), 8), 0);
    // A write that would exceed the declared 8 bytes is refused whole. The return value is a byte
    // count, so the reason has to be fetched with flibGetError. The 4 bytes accepted next leave
    // the chunk short, which endChunk reports.
    EXPECT_EQ(file.writeChunkBytes("123456789", 9), 0);
    EXPECT_EQ(flibGetError(), flibErrOverrun);
    EXPECT_EQ(file.writeChunkBytes("1234", 4), 4);
    EXPECT_EQ(file.endChunk(), flibErrSize);
    EXPECT_EQ(file.resizeChunk(4), nullptr);
    EXPECT_EQ(file.lastError(), flibErrArguments);
    EXPECT_EQ(file.close(), 0);
}

} // namespace IffChunkFileCases
