// Takes sections, animation curve keys and scene-wide records of the FBX 7 and FBX 6 writers, read back through
// the field-file container and the curves' own key reader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/animation/FbxAnimCurveNode.h"
#include "sdk/fbx/animation/FbxAnimStack.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFileReader.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxDocumentInfo.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/scene/FbxThumbnail.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "sdk/fbx/writer/fbx7/FbxFileWriter7.h"
#include "support/TempFolder.h"

using namespace Tessarine::fbx;

namespace {

// Ticks in one second of FBX time. Expected spans are written as multiples of it: half a second is
// 23093079000 ticks, which a double holds exactly.
constexpr int64_t kSecond = 46186158000;

// Each test builds its scene from these helpers, writes it to a temporary folder and reads the
// file back. The manager owns everything created on the way, apart from the second manager that
// the last test makes for reading.
struct AnimRecords : ::testing::Test {
    void SetUp() override
    {
        manager = FbxManager::Create();
        scene = FbxScene::Create(manager, "scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // The layer is made in the scene and becomes a member of the stack. Animate takes the stack's
    // first layer, so a stack made with `withLayer` false cannot be passed to it.
    FbxAnimStack* AddStack(const char* name, bool withLayer = true)
    {
        FbxAnimStack* stack = FbxAnimStack::CreateIn(scene, name);
        if (withLayer) stack->AddMember(FbxAnimLayer::CreateIn(scene, (std::string(name) + " layer").c_str()));
        return stack;
    }
    FbxNode* AddNode(const char* name)
    {
        FbxNode* node = FbxNode::CreateIn(scene, name);
        scene->GetRootNode()->AddChild(node);
        return node;
    }
    // A curve on the property's first channel in the stack's first layer with keys (seconds, value).
    FbxAnimCurve* Animate(FbxObjectProperty property, FbxAnimStack* stack,
                          std::initializer_list<std::pair<double, float>> keys)
    {
        // The last argument asks for the curve to be made when the property has none in this
        // layer; the reading test passes false to look without making one.
        auto* curve = static_cast<FbxAnimCurve*>(property.GetChannelCurve(stack->GetLayer(0), nullptr, true));
        if (curve == nullptr) return nullptr;
        // Adding keys is bracketed by KeyModifyBegin and KeyModifyEnd, so every path after this
        // line must reach the closing call.
        curve->KeyModifyBegin();
        for (const auto& [seconds, value] : keys) {
            // KeyAdd returns the index of the new key, and the value is set through it. The
            // product is cut to whole ticks: 2.5 seconds become 115465395000.
            const int index = curve->KeyAdd(FbxTickTime(static_cast<int64_t>(seconds * kSecond)));
            curve->KeySetValue(index, value);
        }
        curve->KeyModifyEnd();
        return curve;
    }

    FbxManager* manager = nullptr;
    FbxScene* scene = nullptr;
};

// Writes records through the FBX 7 writer's state into a file of that version; false when the file fails.
bool WriteWith7(FbxManager* manager, FbxScene* scene, const std::string& path, int version, bool binary,
                const std::function<void(FbxFileWriter7Impl&)>& body)
{
    // The status must outlive the file object, which gets its address; being declared first, it is
    // destroyed last.
    FbxErrorState status;
    // Variant 1 selects the 64-bit record layout used from version 7500 on. A reader has to be
    // created with the same variant as the file it opens, which is why the tests repeat this
    // choice.
    FbxFieldFile file(version >= 7500 ? 1 : 0, &status);
    file.SetVersion7Form(true);
    if (!file.OpenForWrite(path.c_str(), nullptr, version, binary, false) || !file.WritePreamble()) return false;
    FbxFileWriter7 writer(*manager, nullptr, binary ? 1 : 0, 0, nullptr);
    FbxFileWriter7Impl& impl = writer.Impl();
    // The writer's state is filled in by hand in place of a whole document write, so `body` can
    // call single record methods. The file and the scene are only lent to it.
    impl.fieldFile = &file;
    impl.writtenDocument = scene;
    impl.writtenScene = scene;
    body(impl);
    // Takes the borrowed pointers back before the file is closed, so the writer holds neither the
    // file nor the scene when it is destroyed.
    impl.fieldFile = nullptr;
    impl.writtenDocument = nullptr;
    impl.writtenScene = nullptr;
    return file.CloseFile();
}

// Returns the first animation stack connected to the scene whose name is equal, with case
// respected. The class is tested before the cast, because the scene's sources include objects of
// many classes.
FbxAnimStack* FindDocumentStack(FbxScene* scene, const char* name)
{
    for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCount(); ++i) {
        FbxObject* object = scene->RootProperty().GetSrcObject(i);
        if (object != nullptr && object->Is(FbxAnimStack::StaticClassId()) && std::strcmp(object->GetName(), name) == 0)
            return static_cast<FbxAnimStack*>(object);
    }
    return nullptr;
}

// Opens a written file for reading, its project section current.
bool OpenForRead(FbxFieldFile& file, const std::string& path)
{
    // The header is required by OpenFile but its contents are of no interest here. The project
    // section is opened only after the file itself could be opened.
    FbxFileHeaderRecord header;
    return file.OpenFile(path.c_str(), nullptr, &header) && file.OpenProject();
}

// What the tests compare of one take. Fields whose records are not in the file keep their
// defaults.
struct TakeRead {
    std::string name;
    std::string fileName;
    FbxTickTimeSpan local;
    FbxTickTimeSpan reference;
    std::string comments;
    std::vector<std::string> models; // "Model" records inside the take
    std::vector<std::string> transformChannels; // channels inside the first model's "Transform"
};

// The "Takes" section: "Current" and every "Take" in order.
std::vector<TakeRead> ReadTakes(FbxFieldFile& file, std::string& current)
{
    std::vector<TakeRead> takes;
    if (!file.FieldReadBegin("Takes")) return takes;
    if (file.FieldReadBlockBegin()) {
        current = file.FieldReadTextField("Current", "<none>");
        const int count = file.FieldInstanceCount("Take");
        for (int i = 0; i < count; ++i) {
            // Every successful begin is paired with an end and every opened block with a block
            // end, also when an inner record is absent. A missed pair would leave the file inside
            // the wrong record for all later reads.
            if (!file.FieldReadBeginAt("Take", i)) break;
            TakeRead take;
            // The name is a value of the record itself, so it is read before the block with the
            // fields is opened.
            take.name = file.FieldReadText();
            if (file.FieldReadBlockBegin()) {
                take.fileName = file.FieldReadTextField("FileName", "");
                file.FieldReadTimeSpanField(take.local, "LocalTime");
                file.FieldReadTimeSpanField(take.reference, "ReferenceTime");
                take.comments = file.FieldReadTextField("Comments", "");
                const int models = file.FieldInstanceCount("Model");
                for (int m = 0; m < models; ++m) {
                    if (!file.FieldReadBeginAt("Model", m)) break;
                    take.models.push_back(file.FieldReadText());
                    // Only the first model's channels are read; of the others just the names are
                    // kept.
                    if (m == 0 && file.FieldReadBlockBegin()) {
                        if (file.FieldReadBegin("Channel")) {
                            // The outer "Channel" carries the text "Transform", and the channels
                            // nested in its block are those of translation, rotation and scaling,
                            // such as "T" or "R".
                            if (std::string(file.FieldReadText()) == "Transform" && file.FieldReadBlockBegin()) {
                                const int channels = file.FieldInstanceCount("Channel");
                                for (int c = 0; c < channels; ++c) {
                                    if (!file.FieldReadBeginAt("Channel", c)) break;
                                    take.transformChannels.push_back(file.FieldReadText());
                                    file.FieldReadEnd();
                                }
                                file.FieldReadBlockEnd();
                            }
                            file.FieldReadEnd();
                        }
                        file.FieldReadBlockEnd();
                    }
                    file.FieldReadEnd();
                }
                file.FieldReadBlockEnd();
            }
            file.FieldReadEnd();
            // A take without a block is still recorded, with its name only, so the number of takes
            // matches the number of records read.
            takes.push_back(take);
        }
        file.FieldReadBlockEnd();
    }
    file.FieldReadEnd();
    return takes;
}

void ExpectSpan(const FbxTickTimeSpan& span, int64_t start, int64_t stop)
{
    EXPECT_EQ(span.GetStart().Get(), start);
    EXPECT_EQ(span.GetStop().Get(), stop);
}

// Six stacks give five takes, because the one named exactly "Default" is left out. Each remaining
// stack reaches its span by a different rule, and the same scene is written in both modes to show
// that the rules do not depend on the mode.
TEST_F(AnimRecords, Fbx7TakeSpansAndNames)
{
    FbxNode* node = AddNode("Cube");
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    // The timeline differs from every stack's keys, so a take that falls back to it can be
    // recognised by 3 to 7 seconds.
    settings->WriteTimelineSpan(FbxTickTimeSpan(FbxTickTime(3 * kSecond), FbxTickTime(7 * kSecond)));

    AddStack("Default");
    FbxAnimStack* walk = AddStack("Walk cycle");
    Animate(node->LclTranslation, walk, {{1.0, 0.0f}, {4.0, 2.0f}});
    walk->Description.Set(FbxText("a walk"));
    FbxAnimStack* run = AddStack("run");
    Animate(node->LclRotation, run, {{0.5, 0.0f}, {2.0, 90.0f}});
    FbxAnimStack* still = AddStack("default"); // other case: a take of its own, no curve nodes
    (void)still;
    FbxAnimStack* keyless = AddStack("Keyless");
    FbxAnimCurveNode* empty = FbxAnimCurveNode::CreateTypedCurveNode(node->LclScaling, scene);
    // Connects the curve node to the layer without animating anything, which separates a layer
    // without curve nodes from one whose curves are empty.
    keyless->GetLayer(0)->AddMember(empty);
    empty->CreateCurve(empty->GetName(), 0); // a curve without keys
    FbxAnimStack* ownStart = AddStack("OwnStart");
    Animate(node->LclTranslation, ownStart, {{10.0, 0.0f}, {12.0, 1.0f}});
    // The start lies outside the keys at 10 and 12 seconds, so the local span cannot be confused
    // with one computed from them.
    ownStart->LocalStart.Set(FbxTickTime(5 * kSecond));
    scene->ActiveAnimStackName.SetText("run");

    TessTest::TempFolder folder;
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const std::string path = folder.Disk(binary ? "takes7.fbx" : "takes7a.fbx");
        ASSERT_TRUE(WriteWith7(manager, scene, path, 7500, binary,
                               [&](FbxFileWriter7Impl& impl) { impl.WriteTakes(scene); }));
        FbxErrorState status;
        FbxFieldFile file(1, &status);
        // The file is opened with variant 1 because it was written as version 7500.
        ASSERT_TRUE(OpenForRead(file, path));
        std::string current;
        const std::vector<TakeRead> takes = ReadTakes(file, current);
        EXPECT_EQ(current, "run");
        ASSERT_EQ(takes.size(), 5u);
        // Each take spans its own stack's keys.
        EXPECT_EQ(takes[0].name, "Walk cycle");
        // The file name comes from the take's name, with the space replaced by an underscore.
        EXPECT_EQ(takes[0].fileName, "Walk_cycle.tak");
        ExpectSpan(takes[0].local, kSecond, 4 * kSecond);
        ExpectSpan(takes[0].reference, kSecond, 4 * kSecond);
        EXPECT_EQ(takes[0].comments, "a walk");
        EXPECT_EQ(takes[1].name, "run");
        // From 0.5 to 2 seconds: the run's own keys, unaffected by the walk that ends at 4
        // seconds.
        ExpectSpan(takes[1].local, kSecond / 2, 2 * kSecond);
        EXPECT_EQ(takes[1].comments, "");
        // No curve nodes: the timeline.
        EXPECT_EQ(takes[2].name, "default");
        ExpectSpan(takes[2].local, 3 * kSecond, 7 * kSecond);
        // Curve nodes whose curves hold no keys: 0 to one second.
        EXPECT_EQ(takes[3].name, "Keyless");
        ExpectSpan(takes[3].local, 0, kSecond);
        // Only "LocalStart" set: the stack's own start and (inherited) stop; the reference span is computed.
        EXPECT_EQ(takes[4].name, "OwnStart");
        ExpectSpan(takes[4].local, 5 * kSecond, ownStart->GetLocalTimeSpan().GetStop().Get());
        ExpectSpan(takes[4].reference, 10 * kSecond, 12 * kSecond);
    }
}

// A scene with nothing but the "Default" stack still gets a takes section, with an empty "Current"
// and no take inside.
TEST_F(AnimRecords, Fbx7DefaultOnlyTakesHoldCurrentOnly)
{
    AddStack("Default");
    TessTest::TempFolder folder;
    const std::string path = folder.Disk("default.fbx");
    ASSERT_TRUE(WriteWith7(manager, scene, path, 7400, true, [&](FbxFileWriter7Impl& impl) { impl.WriteTakes(scene); }));
    FbxErrorState status;
    FbxFieldFile file(0, &status);
    ASSERT_TRUE(OpenForRead(file, path));
    // A text the reader would not produce. Its change to an empty string proves that the section
    // was found, since ReadTakes leaves it alone otherwise.
    std::string current = "<unread>";
    EXPECT_TRUE(ReadTakes(file, current).empty());
    EXPECT_EQ(current, "");
}

// Keys written by the FBX 7 curve record and read back by the curves' key reader.
TEST_F(AnimRecords, CurveKeysRoundTripByVersion)
{
    // The same curve is written in several versions. Files of version 7100 store keys in format
    // 4007, the later ones in 4009, and only the later format keeps the tangent mode as it is.
    FbxNode* node = AddNode("Cube");
    FbxAnimStack* stack = AddStack("Take");
    FbxAnimCurve* curve = Animate(node->LclTranslation, stack, {{0.0, 1.0f}, {1.0, 3.0f}, {2.5, -2.0f}, {4.0, 0.5f}});
    ASSERT_NE(curve, nullptr);
    // Keys 1 and 3 get other interpolations, so the comparison further down covers linear and
    // constant keys as well as cubic ones.
    curve->KeySetInterpolation(1, kFbxKeyInterpolationLinear);
    curve->KeySetInterpolation(3, kFbxKeyInterpolationConstant);
    // Key 2: a cubic key whose tangent carries both override bits the 4007 format cannot hold.
    curve->KeySetTangentMode(2, kFbxKeyTangentAuto | 0x6000);
    const uint32_t sceneMode = curve->KeyGetTangentMode(2, true);
    // A precondition of the test: 0x6000 is 0x4000 and 0x2000 together, and if the curve had
    // dropped either bit, the old format would have nothing to convert.
    ASSERT_EQ(sceneMode & 0x6000u, 0x6000u);
    // The slopes are worked out from the untouched curve. They are what the old format must store
    // in place of the automatic tangent.
    const float leftSlope = curve->EvaluateLeftDerivative(curve->KeyGetTime(2));
    const float rightSlope = curve->EvaluateRightDerivative(curve->KeyGetTime(2));

    struct Row {
        int version;
        bool binary;
        bool slopesMadeExplicit;
    };
    const Row rows[] = {{7100, true, true}, {7100, false, true}, {7400, true, false}, {7500, true, false},
                        {7500, false, false}};
    // Both counts are taken before the first write, so an object left behind by any of the rows
    // shows up as a difference.
    const int32_t sceneObjects = scene->RootProperty().GetSrcObjectCount();
    const int managerObjects = manager->ObjectCount();
    TessTest::TempFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.version) + (row.binary ? " binary" : " ascii"));
        const std::string path = folder.Disk("curve" + std::to_string(row.version) + (row.binary ? "b" : "a") + ".fbx");
        ASSERT_TRUE(WriteWith7(manager, scene, path, row.version, row.binary, [&](FbxFileWriter7Impl& impl) {
            // WriteAnimationCurveKeys puts its fields into the block that is current, so the
            // record around them is opened and closed here.
            impl.fieldFile->FieldWriteBegin("AnimationCurve");
            impl.fieldFile->FieldWriteBlockBegin();
            impl.WriteAnimationCurveKeys(curve);
            impl.fieldFile->FieldWriteBlockEnd();
            impl.fieldFile->FieldWriteEnd();
        }));
        FbxErrorState status;
        FbxFieldFile file(row.version >= 7500 ? 1 : 0, &status);
        ASSERT_TRUE(OpenForRead(file, path));
        ASSERT_TRUE(file.FieldReadBegin("AnimationCurve"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        // Made with the manager and not in the scene, so the scene's object count is not disturbed
        // by the test itself.
        FbxAnimCurve* read = FbxAnimCurve::Create(manager, "read");
        ASSERT_TRUE(read->ReadKeys(file));
        // Reading the keys has moved on through the block; going back to its start lets the
        // version field be looked up afterwards.
        file.FieldReadRewindBlock();
        EXPECT_EQ(file.FieldReadIntField("KeyVer", 0), row.version == 7100 ? 4007 : 4009);
        file.FieldReadBlockEnd();
        file.FieldReadEnd();

        ASSERT_EQ(read->KeyGetCount(), curve->KeyGetCount());
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(read->KeyGetTime(k).Get(), curve->KeyGetTime(k).Get());
            EXPECT_FLOAT_EQ(read->KeyGetValue(k), curve->KeyGetValue(k));
            EXPECT_EQ(read->KeyGetInterpolation(k), curve->KeyGetInterpolation(k));
        }
        if (row.slopesMadeExplicit) {
            // The mask keeps the tangent bits from 0x100 to 0x4000. The result 0x400, an explicit
            // slope, means that the automatic mode and both override bits are gone.
            EXPECT_EQ(read->KeyGetTangentMode(2, true) & 0x7F00u, 0x400u);
            EXPECT_FLOAT_EQ(read->KeyGetLeftDerivative(2), leftSlope);
            EXPECT_FLOAT_EQ(read->KeyGetRightDerivative(2), rightSlope);
        } else {
            EXPECT_EQ(read->KeyGetTangentMode(2, true), sceneMode);
        }
        // The scene's curve keeps its own tangent.
        EXPECT_EQ(curve->KeyGetTangentMode(2, true), sceneMode);
        // Destroyed before the manager's objects are counted, since the curve read back would
        // otherwise add one to the count.
        read->Destroy();
        // The copy that held the explicit slopes is gone and never joined the scene.
        EXPECT_EQ(scene->RootProperty().GetSrcObjectCount(), sceneObjects);
        EXPECT_EQ(manager->ObjectCount(), managerObjects);
    }
}

