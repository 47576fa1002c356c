// The common flow of the motion readers and writers: opening from a path or memory, the document checks, the take
// registered for the imported motion, the duplicate-name check and its logged report, the option passes and their
// defaults, the ASF skeleton kept for the AMC step, the messages, and writers that close silently.
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/motion/FbxFileReaderMotion.h"
#include "sdk/fbx/motion/FbxMotionOptions.h"
#include "sdk/fbx/motion/FbxMotionTextFile.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxUserNotification.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace MotionReadersCases {

using namespace Tessarine::fbx;

// A reader of a small test format: each significant line names a node, "child" lines go below the previous one;
// it places them under "TST:reference" and registers the take under the file's base name.
class TestMotionReader : public FbxFileReaderMotion {
public:
    using FbxFileReaderMotion::FbxFileReaderMotion;
    // Returns success without touching the settings, so ReadScene runs with exactly the values a
    // test has set.
    bool ReadOptions() override { return true; }
    bool ReadScene(FbxScene& scene) override
    {
        // Nodes without a "child" word hang below this node, which the tests look up as a direct
        // child of the scene root.
        FbxNode* parent = ReferenceParent(scene, true, "TST:reference");
        FbxMotionTextFile& file = *GetMotionFile();
        // Starting at the parent means that a "child" word on the first line still has a node to
        // attach to.
        FbxNode* last = parent;
        // Opening already loads the first significant line, so it is used before NextLine moves
        // on. The loop therefore expects at least one such line.
        do {
            FbxText name;
            // Taking the name moves the cursor to the next word. For "knee child" the name is
            // "knee" and the rest compares equal to "child"; any other rest puts the node below
            // the reference node.
            file.ReadTokenText(name);
            FbxNode* node = FbxNode::CreateIn(&scene, name.GetChars());
            (std::string(file.GetCursor()) == "child" ? last : parent)->AddChild(node);
            // Updated after the node is attached, so two "child" lines in a row go one level
            // deeper each time instead of becoming siblings.
            last = node;
        } while (file.NextLine());
        // The check needs the finished tree. It stands before the take is made, so a refused file
        // leaves neither an animation stack nor a take record from this method.
        if (!CheckDuplicateNames(parent)) return false;
        // The stack and the take record must carry the same name; "/any/run.tst" gives "run" for
        // both.
        const FbxText take = BaseName();
        scene.CreateAnimStack(take.GetChars());
        RegisterTake(scene, take.GetChars());
        return true;
    }

protected:
    // Blank, tab, CR and LF separate the tokens and '#' starts a comment. The last argument keeps
    // the file's own warning messages off.
    FbxMotionTextFile* CreateMotionFile() override { return new FbxMotionTextFile("TST", " \t\r\n", "#", true, false); }
    const char* Extension() const override { return "tst"; }
};

// Writes one line made of the root node's name and 0.5, and can then report failure although that
// line has already gone out. This gives the tests a half-written document on demand.
class TestMotionWriter : public FbxFileWriterMotion {
public:
    using FbxFileWriterMotion::FbxFileWriterMotion;
    bool WriteScene(FbxScene& scene) override
    {
        const bool printed = GetMotionFile()->PrintIndented(0, "%s %g\n", scene.GetRootNode()->GetName(), 0.5);
        // The print comes first, so with the flag set the file has content at the moment the
        // failure is returned.
        return printed && !failAfterFirstLine;
    }
    bool failAfterFirstLine = false;

protected:
    // The empty comment string means that no character starts a comment.
    FbxMotionTextFile* CreateMotionFile() override { return new FbxMotionTextFile("TST", " \t\r\n", "", true, false); }
};

int gReleased = 0;
// Leaves its argument alone, since the pointer it gets in the test does not lead to a real
// skeleton.
void CountRelease(FbxAsfSkeleton*) { ++gReleased; }

