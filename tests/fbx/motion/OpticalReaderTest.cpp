// The optical-marker readers (TRC, AOA and MCD): fixtures made by tests/tools/make_markers.py read against what
// the Python reader found in them, the import options, refused files (counts the bytes cannot back, bad words and
// units, duplicate names), the TRC frame-line fields and the ".tc" time-code files.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxAoaFile.h"
#include "sdk/fbx/motion/FbxFileReaderOptical.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/motion/FbxTrcFile.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace OpticalReaderCases {

using namespace Tessarine::fbx;

// Drives the marker readers through one fixture that holds a manager, a scene, an options object
// and an error status. A reader opens a file or a memory block, GetReadOptions moves the header's
// values into the shared options, the test may then change them, and Read builds marker nodes and
// curves under the scene root. That order matters, because a change made before GetReadOptions can
// be overwritten by the header. Options, scene and status outlive a single reader, so tests that
// run several readers rebuild the fixture, destroy the last holder node or clear the status
// between them. The last two tests go below this path, to the TRC line parser and the time-code
// parser.
constexpr const char* kStartOption = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
constexpr const char* kCountOption = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount";
constexpr const char* kRenameOption = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionRenameDuplicateNames";
constexpr const char* kSegmentsOption = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionAsOpticalSegments";
// Start of the message for a refused file; the tests append a space, the file name and the place
// where reading stopped.
constexpr const char* kCorrupted = "File is corrupted (or invalid)";

std::string MotionData(const std::string& name) { return TessTest::TestDataDir() + "/motion/" + name; }

