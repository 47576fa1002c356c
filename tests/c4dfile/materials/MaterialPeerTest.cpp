// Materials, shaders and their tags between the library and the
// independent Python writer and reader (tests/tools/c4d_materials.py): a
// document of the library read value by value in Python and rewritten
// byte for byte, and the older forms only the Python writer makes read by
// the library.

#include "MaterialFiles.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include "../document/DocumentFiles.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace C4DMaterialTest;
using C4DDocumentTest::FixedClockScope;
using C4DDocumentTest::FixedGuidScope;
using C4DDocumentTest::LoadDocument;
using C4DDocumentTest::SaveDocument;

namespace
{

} // namespace

// The content goes round in three stages: the library saves it, Python summarises and rewrites
// that file, and the library loads the rewritten bytes and saves them again. All three byte
// strings have to be equal, so a value that either side drops or reorders shows up.
TEST(C4DMaterialPeer, LibraryMaterialsReadInPythonAndRewriteIdentically)
{
    // Both scopes live until the end of the test, so the first and the last save run under the
    // same clock and guids and can be compared byte for byte.
    FixedClockScope clock;
    FixedGuidScope guids;
    TessTest::TempFolder folder;
    BaseDocument document;
    AddMaterialsAndTags(document);
    const Bytes bytes = SaveDocument(document);
    ASSERT_FALSE(bytes.empty());
    const std::string path = folder.Disk("materials.c4d");
    TessTest::WriteBytes(path, bytes);

    const std::string summary = TessTest::ShellOutput(kMaterialsTool + " summary " + TessTest::ShellQuote(path));
    // Fourteen digits give the channel flags from 0 upwards: 10000000100001 has channels 0, 8 and
    // 13 on. A path appears twice, raw after "file" and quoted with doubled backslashes in the
    // data, which is why the literal needs four of them there. The links 1 and 2 stand beside
    // Glass and Plug, the first and second material.
    const std::string expected =
            "material 5703 Glass bits 0 preview 8x6 channels 10000000100001 goal\n"
            "  data 2100=(1 0.5 0.25)\n"
            "  shader 5833 Wood file C:\\textures\\wood.jpg data 1000='C:\\\\textures\\\\wood.jpg'\n"
            "  shader 1012166 Layers data \n"
            "    shader 5833 Inner file maps\\inner.png data 1000='maps\\\\inner.png'\n"
            "    shader 1011100 Gradient data \n"
            "      shader 5833 Leaf data \n"
            "material 5705 Plug bits 32 plugin 1011117 Danel preview none goal\n"
            "  data \n"
            "tag 5616 Sphere material Glass data 1010=link:1\n"
            "tag 5616 Cubic material Plug data 1004=3 1010=link:2 1011=(1 2 3)\n"
            "tag 5616 Flat material Glass data 1002=0.25 1004=2 1010=link:1\n"
            "tag 5613 - data 10003=30\n"
            "tag 5637 - stamp 4321 data 1157=4321 1000=0\n";
    EXPECT_EQ(summary, expected);

    // The rewritten copy gets a name of its own, so the library's file stays as it was while
    // Python reads it.
    const std::string rewritten = folder.Disk("python.c4d");
    // A status other than 0 ends the test here, since the file read next is only worth comparing
    // after a successful run.
    ASSERT_EQ(TessTest::ShellStatus("/usr/bin/python3 " + TessTest::SourceDir()
                                    + "/tests/tools/c4d_hyperfile.py rewrite " + TessTest::ShellQuote(path) + " "
                                    + TessTest::ShellQuote(rewritten)),
              0);
    const Bytes python = TessTest::ReadBytes(rewritten);
    // This check does not end the test: when the bytes differ, the load below still tells whether
    // the library can read what Python wrote.
    EXPECT_EQ(python, bytes);

    BaseDocument again;
    int32_t error = 0;
    ASSERT_TRUE(LoadDocument(again, python, &error)) << error;
    ASSERT_EQ(again.GetMaterials()->GetCount(), 2);
    auto* glass = NthMember<Material>(*again.GetMaterials(), 0);
    ASSERT_NE(glass, nullptr);
    // GetFirstShader gives a base type, so the cast is needed to step on to the sibling. The first
    // shader is Wood and the next one Layers, whose first child is Inner.
    auto* layers = static_cast<BaseShader*>(glass->GetFirstShader())->GetNextShader();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(FileText(layers->GetFirstChildShader()->GetBitmapFilename()), "maps\\inner.png");
    BaseObject* holder = again.GetFirstObject();
    ASSERT_NE(holder, nullptr);
    auto* first = NthMember<TextureTag>(holder->GetTags(), 0);
    ASSERT_NE(first, nullptr);
    // Comparing pointers shows that the link was resolved to the very material in the loaded
    // document's list, not to an equal one elsewhere. The second tag has to reach the last
    // material in the same way.
    EXPECT_EQ(first->GetMaterial(), glass);
    EXPECT_EQ(NthMember<TextureTag>(holder->GetTags(), 1)->GetMaterial(), again.GetMaterials()->GetLast());
    EXPECT_EQ(SaveDocument(again), bytes);
}

