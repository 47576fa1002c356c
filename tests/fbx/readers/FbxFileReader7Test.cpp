// The FBX 7 reader's frame: opening by name, file object and stream (both binary parsers and ASCII), the header
// fields, statistics and options it reports before a read, the take list, the read's result rules and events, the
// reader choice of the registry's FBX entry and the registry's built-in formats.

#include "sdk/fbx/core/FbxFileAccess.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMemoryFile.h"
#include "sdk/fbx/core/FbxPathTools.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxObjectStatistics.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxFileReader5.h"
#include "sdk/fbx/readers/FbxFileReader6.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderCreate.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneCheck.h"

#include "support/FbxMemoryStream.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

std::string FrameFixture(const char* name) { return TessTest::SourceDir() + "/tests/data/fbx/" + name; }

// Returns the whole file as bytes; the string may hold nulls, so callers use its size and not a C
// string length. A path that cannot be opened gives an empty string, not an error.
std::string FrameReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An ASCII 7.4 file: header with a camera resolution, definitions with counts, the given top-level fields.
std::string FrameAsciiFile(const std::string& body, int version = 7400)
{
    // Only the FBXVersion field follows the version argument; the first line keeps its 7.4.0. So
    // FrameAsciiFile("", 6100) gives a file whose opening comment names 7.4 and whose header says
    // 6100, and the registry test expects major version 6 for it.
    std::string text = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n    FBXHeaderVersion: 1003\n";
    text += "    FBXVersion: " + std::to_string(version) + "\n";
    text += "    CurrentCameraResolution:  {\n        CameraName: \"Producer Perspective\"\n"
            "        CameraResolutionMode: \"Fixed Resolution\"\n        CameraResolutionW: 640\n"
            "        CameraResolutionH: 480\n    }\n}\n";
    // These counts are fixed and do not follow the body. QueryStatistics reports them (two types,
    // Model first with 2), while Model_Count is expected to follow the Model records in the body:
    // the edge case test has one record and expects 1 although the definition says 2.
    text += "Definitions:  {\n    Version: 100\n    Count: 3\n    ObjectType: \"Model\" {\n        Count: 2\n    }\n"
            "    ObjectType: \"Geometry\" {\n        Count: 1\n    }\n}\n";
    text += body;
    return text;
}

const char* const kFrameTakes = "Takes:  {\n    Current: \"%CURRENT%\"\n"
                                "    Take: \"Run\" {\n        Comments: \"fast\"\n"
                                "        LocalTime: 0,46186158000\n        ReferenceTime: 0,92372316000\n    }\n"
                                "    Take: \"Walk\" {\n        LocalTime: 0,1\n    }\n}\n";

std::string FrameTakes(const std::string& current)
{
    std::string text = kFrameTakes;
    // 9 is the length of %CURRENT%, which must stay in the text: find would otherwise return npos
    // and replace would throw. FrameTakes("Missing") yields Current: "Missing", a name neither
    // take has.
    text.replace(text.find("%CURRENT%"), 9, current);
    return text;
}

// Counts the import events and checks the locale the read runs under.
class FrameEventCounter : public FbxObjectEventHandler {
public:
    explicit FrameEventCounter(int type) : mType(type) {}
    int32_t GetHandlerEventType() const override { return mType; }
    void ReceiveEvent(const FbxEventBase&) override
    {
        ++count;
        // A null locale argument asks for the current setting without changing it. The answer is
        // copied into a string because a later setlocale call may overwrite the returned buffer.
        const char* locale = std::setlocale(LC_NUMERIC, nullptr);
        localeSeen = locale ? locale : "";
    }
    int count = 0;
    std::string localeSeen;

private:
    int mType;
};

// Each test gets its own manager, settings and importer. Readers that a test builds itself do not
// outlive its body, so they are gone before TearDown destroys the manager they were built with.
class Reader7Frame : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        importer = FbxImporter::Create(manager, "");
        importer->SetIOSettings(settings);
    }
    void TearDown() override { manager->Destroy(); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder.Disk(name);
        // The stream is a temporary and closes at the end of the statement, so the bytes are
        // written out before the path is returned. Writing a name again replaces the old contents,
        // as the take option test does with t.fbx.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    FbxImporter* importer = nullptr;
    TessTest::TempFolder folder;
};