// Binary mode keeps line ends as they are on disk, which the CRLF fixture depends on. A file that
// cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Uses from_chars so that the result does not depend on the locale's decimal sign. Text that does
// not start with a number gives 0, and characters after the number are ignored, so "12abc" gives
// 12.
double ParseNumber(const std::string& text)
{
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// What the Python reader found: names, then "frame entry x y z occluded" lines (centimetres).
struct Expected {
    // In the order of the holder's child nodes, without the extra unnamed columns.
    std::vector<std::string> names;
    // Indexed by frame, then entry; the values are x, y, z and the occlusion flag. Frames may have
    // different lengths, because an entry missing from the file has no row here.
    std::vector<std::vector<std::array<double, 4>>> frames;
};

Expected LoadExpected(const std::string& path)
{
    Expected out;
    std::istringstream in(Slurp(path));
    std::string line;
    while (std::getline(in, line)) {
        // Has to come before the test for '#', which would skip this line as a comment. The prefix
        // is nine characters long, so "# names: A|B" leaves "A|B", which is split into A and B.
        if (line.rfind("# names: ", 0) == 0) {
            std::string rest = line.substr(9), name;
            std::istringstream names(rest);
            while (std::getline(names, name, '|')) out.names.push_back(name);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string f, e, x, y, z, o;
        // The entry number is read just to step over it: rows are appended as they come, so a
        // frame's rows have to be listed in entry order.
        fields >> f >> e >> x >> y >> z >> o;
        const size_t frame = size_t(ParseNumber(f));
        // Frame numbers count from 0. A first row for frame 2 grows the list to three frames, and
        // frames 0 and 1 stay empty unless rows for them follow.
        if (out.frames.size() <= frame) out.frames.resize(frame + 1);
        out.frames[frame].push_back({ParseNumber(x), ParseNumber(y), ParseNumber(z), ParseNumber(o)});
    }
    return out;
}

class OpticalReader : public ::testing::Test {
protected:
    // The notification target is attached before any reader exists, so that messages posted during
    // a read are caught. The import options are filled in here because the tests look them up by
    // path later.
    void SetUp() override
    {
        manager = FbxManager::Create();
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        scene = FbxScene::Create(manager, "Scene");
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        FillMotionImportOptions(*settings);
    }
    void TearDown() override
    {
        // Detached first, so that the manager is not left pointing at a destroyed target. The
        // manager goes last because the target was constructed with it.
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }

    // The details posted to the interchange entry of the notification target.
    std::vector<std::string> Messages() const
    {
        // A missing entry gives an empty list, since the loop tests the pointer before asking for
        // the detail count. Null details are skipped.
        std::vector<std::string> out;
        const FbxNotificationEntry* entry = report->GetEntryById(7);
        for (int32_t i = 0; entry != nullptr && i < entry->GetDetailCount(); ++i)
            if (const FbxText* text = entry->GetDetail(i)) out.emplace_back(text->GetChars());
        return out;
    }

    // Any extension other than "trc" gets the shared MCD/AOA reader, whose last argument is true
    // just for "mcd". The reader works on the fixture's status and options, so it must not outlive
    // the fixture.
    std::unique_ptr<FbxFileReaderOptical> MakeReader(const std::string& extension)
    {
        std::unique_ptr<FbxFileReaderOptical> reader;
        if (extension == "trc") reader = std::make_unique<FbxFileReaderTrc>(*manager, 0, &status);
        else reader = std::make_unique<FbxFileReaderMcdAoa>(*manager, 0, &status, extension == "mcd");
        reader->SetIOSettingsObject(settings);
        return reader;
    }
    // Options from the header, then the read; the reader's answer.
    bool ReadText(const std::string& text, const std::string& extension, bool setOptions = true)
    {
        // The reader is destroyed on return, so what the tests inspect afterwards has to live in
        // the scene. With setOptions false, the read runs on whatever values the options already
        // hold.
        auto reader = MakeReader(extension);
        if (!reader->OpenMemory(text.data(), text.size(), ("take." + extension).c_str())) return false;
        if (setOptions && !reader->GetReadOptions(false)) return false;
        return reader->Read(scene);
    }
    // The holder node of the latest read, provided that earlier holders were destroyed; null while
    // the root has no children.
    FbxNode* Parent() const
    {
        FbxNode* root = scene->GetRootNode();
        return root->GetChildCount() > 0 ? root->GetChild(0) : nullptr;
    }
    // A channel name picks a translation curve, and null picks the occlusion curve of the node's
    // marker attribute. The casts are unchecked: the node must belong to a scene with an animation
    // stack and, for null, carry an FbxMarker. Just the first layer of the first stack is looked
    // at.
    static FbxAnimCurve* Curve(FbxNode* node, const char* channel)
    {
        FbxScene* owner = static_cast<FbxScene*>(node->GetScene());
        auto* stack = static_cast<FbxAnimStack*>(owner->GetAnimStack(0));
        FbxAnimLayer* layer = stack->GetLayer(0);
        FbxObject* curve = channel != nullptr
                                   ? node->LclTranslation.GetCurve(layer, node->LclTranslation.GetNameChars(), channel,
                                                                   false)
                                   : static_cast<FbxMarker*>(node->GetNodeAttribute())
                                             ->GetOcclusionProperty()
                                             .GetCurve(layer, "Occlusion", nullptr, false);
        return static_cast<FbxAnimCurve*>(curve);
    }

    FbxManager* manager = nullptr;
    // Owned here, while the manager is handed a plain pointer to it.
    std::unique_ptr<FbxUserNotification> report;
    FbxScene* scene = nullptr;
    FbxIOSettings* settings = nullptr;
    // Shared by all readers from MakeReader and not reset by SetUp, so a loop that compares
    // messages has to clear it first.
    FbxErrorState status;
};

// Each fixture through the reader by path: the nodes carry the Python reader's names (extra columns as
// "*Unnamed_<n>"), every frame is keyed at start + frame / rate, occluded markers keep their last position with an
// occlusion key of 1, and entries a frame lacks are keyed at 0 and occluded.
TEST_F(OpticalReader, FixturesMatchThePythonReader)
{
    struct Case {
        const char* file;
        const char* parent;
        std::vector<std::string> extraNames;
        double startSeconds;
        double rate;
    };
    // The walk4 files have three named markers and one further column group, which is why the
    // extra name ends in 4: the number is the marker's position counted from 1.
    const Case cases[] = {
            {"walk4.trc", "TRC:optical", {"*Unnamed_4"}, 1.0, 30.0},
            {"walk4-crlf.trc", "TRC:optical", {"*Unnamed_4"}, 1.0, 30.0},
            {"wrapped3.trc", "TRC:optical", {}, 0.0, 60.0},
            {"preamble.aoa", "AOA:optical", {}, 0.0, 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Called by hand to give each file a new manager and an empty scene, so that Parent()
        // finds this file's holder. The calls still pair up with the framework's own SetUp before
        // the test and TearDown after it.
        TearDown();
        SetUp();
        const std::string extension = std::string(c.file).substr(std::string(c.file).rfind('.') + 1);
        auto reader = MakeReader(extension);
        ASSERT_TRUE(reader->OpenFileName(MotionData(c.file).c_str()));
        ASSERT_TRUE(reader->GetReadOptions(false));
        // Checked before Read because the start time comes from the header, through
        // GetReadOptions.
        EXPECT_NEAR(settings->GetTimeOption(kStartOption).GetSecondsDouble(), c.startSeconds, 1e-9);
        // The caller picks the import frame rate; here the file's own.
        settings->SetImportFrameRate(0, c.rate);
        ASSERT_TRUE(reader->Read(scene)) << status.GetMessage();
        const Expected expected = LoadExpected(MotionData(std::string(c.file) + ".expected"));

        FbxNode* parent = Parent();
        ASSERT_NE(parent, nullptr);
        EXPECT_STREQ(parent->GetName(), c.parent);
        std::vector<std::string> names = expected.names;
        names.insert(names.end(), c.extraNames.begin(), c.extraNames.end());
        // Fatal on a mismatch, since the loop below indexes the children by name position. Extra
        // columns count as markers here.
        ASSERT_EQ(parent->GetChildCount(), int32_t(names.size()));
        // The animation stack is named after the file without its extension, such as "walk4-crlf".
        EXPECT_EQ(std::string(scene->ActiveAnimStackName.GetText().GetChars()),
                  std::string(c.file).substr(0, std::string(c.file).rfind('.')));

        for (size_t m = 0; m < names.size(); ++m) {
            FbxNode* node = parent->GetChild(int32_t(m));
            EXPECT_EQ(node->GetName(), names[m]);
            // In the same order as the four values of an expected row, so that one index serves
            // both.
            FbxAnimCurve* curves[4] = {Curve(node, "X"), Curve(node, "Y"), Curve(node, "Z"), Curve(node, nullptr)};
            for (FbxAnimCurve* curve : curves) {
                ASSERT_NE(curve, nullptr);
                // Every curve has one key per frame, even where the file lacks the entry. That is
                // what allows the frame number to be used as key index below.
                ASSERT_EQ(curve->KeyGetCount(), int32_t(expected.frames.size()));
            }
            std::array<double, 4> last = {0, 0, 0, 1};
            for (size_t f = 0; f < expected.frames.size(); ++f) {
                // What stands when the frame has no row for this marker: position 0 and occluded.
                std::array<double, 4> want = {0, 0, 0, 1};
                if (m < expected.frames[f].size()) {
                    want = expected.frames[f][m];
                    // Occluded: the previous frame's position, when that frame had the entry.
                    if (want[3] == 1.0 && f > 0 && m < expected.frames[f - 1].size())
                        want = {last[0], last[1], last[2], 1.0};
                }
                // Stores the value after holding, so a held position carries across a run of
                // occluded frames: (1,2,3) followed by two occluded frames is expected three
                // times. If the frame before lacked the entry, nothing is held and the row's own
                // position stands.
                last = want;
                // For walk4, frame 2 is expected at 1 + 2/30, about 1.0667 seconds.
                EXPECT_NEAR(curves[0]->KeyGetTime(int32_t(f)).GetSecondsDouble(), c.startSeconds + double(f) / c.rate,
                            1e-6);
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(curves[k]->KeyGetValue(int32_t(f)), want[size_t(k)], 1e-4)
                            << "marker " << m << " frame " << f << " component " << k;
            }
        }
    }
}

// Bad files fail as a whole with the corrupted-file message and leave the scene as it was. The counts here are far
// beyond the bytes present: they are refused (or run out of data) without sizing anything by them.
TEST_F(OpticalReader, RefusedFilesLeaveTheSceneUntouched)
{
    struct Case {
        const char* what;
        std::string text;
        const char* extension;
        const char* where; // after "<file>: "
    };
    const Case cases[] = {
            {"words joined to their numbers", Slurp(MotionData("joined.aoa")), "aoa",
             "line 4: the header cannot be read"},
            {"two billion markers declared in an AOA file", Slurp(MotionData("huge-markers.aoa")), "aoa",
             "line 3: the marker names cannot be read"},
            {"two billion markers declared in a TRC file", Slurp(MotionData("huge-markers.trc")), "trc",
             "line 11: the marker names cannot be read"},
            {"unit inch", Slurp(MotionData("inch.trc")), "trc", "line 4: the header cannot be read"},
            {"zero rate", "frames = 1 markers = 1 Hz = 0\n1 2 3\n", "aoa", "line 2: the header cannot be read"},
            {"negative marker count", "frames = 1 markers = -1 Hz = 30\n1 2 3\n", "aoa",
             "line 2: the header cannot be read"},
            {"fewer frames than declared", "frames = 3 markers = 1 Hz = 30\n1 2 3\n4 5 6\n", "aoa",
             "line 5: a frame cannot be read"},
            {"a coordinate that is no number", "frames = 1 markers = 1 Hz = 30\n1 x 3\n", "aoa",
             "line 4: a frame cannot be read"},
            {"no header", "nothing but words\n1 2 3\n", "mcd", "line 3: the header cannot be read"},
            {"file type 5", "PathFileType\t5\t(X/Y/Z)\n", "trc", "line 2: the header cannot be read"},
            {"an axis word out of turn",
             "PathFileType\t3\t(X/Y/Z)\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n30\t30\t1\t1\tmm\n"
             "Frame#\tTime\tA\n\tX1\tZ1\tY1\n1\t0\t1\t2\t3\n",
             "trc", "line 9: the marker names cannot be read"},
            {"empty file", "", "trc", "line 1: the header cannot be read"},
    };
    // One frame with 20,000 extra columns and 20,000 frames without them: 400 million keys from 200 kB.
    std::string wide = "PathFileType\t3\t(X/Y/Z)\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n30\t30\t20000\t1"
                       "\tmm\nFrame#\tTime\tA\n\tX1\tY1\tZ1\n1\t0\t1\t2\t3";
    // Adds three coordinate fields per pass, so the first frame ends up with 20,001 entries
    // although the header declares one marker.
    for (int i = 0; i < 20000; ++i) wide += "\t1\t2\t3";
    wide += "\n";
    // Starts at 1 because the wide line already counts as one of the 20,000 declared frames; the
    // total has to match, or the file would be refused for missing frames instead.
    for (int i = 1; i < 20000; ++i) wide += "2\t0\t1\t2\t3\n";
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"a wide frame the others lack", wide, "trc",
                   "line 20,009: a few wide frames would key far more markers than the file holds entries"});
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        // The status is shared by all cases; without this, a message left by the case before could
        // be compared in place of a new one.
        status.Clear();
        auto reader = MakeReader(c.extension);
        // Whether opening succeeded is kept because it decides which message is expected below: a
        // reader that did not open reports that no file is open, not a corrupted file.
        const bool opened = reader->OpenMemory(c.text.data(), c.text.size(), "bad");
        // A header fault may already stop GetReadOptions, and then Read is not called. The message
        // comparison after this block covers both ways of failing.
        if (opened && reader->GetReadOptions(false)) {
            EXPECT_FALSE(reader->Read(scene));
        }
        // The message goes on to name the file, the line the read stopped at and what it was reading.
        EXPECT_EQ(std::string(status.GetMessage()),
                  opened ? std::string(kCorrupted) + " bad: " + c.where : std::string("File not opened"));
        // The scene is not rebuilt between cases, so a node left behind by one refused file would
        // also show up in the following cases.
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    }
}

