// Animation tracks, curves and keys: files of the independent Python writer
// (tests/tools/c4d_tracks.py) read with every value, the library's own
// tracks as that reader sees them, byte-identical rewrites, finding keys by
// time, the index's time range, parameter ids and parameters, copies and
// tracks of an element inside its list.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/CustomMembers.h"
#include "sdk/c4dfile/GeContainer.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/HyperFile.h"
#include "sdk/c4dfile/Tags.h"
#include "sdk/c4dfile/Tracks.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace C4DElementTest;

namespace
{

// The start of each call to the Python peer; a subcommand and its paths are appended.
const std::string kTkTool = "python3 " + TessTest::SourceDir() + "/tests/tools/c4d_tracks.py";

// The script runs once and writes its files into one folder, from which each call reads the one it
// names. The folder must be declared first because the command needs its path. The status is kept,
// so a failed run is reported by every later call too.
Bytes TkFixture(const std::string& name)
{
    static const TessTest::TempFolder folder;
    static const int status = TessTest::ShellStatus(kTkTool + " fixtures " + folder.Disk());
    EXPECT_EQ(status, 0);
    return TessTest::ReadBytes(folder.Disk(name + ".c4d"));
}

// Returns the peer's own text for a file, made without the library's reader. Error output is
// joined to it, so when the script fails its message shows up in the failed comparison.
std::string TkDescribe(const Bytes& bytes)
{
    TessTest::TempFolder folder;
    TessTest::WriteBytes(folder.Disk("tracks.c4d"), bytes);
    return TessTest::ShellOutput(kTkTool + " describe " + folder.Disk("tracks.c4d") + " 2>&1");
}

// Counts from 0 and gives null both past the end of the list and for an element that is not a
// track, so callers check the result before they use it.
CTrack* TkTrack(const RootList2D& list, int n)
{
    BaseList2D* element = list.GetFirst();
    while (element != nullptr && n-- > 0) element = element->GetNext();
    return dynamic_cast<CTrack*>(element);
}

// The buffer starts zeroed, so it is a valid empty string even if nothing is written to it.
std::string TkName(const GeString& name)
{
    char text[256] = {};
    name.GetCString(text, int32_t(sizeof(text)), EncodingCodePage);
    return text;
}

// Keeps the time as a fraction: 1 over 3 is exactly a third, which a number of seconds could only
// come near.
BaseTime TkTime(double numerator, double denominator = 1.0)
{
    return BaseTime(numerator, denominator);
}

// Levels are given from the outermost inwards; the first becomes level 0.
ParameterId TkId(std::initializer_list<ParameterLevel> levels)
{
    ParameterId id;
    for (const ParameterLevel& level : levels) id.Append(level);
    return id;
}

// A parameter that cannot be read is reported with its id, and the function still returns what the
// value holds.
int32_t TkIntParameter(BaseList2D& element, int32_t id)
{
    GeValue value;
    EXPECT_TRUE(element.GetParameter(ParameterId(id), value)) << id;
    return value.GetInt32();
}

// Keys at the given seconds, added in the given order.
void TkAddKeys(CCurve& curve, std::initializer_list<double> seconds, double valueBase = 0.0)
{
    for (double s : seconds) {
        // The value is the base plus the seconds, so a key can be told by its value: base 10 at 2
        // s gives 12. The fatal check below leaves only this helper; the calling test goes on.
        CKey* key = curve.AddKey(BaseTime::FromSeconds(s));
        ASSERT_NE(key, nullptr);
        key->SetValue(valueBase + s);
    }
}

// Goes through the curve's time index, not its key list. Keys that the index does not take are
// missing here, and the order is that of time, not of adding.
std::vector<double> TkIndexSeconds(const CCurve& curve)
{
    std::vector<double> seconds;
    for (int32_t i = 0; i < curve.GetKeyCount(); ++i) seconds.push_back(curve.GetKey(i)->GetTime().ToSeconds());
    return seconds;
}

// Point key data with the given points (and one tangent pair per point).
GeValue TkPointKeys(const std::vector<GeVector>& points)
{
    GeValue value = GeValue::OfType(kPointKeyDataId);
    // The data still belongs to the value; writing through this pointer fills the value that is
    // returned.
    auto* data = static_cast<PointKeyData*>(value.GetCustomData(kPointKeyDataId));
    EXPECT_NE(data, nullptr);
    if (data == nullptr) return value;
    // The points must have room before they are written. The tangents are not resized, so their
    // count stays 0.
    EXPECT_TRUE(data->GetPointTag()->Resize(int32_t(points.size())));
    for (size_t i = 0; i < points.size(); ++i) data->GetPointTag()->GetPoints()[i] = points[i];
    return value;
}

} // namespace