// Gives each test its own manager, scene and settings, with a notification object attached to the
// manager so that logged details can be read back through Details().
class MotionReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        report = std::make_unique<FbxUserNotification>(manager, FbxText(), FbxText());
        report->Initialize();
        manager->SetNotificationTarget(report.get());
        scene = FbxScene::Create(manager, "Scene");
        settings = FbxIOSettings::Create(manager, "IOSRoot");
    }
    // The manager must drop its pointer to the report before the report is deleted, and the report
    // goes before the manager it was built with. Scene and settings were created through the
    // manager and are not deleted one by one.
    void TearDown() override
    {
        manager->SetNotificationTarget(nullptr);
        report.reset();
        manager->Destroy();
    }
    // Joins the detail texts of the entries with ids 0 to 15 into one string, without separators,
    // so a test can search for a whole block. With nothing logged the result is empty.
    std::string Details() const
    {
        std::string out;
        for (int32_t id = 0; id < 16; ++id) {
            // An id without an entry gives null here, and the inner loop's condition then skips
            // it.
            const FbxNotificationEntry* entry = report->GetEntryById(id);
            for (int32_t i = 0; entry != nullptr && i < entry->GetDetailCount(); ++i)
                if (const FbxText* text = entry->GetDetail(i)) out += text->GetChars();
        }
        return out;
    }

    FbxManager* manager = nullptr;
    std::unique_ptr<FbxUserNotification> report;
    FbxScene* scene = nullptr;
    FbxIOSettings* settings = nullptr;
};

// Takes one reader through its states in order: nothing open, a failed open, a file read with
// wrong and right documents, closed, and then opened twice more from memory. The same object is
// reused to show that no state blocks the next open.
TEST_F(MotionReaders, OpenFromPathOrMemoryAndCheckTheDocument)
{
    TessTest::TempFolder folder;
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the reader opens it.
    std::ofstream(folder.Disk("walk.tst")) << "# nodes\nhip\nknee child\n";
    TestMotionReader reader(*manager, 0);
    reader.SetIOSettingsObject(settings);
    // Checks the code and message, then clears the status. Without the clearing, a call that
    // failed silently could pass on the message of the call before it.
    auto expectError = [&reader](const char* message) {
        EXPECT_EQ(reader.GetStatus().GetCode(), 1);
        EXPECT_STREQ(reader.GetStatus().GetMessage(), message);
        reader.GetStatus().Clear();
    };
    EXPECT_FALSE(reader.CloseFile());
    expectError("File not opened");
    EXPECT_FALSE(reader.GetReadOptions(false));
    expectError("File not opened");
    EXPECT_FALSE(reader.Read(scene));
    expectError("File not opened");
    EXPECT_FALSE(reader.OpenFile(folder.Disk("absent.tst").c_str()));
    expectError("File not opened");
    // A failed open must not leave the reader half open.
    EXPECT_FALSE(reader.HasOpenFile());

    ASSERT_TRUE(reader.OpenFile(folder.Disk("walk.tst").c_str()));
    // A file is open from here on, so these two errors concern the document: first a null pointer,
    // then an object that exists but is a node and not a scene. Neither closes the file, and the
    // real read below still works.
    EXPECT_FALSE(reader.Read(nullptr));
    expectError("Invalid document handle");
    EXPECT_FALSE(reader.Read(scene->GetRootNode()));
    expectError("Document not supported");
    ASSERT_TRUE(reader.GetReadOptions(false));
    ASSERT_TRUE(reader.Read(scene));
    // The reference node has to be a direct child of the root, hence the search without
    // descending. The knee sits below the hip, so its search has to descend.
    FbxNode* reference = scene->GetRootNode()->FindChildByName("TST:reference", false);
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(reference->FindChildByName("knee", true), nullptr);
    EXPECT_NE(scene->FindTakeRecord("walk"), nullptr);
    EXPECT_TRUE(reader.CloseFile());
    EXPECT_FALSE(reader.HasOpenFile());

    // The same bytes from memory: the take is named after the given name, else "memory".
    const std::string bytes = "hip\n";
    // A fresh scene, so the takes found below can only come from the reads from memory.
    FbxScene* second = FbxScene::Create(manager, "Second");
    ASSERT_TRUE(reader.OpenMemory(bytes.data(), bytes.size(), "/any/run.tst"));
    ASSERT_TRUE(reader.Read(second));
    EXPECT_NE(second->FindTakeRecord("run"), nullptr);
    // Opens again while the previous memory text is still open; no CloseFile is needed in between.
    ASSERT_TRUE(reader.OpenMemory(bytes.data(), bytes.size()));
    // Without a given name the reader builds one from "memory" and its own extension.
    EXPECT_STREQ(reader.GetFileName().GetChars(), "memory.tst");
}

