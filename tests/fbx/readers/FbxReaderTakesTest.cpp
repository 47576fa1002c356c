// Takes of FBX 7, 6 and 5 files: the Blender baked action (FBX 7), the same slide written as FBX 6 and FBX 5 take
// blocks with legacy "Channel" trees (tests/data/fbx/takes/*.tree, written at run time with
// tests/tools/fbx_container.py), take files, take selection, import offsets and the kept "corrupted" status.
#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/animation/FbxChannelNode.h"
#include "sdk/fbx/animation/KFCurve.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxSortedTables.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/core/FbxTakeRecord.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxBuiltInFormats.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/readers/FbxReaderTakes.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// FBX time counts 46186158000 ticks per second, and that divided by 24 is exactly 1924423250.
// Frame times are therefore whole numbers, and the tests can compare them for equality without a
// tolerance.
constexpr int64_t kTakesFrame = 1924423250; // one frame at 24 fps

using TakesKeys = std::vector<std::pair<int64_t, float>>;

// A null curve gives an empty list, so the result of a failed lookup can be passed straight in and
// shows up as a key mismatch. It also means a missing curve and a curve without keys look the same
// here; tests that care compare the pointer instead.
TakesKeys TakesKeysOf(const FbxAnimCurve* curve)
{
    TakesKeys keys;
    if (curve == nullptr) return keys;
    for (int32_t i = 0; i < curve->KeyGetCount(); ++i)
        keys.emplace_back(curve->KeyGetTime(i).Get(), curve->KeyGetValue(i));
    return keys;
}

// Compares names exactly, including case, and returns the first match in the scene's order, or
// null when no stack has the name. Callers pass the null on to TakesTranslationCurve, which
// accepts it.
FbxAnimStack* TakesStackNamed(FbxScene* scene, const char* name)
{
    for (int32_t i = 0; i < scene->GetAnimStackCount(); ++i) {
        FbxObject* stack = scene->GetAnimStack(i);
        if (stack != nullptr && std::strcmp(stack->GetName(), name) == 0) return static_cast<FbxAnimStack*>(stack);
    }
    return nullptr;
}

// The curve of a translation channel of the node in the stack's base layer; null when there is none.
FbxAnimCurve* TakesTranslationCurve(FbxNode* node, FbxAnimStack* stack, int32_t channel)
{
    // The layer count is checked before layer 0 is fetched below. With the null checks, a take
    // that was not read ends as a null curve, so nested lookups fail in the comparison rather than
    // crash.
    if (node == nullptr || stack == nullptr || stack->GetLayerCount() == 0) return nullptr;
    // The lookup must not add a curve node itself: Fbx5ChannelsApplyToPropertiesAtAnyDepth makes
    // the same call with false and expects null while just default values have been applied.
    FbxObject* curveNode = node->LclTranslation.GetCurveNodeInLayer(stack->GetLayer(0), false);
    return curveNode ? static_cast<FbxAnimCurveNode*>(curveNode)->GetCurve(channel) : nullptr;
}

// The movement expected from all three file versions: 100 units per frame, from 0 at frame 1 to
// 400 at frame 5. The files under test hold the same numbers, so a change here needs the test data
// changed as well.
const TakesKeys kTakesSlide = {{kTakesFrame, 0.0f},
                               {2 * kTakesFrame, 100.0f},
                               {3 * kTakesFrame, 200.0f},
                               {4 * kTakesFrame, 300.0f},
                               {5 * kTakesFrame, 400.0f}};

