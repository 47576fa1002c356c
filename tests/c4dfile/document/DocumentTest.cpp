// The document: record levels, mode and tool normalising, load flags, the
// preview, the writer's stamps, byte-identical rewrites, copies, parameters
// and the range presets.

#include "DocumentFiles.h"

#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/Layer.h"
#include "sdk/c4dfile/RenderData.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/VideoPost.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace C4DDocumentTest;

namespace
{

// Records failure reports, so that a test can tell a problem that was reported from one that
// passed unnoticed when loading succeeds either way.
class DcReportingHost : public Host
{
public:
    void ReportFailure(int32_t line, const char* sourceFile) override
    {
        reports.push_back(std::string(sourceFile) + ":" + std::to_string(line));
    }
    std::vector<std::string> reports;
};

struct DcHostScope
{
    // Stores the bare pointer for the length of the scope, so the host must be declared before the
    // scope and thus be destroyed after it. The destructor installs null rather than the previous
    // host, so an inner scope would also end an outer one.
    explicit DcHostScope(Host* host) { SetHost(host); }
    ~DcHostScope() { SetHost(nullptr); }
};

std::string DcText(const GeString& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) out += char(text.GetChar(i));
    return out;
}

// Uses EXPECT because a fatal ASSERT needs a function returning void. After a failed read it still
// returns the text of whatever the value holds.
std::string DcParameterText(BaseDocument& document, int32_t id)
{
    GeValue value;
    EXPECT_TRUE(document.GetParameter(ParameterId(id), value));
    return DcText(value.GetString());
}

// A document with a layer, a second render setting with a video post and a
// multipass, changed preferences and document information.
void DcFill(BaseDocument& document)
{
    auto* layer = new LayerObject;
    layer->SetName(GeString("Back", EncodingCodePage));
    layer->SetFlag(1004, 1);
    document.GetLayers()->InsertLast(layer);
    auto* settings = new RenderData;
    settings->SetName(GeString("Draft", EncodingCodePage));
    BaseVideoPost* post = NewBaseVideoPost(1036);
    post->GetSettings().SetInt32(5, 6);
    settings->GetVideoPosts().InsertLast(post);
    settings->GetMultipasses().InsertLast(NewMultipassObject());
    // A new document already has one render setting, so this becomes the second; the tests expect
    // a count of 2 and find it with GetLast.
    document.GetRenderDataList()->InsertLast(settings);
    // Differs from the default of 30, so a reloaded 25 can only have come from the file.
    document.GetPrefs().SetFrameRate(25);
    document.GetPrefs().SetMaxTime(BaseTime(10.0, 1.0));
    document.GetDataContainer().SetString(kDocAuthor, GeString("Ada", EncodingCodePage));
    // Index 5 is the settings container that document records hold only from level 7 on.
    document.GetSettings(5).SetInt32(1, 2);
}

} // namespace