TEST_F(MotionReaders, RegisterTheTakeFromStartAndFrameCount)
{
    struct Case {
        const char* what;
        // Zero means that no mode fits and the plain rate in the next field counts.
        int timeMode;
        double rate;
        int64_t startFrames; // in frames of the case's rate
        int frames;
        // A count of zero or less adds nothing, so the stop equals the start: with ten start
        // frames at 30 per second both are 10 / 30 seconds.
        double stopSeconds;
    };
    const Case cases[] = {
            {"no frames: an empty span at the start", FbxTickTime::eFrames30, 0, 10, 0, 10 / 30.0},
            {"negative count as none", FbxTickTime::eFrames30, 0, 0, -4, 0},
            {"three frames at 30", FbxTickTime::eFrames30, 0, 0, 3, 2 / 30.0},
            {"a rate without a mode", 0, 25.0, 5, 101, (5 + 100) / 25.0},
    };
    // Numbers the cases so that file, scene and expected take share a name that no other case
    // uses: "take1", "take2" and so on.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMotionReader reader(*manager, 0);
        reader.SetIOSettingsObject(settings);
        ASSERT_NE(&reader.Settings(), nullptr);
        // One settings object serves all the cases, so the import state is reset before the case
        // sets its own rate.
        settings->ImportMotionState().Reset(false);
        settings->SetImportFrameRate(c.timeMode, c.rate);
        // With a mode set, the rate comes from the mode and the case's rate of 0 is not used; this
        // also keeps the division below away from zero.
        const double rate = c.timeMode ? FbxTickTime::GetFrameRate(c.timeMode) : c.rate;
        FbxTickTime start;
        start.SetSecondsDouble(c.startFrames / rate);
        ASSERT_TRUE(settings->SetTimeOption(MotionOption::kImportStart, start));
        ASSERT_TRUE(settings->SetIntOption(MotionOption::kImportFrameCount, c.frames));
        const std::string name = "take" + std::to_string(++n);
        const std::string bytes = "hip\n";
        ASSERT_TRUE(reader.OpenMemory(bytes.data(), bytes.size(), (name + ".tst").c_str()));
        FbxScene* target = FbxScene::Create(manager, name.c_str());
        ASSERT_TRUE(reader.Read(target));
        const FbxTakeRecord* take = target->FindTakeRecord(name.c_str());
        ASSERT_NE(take, nullptr);
        // The start has to come back tick for tick, while the stop is compared in seconds with a
        // small tolerance because the expected value is a rounded fraction.
        EXPECT_EQ(take->localTimeSpan.GetStart().Get(), start.Get());
        EXPECT_NEAR(take->localTimeSpan.GetStop().GetSecondsDouble(), c.stopSeconds, 1e-6);
        EXPECT_EQ(take->referenceTimeSpan.GetStop().Get(), take->localTimeSpan.GetStop().Get());
        // Registering a take also makes it the scene's active one.
        EXPECT_STREQ(target->ActiveAnimStackName.GetText().GetChars(), name.c_str());
    }
}

// The text builds reference > hip > knee > knee and a second hip beside the first. One pair of
// equal names is parent and child, the other siblings, so the check has to cover the whole tree.
TEST_F(MotionReaders, RefuseDuplicateNamesAndLogThem)
{
    TestMotionReader reader(*manager, 0);
    reader.SetIOSettingsObject(settings);
    const std::string bytes = "hip\nknee child\nknee child\nhip\n";
    ASSERT_TRUE(reader.OpenMemory(bytes.data(), bytes.size(), "/data/walk.tst"));
    EXPECT_FALSE(reader.Read(scene));
    EXPECT_EQ(reader.GetStatus().GetCode(), 1);
    EXPECT_STREQ(reader.GetStatus().GetMessage(),
                 "File is corrupted (or invalid) walk.tst: line 4: a node name is used twice");
    // Each repeated name is listed once, on its own indented line. The knee stands first because
    // the second knee comes before the second hip.
    EXPECT_NE(Details().find("Duplicate names found in walk.tst:\n    knee\n    hip\n"), std::string::npos)
            << Details();
}