// The generated files are made once and shared by the whole suite, while the manager, settings and
// scene are new for each test. Tests fill mTakes through AddRecord and then build a TakesRead,
// which does the reading in its constructor.
class FbxReaderTakesFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sFolder = new TessTest::TempFolder();
        const std::string tool = TessTest::SourceDir() + "/tests/tools";
        const std::string data = TessTest::SourceDir() + "/tests/data/fbx/takes/";
        // Each tree is parsed and written back as a binary file into the one temporary folder, so
        // fromfile.tak lies beside takes6.fbx. No missing.tak is written, and the tests of missing
        // take files depend on that.
        const std::string script = "import sys; sys.path.insert(0, '" + tool
                                   + "'); import fbx_container as f\n"
                                     "for src, out in [('takes6', 'takes6.fbx'), ('fromfile', 'fromfile.tak'),"
                                     " ('takes5', 'takes5.fbx')]:\n"
                                     "    t = f.parse_tree(open('"
                                   + data
                                   + "' + src + '.tree').read(), True)\n"
                                     "    open('"
                                   + sFolder->Disk("") + "/' + out, 'wb').write(f.write_doc(t, True))\n";
        // The script holds line breaks and single quotes, so it has to be quoted to reach Python
        // as one argument. A non-zero exit status is kept in sMade and reported by SetUp.
        sMade = TessTest::ShellStatus("/usr/bin/python3 -c " + TessTest::ShellQuote(script)) == 0;
    }
    static void TearDownTestSuite()
    {
        delete sFolder;
        sFolder = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(sMade);
        mManager = FbxManager::Create();
        mSettings = FbxIOSettings::Create(mManager, "IOSRoot");
        // Fills in the reader's options first; tests that need another value, such as
        // Current_Take_Name or Link, overwrite it by its path before they start a read.
        FillFbxReaderSettings(*mSettings);
        mScene = FbxScene::Create(mManager, "S");
        mMover = FbxNode::Create(mManager, "Mover");
        // The child link and the connection on the next line are separate. Some tests make just
        // the connection for their own node and still get curves, because the takes find their
        // target through the object-name table.
        mScene->GetRootNode()->AddChild(mMover);
        mScene->RootProperty().ConnectSrcObject(mMover);
    }
    void TearDown() override { mManager->Destroy(); }

    // A take record as the header pre-read makes it.
    FbxTakeRecord* AddRecord(const char* name, bool select = true)
    {
        FbxTakeRecord* record = mTakes.AddNew();
        record->name = name;
        // The import name equals the record name, so stacks, stored records and time warp sets can
        // all be looked up with the one name a test passes.
        record->importName = name;
        record->select = select;
        return record;
    }

    static inline TessTest::TempFolder* sFolder = nullptr;
    static inline bool sMade = false;
    FbxManager* mManager = nullptr;
    FbxIOSettings* mSettings = nullptr;
    FbxScene* mScene = nullptr;
    FbxNode* mMover = nullptr;
    FbxDynArray<FbxTakeRecord*> mTakes;

public:
    // The list holds pointers made by AddNew, so the records have to be deleted explicitly. This
    // runs after TearDown, which means they outlive the manager.
    ~FbxReaderTakesFiles() override { mTakes.DeleteAll(); }
};

// The takes of an FBX 6 or FBX 5 file read into the fixture's scene, whose node "Mover" the object-name table knows
// under the version's key.
struct TakesRead {
    // Opens the file, prepares the context and reads the takes in one go, so options, records and
    // scene must be ready before construction. Tests check opened first: when it is false, nothing
    // was read and result keeps its false.
    TakesRead(FbxManager* manager, FbxIOSettings* settings, const std::string& path, int version,
              FbxDynArray<FbxTakeRecord*>& takes, FbxScene* scene, FbxNode* mover, int32_t earlierCode = 0)
        : file(0, &status), context(*manager, status), reader(context, &takes)
    {
        FbxFileHeaderRecord header;
        opened = file.OpenFile(path.c_str(), nullptr, &header) && file.OpenProject();
        if (!opened) return;
        // The earlier error is set after opening and before the read, as if a former step had
        // reported it. It cannot affect opened, and the test can see whether the read preserves
        // it.
        if (earlierCode != 0) status.SetError(earlierCode, "File is corrupted %s", "x.fbx");
        context.version = version;
        context.container = &file;
        context.settings = settings;
        // The node must be in the table before the read starts. Version 6 looks it up with the
        // class prefix as "Model::Mover", version 5 by its bare name.
        MapObject(context, version == 6 ? "Model::Mover" : "Mover", mover);
        // With a null scene nothing is read here, which leaves the prepared reader to a test that
        // wants to pass its own document.
        if (scene != nullptr) result = version == 6 ? ReadTakes6(reader, scene) : ReadTakes5(reader, scene);
    }
    ~TakesRead() { file.Close(); }
    // The order of these members matters: file and context are built on status, and reader on
    // context. Members are constructed in the order of declaration and destroyed in reverse, so
    // each one outlives those that refer to it.
    FbxErrorState status;
    FbxFieldFile file;
    FbxReaderContext6 context;
    FbxTakeReader reader;
    bool opened = false;
    bool result = false;
};

// ---- FBX 7 ----

