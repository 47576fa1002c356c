// The C3D marker file: fixtures written by tests/tools/make_c3d.py in the three processor layouts read from a path
// and from memory, axes, units, prefixes and occlusion, time codes, round trips of both frame forms, and the
// refusals (coordinates the integer form cannot hold, header counts not backed by bytes, truncated frames).
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/motion/FbxC3dReaderWriter.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxC3dFile.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Expected content of one fixture, taken from its .expect text file. Each entry of frames is one
// flat row, so component k of marker m sits at index m * 4 + k. A w of 0 marks a visible marker
// and any other value an occluded one.
struct C3dExpected {
    std::vector<std::string> names;
    double unit = 0.0;
    int axes[3] = {};
    std::vector<std::vector<double>> frames; // x y z w per marker
};

// Parses line by line, with the first word as the key; lines with other keys are skipped. A file
// that cannot be opened gives a default result instead of an error, so callers have to notice the
// empty frames themselves.
C3dExpected C3dLoadExpected(const std::string& path)
{
    C3dExpected e;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "names") {
            // Names are split at whitespace, so an expected name cannot contain a space. The loop
            // ends when extraction fails at the end of the line.
            for (std::string n; ls >> n;) e.names.push_back(n);
        } else if (key == "unit") {
            ls >> e.unit;
        } else if (key == "axes") {
            ls >> e.axes[0] >> e.axes[1] >> e.axes[2];
        } else if (key == "frame") {
            int index;
            // The index is read just to move past it. Rows are stored in file order, so the frame
            // lines must already be listed from first to last.
            ls >> index;
            std::vector<double> values;
            for (double v; ls >> v;) values.push_back(v);
            e.frames.push_back(values);
        }
    }
    return e;
}

// Binary mode keeps the bytes exactly as stored. A missing file comes back as an empty string, not
// as a failure.
std::string C3dSlurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads a whole opened file the way the generic marker import does.
bool C3dReadAll(FbxC3dFile& file, std::vector<FbxText>& names, std::vector<std::vector<FbxVec4d>>& frames,
                bool keepPrefix, int32_t* frameCountOut = nullptr)
{
    int32_t markers = 0, frameCount = 0;
    FbxTickTime start;
    double rate = 0.0, unit = 0.0;
    // Header, names, frames and completion run in this order, because the marker count from the
    // header sizes the name list and is passed to each frame read. The first step that fails ends
    // the whole read with false.
    if (!file.ReadHeader(markers, start, frameCount, rate, unit)) return false;
    // Set as soon as the header is accepted, so the caller has the count even when a later step
    // fails.
    if (frameCountOut) *frameCountOut = frameCount;
    names.assign(static_cast<size_t>(markers), FbxText());
    if (!file.ReadMarkerNames(names, keepPrefix)) return false;
    FbxTickTime time;
    int32_t counter = 0;
    for (int32_t f = 0; f < frameCount; ++f) {
        std::vector<FbxVec4d> frame;
        if (!file.ReadFrame(frame, markers, time, counter, FbxTickTime(1), false)) return false;
        // Frames read before a failure stay in the caller's vector, so its content means something
        // only when the function returns true.
        frames.push_back(frame);
    }
    return file.ReadComplete();
}

} // namespace