// Every track, curve and key of the Python writer's file with its values;
// what the library writes back reads in Python exactly as the original.
TEST(C4DTracks, PeerFileReadsWithEveryValueAndWritesBackAlike)
{
    const Bytes bytes = TkFixture("tracks");
    ASSERT_FALSE(bytes.empty());
    RootCTrack list;
    // Reading returns 0 on success and an error code otherwise.
    ASSERT_EQ(ReadFromChunk(list, bytes), 0);
    ASSERT_EQ(list.GetCount(), 4);

    CTrack* position = TkTrack(list, 0);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetType(), kTrackType);
    EXPECT_EQ(TkName(position->GetName()), "Position . X");
    EXPECT_EQ(position->GetCategory(), kTrackCategoryValue);
    EXPECT_EQ(position->GetParameterId().GetDepth(), 2);
    EXPECT_EQ(position->GetParameterId().GetLevel(0).id, 903);
    EXPECT_EQ(position->GetParameterId().GetLevel(0).dtype, 23);
    EXPECT_EQ(position->GetParameterId().GetLevel(1).id, 1000);
    EXPECT_EQ(position->GetBeforeMode(), 1);
    EXPECT_EQ(position->GetAfterMode(), 3);
    EXPECT_EQ(position->GetCachedIndex(), -1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(position->GetStoredValue(i), i + 1);
    CCurve* main = position->GetCurve(kCurveMain);
    ASSERT_EQ(main->GetKeyCount(), 3);
    struct KeyCase {
        // Tangent times are offsets from their key, not times on the track: the key at 1 s has its
        // left tangent at -1/3 s.
        double time, value, leftTime, leftValue, rightTime, rightValue;
        int32_t interpolation;
        // The ids of the switches expected to be on; the loop below expects the rest of its list
        // to be off.
        std::vector<int32_t> bitParameters;
    };
    const KeyCase keys[] = {
        {0, 0, 0, 0, 1.0 / 3, 2, 2, {}},
        {1, 10, -1.0 / 3, -2, 1.0 / 3, 0.5, 1, {902}},
        {2, -5.5, -1.0 / 3, 1, 0, 0, 3, {1234, 925}},
    };
    for (int32_t i = 0; i < 3; ++i) {
        CKey* key = main->GetKey(i);
        const KeyCase& want = keys[i];
        EXPECT_DOUBLE_EQ(key->GetTime().ToSeconds(), want.time) << i;
        EXPECT_DOUBLE_EQ(key->GetValue(), want.value) << i;
        EXPECT_DOUBLE_EQ(key->GetLeftTangentTime().ToSeconds(), want.leftTime) << i;
        EXPECT_DOUBLE_EQ(key->GetLeftTangentValue(), want.leftValue) << i;
        EXPECT_DOUBLE_EQ(key->GetRightTangentTime().ToSeconds(), want.rightTime) << i;
        EXPECT_DOUBLE_EQ(key->GetRightTangentValue(), want.rightValue) << i;
        EXPECT_EQ(key->GetInterpolation(), want.interpolation) << i;
        // Asks for the whole list of switches on each key, so a bit that lands on the wrong id
        // fails twice: once where it is missing and once where it appears.
        for (int32_t id : {902, 915, 917, 918, 919, 921, 922, 923, 925, 926, 1234}) {
            const bool set = std::find(want.bitParameters.begin(), want.bitParameters.end(), id) !=
                             want.bitParameters.end();
            EXPECT_EQ(TkIntParameter(*key, id), set ? 1 : 0) << i << " " << id;
        }
    }
    ASSERT_NE(position->GetCurve(2), nullptr);
    EXPECT_EQ(position->GetCurve(2)->GetKeyCount(), 1);
    // Empty curves of kinds 2 to 4 are dropped on reading.
    EXPECT_EQ(position->GetCurve(3), nullptr);
    EXPECT_EQ(position->GetCurve(4), nullptr);
    ASSERT_NE(position->GetCurve(7), nullptr);
    EXPECT_EQ(position->GetCurve(7)->GetKeyCount(), 2);
    for (int32_t kind : {5, 6, 8, 9, 10}) EXPECT_EQ(position->GetCurve(kind), nullptr) << kind;

    CTrack* pla = TkTrack(list, 1);
    ASSERT_NE(pla, nullptr);
    // A plug-in track has two types: the stored one says that it is a plug-in track, the reported
    // one which plug-in. It counts as an instance of both, but not of an ordinary track.
    EXPECT_EQ(pla->GetStoredType(), kPluginTrackType);
    EXPECT_EQ(pla->GetType(), kPointLevelTrackType);
    EXPECT_TRUE(pla->IsInstanceOf(kPointLevelTrackType));
    EXPECT_TRUE(pla->IsInstanceOf(kPluginTrackType));
    EXPECT_FALSE(pla->IsInstanceOf(kTrackType));
    EXPECT_EQ(TkName(pla->GetName()), "PLA");
    EXPECT_EQ(pla->GetCategory(), kTrackCategoryPlugin);
    ASSERT_EQ(pla->GetCurve(kCurveMain)->GetKeyCount(), 2);
    // Indexed by key, then by point. The numbers are exact in binary, so they can be compared
    // without a tolerance.
    const GeVector expected[2][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0.5, 0, 0}, {1.5, -1, 0.25}, {0, 2, 3}}};
    for (int32_t i = 0; i < 2; ++i) {
        GeValue data;
        ASSERT_TRUE(pla->GetCurve(kCurveMain)->GetKey(i)->GetParameter(ParameterId(10003), data)) << i;
        const auto* points = static_cast<PointKeyData*>(data.GetCustomData(kPointKeyDataId));
        ASSERT_NE(points, nullptr) << i;
        ASSERT_EQ(points->GetPointTag()->GetCount(), 3) << i;
        for (int32_t p = 0; p < 3; ++p) {
            EXPECT_EQ(points->GetPointTag()->GetPoints()[p].x, expected[i][p].x);
            EXPECT_EQ(points->GetPointTag()->GetPoints()[p].y, expected[i][p].y);
            EXPECT_EQ(points->GetPointTag()->GetPoints()[p].z, expected[i][p].z);
        }
        // The first key carries a tangent entry for each of its three points, the second none, so
        // both forms are read.
        EXPECT_EQ(points->GetTangentTag()->GetCount(), i == 0 ? 3 : 0);
    }
    EXPECT_DOUBLE_EQ(pla->GetCurve(kCurveMain)->GetKey(1)->GetTime().ToSeconds(), 0.5);

    CTrack* time = TkTrack(list, 2);
    CTrack* visibility = TkTrack(list, 3);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(visibility, nullptr);
    // The link is found again within the list that was read: it is the very track at position 2,
    // not a copy.
    EXPECT_EQ(visibility->GetTimeTrack(), time);
    EXPECT_EQ(time->GetTimeTrack(), nullptr);
    EXPECT_EQ(visibility->GetCategory(), kTrackCategoryData);
    EXPECT_EQ(visibility->GetBeforeMode(), 4);
    // A data track keeps its content in the key's data and not in its number.
    EXPECT_EQ(visibility->GetCurve(kCurveMain)->GetKey(0)->GetData().GetInt32(), 7);

    const Bytes written = WriteInChunk(list);
    ASSERT_FALSE(written.empty());
    const std::string original = TkDescribe(bytes);
    // Searching backwards from position 0 can match only at the start, so this checks the opening
    // line. Without it, two equal error messages from the script would pass the comparison below.
    EXPECT_EQ(original.rfind("track 5350 name=Position . X\n", 0), 0u) << original;
    EXPECT_EQ(TkDescribe(written), original);

    RootCTrack again;
    ASSERT_EQ(ReadFromChunk(again, written), 0);
    // The first rewrite is compared by meaning, because the file came from another writer. From
    // then on the library must repeat its own bytes.
    EXPECT_EQ(WriteInChunk(again), written);
}