// Three lists from files of different versions are read, each into a fresh RootMaterial. The same
// setting can come out differently by version, so an expected value holds only for the fixture it
// stands under.
TEST(C4DMaterialPeer, OlderMaterialFormsMigrate)
{
    RootMaterial v8600;
    ASSERT_EQ(ReadOwnVersion(v8600, PythonFixture("material8600")), 0);
    ASSERT_EQ(v8600.GetCount(), 2);
    auto* old = NthMember<Material>(v8600, 0);
    ASSERT_NE(old, nullptr);
    const GeContainer& data = old->GetDataContainer();
    EXPECT_EQ(NameOf(*old), "Old");
    EXPECT_DOUBLE_EQ(data.GetFloat(1009), 20.0); // a percentage only before 7802
    // Version 8600 lies below 8650, where the shadow sample count is still converted on reading,
    // so this is a converted number: a stored 16, for example, comes out as 3. The same goes for
    // the 6 of the second material.
    EXPECT_EQ(data.GetInt32(3203), 3);
    EXPECT_EQ(data.GetInt32(3210), 0);
    EXPECT_EQ(data.GetInt32(1028), 1);
    // The type is checked apart from the value, so that 1117 has to be an integer entry and not
    // merely something that reads as 0.
    EXPECT_EQ(data.GetValue(1117).GetType(), ValueInt32);
    EXPECT_EQ(data.GetInt32(1117), 0);
    EXPECT_EQ(data.GetInt32(1107), 1);
    EXPECT_EQ(data.GetInt32(1180), 1);
    // Channel 8 is on in a newly constructed material, so its 0 shows that the flags came from the
    // file. Channel 13 is not held by files before 9400 and keeps its constructed 0.
    for (int32_t channel = 0; channel < 14; ++channel)
        EXPECT_EQ(old->GetChannelState(channel), (channel == 0 || channel == 12) ? 1 : 0) << channel;
    auto* unnamed = NthMember<Material>(v8600, 1);
    ASSERT_NE(unnamed, nullptr);
    // A material stored without a name is given one while it is read.
    EXPECT_EQ(NameOf(*unnamed), "Mat");
    EXPECT_EQ(unnamed->GetDataContainer().GetInt32(3203), 6);

    RootMaterial v7700;
    ASSERT_EQ(ReadOwnVersion(v7700, PythonFixture("material7700")), 0);
    ASSERT_EQ(v7700.GetCount(), 1);
    // Version 7700 lies below the 7802 bound, so the percentage is turned into a fraction, here
    // 0.2, while the 8600 list above keeps its 20.0 unchanged.
    EXPECT_DOUBLE_EQ(v7700.GetFirst()->GetDataContainer().GetFloat(1009), 0.2);

    RootMaterial v7000;
    ASSERT_EQ(ReadOwnVersion(v7000, PythonFixture("material7000")), 0);
    auto* legacy = NthMember<Material>(v7000, 0);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(NameOf(*legacy), "Legacy");
    // Channels 0, 3, 6, 9 and 12 are on. The loop ends at 13 because a file this old has no flag
    // for channel 13.
    for (int32_t channel = 0; channel < 13; ++channel)
        EXPECT_EQ(legacy->GetChannelState(channel), channel % 3 == 0 ? 1 : 0) << channel;
    const GeContainer& values = legacy->GetDataContainer();
    struct Expect
    {
        int32_t id;
        // Holds whole numbers as well as fractions, so one table can serve entries of both types.
        double value;
    };
    const Expect expects[] = {{1003, 1},    {1004, 0},   {1005, 0.5}, {1006, 0.25}, {1007, 0.75}, {1008, 500},
                              {1009, 0.3},  {1010, 0},   {1012, 0},   {1016, 0.5},  {1017, 0.3},  {1018, 7},
                              {1019, 2},    {1020, 3},   {1021, 4},   {1022, 0.5},  {1023, 0.6},  {1024, 0},
                              {1025, 1.5},  {1026, 2.5}, {1028, 0},   {3210, 0},    {1013, 1},    {1014, 0},
                              {1000, 0},    {1001, 1},   {1002, 1},   {1027, 1},    {4242, 42}};
    for (const Expect& e : expects) {
        const GeValue& value = values.GetValue(e.id);
        // Integer entries are read as integers and the others as floats, then compared as doubles.
        // The loop therefore checks values only; an entry whose type changed but whose number
        // stayed would still pass.
        const double got = value.GetType() == ValueInt32 ? double(value.GetInt32()) : value.GetFloat();
        // The small tolerance allows for rounding in converted values: 0.3, for instance, has no
        // exact binary form.
        EXPECT_NEAR(got, e.value, 1e-12) << e.id;
    }
    // A vector does not fit the table's single double, so 1011 is compared on its own.
    EXPECT_TRUE(IsEqual(values.GetVector(1011), GeVector(0.5, 0.25, 0.125)));
}

