// Texture, display and compositing tags: defaults, parameter rules, their
// own chunks and the clock of the compositing tag.

#include "MaterialFiles.h"

#include "sdk/c4dfile/Tags.h"

#include <gtest/gtest.h>

#include <functional>

using namespace C4DMaterialTest;

namespace
{

// Asks through GetParameter, so it also reaches ids that a tag answers from its fields or works
// out, which a look into the container would miss. An id the tag does not answer fails the calling
// test without ending it.
double TgFloat(BaseTag& tag, int32_t id)
{
    GeValue value;
    EXPECT_TRUE(tag.GetParameter(ParameterId(id), value)) << id;
    return value.GetFloat();
}

int32_t TgInt(BaseTag& tag, int32_t id)
{
    GeValue value;
    EXPECT_TRUE(tag.GetParameter(ParameterId(id), value)) << id;
    return value.GetInt32();
}

// Has the plain function form that SetCompositingClock takes. The constant comes back as entry
// 1157 of a compositing tag made while this clock is set.
int32_t TgFixedClock()
{
    return 123456;
}

// A tag list: a display tag whose body ends with `ownChunk`, then a texture
// tag named "Next".
Bytes TgDisplayThenTexture(const std::function<void(HyperFile&)>& ownChunk)
{
    // Two outer chunks enclose the list, and each tag sits in a chunk named by its type. Starts
    // and ends have to balance, or the tag "Next" would end up inside the display tag.
    return WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteChunkStart(110100, 0);
        file.WriteChunkStart(kTagDisplay, 0);
        DisplayTag display;
        display.Write(&file);
        // Runs after the tag's own Write and before its chunk is closed, so what the callback
        // writes is the last content of the display tag. The callback has to close every chunk it
        // opens.
        ownChunk(file);
        file.WriteChunkEnd();
        file.WriteChunkStart(kTagTexture, 0);
        TextureTag texture;
        texture.SetName(Text("Next"));
        texture.Write(&file);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
}

} // namespace

// AllocTag leaves the tag with the caller, so each one is deleted here. The class is checked with
// ASSERT first, because the lines after it use the pointer.
TEST(C4DMaterialTags, TheTagFactoryMakesTheClassesWithTheirDefaults)
{
    BaseTag* texture = AllocTag(kTagTexture);
    ASSERT_NE(dynamic_cast<TextureTag*>(texture), nullptr);
    EXPECT_DOUBLE_EQ(texture->GetDataContainer().GetFloat(kTextureFilmRatio), 1.3333333333);
    EXPECT_TRUE(IsEqual(texture->GetDataContainer().GetVector(kTextureSize), GeVector(100, 100, 100)));
    EXPECT_EQ(texture->GetDataContainer().GetValue(kTextureMaterial).GetType(), ValueLink);
    // A new tag has no cached projection matrix; it becomes valid only once one is set.
    EXPECT_FALSE(static_cast<TextureTag*>(texture)->IsMatrixValid());
    delete texture;

    BaseTag* display = AllocTag(kTagDisplay);
    ASSERT_NE(dynamic_cast<DisplayTag*>(display), nullptr);
    // The display settings 1001, 1004 and 1007 are asked for as parameters because the tag keeps
    // them in fields, while the colour and the time below are container entries.
    EXPECT_EQ(TgInt(*display, 1001), 1);
    EXPECT_EQ(TgInt(*display, 1007), 0);
    EXPECT_DOUBLE_EQ(TgFloat(*display, 1004), 1.0);
    EXPECT_TRUE(IsEqual(display->GetDataContainer().GetVector(20001), GeVector(1.0, 170.0 / 255.0, 24.0 / 255.0)));
    EXPECT_DOUBLE_EQ(display->GetDataContainer().GetValue(10002).GetTime().ToSeconds(), 3.0);
    delete display;

    // The clock is read while the tag is being constructed: it is taken away right after AllocTag,
    // and entry 1157 still holds its value. Resetting it before the first ASSERT keeps it from
    // staying set for later tests when that check fails.
    SetCompositingClock(&TgFixedClock);
    BaseTag* compositing = AllocTag(kTagCompositing);
    SetCompositingClock(nullptr);
    ASSERT_NE(dynamic_cast<CompositingTag*>(compositing), nullptr);
    EXPECT_EQ(compositing->GetDataContainer().GetInt32(1157), 123456);
    EXPECT_EQ(compositing->GetDataContainer().GetInt32(1125), 12);
    EXPECT_DOUBLE_EQ(compositing->GetDataContainer().GetFloat(1016), 0.1);
    delete compositing;
}

