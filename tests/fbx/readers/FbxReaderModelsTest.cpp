// Models, node attributes, poses, character poses, the camera switcher and the FBX 5/6 scene settings, read from
// small ASCII files.
#include "animation/FbxAnimNodeTestSupport.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/readers/FbxFileReader7.h"
#include "sdk/fbx/readers/FbxReaderModels.h"
#include "sdk/fbx/readers/FbxReaderObjects.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxMarker.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/shading/FbxFileTexture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace Tessarine::fbx;

// An ASCII FBX file written from the text and opened, its first section current.
class ModelsAsciiFile {
public:
    // Writes the text to a temporary file, opens it and deletes it again. The outcome is left in
    // `opened`, so a test has to assert that flag before it reads anything. The file object is
    // given the address of `status`, which is why a failed assertion can print `ascii.status`.
    explicit ModelsAsciiFile(const std::string& text) : file(1, &status)
    {
        // The counter is shared by the instances in this process, so two files opened in one test
        // run get different names.
        static int counter = 0;
        const std::string path = ::testing::TempDir() + "models_" + std::to_string(++counter) + ".fbx";
        {
            // The inner scope closes the stream, and so flushes it, before the same path is opened
            // for reading. Binary mode keeps each "\n" of the text as one byte on every platform.
            std::ofstream out(path, std::ios::binary);
            out << text;
        }
        // OpenProject runs just when OpenFile has succeeded; either failure leaves `opened` false.
        opened = file.OpenFile(path.c_str(), nullptr, nullptr) && file.OpenProject();
        std::remove(path.c_str());
    }

    // Enters the block of the next unread record of the type; its values are skipped.
    bool Enter(const char* type)
    {
        // On false nothing is left open: a missing field was never begun, and a field without a
        // block is ended again below. A caller therefore pairs Leave() with a true result and not
        // with a false one.
        if (!file.FieldReadBegin(type)) return false;
        if (file.FieldReadBlockBegin()) return true;
        file.FieldReadEnd();
        return false;
    }
    // Closes what Enter() opened, in reverse order: the block first, then the field that holds it.
    // Call it once per successful Enter(), or the next Enter() searches at the wrong level.
    void Leave()
    {
        file.FieldReadBlockEnd();
        file.FieldReadEnd();
    }

    // Has to stay declared before `file`: members are constructed in declaration order, and the
    // constructor hands this object's address to `file`.
    FbxErrorState status;
    FbxFieldFile file;
    bool opened = false;
};

// Builds the text that precedes the sections of a test file. The title line takes its digits from
// the version: 7400 gives 7400 / 1000 = 7 and 7400 / 100 % 10 = 4, so "7.4.0"; 6100 gives "6.1.0".
// The full number goes into the FBXVersion field.
std::string ModelsHeader(int version)
{
    return "; FBX " + std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10)
           + ".0 project file\nFBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: "
           + std::to_string(version) + "\n}\n";
}

// A manager with an FBX 7 reader reading the given container.
class ModelsReaderTest : public ::testing::Test {
protected:
    // The reader gets a null pointer where the Blender test at the end of the suite passes an
    // importer. The tests that use this reader call the read functions on its private state and
    // never open a file through it.
    void SetUp() override
    {
        manager = FbxManager::Create();
        reader = std::make_unique<FbxFileReader7>(*manager, nullptr, 0, &readerStatus);
    }
    // The container is a local of the test body and is already destroyed when this runs, so the
    // pointer is dropped before the reader goes. The manager comes last because the reader was
    // built on it.
    void TearDown() override
    {
        reader->Private().container = nullptr;
        reader.reset();
        manager->Destroy();
    }
    // Lends the file to the reader without handing over ownership. The ModelsAsciiFile has to
    // outlive every read made through the returned state.
    FbxFileReader7Private& Use(ModelsAsciiFile& ascii)
    {
        reader->Private().container = &ascii.file;
        return reader->Private();
    }

    FbxManager* manager = nullptr;
    FbxErrorState readerStatus;
    std::unique_ptr<FbxFileReader7> reader;
};

// Builds by hand the record that is passed along with an object to the read functions. The type is
// set to "NodeAttribute"; tests that read an FBX 6 model through ReadNode6 overwrite it with
// "Model". `version` is the major number, 7 unless given, not the four-digit file version.
FbxObjectRecord ModelsRecord(int64_t id, const char* subtype, const char* name, int version = 7)
{
    FbxObjectRecord record;
    record.type = "NodeAttribute";
    record.id = id;
    record.subtype = subtype;
    record.name = name;
    record.version = version;
    return record;
}

// Compares a three-component property by name. The failed assertion inside returns from this
// helper alone, so the calling test goes on with its next line.
void ModelsDouble3(const FbxObject& object, const char* name, double x, double y, double z)
{
    // Starting at -1 makes a getter that writes nothing show up, since the expected values in
    // these tests are not -1 throughout.
    double value[3] = {-1, -1, -1};
    const FbxObjectProperty property = object.FindProperty(name);
    ASSERT_TRUE(property.IsValid()) << name;
    property.GetDouble3(value);
    EXPECT_DOUBLE_EQ(value[0], x) << name;
    EXPECT_DOUBLE_EQ(value[1], y) << name;
    EXPECT_DOUBLE_EQ(value[2], z) << name;
}

double ModelsDouble(const FbxObject& object, const char* name) { return object.FindProperty(name).GetDouble(); }