TEST_F(Reader7Frame, OpensEveryFormAndReportsVersionHeaderAndStatistics)
{
    const std::string ascii = Write("a.fbx", FrameAsciiFile(""));
    // definitions is the exact number of object types expected, or -1 where the fixture's count is
    // not pinned down and only has to be above zero.
    struct Case {
        std::string path;
        int minor;
        bool camera;
        int definitions;
    } cases[] = {
            {FrameFixture("blender_cube_74.fbx"), 4, false, -1},
            {FrameFixture("assimp_quad_75.fbx"), 5, false, -1},
            {FrameFixture("assimp_quad_75_ascii.fbx"), 5, false, -1},
            {ascii, 4, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FbxErrorState status;
        FbxFileReader7 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileWithOptions(c.path.c_str(), 3)) << status.GetMessage();
        EXPECT_TRUE(reader.HasOpenFile());
        int major = 0, minor = 0, revision = 0;
        reader.QueryFileVersion(major, minor, revision);
        EXPECT_EQ(major, 7);
        EXPECT_EQ(minor, c.minor);
        FbxText camera, mode;
        double width = 0, height = 0;
        EXPECT_EQ(reader.QueryCameraResolution(camera, mode, width, height), c.camera);
        if (c.camera) {
            EXPECT_STREQ(camera.GetChars(), "Producer Perspective");
            EXPECT_STREQ(mode.GetChars(), "Fixed Resolution");
            EXPECT_EQ(width, 640.0);
            EXPECT_EQ(height, 480.0);
        }
        FbxObjectStatistics statistics;
        EXPECT_TRUE(reader.QueryStatistics(&statistics));
        EXPECT_GT(statistics.GetCount(), 0);
        if (c.definitions > 0) {
            ASSERT_EQ(statistics.GetCount(), c.definitions);
            FbxText name;
            int count = 0;
            ASSERT_TRUE(statistics.GetItem(0, name, count));
            EXPECT_STREQ(name.GetChars(), "Model");
            EXPECT_EQ(count, 2);
        }
        FbxFileAxisConvention axes;
        FbxFileUnitScale unit;
        EXPECT_TRUE(reader.QueryAxisAndUnit(&axes, &unit));
        EXPECT_FALSE(reader.QueryAxisAndUnit(nullptr, &unit));
        EXPECT_TRUE(reader.CloseFile());
        EXPECT_FALSE(reader.HasOpenFile());
    }
}

TEST_F(Reader7Frame, FailedOpensLeaveNoContainer)
{
    // The length is given because the text has null bytes: a string built from the bare literal
    // would end after the first 20 characters. With 31, the preamble and the four stray letters
    // after it reach the file.
    const std::string garbage = Write("garbage.fbx", std::string("Kaydara FBX Binary  \0\x1a\0\x1c\x1d\0\0zzzz", 31));
    for (const std::string& path : {folder.Disk("missing.fbx"), garbage}) {
        FbxErrorState status;
        FbxFileReader7 reader(*manager, nullptr, 0, &status);
        EXPECT_FALSE(reader.OpenFileName(path.c_str()));
        EXPECT_FALSE(reader.HasOpenFile());
        // Checked before CloseFile, which reports its own failure through the same status.
        EXPECT_NE(status.GetCode(), 0);
        // A failed open leaves nothing to close, so closing fails as well, and reading the options
        // is refused.
        EXPECT_FALSE(reader.CloseFile());
        EXPECT_STREQ(status.GetMessage(), "File not opened");
        EXPECT_FALSE(reader.GetReadOptions(true));
    }
}