// Reads each fixture twice, once through a path and once from a memory copy of the same bytes, and
// holds both results to the same .expect data. The actor prefix is kept in this pass.
TEST(C3dFile, FixturesOfEachLayoutFromPathAndMemory)
{
    const std::string dir = TessTest::SourceDir() + "/tests/data/motion/";
    for (const char* name : {"c3d_intel_int", "c3d_dec_int", "c3d_mips_int", "c3d_dec_real_m", "c3d_mips_prefix",
                             "c3d_intel_nolabels"}) {
        SCOPED_TRACE(name);
        const C3dExpected expect = C3dLoadExpected(dir + name + ".expect");
        // Catches a missing or unreadable .expect file, which the loader reports only as empty
        // frames.
        ASSERT_FALSE(expect.frames.empty());
        const std::string bytes = C3dSlurp(dir + name + ".c3d");
        for (bool fromMemory : {false, true}) {
            FbxC3dFile file;
            ASSERT_TRUE(fromMemory ? file.OpenMemory(bytes.data(), bytes.size())
                                   : file.Open((dir + name + ".c3d").c_str(), "rb"));
            std::vector<FbxText> names;
            std::vector<std::vector<FbxVec4d>> frames;
            ASSERT_TRUE(C3dReadAll(file, names, frames, true));
            // Has to be an ASSERT: the loop below indexes expect.names with the same i, and a
            // shorter list would be read past its end.
            ASSERT_EQ(names.size(), expect.names.size());
            for (size_t i = 0; i < names.size(); ++i) EXPECT_STREQ(names[i].GetChars(), expect.names[i].c_str());
            EXPECT_DOUBLE_EQ(file.unitFactor, expect.unit);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(file.axisMap[k], expect.axes[k]);
            ASSERT_EQ(frames.size(), expect.frames.size());
            for (size_t f = 0; f < frames.size(); ++f) {
                // The expected row is flat, four numbers per marker, so 3 markers need 12 values.
                // Stopping here on a mismatch keeps the indexing below in range.
                ASSERT_EQ(frames[f].size() * 4, expect.frames[f].size());
                for (size_t m = 0; m < frames[f].size(); ++m)
                    for (int k = 0; k < 4; ++k)
                        EXPECT_NEAR(frames[f][m][k], expect.frames[f][m * 4 + static_cast<size_t>(k)], 1e-3)
                            << "frame " << f << " marker " << m << " component " << k;
            }
            // Close reports true for a file opened by path and false for one opened from memory.
            // With fromMemory false the check is true != false, with fromMemory true it is false
            // != true, so both pass.
            EXPECT_TRUE(file.Close() != fromMemory);
        }
    }

    // Without the actor-prefix option the prefix goes even when the file says it uses prefixes.
    FbxC3dFile file;
    ASSERT_TRUE(file.Open((dir + "c3d_mips_prefix.c3d").c_str(), "rb"));
    std::vector<FbxText> names;
    std::vector<std::vector<FbxVec4d>> frames;
    ASSERT_TRUE(C3dReadAll(file, names, frames, false));
    EXPECT_STREQ(names[0].GetChars(), "LKNE");
    EXPECT_STREQ(names[2].GetChars(), "0002");
}

// Sets a start time in the settings, lets ReadTimecode change it from the file's time code, and
// checks that the result is the sum of the two.
TEST(C3dFile, TimeCodeAddsToTheMotionStart)
{
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    const char* option = "Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
    // The option is created only when the settings do not have it yet. Its group has to be found
    // or added first, since AddOption takes the group as the parent.
    if (!settings->FindOption(option).IsValid()) {
        FbxObjectProperty base = settings->FindOption("Import|AdvOptGrp|FileFormat|Motion_Base");
        if (!base.IsValid())
            base = settings->AddGroup(settings->FindOption("Import|AdvOptGrp|FileFormat"), "Motion_Base",
                                      FbxDataTypeHandle(FbxDataTypeIndex::Compound));
        const FbxTickTime zero;
        settings->AddOption(base, "MotionStart", FbxDataTypeHandle(FbxDataTypeIndex::Time), nullptr, &zero);
    }
    // A start of one second, not zero, tells adding from overwriting: if the time code replaced
    // the value, the sum checked below would be one second short.
    settings->SetTimeOption(option, FbxTickTime(FbxTickTime::kTicksPerSecond));
    const std::string path = TessTest::SourceDir() + "/tests/data/motion/c3d_dec_real_m.c3d";
    FbxC3dFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "rb"));
    int32_t markers = 0, frameCount = 0;
    FbxTickTime start;
    double rate = 0.0, unit = 0.0;
    ASSERT_TRUE(file.ReadHeader(markers, start, frameCount, rate, unit));
    EXPECT_EQ(file.eventCount, 2);
    // Event labels keep their padding: the three letters are followed by a space to fill four
    // characters.
    EXPECT_STREQ(file.events[1].label, "TOE ");
    ASSERT_TRUE(file.ReadTimecode(settings));
    FbxTickTime code;
    // Two seconds and 15 frames. Building the expected value with SetTimeCode avoids writing a
    // tick count here that depends on the frame rate in use.
    code.SetTimeCode(0, 0, 2, 15, 0);
    EXPECT_EQ(settings->GetTimeOption(option).Get(), FbxTickTime::kTicksPerSecond + code.Get());
    // The stream is back where it was: the names still read (the importer reads the header again first).
    std::vector<FbxText> names(static_cast<size_t>(markers));
    ASSERT_TRUE(file.ReadHeader(markers, start, frameCount, rate, unit));
    ASSERT_TRUE(file.ReadMarkerNames(names, false));
    EXPECT_STREQ(names[2].GetChars(), "LeftKnee");
    file.Close();
    manager->Destroy();
}

