// The optical-marker writers (TRC, AOA and MCD): round trips through the readers, the written text of occluded
// markers and units, the export options, an export that leaves the caller's scene as it was, write failures
// reported, and a writer that stays silent when it is destroyed.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxAoaFile.h"
#include "sdk/fbx/motion/FbxFileReaderOptical.h"
#include "sdk/fbx/motion/FbxFileWriterOptical.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/motion/FbxTrcFile.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace OpticalWriterCases {

using namespace Tessarine::fbx;

// Runs scenes through the marker writers and checks the written text or the scene read back from
// it. Scenes come from marker text through the readers or are built node by node, and the user
// flag on a node decides whether it is exported. A typical export applies the default options,
// overrides frame count and start, opens the file, writes the scene and closes the file before
// anything reads it. Reading and writing have separate options objects, while all writers made by
// the fixture report into one shared status.
constexpr const char* kExportCount = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionFrameCount";
constexpr const char* kExportStart = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionStart";
constexpr const char* kExportGaps = "Export|AdvOptGrp|FileFormat|Motion_Base|MotionGapsAsValidData";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A newline at the end adds no further line, so the list's size is the number of lines written.
// Blank lines count, and a carriage return would stay at the end of its line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

class OpticalWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        readSettings = FbxIOSettings::Create(manager, "IOSRoot");
        FillMotionImportOptions(*readSettings);
        writeSettings = FbxIOSettings::Create(manager, "IOSRoot");
        FillMotionExportOptions(*writeSettings);
        // Fixes the frame step for the tests: frame n lies at start + (n - 1) / 30 seconds.
        writeSettings->SetExportFrameRate(0, 30.0);
    }
    void TearDown() override { manager->Destroy(); }

    // A scene read from the text, with the user flag set on every marker node (the writers export those).
    FbxScene* Import(const std::string& text, const char* extension, const char* name = "take")
    {
        // Any extension other than "trc" is read as AOA, so MCD output is read back under the name
        // "aoa".
        FbxScene* scene = FbxScene::Create(manager, name);
        // Kept apart from the fixture's status, so that an import cannot disturb what a test later
        // checks about a writer.
        FbxErrorState readStatus;
        std::unique_ptr<FbxFileReaderOptical> reader;
        if (std::string(extension) == "trc") reader = std::make_unique<FbxFileReaderTrc>(*manager, 0, &readStatus);
        else reader = std::make_unique<FbxFileReaderMcdAoa>(*manager, 0, &readStatus, false);
        reader->SetIOSettingsObject(readSettings);
        // Non-fatal checks, because the fatal ones need a function that returns void; a failed
        // step is recorded and the import goes on.
        EXPECT_TRUE(reader->OpenMemory(text.data(), text.size(), (std::string(name) + "." + extension).c_str()));
        EXPECT_TRUE(reader->GetReadOptions(false));
        // Set after GetReadOptions so that the import runs at 30 frames per second, the same rate
        // as the exports.
        readSettings->SetImportFrameRate(0, 30.0);
        EXPECT_TRUE(reader->Read(scene)) << readStatus.GetMessage();
        FbxNode* parent = scene->GetRootNode()->GetChild(0);
        for (int32_t i = 0; parent != nullptr && i < parent->GetChildCount(); ++i) parent->GetChild(i)->SetUserFlag(true);
        return scene;
    }
    // Any extension other than "trc" gets the shared MCD/AOA writer. Writers share the options
    // object, so values set for one are still there for the next unless they are set again.
    std::unique_ptr<FbxFileWriterOptical> MakeWriter(const char* extension)
    {
        std::unique_ptr<FbxFileWriterOptical> writer;
        if (std::string(extension) == "trc") writer = std::make_unique<FbxFileWriterTrc>(*manager, 0, &status);
        else writer = std::make_unique<FbxFileWriterMcdAoa>(*manager, 0, &status, std::string(extension) == "mcd");
        writer->SetOptionsObject(writeSettings);
        return writer;
    }
    bool Export(FbxScene* scene, const char* extension, const std::string& path, int frames, double startSeconds)
    {
        auto writer = MakeWriter(extension);
        // Comes before the count and the start, so that the defaults cannot replace the values
        // this export asks for.
        writer->ApplyDefaultOptions();
        writeSettings->SetIntOption(kExportCount, frames);
        FbxTickTime start;
        start.SetSecondsDouble(startSeconds);
        writeSettings->SetTimeOption(kExportStart, start);
        if (!writer->OpenFile(path.c_str())) return false;
        // The result is kept so that the file is closed after a failed write too, and so that
        // callers can read the finished file.
        const bool ok = writer->WriteDocument(scene);
        writer->CloseFile();
        return ok;
    }
    // Null for the channel selects the occlusion curve, which requires an FbxMarker attribute on
    // the node; otherwise the channel names a translation axis. The first layer of the first stack
    // is used.
    static FbxAnimCurve* Curve(FbxNode* node, const char* channel)
    {
        auto* scene = static_cast<FbxScene*>(node->GetScene());
        FbxAnimLayer* layer = static_cast<FbxAnimStack*>(scene->GetAnimStack(0))->GetLayer(0);
        FbxObject* curve = channel != nullptr
                                   ? node->LclTranslation.GetCurve(layer, node->LclTranslation.GetNameChars(), channel,
                                                                   false)
                                   : static_cast<FbxMarker*>(node->GetNodeAttribute())
                                             ->GetOcclusionProperty()
                                             .GetCurve(layer, "Occlusion", nullptr, false);
        return static_cast<FbxAnimCurve*>(curve);
    }

    FbxManager* manager = nullptr;
    FbxIOSettings* readSettings = nullptr;
    FbxIOSettings* writeSettings = nullptr;
    FbxErrorState status;
    // Holds the written files of a test; a name used again within one test replaces the earlier
    // file.
    TessTest::TempFolder folder;
};