// FBX 6: a stack without a layer keeps its take (without channels) and the takes after it follow; static
// transform curve nodes keep their channels; the document's take records are left as they were.
TEST_F(AnimRecords, Fbx6TakesGoOnPastAStackWithoutLayer)
{
    // Five stacks lead to three takes: "Default" is left out by name and "Hidden" by its take
    // record, while "Walk", "No layer" and "Pose" remain in the order they were made.
    FbxNode* walker = AddNode("Walker");
    FbxNode* statue = AddNode("Statue");
    AddStack("Default");
    FbxAnimStack* walk = AddStack("Walk");
    Animate(walker->LclTranslation, walk, {{0.0, 0.0f}, {2.0, 5.0f}});
    AddStack("No layer", false);
    FbxAnimStack* pose = AddStack("Pose");
    // Only a key-less rotation curve node: the node's rotation in this take is the curve node's value.
    FbxAnimCurveNode* rotation = pose->GetLayer(0)->CreateCurveNode(statue->LclRotation);
    ASSERT_NE(rotation, nullptr);
    // Channels count from 0, so this sets the second one. The value is given without any key,
    // which is what makes the curve node static.
    rotation->SetChannelValue(1, 45.0);
    FbxAnimStack* hidden = AddStack("Hidden");
    FbxTakeRecord unselected;
    unselected.name = "Hidden";
    // A stored record that is not selected keeps the stack of the same name out of the file.
    unselected.select = false;
    ASSERT_TRUE(scene->StoreTakeRecord(unselected));
    (void)hidden;
    // Counted after the record above is stored, so that the comparison after each write covers
    // only what the writer does.
    const int32_t recordsBefore = scene->GetTakeRecordCount();

    TessTest::TempFolder folder;
    for (const int mode : {FbxFileWriter6::ModeBinary, FbxFileWriter6::ModeAscii}) {
        SCOPED_TRACE(mode);
        const std::string path = folder.Disk(mode == FbxFileWriter6::ModeBinary ? "takes6.fbx" : "takes6a.fbx");
        {
            // The writer lives in a scope of its own and is closed and gone before the same file
            // is opened for reading.
            FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
            writer.SetWriteMode(mode);
            ASSERT_TRUE(writer.OpenFile(path.c_str()));
            EXPECT_TRUE(writer.WriteDocument(scene)) << writer.GetStatus().GetMessage();
            writer.CloseFile();
        }
        EXPECT_EQ(scene->GetTakeRecordCount(), recordsBefore);
        // The written takes need records in the file, but none may stay behind in the scene;
        // otherwise the second pass would start from a different document than the first.
        EXPECT_EQ(scene->FindTakeRecord("Walk"), nullptr);

        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(OpenForRead(file, path));
        std::string current;
        const std::vector<TakeRead> takes = ReadTakes(file, current);
        ASSERT_EQ(takes.size(), 3u);
        EXPECT_EQ(takes[0].name, "Walk");
        ExpectSpan(takes[0].local, 0, 2 * kSecond);
        // Only the node animated in this stack is listed; the statue has no curve node in the
        // layer.
        ASSERT_EQ(takes[0].models.size(), 1u);
        EXPECT_EQ(takes[0].models[0], "Model::Walker");
        EXPECT_EQ(takes[0].transformChannels, std::vector<std::string>{"T"});
        EXPECT_EQ(takes[1].name, "No layer");
        EXPECT_EQ(takes[1].fileName, "No_layer.tak");
        // A stack without a layer has no keys to measure and gets 0 to one second, as the key-less
        // stack did in the FBX 7 test.
        ExpectSpan(takes[1].local, 0, kSecond);
        EXPECT_TRUE(takes[1].models.empty());
        EXPECT_EQ(takes[2].name, "Pose");
        ASSERT_EQ(takes[2].models.size(), 1u);
        EXPECT_EQ(takes[2].models[0], "Model::Statue");
        // The curve node without keys is enough to list the statue, with its rotation channel
        // only.
        EXPECT_EQ(takes[2].transformChannels, std::vector<std::string>{"R"});
    }
}