TEST_F(FbxReaderTakesFiles, Fbx7BlenderBakedActionIntoStacksAndCurves)
{
    const std::string path = TessTest::SourceDir() + "/tests/data/fbx/blender_action_74.fbx";
    // Both passes expect the same stack and curves. In FBX 7 the selection decides whether the
    // take record is stored in the scene, not whether the animation is read.
    for (bool select : {true, false}) {
        SCOPED_TRACE(select);
        FbxImporter* importer = FbxImporter::Create(mManager, "");
        importer->SetIOSettings(mSettings);
        FbxErrorState status;
        FbxFileReader7 reader(*mManager, importer, 0, &status);
        ASSERT_TRUE(reader.OpenFileName(path.c_str())) << status.GetMessage();
        // Reading the options also fills the take list from the header. It has to come before
        // Read, since the selection is changed in that list between the two calls.
        ASSERT_TRUE(reader.GetReadOptions(true));
        FbxDynArray<FbxTakeRecord*>* takes = reader.HeaderTakeList();
        ASSERT_EQ(takes->GetCount(), 1);
        (*takes)[0]->select = select;
        FbxScene* scene = FbxScene::Create(mManager, "Blender");
        ASSERT_TRUE(reader.Read(scene)) << status.GetMessage();

        FbxAnimStack* stack = TakesStackNamed(scene, "Scene");
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(stack->GetLayerCount(), 1);
        FbxNode* mover = static_cast<FbxNode*>(scene->FindNodeByName("Mover"));
        ASSERT_NE(mover, nullptr);
        EXPECT_EQ(TakesKeysOf(TakesTranslationCurve(mover, stack, 0)), kTakesSlide);
        // The baked action has five keys on Y and Z too, though the object moves along X alone.
        // The FBX 6 and 5 forms have no keys there, and their tests expect null curves instead.
        for (int32_t channel : {1, 2}) {
            const TakesKeys keys = TakesKeysOf(TakesTranslationCurve(mover, stack, channel));
            ASSERT_EQ(keys.size(), 5u);
            EXPECT_EQ(keys[4], TakesKeys::value_type(5 * kTakesFrame, 0.0f));
        }
        // Only a selected record is stored (with the stack's spans from it).
        EXPECT_EQ(scene->FindTakeRecord("Scene") != nullptr, select);
        if (select) {
            EXPECT_EQ(stack->GetLocalTimeSpan().GetStop().Get(), 5 * kTakesFrame);
        }
    }
}

TEST_F(FbxReaderTakesFiles, Fbx7TakesBindOnlyRecordsWithAStack)
{
    FbxErrorState status;
    FbxFileReader7 reader(*mManager, nullptr, 0, &status);
    ASSERT_TRUE(reader.OpenFileName((TessTest::SourceDir() + "/tests/data/fbx/blender_action_74.fbx").c_str()));
    FbxFileReader7Private& p = reader.Private();
    // ReadTakes is called directly here instead of through Read, so the test itself makes sure a
    // project is open, and opens one only when none is current.
    if (p.container->CurrentProjectIndex() < 0) p.container->OpenProject();
    // The scene does have a stack, just under another name. The empty result below therefore comes
    // from the name not matching, not from a scene without stacks.
    FbxAnimStack::CreateIn(mScene, "Other");
    FbxTakeRecord* record = p.takes.AddNew();
    record->name = "Scene";
    // No stack named "Scene": nothing is stored; a document that is not a scene is left alone.
    EXPECT_TRUE(ReadTakes(p, mScene));
    EXPECT_EQ(mScene->GetTakeRecordCount(), 0);
    EXPECT_TRUE(ReadTakes(p, nullptr));
}

TEST_F(FbxReaderTakesFiles, DocumentsThatAreNotScenesGetNoTakes)
{
    // "Scene" is a take that the file contains and that is selected, so the count of 0 below is
    // due to the kind of document.
    AddRecord("Scene");
    FbxDocument* document = FbxDocument::Create(mManager, "D");
    for (int version : {6, 5}) {
        SCOPED_TRACE(version);
        // Passing a null scene makes the constructor prepare the reader without reading. The
        // version then picks which read function is called on the plain document.
        TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), version, mTakes, nullptr, mMover);
        ASSERT_TRUE(read.opened);
        EXPECT_TRUE(version == 6 ? ReadTakes6(read.reader, document) : ReadTakes5(read.reader, document));
        EXPECT_EQ(document->GetTakeRecordCount(), 0);
    }
}

// ---- FBX 6 ----