// ReadScene is called directly and no file is opened, so the missing skeleton has to be noticed
// before any text is needed.
TEST_F(MotionReaders, AmcWithoutSkeletonSaysSo)
{
    FbxFileReaderAmc reader(*manager, 0);
    reader.SetIOSettingsObject(settings);
    EXPECT_FALSE(reader.ReadScene(*scene));
    EXPECT_EQ(reader.GetStatus().GetCode(), 1);
    EXPECT_NE(std::string(reader.GetStatus().GetMessage()).find("no ASF skeleton loaded"), std::string::npos);
}

// The same setting for the option passes.
class MotionOptions : public MotionReaders {};

TEST_F(MotionOptions, DefaultsAndOptionPasses)
{
    // Registered defaults; a second fill keeps what the caller set.
    FillMotionImportOptions(*settings);
    FillMotionExportOptions(*settings);
    // Switches and counts are compared as numbers too, with 1 for on and 0 for off, so that one
    // loop can check them all.
    struct Default {
        const char* path;
        double value;
    };
    // Taken from the global time mode instead of a fixed number, so the test holds whatever mode
    // is set.
    const double defaultRate = FbxTickTime::GetFrameRate(FbxTickTime::GetGlobalTimeMode());
    const Default defaults[] = {
            {MotionOption::kImportFrameCount, 0},
            {MotionOption::kImportFrameRate, 0},
            {MotionOption::kImportActorPrefix, 1},
            {MotionOption::kImportRenameDuplicateNames, 1},
            {MotionOption::kImportExactZeroAsOccluded, 1},
            {MotionOption::kImportSetOccludedToLastValidPos, 1},
            {MotionOption::kImportAsOpticalSegments, 1},
            {MotionOption::kImportAsfSceneOwned, 1},
            {MotionOption::kImportAsfDummyNodes, 1},
            {MotionOption::kImportAmcLimits, 1},
            {MotionOption::kImportBvhCreateReferenceNode, 1},
            {MotionOption::kImportHtrBaseTInOffset, 1},
            {MotionOption::kExportFromGlobalPosition, 1},
            {MotionOption::kExportFrameRate, defaultRate},
            {MotionOption::kExportGapsAsValidData, 0},
            {MotionOption::kExportC3dRealFormat, 0},
            {MotionOption::kExportAsfTranslation, 1},
            {MotionOption::kExportAmcFrameRange, 1},
            {MotionOption::kExportAsfWriteDefaultAsBaseTR, 0},
            {MotionOption::kExportBvhTranslation, 1},
    };
    for (const Default& d : defaults) {
        SCOPED_TRACE(d.path);
        ASSERT_TRUE(settings->FindOption(d.path).IsValid());
        // The fallback -1 is none of the expected values, so an option that cannot be read does
        // not pass by chance.
        EXPECT_EQ(settings->GetDoubleOption(d.path, -1), d.value);
    }
    // Again the fallback, 99 ticks, differs from the expected 0.
    EXPECT_EQ(settings->GetTimeOption(MotionOption::kImportStart, FbxTickTime(99)).Get(), 0);
    ASSERT_TRUE(settings->SetIntOption(MotionOption::kImportFrameCount, 12));
    FillMotionImportOptions(*settings);
    EXPECT_EQ(settings->GetIntOption(MotionOption::kImportFrameCount, 0), 12);

    // The ASF option pass overwrites what the caller set.
    for (const char* path : {MotionOption::kImportAsfCreateReferenceNode, MotionOption::kImportAsfBaseTInOffset})
        settings->SetBoolOption(path, false);
    // Each option is set to the opposite of what the pass should leave, so an unchanged value is
    // noticed.
    settings->SetBoolOption(MotionOption::kImportAsfLimits, true);
    FbxFileReaderAsf asf(*manager, 0);
    asf.SetIOSettingsObject(settings);
    EXPECT_TRUE(asf.ReadOptions());
    EXPECT_TRUE(settings->GetBoolOption(MotionOption::kImportAsfCreateReferenceNode, false));
    EXPECT_TRUE(settings->GetBoolOption(MotionOption::kImportAsfBaseTInOffset, false));
    EXPECT_FALSE(settings->GetBoolOption(MotionOption::kImportAsfLimits, true));
    // This option is not set above: the defaults table shows it registered as on, so the off found
    // here comes from the pass.
    EXPECT_FALSE(settings->GetBoolOption(MotionOption::kImportAsfDummyNodes, true));

    // Each writer's pass: every export option set the other way first.
    struct Pass {
        const char* what;
        std::unique_ptr<FbxFileWriterMotion> writer;
        std::vector<std::pair<const char*, bool>> expected;
    };
    Pass passes[4];
    passes[0] = {"ASF",
                 std::make_unique<FbxFileWriterAsf>(*manager, 0, nullptr),
                 {{MotionOption::kExportFromGlobalPosition, false},
                  {MotionOption::kExportAsfTranslation, false},
                  {MotionOption::kExportAsfFrameRateUsed, true},
                  {MotionOption::kExportAsfFrameRange, false},
                  {MotionOption::kExportAsfWriteDefaultAsBaseTR, false}}};
    passes[1] = {"AMC",
                 std::make_unique<FbxFileWriterAmc>(*manager, 0, nullptr),
                 {{MotionOption::kExportFromGlobalPosition, false},
                  {MotionOption::kExportAmcTranslation, false},
                  {MotionOption::kExportAmcFrameRateUsed, true},
                  {MotionOption::kExportAmcFrameRange, false}}};
    passes[2] = {"BVH",
                 std::make_unique<FbxFileWriterBvh>(*manager, 0, nullptr),
                 {{MotionOption::kExportBvhTranslation, false}, {MotionOption::kExportFromGlobalPosition, false}}};
    passes[3] = {"HTR",
                 std::make_unique<FbxFileWriterHtr>(*manager, 0, nullptr),
                 {{MotionOption::kExportFromGlobalPosition, false}}};
    for (Pass& pass : passes) {
        SCOPED_TRACE(pass.what);
        pass.writer->SetOptionsObject(settings);
        // The writers share one settings object, so the values are turned round before each pass.
        // Global position is already off after the ASF pass and has to be on again before the AMC
        // pass can show that it clears it.
        for (const auto& [path, value] : pass.expected) settings->SetBoolOption(path, !value);
        // A rate the pass has to replace with the one of the global time mode.
        settings->SetDoubleOption(MotionOption::kExportFrameRate, 7.0);
        pass.writer->ApplyDefaultOptions();
        // The fallback is the wrong value, so an unreadable option fails here as well.
        for (const auto& [path, value] : pass.expected) EXPECT_EQ(settings->GetBoolOption(path, !value), value) << path;
        EXPECT_EQ(settings->GetDoubleOption(MotionOption::kExportFrameRate, 0), defaultRate);
    }
}

