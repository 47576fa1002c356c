// Clouds, cloud groups and the sky object: their defaults and records as
// the independent Python reader (tests/tools/c4d_joints.py) sees them,
// the cloud grid's round trip and damaged grids, the sky's older files
// and its rescaled settings, preset resets, its video post, and the
// parameters it forwards to its source element.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/BaseDocument.h"
#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/CloudData.h"
#include "sdk/c4dfile/DateTime.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/Host.h"
#include "sdk/c4dfile/RenderData.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/SkyShaderObjectData.h"
#include "sdk/c4dfile/VideoPost.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace C4DElementTest;

namespace
{

const std::string kSkTool = "python3 " + TessTest::SourceDir() + "/tests/tools/c4d_joints.py";

// The folder and the tool's run are static, so the fixtures are written once, on the first call,
// and later calls only read them. The folder must come first because the run's command names it.
// The check on the exit status repeats on each call, so a failed run shows up in every test that
// asks for a fixture.
Bytes SkFixture(const std::string& name)
{
    static const TessTest::TempFolder folder;
    static const int status = TessTest::ShellStatus(kSkTool + " fixtures " + folder.Disk());
    EXPECT_EQ(status, 0);
    return TessTest::ReadBytes(folder.Disk(name + ".c4d"));
}

std::string SkDescribe(const Bytes& bytes)
{
    TessTest::TempFolder folder;
    // The stream is a temporary that ends with this statement, which flushes and closes the file.
    // A named stream would still be open when the tool reads the file on the next line, and the
    // tool could see it cut short.
    std::ofstream(folder.Disk("list.c4d"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return TessTest::ShellOutput(kSkTool + " describe " + folder.Disk("list.c4d"));
}

// Gives null for a null object and also for one whose node data is of another class, so a null
// check on the result covers both a missing object and a wrong type.
template <typename T> T* SkData(BaseObject* object)
{
    return object != nullptr ? dynamic_cast<T*>(object->GetNodeData()) : nullptr;
}

// The object comes back as a bare pointer. The tests either insert it in a list or put it in a
// unique_ptr straight away.
BaseObject* SkNamed(int32_t type, const char* name)
{
    BaseObject* object = AllocObject(type);
    object->SetName(GeString(name, EncodingCodePage));
    return object;
}

// A cloud record's values in a file of their own, read by a fresh cloud at
// the given level.
struct SkCloudRead
{
    // The owner must stay declared before the cloud pointer: members are initialised in this
    // order, and the pointer is taken from the owner, which also keeps it valid.
    std::unique_ptr<BaseObject> owner{AllocObject(kTypeCloud)};
    CloudData* cloud = SkData<CloudData>(owner.get());
    // Starts as true so that a test expecting false also proves that the file opened and ReadData
    // ran. A file that fails to open leaves it true.
    bool result = true;

    SkCloudRead(int32_t level, const std::function<void(HyperFile&)>& values)
    {
        const Bytes bytes = WriteFile(values);
        HyperFile file;
        if (OpenRead(file, bytes)) result = cloud->ReadData(&file, 110064, level);
    }
};

} // namespace

TEST(C4DCloud, GridAndTrailingValuesComeBack)
{
    RootObject list;
    BaseObject* owner = SkNamed(kTypeCloud, "Cloud");
    list.InsertLast(owner);
    CloudData* cloud = SkData<CloudData>(owner);
    ASSERT_NE(cloud, nullptr);
    ASSERT_EQ(cloud->GetGridBytes(), 49776);
    ASSERT_NE(cloud->GetGrid(), nullptr);
    for (int32_t i = 0; i < cloud->GetGridBytes(); ++i) ASSERT_EQ(cloud->GetGrid()[i], 0) << i;
    // Gives neighbouring bytes different values, cut to eight bits: index 0 holds 7, index 8 holds
    // 255, and index 9 holds 30 (286 - 256). Since 31 is odd, the pattern repeats only after 256
    // bytes, so a shifted grid does not compare equal.
    for (int32_t i = 0; i < cloud->GetGridBytes(); ++i) cloud->GetGrid()[i] = uint8_t(i * 31 + 7);
    cloud->SetExtra(3, -7);
    cloud->SetFlag(true);
    BaseObject* group = SkNamed(kTypeCloudGroup, "Group");
    SkData<CloudGroupData>(group)->SetFlag(true);
    list.InsertLast(group);

    const Bytes bytes = WriteInChunk(list);
    ASSERT_FALSE(bytes.empty());
    const std::string described = SkDescribe(bytes);
    // The grid has one sample more than its size along each axis: 61 * 16 * 51 = 49776 bytes for
    // 60x15x50. The search stops at "crc=" and the next one starts behind the checksum, so its
    // value is not fixed here; the grid's bytes are compared directly after reading.
    EXPECT_NE(described.find("object 5154 type=1011196 name=Cloud level=1\n"
                             "  cloud flag=1 size=60x15x50 bytes=49776 crc="),
              std::string::npos)
        << described;
    EXPECT_NE(described.find(" extra=3,-7\n  defaults ok\n"
                             "object 5154 type=1011194 name=Group level=0\n"
                             "  group flag=1\n  defaults ok\n"),
              std::string::npos)
        << described;

    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    // Writing the read list again must repeat the bytes exactly, which catches a value that the
    // reader drops or changes even if no getter below asks for it.
    EXPECT_EQ(WriteInChunk(back), bytes);
    CloudData* read = SkData<CloudData>(back.GetFirstObject());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetGridBytes(), 49776);
    EXPECT_EQ(std::memcmp(read->GetGrid(), cloud->GetGrid(), 49776), 0);
    EXPECT_EQ(read->GetExtraA(), 3);
    EXPECT_EQ(read->GetExtraB(), -7);
    EXPECT_TRUE(read->GetFlag());
    EXPECT_EQ(read->GetGridX(), 60);
    EXPECT_TRUE(SkData<CloudGroupData>(back.GetFirstObject()->GetNextObject())->GetFlag());

    // A copy owns a grid of its own with the same bytes.
    std::unique_ptr<BaseObject> copy(static_cast<BaseObject*>(back.GetFirstObject()->Clone(0, nullptr)));
    CloudData* copied = SkData<CloudData>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetGridBytes(), 49776);
    EXPECT_NE(copied->GetGrid(), read->GetGrid());
    EXPECT_EQ(std::memcmp(copied->GetGrid(), read->GetGrid(), 49776), 0);
    EXPECT_EQ(copied->GetExtraB(), -7);
}