TEST_F(FbxReaderTakesFiles, Fbx6ChannelTreesGiveTheCurvesOfTheFbx7Form)
{
    AddRecord("Scene");
    TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), 6, mTakes, mScene, mMover);
    ASSERT_TRUE(read.opened) << read.status.GetMessage();
    EXPECT_TRUE(read.result);
    FbxAnimStack* stack = TakesStackNamed(mScene, "Scene");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetLayerCount(), 1);
    EXPECT_STREQ(stack->GetLayer(0)->GetName(), "Layer0");
    EXPECT_EQ(TakesKeysOf(TakesTranslationCurve(mMover, stack, 0)), kTakesSlide);
    // Channels without keys get no curve.
    EXPECT_EQ(TakesTranslationCurve(mMover, stack, 1), nullptr);
    EXPECT_EQ(read.status.GetCode(), 0);
    ASSERT_NE(mScene->FindTakeRecord("Scene"), nullptr);
    // The file has more takes than this, but just one has a record in the list. The set is counted
    // even though this take has no time warp.
    EXPECT_EQ(read.reader.GetTimeWarpSetCount(), 1);
}

TEST_F(FbxReaderTakesFiles, Fbx6TakeFilesAndMissingTakeFiles)
{
    AddRecord("FromFile");
    AddRecord("Missing");
    // An earlier "corrupted" report outlives the cleared report of the missing take file.
    for (int32_t earlier : {0, 7}) {
        SCOPED_TRACE(earlier);
        // Each pass reads into its own scene and node, so the stacks and curves of the first pass
        // cannot satisfy the checks of the second.
        FbxScene* scene = FbxScene::Create(mManager, "S6");
        FbxNode* mover = FbxNode::Create(mManager, "Mover");
        scene->GetRootNode()->AddChild(mover);
        scene->RootProperty().ConnectSrcObject(mover);
        TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), 6, mTakes, scene, mover, earlier);
        ASSERT_TRUE(read.opened);
        EXPECT_TRUE(read.result);
        // The take file's content, not the block's.
        EXPECT_EQ(TakesKeysOf(TakesTranslationCurve(mover, TakesStackNamed(scene, "FromFile"), 0)),
                  (TakesKeys{{0, 7.0f}}));
        // The missing file: the block is read and the report naming the ".tak" file is dropped.
        EXPECT_EQ(TakesKeysOf(TakesTranslationCurve(mover, TakesStackNamed(scene, "Missing"), 0)).size(), 3u);
        // Starting from 0 the code ends at 0, so the missing file left no trace; starting from 7
        // it is still 7. The FBX 5 reader differs and ends with code 1 for the same take.
        EXPECT_EQ(read.status.GetCode(), earlier);
    }
}

TEST_F(FbxReaderTakesFiles, Fbx6LegacyLayersUpToTheFirstGap)
{
    AddRecord("Layered");
    TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), 6, mTakes, mScene, mMover);
    ASSERT_TRUE(read.opened);
    EXPECT_TRUE(read.result);
    FbxAnimStack* stack = TakesStackNamed(mScene, "Layered");
    ASSERT_NE(stack, nullptr);
    // Layers 1 and 2 are read into new stack layers; layer 4 comes after a gap and is not.
    ASSERT_EQ(stack->GetLayerCount(), 3);
    // The values differ from layer to layer, so keys read into the wrong layer are noticed: 1 and
    // 2 in the base layer, 5 and 6 in the next, and a single 8 in the last.
    const TakesKeys expected[] = {{{0, 1.0f}, {kTakesFrame, 2.0f}}, {{0, 5.0f}, {kTakesFrame, 6.0f}}, {{0, 8.0f}}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        FbxAnimLayer* layer = stack->GetLayer(i);
        EXPECT_STREQ(layer->GetName(), (std::string("Layer") + std::to_string(i)).c_str());
        // The curve node is fetched for each layer in turn, because TakesTranslationCurve looks at
        // the stack's first layer alone.
        FbxObject* node = mMover->LclTranslation.GetCurveNodeInLayer(layer, false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(TakesKeysOf(static_cast<FbxAnimCurveNode*>(node)->GetCurve(0)), expected[i]);
    }
}