// Both writers reach the same export state through the shared settings. That state is how the
// skeleton passes from one writer's step to the next, and the counter shows when it is let go.
TEST_F(MotionReaders, KeepTheAsfSkeletonForTheAmcStep)
{
    // The AMC pass keeps the description the ASF step left (released once, later); other passes end it.
    auto* fake = reinterpret_cast<FbxAsfSkeleton*>(&gReleased);
    FbxFileWriterAmc amc(*manager, 0);
    FbxFileWriterBvh bvh(*manager, 0);
    amc.SetOptionsObject(settings);
    bvh.SetOptionsObject(settings);
    FbxMotionIOState& state = settings->ExportMotionState();
    gReleased = 0;
    // Handed over as owned, together with the function that releases it.
    state.SetAsfSkeleton(fake, true, CountRelease);
    amc.ApplyDefaultOptions();
    EXPECT_EQ(state.GetAsfSkeleton(), fake);
    EXPECT_TRUE(state.IsAsfSkeletonOwned());
    EXPECT_EQ(gReleased, 0);
    // A second AMC pass keeps the skeleton too, so one ASF step can serve several AMC files.
    amc.ApplyDefaultOptions();
    EXPECT_EQ(gReleased, 0);
    // The BVH pass drops the pointer and calls the release function exactly once.
    bvh.ApplyDefaultOptions();
    EXPECT_EQ(state.GetAsfSkeleton(), nullptr);
    EXPECT_EQ(gReleased, 1);
}