// TRC and AOA written from an imported scene and read back: the same names (TRC; AOA numbers its markers), the same
// keys per frame and marker, occlusion included (TRC writes occluded markers as empty fields).
TEST_F(OpticalWriter, RoundTripsKeepNamesPositionsAndOcclusion)
{
    const std::string source = ReadAll(TessTest::TestDataDir() + "/motion/walk4.trc");
    for (const char* extension : {"trc", "aoa", "mcd"}) {
        SCOPED_TRACE(extension);
        FbxScene* original = Import(source, "trc", "walk4");
        const std::string path = folder.Disk(std::string("out.") + extension);
        // The start has to be 1.0 because walk4 begins there; four frames then cover its keys
        // exactly.
        ASSERT_TRUE(Export(original, extension, path, 4, 1.0)) << status.GetMessage();
        // A new scene, so the copy's curves come from the written text alone.
        FbxScene* copy = Import(ReadAll(path), std::string(extension) == "trc" ? "trc" : "aoa", "out");
        FbxNode* a = original->GetRootNode()->GetChild(0);
        FbxNode* b = copy->GetRootNode()->GetChild(0);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->GetChildCount(), a->GetChildCount());
        const bool trc = std::string(extension) == "trc";
        for (int32_t m = 0; m < a->GetChildCount(); ++m) {
            FbxNode* na = a->GetChild(m);
            FbxNode* nb = b->GetChild(m);
            if (trc) {
                EXPECT_STREQ(nb->GetName(), na->GetName());
            } else {
                // AOA text has no names, so the reader numbers the markers from 1.
                EXPECT_EQ(std::string(nb->GetName()), "Marker" + std::to_string(m + 1));
            }
            for (const char* channel : {"X", "Y", "Z"}) {
                FbxAnimCurve* ca = Curve(na, channel);
                FbxAnimCurve* cb = Curve(nb, channel);
                // Keys are compared by index, not by time: the AOA header has no start time, so
                // the copy does not begin at 1.0 second like the original.
                ASSERT_EQ(cb->KeyGetCount(), 4);
                for (int32_t f = 0; f < 4; ++f)
                    EXPECT_NEAR(cb->KeyGetValue(f), ca->KeyGetValue(f), 1e-3) << m << channel << f;
            }
            // AOA has no occlusion but exact zeros; the extra marker's zero keys read back occluded there too.
            if (trc) {
                // Exact comparison is possible because the occlusion keys hold flags that do not
                // pass through decimal text.
                for (int32_t f = 0; f < 4; ++f)
                    EXPECT_EQ(Curve(nb, nullptr)->KeyGetValue(f), Curve(na, nullptr)->KeyGetValue(f)) << m << f;
            }
        }
        if (trc) {
            // The start frame comes back from OrigDataStartFrame; 1.5 cm is written as 15 mm.
            EXPECT_NE(ReadAll(path).find("30.00\t30.00\t4\t4\tmm\t30.00\t31\t4\t"), std::string::npos);
        } else {
            const std::vector<std::string> lines = Lines(ReadAll(path));
            // One header line, then one line per marker for each frame: 1 + 4 x 4 = 17.
            ASSERT_EQ(lines.size(), 1u + 4u * 4u);
            EXPECT_EQ(lines[0], "frames = 4 markers = 4 Hz = 30");
            // The first marker in the first frame. Coordinates are not scaled as they are for TRC,
            // where the same values would be written in millimetres.
            EXPECT_EQ(lines[1], "10 20 30");
        }
    }
}

