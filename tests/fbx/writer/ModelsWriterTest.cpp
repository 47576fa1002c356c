// Model, node attribute, pose, selection, constraint, character, camera and light records of the FBX 7 and FBX 6
// writers: one small scene written in every form, the records checked in the written file, and the caller's scene
// checked unchanged afterwards.
#include "sdk/fbx/animation/FbxConstraintKinds.h"
#include "sdk/fbx/character/FbxCharacter.h"
#include "sdk/fbx/character/FbxCharacterPose.h"
#include "sdk/fbx/core/FbxDataTypes.h"
#include "sdk/fbx/core/FbxErrorState.h"
#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/core/FbxMatrix4x4.h"
#include "sdk/fbx/core/FbxValueConvert.h"
#include "sdk/fbx/core/FbxFormatRegistry.h"
#include "sdk/fbx/io/FbxImporter.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/writer/FbxExporter.h"
#include "sdk/fbx/io/FbxFieldFile.h"
#include "sdk/fbx/io/FbxFieldRecord.h"
#include "sdk/fbx/io/FbxIOSettings.h"
#include "sdk/fbx/writer/fbx6/FbxFileWriter6.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxCameraStereo.h"
#include "sdk/fbx/scene/FbxCameraSwitcher.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxPose.h"
#include "sdk/fbx/scene/FbxScene.h"
#include "sdk/fbx/scene/FbxSceneSettings.h"
#include "sdk/fbx/scene/FbxSelectionSet.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace ModelsWriterTests {

using namespace Tessarine::fbx;

// ---- the scene --------------------------------------------------------------------------------------

FbxNode* AddNode(FbxScene* scene, FbxNode* parent, const char* name, FbxNodeAttribute* attribute)
{
    // A null parent means the scene's own root node, so a caller names a parent only for a nested
    // node, as ModelsScene does for Bone1 under Bone0.
    FbxNode* node = FbxNode::CreateIn(scene, name);
    (parent != nullptr ? parent : scene->GetRootNode())->AddChild(node);
    // Passing null leaves the node without an attribute. ModelRecords relies on this for Box,
    // because the FBX 6 "TypeFlags" "Null" it expects comes from a node with nothing attached.
    if (attribute != nullptr) node->SetNodeAttribute(attribute);
    return node;
}

// The property must already exist on the object under exactly this name, because the handle from
// FindProperty is used without a validity check.
void SetDouble3(FbxObject* object, const char* name, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    object->FindProperty(name).SetDouble3(v);
}

// The translation goes into row 3, so in the flat list of 16 numbers y sits at 3 * 4 + 1 = 13.
// PoseRecords and BindPoseText both read that index.
FbxMatrix4x4 Translation(double x, double y, double z)
{
    FbxMatrix4x4 m;
    m.SetElement(3, 0, x);
    m.SetElement(3, 1, y);
    m.SetElement(3, 2, z);
    return m;
}

// A node without attribute and without shading; a camera at (1, 2, 3); a light; a two-bone skeleton with a bind
// pose and a rest pose; a parent constraint on the box; a character over the bones; a selection set.
struct ModelsScene {
    explicit ModelsScene(FbxManager* manager)
    {
        scene = FbxScene::Create(manager, "ModelsScene");
        box = AddNode(scene, nullptr, "Box", nullptr);
        // This value also serves as the baseline of InstanceWritesOnlyDifferences, where the copy
        // gets 7, 8, 9 so that it differs from its source in this one property.
        SetDouble3(box, "Lcl Translation", 1.0, 2.0, 3.0);
        // Box departs from a new node's shading and culling while Lamp keeps both, so ModelRecords
        // can check the left-out and the written "Shading" in one file.
        box->AssignShadingMode(0);
        box->SetCullingType(3);
        FbxCamera* camera = FbxCamera::CreateIn(scene, "CamAttr");
        // Three different numbers are used so that a swapped axis shows up when
        // CameraAndLightBodies reads "Position" back.
        SetDouble3(camera, "Position", 1.0, 2.0, 3.0);
        camera->FindProperty("FocalLength").SetDouble(50.0);
        cam = AddNode(scene, nullptr, "Cam", camera);
        lamp = AddNode(scene, nullptr, "Lamp", FbxLight::CreateIn(scene, "LampAttr"));
        FbxSkeleton* rootBone = FbxSkeleton::CreateIn(scene, "Bone0Attr");
        rootBone->SetKind(0);
        FbxSkeleton* limb = FbxSkeleton::CreateIn(scene, "Bone1Attr");
        limb->SetKind(2);
        bone0 = AddNode(scene, nullptr, "Bone0", rootBone);
        // This is the one nested node of the base scene; the "child" probe of the round trip
        // checks that its parent is still Bone0 after reading.
        bone1 = AddNode(scene, bone0, "Bone1", limb);

        bindPose = FbxPose::CreateIn(scene, "BindPose");
        // The flag separates the two poses: true gives the "BindPose" type and false, as on the
        // pose below, gives "RestPose". BindPoseText later picks its pose by the same property.
        bindPose->SetPoseKind(true);
        bindPose->Add(bone0, Translation(0.0, 1.0, 0.0));
        bindPose->Add(bone1, Translation(0.0, 2.0, 0.0));
        // The root entry has to stay last. PoseRecords looks for it at index 2, and
        // RoundTripThroughReaders cuts it from the end of the expected text for FBX 6, which works
        // only while nothing follows it.
        bindPose->Add(scene->GetRootNode(), FbxMatrix4x4());
        restPose = FbxPose::CreateIn(scene, "RestPose");
        restPose->SetPoseKind(false);
        // The extra true argument is given only here, and this is the pose in which PoseRecords
        // expects a "Local" child.
        restPose->Add(box, Translation(5.0, 0.0, 0.0), true);

        FbxConstraintParent* parent = FbxConstraintParent::CreateIn(scene, "Follow");
        parent->SetConstrainedObject(box);
        parent->AddConstraintSource(bone0);
        // Offsets are stored per source object, here Bone0. The six values 4 to 9 are all
        // different, so the FBX 6 "Offset" record shows which vector was written first.
        parent->SetTranslationOffset(bone0, FbxVec4d(4.0, 5.0, 6.0, 1.0));
        parent->SetRotationOffset(bone0, FbxVec4d(7.0, 8.0, 9.0, 1.0));

        character = FbxCharacter::CreateIn(scene, "Hero");
        FbxCharacterLinkRecord hips;
        hips.node = bone0;
        // Only the x offset is non-zero, and it is read back as "TOFFSETX" 0.5. The link leaves
        // hasRotationSpace alone, so it is also the case that must write no "ROTATIONSPACE".
        hips.translationOffset = FbxVec4d(0.5, 0.0, 0.0, 1.0);
        character->SetLink(0, hips);
        FbxCharacterLinkRecord leftUpLeg;
        leftUpLeg.node = bone1;
        // This flag, not the rotation value, is what sets this link apart from the hips link in
        // the file: ConstraintAndCharacterRecords expects a "ROTATIONSPACE" block here, with "PRE"
        // starting at 10, and none for the hips.
        leftUpLeg.hasRotationSpace = true;
        leftUpLeg.preRotation = FbxVec4d(10.0, 0.0, 0.0, 1.0);
        // The first argument selects the character's slot: the file names slot 0 "Hips" and slot 1
        // "LeftUpLeg". CharacterText asks for the same two numbers after the round trip.
        character->SetLink(1, leftUpLeg);

        FbxSelectionSet* set = FbxSelectionSet::CreateIn(scene, "Picked");
        FbxSelectionNode* selection = FbxSelectionNode::CreateIn(scene, "PickedBox");
        // Only the object and the in-set flag are filled in. No vertex indices are given, which is
        // why SelectionRecords expects "VertexIndexArray" to be absent.
        selection->SetSelectionObject(box);
        selection->mIsTheNodeInSet = true;
        set->RootProperty().ConnectSrcObject(selection);
        // The lamp is connected directly, without a selection node around it, so the set holds one
        // member of each kind and "NbMembers" must be 2.
        set->RootProperty().ConnectSrcObject(lamp);
    }

