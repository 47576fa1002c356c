// Render settings with their video posts and multipasses, and layers:
// records, upgrades of old settings, copies and parameters.

#include "DocumentFiles.h"

#include "sdk/c4dfile/ColorProfile.h"
#include "sdk/c4dfile/Layer.h"
#include "sdk/c4dfile/RenderData.h"
#include "sdk/c4dfile/VideoPost.h"

#include <gtest/gtest.h>

#include <set>

using namespace C4DDocumentTest;

namespace
{

// The ids of the chunks directly inside an element's body.
std::vector<int32_t> RsBodyChunks(const Bytes& bytes)
{
    // Ids are kept in file order, so back() is the last chunk written. If the file cannot be
    // opened or a chunk fails to parse, the ids found so far are returned with no sign of the
    // error.
    std::vector<int32_t> ids;
    HyperFile file;
    if (!file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size()))) return ids;
    int32_t tag = 0;
    while (file.GetBytesLeft() > 0 && file.ReadValueTag(tag) && tag == HF_TAG_CHUNK_START) {
        int32_t id = 0, level = 0;
        // Skipping to the chunk's end passes over nested chunks, so the lists of child elements
        // are not counted.
        if (!file.ReadChunkHeader(id, level) || !file.SkipToChunkEnd()) break;
        ids.push_back(id);
    }
    return ids;
}

// Reads an element's body written by WriteScene, as a file of a version.
template <typename T> bool RsReadBody(T& element, const Bytes& bytes, int32_t version)
{
    HyperFile file;
    if (!file.OpenMemory(kHyperFileSceneIdent, bytes.data(), int64_t(bytes.size()))) return false;
    // The version has to be set before the first Read, since the upgrades depend on it.
    file.SetFileVersion(version);
    int32_t tag = 0;
    while (file.GetBytesLeft() > 0 && file.ReadValueTag(tag) && tag == HF_TAG_CHUNK_START) {
        int32_t id = 0, level = 0;
        if (!file.ReadChunkHeader(id, level)) return false;
        // An element that answers false has not taken the chunk; it is skipped and does not count
        // as a failure. Errors met while reading show up in GetError below.
        if (!element.Read(&file, id, level)) file.SkipToChunkEnd();
    }
    return file.GetError() == 0;
}

} // namespace

// Render settings as files before 11600 wrote them: base records of level
// 2, a video post with element bit 0x10.
Bytes OldRenderSettingsBody(const GeContainer& data)
{
    return WriteScene([&](HyperFile& file) { WriteOldRenderSettings(file, data); });
}

TEST(C4DRenderSettings, DefaultsInTheirOrder)
{
    RenderData settings;
    const GeContainer& data = settings.GetDataContainer();
    EXPECT_EQ(data.GetCount(), 137);
    EXPECT_EQ(data.GetIdAt(0), 6014);
    EXPECT_EQ(data.GetIdAt(data.GetCount() - 1), 8022);
    // 28507 has to sit directly before 5204: the order of the entries is checked, not just their
    // values.
    EXPECT_EQ(data.GetIndex(28507) + 1, data.GetIndex(5204));
    EXPECT_DOUBLE_EQ(data.GetFloat(6006), 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(data.GetFloat(5048), -1.5707963267948966);
    EXPECT_EQ(data.GetContainerInstance(5702)->GetInt32(10024), 353);
    auto* profile = static_cast<ColorProfileData*>(data.GetCustomData(28507, kColorProfileDataId));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->length, 664);
    std::set<int32_t> ids;
    for (int32_t i = 0; i < data.GetCount(); ++i) ids.insert(data.GetIdAt(i));
    EXPECT_EQ(ids.size(), size_t(data.GetCount())) << "no id twice";
    ASSERT_NE(settings.GetChildRenderData(), nullptr);
}