// Reads four models that differ in version, shading and culling text, and checks what each field
// becomes, including when it is absent.
TEST_F(ModelsReaderTest, ModelVersionShadingCullingAndTargetRotations)
{
    ModelsAsciiFile ascii(ModelsHeader(7400)
                          + "Objects:  {\n"
                            "\tModel: 1, \"Model::a\", \"Null\" {\n"
                            "\t\tVersion: 231\n\t\tShading: W\n\t\tCulling: \"CullingOnCW\"\n\t}\n"
                            "\tModel: 2, \"Model::b\", \"Null\" {\n"
                            "\t\tVersion: 232\n\t\tShading: w\n\t\tCulling: \"cullingoncw\"\n"
                            "\t\tPostTargetRotation: 1.5,2.5,3.5\n\t}\n"
                            "\tModel: 3, \"Model::c\", \"Null\" {\n\t\tShading: T\n\t}\n"
                            "\tModel: 4, \"Model::d\", \"Null\" {\n\t}\n"
                            "}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxFileReader7Private& state = Use(ascii);
    ASSERT_TRUE(ascii.Enter("Objects"));
    // One row per model, in file order. Version 231 and a missing version both give a legacy
    // model, while 232 does not. "W" gives shading 1 and "T" gives 4, but the lower-case "w" gives
    // 0; "CullingOnCW" gives 2 and "cullingoncw" gives 0, so both texts are matched with their
    // case. The target rotation is 0 unless the block states it.
    const struct {
        bool legacy;
        int shading;
        int culling;
        double post;
    } rows[] = {{true, 1, 2, 0.0}, {false, 0, 0, 1.5}, {true, 4, 0, 0.0}, {true, 0, 0, 0.0}};
    for (const auto& row : rows) {
        // Each call moves on to the next unread "Model", which ties the order of `rows` to the
        // order of the blocks in the text.
        ASSERT_TRUE(ascii.Enter("Model"));
        FbxNode* node = FbxNode::Create(manager, "node");
        // The same id and name are passed for the four nodes; what differs between the rows comes
        // from the block that is current.
        EXPECT_TRUE(ReadNode7(state, *node, ModelsRecord(1, "Null", "node")));
        ascii.Leave();
        EXPECT_EQ(node->IsLegacyModel(), row.legacy);
        EXPECT_EQ(node->GetShadingMode(), row.shading);
        EXPECT_EQ(node->GetCullingType(), row.culling);
        EXPECT_DOUBLE_EQ(node->GetPostTargetRotation()[0], row.post);
    }
}

// Takes nine attribute records through creation and reading, one for each way the reader treats a
// subtype, then checks the resulting class and values.
TEST_F(ModelsReaderTest, NodeAttributesOfEachKind)
{
    ModelsAsciiFile ascii(ModelsHeader(7400)
                          + "Objects:  {\n"
                            "\tNodeAttribute: 10, \"NodeAttribute::n\", \"Null\" {\n"
                            "\t\tProperties:  {\n\t\t\tSize: 2.5\n\t\t}\n\t}\n"
                            "\tNodeAttribute: 11, \"NodeAttribute::ln\", \"LimbNode\" {\n\t\tSize: 1.5\n\t}\n"
                            "\tNodeAttribute: 12, \"NodeAttribute::ln2\", \"LimbNode\" {\n"
                            "\t\tProperties:  {\n\t\t\tSize: 1.5\n\t\t\tColor: 0.25,0.5,0.75\n\t\t}\n\t}\n"
                            "\tNodeAttribute: 13, \"NodeAttribute::l\", \"Limb\" {\n\t\tLimbLength: 4.0\n\t}\n"
                            "\tNodeAttribute: 14, \"NodeAttribute::ik\", \"IKEffector\" {\n\t}\n"
                            "\tNodeAttribute: 15, \"NodeAttribute::cam\", \"Camera\" {\n"
                            "\t\tPosition: 1.0,2.0,3.0\n\t}\n"
                            "\tNodeAttribute: 16, \"NodeAttribute::sw\", \"CameraSwitcher\" {\n"
                            "\t\tCameraId: 2\n\t\tCameraIndexName: \"Model::A\", \"B\"\n\t}\n"
                            "\tNodeAttribute: 17, \"NodeAttribute::m\", \"Marker\" {\n"
                            "\t\tChannel: \"Transform\" {\n\t\t}\n"
                            "\t\tChannel: \"Color\" {\n"
                            "\t\t\tChannel: \"X\" {\n\t\t\t\tDefault: 0.5\n\t\t\t}\n"
                            "\t\t\tChannel: \"W\" {\n\t\t\t\tDefault: 0.125\n\t\t\t}\n"
                            "\t\t}\n\t}\n"
                            "\tNodeAttribute: 18, \"NodeAttribute::geo\", \"Mesh\" {\n\t}\n"
                            "}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxFileReader7Private& state = Use(ascii);
    ASSERT_TRUE(ascii.Enter("Objects"));
    // Has to list the subtypes in the order of the records in the text: entry i is used with id 10
    // + i and with the i-th "NodeAttribute" block.
    const char* subtypes[] = {"Null",   "LimbNode",       "LimbNode", "Limb", "IKEffector",
                              "Camera", "CameraSwitcher", "Marker",   "Mesh"};
    FbxObject* objects[9] = {};
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(ascii.Enter("NodeAttribute"));
        const FbxObjectRecord record = ModelsRecord(10 + i, subtypes[i], subtypes[i]);
        // Creation picks the class from the record, and the read that follows fills that object
        // from the current block. The same record serves both calls.
        objects[i] = CreateNodeAttribute7(state, record);
        ASSERT_NE(objects[i], nullptr) << subtypes[i];
        // The read consumes fields of the block, so it has to happen between Enter() and Leave()
        // of the same record.
        EXPECT_TRUE(ReadNodeAttribute7(state, *objects[i], record));
        ascii.Leave();
    }
    EXPECT_TRUE(objects[0]->Is(FbxNull::StaticClassId()));
    EXPECT_DOUBLE_EQ(ModelsDouble(*objects[0], "Size"), 2.5);
    // A limb node's size outside "Properties" is in hundredths.
    EXPECT_EQ(static_cast<FbxSkeleton*>(objects[1])->Kind(), FbxSkeleton::eLimbNode);
    // 1.5 in the file becomes 1.5 * 100 = 150.
    EXPECT_DOUBLE_EQ(ModelsDouble(*objects[1], "Size"), 150.0);
    // The same 1.5, written inside "Properties", is taken as it stands.
    EXPECT_DOUBLE_EQ(ModelsDouble(*objects[2], "Size"), 1.5);
    ModelsDouble3(*objects[2], "Color", 0.25, 0.5, 0.75);
    EXPECT_DOUBLE_EQ(ModelsDouble(*objects[3], "LimbLength"), 4.0);
    // This limb's block holds a LimbLength and no Size, so 100 is the value a limb has when the
    // file is silent.
    EXPECT_DOUBLE_EQ(ModelsDouble(*objects[3], "Size"), 100.0);
    // An IK effector without IK fields: the four values at 0 and animatable.
    auto* effector = static_cast<FbxMarker*>(objects[4]);
    EXPECT_EQ(effector->GetMarkerType(), FbxMarker::eEffectorIK);
    for (const FbxObjectProperty& ik :
         {effector->GetIKReachTranslationProperty(), effector->GetIKReachRotationProperty(),
          effector->GetIKPullProperty(), effector->GetIKPullHipsProperty()}) {
        ASSERT_TRUE(ik.IsValid());
        EXPECT_TRUE(ik.GetFlag(2));
        EXPECT_DOUBLE_EQ(ik.GetDouble(), 0.0);
    }
    ModelsDouble3(*objects[5], "Position", 1.0, 2.0, 3.0);
    // The camera block gives just a position; a zoom of 1 is what remains without a field for it.
    EXPECT_DOUBLE_EQ(ModelsDouble(*objects[5], "OrthoZoom"), 1.0);
    auto* switcher = static_cast<FbxCameraSwitcher*>(objects[6]);
    // The index is stored as written, 2, and is not checked against or converted by the name list
    // at this point. Turning it into a position among the scene's cameras is a separate step,
    // tested by CameraIndicesFollowTheScenesCameras.
    EXPECT_EQ(switcher->ReadCameraIndex(), 2);
    ASSERT_EQ(switcher->GetCameraNameCount(), 2);
    // "Model::A" loses its prefix, and "B", which has none, is kept whole. Both names come from
    // the values of a single field.
    EXPECT_STREQ(switcher->GetCameraName(0), "A");
    EXPECT_STREQ(switcher->GetCameraName(1), "B");
    // The "Color" channel tree gives red; an unknown component name is passed over.
    auto* marker = static_cast<FbxMarker*>(objects[7]);
    // The channels nest: "Color" holds "X" with a default of 0.5, which becomes red. "W" with
    // 0.125 matches no component, and "Transform" has nothing to read.
    EXPECT_DOUBLE_EQ(marker->ReadDefaultColor().red, 0.5);
    // A geometry subtype also yields an object here, and it is not the Null attribute that could
    // serve as a fallback.
    EXPECT_FALSE(objects[8]->Is(FbxNull::StaticClassId()));

    // Id 0 yields nothing, even for a known subtype.
    EXPECT_EQ(CreateNodeAttribute7(state, ModelsRecord(0, "Null", "zero")), nullptr);
}

// Two FBX 6 contexts read from one file. The test shows that the camera vectors saved during a
// read are kept per context, and how producer cameras pick them up.
TEST_F(ModelsReaderTest, SavedCameraVectorsBelongToOneReader)
{
    ModelsAsciiFile ascii(ModelsHeader(6100)
                          + "Objects:  {\n"
                            "\tModel: \"Model::Camera1\", \"Camera\" {\n"
                            "\t\tVersion: 232\n\t\tPosition: 7.0,7.0,7.0\n\t}\n"
                            "\tModel: \"Model::Producer Front\", \"Camera\" {\n"
                            "\t\tNodeAttributeName: \"NodeAttribute::Shared\"\n\t}\n"
                            "\tModel: \"Model::Producer Top\", \"Camera\" {\n"
                            "\t\tNodeAttributeName: \"NodeAttribute::Shared\"\n\t}\n"
                            "}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxErrorState status;
    // The contexts share the manager and the status but hold their own saved vectors and object
    // maps.
    FbxReaderContext6 first(*manager, status);
    FbxReaderContext6 second(*manager, status);
    // Sharing the container also shares the read position: the first context consumes the first
    // "Model", and the second one continues with the two that follow.
    first.container = second.container = &ascii.file;
    ASSERT_TRUE(ascii.Enter("Objects"));

    // The first reader reads a camera: its vectors are saved for it alone.
    ASSERT_TRUE(ascii.Enter("Model"));
    FbxNode* camera1 = FbxNode::Create(manager, "Camera1");
    // The record is passed unchanged to the three reads below, so its name stays "Camera1" even
    // for the producer nodes. Those nodes get their own names at creation.
    FbxObjectRecord record = ModelsRecord(-1, "Camera", "Camera1", 6);
    record.type = "Model";
    EXPECT_TRUE(ReadNode6(first, *camera1, record));
    ascii.Leave();
    ASSERT_NE(camera1->GetCamera(), nullptr);
    EXPECT_DOUBLE_EQ(SavedCameraVectors(first).position[0], 7.0);
    // Still 0 although the first context has just saved 7; a store common to both contexts would
    // show 7 here.
    EXPECT_DOUBLE_EQ(SavedCameraVectors(second).position[0], 0.0);

    // The second reader's producer camera takes the second reader's vectors, not the first one's.
    FbxCamera* shared = FbxCamera::Create(manager, "Shared");
    // A position that differs from the saved (0, 1, 0) in every component, so that the overwrite
    // by the read is visible.
    const double far[3] = {9.0, 9.0, 9.0};
    shared->FindProperty("Position").SetDouble3(far);
    // Registers the camera under the full name that the blocks give in NodeAttributeName. The read
    // then finds this camera and attaches it instead of making a new one, and so the map has to be
    // filled before ReadNode6.
    MapObject(second, "NodeAttribute::Shared", shared);
    // Gives the second context vectors that neither the file nor the first context contains:
    // position (0, 1, 0) and up (0, 0, 1). Finding them on the camera proves where they came from.
    SavedCameraVectors(second).position[1] = 1.0;
    SavedCameraVectors(second).up[2] = 1.0;
    ASSERT_TRUE(ascii.Enter("Model"));
    FbxNode* producer = FbxNode::Create(manager, "Producer Front");
    EXPECT_TRUE(ReadNode6(second, *producer, record));
    ascii.Leave();
    // The node holds the registered object itself, not a copy of it.
    EXPECT_EQ(producer->GetCamera(), shared);
    ModelsDouble3(*shared, "Position", 0.0, 1.0, 0.0);
    ModelsDouble3(*shared, "UpVector", 0.0, 0.0, 1.0);

    // A later model naming the same attribute shares it; its position equals the saved one and is kept.
    ASSERT_TRUE(ascii.Enter("Model"));
    FbxNode* top = FbxNode::Create(manager, "Producer Top");
    EXPECT_TRUE(ReadNode6(second, *top, record));
    ascii.Leave();
    // Both producer nodes now point at one camera, so a change made through either node shows in
    // the other.
    EXPECT_EQ(top->GetCamera(), shared);
    ModelsDouble3(*shared, "Position", 0.0, 1.0, 0.0);

    // Resetting one context clears its saved 7 back to 0, which is the state a fresh context
    // starts in.
    ResetSavedCameraVectors(first);
    EXPECT_DOUBLE_EQ(SavedCameraVectors(first).position[0], 0.0);
}

// The announced number of pose nodes and the entries present disagree in the first two poses. The
// entries decide: the first pose announces 3, holds 2 and keeps 1, and the second announces
// 2147483647 and holds none.
TEST_F(ModelsReaderTest, PosesEndWithTheirEntries)
{
    ModelsAsciiFile ascii(ModelsHeader(7400)
                          + "Objects:  {\n"
                            "\tPose: 30, \"Pose::bind\", \"BindPose\" {\n"
                            "\t\tNbPoseNodes: 3\n"
                            "\t\tPoseNode:  {\n\t\t\tNode: 1\n"
                            "\t\t\tMatrix: *16 {\n\t\t\t\ta: 2,0,0,0,0,2,0,0,0,0,2,0,5,6,7,1\n\t\t\t}\n"
                            "\t\t\tLocal: 1\n\t\t}\n"
                            "\t\tPoseNode:  {\n\t\t\tNode: -1\n\t\t}\n\t}\n"
                            "\tPose: 31, \"Pose::huge\", \"RestPose\" {\n\t\tNbPoseNodes: 2147483647\n\t}\n"
                            "\tPose: 32, \"Pose::rest\", \"RestPose\" {\n"
                            "\t\tNbPoseNodes: 1\n"
                            "\t\tPoseNode:  {\n\t\t\tNode: 2\n"
                            "\t\t\tMatrix: *4 {\n\t\t\t\ta: 1,2,3,4\n\t\t\t}\n"
                            "\t\t\tLocal: 1\n\t\t}\n\t}\n"
                            "}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxFileReader7Private& state = Use(ascii);
    FbxNode* a = FbxNode::Create(manager, "a");
    FbxNode* b = FbxNode::Create(manager, "b");
    // Pose entries refer to nodes by id, so ids 1 and 2 have to be registered before the poses are
    // read. The entry with id -1 finds no node and adds nothing.
    RegisterObject(state, 1, a);
    RegisterObject(state, 2, b);
    ASSERT_TRUE(ascii.Enter("Objects"));

    FbxPose* poses[3] = {FbxPose::Create(manager, "bind"), FbxPose::Create(manager, "huge"),
                         FbxPose::Create(manager, "rest")};
    // The kind is set on the object beforehand, because the record passed below has an empty
    // subtype. It matters for the read: the bind pose drops the "Local" flag, while the rest pose
    // keeps it.
    poses[0]->SetPoseKind(true);
    // A steady clock does not jump when the system time is adjusted, so the time limit below
    // measures the reads alone.
    const auto start = std::chrono::steady_clock::now();
    for (FbxPose* pose : poses) {
        ASSERT_TRUE(ascii.Enter("Pose"));
        EXPECT_TRUE(ReadPose7(state, *pose, ModelsRecord(30, "", pose->GetName())));
        ascii.Leave();
    }
    // 2^31 announced entries without fields end at once.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Of the two entries in this block just the one that names a registered node is kept.
    ASSERT_EQ(poses[0]->GetCount(), 1);
    EXPECT_EQ(poses[0]->GetNode(0), a);
    EXPECT_FALSE(poses[0]->IsLocalMatrix(0)); // a bind pose ignores "Local"
    // The sixteen values fill the matrix row by row, so element (3, 0) is value number 3 * 4 + 0 =
    // 12 counted from 0, which is the 5. The translation sits in the last row.
    EXPECT_DOUBLE_EQ(poses[0]->GetMatrix(0).ElementAt(3, 0), 5.0);
    EXPECT_EQ(poses[1]->GetCount(), 0);
    ASSERT_EQ(poses[2]->GetCount(), 1);
    EXPECT_TRUE(poses[2]->IsLocalMatrix(0));
    // This matrix has four values, 1,2,3,4, and they fill the first row; the fourth lands at (0,
    // 3).
    EXPECT_DOUBLE_EQ(poses[2]->GetMatrix(0).ElementAt(0, 3), 4.0);
    // Elements the file does not supply are 0. An identity matrix as the starting point would show
    // 1 here.
    EXPECT_DOUBLE_EQ(poses[2]->GetMatrix(0).ElementAt(1, 1), 0.0);
}

// The FBX 6 form of a pose names its nodes with text such as "Model::a" and writes the matrix as
// plain values on the field. The count is again far larger than the two entries.
TEST_F(ModelsReaderTest, Fbx6PoseByFullNameWithHugeCount)
{
    ModelsAsciiFile ascii(ModelsHeader(6100)
                          + "Objects:  {\n"
                            "\tPose: \"Pose::p\", \"BindPose\" {\n"
                            "\t\tNbPoseNodes: 2147483647\n"
                            "\t\tPoseNode:  {\n\t\t\tNode: \"Model::a\"\n"
                            "\t\t\tMatrix: 1,0,0,0,0,1,0,0,0,0,1,0,8,0,0,1\n\t\t}\n"
                            "\t\tPoseNode:  {\n\t\t\tNode: \"Model::missing\"\n\t\t}\n"
                            "\t}\n}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxErrorState status;
    FbxReaderContext6 context(*manager, status);
    context.container = &ascii.file;
    FbxNode* a = FbxNode::Create(manager, "a");
    // Just "Model::a" is mapped. The entry for "Model::missing" therefore finds nothing and is
    // left out, which gives a count of 1.
    MapObject(context, "Model::a", a);
    ASSERT_TRUE(ascii.Enter("Objects"));
    ASSERT_TRUE(ascii.Enter("Pose"));
    FbxPose* pose = FbxPose::Create(manager, "p");
    pose->SetPoseKind(true);
    EXPECT_TRUE(ReadPose6(context, *pose, ModelsRecord(-1, "BindPose", "p", 6)));
    ascii.Leave();
    ASSERT_EQ(pose->GetCount(), 1);
    EXPECT_EQ(pose->GetNode(0), a);
    // The thirteenth value, 8, is element (3, 0), the same row order as in the FBX 7 poses.
    EXPECT_DOUBLE_EQ(pose->GetMatrix(0).ElementAt(3, 0), 8.0);
}

// The two character pose tests share this text and differ in the version in its header, so the
// different outcome comes from the version alone. The block announces three pose nodes and
// contains two. "Hips" names "RootNode" as its parent and "Spine" names "Hips", which puts the
// parent before its child.
std::string ModelsCharacterPoseText(int version)
{
    return ModelsHeader(version)
           + "Objects:  {\n"
             "\tPose: 40, \"Pose::cp\", \"CharacterPose\" {\n"
             "\t\tPoseScene:  {\n"
             "\t\t\tNbPoseNodes: 3\n"
             "\t\t\tPoseNode:  {\n\t\t\t\tNode: \"Hips\"\n\t\t\t\tParent: \"RootNode\"\n"
             "\t\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1.0,2.0,3.0\n"
             "\t\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"\",0.0,0.0,0.0\n"
             "\t\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"\",1.0,1.0,1.0\n\t\t\t}\n"
             "\t\t\tPoseNode:  {\n\t\t\t\tNode: \"Spine\"\n\t\t\t\tParent: \"Hips\"\n\t\t\t}\n"
             "\t\t}\n\t}\n}\n";
}

// At version 7300 the "PoseNode" entries are read as a list, and each node is placed in the pose's
// own scene under the parent it names.
TEST_F(ModelsReaderTest, CharacterPoseNodesFromVersion7300)
{
    ModelsAsciiFile ascii(ModelsCharacterPoseText(7300));
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxFileReader7Private& state = Use(ascii);
    ASSERT_TRUE(ascii.Enter("Objects"));
    ASSERT_TRUE(ascii.Enter("Pose"));
    FbxCharacterPose* pose = FbxCharacterPose::Create(manager, "cp");
    // Creating the pose also creates its scene, into which the read puts the nodes.
    ASSERT_NE(pose->GetPoseScene(), nullptr);
    EXPECT_TRUE(ReadCharacterPose7(state, *pose, ModelsRecord(40, "CharacterPose", "cp")));
    ascii.Leave();
    FbxNode* root = pose->GetPoseScene()->GetRootNode();
    FbxNode* hips = root->FindChildByName("Hips", false);
    ASSERT_NE(hips, nullptr);
    // Found under "Hips" and not under the root, so the "Parent" text was followed.
    EXPECT_NE(hips->FindChildByName("Spine", false), nullptr);
    ModelsDouble3(*hips, "Lcl Translation", 1.0, 2.0, 3.0);
    // The translation's record carries an "A" in its flag text, and this is the property flag it
    // sets; the IK values above are checked with the same flag.
    EXPECT_TRUE(hips->LclTranslation.GetFlag(2));
}

// With 7200 in the header the same block takes the other path. The test checks that the caller's
// option and the file's layout flag are as before once the nested read has ended.
TEST_F(ModelsReaderTest, CharacterPoseBefore7300IsANestedReadThatRestoresTheOptions)
{
    ModelsAsciiFile ascii(ModelsCharacterPoseText(7200));
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxFileReader7Private& state = Use(ascii);
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "settings");
    ASSERT_NE(settings, nullptr);
    FbxObjectProperty fbx = settings->FindOption("Import|AdvOptGrp|FileFormat|Fbx");
    // The option path has to exist before an option can be put under it. The group is made when
    // the settings do not already have it.
    if (!fbx.IsValid()) {
        fbx = settings->AddGroup(settings->FindOption("Import|AdvOptGrp|FileFormat"), "Fbx",
                                 *FbxManager::GetDataTypeFromName("KString"));
    }
    // AddOption takes the initial value through a pointer, hence the named variable.
    const bool on = true;
    settings->AddOption(fbx, "Model", *FbxManager::GetDataTypeFromName("bool"), nullptr, &on);
    // Confirms that the option can be found by its full path and is on; otherwise the same check
    // after the read would say nothing about restoring.
    ASSERT_TRUE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Model"));
    // The settings are lent to the reader for this test and taken away again in its last line.
    state.settings = settings;
    ASSERT_TRUE(ascii.Enter("Objects"));
    ASSERT_TRUE(ascii.Enter("Pose"));
    FbxCharacterPose* pose = FbxCharacterPose::Create(manager, "cp");
    // The block is read as a nested FBX 5 scene (its result is the FBX 5 reader's), not as a list of pose nodes.
    ReadCharacterPose7(state, *pose, ModelsRecord(40, "CharacterPose", "cp"));
    ascii.Leave();
    // The FBX 5 reader does not turn "PoseNode" entries into nodes, so "Hips" is absent here while
    // the 7300 test finds it.
    EXPECT_EQ(pose->GetPoseScene()->GetRootNode()->FindChildByName("Hips", false), nullptr);
    EXPECT_TRUE(settings->GetBoolOption("Import|AdvOptGrp|FileFormat|Fbx|Model"));
    // The nested read switches the file to the legacy layout; a flag left on would make the outer
    // reader go on with the wrong layout.
    EXPECT_FALSE(ascii.file.IsLegacyLayout());
    state.settings = nullptr;
}

// A pose scene that holds a character pose whose scene holds another, twenty deep.
struct ModelsNesting {
    // Counts the calls of ReadInner. It is static because the callback is a static function
    // without an argument for state of its own, so each test sets the start value.
    static int reached;
    static bool ReadInner(FbxManager& manager, FbxIOSettings* settings, FbxFieldFile& file, FbxScene& scene,
                          FbxErrorState& status)
    {
        // Every level calls ReadNestedPoseScene with this same function, so the recursion would go
        // on without end if nothing stopped it. The bound of 20 returns true, which ends the test
        // with a failed expectation instead of an exhausted stack when the depth limit does not
        // work.
        ++reached;
        if (reached >= 20) return true;
        return ReadNestedPoseScene(manager, settings, file, scene, status, true, ReadInner);
    }
};
int ModelsNesting::reached = 0;

// Checks the depth limit of nested pose scenes from both sides: a chain that is too deep is
// refused with an error, and a short one passes afterwards.
TEST_F(ModelsReaderTest, NestedPoseScenesStopPastDepthEight)
{
    // "Objects" is empty because ReadInner reads nothing from the file. The file is needed for its
    // layout flag.
    ModelsAsciiFile ascii(ModelsHeader(6100) + "Objects:  {\n}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxScene* scene = FbxScene::Create(manager, "pose scene");
    FbxErrorState status;
    ModelsNesting::reached = 0;
    // The refusal happens in the innermost call and travels outwards, since each ReadInner returns
    // the result of the level below it.
    EXPECT_FALSE(ReadNestedPoseScene(*manager, nullptr, ascii.file, *scene, status, true, ModelsNesting::ReadInner));
    // The counter rises once per level that was allowed in; the refused level never reaches
    // ReadInner.
    EXPECT_EQ(ModelsNesting::reached, kMaxPoseSceneDepth);
    EXPECT_EQ(status.GetCode(), FbxErrorState::InvalidFile);
    // Each level has undone its change of the layout, the refused branch included.
    EXPECT_FALSE(ascii.file.IsLegacyLayout());

    // The depth is back to 0 afterwards: a new read of a few levels succeeds.
    ModelsNesting::reached = 17;
    // A separate status, so the error left by the refused read cannot be mistaken for one from
    // this read.
    FbxErrorState again;
    EXPECT_TRUE(ReadNestedPoseScene(*manager, nullptr, ascii.file, *scene, again, true, ModelsNesting::ReadInner));
    EXPECT_EQ(again.GetCode(), 0);
}

// Reads the light, time and renderer settings of the "Version5" section, with values outside the
// accepted range and with fields missing.
TEST_F(ModelsReaderTest, Fbx6SceneSettings)
{
    ModelsAsciiFile ascii(ModelsHeader(6100)
                          + "Version5:  {\n"
                            "\tAmbientRenderSettings:  {\n\t}\n"
                            "\tFogOptions:  {\n\t\tFlogEnable: 1\n\t\tFogStart: 2000.0\n\t\tFogEnd: 3000.0\n\t}\n"
                            "\tShadowPlanes:  {\n\t\tCount: 2147483647\n"
                            "\t\tPlane: 1.0,2.0,3.0,0.0,0.0,1.0,0\n"
                            "\t\tUseShadow: 1\n\t\tShadowIntensity: 500.0\n\t}\n"
                            "\tShadowPlanes:  {\n\t\tCount: 0\n\t\tUseShadow: 0\n\t}\n"
                            "\tSettings:  {\n\t\tFrameRate: \"0.0\"\n"
                            "\t\tTimeMarker: \"Marker::one\" {\n\t\t\tLoop: 1\n\t\t}\n"
                            "\t\tTimeMarker: \"two\" {\n\t\t}\n"
                            "\t\tTimeMarker: \"three\" {\n\t\t}\n"
                            "\t\tReferenceTimeIndex: 2\n\t}\n"
                            "\tRendererSetting:  {\n\t\tDefaultCamera: \"Model::Producer Bottom\"\n"
                            "\t\tDefaultViewingMode: 2\n\t}\n"
                            "}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxErrorState status;
    FbxReaderContext6 context(*manager, status);
    context.container = &ascii.file;
    FbxScene* scene = FbxScene::Create(manager, "scene");
    ASSERT_TRUE(ascii.Enter("Version5"));
    const auto start = std::chrono::steady_clock::now();
    // The three calls look for their blocks inside "Version5", which therefore has to be entered
    // first.
    ReadLightSettings(context, scene);
    ReadTimeSettings(context, scene);
    ReadRendererSettings(context, scene);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    const FbxSceneLightSettings& light = *scene->GetLightSettings();
    // Ambient without a colour is black with alpha 0.
    EXPECT_DOUBLE_EQ(light.GetAmbientColor().red, 0.0);
    EXPECT_DOUBLE_EQ(light.GetAmbientColor().alpha, 0.0);
    // The flag comes from the key "FlogEnable", the spelling the block uses.
    EXPECT_TRUE(light.GetFogEnable());
    // The file says 2000 and the setting becomes 1000, whereas the end of 3000 below is kept as
    // written.
    EXPECT_DOUBLE_EQ(light.GetFogStart(), 1000.0);
    EXPECT_DOUBLE_EQ(light.GetFogEnd(), 3000.0);
    // 2^31 announced planes, one present: one plane.
    ASSERT_EQ(light.GetShadowPlaneCount(), 1);
    EXPECT_TRUE(light.GetShadowEnable());
    ascii.Leave();
    // 500 in the file ends up as 300.
    EXPECT_DOUBLE_EQ(light.GetShadowIntensity(), 300.0);
    // A count of 0 removes the planes and reads nothing more of the block.
    ReadShadowPlanes(context, scene);
    EXPECT_EQ(light.GetShadowPlaneCount(), 0);
    EXPECT_TRUE(light.GetShadowEnable());

    FbxGlobalSettings& settings = *scene->GetGlobalSettings();
    ASSERT_EQ(settings.CountTimeMarkers(), 3);
    // The prefix of "Marker::one" is dropped, as with model names.
    EXPECT_STREQ(settings.ReadTimeMarker(0).name.GetChars(), "one");
    EXPECT_TRUE(settings.ReadTimeMarker(0).loop);
    // ReferenceTimeIndex counts from 0, so 2 selects the last of the three markers, "three".
    EXPECT_EQ(settings.ReadSelectedTimeMarker(), 2);
    FbxTickTimeSpan span;
    // The block has no time span, so this is the default one, running from 0 to 46186158000 ticks.
    settings.ReadTimelineSpan(span);
    EXPECT_EQ(span.GetStart().Get(), 0);
    EXPECT_EQ(span.GetStop().Get(), 46186158000);
    // The name loses its "Model::" prefix. Whether "Producer Bottom" does depends on the version,
    // as the ModelsProducerNames table shows.
    EXPECT_STREQ(scene->GetCameraSettings()->GetDefaultCamera(), "Producer Bottom");
    EXPECT_EQ(scene->GetCameraSettings()->GetDefaultViewingMode(), 2);
}

// Covers the three conditions for dropping the prefix: the name has it, the rest matches a known
// name with its case, and the version accepts that name.
TEST(ModelsProducerNames, MapsOnlyPrefixedProducerNames)
{
    // "Model::Producer Bottom" is shortened at version 6 but stays whole at version 5. A name
    // without the prefix, one in lower case and an ordinary camera such as "Model::Cam" come back
    // unchanged.
    const struct {
        const char* name;
        int version;
        const char* expected;
    } rows[] = {{"Model::Producer Top", 5, "Producer Top"},
                {"Model::Camera Switcher", 6, "Camera Switcher"},
                {"Model::Producer Bottom", 6, "Producer Bottom"},
                {"Model::Producer Bottom", 5, "Model::Producer Bottom"},
                {"Producer Top", 6, "Producer Top"},
                {"Model::producer top", 6, "Model::producer top"},
                {"Model::Cam", 6, "Model::Cam"}};
    for (const auto& row : rows) {
        EXPECT_STREQ(MapProducerCameraName(row.name, row.version).GetChars(), row.expected) << row.name;
    }
}

// Two gobos have the same name once "Gobo::" is dropped, and one of the two links names a light
// that does not exist. The light has to get the first gobo, and the other link has to be passed
// over.
TEST_F(ModelsReaderTest, Fbx5GobosGoToTheLightsThatNameThem)
{
    ModelsAsciiFile ascii(ModelsHeader(5800)
                          + "GoboManager:  {\n"
                            "\tGobo:  {\n\t\tGoboName: \"Gobo::G\"\n\t\tGoboPath: \"first.tga\"\n"
                            "\t\tDrawComponent: 1,0,1\n\t}\n"
                            "\tGobo:  {\n\t\tGoboName: \"G\"\n\t\tGoboPath: \"second.tga\"\n\t}\n"
                            "\tLightGobo: \"Model::L\", \"Gobo::G\"\n"
                            "\tLightGobo: \"Model::Missing\", \"G\"\n"
                            "}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxErrorState status;
    FbxReaderContext6 context(*manager, status);
    // Set by hand because the context is used without a full FBX 5 read around it.
    context.version = 5;
    context.container = &ascii.file;
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxNode* node = FbxNode::Create(manager, "L");
    // A link names the node, "Model::L", and not the light, so the node has to be in the scene's
    // tree with the light attached before the gobos are read.
    scene->GetRootNode()->AddChild(node);
    FbxLight* light = FbxLight::Create(manager, "light");
    node->SetNodeAttribute(light);
    ASSERT_TRUE(ascii.Enter("GoboManager"));
    ReadGobos5(context, scene);
    ascii.Leave();
    FbxText path;
    light->FileName.Get(path);
    // "second.tga" belongs to the later gobo named "G"; the link "Gobo::G" gives the earlier one.
    EXPECT_STREQ(path.GetChars(), "first.tga");
    // The variable starts as the opposite of the first expected value, and after the first check
    // it is true while the second expects false. A Get that writes nothing would therefore fail in
    // both places.
    bool flag = false;
    light->DrawGroundProjection.Get(flag);
    EXPECT_TRUE(flag);
    light->DrawVolumetricLight.Get(flag);
    EXPECT_FALSE(flag);
}

// Blender's rig scene: the node tree with its transforms, each attribute kind and the bind pose.
TEST_F(ModelsReaderTest, BlenderRigSceneHierarchyAttributesAndBindPose)
{
    // Unlike the other tests, this one runs a whole import through its own reader, which takes its
    // options from the settings attached to the importer.
    FbxIOSettings* settings = FbxIOSettings::Create(manager, "IOSRoot");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    importer->SetIOSettings(settings);
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxErrorState status;
    {
        // The reader lives in its own scope and is gone before the checks start, so the scene has
        // to stand on its own without it.
        FbxFileReader7 fileReader(*manager, importer, 0, &status);
        const std::string path = TessTest::SourceDir() + "/tests/data/fbx/blender_rig_74.fbx";
        // The order is fixed: the file is opened, then the options are read, then the scene. Each
        // step is an assertion because the next one has nothing to work on if it fails.
        ASSERT_TRUE(fileReader.OpenFileName(path.c_str())) << status.GetMessage();
        ASSERT_TRUE(fileReader.GetReadOptions(true));
        ASSERT_TRUE(fileReader.Read(scene)) << status.GetMessage();
    }
    FbxNode* root = scene->GetRootNode()->FindChildByName("Root", false);
    ASSERT_NE(root, nullptr);
    ModelsDouble3(*root, "Lcl Translation", 100.0, 300.0, -200.0);
    ModelsDouble3(*root, "Lcl Scaling", 100.0, 100.0, 100.0);
    EXPECT_FALSE(root->IsLegacyModel());
    EXPECT_EQ(root->GetCullingType(), FbxNode::CullingOff);
    ASSERT_NE(root->GetNodeAttribute(), nullptr);
    EXPECT_TRUE(root->GetNodeAttribute()->Is(FbxNull::StaticClassId()));

    FbxNode* cam = root->FindChildByName("Cam", false);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->GetCamera(), nullptr);
    ModelsDouble3(*cam, "Lcl Translation", 0.0, -5.0, 0.0);
    FbxNode* lamp = root->FindChildByName("Lamp", false);
    ASSERT_NE(lamp, nullptr);
    EXPECT_NE(lamp->GetLight(), nullptr);

    FbxNode* rig = scene->GetRootNode()->FindChildByName("Rig", false);
    ASSERT_NE(rig, nullptr);
    FbxNode* hip = rig->FindChildByName("Hip", false);
    ASSERT_NE(hip, nullptr);
    FbxNode* knee = hip->FindChildByName("Knee", false);
    ASSERT_NE(knee, nullptr);
    // Both bones have to carry a limb node attribute. The class is asserted before the cast, which
    // is unchecked.
    for (FbxNode* bone : {hip, knee}) {
        ASSERT_NE(bone->GetNodeAttribute(), nullptr);
        ASSERT_TRUE(bone->GetNodeAttribute()->Is(FbxSkeleton::StaticClassId()));
        EXPECT_EQ(static_cast<FbxSkeleton*>(bone->GetNodeAttribute())->Kind(), FbxSkeleton::eLimbNode);
    }
    // Blender writes the skinned mesh at the top.
    FbxNode* body = scene->GetRootNode()->FindChildByName("Body", false);
    ASSERT_NE(body, nullptr);
    EXPECT_NE(body->GetNodeAttribute(), nullptr);

    // Poses hang on the scene's root property among other objects, and Cast gives null for those
    // of another class. With several poses the last one would be taken.
    FbxPose* bindPose = nullptr;
    const FbxObjectProperty& sceneRoot = scene->RootProperty();
    for (int32_t i = 0; i < sceneRoot.GetSrcObjectCount(); ++i) {
        if (FbxPose* pose = FbxPose::Cast(sceneRoot.GetSrcObject(i))) bindPose = pose;
    }
    ASSERT_NE(bindPose, nullptr);
    EXPECT_TRUE(bindPose->IsBindPose());
    EXPECT_EQ(bindPose->GetCount(), 4);
    // The order of the entries is left open: the knee's entry is looked up by node, and a negative
    // result means that the node is not in the pose.
    const int32_t kneeEntry = bindPose->Find(knee);
    ASSERT_GE(kneeEntry, 0);
    // Row 3 holds the translation, so this is the knee's y position in the bind pose.
    EXPECT_DOUBLE_EQ(bindPose->GetMatrix(kneeEntry).ElementAt(3, 1), 100.0);
}

// The switcher's "Camera Index" value and keys, positions in its name list (A, B), become positions among the
// scene's cameras (B, then an unnamed camera on node A).
class ModelsSwitcherTest : public AnimNodeSupport::AnimNodeEnv {};

TEST_F(ModelsSwitcherTest, CameraIndicesFollowTheScenesCameras)
{
    // FBX 7 and 6 remap the channel value and keys of every layer; FBX 5 the first layer's curve and its default.
    for (const bool version5 : {false, true}) {
        SCOPED_TRACE(version5 ? "FBX 5" : "FBX 7");
        // Each pass builds a new scene, since the remapping changes keys in place and a second run
        // on the same curve would start from converted values.
        scene = FbxScene::Create(manager, "switcher scene");
        // Camera B is created first and so precedes camera A in the scene, the reverse of the name
        // list. Without that difference a remap that did nothing could pass.
        FbxCamera* cameraB = FbxCamera::CreateIn(scene, "B");
        // The camera has no name of its own and can be matched through its node "A" alone. Camera
        // B is the opposite case: its own name matches, and its node is called "nodeB".
        FbxCamera* cameraA = FbxCamera::CreateIn(scene, "");
        FbxNode* nodeA = FbxNode::CreateIn(scene, "A");
        nodeA->SetNodeAttribute(cameraA);
        FbxNode* nodeB = FbxNode::CreateIn(scene, "nodeB");
        nodeB->SetNodeAttribute(cameraB);
        FbxCameraSwitcher* switcher = FbxCameraSwitcher::CreateIn(scene, "switcher");
        FbxNode* switcherNode = FbxNode::CreateIn(scene, "Camera Switcher");
        switcherNode->SetNodeAttribute(switcher);
        scene->GetCameraSettings()->SetCameraSwitcher(switcher);
        // Positions in this list count from 1, so index 1 means "A" and index 2 means "B"; 0 means
        // no entry.
        switcher->AddCameraName("A");
        switcher->AddCameraName("B");

        // The scene's cameras in connection order, producer cameras included when the scene holds them.
        std::vector<FbxCamera*> cameras;
        // The expected positions are computed from the scene itself and not written as constants,
        // so further cameras in the scene do not upset the test.
        for (int32_t i = 0; i < scene->RootProperty().GetSrcObjectCount(); ++i) {
            FbxObject* source = scene->RootProperty().GetSrcObject(i);
            if (source->Is(FbxCamera::StaticClassId())) cameras.push_back(static_cast<FbxCamera*>(source));
        }
        // Counts from 1, like the switcher's index. A camera that is not in the list gives the
        // list's size plus 1, which the assertion below rules out.
        const auto position = [&](FbxCamera* camera) {
            return float(std::find(cameras.begin(), cameras.end(), camera) - cameras.begin() + 1);
        };
        ASSERT_LT(position(cameraA), float(cameras.size() + 1));

        FbxAnimStack* stack = MakeStack("take", 1);
        FbxAnimCurveNode* curveNode = stack->GetLayer(0)->CreateCurveNode(switcher->FindProperty("Camera Index"));
        ASSERT_NE(curveNode, nullptr);
        // The value 1 refers to "A" in the name list. Just the FBX 7 pass checks what becomes of
        // it.
        curveNode->SetChannelValue(0, 1.0);
        // Keys 0 and 1 hold valid indices and get new values. With only these two cameras in the
        // scene, 1 ("A") becomes 2 and 2 ("B") becomes 1. The values 3, 0 and 3.0e9 name no entry
        // and have to stay. The last one is also larger than a 32-bit integer can hold, so it has
        // to be sorted out before any conversion.
        FbxAnimCurve* curve = MakeCurve({{0, 1.0f}, {10, 2.0f}, {20, 3.0f}, {30, 0.0f}, {40, 3.0e9f}});
        // The curve's default refers to "B" and is checked in the FBX 5 pass alone.
        curve->SetDefaultValue(2.0f);
        curveNode->ConnectToChannel(curve, 0);

        if (version5) {
            RemapCameraSwitcherIndices5(scene);
            EXPECT_EQ(curve->GetDefaultValue(), position(cameraB));
        } else {
            RemapCameraSwitcherIndices(scene);
            int32_t value = 0;
            ASSERT_TRUE(curveNode->GetChannel(0).GetValue(&value, 10));
            EXPECT_EQ(float(value), position(cameraA));
        }
        EXPECT_EQ(curve->KeyGetValue(0), position(cameraA));
        EXPECT_EQ(curve->KeyGetValue(1), position(cameraB));
        EXPECT_EQ(curve->KeyGetValue(2), 3.0f); // past the name list
        EXPECT_EQ(curve->KeyGetValue(3), 0.0f);
        EXPECT_EQ(curve->KeyGetValue(4), 3.0e9f); // past any index
    }
}

// Two lights with different LightTypeVersion values are read first; then the step that replaces
// media names by file names runs on a scene that uses one of those lights.
TEST_F(ModelsReaderTest, Fbx6LightFieldsAndMediaReferences)
{
    ModelsAsciiFile ascii(ModelsHeader(6100)
                          + "Objects:  {\n"
                            "\tModel: \"Model::L1\", \"Light\" {\n"
                            "\t\tLightTypeVersion: 201\n\t\tIntensity: 50.0\n"
                            "\t\tLightType: 2\n\t\tCastLight: 0\n\t}\n"
                            "\tModel: \"Model::L2\", \"Light\" {\n"
                            "\t\tLightTypeVersion: 202\n\t\tColor: 1.0,0.5,0.25\n"
                            "\t\tConeAngle: 30.0\n\t\tLightType: 1\n\t}\n"
                            "}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxErrorState status;
    FbxReaderContext6 context(*manager, status);
    context.container = &ascii.file;
    FbxScene* scene = FbxScene::Create(manager, "scene");
    ASSERT_TRUE(ascii.Enter("Objects"));
    FbxLight* lights[2] = {};
    // The reference to the pointer lets the assignment at the end of the body store the light in
    // the array.
    for (FbxLight*& light : lights) {
        ASSERT_TRUE(ascii.Enter("Model"));
        FbxNode* node = FbxNode::CreateIn(scene, "light");
        FbxObjectRecord record = ModelsRecord(-1, "Light", "light", 6);
        record.type = "Model";
        EXPECT_TRUE(ReadNode6(context, *node, record));
        ascii.Leave();
        light = node->GetLight();
        ASSERT_NE(light, nullptr);
    }
    // Version 201 reads only the type and the cast flag.
    double intensity = 0.0;
    lights[0]->Intensity.Get(intensity);
    EXPECT_NE(intensity, 50.0);
    int32_t type = 0;
    lights[0]->LightType.Get(type);
    EXPECT_EQ(type, 2);
    // Starts as true, so the expected false has to come from the light.
    bool cast = true;
    lights[0]->CastLightOnObject.Get(cast);
    EXPECT_FALSE(cast);
    // The second light's block has no Intensity, and at version 202 a missing one is read as 0.
    lights[1]->Intensity.Get(intensity);
    EXPECT_DOUBLE_EQ(intensity, 0.0);
    double outer = 0.0;
    // The file's ConeAngle of 30 is stored as the outer angle.
    lights[1]->OuterAngle.Get(outer);
    EXPECT_DOUBLE_EQ(outer, 30.0);
    ModelsDouble3(*lights[1], "Color", 1.0, 0.5, 0.25);

    // The media step: textures get clean names, cameras and lights the names of the media they hold.
    FbxFileTexture* texture = FbxFileTexture::CreateIn(scene, "wood");
    // The ".." cancels the folder before it: "C:\maps\..\tex" becomes "C:\tex". The cleaned name
    // is then also what the camera and the light receive.
    texture->SetFileName("C:\\maps\\..\\tex\\wood.png");
    // This media name is the key by which the camera and the light below refer to the texture.
    texture->AssignMediaName("Video::wood");
    FbxCamera* camera = FbxCamera::CreateIn(scene, "camera");
    camera->WriteBackgroundMediaName("Video::wood");
    // No texture carries this media name, so the foreground keeps the file name set on the next
    // line.
    camera->WriteForegroundMediaName("Video::other");
    camera->WriteForegroundFileName("keep.png");
    // Puts the light directly on the scene's root property, where the texture and the camera
    // already are.
    scene->RootProperty().ConnectSrcObject(lights[1]);
    // Before the media step the light's file name holds a media name; the step replaces it by the
    // texture's path.
    lights[1]->FileName.Set(FbxText("Video::wood"));
    EXPECT_TRUE(ResolveMediaReferences6(context, scene));
    EXPECT_STREQ(texture->GetFileName(), "C:\\tex\\wood.png");
    EXPECT_STRNE(texture->GetRelativeFileName(), "");
    EXPECT_STREQ(camera->ReadBackgroundFileName(), "C:\\tex\\wood.png");
    EXPECT_STREQ(camera->ReadForegroundFileName(), "keep.png");
    FbxText lightFile;
    lights[1]->FileName.Get(lightFile);
    EXPECT_STREQ(lightFile.GetChars(), "C:\\tex\\wood.png");
}

// A stereo camera's precomposition file is written into the media folder under its last name component only.
TEST_F(ModelsReaderTest, StereoPrecompositionStaysInTheMediaFolder)
{
    ModelsAsciiFile ascii(ModelsHeader(7400)
                          + "Objects:  {\n"
                            "\tNodeAttribute: 20, \"NodeAttribute::stereo\", \"CameraStereo\" {\n"
                            "\t\tProperties70:  {\n"
                            "\t\t\tP: \"PrecompFileName\", \"KString\", \"\", \"\", \"../../models_escape.txt\"\n"
                            "\t\t\tP: \"RelativePrecompFileName\", \"KString\", \"\", \"\", \"models_escape.txt\"\n"
                            "\t\t}\n"
                            "\t\tPrecompFileContent: , \"aGVsbG8=\"\n"
                            "\t}\n}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    const std::string media = ::testing::TempDir() + "models_media/";
    // The content is written out while the attribute is read, so the folder has to be set before
    // ReadNodeAttribute7.
    ascii.file.SetMediaFolder(media.c_str());
    FbxFileReader7Private& state = Use(ascii);
    ASSERT_TRUE(ascii.Enter("Objects"));
    ASSERT_TRUE(ascii.Enter("NodeAttribute"));
    const FbxObjectRecord record = ModelsRecord(20, "CameraStereo", "stereo");
    FbxObject* stereo = CreateNodeAttribute7(state, record);
    ASSERT_NE(stereo, nullptr);
    EXPECT_TRUE(ReadNodeAttribute7(state, *stereo, record));
    ascii.Leave();
    // The path joins the media folder and the last component of the name, with the folders before
    // it left out.
    std::ifstream written(media + "models_escape.txt");
    std::string content;
    std::getline(written, content);
    // The base64 text of PrecompFileContent arrives decoded in the file.
    EXPECT_EQ(content, "hello");
    // Just the place of the written file is restricted; the property keeps the text of the record.
    EXPECT_STREQ(stereo->FindProperty("PrecompFileName").GetText().GetChars(), "../../models_escape.txt");
    // The file is removed before its folder, since a folder has to be empty to be removed.
    std::remove((media + "models_escape.txt").c_str());
    std::remove(media.c_str());
}

// Here the switcher and the settings are sections of their own at the top of the file, so both
// reads are called without entering a block first.
TEST_F(ModelsReaderTest, TopLevelSwitcherAndFbx5LegacySettings)
{
    ModelsAsciiFile ascii(ModelsHeader(5000)
                          + "Switcher:  {\n\tCameraId: 1\n\tCameraIndexName: \"Model::X\"\n}\n"
                            "RendererSetting:  {\n\tDefaultCamera: \"Model::Producer Top\"\n"
                            "\tDefaultViewingMode: 1\n}\n"
                            "Settings:  {\n\tFrameRate: \"30\"\n\tTimeMode: 11\n"
                            "\tCamera: \"Model::Producer Bottom\" {\n\t}\n}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxScene* scene = FbxScene::Create(manager, "scene");
    FbxCameraSwitcher* switcher = FbxCameraSwitcher::CreateIn(scene, "switcher");
    // ReadSwitcher is given the scene and no switcher, and finds it through the camera settings;
    // without this line there would be no object to fill.
    scene->GetCameraSettings()->SetCameraSwitcher(switcher);
    EXPECT_TRUE(ReadSwitcher(Use(ascii), scene));
    EXPECT_EQ(switcher->ReadCameraIndex(), 1);
    ASSERT_EQ(switcher->GetCameraNameCount(), 1);
    EXPECT_STREQ(switcher->GetCameraName(0), "X");

    FbxErrorState status;
    FbxReaderContext6 context(*manager, status);
    context.version = 5;
    context.container = &ascii.file;
    // Preset to a value that differs from the file's 1, to show that the read replaces it.
    scene->GetCameraSettings()->SetDefaultViewingMode(3);
    ReadLegacySettings5(context, scene);
    // The name comes from "RendererSetting"; the "Producer Bottom" camera block inside "Settings"
    // does not replace it.
    EXPECT_STREQ(scene->GetCameraSettings()->GetDefaultCamera(), "Producer Top");
    EXPECT_EQ(scene->GetCameraSettings()->GetDefaultViewingMode(), 1);
    // A frame-rate text wins over the old time mode.
    EXPECT_EQ(scene->GetGlobalSettings()->GetTimeMode(), FbxTickTime::ModeFromName("30"));
}

// An FBX 6 model holding its mesh: the geometry from the model's block, the transform and the attribute-flagged
// values ("N") from its property block.
TEST_F(ModelsReaderTest, Fbx6ModelWithItsMesh)
{
    // Nine vertex numbers make three points. In the polygon list a negative index closes the
    // polygon and stands for its bitwise complement: -3 means vertex 2, so the triangle is 0, 1,
    // 2. A property record here has three texts before its values, one fewer than the "P" records
    // of FBX 7.
    ModelsAsciiFile ascii(ModelsHeader(6100)
                          + "Objects:  {\n"
                            "\tModel: \"Model::Tri\", \"Mesh\" {\n"
                            "\t\tVersion: 232\n"
                            "\t\tProperties60:  {\n"
                            "\t\t\tProperty: \"Lcl Translation\", \"Lcl Translation\", \"A\",1,2,3\n"
                            "\t\t}\n"
                            "\t\tVertices: 0,0,0,1,0,0,0,1,0\n"
                            "\t\tPolygonVertexIndex: 0,1,-3\n"
                            "\t}\n}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxErrorState status;
    FbxReaderContext6 context(*manager, status);
    context.container = &ascii.file;
    ASSERT_TRUE(ascii.Enter("Objects"));
    ASSERT_TRUE(ascii.Enter("Model"));
    FbxNode* node = FbxNode::Create(manager, "Tri");
    FbxObjectRecord record = ModelsRecord(-1, "Mesh", "Tri", 6);
    // ModelsRecord sets "NodeAttribute", but this record describes a model.
    record.type = "Model";
    EXPECT_TRUE(ReadNode6(context, *node, record));
    ascii.Leave();
    ASSERT_NE(node->GetNodeAttribute(), nullptr);
    ASSERT_TRUE(node->GetNodeAttribute()->Is(FbxMesh::StaticClassId()));
    EXPECT_EQ(static_cast<FbxMesh*>(node->GetNodeAttribute())->GetControlPointsCount(), 3);
    ModelsDouble3(*node, "Lcl Translation", 1.0, 2.0, 3.0);
}

// FBX 6 character poses: no "PoseScene" refuses the pose; a pose scene goes to the nested read with the legacy
// layout, which is cleared again afterwards.
TEST_F(ModelsReaderTest, Fbx6CharacterPoses)
{
    ModelsAsciiFile ascii(ModelsHeader(6100)
                          + "Objects:  {\n"
                            "\tPose: \"Pose::none\", \"CharacterPose\" {\n\t}\n"
                            "\tPose: \"Pose::nested\", \"CharacterPose\" {\n"
                            "\t\tPoseScene:  {\n\t\t\tVersion5:  {\n\t\t\t}\n\t\t}\n\t}\n"
                            "}\n");
    ASSERT_TRUE(ascii.opened) << ascii.status.GetMessage();
    FbxErrorState status;
    FbxReaderContext6 context(*manager, status);
    context.container = &ascii.file;
    ASSERT_TRUE(ascii.Enter("Objects"));
    ASSERT_TRUE(ascii.Enter("Pose"));
    FbxCharacterPose* none = FbxCharacterPose::Create(manager, "none");
    // The block is empty, and the refusal is reported through the return value.
    EXPECT_FALSE(ReadCharacterPose6(context, *none, ModelsRecord(-1, "CharacterPose", "none", 6)));
    ascii.Leave();
    // The nested read's result is the FBX 5 reader's; the layout flag is back either way.
    ASSERT_TRUE(ascii.Enter("Pose"));
    FbxCharacterPose* nested = FbxCharacterPose::Create(manager, "nested");
    ReadCharacterPose6(context, *nested, ModelsRecord(-1, "CharacterPose", "nested", 6));
    ascii.Leave();
    EXPECT_FALSE(ascii.file.IsLegacyLayout());
    // InvalidFile is the code the depth limit reports; a single level of nesting has to stay clear
    // of it.
    EXPECT_NE(status.GetCode(), FbxErrorState::InvalidFile);
}

} // namespace