TEST(C4DMaterialTags, TextureTagParametersConvertTilesAndAspectIndices)
{
    // A case sets one parameter and looks at another id: tiles and aspect indices are not compared
    // as such but through the length or ratio they change in the container.
    struct Case
    {
        const char* what;
        int32_t setId;
        GeValue setValue;
        int32_t storedId;
        double stored;
    };
    // The length is the reciprocal of the tile count: 0.5 tiles give 2.0 and 4 tiles give 0.25.
    // Zero tiles have no reciprocal, so the default length 1.0 stays. Index 3 selects 16:9, and
    // index 0 selects no ratio and leaves the default. SetParameter answers true even where
    // nothing changes.
    const Case cases[] = {
            {"tiles x 0.5", kTextureTilesX, GeValue(0.5), kTextureLengthX, 2.0},
            {"tiles y 4", kTextureTilesY, GeValue(4.0), kTextureLengthY, 0.25},
            {"tiles 0 keeps the length", kTextureTilesX, GeValue(0.0), kTextureLengthX, 1.0},
            {"film index 3", kTextureFilmIndex, GeValue(int32_t(3)), kTextureFilmRatio, 1.7777777777777777},
            {"film index 0 changes nothing", kTextureFilmIndex, GeValue(int32_t(0)), kTextureFilmRatio, 1.3333333333},
            {"pixel index 7", kTexturePixelIndex, GeValue(int32_t(7)), kTexturePixelRatio, 2.0},
    };
    for (const Case& c : cases) {
        // A fresh tag for each case, since the cases that change nothing are checked against the
        // defaults.
        TextureTag tag;
        EXPECT_TRUE(tag.SetParameter(ParameterId(c.setId), c.setValue)) << c.what;
        EXPECT_DOUBLE_EQ(tag.GetDataContainer().GetFloat(c.storedId), c.stored) << c.what;
    }

    TextureTag tag;
    tag.SetParameter(ParameterId(kTextureTilesX), GeValue(0.5));
    EXPECT_DOUBLE_EQ(TgFloat(tag, kTextureTilesX), 0.5);
    // Written straight into the container, past the rule that refuses zero tiles. Reading has to
    // cope with a length of 0 and answers 0 tiles instead of dividing by it.
    tag.GetDataContainer().SetFloat(kTextureLengthY, 0.0);
    EXPECT_DOUBLE_EQ(TgFloat(tag, kTextureTilesY), 0.0);
    // The ratio is matched with a tolerance: 1.3335 is not exactly 4:3, about 1.3333, but still
    // answers index 2.
    tag.GetDataContainer().SetFloat(kTextureFilmRatio, 1.3335);
    EXPECT_EQ(TgInt(tag, kTextureFilmIndex), 2);

    // Moving the projection drops the cached matrix; other settings keep it.
    tag.SetProjectionMatrix(GeMatrix());
    tag.SetParameter(ParameterId(kTextureProjection), GeValue(int32_t(3)));
    EXPECT_TRUE(tag.IsMatrixValid());
    for (int32_t id : {kTexturePosition, kTextureSize, kTextureRotation}) {
        // The matrix is set again in each pass because the setting before it has dropped it;
        // otherwise the check below would pass without testing anything.
        tag.SetProjectionMatrix(GeMatrix());
        tag.SetParameter(ParameterId(id), GeValue(GeVector(1, 2, 3)));
        EXPECT_FALSE(tag.IsMatrixValid()) << id;
        EXPECT_TRUE(IsEqual(tag.GetDataContainer().GetVector(id), GeVector(1, 2, 3))) << id;
    }
}

TEST(C4DMaterialTags, DisplayTagFieldsAnswerTheirIdsAndCopy)
{
    DisplayTag tag;
    ASSERT_TRUE(tag.SetParameter(ParameterId(1004), GeValue(0.25)));
    ASSERT_TRUE(tag.SetParameter(ParameterId(1014), GeValue(int32_t(1))));
    ASSERT_TRUE(tag.SetParameter(ParameterId(1001), GeValue(int32_t(0))));
    // The extra value is set by a method of its own, so the copy below has to carry it besides the
    // fields and the container.
    tag.SetExtra(9);
    // The fields, not the container, hold these ids.
    EXPECT_EQ(tag.GetDataContainer().GetIndex(1004), -1);
    // Unlike the ids above, 10003 has no field and goes to the container, so the copy is tested
    // with values from both places.
    ASSERT_TRUE(tag.SetParameter(ParameterId(10003), GeValue(int32_t(20))));
    EXPECT_EQ(tag.GetDataContainer().GetInt32(10003), 20);

    DisplayTag copy;
    ASSERT_TRUE(tag.CopyTo(&copy, 0, nullptr));
    EXPECT_DOUBLE_EQ(TgFloat(copy, 1004), 0.25);
    EXPECT_EQ(TgInt(copy, 1014), 1);
    EXPECT_EQ(TgInt(copy, 1001), 0);
    // This id was not set above; the copy still has to answer 1 for it.
    EXPECT_EQ(TgInt(copy, 1015), 1);
    EXPECT_EQ(copy.GetExtra(), 9);
    EXPECT_EQ(copy.GetDataContainer().GetInt32(10003), 20);
}