    // These are borrowed pointers. The struct deletes nothing; the objects live in the manager's
    // scene, and the fixture ends with the manager's Destroy().
    FbxScene* scene = nullptr;
    FbxNode* box = nullptr;
    FbxNode* cam = nullptr;
    FbxNode* lamp = nullptr;
    FbxNode* bone0 = nullptr;
    FbxNode* bone1 = nullptr;
    FbxPose* bindPose = nullptr;
    FbxPose* restPose = nullptr;
    FbxCharacter* character = nullptr;
};

// ---- writing and reading the records ----------------------------------------------------------------

struct WriteCase {
    // The label becomes both the file name and the suffix of the test name, so it must be unique
    // in the table and hold only letters, digits and underscores, as GoogleTest demands of
    // parameter names.
    const char* label;
    const char* writer;  // the registry's description
    const char* version; // the version identifier handed to the writer
    // This number steers the tests as well as the write: below 7000 takes the FBX 6 route and
    // expectations, 7300 separates the two character forms, and 7500 selects the container variant
    // used for reading.
    int fileVersion;
    // Only the FBX 6 route reads this flag. For FBX 7 the form follows from the writer
    // description, so the two must agree in each row.
    bool binary;
};

// The records of a written file: its first section's top-level records.
struct WrittenFile {
    // Binary files of version 7500 and later need the container's FBX 7.5 variant, older ones the other.
    explicit WrittenFile(int fileVersion) : file(fileVersion >= 7500 ? 1 : 0, &status) {}
    // The status must stay declared before the file: members are initialised in declaration order
    // and destroyed in reverse, and the file is given the address of this one. That address is
    // also a reason to keep the object in place, which the unique_ptr returned by WriteAndRead
    // does.
    FbxErrorState status;
    FbxFieldFile file;
    bool opened = false;

    // This needs at least one section, since front() on an empty list is undefined. The opened
    // flag includes that check, so tests assert it before they look up any record.
    const std::vector<FbxFieldRecord>& Records() const { return file.Sections().front().records; }
};

// Writes the scene through the exporter and the registry's writer, then reads the file's records.
std::unique_ptr<WrittenFile> WriteAndRead(FbxManager* manager, FbxIOSettings* settings, FbxScene* scene,
                                          const WriteCase& c)
{
    // The folder object ends with this call, while tests go on using the returned records. A test
    // that needs the file on disk afterwards has to write it itself, as RoundTripThroughReaders
    // does.
    TessTest::TempFolder folder;
    const std::string path = folder.Disk(std::string(c.label) + ".fbx");
    bool written = false;
    if (c.fileVersion < 7000) {
        // The FBX 6 writer straight, as the registry's FBX 6 entries create it (creation type 0 binary, 1 ASCII).
        std::unique_ptr<FbxFileWriter> writer(CreateFbxWriter6(manager, nullptr, c.binary ? 0 : 1, -1));
        // Options and version are handed over before the file is opened. The exporter route below
        // keeps the same order for its version and passes the settings to OpenFile itself.
        writer->SetOptionsObject(settings);
        writer->SetFileVersion(c.version);
        written = writer->OpenFile(path.c_str());
        EXPECT_TRUE(written) << writer->GetStatus().GetMessage();
        if (written) {
            written = writer->WriteDocument(scene);
            EXPECT_TRUE(written) << writer->GetStatus().GetMessage();
            // CloseFile stands on the left of && so that it runs even after a failed write, while
            // the earlier failure still decides the result.
            written = writer->CloseFile() && written;
        }
    } else {
        // A negative number means that no writer has this description. The check is an EXPECT
        // because ASSERT macros cannot be used in a function that returns a value; the failure
        // reaches the caller through written and opened instead.
        const int format = manager->GetFormatRegistry()->FindWriterByDescription(c.writer);
        EXPECT_GE(format, 0) << c.writer;
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        exporter->SetFileExportVersion(c.version);
        written = exporter->OpenFile(path.c_str(), format, settings);
        EXPECT_TRUE(written) << exporter->GetStatus().GetMessage();
        if (written) {
            written = exporter->Export(scene);
            EXPECT_TRUE(written) << exporter->GetStatus().GetMessage();
        }
        // The exporter is released before the file is opened again for reading below, and on the
        // failure paths too, because no branch above returns early.
        exporter->Destroy();
    }
    auto out = std::make_unique<WrittenFile>(c.fileVersion);
    // The chain stops at the first failure, so nothing is read after a failed write, and opened is
    // true only if the file also has a section for Records() to return.
    out->opened = written && out->file.OpenFile(path.c_str(), nullptr, nullptr) && out->file.OpenProject() &&
                  !out->file.Sections().empty();
    EXPECT_TRUE(out->opened) << c.label << ": " << out->status.GetMessage();
    return out;
}

// A value that is not of type 'S' gives empty text, so comparing a number with an expected name
// simply fails to match instead of misreading the value.
std::string TextOf(const FbxFieldValue& value)
{
    return value.type == 'S' ? std::string(value.Text()) : std::string();
}

// The written object name of a record (its first text value; "name\0\1class" in FBX 7 binary files) holds the name.
bool NamesObject(const FbxFieldRecord& record, const std::string& name)
{
    // Every value is tried, not just the first, so a number standing before the name, such as an
    // object id, is passed over as empty text.
    for (const FbxFieldValue& value : record.values) {
        const std::string text = TextOf(value);
        // For "Box" the three tests accept "Box", "Model::Box" and "Box" followed by the bytes 0
        // and 1. The separator is built with an explicit length of 2, because a plain C string
        // would end at its zero byte and leave an empty separator.
        if (text == name || text.find("::" + name) != std::string::npos || text.rfind(name + std::string("\0\1", 2), 0) == 0)
            return true;
    }
    return false;
}

// The index counts only children of the given name, since index-- runs only after the name has
// matched. With "PoseNode" and index 1, the first match lowers it to 0 and the second is returned.
// Too few matches give null, and the pointer is valid only as long as the record that holds the
// child.
const FbxFieldRecord* Child(const FbxFieldRecord& record, const std::string& name, int index = 0)
{
    for (const FbxFieldRecord& child : record.children) {
        if (child.name == name && index-- == 0) return &child;
    }
    return nullptr;
}

// Only direct children are counted. A field of the same name deeper down does not add to the
// result, so the counts in the tests refer to one level of the record.
int CountChildren(const FbxFieldRecord& record, const std::string& name)
{
    int count = 0;
    for (const FbxFieldRecord& child : record.children) count += child.name == name ? 1 : 0;
    return count;
}

// The result points into the file's own records and must not outlive the WrittenFile. It is null
// when the file has no "Objects" record, which the lookups below turn into null or 0.
const FbxFieldRecord* Objects(const WrittenFile& file)
{
    for (const FbxFieldRecord& record : file.Records()) {
        if (record.name == "Objects") return &record;
    }
    return nullptr;
}

// The object record of that record name naming the object.
const FbxFieldRecord* ObjectRecord(const WrittenFile& file, const char* recordName, const std::string& name)
{
    const FbxFieldRecord* objects = Objects(file);
    if (objects == nullptr) return nullptr;
    for (const FbxFieldRecord& record : objects->children) {
        // Both names have to match, because one record name can cover several kinds of object: a
        // character is found under "Constraint" beside the parent constraint, and a character pose
        // under "Pose" beside the ordinary poses.
        if (record.name == recordName && NamesObject(record, name)) return &record;
    }
    return nullptr;
}