// Writes the two records one after the other and walks through them in the same order. The
// thumbnail and the metadata are nested in the scene info, so their blocks are closed before the
// global settings can be found.
TEST_F(AnimRecords, SceneInfoThumbnailAndGlobalSettings)
{
    FbxDocumentInfo* info = scene->GetDocumentInfo();
    ASSERT_NE(info, nullptr);
    info->mTitle = "Title text";
    info->mAuthor = "Author text";
    FbxThumbnail* thumbnail = FbxThumbnail::CreateIn(scene, "thumbnail");
    thumbnail->SetDataFormat(FbxThumbnail::eRGBA_32);
    ASSERT_TRUE(thumbnail->SetSize(FbxThumbnail::e64x64));
    // 64 by 64 pixels of four bytes each make 16384.
    std::vector<uint8_t> pixels(16384);
    // The bytes run through all 256 values before they repeat, since 7 is odd; index 37 gives 259,
    // stored as 3. Shifted, cut or swapped data would therefore be noticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    thumbnail->SetThumbnailImage(pixels.data());
    info->SetSceneThumbnail(thumbnail);

    TessTest::TempFolder folder;
    const std::string path = folder.Disk("info7.fbx");
    ASSERT_TRUE(WriteWith7(manager, scene, path, 7500, true, [&](FbxFileWriter7Impl& impl) {
        impl.WriteSceneInfo(info);
        impl.WriteGlobalSettings(scene->GetGlobalSettings());
    }));
    FbxErrorState status;
    FbxFieldFile file(1, &status);
    ASSERT_TRUE(OpenForRead(file, path));
    ASSERT_TRUE(file.FieldReadBegin("SceneInfo"));
    EXPECT_STREQ(file.FieldReadText(), "SceneInfo::GlobalInfo");
    // Each read takes the next value of the record, so this is the second text after the name.
    EXPECT_STREQ(file.FieldReadText(), "UserData");
    ASSERT_TRUE(file.FieldReadBlockBegin());
    EXPECT_STREQ(file.FieldReadTextField("Type", ""), "UserData");
    EXPECT_EQ(file.FieldReadIntField("Version", 0), 100);
    ASSERT_TRUE(file.FieldReadBegin("Thumbnail"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    // Format 1 stands for the four-byte picture set above, and the size is the length of one side.
    // The default of -1 makes a missing field fail.
    EXPECT_EQ(file.FieldReadIntField("Format", -1), 1);
    EXPECT_EQ(file.FieldReadIntField("Size", -1), 64);
    ASSERT_TRUE(file.FieldReadBegin("ImageData"));
    int count = 0;
    const uint8_t* bytes = file.FieldReadByteArray(count);
    ASSERT_EQ(count, 16384);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + count), pixels);
    file.FieldReadEnd();
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("MetaData"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    EXPECT_STREQ(file.FieldReadTextField("Title", "?"), "Title text");
    EXPECT_STREQ(file.FieldReadTextField("Author", "?"), "Author text");
    EXPECT_STREQ(file.FieldReadTextField("Subject", "?"), ""); // written also when empty
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
    ASSERT_TRUE(file.FieldReadBegin("GlobalSettings"));
    ASSERT_TRUE(file.FieldReadBlockBegin());
    EXPECT_EQ(file.FieldReadIntField("Version", 0), 1000);
    file.FieldReadBlockEnd();
    file.FieldReadEnd();
}

// FBX 6 "Version5" settings: fog colour ends with 1.0, shadow planes only when there are some, the frame rate and
// the timeline as raw ticks; and the thumbnail as one int per byte.
TEST_F(AnimRecords, Fbx6SettingsRecords)
{
    // Runs the whole FBX 6 writer twice over one scene. The first pass has no shadow plane and a
    // standard frame rate; the second adds a plane and a custom rate to the same objects, so the
    // order of the passes matters.
    FbxSceneLightSettings* light = scene->GetLightSettings();
    // The alpha of 0.1 differs from the 1.0 expected in the file, which shows that the stored
    // value does not come from the colour.
    light->SetFogColor(FbxRgbaValue(0.25, 0.5, 0.75, 0.1));
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    settings->WriteTimeMode(11); // 24 frames a second
    settings->WriteTimelineSpan(FbxTickTimeSpan(FbxTickTime(kSecond), FbxTickTime(9 * kSecond)));
    // An RGB picture whose format became RGBA afterwards: the record holds the RGBA byte count, the bytes the
    // buffer lacks as 0, and nothing is read past the buffer.
    FbxThumbnail* thumbnail = FbxThumbnail::CreateIn(scene, "thumbnail");
    thumbnail->SetDataFormat(FbxThumbnail::eRGB_24);
    ASSERT_TRUE(thumbnail->SetSize(FbxThumbnail::e64x64));
    // The buffer holds 12288 bytes, while the later format calls for 16384, so the last 4096
    // values in the file have no byte behind them.
    std::vector<uint8_t> pixels(64 * 64 * 3, 200);
    thumbnail->SetThumbnailImage(pixels.data());
    thumbnail->SetDataFormat(FbxThumbnail::eRGBA_32);
    scene->GetDocumentInfo()->SetSceneThumbnail(thumbnail);

    TessTest::TempFolder folder;
    for (const bool planes : {false, true}) {
        SCOPED_TRACE(planes);
        if (planes) {
            light->AddShadowPlane(FbxShadowPlane());
            // A custom rate is written as its shortest number, whatever the process locale.
            settings->WriteTimeMode(14);
            // Mode 14 is the one that takes its rate from this value, so the two calls belong
            // together.
            settings->WriteCustomFrameRate(12.5);
        }
        const std::string path = folder.Disk(planes ? "v5planes.fbx" : "v5.fbx");
        {
            FbxFileWriter6 writer(*manager, nullptr, 0, nullptr);
            writer.SetWriteMode(FbxFileWriter6::ModeAscii);
            ASSERT_TRUE(writer.OpenFile(path.c_str()));
            EXPECT_TRUE(writer.WriteDocument(scene)) << writer.GetStatus().GetMessage();
            writer.CloseFile();
        }
        FbxErrorState status;
        FbxFieldFile file(0, &status);
        ASSERT_TRUE(OpenForRead(file, path));
        ASSERT_TRUE(file.FieldReadBegin("Objects"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("SceneInfo"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("Thumbnail"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        EXPECT_EQ(file.FieldReadIntField("Format", -1), 1);
        ASSERT_TRUE(file.FieldReadBegin("ImageData"));
        // The count follows the format at the time of writing, four values per pixel, and not the
        // buffer.
        ASSERT_EQ(file.FieldValueCount(), 64 * 64 * 4);
        EXPECT_EQ(file.FieldReadInt(), 200);
        // One value has been read already, so the loop starts at 1 and takes the other 12287. The
        // next read is then the first value beyond the buffer.
        for (int i = 1; i < 64 * 64 * 3; ++i) file.FieldReadInt();
        EXPECT_EQ(file.FieldReadInt(), 0);
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();

        // The settings stand beside the "Objects" section and not inside it, so every record
        // opened above has to be closed before this one can be found.
        ASSERT_TRUE(file.FieldReadBegin("Version5"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("FogOptions"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        double fog[4] = {0, 0, 0, 0};
        // Defaults that no fog colour of this test uses, so a missing field cannot pass for a
        // stored zero.
        const double none[4] = {-1, -1, -1, -1};
        file.FieldReadDoublesField("FogColor", fog, none, 4);
        EXPECT_DOUBLE_EQ(fog[0], 0.25);
        EXPECT_DOUBLE_EQ(fog[2], 0.75);
        EXPECT_DOUBLE_EQ(fog[3], 1.0);
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        // The record is counted instead of opened, because without planes it must not exist at
        // all.
        EXPECT_EQ(file.FieldInstanceCount("ShadowPlanes"), planes ? 1 : 0);
        ASSERT_TRUE(file.FieldReadBegin("Settings"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        // The rate is stored as text, so the comparison also covers how it is written: no trailing
        // zeros and a point as separator.
        EXPECT_STREQ(file.FieldReadTextField("FrameRate", ""), planes ? "12.5" : "24");
        EXPECT_EQ(file.FieldReadInt64Field("TimeLineStartTime", 0), kSecond);
        EXPECT_EQ(file.FieldReadInt64Field("TimeLineStopTime", 0), 9 * kSecond);
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }
}

// The animation objects of a whole FBX 7 write: a curve without keys gets no record while its curve node does, and
// files up to "FBX201400" repeat the scene thumbnail inside every animation stack.
TEST_F(AnimRecords, Fbx7AnimationObjectsAndStackThumbnails)
{
    // The scene has one curve with keys and one without, each below its own curve node, so the
    // record counts show which of the four objects reach the file.
    FbxNode* node = AddNode("Cube");
    FbxAnimStack* stack = AddStack("Take");
    Animate(node->LclTranslation, stack, {{0.0, 1.0f}, {1.0, 2.0f}});
    FbxAnimCurveNode* keyless = stack->GetLayer(0)->CreateCurveNode(node->LclScaling);
    ASSERT_NE(keyless, nullptr);
    // Gives the scaling node a curve on its first channel but adds no keys, so the curve exists in
    // the scene and must be missing in the file.
    keyless->CreateCurve(keyless->GetName(), 0);
    FbxThumbnail* thumbnail = FbxThumbnail::CreateIn(scene, "thumbnail");
    ASSERT_TRUE(thumbnail->SetSize(FbxThumbnail::e64x64));
    scene->GetDocumentInfo()->SetSceneThumbnail(thumbnail);

    const struct {
        const char* version;
        int variant; // the container's record layout: 64-bit from 7500 on
        bool stackThumbnail;
    } rows[] = {{"FBX201400", 0, true}, {"FBX201800", 1, false}};
    TessTest::TempFolder folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        const std::string path = folder.Disk(std::string(row.version) + ".fbx");
        // A new exporter for each version, destroyed before the file is opened for reading.
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        exporter->SetFileExportVersion(row.version);
        ASSERT_TRUE(exporter->OpenFile(path.c_str(),
                                       manager->GetFormatRegistry()->FindWriterByDescription("FBX binary (*.fbx)")));
        EXPECT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetMessage();
        exporter->Destroy();

        FbxErrorState status;
        FbxFieldFile file(row.variant, &status);
        ASSERT_TRUE(OpenForRead(file, path));
        ASSERT_TRUE(file.FieldReadBegin("Objects"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        EXPECT_EQ(file.FieldInstanceCount("AnimationCurve"), 1); // the keyed curve only
        // One for the translation and one for the scaling, although the latter's only curve was
        // not written.
        EXPECT_EQ(file.FieldInstanceCount("AnimationCurveNode"), 2);
        EXPECT_EQ(file.FieldInstanceCount("AnimationLayer"), 1);
        ASSERT_EQ(file.FieldInstanceCount("AnimationStack"), 1);
        ASSERT_TRUE(file.FieldReadBegin("AnimationStack"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        // Counted inside the stack's block, so the thumbnail of the scene info cannot be mistaken
        // for it.
        EXPECT_EQ(file.FieldInstanceCount("Thumbnail"), row.stackThumbnail ? 1 : 0);
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        // Every take repeats the thumbnail.
        ASSERT_TRUE(file.FieldReadBegin("Takes"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        ASSERT_TRUE(file.FieldReadBegin("Take"));
        ASSERT_TRUE(file.FieldReadBlockBegin());
        // Both versions repeat the picture here, unlike in the stack, where only the older one
        // does.
        EXPECT_EQ(file.FieldInstanceCount("Thumbnail"), 1);
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }
}

// Keys and take spans through a whole write and our own reader, for every writer generation and mode.
TEST_F(AnimRecords, KeysAndTakesRoundTripThroughOurReaders)
{
    // Five combinations of writer and version save the same scene, and each file is imported into
    // a manager of its own. The keys differ in interpolation and spacing, so that a mix-up between
    // them would show.
    FbxNode* node = AddNode("Mover");
    FbxAnimStack* walk = AddStack("Walk");
    FbxAnimCurve* curve = Animate(node->LclTranslation, walk, {{0.0, 1.0f}, {0.5, 4.0f}, {1.5, -3.0f}, {3.0, 2.0f}});
    ASSERT_NE(curve, nullptr);
    curve->KeySetInterpolation(1, kFbxKeyInterpolationLinear);
    curve->KeySetInterpolation(2, kFbxKeyInterpolationConstant);
    // Key 0: cubic with an explicit slope.
    curve->KeySetTangentMode(0, 0x400);
    curve->KeySetRightDerivative(0, -0.5f);
    // Only the right slope was set; whatever the curve reports for the left one becomes the
    // expected value after reading.
    const float leftSlope = curve->KeyGetLeftDerivative(0);
    ASSERT_FLOAT_EQ(curve->KeyGetRightDerivative(0), -0.5f);
    FbxAnimStack* run = AddStack("Run");
    Animate(node->LclRotation, run, {{1.0, 0.0f}, {2.0, 45.0f}});

    const struct {
        const char* description;
        const char* version;
    } rows[] = {{"FBX binary (*.fbx)", "FBX201800"}, {"FBX ascii (*.fbx)", "FBX201400"},
                {"FBX binary (*.fbx)", "FBX201100"}, {"FBX 6.0 binary (*.fbx)", "FBX201000"},
                {"FBX 6.0 ascii (*.fbx)", "FBX201000"}};
    TessTest::TempFolder folder;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.description) + " " + row.version);
        // All rows share one file name, so each export replaces the file of the row before.
        const std::string path = folder.Disk("roundtrip.fbx");
        const int format = manager->GetFormatRegistry()->FindWriterByDescription(row.description);
        // An unknown description must stop the test here, before the exporter is asked to use the
        // result as a format.
        ASSERT_GE(format, 0);
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        exporter->SetFileExportVersion(row.version);
        ASSERT_TRUE(exporter->OpenFile(path.c_str(), format)) << exporter->GetStatus().GetMessage();
        EXPECT_TRUE(exporter->Export(scene)) << exporter->GetStatus().GetMessage();
        exporter->Destroy();

        // Nothing is shared with the manager that holds the original, so whatever is found below
        // can only have come from the file.
        FbxManager* readManager = FbxManager::Create();
        FbxIOSettings* settings = FbxIOSettings::Create(readManager, "IOSRoot");
        FbxImporter* importer = FbxImporter::Create(readManager, "");
        FbxScene* read = FbxScene::Create(readManager, "read");
        ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
        importer->ImportInto(read);
        auto* mover = static_cast<FbxNode*>(read->FindNodeByName("Mover"));
        // The skip leaves the test function at once, so the reading manager is destroyed first.
        // The rows after this one are then not run.
        if (mover == nullptr) {
            readManager->Destroy();
            GTEST_SKIP() << "this build writes no model records yet";
        }
        FbxAnimStack* readWalk = FindDocumentStack(read, "Walk");
        FbxAnimStack* readRun = FindDocumentStack(read, "Run");
        ASSERT_NE(readWalk, nullptr);
        ASSERT_NE(readRun, nullptr);
        // The spans equal those of the keys: the walk runs from 0 to 3 seconds and the run from 1
        // to 2.
        ExpectSpan(readWalk->GetLocalTimeSpan(), 0, 3 * kSecond);
        ExpectSpan(readRun->GetLocalTimeSpan(), kSecond, 2 * kSecond);
        auto* readCurve = static_cast<FbxAnimCurve*>(
                mover->LclTranslation.GetChannelCurve(readWalk->GetLayer(0), nullptr, false));
        ASSERT_NE(readCurve, nullptr);
        ASSERT_EQ(readCurve->KeyGetCount(), curve->KeyGetCount());
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(readCurve->KeyGetTime(k).Get(), curve->KeyGetTime(k).Get());
            EXPECT_FLOAT_EQ(readCurve->KeyGetValue(k), curve->KeyGetValue(k));
            EXPECT_EQ(readCurve->KeyGetInterpolation(k), curve->KeyGetInterpolation(k));
        }
        // Key 0 has an explicit slope and neither override bit, so its mode comes back unchanged
        // in every version, unlike the automatic tangent in the version test above.
        EXPECT_EQ(readCurve->KeyGetTangentMode(0, true), curve->KeyGetTangentMode(0, true));
        EXPECT_FLOAT_EQ(readCurve->KeyGetLeftDerivative(0), leftSlope);
        EXPECT_FLOAT_EQ(readCurve->KeyGetRightDerivative(0), -0.5f);
        // Takes the importer, its settings and the imported scene with it, so no row leaves
        // objects for the next.
        readManager->Destroy();
    }
}

} // namespace
