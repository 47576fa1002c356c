// Loaders and savers through the library's file names, and bitmaps as image
// values inside HyperFiles.
#include "sdk/c4dfile/BaseBitmap.h"
#include "sdk/c4dfile/BmpSaver.h"
#include "sdk/c4dfile/BufferedFile.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeFilename.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/ImageStream.h"
#include "sdk/c4dfile/JpgLoader.h"
#include "sdk/c4dfile/JpgSaver.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Tessarine::c4dfile;

namespace {

using bfBytes = std::vector<uint8_t>;

// The result is a vector of its own, so callers can release the block afterwards and keep the
// bytes.
bfBytes bfBlockBytes(const MemoryBlock& block)
{
    return GetMemoryBlockBytes(block);
}

// A 24-bit RGB bitmap with a pattern.
void bfPaint(BaseBitmap& bitmap, int32_t width, int32_t height, int32_t depth = 24)
{
    // A failed ASSERT leaves only this helper, not the calling test. The colour type is fixed at
    // 2, so depth must be one that InitType accepts for RGB.
    ASSERT_EQ(bitmap.InitType(width, height, depth, 2, 0), 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap.port->WritePixel(x, y, x * 9, y * 13, (x ^ y) * 5, 0);
}

// Saves through a memory-block file name; the result code and the bytes.
int32_t bfSaveToBlock(BaseBitmap& bitmap, int32_t format, GeContainer* settings, int32_t flags, bfBytes& bytes)
{
    GeFilename name;
    // The name must be set up for memory writing before Save, which then puts its output in the
    // block that is read back below. When the save fails, bytes receives whatever the block holds.
    name.SetMemoryWriteBlock();
    const int32_t result = bitmap.Save(&name, format, settings, flags);
    bytes = bfBlockBytes(*name.GetMemoryBlock());
    return result;
}

// Calls the codec directly, past BaseBitmap::Save and its settings lookup, so tests have reference
// bytes for a known quality. A function that returns a value cannot use ASSERT, hence EXPECT.
bfBytes bfJpegOf(BaseBitmap& bitmap, int32_t quality, int32_t flags = 0)
{
    MemoryImageWriter writer;
    EXPECT_EQ(JpgSaver().SaveTo(writer, &bitmap, quality, flags), 1);
    return writer.Bytes();
}

// The BMP counterpart of bfJpegOf: reference bytes at a given resolution, made without a settings
// container.
bfBytes bfBmpOf(BaseBitmap& bitmap, int32_t dotsPerInch)
{
    MemoryImageWriter writer;
    EXPECT_EQ(BmpSaver().SaveTo(writer, &bitmap, dotsPerInch), 1);
    return writer.Bytes();
}

// The bytes a HyperFile writes after its 13-byte header.
bfBytes bfHyperWritten(const std::function<void(HyperFile&)>& body)
{
    MemoryBlock block;
    block.flags = MemoryBlockWrite;
    {
        // The HyperFile lives in an inner scope, so it is closed and destroyed before the block is
        // read and released.
        HyperFile out;
        EXPECT_TRUE(out.OpenMemoryWrite(kHyperFileSceneIdent, block));
        body(out);
        EXPECT_TRUE(out.Close());
    }
    bfBytes bytes = bfBlockBytes(block);
    ReleaseMemoryBlock(block);
    // Shorter output, as after a failed open, is returned as it is, since erasing 13 bytes from it
    // would run past the end.
    if (bytes.size() >= 13) bytes.erase(bytes.begin(), bytes.begin() + 13);
    return bytes;
}

// The reverse of bfHyperWritten: puts a 13-byte header before a body so that OpenMemory can read
// it.
bfBytes bfHeaderAnd(const bfBytes& body)
{
    bfBytes bytes = {'Q', 'C', '4', 'D', 0x43, 0x34, 0x44, 0x36, 0, 0, 0x32, 0xC8, 0};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

bfBytes bfBE32(int32_t v)
{
    // Most significant byte first, so 300 becomes 0, 0, 1, 44. The cast to unsigned keeps the
    // shifts free of sign bits for negative values.
    return {uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}

// Reads every row as three bytes per pixel, top row first and without padding, so two bitmaps can
// be compared as plain byte vectors.
bfBytes bfPixelsOf(BaseBitmap& bitmap)
{
    bfBytes pixels;
    bfBytes row(size_t(bitmap.GetBitmapWidth()) * 3);
    for (int32_t y = 0; y < bitmap.GetBitmapHeight(); ++y) {
        bitmap.ReadPixelRun(0, y, bitmap.GetBitmapWidth(), row.data(), 3, PixelModes::RGB, 0, 0);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    return pixels;
}

} // namespace

TEST(BitmapFiles, SaversReadTheirSettings)
{
    BaseBitmap bitmap;
    bfPaint(bitmap, 17, 9);
    // (format, settings entries, flags) -> the same bytes as the codec at
    // the expected setting.
    GeContainer quality40;
    quality40.SetInt32(SaverSettings::JpegQuality, 40);
    GeContainer qualityDouble;
    // A float setting is cut, not rounded: 40.9 has to give the same bytes as quality 40, and
    // 300.7 below the same as 300 dpi.
    qualityDouble.SetFloat(SaverSettings::JpegQuality, 40.9);
    GeContainer dpi300;
    dpi300.SetInt32(SaverSettings::BmpDotsPerInch, 300);
    GeContainer dpiDouble;
    dpiDouble.SetFloat(SaverSettings::BmpDotsPerInch, 300.7);
    // A container that lacks the saver's own entry must behave like no container at all, which
    // gives quality 95.
    GeContainer unrelated;
    unrelated.SetInt32(1, 5);
    const struct {
        const char* what;
        int32_t format;
        GeContainer* settings;
        int32_t flags;
        // Filled in while the table is built, by calling the codecs directly with the setting that
        // Save should arrive at. The defaults are 95 for JPEG and 72 dpi for BMP.
        bfBytes expected;
    } cases[] = {
            {"JPEG without settings", ImageFormats::Jpeg, nullptr, 0, bfJpegOf(bitmap, 95)},
            {"JPEG quality 40", ImageFormats::Jpeg, &quality40, 0, bfJpegOf(bitmap, 40)},
            {"JPEG quality as a double", ImageFormats::Jpeg, &qualityDouble, 0, bfJpegOf(bitmap, 40)},
            {"JPEG other settings", ImageFormats::Jpeg, &unrelated, 0, bfJpegOf(bitmap, 95)},
            {"grey JPEG", ImageFormats::Jpeg, nullptr, 16, bfJpegOf(bitmap, 95, 16)},
            {"BMP without settings", ImageFormats::Bmp, nullptr, 0, bfBmpOf(bitmap, 72)},
            {"BMP at 300 dpi", ImageFormats::Bmp, &dpi300, 0, bfBmpOf(bitmap, 300)},
            {"BMP dpi as a double", ImageFormats::Bmp, &dpiDouble, 0, bfBmpOf(bitmap, 300)},
    };
    for (const auto& c : cases) {
        bfBytes bytes;
        ASSERT_EQ(bfSaveToBlock(bitmap, c.format, c.settings, c.flags, bytes), 1) << c.what;
        EXPECT_TRUE(bytes == c.expected) << c.what;
    }
    bfBytes bytes;
    // The unknown format is refused before anything reaches the block, so the bytes that come back
    // are empty.
    EXPECT_EQ(bfSaveToBlock(bitmap, 1103, nullptr, 0, bytes), -3);
    EXPECT_TRUE(bytes.empty());
}

TEST(BitmapFiles, DiskFilesAndMemoryBlocks)
{
    TessTest::TempFolder folder;
    BaseBitmap bitmap;
    bfPaint(bitmap, 23, 11);
    GeFilename disk;
    disk.SetName(GeString(folder.Disk("saved.jpg").c_str(), EncodingUtf8));
    ASSERT_EQ(bitmap.Save(&disk, ImageFormats::Jpeg, nullptr, 0), 1);
    const std::string saved = folder.Read("saved.jpg");
    // The disk file must match the codec's output at the default quality byte for byte.
    EXPECT_TRUE(bfBytes(saved.begin(), saved.end()) == bfJpegOf(bitmap, 95));

    // Loading from disk and from a memory block gives the same pixels.
    BaseBitmap fromDisk, fromMemory;
    JpgLoader loader;
    ASSERT_EQ(loader.Load(&disk, &fromDisk, -1), 1);
    GeFilename memory;
    // The name is given a raw pointer into this vector, so the vector stays alive and unchanged
    // through the load.
    bfBytes copy(saved.begin(), saved.end());
    memory.SetMemoryBlock(copy.data(), int32_t(copy.size()));
    ASSERT_EQ(loader.Load(&memory, &fromMemory, -1), 1);
    EXPECT_EQ(fromDisk.GetBitmapWidth(), 23);
    EXPECT_EQ(fromDisk.GetBitmapHeight(), 11);
    EXPECT_TRUE(bfPixelsOf(fromDisk) == bfPixelsOf(fromMemory));

    // A file that does not open: -1, the target untouched.
    GeFilename missing;
    missing.SetName(GeString(folder.Disk("missing.jpg").c_str(), EncodingUtf8));
    // fromDisk still holds the 23-pixel-wide picture from above, so its width shows whether a
    // failed load touched it.
    EXPECT_EQ(loader.Load(&missing, &fromDisk, -1), -1);
    EXPECT_EQ(fromDisk.GetBitmapWidth(), 23);
    EXPECT_EQ(loader.Load(nullptr, &fromDisk, -1), -1);

    // A file that cannot be made: -4 from both savers.
    GeFilename unwritable;
    unwritable.SetName(GeString(folder.Disk("no/such/folder/x.bmp").c_str(), EncodingUtf8));
    EXPECT_EQ(bitmap.Save(&unwritable, ImageFormats::Bmp, nullptr, 0), -4);
    EXPECT_EQ(bitmap.Save(&unwritable, ImageFormats::Jpeg, nullptr, 0), -4);

    // Too large: -7 before the file is made.
    BaseBitmap wide;
    ASSERT_EQ(wide.InitType(8, 1, 24, 2, 0), 1);
    // InitType refuses widths above 16000, so the oversized store is made by asking the port
    // directly.
    ASSERT_EQ(wide.port->AllocPixels(32001, 1), 1);
    GeFilename wideName;
    wideName.SetName(GeString(folder.Disk("wide.bmp").c_str(), EncodingUtf8));
    EXPECT_EQ(wide.Save(&wideName, ImageFormats::Bmp, nullptr, 0), -7);
    EXPECT_FALSE(folder.Exists("wide.bmp"));
}

TEST(BitmapFiles, ImageValuesInHyperFiles)
{
    BaseBitmap pixels;
    bfPaint(pixels, 12, 7);
    // Encoded at quality 60, the same as the settings further down. The stored file data and the
    // freshly saved pixels must therefore end up as identical bytes.
    const bfBytes jpeg = bfJpegOf(pixels, 60);
    BaseBitmap encoded;
    ASSERT_EQ(encoded.SetFileData(jpeg.data(), int32_t(jpeg.size())), 1);
    BaseBitmap emptyBitmap;

    // Null and empty bitmaps are written with length 0, file data as it is,
    // pixels saved with the writer's format and settings.
    GeContainer quality60;
    quality60.SetInt32(SaverSettings::JpegQuality, 60);
    const bfBytes written = bfHyperWritten([&](HyperFile& f) {
        EXPECT_TRUE(f.WriteImage(nullptr, ImageFormats::Jpeg, nullptr, 0));
        EXPECT_TRUE(f.WriteImage(&emptyBitmap, ImageFormats::Jpeg, nullptr, 0));
        // BMP is asked for here, but a bitmap that holds file data is written with those bytes
        // unchanged, so JPEG data is expected.
        EXPECT_TRUE(f.WriteImage(&encoded, ImageFormats::Bmp, nullptr, 0));
        EXPECT_TRUE(f.WriteImage(&pixels, ImageFormats::Jpeg, &quality60, 0));
    });
    // Each image is the tag 129, a four-byte length and then the data. The literal holds two
    // complete empty images and the tag of the third; the loop adds the third's length and data
    // and then the whole fourth image.
    bfBytes expected = {129, 0, 0, 0, 0, 129, 0, 0, 0, 0, 129};
    for (const bfBytes& part : {bfBE32(int32_t(jpeg.size())), jpeg, bfBytes{129}, bfBE32(int32_t(jpeg.size())), jpeg})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_TRUE(written == expected);

    // Read back: length 0 leaves the bitmap as it was; the others hold the
    // file's bytes, which decode.
    const bfBytes file = bfHeaderAnd(written);
    HyperFile in;
    ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size())));
    BaseBitmap target;
    // The target starts with pixels so that the two empty images can be seen to leave it alone:
    // its width must still be 3.
    bfPaint(target, 3, 3);
    EXPECT_TRUE(in.ReadImage(target));
    EXPECT_TRUE(in.ReadImage(target));
    EXPECT_EQ(target.GetBitmapWidth(), 3);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(in.ReadImage(target)) << i;
        int32_t size = 0;
        const uint8_t* data = target.GetFileData(&size);
        // Reading an image with data replaces the pixels painted above, so the port is gone after
        // the first pass.
        EXPECT_EQ(target.port, nullptr);
        ASSERT_TRUE(bfBytes(data, data + size) == jpeg) << i;
    }
    EXPECT_EQ(in.GetError(), 0);
    GeFilename name;
    int32_t size = 0;
    const uint8_t* data = target.GetFileData(&size);
    // SetMemoryBlock wants a non-const pointer, hence the cast. The bytes belong to target, which
    // has to keep them until the decoding is done.
    name.SetMemoryBlock(const_cast<uint8_t*>(data), size);
    BaseBitmap decoded;
    ASSERT_EQ(JpgLoader().Load(&name, &decoded, -1), 1);
    EXPECT_EQ(decoded.GetBitmapWidth(), 12);
}