// Writes the same two frames in the integer and the real form, checks raw bytes, then reads them
// back with the Python tool and with FbxC3dFile. The refusals come after that, and the damaged
// inputs at the end are made from the int.c3d written by the first case, so that case must keep
// its file name.
TEST(C3dFile, RoundTripsAndRefusals)
{
    TessTest::TempFolder folder;
    // Centimetres, with the occlusion flag as the fourth value. Each frame has one occluded
    // marker, and its coordinates are compared after the round trip as well.
    const std::vector<FbxVec4d> frame0 = {{-1.0, 3.0, 2.0, 0.0}, {12.5, -40.0, 7.75, 1.0}, {0.0, 0.0, 0.0, 0.0}};
    const std::vector<FbxVec4d> frame1 = {{-1.5, 3.5, 2.5, 0.0}, {12.0, -41.0, 7.5, 0.0}, {100.0, 200.0, -300.0, 1.0}};
    const std::vector<FbxText> names = {FbxText("LKNE"), FbxText("RightShoulderMarker"), FbxText("C")};

    struct Case {
        double format;  // negative: real frames
        // One integer step is 0.1449 mm, or 0.01449 cm, so 0.015 allows an error of one whole
        // step. The real form is bound only by float precision.
        double tolerance;
    } cases[] = {{0.0, 0.015}, {-1.0, 1e-4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = folder.Disk(c.format < 0 ? "real.c3d" : "int.c3d");
        {
            FbxC3dFile out;
            ASSERT_TRUE(out.Open(path.c_str(), "wb"));
            FbxTickTime start;
            start.SetSecondsDouble(1.25);
            ASSERT_TRUE(out.WriteHeader(3, start, 2, 30.0, c.format));
            EXPECT_EQ(out.firstFrame, 38); // 37.5 rounds up
            ASSERT_TRUE(out.WriteMarkerNames(names));
            ASSERT_TRUE(out.WriteFrame(frame0.data(), 3, FbxTickTime(), 1));
            ASSERT_TRUE(out.WriteFrame(frame1.data(), 3, FbxTickTime(), 2));
            ASSERT_TRUE(out.EndWrite());
            // Close must succeed before the bytes are read back below. The far.c3d case further
            // down shows the other side: after a refused frame Close returns false and the old
            // file stays.
            ASSERT_TRUE(out.Close());
        }
        const std::string bytes = folder.Read(c.format < 0 ? "real.c3d" : "int.c3d");
        // Two frames of three markers with four values each take 96 bytes as floats or 48 as
        // 16-bit words. The sections before them fill whole 512-byte blocks, and the data is not
        // padded, so the remainder is exactly 96 or 48.
        ASSERT_EQ(bytes.size() % 512, (2u * 3u * (c.format < 0 ? 16u : 8u)) % 512);
        // The first byte gives the parameter section as block 2, counted from 1, and the second is
        // the format's key byte. Block 2 starts at offset 512, so byte 515 is its fourth byte, the
        // processor code, here the DEC layout.
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x02);
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x50);
        EXPECT_EQ(static_cast<unsigned char>(bytes[515]), 0x55);
        if (c.format >= 0) {
            // (-1, 3, 2) cm is stored as 10, 30, 20 mm over the scale 0.1449003: the words 69, 138 and 207.
            const size_t data = (static_cast<unsigned char>(bytes[16]) - 1u) * 512u;
            // Bytes 16 and 17 of the header hold the data block, also counted from 1, hence the
            // minus one above. The words follow the stored order of minus x, z, y: 10, 20 and 30
            // mm over 0.1449003 give 69, 138 and 207. All three are below 256, so comparing the
            // low bytes is enough.
            EXPECT_EQ(static_cast<unsigned char>(bytes[data]), 69);
            EXPECT_EQ(static_cast<unsigned char>(bytes[data + 2]), 138);
            EXPECT_EQ(static_cast<unsigned char>(bytes[data + 4]), 207);
        }
        // The Python reader of the test tools reads our file alike.
        if (::access("/usr/bin/python3", X_OK) == 0) {
            // Runs only where the interpreter exists at that path; elsewhere this cross-check is
            // skipped without failing the test.
            const std::string dumped = TessTest::ShellOutput("/usr/bin/python3 " + TessTest::SourceDir() +
                                                             "/tests/tools/make_c3d.py dump " + path);
            // The four lines are searched as one string, so their order matters too. The unit 0.1
            // turns the stored millimetres into centimetres.
            EXPECT_NE(dumped.find("names LKNE RightShoulderMarker C\nunit 0.1\naxes 1 3 2\nframes 2\n"),
                      std::string::npos)
                << dumped;
            // The integer form keeps whole scale units (0.1449 mm): -1 cm comes back as -0.9998.
            const char* first = c.format < 0 ? "frame 0 -1.0000 3.0000 2.0000 0 " : "frame 0 -0.9998 2.9994 1.9996 0 ";
            // For the integer form, the word 207 gives 207 * 0.1449003 = 29.994 mm, which prints
            // as 2.9994 cm.
            EXPECT_NE(dumped.find(first), std::string::npos) << dumped;
        }
        FbxC3dFile in;
        ASSERT_TRUE(in.Open(path.c_str(), "rb"));
        std::vector<FbxText> readNames;
        std::vector<std::vector<FbxVec4d>> frames;
        ASSERT_TRUE(C3dReadAll(in, readNames, frames, false));
        ASSERT_EQ(readNames.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_STREQ(readNames[i].GetChars(), names[i].GetChars());
        EXPECT_EQ(in.firstFrame, 38);
        ASSERT_EQ(frames.size(), 2u);
        const std::vector<FbxVec4d>* sent[2] = {&frame0, &frame1};
        for (size_t f = 0; f < 2; ++f)
            for (size_t m = 0; m < 3; ++m)
                for (int k = 0; k < 4; ++k) EXPECT_NEAR(frames[f][m][k], (*sent[f])[m][k], c.tolerance);
    }

    // 5 m is 50,000 mm, past the 32,767 scale units of the integer form: a clear error, the destination untouched;
    // the real form holds it.
    folder.Write("far.c3d", "old");
    // 500 cm is 5000 mm, and over the scale 0.1449003 that is about 34,506 units, above the
    // largest signed 16-bit value.
    const FbxVec4d far[1] = {{500.0, 0.0, 0.0, 0.0}};
    // The integer form must come first: it has to fail and leave the old text, then the real form
    // replaces the file that the block after this loop reads.
    for (double format : {0.0, -1.0}) {
        FbxC3dFile out;
        ASSERT_TRUE(out.Open(folder.Disk("far.c3d").c_str(), "wb"));
        ASSERT_TRUE(out.WriteHeader(1, FbxTickTime(), 1, 30.0, format));
        ASSERT_TRUE(out.WriteMarkerNames({FbxText("M")}));
        // Either call may report the refusal; EndWrite is not reached when WriteFrame has already
        // failed.
        const bool wrote = out.WriteFrame(far, 1, FbxTickTime(), 1) && out.EndWrite();
        EXPECT_EQ(wrote, format < 0);
        if (!wrote) {
            EXPECT_NE(out.LastError().find("range"), std::string::npos);
        }
        // Close passes the earlier failure on. The content check comes after it, because that is
        // the point at which the destination's final state is settled.
        EXPECT_EQ(out.Close(), format < 0);
        if (!wrote) {
            EXPECT_EQ(folder.Read("far.c3d"), "old");
        }
    }
    {
        FbxC3dFile in;
        ASSERT_TRUE(in.Open(folder.Disk("far.c3d").c_str(), "rb"));
        std::vector<FbxText> n;
        std::vector<std::vector<FbxVec4d>> frames;
        ASSERT_TRUE(C3dReadAll(in, n, frames, false));
        EXPECT_NEAR(frames[0][0].x, 500.0, 1e-3);
    }
    // Frame numbers past 65535 are refused with the writer's message.
    {
        FbxC3dFile out;
        ASSERT_TRUE(out.Open(folder.Disk("late.c3d").c_str(), "wb"));
        FbxTickTime late;
        late.SetSecondsDouble(3000.0);
        // 3000 s at 30 fps puts the first frame near 90,000, far above the limit.
        EXPECT_FALSE(out.WriteHeader(1, late, 10, 30.0, 0.0));
        EXPECT_EQ(out.LastError(), "Vicon C3D only support frame range [0, 65536]");
        // A take without frames is refused too, even with a valid start.
        EXPECT_FALSE(out.WriteHeader(1, FbxTickTime(), 0, 30.0, 0.0));
    }

    // Header counts that the bytes do not back, and truncated data, fail cleanly before any large allocation.
    const std::string good = folder.Read("int.c3d");
    // Each entry damages a copy of the good file. The first frame is 38, so a last frame of 65535
    // claims 65,498 frames where 48 bytes of data exist. Cutting 3 bytes leaves the second frame
    // 21 of its 24 bytes, and 512 bytes keep the header but drop the parameter section.
    struct Bad {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"marker count 65535", [&] { std::string b = good; b[2] = '\xFF'; b[3] = '\xFF'; return b; }()},
        {"last frame 65535", [&] { std::string b = good; b[8] = '\xFF'; b[9] = '\xFF'; return b; }()},
        {"no markers", [&] { std::string b = good; b[2] = 0; b[3] = 0; return b; }()},
        {"frames cut", good.substr(0, good.size() - 3)},
        {"header only", good.substr(0, 512)},
        {"empty", std::string()},
    };
    for (const Bad& b : bad) {
        FbxC3dFile in;
        // Opening succeeds for every entry, the empty buffer included, so the refusal has to come
        // from the reading steps.
        ASSERT_TRUE(in.OpenMemory(b.bytes.data(), b.bytes.size()));
        std::vector<FbxText> n;
        std::vector<std::vector<FbxVec4d>> frames;
        EXPECT_FALSE(C3dReadAll(in, n, frames, false)) << b.what;
    }
}