// The display tag's own chunk may be empty or hold nested chunks, which are skipped whole, but a
// value directly inside it is an error. The texture tag behind it shows whether the reader stopped
// at the right end.
TEST(C4DMaterialTags, DisplayTagOwnChunkEndsWhereItEnds)
{
    struct Case
    {
        const char* what;
        std::function<void(HyperFile&)> ownChunk;
        int32_t error;
    };
    const Case cases[] = {
            {"empty",
             [](HyperFile& file) {
                 file.WriteChunkStart(kTagDisplay, 0);
                 file.WriteChunkEnd();
             },
             0},
            {"one nested chunk",
             [](HyperFile& file) {
                 file.WriteChunkStart(kTagDisplay, 0);
                 file.WriteChunkStart(77, 3);
                 file.WriteInt32(5);
                 file.WriteChunkStart(78, 0);
                 file.WriteChunkEnd();
                 file.WriteChunkEnd();
                 // This value follows the inner chunk 78. A reader that took the end of 78 for the
                 // end of 77 would meet it directly in the own chunk and fail.
                 file.WriteInt32(6);
                 file.WriteChunkEnd();
             },
             0},
            {"a value first",
             [](HyperFile& file) {
                 file.WriteChunkStart(kTagDisplay, 0);
                 file.WriteInt32(5);
                 file.WriteChunkEnd();
             },
             C4D_FILE_BAD_DATA},
    };
    for (const Case& c : cases) {
        RootTag list;
        EXPECT_EQ(ReadFromChunk(list, TgDisplayThenTexture(c.ownChunk)), c.error) << c.what;
        // After an error the contents of the list are not defined by this test, so only the error
        // code counts.
        if (c.error != 0) continue;
        // The tag after the display tag is read as it was written.
        ASSERT_EQ(list.GetCount(), 2) << c.what;
        ASSERT_NE(NthMember<DisplayTag>(list, 0), nullptr) << c.what;
        auto* texture = NthMember<TextureTag>(list, 1);
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(NameOf(*texture), "Next") << c.what;
    }
}

TEST(C4DMaterialTags, TagsWriteTheirSettingsAndReadBackByteForByte)
{
    RootTag list;
    auto* texture = new TextureTag;
    texture->GetDataContainer().SetInt32(kTextureProjection, 3);
    texture->GetDataContainer().SetVector(kTexturePosition, GeVector(5, 6, 7));
    // Inserted tags are left to the list, which is why nothing is deleted in this test.
    list.InsertLast(texture);
    auto* display = new DisplayTag;
    display->GetDataContainer().SetInt32(10003, 30);
    list.InsertLast(display);
    // The clock only has to be set while the tag is constructed. From then on the time is an
    // ordinary setting that is written and read back, so no clock is needed for the second write.
    SetCompositingClock(&TgFixedClock);
    list.InsertLast(new CompositingTag);
    SetCompositingClock(nullptr);
    const Bytes bytes = WriteInChunk(list);
    RootTag again;
    ASSERT_EQ(ReadFromChunk(again, bytes), 0);
    ASSERT_EQ(again.GetCount(), 3);
    auto* read = NthMember<TextureTag>(again, 0);
    ASSERT_NE(read, nullptr);
    // Written without a name: named when read.
    EXPECT_EQ(NameOf(*read), "Texture");
    EXPECT_EQ(read->GetDataContainer().GetInt32(kTextureProjection), 3);
    ASSERT_NE(NthMember<DisplayTag>(again, 1), nullptr);
    EXPECT_EQ(NthMember<DisplayTag>(again, 1)->GetDataContainer().GetInt32(10003), 30);
    ASSERT_NE(NthMember<CompositingTag>(again, 2), nullptr);
    EXPECT_EQ(NthMember<CompositingTag>(again, 2)->GetDataContainer().GetInt32(1157), 123456);
    // The name the reader gave is written from then on.
    read->SetName(GeString());
    EXPECT_EQ(WriteInChunk(again), bytes);
}