TEST(C4DDocument, RecordLevelsReadWhatTheyHold)
{
    RecordValues values;
    // The two tool ids differ, so the result shows which field was used: 12574 is translated to
    // 200000083, while 200000099 comes only from the level-8 field.
    values.tool = 12574;
    values.laterTool = 200000099;
    // Every level gets the same values; DocumentWithRecord leaves out the fields that a lower
    // level lacks, and those must keep their constructed values.
    for (int32_t level = 0; level <= 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        BaseDocument document;
        int32_t error = 0;
        ASSERT_TRUE(LoadDocument(document, DocumentWithRecord(level, values), &error)) << error;
        EXPECT_EQ(document.GetTime().ToSeconds(), 5.0);
        // The level-0 tool id is translated; a level-8 id replaces it as is.
        EXPECT_EQ(document.GetActiveTool(), level >= 8 ? 200000099 : 200000083);
        EXPECT_EQ(document.GetStoredValue(), level >= 9 ? 7 : 1);
        // Level 9 brings eleven flags, indexes 0 to 10, all written as 1. Flag 0 starts as 0 and
        // so shows the change, flag 2 starts as 1, and flag 11 has to wait for level 12.
        EXPECT_EQ(document.GetStoredFlag(0), level >= 9 ? 1 : 0);
        EXPECT_EQ(document.GetStoredFlag(2), 1);
        EXPECT_EQ(document.GetStoredFlag(11), level >= 12 ? 1 : 0);
        EXPECT_EQ(document.GetSettings(0).GetInt32(777), 100);
        EXPECT_EQ(document.GetSettings(0).GetInt32(10014), 1) << "read settings merge into the defaults";
        // The record holds six containers, numbered 100 to 105, and index 4 gets the last of them.
        // The index is therefore not the position in the record.
        EXPECT_EQ(document.GetSettings(4).GetInt32(777), 105);
        // The fallback of -1 tells a missing entry from a stored one.
        EXPECT_EQ(document.GetSettings(5).GetInt32(777, -1), level >= 7 ? 106 : -1);
    }
}

TEST(C4DDocument, ModesAndToolIdsAreNormalised)
{
    struct Case {
        int32_t stored;
        int32_t mode;
        int32_t flag50016;
    };
    // Stored mode 2 becomes 11 and leaves a mark in entry 50016. Modes 8, 10, 15 and 1000 also
    // become 11 but leave no mark, and the last four cases pass unchanged.
    const Case modes[] = {{2, 11, 1}, {8, 11, 0}, {10, 11, 0}, {15, 11, 0}, {1000, 11, 0},
                          {14, 14, 0}, {3, 3, 0},  {11, 11, 0}, {0, 0, 0}};
    for (const Case& c : modes) {
        RecordValues values;
        values.mode = c.stored;
        BaseDocument document;
        ASSERT_TRUE(LoadDocument(document, DocumentWithRecord(0, values)));
        EXPECT_EQ(document.GetMode(), c.mode) << c.stored;
        EXPECT_EQ(document.GetDataContainer().GetInt32(50016, 0), c.flag50016) << c.stored;
    }
    // The last two pairs show that an id without a translation, old or new, is kept as it is.
    const std::pair<int32_t, int32_t> tools[] = {{12110, 200000089}, {12111, 200000090}, {12152, 200000088},
                                                 {12256, 200000086}, {12572, 200000084}, {12573, 200000085},
                                                 {12574, 200000083}, {12575, 12575},     {200000088, 200000088}};
    for (const auto& [stored, expected] : tools) {
        RecordValues values;
        values.tool = stored;
        BaseDocument document;
        // Level 7 is the highest that works here: from level 8 on, the later tool field would
        // replace the translated id.
        ASSERT_TRUE(LoadDocument(document, DocumentWithRecord(7, values)));
        EXPECT_EQ(document.GetActiveTool(), expected) << stored;
    }
}