// A file without an "Objects" record counts as 0, so the caller gets an ordinary mismatch rather
// than a null access.
int CountObjectRecords(const WrittenFile& file, const char* recordName)
{
    const FbxFieldRecord* objects = Objects(file);
    return objects != nullptr ? CountChildren(*objects, recordName) : 0;
}

// File order and repeated names are both kept, because CameraAndLightBodies compares a run of
// neighbouring records and not just a set of names.
std::vector<std::string> ChildNames(const FbxFieldRecord& record)
{
    std::vector<std::string> names;
    for (const FbxFieldRecord& child : record.children) names.push_back(child.name);
    return names;
}

// A missing record or index gives -12345, a number no test expects, so an absent field fails as a
// plain mismatch. This lets callers pass the result of Child straight in without checking it for
// null.
double NumberAt(const FbxFieldRecord* record, size_t index)
{
    if (record == nullptr || index >= record->values.size()) return -12345.0;
    return record->values[index].AsDouble();
}

std::string TextAt(const FbxFieldRecord* record, size_t index = 0)
{
    if (record == nullptr || index >= record->values.size()) return "<none>";
    return TextOf(record->values[index]);
}

// Each test runs once per row of kCases with a manager, settings and scene of its own, so a test
// may change the scene freely before it writes.
class ModelsWriter : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override
    {
        manager = FbxManager::Create();
        settings = FbxIOSettings::Create(manager, "IOSRoot");
        fixture = std::make_unique<ModelsScene>(manager);
    }
    // The ModelsScene struct is freed after this call, when its pointers no longer lead to live
    // objects. That works because it has no destructor that follows them; do not give it one that
    // does.
    void TearDown() override { manager->Destroy(); }

    FbxManager* manager = nullptr;
    FbxIOSettings* settings = nullptr;
    std::unique_ptr<ModelsScene> fixture;
};

// The rows cover both sides of each version limit the tests branch on: 7500 and 7300 for the
// container variant, 7300 and 7200 for the character forms, 7200 and 6100 for the two generations.
// A new FBX 7 row needs a description that the format registry knows.
const WriteCase kCases[] = {
        {"fbx7500_binary", "FBX binary (*.fbx)", "FBX201600", 7500, true},
        {"fbx7500_ascii", "FBX ascii (*.fbx)", "FBX201600", 7500, false},
        {"fbx7300_binary", "FBX binary (*.fbx)", "FBX201300", 7300, true},
        {"fbx7200_ascii", "FBX ascii (*.fbx)", "FBX201200", 7200, false},
        {"fbx6100_binary", "FBX 6.0 binary (*.fbx)", "FBX201000", 6100, true},
        {"fbx6100_ascii", "FBX 6.0 ascii (*.fbx)", "FBX201000", 6100, false},
};

// The generator replaces GoogleTest's running numbers with the label, so a failure reads as
// Forms/ModelsWriter.ModelRecords/fbx7500_binary and a single form can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Forms, ModelsWriter, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.label); });

