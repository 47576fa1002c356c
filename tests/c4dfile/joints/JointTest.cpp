// Joint objects: their defaults, bone lengths and the length parameter, the
// display shapes kept in the joint's own tags (generated, stashed,
// restored and following the bone), the mesh checksums across a write and
// a read, copies, the record's older forms written by the independent
// Python writer (tests/tools/c4d_joints.py) and damaged records.

#include "elements/ElementFiles.h"

#include "sdk/c4dfile/BaseObject.h"
#include "sdk/c4dfile/CustomDataType.h"
#include "sdk/c4dfile/ElementTypes.h"
#include "sdk/c4dfile/GeValue.h"
#include "sdk/c4dfile/JointObjectData.h"
#include "sdk/c4dfile/SceneElements.h"
#include "sdk/c4dfile/Tags.h"

#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace C4DElementTest;

namespace
{

const std::string kJtTool = "python3 " + TessTest::SourceDir() + "/tests/tools/c4d_joints.py";

// A fixture of the Python writer (all written by one run of it).
Bytes JtFixture(const std::string& name)
{
    // Both statics are set up on the first call only, in this order, because the command needs the
    // folder's path. Later calls just read another file from the same folder, which stays until
    // the program ends.
    static const TessTest::TempFolder folder;
    static const int status = TessTest::ShellStatus(kJtTool + " fixtures " + folder.Disk());
    // The status is kept and checked on each call, so a failed script is reported in every test
    // that asks for a fixture, not just in the first.
    EXPECT_EQ(status, 0);
    return TessTest::ReadBytes(folder.Disk(name + ".c4d"));
}

// The Python reader's description of an object list written by the library.
std::string JtDescribe(const Bytes& bytes)
{
    TessTest::TempFolder folder;
    TessTest::WriteBytes(folder.Disk("list.c4d"), bytes);
    return TessTest::ShellOutput(kJtTool + " describe " + folder.Disk("list.c4d"));
}

// Narrows each character to a char, which is enough for the plain ASCII names used here. The
// element must not be null.
std::string JtName(const BaseList2D* element)
{
    std::string name;
    for (int32_t i = 0; i < element->GetName().GetLength(); ++i) name += char(element->GetName().GetChar(i));
    return name;
}

// Gives null both for a null object and for an object whose node data is of another class, so
// callers can pass the result of a search straight in and test once. The data belongs to the
// object.
JointObjectData* JtData(BaseObject* joint)
{
    return joint != nullptr ? dynamic_cast<JointObjectData*>(joint->GetNodeData()) : nullptr;
}

// Returns a bare pointer: the caller has to put it in a unique_ptr or insert it below a parent or
// into a list. The position is relative to the parent, so it doubles as the bone's offset once
// inserted.
BaseObject* JtJoint(const GeVector& position, const char* name = "Joint")
{
    BaseObject* joint = AllocObject(kTypeJoint);
    joint->SetName(GeString(name, EncodingCodePage));
    joint->SetRelPos(position);
    return joint;
}

// Goes through SetParameter, so the joint reacts: it moves a neighbour, or generates or stashes
// its mesh. Writing to GetDataContainer() instead stores a value without that, which is how the
// tests prepare modes and widths beforehand.
void JtSet(BaseObject* object, int32_t id, const GeValue& value)
{
    object->SetParameter(ParameterId(id), value);
}

// Chooses a shape and then the editable mesh, so the mesh shows that shape.
void JtShowShape(BaseObject* joint, int32_t shape)
{
    // The order matters. The switch to the mesh is what fills the tags, using the shape chosen
    // just before it; with the two lines swapped the joint would end on a generated shape, whose
    // tags hold no points.
    JtSet(joint, kJointShape, GeValue(shape));
    JtSet(joint, kJointShape, GeValue(int32_t(kJointShapeMesh)));
}

// The tolerance is absolute and applies to each component separately. A NaN in either vector makes
// the result false.
bool JtNear(const GeVector& a, const GeVector& b)
{
    return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

// Returns a copy, so a list taken before an edit or an update can be compared with the mesh
// afterwards. An object without points gives an empty list.
std::vector<GeVector> JtPoints(const BaseObject* object)
{
    const GeVector* p = GetPoints(object);
    return p != nullptr ? std::vector<GeVector>(p, p + GetPointCount(object)) : std::vector<GeVector>();
}

// A root joint at the origin with `children` child joints placed 100 units
// along z (and apart on x).
std::unique_ptr<BaseObject> JtChain(int children)
{
    std::unique_ptr<BaseObject> root(JtJoint({0, 0, 0}, "Root"));
    // Child 0 stands at (0, 0, 100) and child 1 at (50, 0, 100). They are inserted last, so the
    // order of the bones follows the index.
    for (int i = 0; i < children; ++i) root->InsertChildLast(JtJoint({double(i) * 50.0, 0, 100}, "Child"));
    return root;
}

} // namespace

TEST(C4DJoint, NewJointCarriesItsDefaults)
{
    std::unique_ptr<BaseObject> joint(AllocObject(kTypeJoint));
    ASSERT_NE(JtData(joint.get()), nullptr);
    // The ids in this test are written as plain numbers, so a changed constant in the library
    // cannot change the expectation along with it. The type under which the object is stored
    // differs from GetType(), which stays kTypeJoint.
    EXPECT_EQ(joint->GetStoredType(), 1001091) << "stored as a polygon object";
    const GeContainer& data = joint->GetDataContainer();
    struct Default
    {
        int32_t id;
        double value;
    };
    const Default ints[] = {{2002, 2}, {2003, 1}, {2005, 1}, {2008, 2}, {2009, 1}, {2010, 1}, {2019, 0}, {3000, 1}, {3020, 1}};
    for (const Default& d : ints) {
        // The type is checked as well as the value, since 1 kept as an integer and 1 kept as a
        // float are different entries in a written container.
        EXPECT_EQ(data.GetValue(d.id).GetType(), ValueInt32) << d.id;
        EXPECT_EQ(data.GetInt32(d.id), int32_t(d.value)) << d.id;
    }
    // Each of these values has an exact binary form, so comparing without a tolerance is correct.
    const Default floats[] = {{2004, 5}, {2006, 5}, {2025, 0.25}, {3001, 1}, {3009, 1}, {3017, 1}, {3019, 1}, {3022, 1}};
    for (const Default& d : floats) {
        EXPECT_EQ(data.GetValue(d.id).GetType(), ValueFloat) << d.id;
        EXPECT_EQ(data.GetFloat(d.id), d.value) << d.id;
    }
    EXPECT_TRUE(IsEqual(data.GetVector(2024), GeVector(1, 0, 0)));
    EXPECT_EQ(data.GetValue(2007).GetType(), ValueEmpty) << "the length is computed, not stored";
    auto* pair = static_cast<CustomFlagPair*>(data.GetCustomData(kJointFlagPair, kCustomFlagPairId));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->first, 2);
    EXPECT_EQ(pair->second, 0);
    EXPECT_EQ(joint->GetDisplayColorMode(), 2);
    EXPECT_TRUE(IsEqual(joint->GetDisplayColor(), GeVector(204.0 / 255.0, 214.0 / 255.0, 224.0 / 255.0)));
    // A new joint has not generated a mesh yet, and this constant stands for that state.
    EXPECT_EQ(JtData(joint.get())->GetMeshChecksum(), kJointNoChecksum);
    EXPECT_NE(JtData(joint.get())->GetLink(), nullptr);
}

