// Materials: construction, the enable flags behind parameters 2000..2013,
// writing and reading (byte for byte again), copies, the migration of the
// settings of older files, and a preview that does not decode.

#include "MaterialFiles.h"

#include "../document/DocumentFiles.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/SceneElements.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace C4DMaterialTest;
using C4DDocumentTest::FixedGuidScope;
using C4DDocumentTest::LoadDocument;
using C4DDocumentTest::SaveDocument;

namespace
{

// Asks for the flag by its parameter id, so a test can compare this answer with GetChannelState,
// which takes the channel number.
int32_t MtFlag(Material& material, int32_t id)
{
    GeValue value;
    EXPECT_TRUE(material.GetParameter(ParameterId(id), value)) << id;
    return value.GetInt32();
}

// A material with a preview, two enabled channels more and a shader tree,
// and a plug-in material without preview, in a list.
void MtFill(RootMaterial& list)
{
    auto* material = new Material;
    material->SetName(Text("Glass"));
    material->GetDataContainer().SetVector(2100, GeVector(1.0, 0.25, 0.5));
    // Channel 13 is turned on and channel 8 off, each the opposite of its constructed flag, so
    // defaults left in place by the reader cannot pass for values from the file.
    material->SetChannelState(13, 1);
    material->SetChannelState(8, 0);
    // Width and height differ, so a reader that swapped them would be noticed.
    FillPreview(material->GetPreview(), 8, 6, 200, 100, 50);
    BaseShader* bitmap = NewShader(kShaderBitmap, "Wood");
    SetBitmapFile(*bitmap, "C:\\textures\\wood.jpg");
    BaseShader* layers = NewShader(1012166, "Layers");
    layers->InsertChildLast(NewShader(kShaderBitmap, "Inner"));
    layers->InsertChildLast(NewShader(1011100, "Gradient"));
    material->GetShaders().InsertLast(bitmap);
    material->GetShaders().InsertLast(layers);
    list.InsertLast(material);
    // This one has neither preview nor shaders, so the list also covers the form of a material
    // with little to store.
    BaseMaterial* plugin = AllocMaterial(1011117);
    plugin->SetName(Text("Plug"));
    list.InsertLast(plugin);
}

// A material list in the form files of every version read alike: a
// level-2 element record holding `data`, then the channel chunk with the
// given flags.
Bytes MtOldMaterialList(const GeContainer& data, const int32_t (&flags)[14])
{
    return WriteFile([&](HyperFile& file) {
        file.WriteChunkStart(1000, 0);
        file.WriteChunkStart(110100, 0);
        file.WriteChunkStart(5703, 0);
        // The element record has to come first: the reader takes the settings from it before it
        // reaches the inner 5703 chunk, which carries the same id as the material's chunk but
        // holds the flags.
        C4DDocumentTest::WriteOldBaseRecord(file, 0, data);
        file.WriteChunkStart(5703, 0);
        // Each flag is followed by an empty 5899 chunk, the form in which a channel writes itself.
        // All fourteen pairs are written whatever version the bytes are later read as.
        for (int32_t flag : flags) {
            file.WriteBool(flag);
            file.WriteChunkStart(5899, 0);
            file.WriteChunkEnd();
        }
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
}

// A host that keeps the sources of the failures reported to it.
class MtReportingHost : public Host
{
public:
    // Copies the text, so an entry stays readable after the call whatever the caller does with its
    // string. The first argument is not kept.
    void ReportFailure(int32_t, const char* sourceFile) override { sources.emplace_back(sourceFile); }
    std::vector<std::string> sources;
};

} // namespace

TEST(C4DMaterial, NewMaterialsCarryTheirDefaultsAndKinds)
{
    Material material;
    EXPECT_EQ(material.GetType(), 5703);
    EXPECT_EQ(material.GetStoredType(), 5703);
    for (int32_t channel = 0; channel < 14; ++channel)
        EXPECT_EQ(material.GetChannelState(channel), (channel == 0 || channel == 8) ? 1 : 0) << channel;
    // One past the last channel: an index out of range answers 0.
    EXPECT_EQ(material.GetChannelState(14), 0);
    const GeContainer& data = material.GetDataContainer();
    EXPECT_TRUE(IsEqual(data.GetVector(2100), GeVector(0.8, 0.8, 0.8)));
    EXPECT_EQ(data.GetInt32(3203), 4);
    EXPECT_EQ(data.GetInt32(1119), 128); // a default of every material
    EXPECT_DOUBLE_EQ(data.GetFloat(1103), 0.65);
    EXPECT_EQ(data.GetValue(8000).GetType(), ValueLink);

    // A plug-in material answers its plug-in id and is stored as 5705.
    BaseMaterial* plugin = AllocMaterial(1011117);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetType(), 1011117);
    EXPECT_EQ(plugin->GetStoredType(), 5705);
    // A plug-in material counts as the general type 0, as the stored type 5705 and as its own id,
    // but not as 5703, so a test for 5703 does not accept it.
    for (int32_t type : {0, 5705, 1011117}) EXPECT_TRUE(plugin->IsInstanceOf(type)) << type;
    EXPECT_FALSE(plugin->IsInstanceOf(5703));
    EXPECT_EQ(plugin->GetDataContainer().GetInt32(1119), 128);
    // Entry 1119 belongs to every material, but the colour 2100 is a default of the built-in one
    // only; GetIndex answers -1 when the container has no such entry.
    EXPECT_EQ(plugin->GetDataContainer().GetIndex(2100), -1);
    delete plugin;
}

TEST(C4DMaterial, ParametersTwoThousandAddressTheChannelFlags)
{
    struct Case
    {
        int32_t id;
        int32_t channel;
    };
    // The ids do not follow the channel numbers: 2001 is channel 12, and the listed ids from 2002
    // to 2012 lie 2001 above their channel, so 2005 is channel 4. The two ends, 2000 and 2013, are
    // channels 0 and 13.
    const Case cases[] = {{2000, 0}, {2001, 12}, {2002, 1},  {2005, 4},  {2009, 8},
                          {2010, 9}, {2011, 10}, {2012, 11}, {2013, 13}};
    for (const Case& c : cases) {
        Material material;
        // Going through 1 and 0 twice covers switching in both directions, whether the flag starts
        // on, as for channels 0 and 8, or off.
        for (int32_t value : {1, 0, 1, 0}) {
            ASSERT_TRUE(material.SetParameter(ParameterId(c.id), GeValue(value))) << c.id;
            EXPECT_EQ(material.GetChannelState(c.channel), value) << c.id << " = " << value;
            EXPECT_EQ(MtFlag(material, c.id), value) << c.id;
        }
        // No other flag moved.
        for (int32_t other = 0; other < 14; ++other) {
            if (other == c.channel) continue;
            EXPECT_EQ(material.GetChannelState(other), (other == 0 || other == 8) ? 1 : 0) << c.id << "/" << other;
        }
    }
    // Any other id is the data container's.
    Material material;
    ASSERT_TRUE(material.SetParameter(ParameterId(2100), GeValue(GeVector(0.0, 1.0, 0.0))));
    EXPECT_TRUE(IsEqual(material.GetDataContainer().GetVector(2100), GeVector(0.0, 1.0, 0.0)));
}

TEST(C4DMaterial, MaterialsWriteAndReadBackByteForByte)
{
    RootMaterial list;
    MtFill(list);
    const Bytes first = WriteInChunk(list);
    ASSERT_FALSE(first.empty());

    RootMaterial again;
    // No version is passed, so the bytes are read as the current form and none of the older
    // conversions is expected.
    ASSERT_EQ(ReadFromChunk(again, first), 0);
    ASSERT_EQ(again.GetCount(), 2);
    auto* material = NthMember<Material>(again, 0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(NameOf(*material), "Glass");
    EXPECT_EQ(material->GetChannelState(13), 1);
    EXPECT_EQ(material->GetChannelState(8), 0);
    EXPECT_TRUE(IsEqual(material->GetDataContainer().GetVector(2100), GeVector(1.0, 0.25, 0.5)));
    EXPECT_FALSE(material->GetBit(kMaterialBitNoPreview));
    EXPECT_EQ(material->GetPreview().GetBitmapWidth(), 8);
    EXPECT_EQ(material->GetPreview().GetBitmapHeight(), 6);
    auto* bitmap = static_cast<BaseShader*>(material->GetFirstShader());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetType(), kShaderBitmap);
    EXPECT_EQ(FileText(bitmap->GetBitmapFilename()), "C:\\textures\\wood.jpg");
    auto* layers = bitmap->GetNextShader();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetType(), 1012166);
    ASSERT_NE(layers->GetFirstChildShader(), nullptr);
    EXPECT_EQ(NameOf(*layers->GetFirstChildShader()), "Inner");
    ASSERT_NE(layers->GetFirstChildShader()->GetNextShader(), nullptr);
    EXPECT_EQ(layers->GetFirstChildShader()->GetNextShader()->GetType(), 1011100);