TEST(C4DCloud, RecordsOfEveryShape)
{
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    // Builds a function that runs only later, inside SkCloudRead, so the sizes are captured by
    // copy; references to these parameters would be dead by then. The six bytes are captured by
    // reference and live as long as the test. A record can ask for at most six bytes.
    auto record = [&](int32_t x, int32_t y, int32_t z, int32_t bytes, bool trailing) {
        return [=, &six](HyperFile& f) {
            f.WriteBool(1);
            f.WriteInt32(x);
            f.WriteInt32(y);
            f.WriteInt32(z);
            f.WriteMemory(six, bytes);
            if (trailing) {
                f.WriteInt32(11);
                f.WriteInt32(12);
            }
        };
    };
    struct Case
    {
        const char* name;
        int32_t level;
        std::function<void(HyperFile&)> values;
        int32_t gridBytes;
        int32_t gridX;
        int32_t extraA;
    };
    // A grid is kept when (x+1)*(y+1)*(z+1) equals its byte count: 0,1,2 needs 1*2*3 = 6. Sizes
    // 5,1,2 need 36, sizes 0,0,0 need 1 and sizes 3,3,3 need 64, so those grids are dropped. Sizes
    // -2,-3,0 give (-1)*(-2)*1 = 2, which matches the count, yet negative sizes are refused. For
    // 0x7FFFFFFF, adding one already leaves the 32-bit range. A negative level reads neither the
    // grid nor the trailing values.
    const Case cases[] = {
        {"level 1", 1, record(0, 1, 2, 6, true), 6, 0, 11},
        {"level 0 leaves the trailing values unread", 0, record(0, 1, 2, 6, true), 6, 0, -1},
        {"grid shorter than its sizes", 1, record(5, 1, 2, 6, true), 0, 0, 11},
        {"grid longer than its sizes", 1, record(0, 0, 0, 6, true), 0, 0, 11},
        {"empty grid", 1, record(3, 3, 3, 0, true), 0, 0, 11},
        {"negative sizes whose product matches", 1, record(-2, -3, 0, 2, true), 0, 0, 11},
        {"sizes whose product overflows", 1, record(0x7FFFFFFF, 0x7FFFFFFF, 1, 6, true), 0, 0, 11},
        {"negative level", -1, record(0, 1, 2, 6, true), 0, 0, -1},
    };
    for (const Case& c : cases) {
        SkCloudRead read(c.level, c.values);
        // False is the expected result for well-formed records too, so it cannot tell a kept grid
        // from a dropped one. The byte count, the pointer and the sizes do that.
        EXPECT_FALSE(read.result) << c.name << ": the owner skips the rest of the chunk";
        EXPECT_EQ(read.cloud->GetGridBytes(), c.gridBytes) << c.name;
        EXPECT_EQ(read.cloud->GetGrid() != nullptr, c.gridBytes > 0) << c.name;
        EXPECT_EQ(read.cloud->GetGridX(), c.gridX) << c.name;
        if (c.gridBytes == 0) {
            EXPECT_EQ(read.cloud->GetGridY(), 0) << c.name << ": a dropped grid keeps no sizes";
            EXPECT_EQ(read.cloud->GetGridZ(), 0) << c.name;
        }
        // A dropped grid does not end the reading: at level 1 the two values behind it still
        // arrive as 11 and 12. Where the level rules them out, both keep their initial -1.
        EXPECT_EQ(read.cloud->GetExtraA(), c.extraA) << c.name;
        EXPECT_EQ(read.cloud->GetExtraB(), c.extraA == -1 ? -1 : 12) << c.name;
    }
    // The table's kept grids have x = 0, the same as a dropped grid. The other two sizes and the
    // last byte are therefore checked here on a record that is kept.
    SkCloudRead good(1, record(0, 1, 2, 6, true));
    EXPECT_EQ(good.cloud->GetGridY(), 1);
    EXPECT_EQ(good.cloud->GetGridZ(), 2);
    EXPECT_EQ(good.cloud->GetGrid()[5], 6);
}