TEST_F(MotionReaders, WritersCloseSilentlyAndReportWriteFailures)
{
    TessTest::TempFolder folder;
    // Passed to the writers by pointer and declared outside their scopes, so it outlives them and
    // shows what their destructors reported.
    FbxErrorState shared;
    {
        TestMotionWriter writer(*manager, 0, &shared);
        writer.SetOptionsObject(settings);
        EXPECT_FALSE(writer.WriteDocument(scene));
        EXPECT_STREQ(shared.GetMessage(), "File not opened");
        shared.Clear();
        // The folder "none" does not exist, so the open has to fail. The message gives the full
        // path as it was passed in.
        const std::string bad = folder.Disk("none/out.tst");
        EXPECT_FALSE(writer.OpenFile(bad.c_str()));
        EXPECT_EQ(std::string(shared.GetMessage()), "Cannot open file \"" + bad + "\" for writing");
        EXPECT_FALSE(writer.HasOpenFile());
        shared.Clear();
        ASSERT_TRUE(writer.OpenFile(folder.Disk("out.tst").c_str()));
        EXPECT_FALSE(writer.WriteDocument(nullptr));
        EXPECT_STREQ(shared.GetMessage(), "Invalid document handle");
        shared.Clear();
        // The refused null document above did not spoil the open file; a valid scene can still be
        // written to it.
        ASSERT_TRUE(writer.WriteDocument(scene));
        EXPECT_TRUE(writer.CloseFile());
        EXPECT_FALSE(writer.PrepareScene(scene));
        EXPECT_FALSE(writer.RestoreScene(scene));
    }
    // Destroyed after a good close: the shared status stays clear.
    EXPECT_EQ(shared.GetCode(), 0);
    std::ifstream in(folder.Disk("out.tst"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, std::string(scene->GetRootNode()->GetName()) + " 0.5");
    {
        // Destroyed while open with a document written: the file is completed, still silently.
        TestMotionWriter writer(*manager, 0, &shared);
        ASSERT_TRUE(writer.OpenFile(folder.Disk("open.tst").c_str()));
        ASSERT_TRUE(writer.WriteDocument(scene));
    }
    EXPECT_EQ(shared.GetCode(), 0);
    EXPECT_TRUE(std::ifstream(folder.Disk("open.tst")).good());
    // A write that stopped half-way, or a file closed before anything was written, leaves the destination as it
    // was and no temporary file behind; the failure's own message is kept.
    for (const bool destroyWhileOpen : {false, true}) {
        SCOPED_TRACE(destroyWhileOpen ? "destroyed while open" : "closed");
        // Written anew in each round, so both ways of ending the writer start from the same old
        // contents.
        folder.Write("kept.tst", "old contents\n");
        shared.Clear();
        {
            TestMotionWriter writer(*manager, 0, &shared);
            writer.failAfterFirstLine = true;
            ASSERT_TRUE(writer.OpenFile(folder.Disk("kept.tst").c_str()));
            EXPECT_FALSE(writer.WriteDocument(scene));
            // The first round closes the file itself; in the second the destructor has to give up
            // the half-written output.
            if (!destroyWhileOpen) {
                // Puts a reason in place before closing. CloseFile has to return false for the
                // failed write, yet must not replace this text with a message of its own.
                shared.SetError(1, "the format's own reason");
                EXPECT_FALSE(writer.CloseFile());
                EXPECT_STREQ(shared.GetMessage(), "the format's own reason");
            }
        }
        // Checked after the inner scope, so the writer is gone in both rounds and can no longer
        // change the file.
        EXPECT_EQ(folder.Read("kept.tst"), "old contents\n");
        {
            TestMotionWriter writer(*manager, 0, &shared);
            ASSERT_TRUE(writer.OpenFile(folder.Disk("never.tst").c_str()));
            // Nothing is written after this open, so closing returns false and no file of this
            // name may appear.
            shared.Clear();
            if (!destroyWhileOpen) {
                EXPECT_FALSE(writer.CloseFile());
            }
        }
        EXPECT_FALSE(folder.Exists("never.tst"));
        // A temporary file left by a given-up write would have a name the test does not know, so
        // the entries are counted instead of looked up.
        size_t entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Disk(""))) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 3u) << "out.tst, open.tst and kept.tst only";
    }

    // The skeleton root: one chain from the scene root down to the first flagged node; node names with blanks.
    FbxNode* top = FbxNode::CreateIn(scene, "top");
    FbxNode* hip = FbxNode::CreateIn(scene, "hip");
    FbxNode* left = FbxNode::CreateIn(scene, "left leg");
    FbxNode* right = FbxNode::CreateIn(scene, "right\tleg");
    scene->GetRootNode()->AddChild(top);
    top->AddChild(hip);
    hip->AddChild(left);
    hip->AddChild(right);
    // This writer has no open file; the node checks below work on the scene alone.
    TestMotionWriter writer(*manager, 0, &shared);
    // No node carries the flag yet, so there is no skeleton root.
    EXPECT_EQ(writer.FindSkeletonRoot(scene), nullptr);
    hip->SetUserFlag(true);
    // The chain is root, top, hip. The fork into two legs lies below the flagged node and does not
    // matter.
    EXPECT_EQ(writer.FindSkeletonRoot(scene), hip);
    FbxText names;
    EXPECT_FALSE(writer.CheckNodeNames(top, names));
    // Each refused name is added on a new indented line. A tab counts as white space just as a
    // blank does.
    EXPECT_STREQ(names.GetChars(), "\n    left leg\n    right\tleg");
    scene->GetRootNode()->AddChild(FbxNode::CreateIn(scene, "second"));
    // With a second child under the scene root the path down is no longer a single chain, so the
    // result is null although the hip is still flagged.
    EXPECT_EQ(writer.FindSkeletonRoot(scene), nullptr);
}