TEST(BitmapFiles, BrokenImageValues)
{
    // A length beyond the bytes left is refused before anything is allocated.
    const struct {
        const char* what;
        bfBytes body;
        // The first length is 2147483647 with three bytes left, and 0xFFFFFFF0 reads as -16. In
        // the fourth row 4 bytes are announced and 2 follow. Only the last row, which ends inside
        // the length itself, gives -3 instead of -100.
        int32_t error;
    } cases[] = {
            {"length beyond the file", bfBytes{129, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3}, -100},
            {"negative length", bfBytes{129, 0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3}, -100},
            {"another tag", bfBytes{128, 0, 0, 0, 1, 7}, -100},
            {"bytes cut short", bfBytes{129, 0, 0, 0, 4, 1, 2}, -100},
            {"length cut short", bfBytes{129, 0, 0}, -3},
    };
    for (const auto& c : cases) {
        const bfBytes file = bfHeaderAnd(c.body);
        HyperFile in;
        ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, file.data(), int64_t(file.size()))) << c.what;
        BaseBitmap target;
        EXPECT_FALSE(in.ReadImage(target)) << c.what;
        EXPECT_EQ(in.GetError(), c.error) << c.what;
        // A failed read must not leave a partly filled buffer in the bitmap.
        EXPECT_EQ(target.fileData, nullptr) << c.what;
    }

    // An encoding that fails writes nothing and leaves the file usable.
    BaseBitmap pixels;
    bfPaint(pixels, 4, 4);
    // The encoding has to succeed before the image tag goes out. Otherwise a stray 129 would stand
    // before the integer, and the output would not be just the tag 0x0F and the four bytes of 5.
    const bfBytes written = bfHyperWritten([&](HyperFile& f) {
        EXPECT_FALSE(f.WriteImage(&pixels, 1103, nullptr, 0));
        EXPECT_EQ(f.GetError(), 0);
        EXPECT_TRUE(f.WriteInt32(5));
    });
    EXPECT_TRUE(written == (bfBytes{0x0F, 0, 0, 0, 5}));
}