// The import options: the frame count lowered below the file's, no frames at all, reference parents, duplicate
// names renamed (or refused when renaming is off), and a file without markers.
TEST_F(OpticalReader, ImportOptionsShapeTheScene)
{
    const std::string threeFrames = "frames = 3 markers = 2 Hz = 30\n1 2 3\n4 5 6\n7 8 9\n1 1 1\n2 2 2\n3 3 3\n";
    const std::string duplicates = "PathFileType\t3\t(X/Y/Z)\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n"
                                   "30\t30\t1\t2\tcm\nFrame#\tTime\tKnee\t\t\tKnee\n\tX1\tY1\tZ1\tX2\tY2\tZ2\n"
                                   "1\t0.0\t1\t2\t3\t4\t5\t6\n";
    {
        SCOPED_TRACE("frame count 2 of 3");
        auto reader = MakeReader("aoa");
        ASSERT_TRUE(reader->OpenMemory(threeFrames.data(), threeFrames.size(), "three.aoa"));
        ASSERT_TRUE(reader->GetReadOptions(false));
        EXPECT_EQ(settings->GetIntOption(kCountOption), 3);
        // Must follow GetReadOptions, which has just put the header's 3 into this option.
        settings->SetIntOption(kCountOption, 2);
        ASSERT_TRUE(reader->Read(scene));
        FbxAnimCurve* x = Curve(Parent()->GetChild(0), "X");
        ASSERT_EQ(x->KeyGetCount(), 2);
        // Key 1 is the first marker in the second frame, the text line "7 8 9".
        EXPECT_FLOAT_EQ(x->KeyGetValue(1), 7.0f);
        // The blocks share one scene, and Parent() returns the root's first child, so the holder
        // has to go before the next block reads.
        Parent()->Destroy(true);
    }
    {
        SCOPED_TRACE("frame count 0, reference parent");
        settings->SetBoolOption(kSegmentsOption, false);
        auto reader = MakeReader("aoa");
        ASSERT_TRUE(reader->OpenMemory(threeFrames.data(), threeFrames.size(), "three.aoa"));
        ASSERT_TRUE(reader->GetReadOptions(false));
        // Set again after GetReadOptions so that the value holds at the time of Read, whatever
        // that call writes to the options.
        settings->SetBoolOption(kSegmentsOption, false);
        settings->SetIntOption(kCountOption, 0);
        ASSERT_TRUE(reader->Read(scene));
        // With optical segments off, the holder's name ends in "reference" instead of "optical";
        // the prefix still names the format.
        EXPECT_STREQ(Parent()->GetName(), "AOA:reference");
        ASSERT_EQ(Parent()->GetChildCount(), 2);
        EXPECT_STREQ(Parent()->GetChild(0)->GetName(), "Marker1");
        // With a frame count of 0 the markers and their curves are still created, just without
        // keys.
        EXPECT_EQ(Curve(Parent()->GetChild(0), "X")->KeyGetCount(), 0);
        Parent()->Destroy(true);
    }
    {
        SCOPED_TRACE("duplicate names renamed");
        ASSERT_TRUE(ReadText(duplicates, "trc")) << status.GetMessage();
        ASSERT_EQ(Parent()->GetChildCount(), 2);
        EXPECT_STREQ(Parent()->GetChild(0)->GetName(), "Knee");
        // The first marker keeps its name and the later one gets a space and a number.
        EXPECT_STREQ(Parent()->GetChild(1)->GetName(), "Knee 1");
        // The renaming is reported, not dropped.
        const std::vector<std::string> messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Some objects have been renamed due to naming conflicts:\nKnee  -->  Knee 1\n");
        Parent()->Destroy(true);
    }
    {
        SCOPED_TRACE("zero markers");
        const std::string none = "frames = 2 markers = 0 Hz = 30\n";
        // A header with no markers is valid: the read succeeds but adds no holder node, in
        // contrast to the negative count refused above.
        EXPECT_TRUE(ReadText(none, "aoa"));
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    }
    {
        SCOPED_TRACE("same names, renaming off");
        const std::string same = "PathFileType\t3\t(X/Y/Z)\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n"
                                 "30\t30\t1\t2\tcm\nFrame#\tTime\tKnee\t\t\tKnee\n\tX1\tY1\tZ1\tX2\tY2\tZ2\n"
                                 "1\t0.0\t1\t2\t3\t4\t5\t6\n";
        auto reader = MakeReader("trc");
        ASSERT_TRUE(reader->OpenMemory(same.data(), same.size(), "same.trc"));
        ASSERT_TRUE(reader->GetReadOptions(false));
        // The file content is the same as in the renaming block, so this option alone turns a
        // successful read into a refusal.
        settings->SetBoolOption(kRenameOption, false);
        EXPECT_FALSE(reader->Read(scene));
        EXPECT_EQ(std::string(status.GetMessage()),
                  std::string(kCorrupted) + " same.trc: line 10: two markers have one name");
        EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
    }
}