TEST(C4DJoint, LengthParameterFollowsTheLengthMode)
{
    // A parent joint, this joint 30 units above it, its child 40 units on.
    std::unique_ptr<BaseObject> parent(JtJoint({0, 0, 0}, "Parent"));
    BaseObject* joint = JtJoint({0, 30, 0});
    parent->InsertChildLast(joint);
    BaseObject* child = JtJoint({0, 40, 0}, "Child");
    joint->InsertChildLast(child);

    // One row per length mode. "answered" tells whether the joint computes the length itself;
    // where it is false, the value can come only from the container.
    struct Case
    {
        int32_t mode;
        bool storedLength; // 2007 = 12.5 in the container beforehand
        bool answered;
        double length;
    };
    const Case cases[] = {
        {0, true, false, 12.5}, // fixed: the container answers
        {0, false, false, 0.0}, // fixed without a value: nothing
        {1, false, true, 30.0}, // to the parent
        {2, false, true, 40.0}, // to the first child
        {3, true, true, 0.0},   // no length
    };
    for (const Case& c : cases) {
        GeContainer& data = joint->GetDataContainer();
        // The row before may have left a length behind, so it is removed first; otherwise the
        // second fixed row would find 12.5 instead of nothing.
        data.RemoveValue(kJointLength);
        if (c.storedLength) data.SetFloat(kJointLength, 12.5);
        data.SetInt32(kJointLengthMode, c.mode);
        GeValue out;
        // This asks the joint's data directly, while the call below goes through the object, which
        // falls back on its container. In mode 3 the container holds 12.5 but both give 0, so a
        // computed answer wins over a stored one.
        EXPECT_EQ(JtData(joint)->GetParameter(ParameterId(kJointLength), out), c.answered) << c.mode;
        if (c.answered) {
            EXPECT_EQ(out.GetFloat(), c.length) << c.mode;
        }
        GeValue viaOwner;
        const bool found = joint->GetParameter(ParameterId(kJointLength), viaOwner);
        // A value that is absent may show as a false result or as an empty value; both count as no
        // answer.
        EXPECT_EQ(found && viaOwner.GetType() != ValueEmpty, c.answered || c.storedLength) << c.mode;
        if (found && viaOwner.GetType() != ValueEmpty) {
            EXPECT_EQ(viaOwner.GetFloat(), c.length) << c.mode;
        }
    }

    // Setting the length moves the neighbour the mode names.
    joint->GetDataContainer().SetInt32(kJointLengthMode, 2);
    JtSet(joint, kJointLength, GeValue(10.0));
    EXPECT_TRUE(JtNear(child->GetGlobalMatrix().off, GeVector(0, 40, 0))) << "the child moved to 10 beyond the joint";
    EXPECT_EQ(joint->GetDataContainer().GetFloat(kJointLength), 10.0);
    joint->GetDataContainer().SetInt32(kJointLengthMode, 1);
    JtSet(joint, kJointLength, GeValue(5.0));
    EXPECT_TRUE(JtNear(joint->GetGlobalMatrix().off, GeVector(0, 5, 0)));
    // With no length the value is taken as handled and nothing changes.
    joint->GetDataContainer().SetInt32(kJointLengthMode, 3);
    joint->GetDataContainer().SetFloat(kJointLength, 0.0);
    // The call still returns true. The stored length is set to 0 just before, so a 99 that slipped
    // into the container would be seen.
    EXPECT_TRUE(joint->SetParameter(ParameterId(kJointLength), GeValue(99.0)));
    EXPECT_EQ(joint->GetDataContainer().GetFloat(kJointLength), 0.0);
    EXPECT_TRUE(JtNear(joint->GetGlobalMatrix().off, GeVector(0, 5, 0)));
}