// Model records: the root node has none, shading mode 0 writes no "Shading", culling 3 is "CullingOff", a node
// without attribute writes "TypeFlags" "Null" in FBX 6 (none in FBX 7).
TEST_P(ModelsWriter, ModelRecords)
{
    const WriteCase& c = GetParam();
    auto file = WriteAndRead(manager, settings, fixture->scene, c);
    ASSERT_TRUE(file->opened);
    // The exact count also shows that attributes, poses and selections do not turn into "Model"
    // records in either generation.
    EXPECT_EQ(CountObjectRecords(*file, "Model"), 5) << "Box, Cam, Lamp, Bone0, Bone1; never the root";
    const FbxFieldRecord* box = ObjectRecord(*file, "Model", "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(NumberAt(Child(*box, "Version"), 0), 232.0);
    EXPECT_EQ(Child(*box, "Shading"), nullptr);
    EXPECT_EQ(TextAt(Child(*box, "Culling")), "CullingOff");
    const bool fbx6 = c.fileVersion < 7000;
    // The property block is named after the generation. Looking for the right name only is enough
    // here, as its contents are tested in InstanceWritesOnlyDifferences.
    ASSERT_NE(Child(*box, fbx6 ? "Properties60" : "Properties70"), nullptr);
    if (fbx6) {
        EXPECT_EQ(TextAt(Child(*box, "TypeFlags")), "Null");
        EXPECT_NE(Child(*box, "MultiLayer"), nullptr);
    } else {
        EXPECT_EQ(Child(*box, "TypeFlags"), nullptr);
    }
    const FbxFieldRecord* lamp = ObjectRecord(*file, "Model", "Lamp");
    ASSERT_NE(lamp, nullptr);
    // A new node's shading mode 3 is 'Y'.
    const FbxFieldRecord* shading = Child(*lamp, "Shading");
    ASSERT_NE(shading, nullptr);
    // The shading value may come back as a character code or as text, depending on the form of the
    // file, and either is accepted. The call to at() throws on a record without values, which
    // fails the test instead of reading past the end.
    EXPECT_EQ(shading->values.at(0).AsInt64() == 'Y' || TextAt(shading) == "Y", true);
}

// Camera and light bodies after the property block, in their fixed order (FBX 6: inside the model).
TEST_P(ModelsWriter, CameraAndLightBodies)
{
    const WriteCase& c = GetParam();
    auto file = WriteAndRead(manager, settings, fixture->scene, c);
    ASSERT_TRUE(file->opened);
    const bool fbx6 = c.fileVersion < 7000;
    // FBX 6 puts the attribute's fields inside the record of its node, so the lookup goes by the
    // node name "Cam". FBX 7 gives the attribute a record of its own under its own name,
    // "CamAttr".
    const FbxFieldRecord* camera = fbx6 ? ObjectRecord(*file, "Model", "Cam") : ObjectRecord(*file, "NodeAttribute", "CamAttr");
    ASSERT_NE(camera, nullptr);
    const std::vector<std::string> names = ChildNames(*camera);
    const std::vector<std::string> expected = {"TypeFlags", "GeometryVersion", "Position", "Up", "LookAt",
                                               "ShowInfoOnMoving", "ShowAudio", "AudioColor", "CameraOrthoZoom"};
    // What precedes the camera body differs between the generations, so the body is found by its
    // "GeometryVersion". One step back is then where "TypeFlags" must stand.
    auto at = std::find(names.begin(), names.end(), "GeometryVersion");
    ASSERT_NE(at, names.end());
    --at;
    // The length is checked first because the next line copies nine names starting at this
    // position and would otherwise run past the end of the list.
    ASSERT_GE(names.end() - at, static_cast<long>(expected.size()));
    // Comparing one unbroken run checks the order and also that nothing was written in between.
    // Records after "CameraOrthoZoom" are not restricted.
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(TextAt(Child(*camera, "TypeFlags")), "Camera");
    const FbxFieldRecord* position = Child(*camera, "Position");
    EXPECT_EQ(NumberAt(position, 0), 1.0);
    EXPECT_EQ(NumberAt(position, 1), 2.0);
    EXPECT_EQ(NumberAt(position, 2), 3.0);
    EXPECT_EQ(NumberAt(Child(*camera, "GeometryVersion"), 0), 124.0);

    const FbxFieldRecord* light = fbx6 ? ObjectRecord(*file, "Model", "Lamp") : ObjectRecord(*file, "NodeAttribute", "LampAttr");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(TextAt(Child(*light, "TypeFlags")), "Light");
    EXPECT_EQ(NumberAt(Child(*light, "GeometryVersion"), 0), 124.0);
    if (fbx6) {
        // In FBX 6 the record carries the node's name, "Lamp", so this field is where the
        // attribute's own name is kept.
        EXPECT_EQ(TextAt(Child(*light, "NodeAttributeName")), "NodeAttribute::LampAttr");
    }
}

// One "Pose" record per pose (the bind pose exactly once), pose nodes in order, "Local" only in rest poses.
TEST_P(ModelsWriter, PoseRecords)
{
    const WriteCase& c = GetParam();
    auto file = WriteAndRead(manager, settings, fixture->scene, c);
    ASSERT_TRUE(file->opened);
    const bool fbx6 = c.fileVersion < 7000;
    EXPECT_EQ(CountObjectRecords(*file, "Pose"), 2);
    const FbxFieldRecord* bind = ObjectRecord(*file, "Pose", "BindPose");
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(TextAt(Child(*bind, "Type")), "BindPose");
    EXPECT_EQ(NumberAt(Child(*bind, "NbPoseNodes"), 0), 3.0);
    ASSERT_EQ(CountChildren(*bind, "PoseNode"), 3);
    // Index 1 is Bone1, the second node added to the bind pose, which ties the file's order to the
    // order of the Add calls.
    const FbxFieldRecord* second = Child(*bind, "PoseNode", 1);
    if (fbx6) {
        EXPECT_EQ(TextAt(Child(*second, "Node")), "Model::Bone1");
        // The root node's name is taken from the scene, because the test scene does not choose it.
        EXPECT_EQ(TextAt(Child(*Child(*bind, "PoseNode", 2), "Node")), "Model::" + std::string(fixture->scene->GetRootNode()->GetName()));
        const FbxFieldRecord* matrix = Child(*second, "Matrix");
        ASSERT_NE(matrix, nullptr);
        // The size is asserted in the FBX 6 branch only, where the matrix is a run of 16 single
        // values that NumberAt can index one by one.
        ASSERT_EQ(matrix->values.size(), 16u);
        EXPECT_EQ(NumberAt(matrix, 13), 2.0) << "row 3, column 1: the translation's y";
    } else {
        EXPECT_EQ(NumberAt(Child(*Child(*bind, "PoseNode", 2), "Node"), 0), 0.0) << "the root node is object 0";
    }
    EXPECT_EQ(Child(*second, "Local"), nullptr);
    const FbxFieldRecord* rest = ObjectRecord(*file, "Pose", "RestPose");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(TextAt(Child(*rest, "Type")), "RestPose");
    EXPECT_NE(Child(*Child(*rest, "PoseNode"), "Local"), nullptr);
}

// Selection nodes and sets: members split into selection nodes first, then direct members as "Model::".
TEST_P(ModelsWriter, SelectionRecords)
{
    const WriteCase& c = GetParam();
    auto file = WriteAndRead(manager, settings, fixture->scene, c);
    ASSERT_TRUE(file->opened);
    const FbxFieldRecord* node = ObjectRecord(*file, "SelectionNode", "PickedBox");
    ASSERT_NE(node, nullptr);
    // The selected object is named by text in both generations, so unlike the pose nodes this
    // check needs no version branch.
    EXPECT_EQ(TextAt(Child(*node, "Node")), "Model::Box");
    EXPECT_NE(Child(*node, "IsTheNodeInSet"), nullptr);
    EXPECT_EQ(Child(*node, "VertexIndexArray"), nullptr);
    const FbxFieldRecord* set = ObjectRecord(*file, "Collection", "Picked");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(NumberAt(Child(*set, "NbMembers"), 0), 2.0);
    // The file order puts the selection node ahead of the direct member, so index 0 is the wrapped
    // box and index 1 the lamp.
    EXPECT_EQ(TextAt(Child(*set, "Member", 0)), "SelectionNode::PickedBox");
    EXPECT_EQ(TextAt(Child(*set, "Member", 1)), "Model::Lamp");
}

// Constraints and characters: the parent constraint's FBX 6 offsets, the character's links and groups.
TEST_P(ModelsWriter, ConstraintAndCharacterRecords)
{
    const WriteCase& c = GetParam();
    auto file = WriteAndRead(manager, settings, fixture->scene, c);
    ASSERT_TRUE(file->opened);
    const bool fbx6 = c.fileVersion < 7000;
    const FbxFieldRecord* follow = ObjectRecord(*file, "Constraint", "Follow");
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(NumberAt(Child(*follow, "MultiLayer"), 0), 0.0);
    if (fbx6) {
        const FbxFieldRecord* offset = Child(*follow, "Offset");
        ASSERT_NE(offset, nullptr);
        ASSERT_EQ(offset->values.size(), 9u);
        // The rotation offset comes first (7, 8, 9), then the translation offset (4, 5, 6), then
        // three zeros. The w components of 1 from the vectors are not in the list.
        const double expected[9] = {7, 8, 9, 4, 5, 6, 0, 0, 0};
        for (size_t i = 0; i < 9; ++i) EXPECT_EQ(NumberAt(offset, i), expected[i]) << i;
        EXPECT_EQ(NumberAt(Child(*follow, "Version"), 0), 101.0);
    }
    // The character is looked up as a "Constraint" record too; only its name tells it from
    // "Follow".
    const FbxFieldRecord* hero = ObjectRecord(*file, "Constraint", "Hero");
    ASSERT_NE(hero, nullptr);
    // FBX 7.3 and later characters carry their version; older files hold the legacy (pre-460) roll form.
    EXPECT_EQ(c.fileVersion >= 7300, Child(*hero, "Version") != nullptr);
    for (const char* single : {"REFERENCE", "LEFT_FLOOR", "RIGHT_FLOOR", "LEFT_HANDFLOOR", "RIGHT_HANDFLOOR"}) {
        const FbxFieldRecord* link = Child(*hero, single);
        ASSERT_NE(link, nullptr) << single;
        // These slots have no link in the scene, yet their fields must be present. hasBlock tells
        // a written empty block from a field with no block at all, which a check of the children
        // alone would not.
        EXPECT_TRUE(link->hasBlock && link->children.empty()) << single;
    }
    const FbxFieldRecord* base = Child(*hero, "BASE");
    ASSERT_NE(base, nullptr);
    // Slots 0 and 1 both belong to "BASE", so the two SetLink calls must give exactly two "LINK"
    // records, in slot order.
    ASSERT_EQ(CountChildren(*base, "LINK"), 2);
    const FbxFieldRecord* hips = Child(*base, "LINK", 0);
    EXPECT_EQ(TextAt(hips), "Hips");
    EXPECT_EQ(NumberAt(Child(*hips, "TOFFSETX"), 0), 0.5);
    EXPECT_EQ(Child(*hips, "ROTATIONSPACE"), nullptr);
    const FbxFieldRecord* leg = Child(*base, "LINK", 1);
    EXPECT_EQ(TextAt(leg), "LeftUpLeg");
    const FbxFieldRecord* space = Child(*leg, "ROTATIONSPACE");
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(NumberAt(Child(*space, "PRE"), 0), 10.0);
    int groups = 0;
    for (const char* group : {"BASE", "AUXILIARY", "SPINE", "NECK", "ROLL", "SPECIAL", "LEFTHAND", "RIGHTHAND",
                              "LEFTFOOT", "RIGHTFOOT", "PROPS"}) {
        // Only "BASE" holds links, so this shows that groups without links are written as well.
        // The sum tells how many groups are missing but not which ones.
        groups += Child(*hero, group) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(groups, 11);
}

// A write leaves the caller's scene as it was: a node whose pivot properties were set directly (its pivot record
// stale) keeps its property values and their inheritance.
TEST_P(ModelsWriter, SceneUnchangedByWrite)
{
    const WriteCase& c = GetParam();
    FbxNode* box = fixture->box;
    // Setting the property directly leaves the node's pivot record with older values. A write that
    // copied that record over the properties would lose 1.5, 2.5, 3.5, and the checks below would
    // catch it.
    SetDouble3(box, "RotationPivot", 1.5, 2.5, 3.5);
    const FbxObjectProperty preRotation = box->FindProperty("PreRotation");
    // The property must be inherited before the write; otherwise finding it inherited afterwards
    // would say nothing. The same handle is used for both checks.
    ASSERT_TRUE(preRotation.IsValueInherited());
    auto file = WriteAndRead(manager, settings, fixture->scene, c);
    ASSERT_TRUE(file->opened);
    double pivot[3];
    box->FindProperty("RotationPivot").GetDouble3(pivot);
    EXPECT_EQ(pivot[0], 1.5);
    EXPECT_EQ(pivot[1], 2.5);
    EXPECT_EQ(pivot[2], 3.5);
    EXPECT_TRUE(preRotation.IsValueInherited());
    // The test does not touch this property either, so a local value found here after the write
    // could only have been set by the write.
    EXPECT_TRUE(box->FindProperty("RotationActive").IsValueInherited());
}

} // namespace ModelsWriterTests

namespace ModelsWriterTests {

// The nine content options a nested pose-scene write switches off for its duration.
const char* const kPoseSceneOptions[] = {
        "Export|AdvOptGrp|Fbx|Model",     "Export|AdvOptGrp|Fbx|Material",  "Export|AdvOptGrp|Fbx|Texture",
        "Export|AdvOptGrp|Fbx|Shape",     "Export|AdvOptGrp|Fbx|Gobo",      "Export|AdvOptGrp|Fbx|Pivot",
        "Export|AdvOptGrp|Fbx|Animation", "Export|AdvOptGrp|Fbx|Global_Settings"};

// A character pose whose scene holds two nodes under its root, linked to the pose's character.
FbxCharacterPose* AddCharacterPose(FbxScene* scene)
{
    // The character pose brings a scene and a character of its own. The nodes below go into that
    // inner scene, so they do not add to the "Model" records counted for the outer one.
    FbxCharacterPose* pose = FbxCharacterPose::CreateIn(scene, "HeroPose");
    FbxScene* poseScene = pose->GetPoseScene();
    FbxNode* hips = AddNode(poseScene, nullptr, "PoseHips", nullptr);
    SetDouble3(hips, "Lcl Translation", 0.0, 90.0, 0.0);
    // The second node hangs under the first, so the pose node list has one entry with a parent to
    // check: index 1 must name "PoseHips".
    AddNode(poseScene, hips, "PoseLeg", nullptr);
    FbxCharacterLinkRecord link;
    link.node = hips;
    pose->GetCharacter()->SetLink(0, link);
    return pose;
}

// The producer cameras' nodes as a write might change them: visibility, "Show" and shading mode.
std::string ProducerCameraState(FbxScene* scene)
{
    // The state is returned as one text with the cameras in a fixed order, so two snapshots can be
    // compared as strings. A scene without camera settings gives "none", which also compares equal
    // to itself.
    std::ostringstream out;
    const FbxSceneCameraSettings* settings = scene != nullptr ? scene->GetCameraSettings() : nullptr;
    if (settings == nullptr) return "none";
    for (FbxCamera* camera : {settings->ProducerPerspective(), settings->ProducerFront(), settings->ProducerBack(),
                              settings->ProducerLeft(), settings->ProducerRight(), settings->ProducerTop(),
                              settings->ProducerBottom()}) {
        const FbxNode* node = camera != nullptr ? camera->GetNode(0) : nullptr;
        if (node == nullptr) {
            // A camera without a node still takes its place in the text, so a node that appears or
            // disappears during the write changes the result as well.
            out << "-;";
            continue;
        }
        out << node->FindProperty("Visibility").GetDouble() << "," << node->FindProperty("Show").GetBool() << ","
            << node->GetShadingMode() << ";";
    }
    return out.str();
}

// Character poses: FBX 6 files (and FBX 7 files before 7.3) embed the pose scene in FBX 5 form, with the content
// options off during that write and put back afterwards; FBX 7.3 and later list the pose nodes.
TEST_P(ModelsWriter, CharacterPoseRecords)
{
    const WriteCase& c = GetParam();
    FbxCharacterPose* characterPose = AddCharacterPose(fixture->scene);
    // Both snapshots must be taken before the write and after the character pose is added, since
    // the pose brings the second scene whose cameras are compared.
    const std::string producersBefore = ProducerCameraState(fixture->scene);
    const std::string poseProducersBefore = ProducerCameraState(characterPose->GetPoseScene());
    // The options are addressed by path, so every level above them has to exist. The steps below
    // create only the missing ones, from "Export" down to "Fbx", and leave a tree that is already
    // there untouched.
    FbxObjectProperty fbx = settings->FindOption("Export|AdvOptGrp|Fbx");
    if (!fbx.IsValid()) {
        FbxObjectProperty exportRoot = settings->FindOption("Export");
        if (!exportRoot.IsValid()) exportRoot = settings->AddRoot("Export", FbxDataTypeHandle(FbxDataTypeIndex::Compound));
        FbxObjectProperty advanced = settings->FindOption("Export|AdvOptGrp");
        if (!advanced.IsValid()) {
            advanced = settings->AddGroup(exportRoot, "AdvOptGrp", FbxDataTypeHandle(FbxDataTypeIndex::Compound));
        }
        fbx = settings->AddGroup(advanced, "Fbx", FbxDataTypeHandle(FbxDataTypeIndex::Compound));
    }
    const bool on = true;
    for (const char* option : kPoseSceneOptions) {
        // The option name is what follows the last bar: "Export|AdvOptGrp|Fbx|Model" gives
        // "Model". Each path in the table must therefore contain a bar, as strrchr returns null
        // without one.
        const char* name = std::strrchr(option, '|') + 1;
        if (!settings->FindOption(option).IsValid()) {
            settings->AddOption(fbx, name, FbxDataTypeHandle(FbxDataTypeIndex::Bool), nullptr, &on);
        }
        // Every option is set to true even if it already existed, so that a false found after the
        // write can only mean it was not put back.
        ASSERT_TRUE(settings->SetBoolOption(option, true)) << option;
    }
    auto file = WriteAndRead(manager, settings, fixture->scene, c);
    ASSERT_TRUE(file->opened);
    // The fallback is false, so an option that has vanished from the settings fails here as well
    // as one left switched off.
    for (const char* option : kPoseSceneOptions) EXPECT_TRUE(settings->GetBoolOption(option, false)) << option;
    // The nested write leaves the producer cameras of both scenes as they were.
    EXPECT_EQ(ProducerCameraState(fixture->scene), producersBefore);
    EXPECT_EQ(ProducerCameraState(characterPose->GetPoseScene()), poseProducersBefore);
    const FbxFieldRecord* pose = ObjectRecord(*file, "Pose", "HeroPose");
    ASSERT_NE(pose, nullptr);
    const FbxFieldRecord* poseScene = Child(*pose, "PoseScene");
    ASSERT_NE(poseScene, nullptr);
    if (c.fileVersion >= 7300) {
        EXPECT_EQ(NumberAt(Child(*poseScene, "NbPoseNodes"), 0), 2.0);
        ASSERT_EQ(CountChildren(*poseScene, "PoseNode"), 2);
        EXPECT_EQ(TextAt(Child(*Child(*poseScene, "PoseNode", 1), "Parent")), "PoseHips");
        EXPECT_NE(Child(*poseScene, "BASE"), nullptr);
    } else {
        // The absence of the count tells the embedded form from the pose node list; the next check
        // makes sure that the block is not merely empty.
        EXPECT_EQ(Child(*poseScene, "NbPoseNodes"), nullptr);
        EXPECT_FALSE(poseScene->children.empty()) << "the embedded FBX 5 scene";
    }
}

} // namespace ModelsWriterTests

namespace ModelsWriterTests {

// Where geometry lands: a mesh's records follow its attribute's property block (FBX 6: inside its "Model" record),
// a NURBS curve is its own "Geometry" object in both; each attribute is written once.
TEST_P(ModelsWriter, GeometryPlacement)
{
    const WriteCase& c = GetParam();
    FbxScene* scene = fixture->scene;
    // The smallest mesh that yields both records under test: three points and one triangle with
    // the corners 0, 1, 2, added between BeginPolygon and EndPolygon.
    FbxMesh* mesh = FbxMesh::CreateIn(scene, "TriMesh");
    mesh->InitControlPoints(3);
    mesh->SetControlPointAt(FbxVec4d(0, 0, 0, 1), 0);
    mesh->SetControlPointAt(FbxVec4d(1, 0, 0, 1), 1);
    mesh->SetControlPointAt(FbxVec4d(0, 1, 0, 1), 2);
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i) mesh->AddPolygon(i);
    mesh->EndPolygon();
    AddNode(scene, nullptr, "Tri", mesh);
    FbxNurbsCurve* curve = FbxNurbsCurve::CreateIn(scene, "Arc");
    // Order 2 over two control points is a straight segment, enough to make the curve an object of
    // its own. The positions are left alone because only its placement is checked.
    curve->SetOrder(2);
    curve->InitControlPoints(2, FbxNurbsCurve::eOpen);
    AddNode(scene, nullptr, "ArcNode", curve);
    auto file = WriteAndRead(manager, settings, scene, c);
    ASSERT_TRUE(file->opened);
    const bool fbx6 = c.fileVersion < 7000;
    // The mesh follows the same rule as cameras and lights: found by node name inside "Model" in
    // FBX 6, by attribute name in its own record in FBX 7.
    const FbxFieldRecord* tri = fbx6 ? ObjectRecord(*file, "Model", "Tri") : ObjectRecord(*file, "Geometry", "TriMesh");
    ASSERT_NE(tri, nullptr);
    EXPECT_NE(Child(*tri, "Vertices"), nullptr);
    EXPECT_NE(Child(*tri, "PolygonVertexIndex"), nullptr);
    if (fbx6) {
        EXPECT_EQ(ObjectRecord(*file, "Geometry", "TriMesh"), nullptr);
        // This makes sure that the curve was not also written into its node's record, as a mesh is
        // in FBX 6.
        EXPECT_EQ(Child(*ObjectRecord(*file, "Model", "ArcNode"), "Points"), nullptr);
    }
    int arcs = 0;
    const FbxFieldRecord* objects = Objects(*file);
    // Only "Geometry" records are counted, so the "Model" record of the node "ArcNode" does not
    // add to the sum. A curve written twice would give 2.
    for (const FbxFieldRecord& record : objects->children) arcs += record.name == "Geometry" && NamesObject(record, "Arc");
    EXPECT_EQ(arcs, 1);
}

} // namespace ModelsWriterTests