TEST(C4DRenderSettings, EmptyListsAreNotWrittenTheExtraContainerAlways)
{
    RenderData plain;
    const Bytes bare = WriteScene([&](HyperFile& file) { plain.Write(&file); });
    const std::vector<int32_t> bareIds = RsBodyChunks(bare);
    EXPECT_EQ(std::count(bareIds.begin(), bareIds.end(), 110130), 0);
    EXPECT_EQ(std::count(bareIds.begin(), bareIds.end(), 300001049), 0);
    EXPECT_EQ(std::count(bareIds.begin(), bareIds.end(), 110100), 0);
    // Nothing was put into the extra container, yet its chunk is written, and as the last one.
    EXPECT_EQ(bareIds.back(), 300001047);

    RenderData full;
    full.GetVideoPosts().InsertLast(NewBaseVideoPost(1036));
    full.GetMultipasses().InsertLast(NewMultipassObject());
    full.GetChildRenderData()->InsertLast(new RenderData);
    full.GetExtraData().SetInt32(9, 10);
    const Bytes bytes = WriteScene([&](HyperFile& file) { full.Write(&file); });
    const std::vector<int32_t> ids = RsBodyChunks(bytes);
    for (int32_t id : {110100, 110130, 300001049, 300001047})
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;

    RenderData back;
    back.GetVideoPosts().InsertLast(NewBaseVideoPost(99)); // replaced by the read list
    ASSERT_TRUE(RsReadBody(back, bytes, 14034));
    // One post of type 1036 instead of two posts shows that reading replaces the list: the post of
    // type 99 added above is gone.
    ASSERT_EQ(back.GetVideoPosts().GetCount(), 1);
    BaseList2D* post = back.GetVideoPosts().GetFirst();
    EXPECT_EQ(post->GetType(), 1036);
    EXPECT_TRUE(post->IsInstanceOf(110066));
    EXPECT_TRUE(post->IsInstanceOf(1036));
    // The post keeps its own type, 1036, through the round trip although its stored type is
    // 110066; it counts as an instance of both.
    EXPECT_EQ(post->GetStoredType(), 110066);
    EXPECT_EQ(back.GetMultipasses().GetCount(), 1);
    EXPECT_EQ(back.GetMultipasses().GetFirst()->GetDataContainer().GetInt32(1002), 1);
    EXPECT_EQ(back.GetChildRenderData()->GetCount(), 1);
    EXPECT_EQ(back.GetExtraData().GetInt32(9), 10);
}

TEST(C4DRenderSettings, OldFilesAreUpgradedByVersion)
{
    struct Case {
        int32_t version;
        int32_t samples;   // 5128 after reading
        int32_t mode;      // 5131 (-1: absent)
        bool zeroed5129;
        bool postBit4;     // video post with bit 0x10 gains bit 4
    };
    // The upgrades apply to ranges of versions, not below a single limit. 7999 only gains the
    // post's bit 4; 8005 gets all four changes; 8010 and 8050 get all but the bit; 8090 only gets
    // 5131; 8102 gets nothing.
    const Case cases[] = {{8005, 171, 1, true, true},   {8010, 171, 1, true, false},
                          {8050, 171, 1, true, false},  {8090, 100, 1, false, false},
                          {8102, 100, -1, false, false}, {7999, 100, -1, false, true}};
    GeContainer data;
    // 5131 is left out of the input, so a 1 found there after reading was added by the upgrade.
    // 5129 starts at 3.5 so that zeroing it can be seen.
    data.SetInt32(5100, 1);
    data.SetInt32(5126, 1);
    data.SetInt32(5128, 100);
    data.SetFloat(5129, 3.5);
    const Bytes bytes = OldRenderSettingsBody(data);
    for (const Case& c : cases) {
        RenderData back;
        ASSERT_TRUE(RsReadBody(back, bytes, c.version)) << c.version;
        const GeContainer& read = back.GetDataContainer();
        EXPECT_EQ(read.GetInt32(5128), c.samples) << c.version;
        // The default of -1 tells a missing 5131 from one that holds 0.
        EXPECT_EQ(read.GetInt32(5131, -1), c.mode) << c.version;
        EXPECT_EQ(read.GetFloat(5129), c.zeroed5129 ? 0.0 : 3.5) << c.version;
        ASSERT_EQ(back.GetVideoPosts().GetCount(), 1);
        EXPECT_EQ(back.GetVideoPosts().GetFirst()->GetBit(4), c.postBit4) << c.version;
    }
}

TEST(C4DRenderSettings, AnythingButAChunkAfterTheListIdIsAnError)
{
    const Bytes bytes = WriteScene([](HyperFile& file) {
        file.WriteChunkStart(110130, 0);
        // A plain integer where the list expects a chunk. RsReadBody merely skips a chunk that the
        // element refuses, so the false below has to come from an error in the file itself.
        file.WriteInt32(5);
        file.WriteChunkEnd();
    });
    RenderData settings;
    EXPECT_FALSE(RsReadBody(settings, bytes, 14034));
}

TEST(C4DRenderSettings, CloneWithAndWithoutChildren)
{
    RenderData settings;
    settings.GetChildRenderData()->InsertLast(new RenderData);
    settings.GetVideoPosts().InsertLast(NewBaseVideoPost(3));
    settings.GetDataContainer().SetInt32(5008, 1920);
    // 0x04 leaves out the child settings, while the video posts and the container values are
    // copied with either flag.
    for (int32_t flags : {0, 0x04}) {
        BaseList2D* clone = settings.Clone(flags, nullptr);
        ASSERT_NE(clone, nullptr);
        auto* copy = static_cast<RenderData*>(clone);
        EXPECT_EQ(copy->GetChildRenderData()->GetCount(), flags == 0 ? 1 : 0);
        EXPECT_EQ(copy->GetVideoPosts().GetCount(), 1);
        EXPECT_EQ(copy->GetDataContainer().GetInt32(5008), 1920);
        // The clone was put into no list, so the test owns it and frees it.
        delete clone;
    }
}