// Runs sample files through detection, creation, options and reading in the order an import would
// use. The order of the cases matters, because each AMC read depends on what the ASF read left
// behind.
TEST_F(MotionReaders, FixturesThroughTheRegisteredReaders)
{
    const std::string dir = TessTest::TestDataDir() + "/motion/";
    const FbxFormatRegistry registry;
    struct Case {
        const char* file;
        const char* reference;
        const char* take; // "" when the format registers none
        // The time from the first to the last frame, so 11 / 24.0 stands for twelve frames at 24
        // per second.
        double seconds;   // the take's length
    };
    // One scene for all: the AMC reads find the ASF's reference node and skeleton, and name their takes apart.
    const Case cases[] = {
            {"blender_walk.bvh", "BVH:reference", "blender_walk", 11 / 24.0},
            {"arm.htr", "HTR:reference", "arm", 5 / 30.0},
            {"walk.asf", "walk:reference", "", 0},
            {"walk.amc", "walk:reference", "walk", 4 / 120.0},
            {"walk.amc", "walk:reference", "walk 1", 4 / 120.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir + c.file;
        int index = -1;
        ASSERT_TRUE(registry.DetectReaderFormat(path.c_str(), index));
        // The created reader belongs to the caller, so it is held here and deleted at the end of
        // each round.
        std::unique_ptr<FbxFileReader> reader(registry.CreateReader(manager, nullptr, index));
        ASSERT_NE(reader, nullptr);
        reader->SetIOSettingsObject(settings);
        ASSERT_TRUE(reader->OpenFileName(path.c_str())) << reader->GetStatus().GetMessage();
        ASSERT_TRUE(reader->GetReadOptions(true)) << reader->GetStatus().GetMessage();
        // Counted before the read, because the shared scene already holds the takes of earlier
        // cases.
        const int takesBefore = scene->GetTakeRecordCount();
        ASSERT_TRUE(reader->Read(scene)) << reader->GetStatus().GetMessage();
        // Counts instead of searching: an AMC read that made its own "walk:reference" beside the
        // one from the ASF would give 2.
        int references = 0;
        for (int32_t i = 0; i < scene->GetRootNode()->GetChildCount(); ++i)
            references += std::string(scene->GetRootNode()->GetChild(i)->GetName()) == c.reference ? 1 : 0;
        EXPECT_EQ(references, 1);
        // An empty name marks a format that brings no motion; the number of takes must then stay
        // the same.
        if (!*c.take) {
            EXPECT_EQ(scene->GetTakeRecordCount(), takesBefore);
            continue;
        }
        // The second read of the same AMC file finds "walk" taken and registers "walk 1" instead
        // of replacing the first take.
        const FbxTakeRecord* take = scene->FindTakeRecord(c.take);
        ASSERT_NE(take, nullptr);
        // The length is a difference, so the check does not depend on where the take starts.
        EXPECT_NEAR((take->localTimeSpan.GetStop() - take->localTimeSpan.GetStart()).GetSecondsDouble(), c.seconds,
                    1e-4);
        EXPECT_STREQ(scene->ActiveAnimStackName.GetText().GetChars(), c.take);
    }
    // The HTR rest pose carries the reference node's name.
    bool restPose = false;
    for (int32_t i = 0; i < scene->GetPoseCount(); ++i)
        restPose = restPose || std::string(scene->GetPose(i)->GetName()) == "HTR:reference_RESTPOSE";
    EXPECT_TRUE(restPose);

    // Two joints of one name: refused, with the names logged.
    const std::string twice = "HIERARCHY\nROOT a\n{\nOFFSET 0 0 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
                              "JOINT a\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n"
                              "End Site\n{\nOFFSET 0 1 0\n}\n}\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0 0 0 0\n";
    // Two joints with three channels each account for the six values of the single frame, so the
    // equal names are what makes the read fail.
    FbxFileReaderBvh bvh(*manager, 0);
    bvh.SetIOSettingsObject(settings);
    ASSERT_TRUE(bvh.OpenMemory(twice.data(), twice.size(), "twice.bvh"));
    ASSERT_TRUE(bvh.GetReadOptions(true));
    EXPECT_FALSE(bvh.Read(FbxScene::Create(manager, "Twice")));
    // The text has 19 lines. The line counter goes on after a rewind, so 37 is 19 lines of a first
    // pass plus 18 of a second.
    EXPECT_STREQ(bvh.GetStatus().GetMessage(),
                 "File is corrupted (or invalid) twice.bvh: line 37: a node name is used twice");
    EXPECT_NE(Details().find("Duplicate names found in twice.bvh:\n    a\n"), std::string::npos) << Details();
}

// Stands outside the fixture and makes its own manager, because it needs no scene, settings or
// report.
TEST(MotionReadersRegistry, MotionFormatsCreateTheirReadersInPlace)
{
    FbxManager* manager = FbxManager::Create();
    const FbxFormatRegistry registry;
    // The registry keeps its order; the skeleton formats make readers and writers of the common flow.
    for (const char* extension : {"asf", "amc", "bvh", "htr"}) {
        SCOPED_TRACE(extension);
        const int reader = registry.FindReaderByExtension(extension);
        const int writer = registry.FindWriterByExtension(extension);
        // The indexes are checked before they are used to create anything.
        ASSERT_GE(reader, 0);
        ASSERT_GE(writer, 0);
        std::unique_ptr<FbxFileReader> created(registry.CreateReader(manager, nullptr, reader));
        std::unique_ptr<FbxFileWriter> made(registry.CreateWriter(manager, nullptr, writer));
        // The cast gives null both for a missing object and for one of another class, so one check
        // covers both.
        EXPECT_NE(dynamic_cast<FbxFileReaderMotion*>(created.get()), nullptr);
        EXPECT_NE(dynamic_cast<FbxFileWriterMotion*>(made.get()), nullptr);
        // The reader has to know the index it was created under.
        EXPECT_EQ(created->GetReaderId(), reader);
    }
    EXPECT_LT(registry.FindReaderByExtension("bvh"), registry.FindReaderByExtension("asf"));
    // The marker formats are created by the registry as well.
    for (const char* extension : {"trc", "c3d", "aoa", "mcd"}) {
        SCOPED_TRACE(extension);
        // For these formats only the creation is checked, not whether they derive from the common
        // motion classes.
        std::unique_ptr<FbxFileReader> created(
                registry.CreateReader(manager, nullptr, registry.FindReaderByExtension(extension)));
        std::unique_ptr<FbxFileWriter> made(
                registry.CreateWriter(manager, nullptr, registry.FindWriterByExtension(extension)));
        EXPECT_NE(created, nullptr);
        EXPECT_NE(made, nullptr);
    }
    // The readers and writers above went out of scope in their loops, so none of them outlives the
    // manager.
    manager->Destroy();
}

} // namespace MotionReadersCases