TEST_F(FbxReaderTakesFiles, Fbx6TimeWarpsBecomeCurvesOfTheRead)
{
    // The records are listed with "Warped" first, yet its set comes back at index 1 and that of
    // "Scene" at index 0. The order of the sets is thus not the order of this list.
    AddRecord("Warped");
    AddRecord("Scene");
    TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), 6, mTakes, mScene, mMover);
    ASSERT_TRUE(read.opened);
    EXPECT_TRUE(read.result);
    // One set per take read, in reading order; the warp's keys moved into a curve of the scene.
    ASSERT_EQ(read.reader.GetTimeWarpSetCount(), 2);
    const FbxTakeTimeWarpSet* set = read.reader.GetTimeWarpSet(1);
    EXPECT_STREQ(set->takeName.GetChars(), "Warped");
    // The set maps a warp's number to its curve. The entry is asserted first, so the at(3) that
    // follows has something to return.
    ASSERT_EQ(set->curves.count(3), 1u);
    FbxAnimCurve* warp = set->curves.at(3);
    EXPECT_STREQ(warp->GetName(), "Warp");
    EXPECT_EQ(TakesKeysOf(warp), (TakesKeys{{0, 0.0f}, {kTakesFrame, 2.0f}}));
    // The animated channel is bound to the warp curve; the take's table is emptied after the take.
    FbxObject* node = mMover->LclTranslation.GetCurveNodeInLayer(TakesStackNamed(mScene, "Warped")->GetLayer(0));
    ASSERT_NE(node, nullptr);
    // The warp is searched among the sources connected to the curve node itself, not among its
    // channels. Finding the same curve pointer anywhere in that list is enough.
    bool bound = false;
    for (int32_t i = 0; i < node->RootProperty().GetSrcObjectCount(); ++i)
        bound |= node->RootProperty().GetSrcObject(i) == warp;
    EXPECT_TRUE(bound);
    EXPECT_EQ(read.reader.TimeWarpTable().GetCount(), 0);
    // The other take has no warp.
    EXPECT_TRUE(read.reader.GetTimeWarpSet(0)->curves.empty());
    // The scene keeps each take's set under the take's import name, after the reader is gone.
    const FbxScene::TimeWarpSet* kept = mScene->FindTimeWarpSet("Warped");
    ASSERT_NE(kept, nullptr);
    // Compares the number and the pointer, so the scene must refer to the very curve the reader
    // made and not to a copy with equal keys.
    EXPECT_EQ(*kept, (FbxScene::TimeWarpSet{{3, warp}}));
    ASSERT_NE(mScene->FindTimeWarpSet("Scene"), nullptr);
    EXPECT_TRUE(mScene->FindTimeWarpSet("Scene")->empty());
    // Null means no such take was read, while a take that was read without warps gives an empty
    // set, as "Scene" does above.
    EXPECT_EQ(mScene->FindTimeWarpSet("Unread"), nullptr);
}

TEST_F(FbxReaderTakesFiles, Fbx6SelectionAndCurrentTakeName)
{
    // Naming a take that was read makes it the active stack. "Unselected" has a record but is not
    // read, and "Nothing" has no record at all; in both cases the scene keeps the name it had.
    struct Case {
        const char* current;
        const char* expected;
    } cases[] = {{"Scene", "Scene"}, {"Unselected", "before"}, {"Nothing", "before"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // Without this the records of the previous case would stay in the list and three more
        // would be added in every pass.
        mTakes.DeleteAll();
        AddRecord("Scene");
        AddRecord("Unselected", false);
        // A second record of the same name is never used.
        AddRecord("Scene", false);
        FbxScene* scene = FbxScene::Create(mManager, "S6");
        FbxNode* mover = FbxNode::Create(mManager, "Mover");
        scene->RootProperty().ConnectSrcObject(mover);
        // A known starting value tells a name that was left alone from one that was cleared.
        scene->ActiveAnimStackName.SetText("before");
        // The option has to be set before TakesRead is built, since its constructor already runs
        // the read.
        ASSERT_TRUE(mSettings->SetTextOption("Import|AdvOptGrp|FileFormat|Fbx|Current_Take_Name", c.current));
        TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), 6, mTakes, scene, mover);
        ASSERT_TRUE(read.opened);
        EXPECT_TRUE(read.result);
        EXPECT_NE(TakesStackNamed(scene, "Scene"), nullptr);
        EXPECT_EQ(TakesStackNamed(scene, "Unselected"), nullptr);
        EXPECT_EQ(scene->GetTakeRecordCount(), 1);
        EXPECT_STREQ(scene->ActiveAnimStackName.GetText().GetChars(), c.expected);
    }
}

