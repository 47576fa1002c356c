// Sky object lists: the Python writer's lists read at both chunk levels,
// the library's list as the Python reader sees it (its next index kept),
// clones and their previews, and comparisons that ignore element numbers.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/SkyObjects.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace C4DElementTest;

namespace
{

const std::string kSoTool = "python3 " + TessTest::SourceDir() + "/tests/tools/c4d_tracks.py";

std::string SoText(const GeString& text)
{
    char buffer[256] = {};
    text.GetCString(buffer, int32_t(sizeof(buffer)), EncodingCodePage);
    return buffer;
}

SkyObject* SoElement(SkyObjects& sky, const char* name, double first)
{
    SkyObject* element = sky.CreateElement();
    EXPECT_NE(element, nullptr);
    if (element == nullptr) return nullptr;
    element->name = GeString(name, EncodingCodePage);
    element->values[0] = first;
    element->values[3] = 0.5;
    element->file.SetName(GeString("sky.hdr", EncodingCodePage));
    element->second = 1;
    EXPECT_TRUE(sky.Append(element));
    return element;
}

} // namespace

// The Python writer's lists: at chunk level 1 with elements of level 2
// everything comes back, the next index too; at level 0 with elements of
// level 0 the fourth value is single-precision 0.1, the second file empty,
// and the elements are numbered with the next index after them.
TEST(C4DSkyObjects, PeerListsAtBothLevels)
{
    TessTest::TempFolder folder;
    ASSERT_EQ(TessTest::ShellStatus(kSoTool + " fixtures " + folder.Disk()), 0);
    const Bytes bytes = TessTest::ReadBytes(folder.Disk("sky.c4d"));
    HyperFile file;
    ASSERT_TRUE(OpenRead(file, bytes));
    int32_t tag = 0, id = 0, level = 0;
    ASSERT_TRUE(file.ReadValueTag(tag) && file.ReadChunkHeader(id, level));
    GeContainer values;
    ASSERT_TRUE(file.ReadContainer(values, true));

    const auto* full = static_cast<const SkyObjects*>(values.GetCustomData(1, kSkyObjectsDataId));
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(full->GetCount(), 2);
    EXPECT_EQ(full->nextIndex, 7);
    const SkyObject* moon = full->Get(0);
    EXPECT_EQ(SoText(moon->name), "Moon");
    EXPECT_EQ(moon->values[0], 1.5);
    EXPECT_EQ(moon->values[1], -2.0);
    EXPECT_EQ(moon->values[3], 0.75);
    EXPECT_EQ(SoText(moon->file.GetName()), "moon.tif");
    EXPECT_EQ(SoText(moon->secondFile.GetName()), "moon-map.tif");
    EXPECT_EQ(moon->first, 1);
    EXPECT_EQ(moon->second, 0);
    ASSERT_EQ(moon->GetPreviewLength(), 12);
    EXPECT_EQ(std::memcmp(moon->GetPreviewBytes(), "\x89PNG-preview", 12), 0);
    int32_t rawSize = 0;
    const uint8_t* raw = moon->preview.GetFileData(&rawSize);
    ASSERT_EQ(rawSize, 12);
    EXPECT_EQ(std::memcmp(raw, "\x89PNG-preview", 12), 0);
    EXPECT_EQ(full->Get(1)->GetPreviewLength(), 0);
    EXPECT_EQ(full->Get(1)->second, 1);

    const auto* bare = static_cast<const SkyObjects*>(values.GetCustomData(2, kSkyObjectsDataId));
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->GetCount(), 2);
    EXPECT_EQ(bare->nextIndex, 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(bare->Get(i)->index, i);
        EXPECT_EQ(bare->Get(i)->values[3], double(0.1f)) << i;
        EXPECT_NEAR(bare->Get(i)->values[3], 0.100000001490116, 1e-15) << i;
        EXPECT_FALSE(bare->Get(i)->secondFile.GetName().HasContent()) << i;
    }
    EXPECT_EQ(SoText(bare->Get(1)->name), "Sun");
}