    auto* plugin = NthMember<BaseMaterial>(again, 1);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetType(), 1011117);
    EXPECT_EQ(plugin->GetStoredType(), 5705);
    // Written without preview: marked.
    EXPECT_TRUE(plugin->GetBit(kMaterialBitNoPreview));

    // Equal bytes also cover what is not looked at above, such as the pixels of the preview and
    // the names of the other shaders.
    EXPECT_EQ(WriteInChunk(again), first);
}

TEST(C4DMaterial, CopiesTakeFlagsPreviewAndPluginId)
{
    Material source;
    // Both flags are set against their constructed values, so a copy that merely keeps its own
    // defaults fails.
    source.SetChannelState(5, 1);
    source.SetChannelState(0, 0);
    FillPreview(source.GetPreview(), 4, 4, 10, 20, 30);

    for (int32_t flags : {int32_t(0), int32_t(kCopyNoPreview)}) {
        Material destination;
        // The destination starts with a preview of another size, which tells the two outcomes
        // apart: width 4 means that the preview was copied, width 2 that kCopyNoPreview left the
        // old one alone.
        FillPreview(destination.GetPreview(), 2, 3, 0, 0, 0);
        ASSERT_TRUE(source.CopyTo(&destination, flags, nullptr));
        EXPECT_EQ(destination.GetChannelState(5), 1) << flags;
        EXPECT_EQ(destination.GetChannelState(0), 0) << flags;
        EXPECT_EQ(destination.GetPreview().GetBitmapWidth(), flags == 0 ? 4 : 2) << flags;
    }

    BaseMaterial* plugin = AllocMaterial(1028461);
    // The clone has to keep the plug-in id as well as the stored type 5705; with the latter alone
    // it would no longer say which plug-in it belongs to. The caller deletes the clone.
    BaseList2D* clone = plugin->Clone(0, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), 1028461);
    EXPECT_EQ(clone->GetStoredType(), 5705);
    delete clone;
    delete plugin;

    BaseList2D* copy = source.Clone(0, nullptr);
    ASSERT_NE(dynamic_cast<Material*>(copy), nullptr);
    EXPECT_EQ(static_cast<Material*>(copy)->GetChannelState(5), 1);
    delete copy;
}