// Tracks built here: Python reads every chunk and value as written, in the
// file order (kind 10 before kind 9), and a reread writes the same bytes.
TEST(C4DTracks, LibraryTracksReadByPythonAndRewrittenAlike)
{
    SetGuidGenerator(FixedGuid);
    RootCTrack list;
    auto* track = new CTrack;
    list.InsertLast(track);
    track->SetName(GeString("Rotation . H", EncodingCodePage));
    track->SetParameterId(TkId({{904, 23, 0}, {1000, 19, 0}}));
    // Sets the mode after the last key, so the record says after=2 while before stays at its
    // default of 1.
    ASSERT_TRUE(track->SetParameter(ParameterId(911), GeValue(int32_t(2))));
    CKey* key = track->GetCurve()->AddKey(TkTime(3, 2));
    key->SetValue(-1.25);
    key->SetTangents(TkTime(-1, 4), 0.5, TkTime(1, 4), -0.5);
    key->SetInterpolation(2);
    // This switch is node bit 46. In the 32 bits from bit 32 upwards that is bit 14, which the
    // peer prints as 00004000.
    ASSERT_TRUE(key->SetParameter(ParameterId(919), GeValue(int32_t(1))));
    // The two curves get different times and values, 1 here and 2 in kind 10, so a reader that
    // swapped them would be caught at the end of the test.
    TkAddKeys(*track->GetCurve(9, true), {1.0});
    TkAddKeys(*track->GetCurve(10, true), {2.0});
    // A further curve left without keys is written as absent.
    ASSERT_NE(track->GetCurve(6, true), nullptr);

    auto* pla = new CTrack(kPluginTrackType);
    list.InsertLast(pla);
    pla->SetPluginType(kPointLevelTrackType);
    pla->SetName(GeString("PLA", EncodingCodePage));
    pla->SetParameterId(ParameterId(kPointLevelTrackType));
    CKey* frame = pla->GetCurve()->AddKey(TkTime(1, 30));
    ASSERT_TRUE(frame->SetParameter(ParameterId(10003), TkPointKeys({{1, 2, 3}, {-4, 5, -6}})));
    // The generator is a setting outside these objects, so it is put back once the elements exist.
    SetGuidGenerator(nullptr);

    const Bytes bytes = WriteInChunk(list);
    ASSERT_FALSE(bytes.empty());
    // Kinds 2 to 4 are listed with no keys although this code never made them, while the empty
    // kind 6 does not appear. The 3/2 and 1/30 show that times are stored as fractions.
    EXPECT_EQ(TkDescribe(bytes),
              "track 5350 name=Rotation . H\n"
              "  curve main keys=1\n"
              "    key time=3/2 left=-1/4:0.5 right=1/4:-0.5 value=-1.25 interp=2 flags=00004000\n"
              "      data empty\n"
              "  curve 2 keys=0\n"
              "  curve 3 keys=0\n"
              "  curve 4 keys=0\n"
              "  curve 10 keys=1\n"
              "    key time=2/1 left=0/1:0 right=0/1:0 value=2 interp=1 flags=00000000\n"
              "      data empty\n"
              "  curve 9 keys=1\n"
              "    key time=1/1 left=0/1:0 right=0/1:0 value=1 interp=1 flags=00000000\n"
              "      data empty\n"
              "  record before=1 after=2 link=none id=904:23:0,1000:19:0 category=1 stored=-1,-1,-1,-1\n"
              "track 5353 name=PLA\n"
              "  plugin type=100004812 zero=0 name=PLA\n"
              "  curve main keys=1\n"
              "    key time=1/30 left=0/1:0 right=0/1:0 value=0 interp=1 flags=00000000\n"
              "      data pointkeys\n"
              "        points (1,2,3) (-4,5,-6)\n"
              "        tangents 0\n"
              "  curve 2 keys=0\n"
              "  curve 3 keys=0\n"
              "  curve 4 keys=0\n"
              "  record before=1 after=1 link=none id=100004812:0:0 category=3 stored=-1,-1,-1,-1\n");

    RootCTrack back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    EXPECT_EQ(WriteInChunk(back), bytes);
    CTrack* read = TkTrack(back, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCurve(6), nullptr);
    ASSERT_NE(read->GetCurve(9), nullptr);
    EXPECT_DOUBLE_EQ(read->GetCurve(9)->GetKey(0)->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(read->GetCurve(10)->GetKey(0)->GetValue(), 2.0);
}

// A curves chunk of level 2: the main curve and kinds 2 to 4 come back; the
// eight curves of that layout after them are read and dropped.
TEST(C4DTracks, LevelTwoCurvesKeepKindsUpToFour)
{
    RootCTrack list;
    ASSERT_EQ(ReadFromChunk(list, TkFixture("tracks_level2")), 0);
    CTrack* track = TkTrack(list, 0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetCurve()->GetKeyCount(), 3);
    // An empty curve among kinds 2 to 4 comes back as null, not as a curve without keys.
    EXPECT_EQ(track->GetCurve(2), nullptr);
    ASSERT_NE(track->GetCurve(3), nullptr);
    EXPECT_EQ(track->GetCurve(3)->GetKeyCount(), 2);
    ASSERT_NE(track->GetCurve(4), nullptr);
    EXPECT_EQ(track->GetCurve(4)->GetKeyCount(), 1);
    for (int32_t kind = 5; kind <= 10; ++kind) EXPECT_EQ(track->GetCurve(kind), nullptr) << kind;
    // The parameter id is stored after the curves, so reading it correctly shows that the dropped
    // curves were read to their exact end.
    EXPECT_EQ(track->GetParameterId().GetLevel(0).id, 904);
}

// The key found for a time is the last one at or before it: before the
// first key none, between keys the earlier, after the last the last, and of
// keys at one time the last added. Keys added out of order are indexed in
// time order.
TEST(C4DTracks, KeysFoundByTime)
{
    CCurve curve;
    // A curve without keys answers like a time before the first key: index -1 and no key.
    EXPECT_EQ(curve.FindKeyIndex(TkTime(0)), -1);
    EXPECT_EQ(curve.FindKey(TkTime(0)), nullptr);
    TkAddKeys(curve, {2.0, 0.0, 1.0});
    CKey* twin = curve.AddKey(TkTime(1));
    ASSERT_NE(twin, nullptr);
    // The other key at 1 s has the value 1, so 100 marks this one in the lookups below.
    twin->SetValue(100.0);
    EXPECT_EQ(TkIndexSeconds(curve), (std::vector<double>{0.0, 1.0, 1.0, 2.0}));

    struct Case {
        double seconds;
        int32_t index;
    };
    // The index holds 0, 1, 1 and 2 s. So 0.5 gives 0, 1.0 gives 2, the later of the two equal
    // keys, and 1.5 stays there. Any time from 2.0 on gives 3.
    const Case cases[] = {{-0.001, -1}, {0.0, 0}, {0.5, 0}, {1.0, 2}, {1.5, 2}, {2.0, 3}, {1000.0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(curve.FindKeyIndex(BaseTime::FromSeconds(c.seconds)), c.index) << c.seconds;
    EXPECT_EQ(curve.FindKey(TkTime(1)), twin);
    EXPECT_EQ(curve.FindKey(TkTime(3, 2))->GetValue(), 100.0);
    // Exact fractions: 1/3 s lies after a key at 333/1000 s.
    CCurve thirds;
    thirds.AddKey(TkTime(333, 1000));
    thirds.AddKey(TkTime(1, 3));
    // 0.3333 lies between the two keys and finds the first; 0.3334 lies just after a third and
    // finds the second. Times rounded to milliseconds would not tell them apart.
    EXPECT_EQ(thirds.FindKeyIndex(TkTime(3333, 10000)), 0);
    EXPECT_EQ(thirds.FindKeyIndex(TkTime(1, 3)), 1);
    EXPECT_EQ(thirds.FindKeyIndex(TkTime(3334, 10000)), 1);
}

// Keys at exactly -10000 s and 10000 s are indexed; a millisecond beyond,
// they stay in the list only, after a file round trip too.
TEST(C4DTracks, IndexHoldsKeysWithinTenThousandSeconds)
{
    RootCTrack list;
    auto* track = new CTrack;
    list.InsertLast(track);
    // Adding succeeds for the two outer keys as well: the helper gets a key back each time. Of the
    // five, three reach the index.
    TkAddKeys(*track->GetCurve(), {-10000.001, -10000.0, 0.0, 10000.0, 10000.001});
    EXPECT_EQ(TkIndexSeconds(*track->GetCurve()), (std::vector<double>{-10000.0, 0.0, 10000.0}));
    EXPECT_EQ(track->GetCurve()->GetKeyList().GetCount(), 5);

    RootCTrack back;
    ASSERT_EQ(ReadFromChunk(back, WriteInChunk(list)), 0);
    CCurve* read = TkTrack(back, 0)->GetCurve();
    // Reading builds the index anew and must apply the same limits.
    EXPECT_EQ(TkIndexSeconds(*read), (std::vector<double>{-10000.0, 0.0, 10000.0}));
    EXPECT_EQ(read->GetKeyList().GetCount(), 5);
}

// Setting the parameter id classifies the track.
TEST(C4DTracks, ParameterIdsClassifyTracks)
{
    struct Case {
        const char* what;
        int32_t listType;
        ParameterId id;
        int32_t category;
    };
    // The first id and its data type decide: type 15 is data at id 10 but a value at id 11, while
    // types 19 and 23 are values even at low ids. For a plug-in track the list type wins, whatever
    // the id.
    const Case cases[] = {
        {"float at level 5", kTrackType, TkId({{5, 19, 0}}), kTrackCategoryValue},
        {"vector x of a low id", kTrackType, TkId({{3, 23, 0}, {1000, 19, 0}}), kTrackCategoryValue},
        {"int32 of a low id", kTrackType, TkId({{10, 15, 0}}), kTrackCategoryData},
        {"link of a low id", kTrackType, TkId({{7, 133, 0}}), kTrackCategoryData},
        {"int32 above 10", kTrackType, TkId({{11, 15, 0}}), kTrackCategoryValue},
        {"plug-in track", kPluginTrackType, TkId({{5, 19, 0}}), kTrackCategoryPlugin},
    };
    for (const Case& c : cases) {
        CTrack track(c.listType);
        track.SetParameterId(c.id);
        EXPECT_EQ(track.GetCategory(), c.category) << c.what;
        EXPECT_TRUE(track.GetParameterId().IsEqual(c.id)) << c.what;
        // Classifying gives no name and leaves the cached index unset. Only the time track below
        // is named by this call.
        EXPECT_EQ(track.GetCachedIndex(), -1) << c.what;
        EXPECT_FALSE(track.GetName().HasContent()) << c.what;
    }

    // The id (-1) makes a time track with a float id, whatever type was given.
    CTrack time;
    // Given with type 15 here and read back below as 19, so a caller must not expect its own id
    // back unchanged.
    time.SetParameterId(ParameterId(-1, 15, 0));
    EXPECT_EQ(time.GetCategory(), kTrackCategoryValue);
    EXPECT_EQ(TkName(time.GetName()), "Time Track");
    EXPECT_EQ(time.GetParameterId().GetLevel(0).dtype, 19);
    CTrack linked;
    // A lambda called on the spot, because the link has to be filled in before it is wrapped into
    // a value.
    ASSERT_TRUE(linked.SetParameter(ParameterId(909), GeValue([&] {
        GeAliasLink link;
        link.SetLink(&time);
        return link;
    }())));
    EXPECT_EQ(linked.GetTimeTrack(), &time);
    // A link to a track that is not a time track is no time track.
    CTrack other;
    other.SetParameterId(ParameterId(5, 19, 0));
    // The track still has a valid time track at this point. The unsuitable one replaces it and
    // reads as none; the old link does not stay.
    linked.SetTimeTrack(&other);
    EXPECT_EQ(linked.GetTimeTrack(), nullptr);
    // A value that is no link is accepted, but the parameter then reads as a link to nothing.
    ASSERT_TRUE(linked.SetParameter(ParameterId(909), GeValue(int32_t(1))));
    GeValue link;
    ASSERT_TRUE(linked.GetParameter(ParameterId(909), link));
    EXPECT_EQ(link.GetLinkedElement(), nullptr);
}

// Key and track parameters: flag bits, values that read but do not set,
// the key's data entries, the track's switch, modes and curve slots.
TEST(C4DTracks, KeyAndTrackParameters)
{
    CKey key;
    // Pairs of parameter id and node bit. The bits do not follow the order of the ids, 923 being
    // bit 41 and 922 bit 49, so they cannot be worked out from them.
    const std::pair<int32_t, int32_t> bits[] = {{902, 40}, {915, 42}, {917, 44}, {918, 45}, {919, 46}, {921, 48},
                                                {922, 49}, {923, 41}, {925, 38}, {926, 39}, {1234, 54}};
    for (const auto& [id, bit] : bits) {
        // Any number other than zero switches on, but what is read back is 1 and not the 5 that
        // was set.
        ASSERT_TRUE(key.SetParameter(ParameterId(id), GeValue(int32_t(5)))) << id;
        EXPECT_EQ(key.TestNodeBit(bit), 1) << id;
        EXPECT_EQ(TkIntParameter(key, id), 1) << id;
        ASSERT_TRUE(key.SetParameter(ParameterId(id), GeValue(int32_t(0)))) << id;
        EXPECT_EQ(key.TestNodeBit(bit), 0) << id;
    }
    key.SetTime(TkTime(7, 4));
    key.SetTangents(TkTime(-1, 8), 1.5, TkTime(1, 8), -2.5);
    GeValue out;
    ASSERT_TRUE(key.GetParameter(ParameterId(901), out));
    // 7/4 s. The tangent time below is likewise read as stored, -1/8 s from the key, and not added
    // to the key's time.
    EXPECT_DOUBLE_EQ(out.GetTime().ToSeconds(), 1.75);
    ASSERT_TRUE(key.GetParameter(ParameterId(911), out));
    EXPECT_DOUBLE_EQ(out.GetTime().ToSeconds(), -0.125);
    ASSERT_TRUE(key.GetParameter(ParameterId(914), out));
    EXPECT_DOUBLE_EQ(out.GetFloat(), -2.5);
    // A new key starts with interpolation 1.
    EXPECT_EQ(TkIntParameter(key, 924), 1);
    // Interpolation does not set through the parameter; 910 is accepted.
    key.SetParameter(ParameterId(924), GeValue(int32_t(3)));
    EXPECT_EQ(key.GetInterpolation(), 1);
    EXPECT_TRUE(key.SetParameter(ParameterId(910), GeValue(int32_t(3))));
    EXPECT_TRUE(key.GetParameter(ParameterId(910), out));
    // Data entries need a container; setting one makes it.
    EXPECT_FALSE(key.GetParameter(ParameterId(10002), out));
    ASSERT_TRUE(key.SetParameter(ParameterId(10002), GeValue(int32_t(42))));
    EXPECT_EQ(key.GetData().GetType(), ValueContainer);
    EXPECT_EQ(TkIntParameter(key, 10002), 42);

    CTrack track;
    EXPECT_EQ(TkIntParameter(track, 904), 1);
    ASSERT_TRUE(track.SetParameter(ParameterId(904), GeValue(int32_t(0))));
    // The bit is kept the other way round: it is set while parameter 904 is 0. Parameter 905
    // further down follows its own bit directly.
    EXPECT_TRUE(track.GetBit(0x20000));
    EXPECT_EQ(TkIntParameter(track, 904), 0);
    ASSERT_TRUE(track.SetParameter(ParameterId(904), GeValue(int32_t(1))));
    EXPECT_FALSE(track.GetBit(0x20000));
    EXPECT_EQ(TkIntParameter(track, 905), 0);
    track.SetBit(0x40000);
    EXPECT_EQ(TkIntParameter(track, 905), 1);
    ASSERT_TRUE(track.SetParameter(ParameterId(910), GeValue(int32_t(3))));
    EXPECT_EQ(TkIntParameter(track, 910), 3);
    // Setting the mode before the first key must leave the one after the last key at its default.
    EXPECT_EQ(TkIntParameter(track, 911), 1);

    // Curve slots: kinds 2..10 only on request, anything else the main one.
    EXPECT_EQ(track.GetCurve(2, false), nullptr);
    // Kinds 0, 1 and 11 end at the main curve, whatever the flag says, so a wrong kind gives the
    // main curve and never null.
    EXPECT_EQ(track.GetCurve(1, false), track.GetCurve(0, false));
    EXPECT_EQ(track.GetCurve(11, true), track.GetCurve(kCurveMain));
    CCurve* nine = track.GetCurve(9, true);
    CCurve* ten = track.GetCurve(10, true);
    ASSERT_NE(nine, nullptr);
    EXPECT_NE(nine, ten);
    // A curve once made is kept: asking again without the flag returns the same object.
    EXPECT_EQ(track.GetCurve(9, false), nine);
}

// Copies: keys, curves and settings travel; flag 0x80 keeps the curves
// out; a copied list's links follow its copied time track.
TEST(C4DTracks, CopiesOfTracks)
{
    RootCTrack list;
    auto* time = new CTrack;
    time->SetParameterId(ParameterId(-1));
    list.InsertLast(time);
    auto* track = new CTrack;
    list.InsertLast(track);
    track->SetParameterId(ParameterId(903, 23, 0));
    track->SetTimeTrack(time);
    track->SetStoredValue(2, 77);
    track->SetParameter(ParameterId(910), GeValue(int32_t(5)));
    TkAddKeys(*track->GetCurve(), {0.0, 1.0, 2.0}, 10.0);
    // Data stored on a single key, to see that copying reaches into a key's container and not just
    // its time and value.
    track->GetCurve()->GetKey(1)->SetParameter(ParameterId(10001), GeValue(int32_t(9)));
    TkAddKeys(*track->GetCurve(5, true), {3.0});

    // The clone belongs to the caller, so it goes straight into a smart pointer.
    std::unique_ptr<CTrack> copy(dynamic_cast<CTrack*>(track->Clone(0, nullptr)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCategory(), kTrackCategoryValue);
    EXPECT_EQ(copy->GetStoredValue(2), 77);
    EXPECT_EQ(copy->GetBeforeMode(), 5);
    EXPECT_EQ(TkIndexSeconds(*copy->GetCurve()), (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(copy->GetCurve()->GetKeyList().GetCount(), 3);
    // The key is a new object, so changing the copy cannot change the original.
    EXPECT_NE(copy->GetCurve()->GetKey(1), track->GetCurve()->GetKey(1));
    EXPECT_EQ(TkIntParameter(*copy->GetCurve()->GetKey(1), 10001), 9);
    ASSERT_NE(copy->GetCurve(5), nullptr);
    EXPECT_DOUBLE_EQ(copy->GetCurve(5)->GetKey(0)->GetValue(), 3.0);
    // Cloned alone, the track still points at the original time track, because that one was not
    // copied with it. The list copy at the end shows the other case.
    EXPECT_EQ(copy->GetTimeTrack(), time);

    // Copying over a track with curves of its own replaces their keys.
    CTrack target;
    // The target starts with keys in a curve the source also has and in kind 6, which the source
    // lacks.
    TkAddKeys(*target.GetCurve(), {7.0, 8.0});
    TkAddKeys(*target.GetCurve(6, true), {9.0});
    ASSERT_TRUE(track->CopyWithTranslation(&target, 0, nullptr));
    EXPECT_EQ(TkIndexSeconds(*target.GetCurve()), (std::vector<double>{0.0, 1.0, 2.0}));
    // The curve object of kind 6 stays but loses its keys, so the target ends with no keys beyond
    // those of the source.
    EXPECT_EQ(target.GetCurve(6)->GetKeyCount(), 0);

    // With this flag the settings still travel, but the main curve is empty and the further ones
    // are not made.
    std::unique_ptr<CTrack> settingsOnly(dynamic_cast<CTrack*>(track->Clone(0x80, nullptr)));
    ASSERT_NE(settingsOnly, nullptr);
    EXPECT_EQ(settingsOnly->GetStoredValue(2), 77);
    EXPECT_EQ(settingsOnly->GetCurve()->GetKeyCount(), 0);
    EXPECT_EQ(settingsOnly->GetCurve(5), nullptr);

    RootCTrack copied;
    ASSERT_TRUE(list.CopyWithTranslation(&copied, 0, nullptr));
    ASSERT_EQ(copied.GetCount(), 2);
    // Both tracks were copied together, so the link is moved to the new time track instead of the
    // old one.
    EXPECT_EQ(TkTrack(copied, 1)->GetTimeTrack(), TkTrack(copied, 0));
}

// Tracks of an element travel with it: written before its record (as the
// Python reader finds them), read back (no longer skipped) and copied with
// it.
TEST(C4DTracks, ElementTracksTravelWithTheElement)
{
    ThingList list;
    auto* thing = new Thing;
    list.InsertLast(thing);
    auto* track = new CTrack;
    thing->GetTracks().InsertLast(track);
    track->SetParameterId(ParameterId(903, 23, 0));
    TkAddKeys(*track->GetCurve(), {0.0, 1.0});

    const Bytes bytes = WriteInChunk(list);
    // The peer prints the track indented below its element.
    EXPECT_EQ(TkDescribe(bytes), "element 4242 name=\n"
                                 "  track 5350 name=\n"
                                 "    curve main keys=2\n"
                                 "      key time=0/1 left=0/1:0 right=0/1:0 value=0 interp=1 flags=00000000\n"
                                 "        data empty\n"
                                 "      key time=1/1 left=0/1:0 right=0/1:0 value=1 interp=1 flags=00000000\n"
                                 "        data empty\n"
                                 "    curve 2 keys=0\n"
                                 "    curve 3 keys=0\n"
                                 "    curve 4 keys=0\n"
                                 "    record before=1 after=1 link=none id=903:23:0 category=1 "
                                 "stored=-1,-1,-1,-1\n");
    ThingList back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    Thing* read = NthThing(back, 0);
    ASSERT_NE(read, nullptr);
    auto* readTrack = dynamic_cast<CTrack*>(read->GetFirstTrack());
    ASSERT_NE(readTrack, nullptr);
    // The track hangs in the track list of the element that was read, which must own it from then
    // on.
    EXPECT_EQ(readTrack->GetOwnerList(), &read->GetTracks());
    EXPECT_EQ(TkIndexSeconds(*readTrack->GetCurve()), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(WriteInChunk(back), bytes);

    // Cloned from the element that was read, so the copy also depends on the tracks having
    // survived the file.
    std::unique_ptr<BaseList2D> copy(read->Clone(0, nullptr));
    ASSERT_NE(copy, nullptr);
    auto* copiedTrack = dynamic_cast<CTrack*>(copy->GetFirstTrack());
    ASSERT_NE(copiedTrack, nullptr);
    EXPECT_EQ(copiedTrack->GetCurve()->GetKeyCount(), 2);

    // The Python writer's element with a track of its own.
    const Bytes peer = TkFixture("element_tracks");
    ThingList peerList;
    ASSERT_EQ(ReadFromChunk(peerList, peer), 0);
    ASSERT_NE(NthThing(peerList, 0), nullptr);
    EXPECT_EQ(TkName(NthThing(peerList, 0)->GetName()), "Cube");
    auto* peerTrack = dynamic_cast<CTrack*>(NthThing(peerList, 0)->GetFirstTrack());
    ASSERT_NE(peerTrack, nullptr);
    EXPECT_EQ(peerTrack->GetParameterId().GetLevel(1).id, 1001);
    EXPECT_EQ(TkIndexSeconds(*peerTrack->GetCurve()), (std::vector<double>{0.0, 1.0, 2.0}));
    // Compared as descriptions, since another writer need not produce the same bytes for the same
    // content.
    EXPECT_EQ(TkDescribe(WriteInChunk(peerList)), TkDescribe(peer));
}

// Damaged curves: a key list chunk that opens with anything but a chunk
// fails with -100; a list holding members of other ids reads no keys.
TEST(C4DTracks, DamagedCurveChunks)
{
    // Each chunk start needs its own end. The number 5 stands directly inside the key chunk, where
    // the reader expects the start of another chunk.
    const Bytes notAList = WriteFile([](HyperFile& file) {
        file.WriteChunkStart(kChunkCurveEntry, 0);
        file.WriteChunkStart(kChunkCurveKeys, 0);
        file.WriteInt32(5);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    CCurve curve;
    EXPECT_EQ(ReadFromChunk(curve, notAList), -100);
    EXPECT_EQ(curve.GetKeyCount(), 0);

    // Properly nested, four starts and four ends, so only the innermost id is foreign: it is not
    // the id of a key. The member is passed over, and the read still reports success.
    const Bytes strangers = WriteFile([](HyperFile& file) {
        file.WriteChunkStart(kChunkCurveEntry, 0);
        file.WriteChunkStart(kChunkCurveKeys, 0);
        file.WriteChunkStart(kChunkRootList, 0);
        file.WriteChunkStart(5351, 0);
        file.WriteInt32(1);
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkEnd();
        file.WriteChunkEnd();
    });
    CCurve other;
    EXPECT_EQ(ReadFromChunk(other, strangers), 0);
    EXPECT_EQ(other.GetKeyCount(), 0);
}