TEST(C4DDocument, WriteStampsAndRewritesByteIdentically)
{
    // The fixed clock gives UTC while the expected date text is 10:30:00, so the zone is pinned to
    // keep the result independent of the machine.
    TessTest::ScopedEnv zone("TZ", "UTC");
    FixedClockScope clock;
    // Clock and GUIDs must stay fixed to the end of the test, because the second save stamps the
    // document again and is compared byte for byte with the first.
    FixedGuidScope guids;
    BaseDocument document;
    DcFill(document);
    // Saving also changes the document in memory: the stamps go into its data container, which is
    // why the next checks read the source document and not a reloaded one.
    const Bytes first = SaveDocument(document);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(DcText(document.GetDataContainer().GetString(kDocWriterName)),
              "RURAZUR Uvore D6.0 - Commandline Example");
    EXPECT_EQ(document.GetDataContainer().GetInt32(kDocWriterId), kDocumentDefaultWriterId);
    EXPECT_EQ(DcParameterText(document, kDocSaveDateText), "2026/03/01 10:30:00");
    // This parameter is put together from two stored entries, the writer's name and its id in
    // brackets.
    EXPECT_EQ(DcParameterText(document, kDocWriterText), "RURAZUR Uvore D6.0 - Commandline Example (#200000219)");

    BaseDocument again;
    int32_t error = 0;
    ASSERT_TRUE(LoadDocument(again, first, &error)) << error;
    EXPECT_EQ(again.GetPrefs().GetFrameRate(), 25);
    EXPECT_EQ(again.GetPrefs().GetMaxTime().ToSeconds(), 10.0);
    EXPECT_EQ(DcText(again.GetDataContainer().GetString(kDocAuthor)), "Ada");
    EXPECT_EQ(DcParameterText(again, kDocSaveDateText), "2026/03/01 10:30:00");
    ASSERT_EQ(again.GetLayers()->GetCount(), 1);
    EXPECT_EQ(static_cast<LayerObject*>(again.GetLayers()->GetFirst())->GetFlag(1004), 1);
    // The loading document was constructed with one render setting of its own and the file holds
    // two. A count of 2 rather than 3 shows that the loaded list replaces the constructed one.
    ASSERT_EQ(again.GetRenderDataList()->GetCount(), 2);
    auto* draft = static_cast<RenderData*>(again.GetRenderDataList()->GetLast());
    ASSERT_EQ(draft->GetVideoPosts().GetCount(), 1);
    EXPECT_EQ(draft->GetVideoPosts().GetFirst()->GetType(), 1036);
    EXPECT_EQ(draft->GetMultipasses().GetCount(), 1);
    EXPECT_EQ(again.GetSettings(5).GetInt32(1), 2);
    EXPECT_EQ(again.GetStoredFlag(2), 1);
    // Holds only if reading loses nothing, keeps the order of entries and adds nothing that the
    // writer would then store.
    EXPECT_EQ(SaveDocument(again), first);
}

TEST(C4DDocument, HostNameAndIdGoIntoTheStamps)
{
    class NamedHost : public Host
    {
    public:
        void GetWriterInfo(int32_t& id, GeString& name) override
        {
            id = 4711;
            name = GeString("", EncodingCodePage);
        }
    } host;
    DcHostScope scope(&host);
    FixedClockScope clock;
    BaseDocument document;
    // The host is asked for its details during the save, so the stamps can be checked only after
    // it.
    ASSERT_FALSE(SaveDocument(document).empty());
    EXPECT_EQ(DcText(document.GetDataContainer().GetString(kDocWriterName)), "RURAZUR Uvore D6.0");
    // The id is stored exactly as the host returned it, in place of the default.
    EXPECT_EQ(document.GetDataContainer().GetInt32(kDocWriterId), 4711);
}