TEST(C4DMaterial, OlderFilesMigrateTheShadowSampleCount)
{
    // Stored count -> the value older files mean (a power of two comes out
    // one short, a count below 2 is raised to 1, a large one limited).
    struct Case
    {
        int32_t stored;
        int32_t migrated;
    };
    // The result is the base-2 logarithm rounded down, less one for an exact power: 100 lies
    // between 64 and 128 and gives 6, while 16 is the fourth power of 2 and gives 3. 100000 would
    // give 16 and is limited to 12.
    const Case cases[] = {{16, 3}, {4, 1}, {100, 6}, {1, 1}, {0, 1}, {-5, 1}, {100000, 12}};
    // Only channel 0 is on; the remaining thirteen elements are zero by the rules of the language.
    const int32_t flags[14] = {1};
    for (const Case& c : cases) {
        GeContainer data;
        data.SetInt32(3203, c.stored);
        const Bytes bytes = MtOldMaterialList(data, flags);
        // The same bytes are read under both versions, so only the version passed decides. 8650 is
        // the first version whose count is taken as stored: 16 becomes 3 in 8600 and stays 16 in
        // 8650.
        for (int32_t version : {8600, 8650}) {
            RootMaterial again;
            ASSERT_EQ(ReadFromChunk(again, bytes, version), 0) << c.stored;
            ASSERT_EQ(again.GetCount(), 1);
            EXPECT_EQ(again.GetFirst()->GetDataContainer().GetInt32(3203), version < 8650 ? c.migrated : c.stored)
                    << c.stored << " in " << version;
        }
    }
}