// The library's list: the Python reader finds a level-1 chunk with the
// next index after the elements of level 2; read back, the next index is
// kept and the bytes repeat.
TEST(C4DSkyObjects, LibraryListKeepsItsNextIndex)
{
    GeValue value = GeValue::OfType(kSkyObjectsDataId);
    auto* sky = static_cast<SkyObjects*>(value.GetCustomData(kSkyObjectsDataId));
    ASSERT_NE(sky, nullptr);
    SkyObject* moon = SoElement(*sky, "Moon", 2.5);
    ASSERT_NE(moon, nullptr);
    // As read from a file: the stored bytes and the preview's own. A value
    // holds a clone, which keeps only the preview's.
    ASSERT_TRUE(moon->SetPreviewBytes("abc", 3));
    ASSERT_EQ(moon->preview.SetFileData(reinterpret_cast<const uint8_t*>("abc"), 3), 1);
    moon->secondFile.SetName(GeString("moon-map.tif", EncodingCodePage));
    SoElement(*sky, "Star", -1.0);
    sky->nextIndex = 9;

    GeContainer values;
    values.SetValue(1, value);
    const Bytes bytes = WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteContainer(values);
        file.WriteChunkEnd();
    });
    TessTest::TempFolder folder;
    TessTest::WriteBytes(folder.Disk("sky.c4d"), bytes);
    EXPECT_EQ(TessTest::ShellOutput(kSoTool + " sky " + folder.Disk("sky.c4d") + " 2>&1"),
              "sky entry=1 chunk=1 count=2 level=2\n"
              "  object 2.5,0,0 name=Moon file=sky.hdr flags=0,1 preview=616263 fourth=0.5 second=moon-map.tif\n"
              "  object -1,0,0 name=Star file=sky.hdr flags=0,1 preview= fourth=0.5 second=\n"
              "  next=9\n");

    HyperFile file;
    ASSERT_TRUE(OpenRead(file, bytes));
    int32_t tag = 0, id = 0, level = 0;
    ASSERT_TRUE(file.ReadValueTag(tag) && file.ReadChunkHeader(id, level));
    GeContainer back;
    ASSERT_TRUE(file.ReadContainer(back, true));
    const auto* read = static_cast<const SkyObjects*>(back.GetCustomData(1, kSkyObjectsDataId));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->nextIndex, 9);
    EXPECT_EQ(read->Get(1)->index, 1);
    EXPECT_TRUE(back.GetValue(1).IsEqual(value));
    EXPECT_EQ(WriteFile([&](HyperFile& again) {
                  again.WriteChunkStart(1000, 0);
                  again.WriteContainer(back);
                  again.WriteChunkEnd();
              }),
              bytes);
}

// A clone takes the preview's picture (its file bytes when it has them),
// not the element's stored bytes or number; written, a clone gives the
// picture's bytes. Lists differing in element numbers only are equal.
TEST(C4DSkyObjects, ClonesAndComparisons)
{
    SkyObjects sky;
    SkyObject* moon = SoElement(sky, "Moon", 1.0);
    ASSERT_NE(moon, nullptr);
    ASSERT_TRUE(moon->SetPreviewBytes("stored", 6));
    ASSERT_EQ(moon->preview.SetFileData(reinterpret_cast<const uint8_t*>("picture"), 7), 1);
    moon->index = 4;

    std::unique_ptr<SkyObject> clone(sky.CloneElement(moon, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetPreviewBytes(), nullptr);
    EXPECT_EQ(clone->index, 0);
    int32_t size = 0;
    const uint8_t* picture = clone->preview.GetFileData(&size);
    ASSERT_EQ(size, 7);
    EXPECT_EQ(std::memcmp(picture, "picture", 7), 0);
    EXPECT_TRUE(sky.CompareElement(moon, clone.get()));
    const Bytes written = WriteFile([&](HyperFile& file) { sky.WriteElement(file, clone.get()); });
    const Bytes expected = WriteFile([&](HyperFile& file) {
        file.WriteReal(1.0);
        file.WriteReal(0.0);
        file.WriteReal(0.0);
        file.WriteString(moon->name);
        file.WriteFilename(moon->file);
        file.WriteBool(0);
        file.WriteBool(1);
        file.WriteMemory("picture", 7);
        file.WriteReal(0.5);
        file.WriteFilename(moon->secondFile);
    });
    EXPECT_EQ(written, expected);

    SkyObjects copy;
    ASSERT_TRUE(sky.CopyTo(copy, nullptr));
    EXPECT_TRUE(SkyObjects::IsEqual(&sky, &copy));
    copy.Get(0)->index = 11;
    EXPECT_TRUE(SkyObjects::IsEqual(&sky, &copy));
    copy.nextIndex = 1;
    EXPECT_FALSE(SkyObjects::IsEqual(&sky, &copy));
    copy.nextIndex = sky.nextIndex;
    copy.Get(0)->second = 0;
    EXPECT_FALSE(SkyObjects::IsEqual(&sky, &copy));
    EXPECT_FALSE(SkyObjects::IsEqual(&sky, nullptr));
}