TEST(C4DDocument, HeaderVersionGovernsUpgradesNotTheContainerHeader)
{
    // The container file's header says 13000; the document's header chunk
    // says 8050, so render settings are upgraded as files of 8050 are.
    const Bytes bytes = WriteScene([](HyperFile& file) {
        file.WriteChunkStart(110059, 0);
        file.WriteChunkStart(110024, 0);
        // The version that later chunks are upgraded by. It must come before them, since the
        // render settings are converted as they are read.
        file.WriteInt32(8050);
        file.WriteChunkEnd();
        file.WriteChunkStart(110106, 0);
        file.WriteChunkStart(110100, 0);
        file.WriteChunkStart(110304, 0);
        GeContainer data;
        // Input for the upgrade. 5128 goes in as 100 and has to come out as 171, and 5131 is not
        // written at all but has to come out as 1, so both results show that the conversion ran.
        data.SetInt32(5100, 1);
        data.SetInt32(5126, 1);
        data.SetInt32(5128, 100);
        WriteOldRenderSettings(file, data);
        // The four ends close the chunks from the inside out: 110304, 110100, 110106 and then the
        // document's 110059.
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    BaseDocument document;
    ASSERT_TRUE(LoadDocument(document, bytes));
    ASSERT_EQ(document.GetRenderDataList()->GetCount(), 1);
    const GeContainer& data = document.GetRenderDataList()->GetFirst()->GetDataContainer();
    EXPECT_EQ(data.GetInt32(5128), 171);
    EXPECT_EQ(data.GetInt32(5131), 1);
}

TEST(C4DDocument, LoadFlagsChooseWhatIsRead)
{
    FixedClockScope clock;
    BaseDocument source;
    DcFill(source);
    source.GetObjects()->InsertLast(new BaseObject(5140));
    source.GetMaterials()->InsertLast(new Material);
    // Width and height differ, so the checks on the loaded preview would notice if they were
    // swapped.
    ASSERT_EQ(source.GetPreview().Init(16, 8, 24, 0), ImageResults::Ok);
    const Bytes bytes = SaveDocument(source);
    ASSERT_FALSE(bytes.empty());

    // Loads with the constructed flags, which include both objects and materials.
    BaseDocument all;
    ASSERT_TRUE(LoadDocument(all, bytes));
    EXPECT_EQ(all.GetObjects()->GetCount(), 1);
    EXPECT_EQ(all.GetMaterials()->GetCount(), 1);
    EXPECT_EQ(all.GetPreview().GetBitmapWidth(), 16);

    BaseDocument none;
    // Flags have to be set before loading. With 0 only the object and material lists are left out;
    // layers, render settings and preferences are read regardless.
    none.SetLoadFlags(0);
    ASSERT_TRUE(LoadDocument(none, bytes));
    EXPECT_EQ(none.GetObjects()->GetCount(), 0);
    EXPECT_EQ(none.GetMaterials()->GetCount(), 0);
    EXPECT_EQ(none.GetLayers()->GetCount(), 1);
    EXPECT_EQ(none.GetRenderDataList()->GetCount(), 2);
    EXPECT_EQ(none.GetPrefs().GetFrameRate(), 25);

    BaseDocument headerOnly;
    // The stop flag outweighs the other two: nothing after the header is read, although objects
    // and materials are asked for. The preview is part of the header and still arrives.
    headerOnly.SetLoadFlags(kLoadStopAfterHeader | kLoadObjects | kLoadMaterials);
    ASSERT_TRUE(LoadDocument(headerOnly, bytes));
    EXPECT_EQ(headerOnly.GetPreview().GetBitmapWidth(), 16);
    EXPECT_EQ(headerOnly.GetPreview().GetBitmapHeight(), 8);
    EXPECT_EQ(headerOnly.GetLayers()->GetCount(), 0);
    EXPECT_EQ(headerOnly.GetObjects()->GetCount(), 0);
    // 30 is the constructed rate, not the 25 in the file, so the preferences were not reached.
    EXPECT_EQ(headerOnly.GetPrefs().GetFrameRate(), 30);

    BaseDocument prefsOnly;
    // The stop takes effect after the preferences have been read, so what precedes them in the
    // file is still loaded if its flag is set.
    prefsOnly.SetLoadFlags(kLoadStopAfterPrefs | kLoadObjects);
    ASSERT_TRUE(LoadDocument(prefsOnly, bytes));
    EXPECT_EQ(prefsOnly.GetPrefs().GetFrameRate(), 25);
    EXPECT_EQ(prefsOnly.GetObjects()->GetCount(), 1) << "the object list precedes the preferences";
    EXPECT_EQ(prefsOnly.GetStoredFlag(2), 1);
}

TEST(C4DDocument, PreviewThatDoesNotDecodeIsDroppedAndReadingGoesOn)
{
    DcReportingHost host;
    DcHostScope scope(&host);
    const Bytes bytes = WriteScene([](HyperFile& file) {
        file.WriteChunkStart(110059, 0);
        // A level-2 header, which holds two flags and an image after the version.
        file.WriteChunkStart(110024, 2);
        file.WriteInt32(14034);
        file.WriteBool(0);
        file.WriteBool(1);
        BaseBitmap broken;
        // Begins with the JPEG signature FF D8 FF but continues with plain text, so it looks like
        // a JPEG and fails only when decoded.
        const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0x00, 'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
        broken.SetFileData(junk, int32_t(sizeof(junk)));
        file.WriteImage(&broken, ImageFormats::Jpeg, nullptr, 0);
        file.WriteChunkEnd();
        DocumentPref prefs;
        // Neither the default nor a value used elsewhere. Finding 48 after loading proves that the
        // reader went on to the chunk behind the broken image.
        prefs.SetFrameRate(48);
        prefs.Write(&file);
        file.WriteChunkEnd();
    });
    BaseDocument document;
    int32_t error = 0;
    EXPECT_TRUE(LoadDocument(document, bytes, &error)) << error;
    EXPECT_EQ(document.GetPreview().GetBitmapWidth(), 0);
    EXPECT_EQ(document.GetPrefs().GetFrameRate(), 48);
    // Loading succeeds and the error code is not the signal here; the report to the host is what
    // tells of the dropped image.
    EXPECT_FALSE(host.reports.empty());
    // Without a preview the header says so and carries no image.
    FixedClockScope clock;
    // Saving a document whose preview was dropped must give a file that loads again, with the rest
    // of its content intact.
    const Bytes rewritten = SaveDocument(document);
    BaseDocument again;
    ASSERT_TRUE(LoadDocument(again, rewritten));
    EXPECT_EQ(again.GetPrefs().GetFrameRate(), 48);
}

TEST(C4DDocument, TruncatedDocumentsFailWithAnErrorCode)
{
    FixedClockScope clock;
    BaseDocument source;
    DcFill(source);
    const Bytes bytes = SaveDocument(source);
    // Keeps the cuts at 40 and 20 well inside the file and distinct from the cut at half its size,
    // which is then at least 100.
    ASSERT_GT(bytes.size(), 200u);
    // From losing a single byte at the end to keeping little more than the start. Each cut is
    // loaded into a new document, so no state carries over.
    for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t(40), size_t(20)}) {
        BaseDocument document;
        int32_t error = 0;
        EXPECT_FALSE(LoadDocument(document, Bytes(bytes.begin(), bytes.begin() + long(cut)), &error)) << cut;
        // Failure is told in two ways that must agree: the false result and a non-zero code.
        EXPECT_NE(error, 0) << cut;
    }
}