TEST(C4DLayers, RecordLevelsAndChildren)
{
    // A level-0 record keeps S and 1010 at their defaults.
    const Bytes old = WriteScene([](HyperFile& file) {
        file.WriteChunkStart(110313, 0);
        // The eight bools land in 1001 to 1008: the first, 0, in 1001, the second, 1, in 1002, and
        // so on up to the 1 in 1008. 1000 has no bool in this record and reads 0.
        for (int i = 0; i < 8; ++i) file.WriteBool(i % 2);
        file.WriteVector(GeVector(0.5, 0.25, 0));
        file.WriteChunkEnd();
    });
    LayerObject layer;
    ASSERT_TRUE(RsReadBody(layer, old, 14034));
    const int32_t expected[] = {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}; // 1000..1010, 1009 is the colour
    for (int32_t id = 1000; id <= 1010; ++id)
        if (id != 1009) {
            EXPECT_EQ(layer.GetFlag(id), expected[id - 1000]) << id;
        }
    EXPECT_EQ(layer.GetFlag(1010), 1);
    EXPECT_EQ(layer.GetColor().y, 0.25);

    LayerObject lonely;
    const Bytes single = WriteScene([&](HyperFile& file) { lonely.Write(&file); });
    std::vector<int32_t> ids = RsBodyChunks(single);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 110100), 0);

    LayerObject parent;
    // Both flags get the opposite of their defaults (0 for 1000, 1 for 1010), so reading them back
    // proves that they were stored.
    parent.SetFlag(1000, 1);
    parent.SetFlag(1010, 0);
    auto* child = new LayerObject;
    child->SetName(GeString("inner", EncodingCodePage));
    parent.GetChildLayers()->InsertLast(child);
    const Bytes bytes = WriteScene([&](HyperFile& file) { parent.Write(&file); });
    ids = RsBodyChunks(bytes);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 110100), 1);
    LayerObject back;
    ASSERT_TRUE(RsReadBody(back, bytes, 14034));
    EXPECT_EQ(back.GetFlag(1000), 1);
    EXPECT_EQ(back.GetFlag(1010), 0);
    ASSERT_NE(back.GetFirstChildLayer(), nullptr);
    EXPECT_EQ(back.GetFirstChildLayer()->GetName().GetLength(), 5);

    for (int32_t flags : {0, 0x04}) {
        // A new target in each round, so the child copied with flags 0 cannot be counted again
        // under 0x04.
        LayerObject copy;
        ASSERT_TRUE(parent.CopyTo(&copy, flags, nullptr));
        EXPECT_EQ(copy.GetFlag(1000), 1);
        EXPECT_EQ(copy.GetChildLayers()->GetCount(), flags == 0 ? 1 : 0);
    }
}

TEST(C4DLayers, Parameters)
{
    BaseDocument document;
    auto* layer = new LayerObject;
    document.GetLayers()->InsertLast(layer);
    // Ties the layer to the document, whose node bit 32 is expected to follow parameter 1000: on
    // for 5, off for 0. The flag itself keeps the 5 and is not reduced to 1.
    layer->SetDocument(&document);
    ASSERT_TRUE(layer->SetParameter(ParameterId(1000), GeValue(int32_t(5))));
    EXPECT_EQ(layer->GetFlag(1000), 5);
    EXPECT_TRUE(document.TestNodeBit(32));
    ASSERT_TRUE(layer->SetParameter(ParameterId(1000), GeValue(int32_t(0))));
    EXPECT_FALSE(document.TestNodeBit(32));

    layer->SetColor(GeVector(0.1, 0.2, 0.3));
    ParameterId green(1009);
    // Level 1001 below 1009 picks one component of the colour, y: writing 0.9 there leaves x at
    // 0.1.
    green.Append(ParameterLevel{1001, 0, 0});
    GeValue value;
    ASSERT_TRUE(layer->GetParameter(green, value));
    EXPECT_EQ(value.GetFloat(), 0.2);
    ASSERT_TRUE(layer->SetParameter(green, GeValue(0.9)));
    EXPECT_EQ(layer->GetColor().y, 0.9);
    EXPECT_EQ(layer->GetColor().x, 0.1);
    ParameterId other(1009);
    // With 1005 in place of a component, GetParameter still returns true but leaves the value
    // alone, so the result does not tell whether a value was delivered. The -3 put in beforehand
    // makes that visible.
    other.Append(ParameterLevel{1005, 0, 0});
    GeValue untouched(int32_t(-3));
    EXPECT_TRUE(layer->GetParameter(other, untouched));
    EXPECT_EQ(untouched.GetInt32(), -3);
    ASSERT_TRUE(layer->SetParameter(ParameterId(1007), GeValue(int32_t(0))));
    EXPECT_EQ(layer->GetFlag(1007), 0);
    // 2000 lies outside the layer's own ids 1000 to 1010, so the value lands in the data
    // container.
    ASSERT_TRUE(layer->SetParameter(ParameterId(2000), GeValue(int32_t(8))));
    EXPECT_EQ(layer->GetDataContainer().GetInt32(2000), 8);
}