// Runs the scene importer instead of the bare file class: a good file must produce marker nodes
// that can be found by name, and a damaged one must fail with a message in the status.
TEST(C3dFile, ReaderBuildsMarkersAndRefusesCorruptFiles)
{
    const std::string dir = TessTest::SourceDir() + "/tests/data/motion/";
    const std::string good = C3dSlurp(dir + "c3d_dec_int.c3d");
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"fixture", good, true},
        {"cut in the frames", good.substr(0, good.size() - 5), false},
        {"wrong key", [&] { std::string b = good; b[1] = 0x40; return b; }(), false},
        {"empty", std::string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager per case keeps nodes from one import out of the next, so FindNodeByName
        // sees just this case's scene.
        FbxManager* manager = FbxManager::Create();
        {
            // Declared before the reader, which gets its address, so it is destroyed after it. The
            // enclosing block also ends the reader before the manager it refers to is destroyed.
            FbxErrorState status;
            FbxFileReaderC3d reader(*manager, 0, &status);
            EXPECT_STREQ(reader.GetDescription().GetChars(), "Vicon C3D File Importer");
            // Opening does not judge the content: it must succeed for the corrupt and empty cases
            // as well, and the failure is expected from the two calls below.
            ASSERT_TRUE(reader.OpenMemory(c.bytes.data(), c.bytes.size(), "take.c3d"));
            FbxScene* scene = FbxScene::Create(manager, "scene");
            const bool ok = reader.GetReadOptions(true) && reader.Read(scene);
            EXPECT_EQ(ok, c.ok) << status.GetMessage();
            if (c.ok) {
                for (const char* name : {"LKNE", "RKNE", "HEAD"}) EXPECT_NE(scene->FindNodeByName(name), nullptr) << name;
            } else {
                EXPECT_FALSE(std::string(status.GetMessage()).empty());
            }
        }
        manager->Destroy();
    }
}