// TRC frame lines: empty fields occlude their marker, a field that is not a number drops it, and the file's frame
// number and time are handed back.
TEST_F(OpticalReader, TrcFrameFields)
{
    const std::string header = "PathFileType\t3\t(X/Y/Z)\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\n"
                               "30\t30\t1\t2\tmm\nFrame#\tTime\tA\t\t\tB\n\tX1\tY1\tZ1\tX2\tY2\tZ2\n\n";
    struct Case {
        const char* line;
        // One row per marker found on the line: x, y, z and then 1 for occluded or 0 for visible.
        std::vector<std::array<double, 4>> entries;
    };
    // The third line shows that a partly filled marker keeps its X of 1.5 but is occluded, and
    // that a marker without any fields gets no entry. In the fourth, one bad word leaves the frame
    // without entries, even for the second marker, whose fields are numbers. The last line yields
    // three entries although the header declares two markers.
    const Case cases[] = {
            {"1\t0.000\t\t\t\t1.0\t2.0\t3.0", {{0, 0, 0, 1}, {1, 2, 3, 0}}},
            {"1\t0.000\t1.0\t2.0\t3.0\t\t\t \n", {{1, 2, 3, 0}, {0, 0, 0, 1}}},
            {"1\t0.000\t1.5\t\t ", {{1.5, 0, 0, 1}}},
            {"1\t0.000\t1.0\tz\t3.0\t4.0\t5.0\t6.0", {}},
            {"1\t0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t7.0\t8.0\t9.0 ", {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = header + c.line + "\n";
        FbxTrcFile file;
        ASSERT_TRUE(file.OpenMemory(text.data(), text.size()));
        int32_t markers = 0, frames = 0, counter = 0;
        FbxTickTime start(0), time(0);
        double rate = 0, unit = 0;
        // Header, names and frame have to be read in this order, since each call carries on where
        // the one before stopped.
        ASSERT_TRUE(file.ReadHeader(markers, start, frames, rate, unit));
        // Millimetres to centimetres. The factor is just reported: ReadFrame returns the
        // coordinates as written, so 1.5 stays 1.5 below.
        EXPECT_DOUBLE_EQ(unit, 0.1);
        std::vector<FbxText> names;
        ASSERT_TRUE(file.ReadMarkerNames(names, true));
        FbxMarkerFrame frame;
        // Succeeds even for the line with the bad word; the caller sees an empty frame, not a
        // failure.
        ASSERT_TRUE(file.ReadFrame(frame, markers, time, counter, FbxTickTime(0), true));
        EXPECT_EQ(counter, 1);
        ASSERT_EQ(frame.size(), c.entries.size());
        for (size_t i = 0; i < frame.size(); ++i) {
            EXPECT_DOUBLE_EQ(frame[i].x, c.entries[i][0]);
            EXPECT_DOUBLE_EQ(frame[i].y, c.entries[i][1]);
            EXPECT_DOUBLE_EQ(frame[i].z, c.entries[i][2]);
            EXPECT_DOUBLE_EQ(frame[i].w, c.entries[i][3]);
        }
    }
}

// The ".tc" time code: standards, frame limits and rate lines; and a TRC file's companion file read only while the
// load confirmation is on.
TEST_F(OpticalReader, TimeCodeFiles)
{
    struct Case {
        const char* text;
        bool valid;
        // Compared for valid rows alone. The 0 of a refused row is filler, while the 0 of the
        // valid 23.976 row is a real expectation.
        int mode;
    };
    // The text has three lines: time, standard and rate. EBU refuses frame 25 even though the rate
    // line says 30, so there the limit follows the standard. Spelling counts too: "SMPTE" is
    // accepted and "smpte" is not. A missing rate line or a time with three parts is refused.
    const Case cases[] = {
            {"01:02:03:04\nEBU\n30\n", true, 10},
            {"01:02:03:25\nEBU\n30\n", false, 0},
            {"00:00:01:10\nsystem clock\n30\n", true, 6},
            {"00:00:01:10\nsmpte\n30\n", false, 0},
            {"00:00:01:10\nSMPTE\n29.97\n", true, 8},
            {"00:00:01:10\nSystem Clock\n23.976\n", false, 0},
            {"00:00:01:10\nSMPTE\n23.976\n", true, 0},
            {"00:00:01:31\nSMPTE\n30\n", false, 0},
            {"00:00:01:10\nSMPTE\n", false, 0},
            {"00:00:01\nSMPTE\n30\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FbxTickTime time;
        ASSERT_EQ(FbxFileReaderTrc::ParseTimeCode(c.text, std::strlen(c.text), time), c.valid);
        if (!c.valid) continue;
        int h = 0, m = 0, s = 0, f = 0;
        std::sscanf(c.text, "%d:%d:%d:%d", &h, &m, &s, &f);
        FbxTickTime want;
        // Builds the expected time from the same digits and the row's mode, so the comparison
        // checks the chosen mode as well as the parsing.
        want.SetTimeCodeInt(h, m, s, f, 0, c.mode);
        EXPECT_EQ(time.Get(), want.Get());
    }

    TessTest::TempFolder folder;
    {
        // The streams are temporaries, closed at the end of their statements, so both files are
        // complete on disk before a reader opens them. The time-code file has the same stem as the
        // TRC file beside it.
        std::ofstream(folder.Disk("walk4.trc"), std::ios::binary) << Slurp(MotionData("walk4.trc"));
        std::ofstream(folder.Disk("walk4.tc"), std::ios::binary) << "01:02:03:04\nEBU\n30\n";
    }
    FbxTickTime fromTc;
    fromTc.SetTimeCodeInt(1, 2, 3, 4, 0, 10);
    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "not confirmed");
        // A static switch on the class, not on one reader, so it affects all TRC readers made
        // afterwards. It is put back to false at the end to keep later tests independent of this
        // one.
        FbxFileReaderTrc::SetTimeCodeLoadConfirmed(confirmed);
        auto reader = MakeReader("trc");
        ASSERT_TRUE(reader->OpenFileName(folder.Disk("walk4.trc").c_str()));
        ASSERT_TRUE(reader->GetReadOptions(false));
        const FbxTickTime start = settings->GetTimeOption(kStartOption);
        if (confirmed) {
            EXPECT_EQ(start.Get(), fromTc.Get());
        } else {
            // Without confirmation the start is the TRC file's own 1.0 second, although the
            // companion file is present.
            EXPECT_NEAR(start.GetSecondsDouble(), 1.0, 1e-9);
        }
    }
    FbxFileReaderTrc::SetTimeCodeLoadConfirmed(false);
}

} // namespace OpticalReaderCases