TEST(C4DDocument, ConstructionDefaults)
{
    BaseDocument document;
    EXPECT_EQ(document.GetType(), 110059);
    EXPECT_EQ(document.GetLoadFlags(), 3);
    EXPECT_EQ(document.GetMode(), 11);
    EXPECT_EQ(document.GetActiveTool(), 200000088);
    EXPECT_EQ(document.GetRenderDataList()->GetCount(), 1);
    for (int32_t bit : {18, 19, 20, 21}) EXPECT_TRUE(document.TestNodeBit(bit)) << bit;
    const GeContainer& data = document.GetDataContainer();
    const int32_t order[] = {10001, 2101, 2102};
    // GetIdAt goes by position, so this fixes the order of the first three entries and not just
    // their presence.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(data.GetIdAt(i), order[i]);
    EXPECT_EQ(data.GetFloat(2116), 100000.0);
    EXPECT_EQ(document.GetSettings(0).GetInt32(10037), -1);
    EXPECT_EQ(document.GetSettings(0).GetCount(), 14);
    const int32_t* axes = document.GetToolAxes();
    // Three of the four axis switches of the first tool group are on in a new document.
    EXPECT_EQ(axes[0] + axes[1] + axes[2] + axes[3], 3);
    RenderData* active = document.GetActiveRenderData();
    ASSERT_NE(active, nullptr);
    // The active render setting is marked by a bit on the element itself, which the constructor
    // has to set.
    EXPECT_TRUE(active->GetBit(0x10000000));
}