// What the options and the occlusion curves put into a TRC file.
TEST_F(OpticalWriter, TrcTextOfOcclusionUnitsAndFrameCounts)
{
    // Both frames have the same positions, so a difference between the two written lines comes
    // from the occlusion alone.
    const std::string aoa = "frames = 2 markers = 2 Hz = 30\n1.5 2 3\n4 5 6\n1.5 2 3\n4 5 6\n";
    struct Case {
        const char* what;
        bool gapsAsValid;
        int frames;
        bool flags;
        // Expected text from the seventh line of the file on; the lines before it are the header.
        std::vector<std::string> frameLines;
    };
    // A key of 0.6 already counts as occluded and empties the three fields, unless gaps are
    // exported as valid data. With no marker flagged the frame lines are still written, with just
    // number and time. The second frame's 0.033 is 1/30 rounded.
    const Case cases[] = {
            {"occlusion key 0.6 on frame 2", false, 2, true,
             {"1\t0.000\t15.00000\t20.00000\t30.00000\t40.00000\t50.00000\t60.00000 ",
              "2\t0.033\t15.00000\t20.00000\t30.00000\t\t\t "}},
            {"gaps as valid data", true, 2, true,
             {"1\t0.000\t15.00000\t20.00000\t30.00000\t40.00000\t50.00000\t60.00000 ",
              "2\t0.033\t15.00000\t20.00000\t30.00000\t40.00000\t50.00000\t60.00000 "}},
            {"no frames", false, 0, true, {}},
            {"no marker flagged", false, 2, false, {"1\t0.000 ", "2\t0.033 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FbxScene* scene = Import(aoa, "aoa");
        FbxNode* parent = scene->GetRootNode()->GetChild(0);
        FbxAnimCurve* occlusion = Curve(parent->GetChild(1), nullptr);
        // Index 1 is the second frame, and child 1 is Marker2, so just the last three fields of
        // the second line are affected.
        occlusion->KeySet(1, occlusion->KeyGetTime(1), 0.6f, kFbxKeyInterpolationConstant);
        // Import flagged the markers for export; this takes the flags back.
        if (!c.flags)
            for (int32_t i = 0; i < parent->GetChildCount(); ++i) parent->GetChild(i)->SetUserFlag(false);
        auto writer = MakeWriter("trc");
        writer->ApplyDefaultOptions();
        writeSettings->SetBoolOption(kExportGaps, c.gapsAsValid);
        writeSettings->SetIntOption(kExportCount, c.frames);
        writeSettings->SetTimeOption(kExportStart, FbxTickTime(0));
        const std::string path = folder.Disk("text.trc");
        ASSERT_TRUE(writer->OpenFile(path.c_str()));
        ASSERT_TRUE(writer->WriteDocument(scene)) << status.GetMessage();
        // Has to succeed before the file is read, so that buffered text has reached the disk.
        ASSERT_TRUE(writer->CloseFile());
        const std::vector<std::string> lines = Lines(ReadAll(path));
        const size_t markers = c.flags ? 2 : 0;
        // Checked fatally because the lines are indexed below. The six fixed lines are there even
        // when no frames follow.
        ASSERT_EQ(lines.size(), 6u + c.frameLines.size());
        // The start frame is 1 for a start time of 0, as frames count from 1; the round trip's 1.0
        // second at 30 frames per second gives 31 in the same field.
        EXPECT_EQ(lines[2], "30.00\t30.00\t" + std::to_string(c.frames) + "\t" + std::to_string(markers) +
                                    "\tmm\t30.00\t1\t" + std::to_string(c.frames) + "\t");
        EXPECT_EQ(lines[3], c.flags ? "Frame#\tTime\tMarker1\t\t\tMarker2\t\t\t" : "Frame#\tTime\t");
        for (size_t i = 0; i < c.frameLines.size(); ++i) EXPECT_EQ(lines[6 + i], c.frameLines[i]);
        scene->Destroy(true);
    }
}

// The search starts at the first flagged node down the root's chain of only children; flagged nodes below it are
// written at their global positions under their names after the last colon, optical reference holders left out.
TEST_F(OpticalWriter, MarkerNodesNamesAndGlobalPositions)
{
    FbxScene* scene = FbxScene::Create(manager, "rig");
    // Every node gets Y = 1 and Z = 2, so the global Y and Z show how many levels were added up: a
    // node two levels down sits at Y = 2 cm, written as 20 mm.
    auto makeNode = [&](FbxNode* parent, const char* name, double x, bool flag) {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        const double t[3] = {x, 1.0, 2.0};
        node->LclTranslation.Set(t);
        node->SetUserFlag(flag);
        parent->AddChild(node);
        return node;
    };
    // Not flagged, so it is passed on the way down and not written, yet its 100 cm still counts in
    // the global positions below it.
    FbxNode* holder = makeNode(scene->GetRootNode(), "Holder", 100.0, false);
    FbxNode* actor = makeNode(holder, "Actor", 10.0, true);
    makeNode(actor, "Actor:Left:Knee", 1.0, true);
    // Not flagged, so it is missing from the output although its parent and siblings are exported.
    makeNode(actor, "Hip", 2.0, false);
    FbxNode* reference = makeNode(actor, "TRC:optical", 3.0, true);
    // This attribute keeps the node out of the file in spite of its flag; its children are still
    // searched.
    reference->SetNodeAttribute(FbxOpticalReference::CreateIn(scene, ""));
    // Its global X is 100 + 10 + 3 + 4 = 117 cm, which includes the skipped holder and is written
    // as 1170 mm. Its Y is 4 cm, one for each of the four levels.
    makeNode(reference, "TRC:Toe", 4.0, true);

    auto writer = MakeWriter("trc");
    writer->ApplyDefaultOptions();
    // Without global positions the writer would have no reason to add up the parents' offsets,
    // which the expected numbers depend on.
    writeSettings->SetBoolOption("Export|AdvOptGrp|FileFormat|Motion_Base|MotionFromGlobalPosition", true);
    writeSettings->SetIntOption(kExportCount, 1);
    writeSettings->SetTimeOption(kExportStart, FbxTickTime(0));
    const std::string path = folder.Disk("rig.trc");
    ASSERT_TRUE(writer->OpenFile(path.c_str()));
    ASSERT_TRUE(writer->WriteDocument(scene)) << status.GetMessage();
    ASSERT_TRUE(writer->CloseFile());
    const std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "Frame#\tTime\tActor\t\t\tKnee\t\t\tToe\t\t\t");
    // Millimetres of the global positions: Holder + Actor, + Knee, + optical holder + Toe.
    EXPECT_EQ(lines[6], "1\t0.000\t1100.00000\t20.00000\t40.00000\t1110.00000\t30.00000\t60.00000"
                        "\t1170.00000\t40.00000\t80.00000 ");
}

// Pivots are baked into a copy: the caller's nodes keep their pivots and curves.
TEST_F(OpticalWriter, ExportLeavesTheCallersSceneAlone)
{
    FbxScene* scene = Import("frames = 2 markers = 1 Hz = 30\n1 2 3\n4 5 6\n", "aoa");
    FbxNode* marker = scene->GetRootNode()->GetChild(0)->GetChild(0);
    const double pivot[3] = {1.0, 2.0, 3.0};
    marker->RotationPivot.Set(pivot);
    const double rotation[3] = {0.0, 90.0, 0.0};
    // A rotation pivot moves nothing while the rotation is zero. The 90 degrees give the baking
    // real work, so that a change made to the caller's node would be noticed.
    marker->LclRotation.Set(rotation);
    // Both counts are taken before the export, to be compared with the state after it.
    const int32_t keys = Curve(marker, "X")->KeyGetCount();
    const int32_t stacks = scene->GetAnimStackCount();
    ASSERT_TRUE(Export(scene, "aoa", folder.Disk("copy.aoa"), 2, 0.0)) << status.GetMessage();
    double after[3] = {0, 0, 0};
    marker->RotationPivot.Get(after);
    EXPECT_DOUBLE_EQ(after[0], 1.0);
    EXPECT_DOUBLE_EQ(after[1], 2.0);
    EXPECT_DOUBLE_EQ(after[2], 3.0);
    EXPECT_EQ(Curve(marker, "X")->KeyGetCount(), keys);
    // An additional stack or child node here would mean that the export's working data had ended
    // up in the caller's scene.
    EXPECT_EQ(scene->GetAnimStackCount(), stacks);
    EXPECT_EQ(scene->GetRootNode()->GetChild(0)->GetChildCount(), 1);
}

// Opening failures are reported with the path, and a writer destroyed after a good close (or while open) leaves
// the shared status as it was.
TEST_F(OpticalWriter, FailuresReportedAndDestructionSilent)
{
    {
        auto writer = MakeWriter("trc");
        // The parent folders do not exist, and the writer is expected to fail instead of creating
        // them.
        const std::string path = folder.Disk("missing/folder/out.trc");
        EXPECT_FALSE(writer->OpenFile(path.c_str()));
        EXPECT_EQ(std::string(status.GetMessage()), "Cannot open file \"" + path + "\" for writing");
        // The null document is reported even though no file is open, so the document is checked
        // before the file.
        EXPECT_FALSE(writer->WriteDocument(nullptr));
        EXPECT_STREQ(status.GetMessage(), "Invalid document handle");
        // Closing without an open file is a failure with its own message, which replaces the one
        // before it in the shared status.
        EXPECT_FALSE(writer->CloseFile());
        EXPECT_STREQ(status.GetMessage(), "File not opened");
    }
    FbxScene* scene = Import("frames = 1 markers = 1 Hz = 30\n1 2 3\n", "aoa");
    for (bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed, then destroyed" : "destroyed while open");
        {
            auto writer = MakeWriter("aoa");
            ASSERT_TRUE(writer->OpenFile(folder.Disk("silent.aoa").c_str()));
            ASSERT_TRUE(writer->WriteDocument(scene));
            if (closeFirst) {
                ASSERT_TRUE(writer->CloseFile());
            }
            // Cleared while the writer is still alive. The closing brace then destroys it, so
            // anything found in the status afterwards was put there by the destructor.
            status.Clear();
        }
        EXPECT_EQ(status.GetCode(), 0);
        EXPECT_STREQ(status.GetMessage(), "");
    }
}

// The importer and exporter find the marker formats by extension: an AOA file in, a TRC file out and back in, and
// the exporter's status left clear once its writer is gone.
TEST_F(OpticalWriter, ImporterAndExporterFindTheMarkerFormats)
{
    auto import = [&](const std::string& path, FbxScene* scene) {
        FbxImporter* importer = FbxImporter::Create(manager, "");
        // The import is skipped when opening fails. The -1 names no format, which leaves the
        // choice to the importer.
        const bool ok = importer->OpenFile(path.c_str(), -1, readSettings) && importer->ImportInto(scene);
        EXPECT_TRUE(ok) << importer->GetStatus().GetMessage();
        // Comes after the check above, which still needs the importer's status for its message.
        importer->Destroy();
        return ok;
    };
    FbxScene* scene = FbxScene::Create(manager, "in");
    ASSERT_TRUE(import(TessTest::TestDataDir() + "/motion/preamble.aoa", scene));
    FbxNode* parent = scene->GetRootNode()->GetChild(0);
    ASSERT_STREQ(parent->GetName(), "AOA:optical");
    // The import lambda does not set the flags as the fixture's Import does, and without them the
    // file would contain no markers.
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) parent->GetChild(i)->SetUserFlag(true);

    const std::string path = folder.Disk("through.trc");
    FbxExporter* exporter = FbxExporter::Create(manager, "");
    ASSERT_TRUE(exporter->OpenFile(path.c_str(), -1, writeSettings)) << exporter->GetStatus().GetMessage();
    // Count and start are set after OpenFile, so that nothing it writes to the options can replace
    // them before Export runs.
    writeSettings->SetIntOption(kExportCount, 3);
    writeSettings->SetTimeOption(kExportStart, FbxTickTime(0));
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetMessage();
    EXPECT_EQ(exporter->GetStatus().GetCode(), 0) << exporter->GetStatus().GetMessage();
    // The exporter is gone before the file is read back, so the second import does not compete
    // with an open writer.
    exporter->Destroy();

    // A second scene keeps the nodes read back apart from the imported ones.
    FbxScene* back = FbxScene::Create(manager, "back");
    ASSERT_TRUE(import(path, back));
    FbxNode* again = back->GetRootNode()->GetChild(0);
    ASSERT_STREQ(again->GetName(), "TRC:optical");
    ASSERT_EQ(again->GetChildCount(), 2);
    EXPECT_STREQ(again->GetChild(1)->GetName(), "Marker2");
    FbxAnimCurve* x = Curve(again->GetChild(0), "X");
    // The whole file is shown on failure, because a wrong key count is easiest to trace in the
    // text itself.
    ASSERT_EQ(x->KeyGetCount(), 3) << ReadAll(path);
    EXPECT_FLOAT_EQ(x->KeyGetValue(2), 2.0f);
    // Marker2 sits at exact zero in frames 2 and 3 of the AOA file: occluded, holding frame 1's position.
    EXPECT_FLOAT_EQ(Curve(again->GetChild(1), "X")->KeyGetValue(2), 4.0f);
    // The flag has gone from AOA zeros to an occlusion key, to empty TRC fields and back to a key
    // of 1. The position of 4 was held by the reader, not read from that line.
    EXPECT_FLOAT_EQ(Curve(again->GetChild(1), nullptr)->KeyGetValue(2), 1.0f);
}

} // namespace OpticalWriterCases