TEST_F(Reader7Frame, FileObjectsAndStreamsOpenWithoutTemporaryCopies)
{
    const std::string bytes = FrameReadAll(FrameFixture("blender_cube_74.fbx"));
    // Counts files whose names start with kfbxreader: rfind from position 0 can match only at the
    // start. The error_code overload turns a folder that cannot be opened into an empty loop
    // instead of an exception.
    const auto kfbxFiles = [](const std::string& dir) {
        int n = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
            n += entry.path().filename().string().rfind("kfbxreader", 0) == 0 ? 1 : 0;
        return n;
    };
    // Copies would go to a temporary folder of this test's own: other tests
    // running beside it make and remove copies in the system's.
    const std::string temp = folder.Disk("temp");
    std::filesystem::create_directories(temp);
    ASSERT_TRUE(FbxPathTools::SetTempFolder((folder.Engine("temp") + "\\").c_str()));
    // A destructor does the reset because a failing ASSERT returns from the test at once; the temp
    // folder setting is not tied to this test and would otherwise reach later ones in the same
    // process.
    const struct SystemTempAfter {
        ~SystemTempAfter() { FbxPathTools::SetTempFolder(nullptr); }
    } systemTempAfter;
    const std::string cwd = std::filesystem::current_path().string();
    const int before = kfbxFiles(cwd) + kfbxFiles(temp);
    {
        // Declared before the file object and the reader, so the attached buffer is destroyed
        // after them. It is a copy because Attach is given a writable pointer and bytes is const.
        std::string copy = bytes;
        FbxMemoryFileAccess memory;
        ASSERT_TRUE(memory.Attach(copy.data(), copy.size()));
        FbxErrorState status;
        FbxFileReader7 reader(*manager, nullptr, 0, &status);
        ASSERT_TRUE(reader.OpenFileObject(&memory)) << status.GetMessage();
        int major = 0, minor = 0, revision = 0;
        reader.QueryFileVersion(major, minor, revision);
        EXPECT_EQ(minor, 4);
        // Checked while the reader is still open, when a temporary copy would be there to find;
        // the check after the block catches one left behind.
        EXPECT_EQ(kfbxFiles(cwd) + kfbxFiles(temp), before);
        TessTest::FbxMemoryStream stream(bytes);
        FbxFileReader7 streamReader(*manager, nullptr, 0, &status);
        EXPECT_TRUE(streamReader.AcceptsStreams());
        ASSERT_TRUE(streamReader.OpenStream(&stream, nullptr));
        streamReader.QueryFileVersion(major, minor, revision);
        EXPECT_EQ(major, 7);
    }
    EXPECT_EQ(kfbxFiles(cwd) + kfbxFiles(temp), before);
}

TEST_F(Reader7Frame, ReadOptionsFillTakesAndCounts)
{
    // The second name ends in ~fbxexport~, which marks the file as a template; the record still
    // counts as a model, so Model_Count is 2.
    const std::string models =
            "Model: \"Model::a\", \"Null\" {\n}\nModel: \"Model::scene:~fbxexport~\", \"Null\" {\n}\n"
            "Device: \"Device::d\" {\n}\n";
    // A current take that is in the list is kept, as with Walk. One that is not falls back to the
    // first take, so Missing gives Run. Without takes the name is empty.
    struct Case {
        std::string current;
        bool withTakes;
        const char* expected;
    } cases[] = {{"Walk", true, "Walk"}, {"Missing", true, "Run"}, {"", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        const std::string path = Write("t.fbx", FrameAsciiFile(models + (c.withTakes ? FrameTakes(c.current) : "")));
        FbxErrorState status;
        FbxFileReader7 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(path.c_str()));
        // With false the call is refused although the file is open; with true it fills the
        // settings and the take list.
        EXPECT_FALSE(reader.GetReadOptions(false));
        ASSERT_TRUE(reader.GetReadOptions(true));
        EXPECT_EQ(reader.Private().container->CurrentProjectIndex(), -1);
        EXPECT_STREQ(settings->GetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name").GetChars(),
                     c.expected);
        EXPECT_EQ(settings->GetIntOption("Import|AdvOptGrp|FileFormat|Fbx|Model_Count"), 2);
        EXPECT_EQ(settings->GetIntOption("Import|AdvOptGrp|FileFormat|Fbx|Device_Count"), 1);
        EXPECT_TRUE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Template"));
        FbxDynArray<FbxTakeRecord*>* takes = reader.HeaderTakeList();
        ASSERT_NE(takes, nullptr);
        ASSERT_EQ(takes->GetCount(), c.withTakes ? 2 : 0);
        if (c.withTakes) {
            // Takes keep the file's order whatever the current take is, so Run is at 0 and Walk at
            // 1. The stop times are the second numbers of LocalTime and ReferenceTime and do not
            // fit in 32 bits.
            const FbxTakeRecord& run = *(*takes)[0];
            EXPECT_STREQ(run.name.GetChars(), "Run");
            EXPECT_STREQ(run.importName.GetChars(), "Run");
            EXPECT_STREQ(run.description.GetChars(), "fast");
            EXPECT_EQ(run.localTimeSpan.GetStop().Get(), 46186158000);
            EXPECT_EQ(run.referenceTimeSpan.GetStop().Get(), 92372316000);
            EXPECT_STREQ((*takes)[1]->name.GetChars(), "Walk");
        }
        // The settings outlive the loop pass. Left at true, the option would let the next case
        // pass its template check without the reader having set it.
        settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Template", false);
    }
}