TEST_F(FbxReaderTakesFiles, Fbx6ImportOffsets)
{
    // Keys of the slide start at frame 1.
    struct Case {
        // Mode 1 adds the offset to the key times: 10 moves the first key from 1924423250 to
        // 1924423260. Mode 0 makes the offset the time of the first key: 5 puts it at 5, and 0 at
        // the start.
        int32_t mode;
        int64_t offset;
        int64_t firstKey;
    } cases[] = {{1, 0, kTakesFrame}, {1, 10, kTakesFrame + 10}, {0, 0, 0}, {0, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.offset);
        mTakes.DeleteAll();
        FbxTakeRecord* record = AddRecord("Scene");
        record->importOffsetMode = c.mode;
        record->importOffset = FbxTickTime(c.offset);
        // The span matches the unshifted slide, from frame 1 to frame 5. The last check of each
        // case needs it, as the span must be unchanged even when the keys have moved.
        record->localTimeSpan.Set(FbxTickTime(kTakesFrame), FbxTickTime(5 * kTakesFrame));
        FbxScene* scene = FbxScene::Create(mManager, "S6");
        FbxNode* mover = FbxNode::Create(mManager, "Mover");
        scene->RootProperty().ConnectSrcObject(mover);
        TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), 6, mTakes, scene, mover);
        FbxAnimStack* stack = TakesStackNamed(scene, "Scene");
        const TakesKeys keys = TakesKeysOf(TakesTranslationCurve(mover, stack, 0));
        ASSERT_EQ(keys.size(), 5u);
        EXPECT_EQ(keys[0].first, c.firstKey);
        // All keys must move by the same amount, so the distance from first to last stays four
        // frames whatever the mode and offset.
        EXPECT_EQ(keys[4].first - keys[0].first, 4 * kTakesFrame);
        // FBX 6 keeps the record's local span.
        EXPECT_EQ(stack->GetLocalTimeSpan().GetStart().Get(), kTakesFrame);
    }
}

TEST_F(FbxReaderTakesFiles, ImportOffsetWithoutKeysShiftsNothing)
{
    // A stack without any key: the earliest key is unknown, so nothing moves (no shift computed from an empty span).
    FbxAnimStack* stack = FbxAnimStack::CreateIn(mScene, "Empty");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(mScene, "Layer0");
    stack->AddMember(layer);
    FbxAnimCurveNode* node = layer->CreateCurveNode(mMover->LclTranslation);
    ASSERT_NE(node, nullptr);
    // The curve exists but has no keys, so the code does meet a curve and still finds no earliest
    // time to measure from.
    FbxAnimCurve* empty = node->CreateCurve(node->GetName(), 0);
    ASSERT_NE(empty, nullptr);
    // In mode 0 the shift is the offset minus the earliest key time. With no key there is no such
    // time, and the call still counts as successful.
    EXPECT_TRUE(ApplyTakeImportOffset6(mScene, stack, 0, FbxTickTime(100)));
    EXPECT_EQ(empty->KeyGetCount(), 0);

    FbxTakeRecord record;
    // The FBX 5 function is not given a stack, just the scene and the record, so the record
    // carries the name of the stack made above.
    record.name = "Empty";
    record.importName = "Empty";
    record.importOffsetMode = 0;
    record.importOffset = FbxTickTime(100);
    record.localTimeSpan.Set(FbxTickTime(10), FbxTickTime(20));
    EXPECT_TRUE(ApplyTakeImportOffset5(mScene, record));
    EXPECT_EQ(record.localTimeSpan.GetStart().Get(), 10);
    EXPECT_EQ(record.localTimeSpan.GetStop().Get(), 20);

    // With keys from 100 ticks on and offset 0, FBX 5 moves the keys and the record's local span by -100.
    empty->KeyModifyBegin();
    empty->KeyAdd(FbxTickTime(100));
    empty->KeyAdd(FbxTickTime(200));
    empty->KeyModifyEnd();
    // Now the shift can be worked out: 0 minus the earliest key at 100 gives -100. The keys go
    // from 100 and 200 to 0 and 100, and the span's start from 10 to -90.
    record.importOffset = FbxTickTime(0);
    EXPECT_TRUE(ApplyTakeImportOffset5(mScene, record));
    EXPECT_EQ(empty->KeyGetTime(0).Get(), 0);
    // FBX 5 moves the record's span along with the keys, whereas FBX 6 leaves it where it was, as
    // Fbx6ImportOffsets checks.
    EXPECT_EQ(record.localTimeSpan.GetStart().Get(), -90);
}

// ---- FBX 5 ----

TEST_F(FbxReaderTakesFiles, Fbx5TakesGiveTheSameCurves)
{
    AddRecord("Scene");
    TakesRead read(mManager, mSettings, sFolder->Disk("takes5.fbx"), 5, mTakes, mScene, mMover);
    ASSERT_TRUE(read.opened) << read.status.GetMessage();
    EXPECT_TRUE(read.result);
    FbxAnimStack* stack = TakesStackNamed(mScene, "Scene");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(TakesKeysOf(TakesTranslationCurve(mMover, stack, 0)), kTakesSlide);
    EXPECT_EQ(TakesTranslationCurve(mMover, stack, 1), nullptr);
    ASSERT_NE(mScene->FindTakeRecord("Scene"), nullptr);
}