namespace ModelsWriterTests {

// ---- round trips through the readers ----------------------------------------------------------------

FbxNode* FindNode(FbxNode* node, const char* name)
{
    // The search goes depth first and checks a node before its children, so the first match in
    // tree order wins. Null is accepted, and a missing node comes back as null for the probes to
    // report.
    if (node == nullptr) return nullptr;
    if (std::strcmp(node->GetName(), name) == 0) return node;
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        if (FbxNode* found = FindNode(node->GetChild(i), name)) return found;
    }
    return nullptr;
}

// Values are turned into text so that one table can compare properties of every type. A missing
// object or property gives a marker text, which shows up as a mismatch instead of a crash. Streams
// print six significant digits by default, so smaller rounding differences from the file do not
// matter.
std::string Values(const FbxObject* object, const char* property)
{
    if (object == nullptr) return "<no object>";
    const FbxObjectProperty p = object->FindProperty(property);
    if (!p.IsValid()) return "<no property>";
    std::ostringstream out;
    // Four-component values are read through the three-component call as well, so the fourth
    // component is not compared.
    if (p.GetBasicType() == kFbxDouble3Type || p.GetBasicType() == kFbxDouble4Type) {
        double v[3];
        p.GetDouble3(v);
        out << v[0] << " " << v[1] << " " << v[2];
    } else if (p.GetBasicType() == kFbxBoolType) {
        out << (p.GetBool() ? "true" : "false");
    } else if (p.GetBasicType() == kFbxInt32Type || p.GetBasicType() == kFbxEnumType) {
        out << p.GetInt();
    } else {
        out << p.GetDouble();
    }
    return out.str();
}