// One list holds a texture, a display and a compositing tag in this order. The typed lookups
// depend on it, and a null result means that the tag at that place has another class.
TEST(C4DMaterialPeer, OlderTagRecordsFillTheSettings)
{
    RootTag list;
    ASSERT_EQ(ReadOwnVersion(list, PythonFixture("tags11000")), 0);
    ASSERT_EQ(list.GetCount(), 3);
    auto* texture = NthMember<TextureTag>(list, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(NameOf(*texture), "Texture");
    const GeContainer& t = texture->GetDataContainer();
    EXPECT_TRUE(IsEqual(t.GetVector(kTexturePosition), GeVector(1, 2, 3)));
    EXPECT_TRUE(IsEqual(t.GetVector(kTextureSize), GeVector(50, 60, 70)));
    EXPECT_DOUBLE_EQ(t.GetFloat(kTextureOffsetY), 0.5);
    EXPECT_DOUBLE_EQ(t.GetFloat(kTextureLengthY), 4.0);
    EXPECT_EQ(t.GetInt32(kTextureTile), 0);
    EXPECT_EQ(t.GetInt32(kTextureUseUvw), 1);
    EXPECT_EQ(t.GetInt32(kTextureProjection), 3);
    EXPECT_EQ(t.GetInt32(kTextureSide), 2);
    EXPECT_EQ(NameOf(*texture), "Texture");
    // A zero divisor has to give the neutral ratio 1.0 rather than an infinite one.
    EXPECT_DOUBLE_EQ(t.GetFloat(kTextureFilmRatio), 1.0); // 640 / 0
    EXPECT_DOUBLE_EQ(t.GetFloat(kTexturePixelRatio), 1.5);
    EXPECT_EQ(t.GetInt32(1200), 0);
    // Only the type of the entry is checked here, not whether the link leads to a material.
    EXPECT_EQ(t.GetValue(kTextureMaterial).GetType(), ValueLink);

    auto* display = NthMember<DisplayTag>(list, 1);
    ASSERT_NE(display, nullptr);
    const GeContainer& d = display->GetDataContainer();
    // These ids are looked up in the container, where reading the older record puts them.
    // SetParameter on a living display tag keeps ids such as 1004 in fields instead, so the two
    // ways of reading are not interchangeable.
    EXPECT_EQ(d.GetInt32(1001), 0);
    EXPECT_EQ(d.GetInt32(1002), 1);
    EXPECT_EQ(d.GetInt32(1010), 1);
    EXPECT_DOUBLE_EQ(d.GetFloat(1004), 0.5);
    for (int32_t id : {1007, 1008, 1009}) EXPECT_EQ(d.GetInt32(id), 1) << id; // below level 2

    auto* compositing = NthMember<CompositingTag>(list, 2);
    ASSERT_NE(compositing, nullptr);
    const GeContainer& c = compositing->GetDataContainer();
    // Expected values of the ids 1000 to 1004, in that order; the mixed pattern would show a shift
    // by one.
    const int32_t five[] = {0, 1, 0, 1, 1};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(c.GetInt32(1000 + i), five[i]) << 1000 + i;
    EXPECT_EQ(c.GetInt32(1005), 1);
    EXPECT_EQ(c.GetInt32(1006), 4);
    EXPECT_EQ(c.GetInt32(1007), 5);
    EXPECT_DOUBLE_EQ(c.GetFloat(1016), 0.75);
    // Four runs of six ids are filled in parallel. For k = 3 they give 1113 = 23, 1013 = 1, 1123 =
    // 33 and 1139 = 0. Each run has its own pattern, so values that land in the wrong run or one
    // place off are noticed. The run from 1010 ends at 1015, right before the separate float 1016.
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(c.GetInt32(1110 + k), 20 + k) << k;
        EXPECT_EQ(c.GetInt32(1010 + k), k % 2) << k;
        EXPECT_EQ(c.GetInt32(1120 + k), 30 + k) << k;
        EXPECT_EQ(c.GetInt32(1136 + k), 1 - k % 2) << k;
    }
    EXPECT_EQ(c.GetInt32(1017), 0);
}