TEST_F(FbxReaderTakesFiles, Fbx5KeepsTheMissingTakeFileReport)
{
    // The FBX 5 form of a take naming a missing take file: the block is read, the report stays.
    AddRecord("Missing");
    // The version passed in, not the file, chooses the read function and the table key, so this
    // runs the FBX 5 reader on the takes of takes6.fbx.
    TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), 5, mTakes, mScene, mMover);
    ASSERT_TRUE(read.opened);
    EXPECT_TRUE(read.result);
    EXPECT_EQ(TakesKeysOf(TakesTranslationCurve(mMover, TakesStackNamed(mScene, "Missing"), 0)).size(), 3u);
    EXPECT_EQ(read.status.GetCode(), 1);
    EXPECT_NE(std::strstr(read.status.GetMessage(), "missing.tak"), nullptr);
}

// A legacy channel holding a kernel with the value and the keys (time, value).
FbxChannelNode* TakesLegacyChannel(const char* name, float value, const TakesKeys& keys = {})
{
    // The kernel is handed to the channel and not freed by the tests. Keys are appended in the
    // order given, so callers list them by ascending time.
    FbxChannelNode* node = FbxChannelNode::Create(name);
    KFCurve* kernel = KFCurveCreate();
    // The default value is what the property receives when values are applied, even if the channel
    // has no keys: X with 1.5 and no keys sets the property to 1.5.
    kernel->SetDefaultValue(value);
    for (const auto& key : keys) kernel->KeyAppendFast(key.first, key.second);
    node->SetCurve(kernel);
    return node;
}

TEST_F(FbxReaderTakesFiles, Fbx5ChannelsApplyToPropertiesAtAnyDepth)
{
    // temp / Transform / T / X Y Z, and "visibility" in lower case.
    FbxChannelNode* temp = FbxChannelNode::Create("temp");
    FbxChannelNode* transform = FbxChannelNode::Create("Transform");
    FbxChannelNode* t = FbxChannelNode::Create("T");
    t->AddChild(TakesLegacyChannel("X", 1.5f));
    t->AddChild(TakesLegacyChannel("Y", 2.5f));
    t->AddChild(TakesLegacyChannel("Z", 3.5f, {{0, 3.5f}, {kTakesFrame, 4.5f}}));
    transform->AddChild(t);
    temp->AddChild(transform);
    temp->AddChild(TakesLegacyChannel("visibility", 0.25f));

    FbxAnimStack* stack = FbxAnimStack::CreateIn(mScene, "Take");
    FbxAnimLayer* layer = FbxAnimLayer::CreateIn(mScene, "Layer0");
    stack->AddMember(layer);
    FbxErrorState status;
    FbxReaderContext6 context(*mManager, status);
    FbxTakeReader reader(context, &mTakes);
    // The take functions are bypassed here, so the test has to name the layer that receives the
    // curve nodes.
    reader.SetCurrentLayer(layer);
    // The pass with defaults alone must come first. Both passes share one node and one layer, so
    // after a full application the curve node would exist and the null check would fail.
    for (bool defaultsOnly : {true, false}) {
        SCOPED_TRACE(defaultsOnly);
        FbxObjectProperty translation = mMover->LclTranslation;
        FbxObjectProperty visibility = mMover->FindProperty("Visibility");
        ApplyChannelToProperty(reader, FbxChannelNodeRef(temp), translation, defaultsOnly);
        // The search starts at the root both times: it has to go down two levels for the
        // translation but finds the visibility directly below, matching its name regardless of
        // case.
        ApplyChannelToProperty(reader, FbxChannelNodeRef(temp), visibility, defaultsOnly);
        double value[3] = {};
        ASSERT_TRUE(translation.GetValue(value, 14));
        EXPECT_EQ(value[0], 1.5);
        EXPECT_EQ(value[1], 2.5);
        EXPECT_EQ(value[2], 3.5);
        double shown = 0.0;
        ASSERT_TRUE(visibility.GetValue(&shown, 12));
        EXPECT_EQ(shown, 0.25);
        // Only a full application makes curve nodes, with curves for the channels that have keys.
        FbxObject* node = translation.GetCurveNodeInLayer(layer, false);
        ASSERT_EQ(node != nullptr, !defaultsOnly);
        if (node != nullptr) {
            auto* curveNode = static_cast<FbxAnimCurveNode*>(node);
            // X has a value but no keys, so it gets no curve although the node for the whole
            // translation exists.
            EXPECT_EQ(curveNode->GetCurve(0), nullptr);
            EXPECT_EQ(TakesKeysOf(curveNode->GetCurve(2)), (TakesKeys{{0, 3.5f}, {kTakesFrame, 4.5f}}));
        }
    }
    // Destroying the root is enough, because the channels below it were handed over with AddChild.
    FbxChannelNode::Destroy(temp);
}