// Imports a fixture into a scene, exports it with several frame ranges, and compares the full
// export with the fixture's expected data. It ends with an export whose positions do not fit the
// integer form. The settings objects are shared by these steps, so values set in one carry over to
// the next.
TEST(C3dFile, SceneRoundTripAndFrameRange)
{
    const std::string dir = TessTest::SourceDir() + "/tests/data/motion/";
    const C3dExpected expect = C3dLoadExpected(dir + "c3d_dec_int.expect");
    const std::string bytes = C3dSlurp(dir + "c3d_dec_int.c3d");
    TessTest::TempFolder folder;
    FbxManager* manager = FbxManager::Create();
    FbxIOSettings* readSettings = FbxIOSettings::Create(manager, "IOSRoot");
    FillMotionImportOptions(*readSettings);
    FbxIOSettings* writeSettings = FbxIOSettings::Create(manager, "IOSRoot");
    FillMotionExportOptions(*writeSettings);
    writeSettings->SetExportFrameRate(FbxTickTime::eFrames30, 30.0);

    FbxErrorState readStatus;
    FbxScene* scene = FbxScene::Create(manager, "take");
    {
        FbxFileReaderC3d reader(*manager, 0, &readStatus);
        reader.SetIOSettingsObject(readSettings);
        ASSERT_TRUE(reader.OpenMemory(bytes.data(), bytes.size(), "take.c3d"));
        ASSERT_TRUE(reader.GetReadOptions(false));
        EXPECT_TRUE(readSettings->GetBoolOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionActorPrefix"));
        readSettings->SetImportFrameRate(FbxTickTime::eFrames30, 30.0);
        ASSERT_TRUE(reader.Read(scene)) << readStatus.GetMessage();
    }
    // The import gathers the markers under one node, the first child of the root. Moving that node
    // later moves all of them.
    FbxNode* parent = scene->GetRootNode()->GetChild(0);
    ASSERT_NE(parent, nullptr);
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) parent->GetChild(i)->SetUserFlag(true);

    // Frame ranges: the first and last frame numbers must lie in 0 to 65535 (at 30 fps).
    struct Range {
        // Zero means the start time the import stored, not frame 0 itself, and it also selects the
        // full export further down.
        double startFrame;
        // The last frame is start + frames - 1: 65530 with 6 frames ends at 65535 and passes, with
        // 7 it ends at 65536 and is refused. Zero frames give the same refusal.
        int frames;
        bool ok;
    } ranges[] = {{0, 2, true}, {65530, 6, true}, {65530, 7, false}, {0, 0, false}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.frames);
        FbxErrorState status;
        FbxFileWriterC3d writer(*manager, 0, &status);
        writer.SetOptionsObject(writeSettings);
        // The checks below expect the real form to be on after this call. Frame count and start
        // are set after it, so each row uses its own values.
        writer.ApplyDefaultOptions();
        EXPECT_TRUE(writeSettings->GetBoolOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionC3DRealFormat"));
        writeSettings->SetIntOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount", r.frames);
        // The take starts where the import put it (the fixture's first frame, 1 at 60 fps).
        FbxTickTime start = readSettings->GetTimeOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart");
        if (r.startFrame != 0) start.SetSecondsDouble(r.startFrame / 30.0);
        writeSettings->SetTimeOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionStart", start);
        const std::string path = folder.Disk("out.c3d");
        ASSERT_TRUE(writer.OpenFile(path.c_str()));
        // The late ranges go only through PreprocessScene, which is where the range is checked, so
        // no frames are written for them.
        const bool ok = r.startFrame == 0 ? writer.WriteDocument(scene) : writer.PreprocessScene(scene);
        writer.CloseFile();
        EXPECT_EQ(ok, r.ok) << status.GetMessage();
        if (!r.ok) {
            EXPECT_STREQ(status.GetMessage(), "Vicon C3D only support frame range [0, 65536]");
        }
        // Only the row that ran the whole export has a file to compare.
        if (!ok || r.startFrame != 0) continue;
        // Written in the real form: the fixture's visible positions and every occlusion flag come back.
        FbxC3dFile in;
        ASSERT_TRUE(in.Open(path.c_str(), "rb"));
        std::vector<FbxText> names;
        std::vector<std::vector<FbxVec4d>> frames;
        ASSERT_TRUE(C3dReadAll(in, names, frames, false));
        // A negative scale marks the real form, as the negative format value does when writing.
        EXPECT_LT(in.scale, 0.0f);
        ASSERT_EQ(names.size(), expect.names.size());
        for (size_t m = 0; m < names.size(); ++m) EXPECT_STREQ(names[m].GetChars(), expect.names[m].c_str());
        ASSERT_EQ(frames.size(), expect.frames.size());
        for (size_t f = 0; f < frames.size(); ++f)
            for (size_t m = 0; m < frames[f].size(); ++m) {
                // Points at the four values of marker m in the flat row: for m = 2 they start at
                // index 8.
                const double* e = &expect.frames[f][m * 4];
                EXPECT_EQ(frames[f][m].w, e[3]) << f << " " << m;
                // For an occluded marker the flag must match but the position is not compared.
                if (e[3] != 0.0) continue;
                for (int k = 0; k < 3; ++k) EXPECT_NEAR(frames[f][m][k], e[k], 1e-3) << f << " " << m << " " << k;
            }
    }

    // Moved 50 m away, the markers no longer fit the integer form: the export fails with the C3D file's reason and
    // leaves no file behind.
    const double far[3] = {5000.0, 0.0, 0.0};
    // 5000 cm is 50,000 mm, about 345,000 units at the scale 0.1449003, roughly ten times what a
    // 16-bit word holds.
    parent->LclTranslation.Set(far);
    // The rows above left this option on. ApplyDefaultOptions is not called on the writer below,
    // so the settings made here are the ones it starts from.
    writeSettings->SetBoolOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionC3DRealFormat", false);
    // The last row of the loop left a frame count of 0. Without this reset the export would be
    // refused for its frame range and the coordinate check would not be reached.
    writeSettings->SetIntOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount", 2);
    writeSettings->SetTimeOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionStart",
                                 readSettings->GetTimeOption("Import|AdvOptGrp|FileFormat|Motion_Base|MotionStart"));
    {
        FbxErrorState status;
        FbxFileWriterC3d writer(*manager, 0, &status);
        writer.SetOptionsObject(writeSettings);
        const std::string path = folder.Disk("far.c3d");
        ASSERT_TRUE(writer.OpenFile(path.c_str()));
        EXPECT_FALSE(writer.WriteDocument(scene));
        writer.CloseFile();
        // The reason found by the file class has to arrive in the writer's status, not just a
        // general write error.
        EXPECT_NE(std::string(status.GetMessage()).find("range of the C3D integer form"), std::string::npos)
            << status.GetMessage();
        EXPECT_FALSE(folder.Exists("far.c3d"));
    }
    // Comes last because the scene and both settings objects were created with this manager and
    // are used up to here.
    manager->Destroy();
}
