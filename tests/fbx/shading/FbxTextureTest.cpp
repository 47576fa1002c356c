/*
 * Checks plain, file, layered and procedural textures: their defaults, the link between settings
 * and stored properties, copying, comparison and the limits on indices and values. Several tests
 * run over small tables of rows and put the texture into a known state before each row, so that
 * one row does not influence the next. For layered textures the main subject is a list of records,
 * a blend mode and an alpha per layer, that must keep in step with the textures connected to the
 * root property. Every test makes its objects in its own TexManager, which destroys the manager
 * when the test's scope ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/scene/FbxMediaClip.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "sdk/fbx/shading/FbxLayeredTexture.h"
#include "sdk/fbx/shading/FbxProceduralTexture.h"

using namespace Tessarine::fbx;

namespace {

// A manager for the length of a test.
class TexManager {
public:
    TexManager() : mManager(FbxManager::Create()) {}
    ~TexManager()
    {
        if (mManager) mManager->Destroy();
    }
    // Copying is deleted because a second owner would call Destroy on the same manager again.
    TexManager(const TexManager&) = delete;
    TexManager& operator=(const TexManager&) = delete;
    FbxManager* Get() const { return mManager; }

private:
    FbxManager* mManager;
};

// Reads the stored number rather than the kind that GetMappingType reports, so a test can check
// the two sides of the link separately. The starting -1 is not among the stored numbers the tests
// expect, so a read that writes nothing shows up as a mismatch.
int32_t TexMappingValue(const FbxTexture& texture)
{
    int32_t value = -1;
    EXPECT_TRUE(texture.CurrentMappingType.Get(value));
    return value;
}

TEST(TexTexture, NewFileTextureDefaults)
{
    TexManager manager;
    FbxFileTexture* texture = FbxFileTexture::Create(manager.Get(), "wood");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->Is(FbxTexture::StaticClassId()));
    FbxText uvSet;
    ASSERT_TRUE(texture->UVSet.Get(uvSet));
    EXPECT_STREQ(uvSet.GetChars(), "default");
    EXPECT_TRUE(texture->GetPremultipliedAlpha());
    EXPECT_FALSE(texture->GetSwapUV());
    EXPECT_EQ(texture->ReadBlendMode(), FbxTexture::eAdditive);
    EXPECT_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_EQ(texture->GetScaleU(), 1.0);
    EXPECT_EQ(texture->GetScaleV(), 1.0);
    // The scale defaults to 1 in its third and fourth components as well, although only U and V
    // have getters checked here.
    EXPECT_EQ(texture->GetDefaultS().z, 1.0);
    EXPECT_EQ(texture->GetDefaultS().w, 1.0);
    EXPECT_EQ(texture->GetUVScaling().x, 1.0);
    EXPECT_EQ(texture->GetUVScaling().y, 1.0);
    EXPECT_EQ(texture->GetMappingType(), FbxTexture::eUV);
    EXPECT_EQ(TexMappingValue(*texture), 0);
    EXPECT_EQ(texture->ReadMaterialUse(), FbxFileTexture::eDefaultMaterial);
    EXPECT_STREQ(texture->GetFileName(), "");
    EXPECT_STREQ(texture->GetTextureType(), "TextureVideoClip");
    // Animatable transform and alpha; the words of the mapping property are those files name.
    EXPECT_TRUE(texture->Translation.GetFlag(2));
    EXPECT_TRUE(texture->Alpha.GetFlag(2));
    EXPECT_FALSE(texture->RotationPivot.GetFlag(2));
    // The eleven words match the stored numbers 0 to 10 that the mapping test below writes and
    // reads.
    ASSERT_EQ(texture->CurrentMappingType.GetEnumCount(), 11);
    EXPECT_STREQ(texture->CurrentMappingType.GetEnumValue(2), "Z");
    EXPECT_EQ(texture->TextureTypeUse.GetEnumCount(), 6);

    EXPECT_EQ(FbxFileTexture::CreateIn(nullptr, "x"), nullptr);
    // Creating an object inside the texture makes it a source of the texture's root property,
    // which the connection check below confirms.
    FbxLayeredTexture* layered = FbxLayeredTexture::CreateIn(texture, "in");
    ASSERT_NE(layered, nullptr);
    EXPECT_TRUE(texture->RootProperty().IsConnectedSrcObject(layered));
}

// Writing the kind writes "CurrentMappingType" by the files' numbers; writing the property brings the kind and the
// planar normal back. The link does not follow the property's enum words.
TEST(TexTexture, MappingKindFollowsTheStoredProperty)
{
    TexManager manager;
    FbxTexture* texture = FbxTexture::Create(manager.Get(), "t");
    ASSERT_NE(texture, nullptr);
    struct KindRow {
        int32_t kind;
        int32_t normal;
        int32_t written;
    };
    // Only kind 1 looks at the normal: normals 0, 1 and 2 are written as 2, 3 and 1. Kind 0 is
    // written as 10, and so are numbers outside the known kinds, such as -4 and 8.
    const KindRow kinds[] = {{1, 0, 2}, {1, 1, 3}, {1, 2, 1}, {2, 0, 4},  {3, 0, 5},   {4, 0, 8},
                             {5, 0, 9}, {6, 0, 0}, {7, 0, 6}, {0, 0, 10}, {-4, 0, 10}, {8, 0, 10}};
    for (const KindRow& row : kinds) {
        // Packs both inputs into one number for the failure message: kind 1 with normal 2 shows as
        // 12.
        SCOPED_TRACE(row.kind * 10 + row.normal);
        // Leaving the planar kind first matters, because a planar texture writes the property as
        // soon as its normal changes. This way the number checked below comes from
        // SetMappingType(row.kind) and not from setting the normal.
        texture->SetMappingType(FbxTexture::eUV);
        EXPECT_TRUE(texture->SetPlanarMappingNormal(row.normal));
        EXPECT_TRUE(texture->SetMappingType(row.kind));
        EXPECT_EQ(TexMappingValue(*texture), row.written);
    }
    struct ValueRow {
        int32_t value;
        int32_t kind;
        int32_t normal; // -1: the previous normal stays
    };
    // The reverse direction, from stored number to kind. It is not a perfect inverse: 7 and 10
    // both read as kind 0, and kind 0 is written as 10, so a stored 7 would not survive being read
    // and written back. Numbers 1, 2 and 3 are the planar ones and bring normals 2, 0 and 1 with
    // them.
    const ValueRow values[] = {{0, 6, -1}, {1, 1, 2},  {2, 1, 0},  {3, 1, 1},  {4, 2, -1}, {5, 3, -1},
                               {6, 7, -1}, {7, 0, -1}, {8, 4, -1}, {9, 5, -1}, {10, 0, -1}};
    for (const ValueRow& row : values) {
        SCOPED_TRACE(row.value);
        texture->SetMappingType(FbxTexture::eUV);
        // A known normal to start from: rows with -1 must still report it after the property is
        // written.
        texture->SetPlanarMappingNormal(FbxTexture::ePlanarNormalY);
        // Written through the property itself, without SetMappingType, so the getters below show
        // that the kind follows the property.
        ASSERT_TRUE(texture->CurrentMappingType.Set(row.value));
        EXPECT_EQ(texture->GetMappingType(), row.kind);
        EXPECT_EQ(texture->GetPlanarMappingNormal(), row.normal < 0 ? FbxTexture::ePlanarNormalY : row.normal);
    }

    // A planar texture rewrites the property when its normal changes; a normal outside 0..2 writes nothing.
    ASSERT_TRUE(texture->SetMappingType(FbxTexture::ePlanar));
    // Normal Z is stored as 1, the same pair as the row {1, 2, 1} in the first table.
    ASSERT_TRUE(texture->SetPlanarMappingNormal(FbxTexture::ePlanarNormalZ));
    EXPECT_EQ(TexMappingValue(*texture), 1);
    // The call still answers true and the getter returns 5, but 5 has no stored number, so the
    // property keeps the 1 from normal Z.
    EXPECT_TRUE(texture->SetPlanarMappingNormal(5));
    EXPECT_EQ(TexMappingValue(*texture), 1);
    EXPECT_EQ(texture->GetPlanarMappingNormal(), 5);
}

TEST(TexTexture, UseTableCroppingAndMembers)
{
    TexManager manager;
    FbxTexture* texture = FbxTexture::Create(manager.Get(), "t");
    ASSERT_NE(texture, nullptr);
    // Use number -> stored "TextureTypeUse"; numbers outside 0..5 store 0.
    const int32_t stored[][2] = {{0, 0}, {1, 3}, {2, 4}, {3, 1}, {4, 2}, {5, 5}, {9, 0}, {-1, 0}};
    for (const auto& row : stored) {
        ASSERT_TRUE(texture->SetTextureUse(row[0]));
        // The stored numbers are in a different order from the use numbers: use 1 is stored as 3
        // and use 3 as 1.
        EXPECT_EQ(texture->TextureTypeUse.GetInt(), row[1]) << row[0];
        // Reading back undoes the mapping, so use 2, stored as 4, reads as 2 again. Uses 9 and -1
        // were stored as 0 and therefore read as 0, not as the number passed in.
        EXPECT_EQ(texture->GetTextureUse(), row[1] == 0 ? 0 : row[0]) << row[0];
    }
    // A stored number outside the table, put there directly through the property, also reads as
    // use 0.
    ASSERT_TRUE(texture->TextureTypeUse.Set(7));
    EXPECT_EQ(texture->GetTextureUse(), 0);

    // The getters do not follow the argument order: the second argument comes back from
    // GetCropping3 and the third from GetCropping2. Four different values make a swap visible.
    texture->SetCropping(1, 2, 3, 4);
    EXPECT_EQ(texture->GetCropping1(), 1);
    EXPECT_EQ(texture->GetCropping2(), 3);
    EXPECT_EQ(texture->GetCropping3(), 2);
    EXPECT_EQ(texture->GetCropping4(), 4);

    ASSERT_TRUE(texture->SetTranslation(0.25, 0.5));
    ASSERT_TRUE(texture->SetRotation(10.0, 20.0, 30.0));
    ASSERT_TRUE(texture->SetScale(2.0, 3.0));
    // The two-value setters for translation and scale leave the third component at its neutral
    // value, 0 for translation here and 1 for scale below.
    EXPECT_EQ(texture->GetDefaultT().z, 0.0);
    EXPECT_EQ(texture->GetTranslationV(), 0.5);
    EXPECT_EQ(texture->GetRotationW(), 30.0);
    EXPECT_EQ(texture->GetScaleV(), 3.0);
    EXPECT_EQ(texture->GetDefaultS().z, 1.0);
    ASSERT_TRUE(texture->WriteWrapModes(FbxTexture::eClamp, FbxTexture::eRepeat));
    EXPECT_EQ(texture->ReadWrapModeU(), FbxTexture::eClamp);
    EXPECT_EQ(texture->ReadWrapModeV(), FbxTexture::eRepeat);

    // Copy: properties and members, but the target keeps its own cropping.
    FbxTexture* target = FbxTexture::Create(manager.Get(), "target");
    ASSERT_NE(target, nullptr);
    // Values unlike the source's 1, 2, 3, 4, so that the checks after the copy can tell whose
    // cropping the target has.
    target->SetCropping(9, 9, 9, 9);
    texture->SetAlphaSource(FbxTexture::eBlack);
    texture->SetMappingType(FbxTexture::eBox);
    // GetUVScaling hands out a reference, so Set changes the texture's own scaling; the copy below
    // shows the 5.0.
    texture->GetUVScaling().Set(4.0, 5.0);
    texture->SetUVTranslation(FbxVec2d(0.1, 0.2));
    target->Copy(*texture);
    EXPECT_EQ(target->GetCropping1(), 9);
    EXPECT_EQ(target->GetCropping3(), 9);
    EXPECT_EQ(target->GetAlphaSource(), FbxTexture::eBlack);
    EXPECT_EQ(target->GetMappingType(), FbxTexture::eBox);
    // The copied kind and the stored number agree: box is written as 8.
    EXPECT_EQ(TexMappingValue(*target), 8);
    EXPECT_EQ(target->GetUVScaling().y, 5.0);
    EXPECT_EQ(target->GetUVTranslation().x, 0.1);
    EXPECT_EQ(target->GetRotationV(), 20.0);
    // The name is copied too, so the target is no longer called "target".
    EXPECT_STREQ(target->GetName(), "t");

    // Reset puts the members back and leaves the properties.
    target->Reset();
    EXPECT_EQ(target->GetCropping1(), 0);
    EXPECT_EQ(target->GetMappingType(), FbxTexture::eUV);
    EXPECT_EQ(target->GetUVScaling().x, 1.0);
    EXPECT_EQ(target->GetRotationV(), 20.0);

    // Another class is not copied.
    FbxFileTexture* file = FbxFileTexture::Create(manager.Get(), "file");
    ASSERT_NE(file, nullptr);
    // The source is an FbxTexture and the target a class derived from it. That difference is
    // enough for the copy to do nothing: the name stays "file" and the kind stays UV, although the
    // source is a box.
    file->Copy(*texture);
    EXPECT_STREQ(file->GetName(), "file");
    EXPECT_EQ(file->GetMappingType(), FbxTexture::eUV);
}

TEST(TexTexture, ComparisonIgnoresTrailingDigitsAndSpaces)
{
    TexManager manager;
    FbxManager* m = manager.Get();
    struct NameRow {
        const char* a;
        const char* b;
        bool equal;
    };
    // Digits and white space are dropped from the end only, until another character is met. "Wood
    // 12" and "Wood3" both become "Wood", while "Wood2a" ends in a letter and keeps its 2. A name
    // made only of digits and spaces becomes empty, and case still counts.
    const NameRow names[] = {
            {"Wood 12", "Wood3", true}, {"Wood", "Wood \t7 ", true}, {"123", "", true},     {" 4 2", "", true},
            {"Wood", "wood", false},    {"Wood2a", "Wood2b", false}, {"W1x", "W2x", false}, {"Wood", "Woods", false},
    };
    for (const NameRow& row : names) {
        SCOPED_TRACE(std::string(row.a) + "|" + row.b);
        FbxTexture* a = FbxTexture::Create(m, row.a);
        FbxTexture* b = FbxTexture::Create(m, row.b);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        EXPECT_EQ(a->IsEqual(*b), row.equal);
        // Asked from both sides, because the comparison must not depend on which texture is
        // called.
        EXPECT_EQ(b->IsEqual(*a), row.equal);
    }

    // Every compared field breaks equality; wrap modes, blend mode, pivots and "UVSet" do not.
    FbxTexture* base = FbxTexture::Create(m, "tex");
    ASSERT_NE(base, nullptr);
    using Change = void (*)(FbxTexture&);
    // Each entry changes one setting. The lambdas capture nothing, which is what lets them convert
    // to the plain function pointer type Change.
    const Change differs[] = {
            [](FbxTexture& t) { t.SetTranslation(0.0, 1.0); },
            [](FbxTexture& t) { t.SetRotation(0.0, 0.0, 1.0); },
            [](FbxTexture& t) { t.SetScale(2.0, 1.0); },
            [](FbxTexture& t) { t.SetDefaultAlpha(0.5); },
            [](FbxTexture& t) { t.SetCropping(0, 0, 0, 1); },
            [](FbxTexture& t) { t.SetAlphaSource(1); },
            [](FbxTexture& t) { t.SetMappingType(FbxTexture::eBox); },
            [](FbxTexture& t) { t.SetPlanarMappingNormal(1); },
            [](FbxTexture& t) { t.SetTextureUse(FbxTexture::eLightMap); },
            [](FbxTexture& t) { t.SetSwapUV(true); },
            [](FbxTexture& t) { t.SetPremultipliedAlpha(false); },
            [](FbxTexture& t) { t.GetUVScaling().y = 2.0; },
            [](FbxTexture& t) { t.GetUVTranslation().x = 0.5; },
    };
    for (size_t i = 0; i < sizeof(differs) / sizeof(differs[0]); ++i) {
        // A new texture for each entry, so the changes do not add up. Its name "tex 2" equals
        // "tex" once the trailing space and digit are ignored.
        FbxTexture* other = FbxTexture::Create(m, "tex 2");
        ASSERT_NE(other, nullptr);
        // Equality is shown before the change, so the inequality after it can only come from the
        // entry being tried; the index in the message tells which one.
        EXPECT_TRUE(base->IsEqual(*other)) << i;
        differs[i](*other);
        EXPECT_FALSE(base->IsEqual(*other)) << i;
    }
    FbxTexture* other = FbxTexture::Create(m, "tex");
    ASSERT_NE(other, nullptr);
    other->WriteWrapModes(1, 1);
    other->WriteBlendMode(FbxTexture::eModulate2);
    const double pivot[3] = {1.0, 2.0, 3.0};
    other->RotationPivot.Set(pivot);
    other->UVSet.Set(FbxText("map2"));
    EXPECT_TRUE(base->IsEqual(*other));
}

TEST(TexFileTexture, FileNamesAndTheirClip)
{
    TexManager manager;
    FbxFileTexture* texture = FbxFileTexture::Create(manager.Get(), "wood");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->SetFileName("/maps/wood.png"));
    // Empty and null names are refused and the path set before them stays.
    EXPECT_FALSE(texture->SetFileName(""));
    EXPECT_FALSE(texture->SetFileName(nullptr));
    EXPECT_STREQ(texture->GetFileName(), "/maps/wood.png");
    EXPECT_TRUE(texture->AssignRelativeFileName("maps\\wood.png"));
    EXPECT_FALSE(texture->AssignRelativeFileName(""));
    EXPECT_STREQ(texture->GetRelativeFileName(), "maps\\wood.png");
    // The two paths are independent: assigning the relative one leaves the absolute one as it was.
    EXPECT_STREQ(texture->GetFileName(), "/maps/wood.png");
    texture->AssignMediaName("Video::wood");
    EXPECT_STREQ(texture->MediaNameText().GetChars(), "Video::wood");
    // Unlike the file names, the media name accepts null and becomes empty.
    texture->AssignMediaName(nullptr);
    EXPECT_STREQ(texture->MediaNameText().GetChars(), "");
    texture->AssignMediaName("Video::wood");

    // The first video source follows the names it is given; a second one is left alone.
    FbxVideo* clip = FbxVideo::Create(manager.Get(), "clip");
    FbxVideo* second = FbxVideo::Create(manager.Get(), "second");
    ASSERT_TRUE(clip != nullptr && second != nullptr);
    // The order of these two connections decides which clip is the first and so receives the
    // names.
    ASSERT_TRUE(texture->RootProperty().ConnectSrcObject(clip));
    ASSERT_TRUE(texture->RootProperty().ConnectSrcObject(second));
    EXPECT_TRUE(texture->SetFileName("/maps/oak.png"));
    EXPECT_TRUE(texture->AssignRelativeFileName("oak.png"));
    EXPECT_STREQ(clip->GetFileName().GetChars(), "/maps/oak.png");
    EXPECT_STREQ(clip->GetRelativeFileName().GetChars(), "oak.png");
    EXPECT_STREQ(second->GetFileName().GetChars(), "");
    // A refused name does not reach the clip either, which keeps "/maps/oak.png".
    EXPECT_FALSE(texture->SetFileName(""));
    EXPECT_STREQ(clip->GetFileName().GetChars(), "/maps/oak.png");

    // Material use is the inverse of "UseMaterial".
    ASSERT_TRUE(texture->WriteMaterialUse(FbxFileTexture::eModelMaterial));
    EXPECT_TRUE(texture->UseMaterial.GetBool());
    EXPECT_EQ(texture->ReadMaterialUse(), FbxFileTexture::eModelMaterial);
    // A number that is not one of the named uses is accepted and stored as false, the same as the
    // default material.
    ASSERT_TRUE(texture->WriteMaterialUse(7));
    EXPECT_FALSE(texture->UseMaterial.GetBool());

    // Copies carry the three names; the file comparison looks at the absolute and media names and "UseMaterial".
    FbxFileTexture* copy = FbxFileTexture::Create(manager.Get(), "copy");
    ASSERT_NE(copy, nullptr);
    copy->Copy(*texture);
    EXPECT_STREQ(copy->GetRelativeFileName(), "oak.png");
    EXPECT_TRUE(copy->IsEqual(*texture));
    // Only the relative name differs now, and the two textures still compare equal.
    copy->AssignRelativeFileName("other.png");
    EXPECT_TRUE(copy->IsEqual(*texture));
    copy->AssignMediaName("Video::other");
    EXPECT_FALSE(copy->IsEqual(*texture));
    // Copying again undoes the previous change, so the next one is the only difference between the
    // two.
    copy->Copy(*texture);
    copy->SetFileName("/maps/other.png");
    EXPECT_FALSE(copy->IsEqual(*texture));
    copy->Copy(*texture);
    // The source still has "UseMaterial" false from the write of 7, so true here makes them
    // differ.
    copy->WriteMaterialUse(FbxFileTexture::eModelMaterial);
    EXPECT_FALSE(copy->IsEqual(*texture));
}

TEST(TexLayeredTexture, RecordsFollowTheConnectedTextures)
{
    TexManager manager;
    FbxManager* m = manager.Get();
    FbxLayeredTexture* layered = FbxLayeredTexture::Create(m, "stack");
    ASSERT_NE(layered, nullptr);
    FbxFileTexture* textures[3];
    const char* names[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        textures[i] = FbxFileTexture::Create(m, names[i]);
        ASSERT_NE(textures[i], nullptr);
    }
    ASSERT_TRUE(layered->RootProperty().ConnectSrcObject(textures[0]));
    ASSERT_TRUE(layered->RootProperty().ConnectSrcObject(textures[1]));
    // Connected from the texture's end: the record list follows all the same.
    ASSERT_TRUE(textures[2]->RootProperty().ConnectDstObject(layered));
    // Not textures, or not the root property: no record.
    FbxVideo* clip = FbxVideo::Create(m, "clip");
    ASSERT_TRUE(layered->RootProperty().ConnectSrcObject(clip));
    ASSERT_TRUE(layered->Translation.ConnectSrcObject(FbxFileTexture::Create(m, "d")));
    // The result is deliberately left unchecked; what counts is that connecting the stack to
    // itself adds neither a texture source nor a record, as the two counts of 3 show.
    layered->RootProperty().ConnectSrcObject(layered);
    EXPECT_EQ(FbxGetSrcTextureCount(layered->RootProperty()), 3);
    ASSERT_EQ(layered->GetLayerRecordCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        // Both start at values the checks below do not expect, so a getter that reports success
        // without writing would be noticed.
        int32_t mode = -1;
        double alpha = -1.0;
        ASSERT_TRUE(layered->GetTextureBlendMode(i, mode));
        ASSERT_TRUE(layered->GetTextureAlpha(i, alpha));
        EXPECT_EQ(mode, FbxLayeredTexture::eNormal);
        EXPECT_EQ(alpha, 1.0);
    }
    // Records 0 and 2 get their own settings and record 1 keeps the defaults, so removing the
    // middle layer shows whether the right record went.
    ASSERT_TRUE(layered->SetTextureBlendMode(0, FbxLayeredTexture::eAdditive));
    ASSERT_TRUE(layered->SetTextureBlendMode(2, FbxLayeredTexture::eOverlay));
    ASSERT_TRUE(layered->SetTextureAlpha(2, 0.25));

    // Disconnecting the second removes its record and keeps the others' settings.
    ASSERT_TRUE(layered->RootProperty().DisconnectSrcObject(textures[1]));
    ASSERT_EQ(layered->GetLayerRecordCount(), 2);
    int32_t mode = -1;
    double alpha = -1.0;
    ASSERT_TRUE(layered->GetTextureBlendMode(0, mode));
    EXPECT_EQ(mode, FbxLayeredTexture::eAdditive);
    // This was record 2 before the disconnect; it moved down to 1 together with its alpha of 0.25.
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, FbxLayeredTexture::eOverlay);
    ASSERT_TRUE(layered->GetTextureAlpha(1, alpha));
    EXPECT_EQ(alpha, 0.25);
    // With two records left, index 2 is past the end and the getter fails.
    EXPECT_FALSE(layered->GetTextureBlendMode(2, mode));

    // A destroyed layer takes its record with it.
    textures[0]->Destroy();
    // Destroying texture "a" needs no explicit disconnect; its Additive record goes and the
    // Overlay one moves to index 0.
    ASSERT_EQ(layered->GetLayerRecordCount(), 1);
    ASSERT_TRUE(layered->GetTextureBlendMode(0, mode));
    EXPECT_EQ(mode, FbxLayeredTexture::eOverlay);

    // A layer connected twice is two layers, each with its own record; the earlier settings stay, and the records
    // follow the sources when it leaves.
    ASSERT_TRUE(layered->RootProperty().ConnectSrcObject(textures[2]));
    ASSERT_EQ(FbxGetSrcTextureCount(layered->RootProperty()), 2);
    ASSERT_EQ(layered->GetLayerRecordCount(), 2);
    ASSERT_TRUE(layered->GetTextureBlendMode(0, mode));
    EXPECT_EQ(mode, FbxLayeredTexture::eOverlay);
    // The second connection of the same texture gets a record with the defaults and does not share
    // the Overlay of the first.
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, FbxLayeredTexture::eNormal);
    layered->RootProperty().DisconnectSrcObject(textures[2]);
    // Compared with the source count and not with a fixed number, since the rule is that both
    // lists keep the same length however many connections the call removes.
    EXPECT_EQ(layered->GetLayerRecordCount(), FbxGetSrcTextureCount(layered->RootProperty()));
}

TEST(TexLayeredTexture, RecordsSetBeforeTheirTexturesConnectKeepTheirSettings)
{
    // A reader fills the records from the file's blend modes and alphas, then makes the connections: only the
    // layers a connection adds take Normal and full alpha.
    TexManager manager;
    FbxManager* m = manager.Get();
    FbxLayeredTexture* layered = FbxLayeredTexture::Create(m, "stack");
    ASSERT_NE(layered, nullptr);
    // Two records exist here while no texture is connected yet.
    ASSERT_TRUE(layered->ResizeLayers(2));
    ASSERT_TRUE(layered->SetTextureBlendMode(0, FbxLayeredTexture::eAdditive));
    ASSERT_TRUE(layered->SetTextureAlpha(0, 0.5));
    ASSERT_TRUE(layered->SetTextureBlendMode(1, FbxLayeredTexture::eOverlay));
    ASSERT_TRUE(layered->SetTextureAlpha(1, 0.25));
    // Textures "a" and "b" find records 0 and 1 already there and take them over; only "c" needs a
    // new one. The total is therefore 3 and not 5.
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_TRUE(layered->RootProperty().ConnectSrcObject(FbxFileTexture::Create(m, name)));
    }
    ASSERT_EQ(layered->GetLayerRecordCount(), 3);
    const struct {
        int32_t mode;
        double alpha;
    } expected[] = {{FbxLayeredTexture::eAdditive, 0.5},
                    {FbxLayeredTexture::eOverlay, 0.25},
                    {FbxLayeredTexture::eNormal, 1.0}};
    for (int32_t i = 0; i < 3; ++i) {
        int32_t mode = -1;
        double alpha = -1.0;
        ASSERT_TRUE(layered->GetTextureBlendMode(i, mode));
        ASSERT_TRUE(layered->GetTextureAlpha(i, alpha));
        EXPECT_EQ(mode, expected[i].mode) << i;
        EXPECT_EQ(alpha, expected[i].alpha) << i;
    }
}

TEST(TexLayeredTexture, IndexAndValueBounds)
{
    TexManager manager;
    FbxLayeredTexture* layered = FbxLayeredTexture::Create(manager.Get(), "stack");
    ASSERT_NE(layered, nullptr);
    // A new stack has no records, so even index 0 is out of range for setting and removing.
    EXPECT_FALSE(layered->SetTextureAlpha(0, 0.5));
    EXPECT_FALSE(layered->RemoveLayerAt(0));
    ASSERT_TRUE(layered->ResizeLayers(2));
    // New records start cleared.
    int32_t mode = -1;
    double alpha = -1.0;
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    ASSERT_TRUE(layered->GetTextureAlpha(1, alpha));
    // Records made by ResizeLayers start at mode 0 and alpha 0.0, unlike those added by a
    // connection, which start at Normal and 1.0.
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(alpha, 0.0);

    struct AlphaRow {
        int32_t index;
        double alpha;
        bool accepted;
    };
    // Alpha must lie in 0 to 1 with both ends allowed, NaN is refused, and with two records the
    // valid indices are 0 and 1. The order of the rows matters: {0, 1.0} is the last accepted
    // write to record 0.
    const AlphaRow alphas[] = {{0, 0.0, true},  {0, 1.0, true},   {1, 0.5, true},
                               {0, 1.5, false}, {0, -0.1, false}, {0, std::numeric_limits<double>::quiet_NaN(), false},
                               {2, 0.5, false}, {-1, 0.5, false}};
    for (const AlphaRow& row : alphas) EXPECT_EQ(layered->SetTextureAlpha(row.index, row.alpha), row.accepted);
    ASSERT_TRUE(layered->GetTextureAlpha(0, alpha));
    // Still 1.0, so the refused 1.5, -0.1 and NaN left the record unchanged.
    EXPECT_EQ(alpha, 1.0);
    EXPECT_FALSE(layered->SetTextureBlendMode(0, -1));
    EXPECT_FALSE(layered->SetTextureBlendMode(2, 1));
    // Negative modes are refused, but 40 is accepted and stored as given; it also marks record 1
    // for the removal check below.
    EXPECT_TRUE(layered->SetTextureBlendMode(1, 40));
    EXPECT_FALSE(layered->GetTextureAlpha(-1, alpha));

    // Removal outside the records fails and changes nothing; inside, later records move down.
    EXPECT_FALSE(layered->RemoveLayerAt(2));
    EXPECT_FALSE(layered->RemoveLayerAt(-1));
    ASSERT_EQ(layered->GetLayerRecordCount(), 2);
    ASSERT_TRUE(layered->RemoveLayerAt(0));
    ASSERT_EQ(layered->GetLayerRecordCount(), 1);
    ASSERT_TRUE(layered->GetTextureBlendMode(0, mode));
    // The 40 was set on record 1, which moved down to index 0 when record 0 was removed.
    EXPECT_EQ(mode, 40);

    // Growing back over a removed record's place clears it too.
    ASSERT_TRUE(layered->ResizeLayers(2));
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, 0);
    // A negative count fails and keeps the two records, while 0 is a valid count and empties the
    // list.
    EXPECT_FALSE(layered->ResizeLayers(-1));
    EXPECT_EQ(layered->GetLayerRecordCount(), 2);
    ASSERT_TRUE(layered->ResizeLayers(0));
    EXPECT_EQ(layered->GetLayerRecordCount(), 0);
    EXPECT_FALSE(layered->GetTextureBlendMode(0, mode));
}

TEST(TexLayeredTexture, CopyAndComparison)
{
    TexManager manager;
    FbxManager* m = manager.Get();
    FbxLayeredTexture* a = FbxLayeredTexture::Create(m, "stack 1");
    FbxLayeredTexture* b = FbxLayeredTexture::Create(m, "stack 2");
    FbxFileTexture* t0 = FbxFileTexture::Create(m, "t0");
    FbxFileTexture* t1 = FbxFileTexture::Create(m, "t1");
    ASSERT_TRUE(a && b && t0 && t1);
    // Both stacks get the same two textures in the same order, since the comparison looks at the
    // sources and their order.
    for (FbxLayeredTexture* layered : {a, b}) {
        ASSERT_TRUE(layered->RootProperty().ConnectSrcObject(t0));
        ASSERT_TRUE(layered->RootProperty().ConnectSrcObject(t1));
    }
    // "stack 1" and "stack 2" count as the same name because trailing digits are ignored.
    EXPECT_TRUE(a->IsEqual(*b));
    // Alphas are not compared, blend modes are.
    ASSERT_TRUE(a->SetTextureAlpha(1, 0.5));
    EXPECT_TRUE(a->IsEqual(*b));
    ASSERT_TRUE(a->SetTextureBlendMode(1, FbxLayeredTexture::eScreen));
    EXPECT_FALSE(a->IsEqual(*b));

    // The copy takes the records; onto itself it changes nothing.
    b->Copy(*a);
    EXPECT_TRUE(a->IsEqual(*b));
    double alpha = 0.0;
    ASSERT_TRUE(b->GetTextureAlpha(1, alpha));
    // The alpha is checked on its own, because IsEqual does not look at alphas and would miss one
    // that was not copied.
    EXPECT_EQ(alpha, 0.5);
    a->Copy(*a);
    EXPECT_EQ(a->GetLayerRecordCount(), 2);

    // Sources differ: one layer fewer, or the same count in another order.
    ASSERT_TRUE(b->RootProperty().DisconnectSrcObject(t0));
    EXPECT_FALSE(a->IsEqual(*b));
    ASSERT_TRUE(b->RootProperty().ConnectSrcObject(t0));
    ASSERT_TRUE(b->SetTextureBlendMode(0, FbxLayeredTexture::eScreen));
    EXPECT_FALSE(a->IsEqual(*b));
    // Records missing under the sources: not equal, and no read past the records.
    ASSERT_TRUE(b->ResizeLayers(1));
    // After the resize b has two sources but one record, and such a stack is not even equal to
    // itself.
    EXPECT_FALSE(b->IsEqual(*b));
}

TEST(TexProceduralTexture, BlobContent)
{
    TexManager manager;
    // Both textures have the same name, so the blob alone decides the comparisons below.
    FbxProceduralTexture* a = FbxProceduralTexture::Create(manager.Get(), "noise");
    FbxProceduralTexture* b = FbxProceduralTexture::Create(manager.Get(), "noise");
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(a->GetBlob().GetSize(), 0);
    EXPECT_TRUE(a->IsEqual(*b));
    const char bytes[] = {1, 2, 3, 4};
    ASSERT_TRUE(a->SetBlob(FbxBlobValue(bytes, 4)));
    ASSERT_EQ(a->GetBlob().GetSize(), 4);
    // GetData returns an untyped pointer, hence the cast. Looking at the last of the four bytes
    // shows that the content reaches to the end.
    EXPECT_EQ(static_cast<const char*>(a->GetBlob().GetData())[3], 4);
    EXPECT_FALSE(a->IsEqual(*b));
    b->Copy(*a);
    // Equal again after the copy, although the blob was set on a only.
    EXPECT_TRUE(a->IsEqual(*b));
    // A new texture starts empty again, whatever others hold.
    FbxProceduralTexture* c = FbxProceduralTexture::Create(manager.Get(), "c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetBlob().GetSize(), 0);
}

} // namespace