TEST_F(Reader7Frame, HeaderEdgeCasesReportNothing)
{
    // A camera resolution without width is not reported; a model name with text after "~fbxexport~" is no
    // template; a file without takes leaves the current take empty.
    std::string text = FrameAsciiFile("Model: \"Model::scene:~fbxexport~2\", \"Null\" {\n}\n");
    text.replace(text.find("CameraResolutionW: 640"), 22, "CameraResolutionW: 0");
    const std::string path = Write("edge.fbx", text);
    FbxErrorState status;
    FbxFileReader7 reader(*manager, importer, 0, &status);
    ASSERT_TRUE(reader.OpenFileName(path.c_str()));
    FbxText camera, mode;
    double width = 0, height = 0;
    EXPECT_FALSE(reader.QueryCameraResolution(camera, mode, width, height));
    ASSERT_TRUE(reader.GetReadOptions(true));
    // The fallback is the opposite of the expected value, so a false here was stored by the reader
    // and not supplied by the lookup. The take name below does the same with "x".
    EXPECT_FALSE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Template", true));
    EXPECT_EQ(settings->GetIntOption("Import|AdvOptGrp|FileFormat|Fbx|Model_Count"), 1);
    EXPECT_STREQ(settings->GetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", "x").GetChars(), "");
    EXPECT_EQ(reader.HeaderTakeList()->GetCount(), 0);
}

TEST_F(Reader7Frame, ReadResultRulesAndEvents)
{
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FrameEventCounter pre(FbxEventPreImport::StaticTypeId());
    FrameEventCounter post(FbxEventPostImport::StaticTypeId());
    manager->AddEventHandler(&pre);
    manager->AddEventHandler(&post);
    {
        FbxErrorState status;
        FbxFileReader7 reader(*manager, importer, 0, &status);
        // A null document fails before any event is sent: the pre-import count is still 1 after
        // the next read, which sends the first one.
        EXPECT_FALSE(reader.Read(static_cast<FbxObject*>(nullptr)));
        EXPECT_EQ(status.GetCode(), 1);
        EXPECT_STREQ(status.GetMessage(), "Invalid document handle");
        // Without an open file: the pre-import event only.
        EXPECT_FALSE(reader.Read(scene));
        EXPECT_STREQ(status.GetMessage(), "File not opened");
        EXPECT_EQ(pre.count, 1);
        EXPECT_EQ(post.count, 0);
    }
    // A successful read runs under the caller's numeric locale and sends both events.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A name other than the startup locale "C", so a read that switched to "C" and did not switch
    // back in time would show up in localeSeen or in the check after the read.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C.utf8"), nullptr);
    const std::string path = Write("r.fbx", FrameAsciiFile(FrameTakes("Walk")));
    {
        FbxErrorState status;
        FbxFileReader7 reader(*manager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(path.c_str()));
        ASSERT_TRUE(reader.GetReadOptions(true));
        EXPECT_TRUE(reader.Read(scene)) << status.GetMessage();
        // Totals over both blocks, as the handlers never reset: the failed read sent one
        // pre-import event, this one adds a second and the first post-import event.
        EXPECT_EQ(pre.count, 2);
        EXPECT_EQ(post.count, 1);
        EXPECT_EQ(post.localeSeen, "C.utf8");
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.utf8");
        // A code 7 left by a section fails a strict read; a relaxed one keeps its result.
        FbxFieldFile* file = reader.Private().container;
        for (bool relaxed : {false, true}) {
            settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", relaxed);
            // The error is set again in each pass, so neither depends on what the read before did
            // to the status. Strict, the leftover error turns the result into false; relaxed, the
            // result stays true.
            status.SetError(FbxErrorState::InvalidFile, "File is corrupted %s", "r.fbx");
            EXPECT_EQ(reader.Read(scene, file), relaxed);
        }
        settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", false);
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    manager->RemoveEventHandler(&pre);
    manager->RemoveEventHandler(&post);
}

TEST_F(Reader7Frame, CyclicParentConnectionsAreRefusedAndStrictReadsFail)
{
    // "b" is a child of "a" and "a" a child of "b".
    const std::string body = "Objects:  {\n    Model: 1, \"Model::a\", \"Null\" {\n    }\n"
                             "    Model: 2, \"Model::b\", \"Null\" {\n    }\n}\n"
                             "Connections:  {\n    C: \"OO\",1,0\n    C: \"OO\",2,1\n    C: \"OO\",1,2\n}\n";
    // Connections name the child first, then the parent: 1 goes under the root 0, then 2 under 1,
    // and the third, 1 under 2, would close the loop.
    const std::string path = Write("cycle.fbx", FrameAsciiFile(body));
    for (bool relaxed : {false, true}) {
        SCOPED_TRACE(relaxed);
        FbxScene* scene = FbxScene::Create(manager, "scene");
        FbxErrorState status;
        FbxFileReader7 reader(*manager, importer, 0, &status);
        settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck", relaxed);
        ASSERT_TRUE(reader.OpenFileName(path.c_str()));
        // Both modes refuse the closing connection and end with the same tree of root, a and b;
        // they differ in whether the refusal makes the read fail, with code 8, or not.
        EXPECT_EQ(reader.Read(scene), relaxed);
        EXPECT_EQ(status.GetCode(), relaxed ? 0 : 8);
        FbxSceneCheck check(scene);
        EXPECT_FALSE(check.HasCycles());
        FbxNode* root = scene->GetRootNode();
        ASSERT_EQ(root->GetChildCount(), 1);
        ASSERT_EQ(root->GetChild(0)->GetChildCount(), 1);
        EXPECT_EQ(root->GetChild(0)->GetChild(0)->GetChildCount(), 0);
    }
}

TEST_F(Reader7Frame, RegistryChoosesTheReaderByMajorVersion)
{
    FbxFormatRegistry& registry = *manager->GetFormatRegistry();
    // The built-in formats, in order, with their descriptions.
    const char* const readers[][2] = {
            {"fbx", "FBX (*.fbx)"},
            {"dxf", "AutoCAD DXF (*.dxf)"},
            {"obj", "Alias OBJ (*.obj)"},
            {"3ds", "3D Studio 3DS (*.3ds)"},
            {"dae", "Collada DAE (*.dae)"},
            {"abc", "Alembic ABC (*.abc)"},
            {"bvh", "Biovision BVH (*.bvh)"},
            {"htr", "Motion Analysis HTR (*.htr)"},
            {"trc", "Motion Analysis TRC (*.trc)"},
            {"asf", "Acclaim ASF (*.asf)"},
            {"amc", "Acclaim AMC (*.amc)"},
            {"c3d", "Vicon C3D (*.c3d)"},
            {"aoa", "Adaptive Optics AOA (*.aoa)"},
            {"mcd", "Superfluo MCD (*.mcd)"},
            {"zip", "(*.zip)"},
    };
    // A row's position in the table is its registry index, so a format added in the middle shifts
    // those after it. The count is an ASSERT to keep the loop inside the registry.
    ASSERT_EQ(registry.ReaderCount(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_STREQ(registry.ReaderExtension(i), readers[i][0]);
        EXPECT_STREQ(registry.ReaderDescription(i), readers[i][1]);
        EXPECT_TRUE(registry.ReaderIsBuiltIn(i));
    }
    EXPECT_EQ(registry.NativeReader(), 0);
    EXPECT_STREQ(registry.WriterDescription(registry.NativeWriter()), "FBX binary (*.fbx)");
    // The FBX options join the importer's settings with the reader, values already set kept.
    EXPECT_FALSE(settings->FindOption("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck").IsValid());
    // Filled twice on purpose: the first call adds the options with their defaults, and the second
    // must leave alone the false set for Shape in between. Animation shows a default that nobody
    // changed.
    FillFbxReaderSettings(*settings);
    ASSERT_TRUE(settings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Shape", false));
    FillFbxReaderSettings(*settings);
    EXPECT_FALSE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Shape", true));
    EXPECT_TRUE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Animation", false));
    EXPECT_TRUE(settings->FindOption("Import|AdvOptGrp|FileFormat|Fbx|RelaxedFbxCheck").IsValid());

    // By name, file object and stream; each import reads into a scene.
    const std::string bytes = FrameReadAll(FrameFixture("assimp_quad_75.fbx"));
    for (const char* fixture : {"blender_cube_74.fbx", "assimp_quad_75.fbx", "assimp_quad_75_ascii.fbx"}) {
        SCOPED_TRACE(fixture);
        ASSERT_TRUE(importer->OpenFile(FrameFixture(fixture).c_str())) << importer->GetStatus().GetMessage();
        // The cast tells which reader the registry made. The same importer is opened again in each
        // pass without being closed in between, so an open has to replace the reader of the file
        // before.
        EXPECT_NE(dynamic_cast<FbxFileReader7*>(importer->Reader()), nullptr);
        FbxScene* scene = FbxScene::Create(manager, fixture);
        EXPECT_TRUE(importer->ImportInto(scene)) << importer->GetStatus().GetMessage();
    }
    auto* file = new FbxMemoryFileAccess();
    std::string copy = bytes;
    ASSERT_TRUE(file->Attach(copy.data(), copy.size()));
    ASSERT_TRUE(importer->OpenFileObject(file)) << importer->GetStatus().GetMessage();
    EXPECT_NE(dynamic_cast<FbxFileReader7*>(importer->Reader()), nullptr);
    TessTest::FbxMemoryStream stream(FrameReadAll(FrameFixture("assimp_quad_75_ascii.fbx")));
    ASSERT_TRUE(importer->OpenStream(&stream, nullptr, 0)) << importer->GetStatus().GetMessage();
    EXPECT_NE(dynamic_cast<FbxFileReader7*>(importer->Reader()), nullptr);
    // The importer lives until TearDown, longer than the local stream and buffer, so its reader is
    // closed while they still exist.
    importer->CloseReader();

    // The major version picks the reader, from the binary preamble alone or from an ASCII file's header; a
    // file without a version counts as 1.0; major versions above 7 get none.
    std::string binary6("Kaydara FBX Binary  \0\x1a\0\xd4\x17\0\0", 27);
    // Each file is written while the table is built. The order matters: the last check of the test
    // takes the version 8 file by its index, 5.
    const struct {
        std::string path;
        int major;
    } versions[] = {{Write("six.fbx", binary6), 6},
                    {Write("six-ascii.fbx", FrameAsciiFile("", 6100)), 6},
                    {Write("five.fbx", FrameAsciiFile("", 5800)), 5},
                    {Write("none.fbx", "Objects:  {\n}\n"), 1},
                    {Write("seven.fbx", FrameAsciiFile("", 7300)), 7},
                    {Write("eight.fbx", FrameAsciiFile("", 8000)), 8}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.path);
        // The result is ignored because the version 8 file fails to open, and the probe must still
        // find its version afterwards.
        importer->OpenFile(v.path.c_str());
        EXPECT_EQ(ProbeFbxMajorVersion(*manager, *importer), v.major);
        FbxFileReader* reader = CreateFbxReader(manager, importer, 0, 0);
        // Casting a null reader gives null, so for version 8 the three type checks come out false
        // and the null check true. Versions 1 and 5 both go to FbxFileReader5.
        EXPECT_EQ(dynamic_cast<FbxFileReader5*>(reader) != nullptr, v.major < 6);
        EXPECT_EQ(dynamic_cast<FbxFileReader6*>(reader) != nullptr, v.major == 6);
        EXPECT_EQ(dynamic_cast<FbxFileReader7*>(reader) != nullptr, v.major == 7);
        EXPECT_EQ(reader == nullptr, v.major > 7);
        delete reader;
    }
    EXPECT_FALSE(importer->OpenFile(versions[5].path.c_str()));
    EXPECT_STREQ(importer->GetStatus().GetMessage(), "Unexpected file type");
}

} // namespace