TEST(C4DJoint, DisplayShapes)
{
    // Bones of length 100 along z: width 0.08 x 100 = 8, or the fixed 5.
    const GeVector pyramid8[] = {{8, 0, 8}, {0, 8, 8}, {-8, 0, 8}, {0, -8, 8}, {0, 0, 0}, {0, 0, 100}};
    // The first four corners lie at the joint and the last four at the child, each 5 away from the
    // axis in x and y.
    const GeVector box5[] = {{-5, 5, 0},   {5, 5, 0},   {-5, -5, 0},   {5, -5, 0},
                             {-5, 5, 100}, {5, 5, 100}, {-5, -5, 100}, {5, -5, 100}};
    struct Case
    {
        const char* name;
        int children;
        int32_t shape;
        int32_t widthMode;
        // Counts cover the whole mesh: a pyramid has 6 points and 8 triangles, a box 8 points and
        // 6 quads, and two children give two pyramids, so 12 and 16. Shape value 7 in the last row
        // draws nothing.
        int32_t points;
        int32_t polygons;
        const GeVector* expected; // the first shape's points (null: not checked)
    };
    const Case cases[] = {
        {"pyramid", 1, kJointShapePyramid, 1, 6, 8, pyramid8},
        {"pyramid alt", 1, kJointShapePyramidAlt, 1, 6, 8, pyramid8},
        {"box", 1, kJointShapeBox, 0, 8, 6, box5},
        {"two children", 2, kJointShapePyramid, 1, 12, 16, pyramid8},
        {"no child joint", 0, kJointShapePyramid, 1, 0, 0, nullptr},
        {"no shape", 1, 7, 1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BaseObject> root = JtChain(c.children);
        // Has to come before the shape is shown, because the mesh is generated at that moment from
        // the width mode then in force.
        root->GetDataContainer().SetInt32(kJointWidthMode, c.widthMode);
        JtShowShape(root.get(), c.shape);
        EXPECT_EQ(GetPointCount(root.get()), c.points) << c.name;
        EXPECT_EQ(GetPolygonCount(root.get()), c.polygons) << c.name;
        if (c.expected != nullptr) {
            const std::vector<GeVector> points = JtPoints(root.get());
            // Only the first bone's points are compared, 8 for a box and 6 for a pyramid, even
            // where a second bone follows them.
            for (int i = 0; i < (c.shape == kJointShapeBox ? 8 : 6); ++i)
                EXPECT_TRUE(JtNear(points[size_t(i)], c.expected[i])) << c.name << " point " << i;
        }
        if (c.polygons > 0) {
            // Triangles repeat their third corner; every index names a point.
            const CPolygon* polygons = GetPolygons(root.get());
            for (int32_t i = 0; i < c.polygons; ++i) {
                for (int32_t index : {polygons[i].a, polygons[i].b, polygons[i].c, polygons[i].d}) {
                    EXPECT_GE(index, 0) << c.name;
                    EXPECT_LT(index, c.points) << c.name;
                }
                if (c.shape != kJointShapeBox) {
                    EXPECT_EQ(polygons[i].c, polygons[i].d) << c.name;
                }
            }
            // After generating, the joint keeps the checksum of its own mesh. Later a differing
            // checksum is what tells an edited mesh from a generated one.
            EXPECT_EQ(JtData(root.get())->GetMeshChecksum(), JointMeshChecksum(root.get())) << c.name;
        }
    }

    // The second bone of two starts at the joint too and points at its child.
    std::unique_ptr<BaseObject> two = JtChain(2);
    JtShowShape(two.get(), kJointShapePyramid);
    const std::vector<GeVector> points = JtPoints(two.get());
    ASSERT_EQ(points.size(), 12u);
    // The second pyramid begins at point 6, so 10 is its joint point (6 + 4) and 11 its tip (6 +
    // 5). Polygon 8 is its first triangle, and its corner 0 becomes 6.
    EXPECT_TRUE(JtNear(points[10], GeVector(0, 0, 0)));
    EXPECT_TRUE(JtNear(points[11], GeVector(50, 0, 100)));
    EXPECT_EQ(GetPolygons(two.get())[8].a, 6) << "the second shape's indices follow the first's points";

    // A bone of fixed length exactly 0 draws nothing; choosing the mesh
    // while it already is the mesh leaves an empty mesh.
    std::unique_ptr<BaseObject> fixed(JtJoint({0, 0, 0}));
    fixed->GetDataContainer().SetInt32(kJointLengthMode, 0);
    fixed->GetDataContainer().SetFloat(kJointLength, 0.0);
    JtShowShape(fixed.get(), kJointShapePyramid);
    EXPECT_EQ(GetPointCount(fixed.get()), 0);
    std::unique_ptr<BaseObject> again = JtChain(1);
    // The first call remembers the shape in use as the base shape. The second finds the mesh
    // already chosen and makes the mesh its own base, which leaves no shape to generate from.
    JtSet(again.get(), kJointShape, GeValue(int32_t(kJointShapeMesh)));
    JtSet(again.get(), kJointShape, GeValue(int32_t(kJointShapeMesh)));
    EXPECT_EQ(JtData(again.get())->GetBaseShape(), kJointShapeMesh);
    JtData(again.get())->UpdateDisplayMesh(again.get());
    EXPECT_EQ(GetPolygonCount(again.get()), 0);
}

TEST(C4DJoint, EditedMeshIsStashedRestoredAndFollowsTheBone)
{
    std::unique_ptr<BaseObject> root = JtChain(1);
    JointObjectData* data = JtData(root.get());
    JtShowShape(root.get(), kJointShapePyramid);
    ASSERT_EQ(GetPointCount(root.get()), 6);
    // Edit the mesh: the side point moves out.
    GetPoints(root.get())[0] = GeVector(20, 0, 8);
    const std::vector<GeVector> edited = JtPoints(root.get());

    // Leaving the mesh shape stashes the edited mesh and empties the tags.
    JtSet(root.get(), kJointShape, GeValue(int32_t(kJointShapePyramid)));
    EXPECT_EQ(GetPointCount(root.get()), 0);
    EXPECT_EQ(data->GetCachedPointCount(), 6);
    EXPECT_EQ(data->GetCachedPolygonCount(), 8);
    // Coming back restores it unchanged.
    JtSet(root.get(), kJointShape, GeValue(int32_t(kJointShapeMesh)));
    EXPECT_EQ(data->GetCachedPolygonCount(), 0);
    const std::vector<GeVector> restored = JtPoints(root.get());
    ASSERT_EQ(restored.size(), edited.size());
    for (size_t i = 0; i < edited.size(); ++i) EXPECT_TRUE(JtNear(restored[i], edited[i])) << i;

    // The edited mesh seen by an update is taken as the rest pose; then the
    // child moves twice as far and the mesh stretches along the bone.
    ASSERT_TRUE(data->UpdateDisplayMesh(root.get()));
    EXPECT_EQ(data->GetRestPointCount(), 6);
    // The bone grows from 100 to 200, a factor of 2 along z only: the edited point (20, 0, 8)
    // becomes (20, 0, 16), with its x unchanged, and the tip goes from 100 to 200.
    root->GetDown()->SetRelPos(GeVector(0, 0, 200));
    ASSERT_TRUE(data->UpdateDisplayMesh(root.get()));
    const std::vector<GeVector> stretched = JtPoints(root.get());
    EXPECT_TRUE(JtNear(stretched[0], GeVector(20, 0, 16)));
    EXPECT_TRUE(JtNear(stretched[5], GeVector(0, 0, 200)));
    // The rest length stays at 100 although the bone is now 200 long, so a further update starts
    // from the rest pose and does not stretch the mesh twice. The rest checksum does move on to
    // the stretched mesh, so that mesh is not taken for a new edit.
    EXPECT_EQ(data->GetRestLength(), 100.0);
    EXPECT_EQ(data->GetRestChecksum(), JointMeshChecksum(root.get()));

    // A bone without length keeps a finite rest length.
    std::unique_ptr<BaseObject> lone = JtChain(0);
    JtShowShape(lone.get(), kJointShapePyramid);
    EXPECT_EQ(JtData(lone.get())->GetRestLength(), 0.0001);
}

TEST(C4DJoint, ChainWritesReadsAndCopiesWithItsChecksums)
{
    // A chain of three joints: the root's bone to its two children shown as
    // pyramids, the first child's bone as a box to a grandchild.
    RootObject list;
    BaseObject* root = JtJoint({0, 0, 0}, "Root");
    list.InsertLast(root);
    BaseObject* first = JtJoint({0, 0, 100}, "First");
    root->InsertChildLast(first);
    // Its distance is the root of 60 * 60 + 80 * 80, which is 100, the same bone length as that of
    // the first child.
    root->InsertChildLast(JtJoint({0, 60, 80}, "Second"));
    first->InsertChildLast(JtJoint({0, 0, 50}, "Tip"));
    // The shapes are shown only once the tree is complete, since the mesh is built from the
    // children present at that time.
    JtShowShape(root, kJointShapePyramid);
    first->GetDataContainer().SetInt32(kJointWidthMode, 0);
    JtShowShape(first, kJointShapeBox);
    // Replaces the last box corner, (5, -5, 50). The update then takes the edited mesh as the rest
    // pose, so the rest checksum parts from that of the generated mesh, which the assertion below
    // confirms.
    GetPoints(first)[7] = GeVector(1, 2, 3); // an edit, so the rest pose is taken
    JtData(first)->UpdateDisplayMesh(first);
    const uint32_t rootSum = JtData(root)->GetMeshChecksum();
    const uint32_t firstRest = JtData(first)->GetRestChecksum();
    ASSERT_EQ(rootSum, JointMeshChecksum(root));
    ASSERT_NE(firstRest, JtData(first)->GetMeshChecksum());

    const Bytes bytes = WriteInChunk(list);
    ASSERT_FALSE(bytes.empty());
    // In the described line, cache gives polygons then points, and rest gives length, checksum and
    // points. The root was never edited, so its joint, rest and mesh checksums agree and it has no
    // rest points. The crc shows that the Python reader arrives at the same sum.
    char expectedRoot[200];
    std::snprintf(expectedRoot, sizeof expectedRoot,
                  "object 1001091 type=1019362 name=Root level=5\n"
                  "  joint checksum=%08x base=1 cache=0/0 rest=100/%08x/0 link=0\n"
                  "  mesh points=12 polygons=16 crc=%08x\n",
                  rootSum, rootSum, rootSum);
    const std::string described = JtDescribe(bytes);
    EXPECT_EQ(described.substr(0, std::strlen(expectedRoot)), expectedRoot) << described;
    // For the edited child the crc equals the rest checksum and not the joint's own, and all 8
    // rest points are written. It is searched for anywhere in the text because it comes after the
    // root, indented one step further.
    char expectedFirst[200];
    std::snprintf(expectedFirst, sizeof expectedFirst,
                  "  object 1001091 type=1019362 name=First level=5\n"
                  "    joint checksum=%08x base=2 cache=0/0 rest=50/%08x/8 link=0\n"
                  "    mesh points=8 polygons=6 crc=%08x\n",
                  JtData(first)->GetMeshChecksum(), firstRest, firstRest);
    EXPECT_NE(described.find(expectedFirst), std::string::npos) << described;

    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, bytes), 0);
    // Comparing all bytes also covers fields that have no check of their own below.
    EXPECT_EQ(WriteInChunk(back), bytes) << "write, read, write: the same bytes";
    BaseObject* root2 = back.GetFirstObject();
    ASSERT_NE(JtData(root2), nullptr);
    EXPECT_EQ(root2->GetType(), kTypeJoint) << "a joint stays a joint though stored as a polygon object";
    EXPECT_EQ(JtData(root2)->GetMeshChecksum(), rootSum);
    EXPECT_EQ(JointMeshChecksum(root2), rootSum) << "the mesh read back is the one the checksum names";
    BaseObject* first2 = root2->GetDown();
    EXPECT_EQ(JtData(first2)->GetRestChecksum(), firstRest);
    EXPECT_EQ(JointMeshChecksum(first2), firstRest);
    EXPECT_EQ(JtData(first2)->GetRestPointCount(), 8);
    EXPECT_EQ(JtData(first2)->GetBaseShape(), kJointShapeBox);
    // The mesh read back is recognised: an update changes nothing.
    const std::vector<GeVector> before = JtPoints(first2);
    // The mesh matches the stored rest checksum and the bone still has its length of 50, so the
    // points must stay where they are. If the edit were not recognised, the box could be generated
    // anew over it.
    EXPECT_TRUE(JtData(first2)->UpdateDisplayMesh(first2));
    const std::vector<GeVector> after = JtPoints(first2);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(JtNear(before[i], after[i])) << i;

    // A copy takes the checksum, the base shape and a stashed mesh, not the
    // rest pose.
    JtSet(first2, kJointShape, GeValue(int32_t(kJointShapeBox)));
    ASSERT_EQ(JtData(first2)->GetCachedPointCount(), 8);
    std::unique_ptr<BaseObject> copy(static_cast<BaseObject*>(first2->Clone(0, nullptr)));
    ASSERT_NE(JtData(copy.get()), nullptr);
    EXPECT_EQ(JtData(copy.get())->GetMeshChecksum(), JtData(first2)->GetMeshChecksum());
    EXPECT_EQ(JtData(copy.get())->GetCachedPointCount(), 8);
    EXPECT_EQ(JtData(copy.get())->GetCachedPolygonCount(), 6);
    EXPECT_EQ(std::memcmp(JtData(copy.get())->GetCachedPoints(), JtData(first2)->GetCachedPoints(), 8 * sizeof(GeVector)), 0);
    // Equal content at a different address: the copy holds its own points, and changing or freeing
    // either joint leaves the other's stash alone.
    EXPECT_NE(JtData(copy.get())->GetCachedPoints(), JtData(first2)->GetCachedPoints());
    EXPECT_EQ(JtData(copy.get())->GetRestPointCount(), 0);
    EXPECT_EQ(JtData(copy.get())->GetRestChecksum(), kJointNoChecksum);
}