TEST(BitmapFiles, ABitmapDecodesItsOwnFileData)
{
    // The picture is larger than the decoder's input buffer, so the decoder
    // still reads the file data after the bitmap has taken its pixels.
    BaseBitmap source;
    bfPaint(source, 120, 90);
    const bfBytes jpeg = bfJpegOf(source, 100);
    // Guards the premise above: with a smaller picture the decoder could hold all its input at
    // once and the test would prove nothing.
    ASSERT_GT(jpeg.size(), 8192u);
    BaseBitmap bitmap;
    ASSERT_EQ(bitmap.SetFileData(jpeg.data(), int32_t(jpeg.size())), 1);
    GeFilename name;
    // The name points into the same bitmap that is the load target below. Freeing the file data as
    // soon as the pixels are made would pull the input away from the decoder.
    name.SetMemoryBlock(bitmap.fileData, bitmap.fileDataSize);
    ASSERT_EQ(JpgLoader().Load(&name, &bitmap, -1), 1);
    EXPECT_EQ(bitmap.fileData, nullptr);
    BaseBitmap expected;
    // The reference is decoded from the separate jpeg vector, so it does not depend on how the
    // bitmap handles its own buffer.
    MemoryImageReader reader(jpeg.data(), int64_t(jpeg.size()));
    ASSERT_EQ(JpgLoader().LoadFrom(reader, &expected), 1);
    EXPECT_TRUE(bfPixelsOf(bitmap) == bfPixelsOf(expected));

    // And file data set from its own bytes stays intact.
    BaseBitmap again;
    ASSERT_EQ(again.SetFileData(jpeg.data(), int32_t(jpeg.size())), 1);
    // The source lies inside the buffer that is being replaced, so the new bytes must be copied
    // before the old buffer is freed. Skipping two bytes makes the result differ from simply
    // keeping the old data.
    ASSERT_EQ(again.SetFileData(again.fileData + 2, again.fileDataSize - 2), 1);
    EXPECT_TRUE(bfBytes(again.fileData, again.fileData + again.fileDataSize) == bfBytes(jpeg.begin() + 2, jpeg.end()));
}