TEST(C4DSky, DefaultsInTheirOrder)
{
    RootObject list;
    BaseObject* sky = SkNamed(kTypeSkyObject, "Sky");
    ASSERT_NE(SkData<SkyShaderObjectData>(sky), nullptr);
    list.InsertLast(sky);
    const Bytes bytes = WriteInChunk(list);
    ASSERT_FALSE(bytes.empty());
    // The whole text is compared, not searched, so an extra or missing line fails as well.
    EXPECT_EQ(SkDescribe(bytes), "object 5154 type=1011146 name=Sky level=1\n"
                                 "  sky links=0,0\n"
                                 "  first 10000\n"
                                 "  defaults ok\n"
                                 "  gradient 10502 ok\n"
                                 "  gradient 16100 ok\n");

    // The date is today at noon; the negative zero stays negative.
    const GeContainer& data = sky->GetDataContainer();
    auto* date = static_cast<DateTimeValue*>(data.GetCustomData(10000, kDateTimeDataId));
    ASSERT_NE(date, nullptr);
    DateTimeValue now;
    CurrentLocalDateTime(&now);
    // The year is compared with the clock, while the time of day must be 12:00:00 at whatever hour
    // the test runs.
    EXPECT_EQ(date->year, now.year);
    EXPECT_EQ(date->hour, 12);
    EXPECT_EQ(date->minute, 0);
    EXPECT_EQ(date->second, 0);
    // The sign bit is read because -0.0 == 0.0 is true, so an ordinary comparison would also pass
    // for a positive zero.
    EXPECT_TRUE(std::signbit(data.GetFloat(10532)));
    EXPECT_NE(data.GetCustomData(17004, 1009060), nullptr);
    EXPECT_NE(SkData<SkyShaderObjectData>(sky)->GetCurve(), nullptr);

    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    EXPECT_EQ(WriteInChunk(back), bytes);
}