// For the limits set in RoundTripThroughReaders this gives "1 11 -45 90": active, minimum enabled
// on x and maximum on z, then the two values.
std::string LimitsText(FbxNode* node)
{
    if (node == nullptr) return "<no node>";
    const FbxTransformLimits& limits = node->GetTransformRecord().GetRotationLimits();
    std::ostringstream out;
    out << limits.IsActive() << " " << limits.GetMinEnabled(0) << limits.GetMaxEnabled(2) << " " << limits.MinVector()[0]
        << " " << limits.MaxVector()[2];
    return out.str();
}

FbxObject* FirstOfClass(FbxScene* scene, const FbxClassHandle& classId)
{
    const int32_t count = scene->RootProperty().GetSrcObjectCount();
    for (int32_t i = 0; i < count; ++i) {
        FbxObject* object = scene->RootProperty().GetSrcObject(i);
        // The class test comes before returning because the callers cast the result with
        // static_cast, which checks nothing itself.
        if (object != nullptr && object->Is(classId)) return object;
    }
    return nullptr;
}

// For the written scene the text is "2 poses; bind: Bone0@1 Bone1@2" followed by the root node's
// name and "@0". It covers the number of poses, the order of the nodes and the y translation of
// each matrix.
std::string BindPoseText(FbxScene* scene)
{
    for (int32_t i = 0; i < scene->GetPoseCount(); ++i) {
        FbxObject* object = scene->GetPose(i);
        // The class is tested before the cast, as the pose list is handled here as plain objects;
        // an entry of another class is skipped.
        if (object == nullptr || !object->Is(FbxPose::StaticClassId())) continue;
        FbxPose* pose = static_cast<FbxPose*>(object);
        if (!pose->IsBindPose()) continue;
        std::ostringstream out;
        out << scene->GetPoseCount() << " poses; bind:";
        for (int32_t k = 0; k < pose->GetCount(); ++k) {
            const FbxNode* node = pose->GetNode(k);
            out << " " << (node != nullptr ? node->GetName() : "?") << "@" << pose->GetMatrix(k).GetDataConst()[13];
        }
        return out.str();
    }
    return "<no bind pose>";
}

// The written scene gives "Box <- Bone0 t 5", where 5 is the y component of the translation offset
// (4, 5, 6).
std::string ConstraintText(FbxScene* scene)
{
    auto* parent = static_cast<FbxConstraintParent*>(FirstOfClass(scene, FbxConstraintParent::StaticClassId()));
    if (parent == nullptr) return "<no constraint>";
    const FbxObject* constrained = parent->GetConstrainedObject();
    const FbxObject* source = parent->GetConstraintSource(0);
    std::ostringstream out;
    out << (constrained != nullptr ? constrained->GetName() : "?") << " <- " << (source != nullptr ? source->GetName() : "?");
    // The offset is looked up by source object, so it is asked for only when a source was found.
    if (source != nullptr) out << " t " << parent->GetTranslationOffset(source)[1];
    return out.str();
}

// The written scene gives "0:Bone0 1:Bone1 pre 10", which covers both links and the x component of
// the pre-rotation.
std::string CharacterText(FbxScene* scene)
{
    auto* character = static_cast<FbxCharacter*>(FirstOfClass(scene, FbxCharacter::StaticClassId()));
    if (character == nullptr) return "<no character>";
    std::ostringstream out;
    for (int32_t id : {0, 1}) {
        const FbxCharacterLinkRecord* link = character->GetLinkRecord(id);
        out << id << ":" << (link != nullptr && link->node != nullptr ? link->node->GetName() : "-") << " ";
    }
    const FbxCharacterLinkRecord* leg = character->GetLinkRecord(1);
    // A missing link prints -1, which differs from the 10 that was written, so a lost link and a
    // lost rotation can both be seen.
    out << "pre " << (leg != nullptr ? leg->preRotation[0] : -1.0);
    return out.str();
}