TEST(C4DJoint, OlderRecordsFromPython)
{
    // One row per joint in a fixture. A fixture can hold several joints, so the row names the one
    // it means, and the version tells the reader which form of the records to expect.
    struct Expect
    {
        const char* fixture;
        int32_t version;
        const char* name;
        int32_t level;
        uint32_t checksum;
        int32_t baseShape;
        int32_t polygons;
        int32_t points;
        double restLength;
        int32_t restPoints;
    };
    const Expect cases[] = {
        {"joints11000", 11000, "Level1", 1, 0xCAFEF00Du, 2, 0, 0, 0.0, 0},
        {"joints11000", 11000, "Level4", 4, 0xCAFEF00Du, 2, 2, 4, 12.5, 2},
        {"joint4current", 13000, "Current4", 4, 7u, 1, 2, 0, 3.0, 1},
    };
    for (const Expect& c : cases) {
        const Bytes file = JtFixture(c.fixture);
        ASSERT_FALSE(file.empty()) << c.fixture;
        RootObject list;
        ASSERT_EQ(ReadFromChunk(list, file, c.version), 0) << c.fixture;
        BaseObject* joint = list.GetFirstObject();
        while (joint != nullptr && JtName(joint) != c.name) joint = joint->GetNextObject();
        // If the name is not in the list, the search ends on null, JtData passes that on, and the
        // assertion stops the test before the joint is used.
        JointObjectData* data = JtData(joint);
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(joint->GetType(), kTypeJoint) << c.name;
        EXPECT_EQ(data->GetDiskLevel(), c.level) << c.name;
        EXPECT_EQ(data->GetMeshChecksum(), c.checksum) << c.name;
        EXPECT_EQ(data->GetBaseShape(), c.baseShape) << c.name;
        EXPECT_EQ(data->GetCachedPolygonCount(), c.polygons) << c.name;
        EXPECT_EQ(data->GetCachedPointCount(), c.points) << c.name;
        EXPECT_EQ(data->GetRestLength(), c.restLength) << c.name;
        EXPECT_EQ(data->GetRestPointCount(), c.restPoints) << c.name;
        // A level 1 record leaves the rest checksum at its empty value, while level 4 brings one
        // of its own.
        if (c.level < 3) {
            EXPECT_EQ(data->GetRestChecksum(), kJointNoChecksum) << c.name;
        }
    }

    // The old memory blocks: polygons as they lay in memory, points as
    // float triples widened to doubles.
    RootObject list;
    ASSERT_EQ(ReadFromChunk(list, JtFixture("joints11000"), 11000), 0);
    // The second object is Level4, the one with two cached polygons, four cached points and two
    // rest points.
    JointObjectData* old = JtData(list.GetFirstObject()->GetNextObject());
    ASSERT_NE(old, nullptr);
    // The checks look past the first element, because a wrong element size would still read
    // element 0 correctly. The point values, such as -0.5 and 0.125, are exact as floats, so
    // widening them loses nothing.
    EXPECT_EQ(old->GetCachedPolygons()[1].a, 2);
    EXPECT_EQ(old->GetCachedPolygons()[1].b, 3);
    EXPECT_TRUE(IsEqual(old->GetCachedPoints()[1], GeVector(-0.5, 0.25, 8.0)));
    EXPECT_TRUE(IsEqual(old->GetCachedPoints()[2], GeVector(4.0, -4.0, 0.125)));
    EXPECT_TRUE(IsEqual(old->GetRestPoints()[1], GeVector(-1.0, 2.0, -3.0)));
    EXPECT_TRUE(IsEqual(old->GetRestFrame().off, GeVector(0.0, 5.0, 0.0)));

    // Written again, in the current form, as the Python reader sees it.
    const std::string described = JtDescribe(WriteInChunk(list));
    EXPECT_NE(described.find("joint checksum=cafef00d base=2 cache=2/4 rest=12.5/01020304/2 link=0"), std::string::npos)
        << described;
    EXPECT_NE(described.find("name=Level4 level=5"), std::string::npos) << described;
    RootObject current;
    ASSERT_EQ(ReadFromChunk(current, JtFixture("joint4current")), 0);
    // The first write turns the level 4 record into the current form. From then on reading and
    // writing must give the same bytes again, so the comparison is with the rewritten data and not
    // with the fixture.
    const Bytes rewritten = WriteInChunk(current);
    RootObject back;
    ASSERT_EQ(ReadFromChunk(back, rewritten), 0);
    EXPECT_EQ(WriteInChunk(back), rewritten);
    EXPECT_EQ(JtData(back.GetFirstObject())->GetRestPoints()[0].z, 3.5);
}