TEST(BitmapImageValuePeer, ThroughTheIndependentReaderAndWriter)
{
    // The library's image values as the Python peer reads them, and the
    // peer's rewrite of them as the library reads them.
    BaseBitmap pixels;
    bfPaint(pixels, 9, 5);
    MemoryBlock block;
    block.flags = MemoryBlockWrite;
    {
        HyperFile out;
        ASSERT_TRUE(out.OpenMemoryWrite(kHyperFileSceneIdent, block));
        ASSERT_TRUE(out.WriteChunkStart(1000, 0));
        ASSERT_TRUE(out.WriteImage(&pixels, ImageFormats::Jpeg, nullptr, 0));
        // A null image stands next to a real one so that the peer also has to handle length 0.
        ASSERT_TRUE(out.WriteImage(nullptr, ImageFormats::Jpeg, nullptr, 0));
        ASSERT_TRUE(out.WriteChunkEnd());
        ASSERT_TRUE(out.Close());
    }
    const bfBytes file = bfBlockBytes(block);
    ReleaseMemoryBlock(block);
    TessTest::TempFolder folder;
    folder.Write("images.c4d", std::string(file.begin(), file.end()));
    const std::string tool = "/usr/bin/python3 " + TessTest::SourceDir() + "/tests/tools/c4d_hyperfile.py ";
    const std::string dump = TessTest::ShellOutput(tool + "dump " + TessTest::ShellQuote(folder.Disk("images.c4d")));
    std::string hex;
    // Lower-case hex, high half of each byte first, to match the dump: 0xD8 becomes d8. Quality 95
    // is what WriteImage uses without settings.
    for (uint8_t b : bfJpegOf(pixels, 95)) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    // The second image line carries no digits because its length is 0. A failure prints only the
    // first 200 characters of the dump.
    EXPECT_NE(dump.find("chunk 1000 0\nimage " + hex + "\nimage\nend"), std::string::npos) << dump.substr(0, 200);

    // The status is checked first, because again.c4d is only worth reading when the rewrite has
    // succeeded.
    ASSERT_EQ(TessTest::ShellStatus(tool + "rewrite " + TessTest::ShellQuote(folder.Disk("images.c4d")) + " "
                                    + TessTest::ShellQuote(folder.Disk("again.c4d"))),
              0);
    const std::string again = folder.Read("again.c4d");
    HyperFile in;
    ASSERT_TRUE(in.OpenMemory(kHyperFileSceneIdent, again.data(), int64_t(again.size())));
    int32_t id = 0, level = 0;
    // The chunk's tag has to be consumed before ReadChunkHeader, which takes the id and level that
    // follow it.
    ASSERT_TRUE(in.ExpectValueTag(HF_TAG_CHUNK_START));
    ASSERT_TRUE(in.ReadChunkHeader(id, level));
    EXPECT_EQ(id, 1000);
    // Both start empty, so the null checks on second show that the peer kept the empty image
    // empty.
    BaseBitmap first, second;
    ASSERT_TRUE(in.ReadImage(first));
    ASSERT_TRUE(in.ReadImage(second));
    int32_t size = 0;
    const uint8_t* data = first.GetFileData(&size);
    EXPECT_TRUE(bfBytes(data, data + size) == bfJpegOf(pixels, 95));
    EXPECT_EQ(second.fileData, nullptr);
    EXPECT_EQ(second.port, nullptr);
    // Reaching the chunk end here shows that the two reads consumed exactly the two images.
    EXPECT_TRUE(in.ReadChunkEnd());
}