TEST(C4DDocument, RangePresets)
{
    struct Case {
        int32_t preset;
        double lower2115;
        double upper2116;
        double lower;
        double upper;
    };
    // Presets 0 to 4 ignore the stored bounds and span a factor of 100000, such as 0.1 to 10000.
    // Presets 9 and -1 take the stored bounds: 5 and 50 stay, a lower bound of -2 is raised to
    // 0.0001, and an upper bound below the lower becomes the lower plus 1, so 7 and 3 give 7 and
    // 8.
    const Case cases[] = {
            {0, 0, 0, 0.1, 10000},       {1, 0, 0, 1, 100000},        {2, 0, 0, 10, 1000000},
            {3, 0, 0, 0.01, 1000},       {4, 0, 0, 100, 10000000},    {9, 0, 0, 0.0001, 1.0001},
            {9, 5, 50, 5, 50},           {-1, 7, 3, 7, 8},            {9, -2, 0.00005, 0.0001, 1.0001},
    };
    for (const Case& c : cases) {
        BaseDocument document;
        document.GetDataContainer().SetFloat(2115, c.lower2115);
        document.GetDataContainer().SetFloat(2116, c.upper2116);
        double lower = 0, upper = 0;
        const GeValue preset(c.preset);
        // Has to run before SetParameter below, which overwrites the stored bounds that presets 9
        // and -1 start from.
        document.ComputeRange(&preset, lower, upper);
        EXPECT_DOUBLE_EQ(lower, c.lower) << c.preset;
        EXPECT_DOUBLE_EQ(upper, c.upper) << c.preset;
        // Through the parameter: the bounds are stored, the preset is not.
        document.GetDataContainer().SetInt32(2114, 1);
        ASSERT_TRUE(document.SetParameter(ParameterId(2114), preset));
        EXPECT_DOUBLE_EQ(document.GetDataContainer().GetFloat(2115), c.lower) << c.preset;
        EXPECT_DOUBLE_EQ(document.GetDataContainer().GetFloat(2116), c.upper) << c.preset;
        EXPECT_EQ(document.GetDataContainer().GetInt32(2114), 1);
    }
    BaseDocument document; // without a value: data 2114 (1)
    double lower = 0, upper = 0;
    document.ComputeRange(nullptr, lower, upper);
    EXPECT_EQ(lower, 1.0);
    EXPECT_EQ(upper, 100000.0);
}