// The same function reads the written scene and the one read back, so a probe needs no expected
// value of its own.
struct Probe {
    const char* what;
    std::function<std::string(FbxScene*)> read;
};

std::vector<Probe> RoundTripProbes()
{
    // The names are captured as plain pointers. This holds after the function returns because the
    // callers below pass string literals; a pointer into a temporary string would not last.
    auto node = [](const char* name, const char* property) {
        return [=](FbxScene* scene) { return Values(FindNode(scene->GetRootNode(), name), property); };
    };
    // The attribute is reached through its node, so the probe does not depend on the name the
    // attribute has after reading.
    auto attribute = [](const char* name, const char* property) {
        return [=](FbxScene* scene) {
            FbxNode* n = FindNode(scene->GetRootNode(), name);
            return Values(n != nullptr ? n->GetNodeAttribute() : nullptr, property);
        };
    };
    return {
            {"translation", node("Box", "Lcl Translation")},
            {"rotation", node("Box", "Lcl Rotation")},
            {"scaling", node("Box", "Lcl Scaling")},
            {"visibility", node("Box", "Visibility")},
            {"rotation limits", [](FbxScene* scene) { return LimitsText(FindNode(scene->GetRootNode(), "Box")); }},
            {"child", [](FbxScene* scene) {
                 FbxNode* bone1 = FindNode(scene->GetRootNode(), "Bone1");
                 return std::string(bone1 != nullptr && bone1->GetParent() != nullptr ? bone1->GetParent()->GetName() : "?");
             }},
            {"focal length", attribute("Cam", "FocalLength")},
            {"aperture width", attribute("Cam", "FilmWidth")},
            {"aperture height", attribute("Cam", "FilmHeight")},
            {"light intensity", attribute("Lamp", "Intensity")},
            {"light type", attribute("Lamp", "LightType")},
            {"bind pose", BindPoseText},
            {"parent constraint", ConstraintText},
            {"character", CharacterText},
    };
}

// Every version and form read back by our own readers: one table of values compared with the written scene.
TEST_P(ModelsWriter, RoundTripThroughReaders)
{
    const WriteCase& c = GetParam();
    FbxScene* scene = fixture->scene;
    FbxNode* box = fixture->box;
    // All changes are made before the write, because the same scene later supplies the expected
    // values.
    SetDouble3(box, "Lcl Rotation", 10.0, 20.0, 30.0);
    SetDouble3(box, "Lcl Scaling", 2.0, 2.0, 2.0);
    // A fraction is chosen on purpose: a visibility squeezed into a bool on the way would come
    // back as 0 or 1.
    box->FindProperty("Visibility").SetDouble(0.5);
    FbxTransformLimits& limits = box->GetRotationLimits();
    limits.SetActive(true);
    // The minimum is enabled on x and the maximum on z, so mixing up axes or the two kinds of
    // limit changes the text from LimitsText.
    limits.SetMinEnabled(0, true);
    limits.SetMaxEnabled(2, true);
    limits.AssignMinVector(FbxVec4d(-45.0, 0.0, 0.0, 1.0));
    limits.AssignMaxVector(FbxVec4d(0.0, 0.0, 90.0, 1.0));
    FbxNodeAttribute* camera = fixture->cam->GetNodeAttribute();
    camera->FindProperty("FilmWidth").SetDouble(1.25);
    camera->FindProperty("FilmHeight").SetDouble(0.75);
    FbxNodeAttribute* light = fixture->lamp->GetNodeAttribute();
    light->FindProperty("Intensity").SetDouble(250.0);
    light->FindProperty("LightType").SetInt(1);

    TessTest::TempFolder folder;
    // The file is written here and not by WriteAndRead, because the importer has to open it while
    // the temporary folder still exists.
    const std::string path = folder.Disk(std::string(c.label) + "_roundtrip.fbx");
    bool written = false;
    if (c.fileVersion < 7000) {
        std::unique_ptr<FbxFileWriter> writer(CreateFbxWriter6(manager, nullptr, c.binary ? 0 : 1, -1));
        writer->SetOptionsObject(settings);
        writer->SetFileVersion(c.version);
        written = writer->OpenFile(path.c_str()) && writer->WriteDocument(scene);
        // As in WriteAndRead, the writer is closed even when opening or writing failed, and the
        // failure is kept.
        written = writer->CloseFile() && written;
    } else {
        FbxExporter* exporter = FbxExporter::Create(manager, "");
        exporter->SetFileExportVersion(c.version);
        const int format = manager->GetFormatRegistry()->FindWriterByDescription(c.writer);
        written = exporter->OpenFile(path.c_str(), format, settings) && exporter->Export(scene);
        exporter->Destroy();
    }
    ASSERT_TRUE(written);
    // The second scene belongs to the same manager, so the fixture's teardown covers it, and the
    // importer too, even when an ASSERT ends the test early.
    FbxScene* back = FbxScene::Create(manager, "Back");
    FbxImporter* importer = FbxImporter::Create(manager, "");
    // The read passes -1 instead of a format number, so the writer description of the case plays
    // no part in how the file is read.
    ASSERT_TRUE(importer->OpenFile(path.c_str(), -1, settings)) << importer->GetStatus().GetMessage();
    ASSERT_TRUE(importer->ImportInto(back)) << importer->GetStatus().GetMessage();
    for (const Probe& probe : RoundTripProbes()) {
        std::string expected = probe.read(scene);
        // FBX 6 files name the root node's pose entry "Model::" and its name, and have no "Model" record for the
        // root node: the reader finds no node of that name and leaves the entry out.
        const std::string rootEntry = " " + std::string(scene->GetRootNode()->GetName()) + "@0";
        // Only the bind pose text ends with this entry; the other probes pass through unchanged.
        // The size is compared first so that the subtraction cannot wrap around for a text shorter
        // than the entry.
        if (c.fileVersion < 7000 && expected.size() > rootEntry.size() &&
            expected.compare(expected.size() - rootEntry.size(), rootEntry.size(), rootEntry) == 0) {
            expected.resize(expected.size() - rootEntry.size());
        }
        EXPECT_EQ(probe.read(back), expected) << probe.what;
    }
}

} // namespace ModelsWriterTests

namespace ModelsWriterTests {

// The save flag and the property templates: FBX 7 writes every node of the scene (the flag is not tested there) and
// leaves out the property block of an object whose properties all hold their template values; FBX 6 skips nodes
// without the flag and always writes the block.
TEST_P(ModelsWriter, SaveFlagAndTemplates)
{
    const WriteCase& c = GetParam();
    FbxScene* scene = fixture->scene;
    FbxNode* unsaved = AddNode(scene, nullptr, "Unsaved", nullptr);
    unsaved->SetObjectFlags(FbxObject::FlagSavable, false);
    // The null attribute keeps its default values, which makes it the object whose FBX 7 property
    // block must be left out.
    AddNode(scene, nullptr, "Dummy", FbxNull::CreateIn(scene, "DummyAttr"));
    auto file = WriteAndRead(manager, settings, scene, c);
    ASSERT_TRUE(file->opened);
    EXPECT_FALSE(unsaved->GetObjectFlags(FbxObject::FlagSavable)) << "the caller's flags stay as they were";
    const bool fbx6 = c.fileVersion < 7000;
    // One comparison covers both generations: the record must exist in FBX 7 and must not exist in
    // FBX 6.
    EXPECT_EQ(ObjectRecord(*file, "Model", "Unsaved") != nullptr, !fbx6);
    if (fbx6) {
        const FbxFieldRecord* dummy = ObjectRecord(*file, "Model", "Dummy");
        ASSERT_NE(dummy, nullptr);
        EXPECT_NE(Child(*dummy, "Properties60"), nullptr);
        EXPECT_EQ(TextAt(Child(*dummy, "TypeFlags")), "Null");
    } else {
        const FbxFieldRecord* dummy = ObjectRecord(*file, "NodeAttribute", "DummyAttr");
        ASSERT_NE(dummy, nullptr);
        EXPECT_EQ(Child(*dummy, "Properties70"), nullptr);
        EXPECT_EQ(TextAt(Child(*dummy, "TypeFlags")), "Null");
    }
}

} // namespace ModelsWriterTests