TEST(C4DSky, OlderFilesRescaleThreeSettings)
{
    struct Case
    {
        const char* fixture;
        int32_t version;
        double v10535, v24003, v25002;
    };
    // The two versions are neighbours, so the pair pins the limit of the rescaling: at 10818 the
    // settings read as 0.2, 1.25 and 2.5, at 10819 as 0.1, 1.0 and 1.0. The version goes into
    // ReadFromChunk along with the bytes.
    const Case cases[] = {
        {"sky10818", 10818, 0.2, 1.25, 2.5},
        {"sky10819", 10819, 0.1, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        RootObject list;
        ASSERT_EQ(ReadFromChunk(list, SkFixture(c.fixture), c.version), 0) << c.fixture;
        BaseObject* sky = list.GetFirstObject();
        ASSERT_NE(SkData<SkyShaderObjectData>(sky), nullptr) << c.fixture;
        const GeContainer& data = sky->GetDataContainer();
        EXPECT_DOUBLE_EQ(data.GetFloat(10535), c.v10535) << c.fixture;
        EXPECT_DOUBLE_EQ(data.GetFloat(24003), c.v24003) << c.fixture;
        EXPECT_DOUBLE_EQ(data.GetFloat(25002), c.v25002) << c.fixture;
        EXPECT_EQ(data.GetValue(9003).GetType(), ValueEmpty) << c.fixture << ": a read sky keeps only what the file holds";

        // The cloud next to it, of level 0: its grid, no trailing values.
        CloudData* cloud = SkData<CloudData>(sky->GetNextObject());
        ASSERT_NE(cloud, nullptr) << c.fixture;
        EXPECT_TRUE(cloud->GetFlag());
        EXPECT_EQ(cloud->GetGridBytes(), 24);
        EXPECT_EQ(cloud->GetGridZ(), 3);
        // Index 23 is the last of the 24 bytes and must hold 161 (23 * 7), which shows that the
        // grid was read through to its end.
        EXPECT_EQ(cloud->GetGrid()[23], uint8_t(23 * 7));
        EXPECT_EQ(cloud->GetExtraA(), -1);
        EXPECT_EQ(cloud->GetExtraB(), -1);
    }
}

TEST(C4DSky, PresetResetAndVideoPost)
{
    BaseDocument document;
    BaseObject* sky = SkNamed(kTypeSkyObject, "Sky");
    document.GetObjects()->InsertLast(sky);
    // The video post counted at the end lands in this document's render settings, so the sky is
    // tied to the document before any parameter is set.
    sky->SetDocument(&document);

    GeContainer& data = sky->GetDataContainer();
    struct Preset
    {
        int32_t id;
        GeValue value;
    };
    const Preset presets[] = {{10200, GeValue(0.5)}, {10201, GeValue(0.5)}, {10208, GeValue(0.5)},
                              {10209, GeValue(0.5)}, {10210, GeValue(int32_t(3))}, {10211, GeValue(0.5)}};
    for (const Preset& p : presets) {
        const int32_t id = p.id;
        // The preset and its name are put back on every pass, because the pass before has reset
        // them; otherwise only the first id would be proved. Writing to the container directly
        // goes past SetParameter, so this step triggers no reset itself.
        data.SetInt32(10202, 4);
        data.SetString(10205, GeString("Dawn", EncodingCodePage));
        sky->SetParameter(ParameterId(id), p.value);
        EXPECT_TRUE(data.GetValue(id).IsEqual(p.value)) << id << ": the owner stores the value";
        EXPECT_EQ(data.GetInt32(10202), -1) << id;
        // "Dawn" has 4 characters, so a length of 16 shows that the name was replaced and not just
        // left or cleared.
        EXPECT_EQ(data.GetString(10205).GetLength(), 16) << id;
    }
    data.SetInt32(10202, 4);
    // 10207 lies between the resetting ids 10201 and 10208, so this fails if the reset is ever
    // widened to a whole range of ids.
    sky->SetParameter(ParameterId(10207), GeValue(0.5));
    EXPECT_EQ(data.GetInt32(10202), 4) << "other ids leave the preset alone";

    RenderData* settings = document.GetActiveRenderData();
    ASSERT_NE(settings, nullptr);
    auto countPosts = [&] {
        int n = 0;
        for (BaseList2D* post = settings->GetVideoPosts().GetFirst(); post != nullptr; post = post->GetNext())
            n += post->GetType() == kSkyVideoPostType ? 1 : 0;
        return n;
    };
    sky->SetParameter(ParameterId(10536), GeValue(int32_t(0)));
    EXPECT_EQ(countPosts(), 0);
    sky->SetParameter(ParameterId(10536), GeValue(int32_t(1)));
    // Switching on twice must still leave one post: the second call has to find the one already in
    // the list. Setting 0 before that shows that the value matters, not just the id.
    sky->SetParameter(ParameterId(10536), GeValue(int32_t(1)));
    EXPECT_EQ(countPosts(), 1);
    EXPECT_EQ(data.GetInt32(10536), 1);
}

TEST(C4DSky, ForwardedParametersReachOneOtherElement)
{
    // A sky's source link: empty, a plain object, the sky itself, or a
    // second sky whose own source is the first.
    enum class Source { None, Object, Self, RingOfTwo };
    struct Case
    {
        const char* name;
        Source source;
        bool forwarded;
        bool answered; // a query of 1101 gives 0.75 (from the target or the sky itself)
    };
    // With an empty link the query does not give 0.75, although the sky's own container holds it.
    // A sky linked to itself forwards nothing and makes no mirror, but answers from its own
    // values.
    const Case cases[] = {
        {"empty link", Source::None, false, false},
        {"another element", Source::Object, true, true},
        {"the sky itself", Source::Self, false, true},
        {"two skies linked to each other", Source::RingOfTwo, true, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BaseObject> sky(SkNamed(kTypeSkyObject, "Sky"));
        // The second element exists in every case, linked or not, so the rows without forwarding
        // can check that nothing reached it.
        std::unique_ptr<BaseObject> other(c.source == Source::RingOfTwo ? SkNamed(kTypeSkyObject, "Other")
                                                                          : SkNamed(5140, "Sun"));
        SkyShaderObjectData* data = SkData<SkyShaderObjectData>(sky.get());
        BaseObject* target = c.source == Source::Self ? sky.get() : other.get();
        if (c.source != Source::None) data->GetSourceLink().SetLink(target);
        // Closes the ring. A forwarded parameter has to stop at the other sky; if that one passed
        // it on in turn, the two would call each other without end.
        if (c.source == Source::RingOfTwo) SkData<SkyShaderObjectData>(other.get())->GetSourceLink().SetLink(sky.get());

        sky->SetParameter(ParameterId(1101), GeValue(0.75));
        sky->SetParameter(ParameterId(9004), GeValue(int32_t(3)));
        EXPECT_EQ(sky->GetDataContainer().GetFloat(1101), 0.75) << c.name << ": the owner keeps its value";
        EXPECT_EQ(sky->GetDataContainer().GetInt32(9004), 3) << c.name;
        const GeContainer& theirs = other->GetDataContainer();
        EXPECT_EQ(theirs.GetFloat(1101), c.forwarded ? 0.75 : 0.0) << c.name;
        EXPECT_EQ(theirs.GetInt32(501), c.forwarded ? 3 : 0) << c.name << ": 9004 arrives as 501";
        // The mirror is a sub-container inside the sky's own container that records what was
        // forwarded, under the ids the target sees. It must be absent when nothing was forwarded.
        GeContainer* mirror = sky->GetDataContainer().GetContainerInstance(kSkySourceMirror);
        EXPECT_EQ(mirror != nullptr, c.forwarded) << c.name;
        if (mirror != nullptr) {
            EXPECT_EQ(mirror->GetFloat(1101), 0.75) << c.name;
            EXPECT_EQ(mirror->GetInt32(501), 3) << c.name;
            // 1101 was set first and 501 second, yet 501 stands first in the mirror, so its order
            // does not follow the order of the calls.
            EXPECT_LT(mirror->GetIndex(501), mirror->GetIndex(1101)) << c.name << ": the mirror's order";
        }

        GeValue out;
        EXPECT_TRUE(sky->GetParameter(ParameterId(1101), out)) << c.name;
        // GetParameter returns true in every row, so the value itself has to be examined. The type
        // is tested first, so that a value of another type counts as no answer.
        EXPECT_EQ(out.GetType() == ValueFloat && out.GetFloat() == 0.75, c.answered) << c.name;
        // This asks the node data directly. The object's own GetParameter returns true even for
        // the empty link, which would hide that the node data declines this id.
        EXPECT_FALSE(data->GetParameter(ParameterId(1103), out)) << c.name << ": not a forwarded id";
    }
}

TEST(C4DSky, LinksAreWrittenReadAndCopied)
{
    RootObject list;
    BaseObject* sun = SkNamed(5140, "Sun");
    BaseObject* sky = SkNamed(kTypeSkyObject, "Sky");
    list.InsertLast(sun);
    list.InsertLast(sky);
    // One link points to an earlier object in the list and the other to the sky itself. After
    // reading, both must lead to the new objects, not to the ones they were written from.
    SkData<SkyShaderObjectData>(sky)->GetSourceLink().SetLink(sun);
    SkData<SkyShaderObjectData>(sky)->GetSecondLink().SetLink(sky);

    const Bytes bytes = WriteInChunk(list);
    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    BaseObject* sun2 = back.GetFirstObject();
    BaseObject* sky2 = sun2->GetNextObject();
    EXPECT_EQ(SkData<SkyShaderObjectData>(sky2)->GetSourceLink().GetLink(), sun2);
    EXPECT_EQ(SkData<SkyShaderObjectData>(sky2)->GetSecondLink().GetLink(), sky2);
    EXPECT_EQ(WriteInChunk(back), bytes);

    std::unique_ptr<BaseObject> copy(static_cast<BaseObject*>(sky2->Clone(0, nullptr)));
    ASSERT_NE(SkData<SkyShaderObjectData>(copy.get()), nullptr);
    // The sky is cloned alone, so its source link goes on pointing to the sun it was read with,
    // which is not part of the copy.
    EXPECT_EQ(SkData<SkyShaderObjectData>(copy.get())->GetSourceLink().GetLink(), sun2);
}