TEST(C4DDocument, Parameters)
{
    BaseDocument document;
    // A marker that no lookup below should produce; finding it afterwards proves that the value
    // was not touched.
    GeValue value(int32_t(-5));
    // 2112 by colour mode; an unknown mode answers true and leaves the value.
    document.GetDataContainer().SetInt32(2113, 2);
    // A true result therefore does not mean that the value was filled in.
    EXPECT_TRUE(document.GetParameter(ParameterId(2112), value));
    EXPECT_EQ(value.GetInt32(), -5);
    document.GetDataContainer().SetInt32(2113, 0);
    ParameterId green(2112);
    // A second level in the id addresses one component of the colour instead of the whole; 1001
    // picks the green one.
    green.Append(ParameterLevel{1001, 0, 0});
    ASSERT_TRUE(document.GetParameter(green, value));
    EXPECT_EQ(value.GetFloat(), 0.8);
    // Tool axes follow the active tool: 12345 is group 3.
    ASSERT_TRUE(document.SetParameter(ParameterId(1020), GeValue(int32_t(12345))));
    // Written while tool 12345 is active, so the 0 lands in that tool's group. After the switch to
    // 200000088 the same parameter reads 1 from group 0, and after the switch back it reads 0
    // again.
    ASSERT_TRUE(document.SetParameter(ParameterId(1014), GeValue(int32_t(0))));
    ASSERT_TRUE(document.SetParameter(ParameterId(1020), GeValue(int32_t(200000088))));
    ASSERT_TRUE(document.GetParameter(ParameterId(1014), value));
    EXPECT_EQ(value.GetInt32(), 1) << "group 0 untouched";
    ASSERT_TRUE(document.SetParameter(ParameterId(1020), GeValue(int32_t(12345))));
    ASSERT_TRUE(document.GetParameter(ParameterId(1014), value));
    EXPECT_EQ(value.GetInt32(), 0);
    // Frame rate and times go through the clamping setters.
    ASSERT_TRUE(document.SetParameter(ParameterId(1001), GeValue(int32_t(5000))));
    // 5000 is cut to 1000 and the call still returns true, so a caller learns the real rate only
    // by reading it back.
    EXPECT_EQ(document.GetPrefs().GetFrameRate(), 1000);
    ASSERT_TRUE(document.SetParameter(ParameterId(1002), GeValue(BaseTime(5.0, 1.0))));
    // The requested 5.0 is likewise limited, here to 3.0, without being reported as a failure.
    EXPECT_EQ(document.GetPrefs().GetMinTime().ToSeconds(), 3.0);
    // 1022 inverts data 100004828.
    ASSERT_TRUE(document.GetParameter(ParameterId(1022), value));
    // With nothing stored, the entry counts as 0 and the parameter reads as 1; setting the
    // parameter to 0 stores 1.
    EXPECT_EQ(value.GetInt32(), 1);
    ASSERT_TRUE(document.SetParameter(ParameterId(1022), GeValue(int32_t(0))));
    EXPECT_EQ(document.GetDataContainer().GetInt32(100004828), 1);
    // Other ids are the container's.
    ASSERT_TRUE(document.GetParameter(ParameterId(424242), value));
    // An id without an entry still answers true, and the value then has type 0.
    EXPECT_EQ(value.GetType(), 0);
    ASSERT_TRUE(document.SetParameter(ParameterId(424242), GeValue(int32_t(3))));
    EXPECT_EQ(document.GetDataContainer().GetInt32(424242), 3);
}

TEST(C4DDocument, CloneCopiesListsAndValuesButNotEditorState)
{
    BaseDocument document;
    DcFill(document);
    document.SetParameter(ParameterId(1012), GeValue(GeFilename()));
    // This and the load flags are moved away from their constructed values, 0 and 3. The clone
    // shows those values again, so neither setting is copied.
    document.SetUseStoredCaches(1);
    document.SetLoadFlags(0);
    BaseList2D* clone = document.Clone(0x04, nullptr);
    ASSERT_NE(clone, nullptr);
    // Clone returns the base type; the result is used as a document because a document was cloned.
    auto* copy = static_cast<BaseDocument*>(clone);
    EXPECT_EQ(copy->GetPrefs().GetFrameRate(), 25);
    EXPECT_EQ(copy->GetLayers()->GetCount(), 1);
    ASSERT_EQ(copy->GetRenderDataList()->GetCount(), 2) << "the copy replaces the clone's own render settings";
    EXPECT_EQ(static_cast<RenderData*>(copy->GetRenderDataList()->GetLast())->GetVideoPosts().GetCount(), 1);
    // Copied elements must point to the clone. A link left on the source would refer to the wrong
    // document and dangle once that is destroyed.
    EXPECT_EQ(copy->GetLayers()->GetFirst()->GetDocument(), copy);
    EXPECT_EQ(copy->GetUseStoredCaches(), 0);
    EXPECT_EQ(copy->GetLoadFlags(), 3);
    EXPECT_EQ(copy->GetSettings(5).GetInt32(1), 2);
    // The caller owns the clone and deletes it here, while the source document still exists.
    delete clone;
}