namespace ModelsWriterTests {

// The name of a property is the first value of its record. A null block gives an empty list, so a
// block that was left out reads as an object with no written properties.
std::vector<std::string> PropertyNames(const FbxFieldRecord* block)
{
    std::vector<std::string> names;
    if (block == nullptr) return names;
    for (const FbxFieldRecord& record : block->children) names.push_back(TextAt(&record));
    return names;
}

// An instance writes only the properties whose values differ from its source's (object-reference properties hold
// no value to compare and are always written).
TEST_P(ModelsWriter, InstanceWritesOnlyDifferences)
{
    const WriteCase& c = GetParam();
    FbxScene* scene = fixture->scene;
    FbxNode* copy = static_cast<FbxNode*>(fixture->box->Clone(1, scene));
    ASSERT_NE(copy, nullptr);
    // This confirms that Clone produced an instance linked to Box and not an independent copy;
    // without that link there would be no source to compare values with.
    ASSERT_EQ(copy->GetInstanceSource(), fixture->box);
    // The instance gets its own name so that its record can be told from that of its source.
    copy->SetName("BoxCopy");
    scene->GetRootNode()->AddChild(copy);
    SetDouble3(copy, "Lcl Translation", 7.0, 8.0, 9.0);
    // An attribute instance of the same document has no reference name: its record is still completed, and the
    // records after it stay at the top of the objects section.
    FbxObject* lampCopy = fixture->lamp->GetNodeAttribute()->Clone(1, scene);
    ASSERT_NE(lampCopy, nullptr);
    lampCopy->SetName("LampCopy");
    lampCopy->FindProperty("Intensity").SetDouble(42.0);
    AddNode(scene, nullptr, "Lamp2", static_cast<FbxNodeAttribute*>(lampCopy));
    auto file = WriteAndRead(manager, settings, scene, c);
    ASSERT_TRUE(file->opened);
    const bool fbx6 = c.fileVersion < 7000;
    const FbxFieldRecord* record = ObjectRecord(*file, "Model", "BoxCopy");
    ASSERT_NE(record, nullptr);
    const std::vector<std::string> names = PropertyNames(Child(*record, fbx6 ? "Properties60" : "Properties70"));
    std::vector<std::string> valued;
    for (const std::string& name : names) {
        // Reference properties are dropped from the list because they are written whether or not
        // they differ. What remains must be exactly the one value changed above.
        if (copy->FindProperty(name.c_str()).GetBasicType() != kFbxReferenceType) valued.push_back(name);
    }
    EXPECT_EQ(valued, std::vector<std::string>{"Lcl Translation"});
    EXPECT_NE(ObjectRecord(*file, "Model", "Lamp2"), nullptr);
    // The five nodes of the base scene plus BoxCopy and Lamp2. A record that was not closed
    // properly would swallow those after it and lower this count.
    EXPECT_EQ(CountObjectRecords(*file, "Model"), 7);
    // The attribute's own record exists only in FBX 7; in FBX 6 its fields are part of the "Model"
    // record of Lamp2.
    if (!fbx6) {
        const FbxFieldRecord* attribute = ObjectRecord(*file, "NodeAttribute", "LampCopy");
        ASSERT_NE(attribute, nullptr);
        std::vector<std::string> written;
        for (const std::string& name : PropertyNames(Child(*attribute, "Properties70"))) {
            if (lampCopy->FindProperty(name.c_str()).GetBasicType() != kFbxReferenceType) written.push_back(name);
        }
        EXPECT_EQ(written, std::vector<std::string>{"Intensity"});
        EXPECT_EQ(TextAt(Child(*attribute, "TypeFlags")), "Light");
    }
}

} // namespace ModelsWriterTests

namespace ModelsWriterTests {

// A stereo camera writes "TypeFlags", "Version" 100 and then the camera bodies of its left and right cameras; a
// camera switcher its fixed fields with the camera index and the camera names.
TEST_P(ModelsWriter, StereoCameraAndSwitcherBodies)
{
    const WriteCase& c = GetParam();
    FbxScene* scene = fixture->scene;
    FbxCamera* left = FbxCamera::CreateIn(scene, "LeftAttr");
    FbxCamera* right = FbxCamera::CreateIn(scene, "RightAttr");
    // The two cameras also get nodes of their own, so their bodies appear once there and again
    // inside the stereo record, where they are counted below.
    AddNode(scene, nullptr, "LeftEye", left);
    AddNode(scene, nullptr, "RightEye", right);
    FbxCameraStereo* stereo = FbxCameraStereo::CreateIn(scene, "StereoAttr");
    stereo->WriteLeftCamera(left);
    stereo->WriteRightCamera(right);
    AddNode(scene, nullptr, "Stereo", stereo);
    FbxCameraSwitcher* switcher = FbxCameraSwitcher::CreateIn(scene, "SwitcherAttr");
    switcher->AddCameraName("LeftEye");
    switcher->AddCameraName("RightEye");
    // The index lies beyond the two names added, and the test expects the number 3 to reach
    // "CameraId" unchanged.
    switcher->WriteCameraIndex(3);
    AddNode(scene, nullptr, "Switcher", switcher);
    auto file = WriteAndRead(manager, settings, scene, c);
    ASSERT_TRUE(file->opened);
    const bool fbx6 = c.fileVersion < 7000;
    const FbxFieldRecord* stereoRecord =
            fbx6 ? ObjectRecord(*file, "Model", "Stereo") : ObjectRecord(*file, "NodeAttribute", "StereoAttr");
    ASSERT_NE(stereoRecord, nullptr);
    // In FBX 6 the body follows the model's own "Version" 232 inside the "Model" record.
    EXPECT_EQ(NumberAt(Child(*stereoRecord, "Version", fbx6 ? 1 : 0), 0), 100.0);
    EXPECT_EQ(CountChildren(*stereoRecord, "GeometryVersion"), 2) << "the left and the right camera bodies";
    // One "TypeFlags" belongs to the stereo camera itself and one to each of the two camera bodies
    // inside it.
    EXPECT_EQ(CountChildren(*stereoRecord, "TypeFlags"), 3);
    EXPECT_EQ(Child(*stereoRecord, "PrecompFileContent"), nullptr) << "EMBEDDED is off";
    const FbxFieldRecord* switcherRecord =
            fbx6 ? ObjectRecord(*file, "Model", "Switcher") : ObjectRecord(*file, "NodeAttribute", "SwitcherAttr");
    ASSERT_NE(switcherRecord, nullptr);
    // As with the stereo camera, the second "Version" is taken in FBX 6, because the first belongs
    // to the model.
    EXPECT_EQ(NumberAt(Child(*switcherRecord, "Version", fbx6 ? 1 : 0), 0), 101.0);
    EXPECT_EQ(TextAt(Child(*switcherRecord, "Name")), "Model::Camera Switcher");
    EXPECT_EQ(NumberAt(Child(*switcherRecord, "CameraId"), 0), 3.0);
    // Despite its name this field holds a number; the names themselves are in "CameraIndexName".
    EXPECT_EQ(NumberAt(Child(*switcherRecord, "CameraName"), 0), 100.0);
    const FbxFieldRecord* names = Child(*switcherRecord, "CameraIndexName");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->values.size(), 2u);
    // The names keep the order of the AddCameraName calls, so index 1 is the one added second.
    EXPECT_EQ(TextAt(names, 1), "RightEye");
}

} // namespace ModelsWriterTests