TEST(C4DJoint, DamagedRecordsAreRefused)
{
    // The joint's class data in a list of one object; the joint record
    // follows the type, an int32 and the name.
    auto listWith = [](int32_t level, const std::function<void(HyperFile&)>& values) {
        // Four chunks are opened inside one another, the innermost being the joint's class data
        // with its level, and four ends close them. The callback adds what follows the name, so
        // each case differs only in its joint values.
        return WriteFile([&](HyperFile& file) {
            file.WriteChunkStart(1000, 0);
            file.WriteChunkStart(110100, 0);
            file.WriteChunkStart(1001091, 0);
            file.WriteChunkStart(110064, level);
            file.WriteInt32(kTypeJoint);
            file.WriteInt32(0);
            file.WriteString(GeString("J", EncodingCodePage));
            values(file);
            file.WriteChunkEnd();
            file.WriteChunkEnd();
            file.WriteChunkEnd();
            file.WriteChunkEnd();
        });
    };
    // The valid opening of a joint record, shared by all cases: after these five values the reader
    // stands at the polygon count, where the damage starts.
    auto head = [](HyperFile& file) {
        file.WriteUInt32(1);
        file.WriteInt32(1);
        for (int i = 0; i < 3; ++i) file.WriteVector(GeVector());
    };
    // These 16 bytes are exactly one polygon in the old block form, four 32-bit corners, and the
    // three floats below are one old point of 12 bytes.
    const uint8_t polygon[16] = {};
    const float triple[3] = {1, 2, 3};
    struct Case
    {
        const char* name;
        int32_t version;
        std::function<void(HyperFile&)> values;
    };
    const Case cases[] = {
        {"old polygon block shorter than its count", 11000,
         [&](HyperFile& f) {
             head(f);
             // Two polygons would need 32 bytes, and the block that follows has 16.
             f.WriteInt32(2);
             f.WriteMemory(polygon, 16);
             f.WriteInt32(0);
         }},
        {"old point block with fewer points than its count", 11000,
         [&](HyperFile& f) {
             head(f);
             f.WriteInt32(0);
             // Three points need 36 bytes as float triples, but only 12 are given. The polygon
             // count of 0 before it has no block of its own.
             f.WriteInt32(3);
             f.WriteMemory(triple, 12);
         }},
        {"negative old polygon count", 11000,
         [&](HyperFile& f) {
             head(f);
             // A block is present here, so the count itself must be rejected; multiplied by the
             // element size, it would give a negative length.
             f.WriteInt32(-1);
             f.WriteMemory(polygon, 16);
             f.WriteInt32(0);
         }},
        {"polygon integers beyond the file", 13000,
         [&](HyperFile& f) {
             head(f);
             // Nothing follows this count, so the reader has to fail on it instead of reserving
             // room for over two billion polygons.
             f.WriteInt32(0x7FFFFFF0);
         }},
        {"point count beyond the file", 13000,
         [&](HyperFile& f) {
             head(f);
             f.WriteInt32(0);
             f.WriteInt32(0x10000000);
         }},
        {"point arrays shorter than their count", 13000,
         [&](HyperFile& f) {
             head(f);
             f.WriteInt32(0);
             f.WriteInt32(2);
             const double one[3] = {1, 2, 3};
             // Each of the three arrays holds a single double where the count of 2 calls for more.
             for (int i = 0; i < 3; ++i) f.WriteArray(&one[i], HF_ARRAY_DOUBLE, 8, 1);
         }},
    };
    for (const Case& c : cases) {
        const Bytes bytes = listWith(4, c.values);
        ASSERT_FALSE(bytes.empty()) << c.name;
        RootObject list;
        // The result is left unchecked, since this half is about the state of the joints that
        // remain. If no object survives, the loop below does not run, and the direct read further
        // down still checks the failure.
        ReadFromChunk(list, bytes, c.version);
        // Whatever the file says afterwards, the joint holds no cache that
        // its counts would read past.
        for (BaseObject* o = list.GetFirstObject(); o != nullptr; o = o->GetNextObject()) {
            if (JointObjectData* data = JtData(o)) {
                EXPECT_TRUE(data->GetCachedPolygonCount() == 0 || data->GetCachedPolygons() != nullptr) << c.name;
                EXPECT_TRUE(data->GetCachedPointCount() == 0 || data->GetCachedPoints() != nullptr) << c.name;
                EXPECT_EQ(data->GetCachedPointCount(), 0) << c.name;
            }
        }
        // The record read on its own reports the failure.
        HyperFile file;
        ASSERT_TRUE(OpenRead(file, bytes, c.version)) << c.name;
        int32_t id = 0, level = 0, tag = 0;
        // Steps into the four nested chunks, each header preceded by its value tag. After the last
        // pass, level holds the 4 that was written for the joint's chunk.
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(file.ReadValueTag(tag) && file.ReadChunkHeader(id, level)) << c.name;
        int32_t skipped = 0;
        GeString name;
        // The type, the int32 and the name are read away, which leaves the file at the first joint
        // value, where ReadData has to begin.
        file.ReadInt32(skipped);
        file.ReadInt32(skipped);
        file.ReadString(name);
        // A new joint is used, so nothing left by the list read above can affect the result.
        std::unique_ptr<BaseObject> joint(AllocObject(kTypeJoint));
        EXPECT_FALSE(JtData(joint.get())->ReadData(&file, 110064, level)) << c.name;
    }
}