TEST_F(FbxReaderTakesFiles, Fbx6MergeOptionKeepsTheReadKeys)
{
    ASSERT_TRUE(mSettings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Merge_Layer_and_Timewarp", true));
    AddRecord("Scene");
    AddRecord("Layered");
    TakesRead read(mManager, mSettings, sFolder->Disk("takes6.fbx"), 6, mTakes, mScene, mMover);
    ASSERT_TRUE(read.opened);
    EXPECT_TRUE(read.result);
    EXPECT_EQ(TakesKeysOf(TakesTranslationCurve(mMover, TakesStackNamed(mScene, "Scene"), 0)), kTakesSlide);
    // The two keys are those of the base layer. Keys of the layers above must not be added to them
    // when the merge option is on.
    EXPECT_EQ(TakesKeysOf(TakesTranslationCurve(mMover, TakesStackNamed(mScene, "Layered"), 0)).size(), 2u);
}

// ---- FBX 5 legacy hierarchy ----

TEST_F(FbxReaderTakesFiles, Fbx5LegacyHierarchyFromNames)
{
    for (bool link : {true, false}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(mSettings->SetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Link", link));
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        file.SetLegacyLayout(true);
        FbxReaderContext6 context(*mManager, status);
        context.version = 5;
        context.container = &file;
        context.settings = mSettings;
        FbxNode* root = FbxNode::Create(mManager, "Root");
        FbxNode* nodes[6];
        // B enters the table before A, so C ending up under B follows the order of names and not
        // the order in which the models were added.
        const char* names[6] = {"B", "A", "C", "D", "E", "F"};
        for (int i = 0; i < 6; ++i) {
            nodes[i] = FbxNode::Create(mManager, names[i]);
            context.modelTable.Add(names[i], nodes[i]);
        }
        FbxNode* b = nodes[0];
        FbxNode* a = nodes[1];
        FbxNode* c = nodes[2];
        FbxNode* d = nodes[3];
        FbxNode* e = nodes[4];
        FbxNode* f = nodes[5];
        // C is named by A and by B (B comes later in name order); "Ghost" names no model; E and F name each other.
        a->AddPendingChildName("C");
        a->AddPendingChildName("Ghost");
        b->AddPendingChildName("C");
        e->AddPendingChildName("F");
        f->AddPendingChildName("E");
        // A's mesh is skinned by a cluster linked to "D" by name.
        FbxMesh* mesh = FbxMesh::Create(mManager, "");
        // The cluster hangs below A through its mesh and skin and is given just a link name, so
        // the link to D has to be found through the model table.
        a->SetNodeAttribute(mesh);
        FbxSkin* skin = FbxSkin::Create(mManager, "");
        mesh->AttachDeformer(skin);
        FbxCluster* cluster = FbxCluster::Create(mManager, "");
        skin->AddCluster(cluster);
        cluster->SetLinkNameForRead("D");
        FbxSortedNameTable lookAt;
        FbxSortedNameTable upVector;
        // The key is the name of the target and the value is the node that looks at it: A looks at
        // C. "Nobody" is not a model, so B must end up without a target.
        lookAt.Add("C", a);
        lookAt.Add("Nobody", b);
        upVector.Add("D", a);

        EXPECT_TRUE(ResolveLegacyHierarchy(context, root, lookAt, upVector));
        EXPECT_EQ(c->GetParent(), b);
        EXPECT_EQ(a->GetParent(), root);
        EXPECT_EQ(b->GetParent(), root);
        EXPECT_EQ(d->GetParent(), root);
        // The pair naming each other: no loop, both reachable from the root.
        EXPECT_TRUE(e->GetParent() == root || f->GetParent() == root);
        // The search goes through all levels, so the node of the pair that hangs below the other
        // is found as well.
        EXPECT_NE(root->FindChildByName("E", true), nullptr);
        EXPECT_NE(root->FindChildByName("F", true), nullptr);
        // With the Link option off, the cluster gets no node but keeps the name "D"; the hierarchy
        // and the look-at targets are resolved either way.
        EXPECT_EQ(cluster->GetLink(), link ? d : nullptr);
        EXPECT_STREQ(cluster->GetLinkName().GetChars(), "D");
        EXPECT_EQ(a->GetLookAtTarget(), c);
        EXPECT_EQ(b->GetLookAtTarget(), nullptr);
        EXPECT_EQ(a->GetUpVectorTarget(), d);
    }
}

} // namespace