TEST(C4DMaterial, FilesBefore9400HoldThirteenChannels)
{
    // Odd channels are on. Channel 13 thus differs from its constructed 0, which shows whether its
    // flag was read.
    const int32_t flags[14] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    const Bytes bytes = MtOldMaterialList(GeContainer(), flags);
    for (int32_t version : {9000, 9400}) {
        RootMaterial again;
        // The bytes hold fourteen flags in both cases. As version 9000 the last one is left
        // unread, and the list still has to be read without an error.
        ASSERT_EQ(ReadFromChunk(again, bytes, version), 0);
        auto* read = NthMember<Material>(again, 0);
        ASSERT_NE(read, nullptr);
        for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(read->GetChannelState(i), i % 2) << version << "/" << i;
        // Channel 13 keeps its constructed flag in the older file.
        EXPECT_EQ(read->GetChannelState(13), version < 9400 ? 0 : 1) << version;
    }
}

TEST(C4DMaterial, UndecodablePreviewIsDroppedAndTheDocumentReadsOn)
{
    FixedGuidScope guids;
    BaseDocument document;
    // A second material and an object follow the damaged preview, so a reader that lost its place
    // would fail to bring them back intact.
    for (const char* name : {"First", "Second"}) {
        auto* material = new Material;
        material->SetName(Text(name));
        FillPreview(material->GetPreview(), 8, 8, 90, 90, 90);
        document.GetMaterials()->InsertLast(material);
    }
    BaseObject* null = AllocObject(5140);
    null->SetName(Text("After"));
    document.GetObjects()->InsertLast(null);
    Bytes bytes = SaveDocument(document);
    ASSERT_FALSE(bytes.empty());

    // Everything of the first preview's JPEG after its start of image is
    // lost (the image's length stands in the four bytes before it).
    const uint8_t soi[] = {0xFF, 0xD8, 0xFF};
    // Takes the first match in the file, which has to lie in the preview of the first material,
    // the one checked below for the dropped image.
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(soi), std::end(soi));
    ASSERT_NE(at, bytes.end());
    // The length is read from the four bytes before the match, so there must be that many.
    ASSERT_GE(at - bytes.begin(), 4);
    // The most significant byte comes first: 00 00 02 10 gives 528. The check after it keeps the
    // fill below within the buffer.
    const size_t length = size_t(at[-4]) << 24 | size_t(at[-3]) << 16 | size_t(at[-2]) << 8 | size_t(at[-1]);
    ASSERT_LE(length, size_t(bytes.end() - at));
    // The first two bytes of the image and its length stay as they were. The image can no longer
    // be decoded, but the reader still knows how many bytes it takes up and can go on after it.
    std::fill(at + 2, at + long(length), uint8_t(0));

    BaseDocument again;
    int32_t error = 0;
    MtReportingHost host;
    SetHost(&host);
    const bool loaded = LoadDocument(again, bytes, &error);
    // The host is a local object, so it is taken out before the first ASSERT; a failure there
    // leaves the test and would otherwise leave a pointer to a destroyed host behind.
    SetHost(nullptr);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(error, 0);
    // The dropped preview is reported once.
    EXPECT_EQ(std::count(host.sources.begin(), host.sources.end(), std::string("source\\c4d_material")), 1);
    ASSERT_EQ(again.GetMaterials()->GetCount(), 2);
    auto* first = NthMember<Material>(*again.GetMaterials(), 0);
    auto* second = NthMember<Material>(*again.GetMaterials(), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(NameOf(*first), "First");
    // Width 0 shows that the preview is empty and not partly filled. The material itself stays in
    // the list with its name.
    EXPECT_EQ(first->GetPreview().GetBitmapWidth(), 0);
    EXPECT_EQ(NameOf(*second), "Second");
    EXPECT_EQ(second->GetPreview().GetBitmapWidth(), 8);
    ASSERT_NE(again.GetObjects()->GetFirst(), nullptr);
    EXPECT_EQ(NameOf(*again.GetObjects()->GetFirst()), "After");
}
