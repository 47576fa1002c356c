// Bridge nodes: transform tracks and keys, and what each kind of object
// passes on to the importer.
#include "BridgeScenes.h"

#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace C4DBridgeTest;

// Sets a parameter by a single-level id on the library's object. It has to be called before the
// document is saved, since the bridge sees only the saved bytes.
void NodeSet(BaseObject* object, int32_t id, const GeValue& value) { object->SetParameter(ParameterId(id), value); }

// Rotation values and key values are negated, tangent values are kept; keys
// that are not spline keys carry no tangents; a track whose name is not
// exactly the transform track's is not read.
TEST(C4DNodes, TransformTracksAndKeys)
{
    BaseObject* object = MakeObject(5140, "Moving");
    object->SetRelPos(GeVector(10, 20, 30));
    object->SetRelRot(GeVector(0.5, 0.25, -0.125));
    object->SetRelScale(GeVector(2, 3, 4));
    // Key 0 has interpolation 1, a spline key, and keeps its tangents. Key 1 has interpolation 2,
    // so its 7.0 and 8.0 must be gone after loading.
    AddValueTrack(object, "Rotation . H", {{0.0, 0.5, 1, 0.125, -0.25}, {1.0, 1.5, 2, 7.0, 8.0}});
    AddValueTrack(object, "Position . Y", {{0.5, 7.0, 1, 1.0, 2.0}});
    // Without the spaces around the dot the name does not match, so the 99.0 must not appear
    // anywhere.
    AddValueTrack(object, "Position.X", {{0.5, 99.0, 1}});
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadObjects(scene, {object}));
    const Bridge::BaseNode* node = FirstNode(scene);
    ASSERT_NE(node, nullptr);

    // Position, rotation and scale in track order, with only the three rotations negated. The
    // array needs an entry for each of the kTransformTrackCount tracks, or the loop reads past its
    // end.
    const float statics[] = {10, 20, 30, -0.5f, -0.25f, 0.125f, 2, 3, 4};
    for (int i = 0; i < Bridge::kTransformTrackCount; ++i) EXPECT_FLOAT_EQ(node->GetTrack(i).value, statics[i]) << i;

    const Bridge::AnimTrack& heading = node->GetTrack(Bridge::kTrackRotationH);
    EXPECT_EQ(heading.name, "Rotation . H");
    ASSERT_EQ(heading.keys.size(), 2u);
    EXPECT_FLOAT_EQ(heading.keys[0].value, -0.5f);
    // The key value 0.5 became -0.5, but the tangent values keep the signs they were written with.
    EXPECT_FLOAT_EQ(heading.keys[0].leftTangentValue, 0.125f);
    EXPECT_FLOAT_EQ(heading.keys[0].rightTangentValue, -0.25f);
    // AddValueTrack gives every key tangent times of -0.25 s and 0.25 s, so these come from the
    // helper and not from the key list above.
    EXPECT_FLOAT_EQ(heading.keys[0].leftTangentTime, -0.25f);
    EXPECT_FLOAT_EQ(heading.keys[0].rightTangentTime, 0.25f);
    EXPECT_EQ(heading.keys[1].interpolation, 2);
    EXPECT_FLOAT_EQ(heading.keys[1].time, 1.0f);
    EXPECT_FLOAT_EQ(heading.keys[1].value, -1.5f);
    // For a key that is not a spline key both the tangent values and the tangent times are zero,
    // although the saved key has them.
    EXPECT_EQ(heading.keys[1].leftTangentValue, 0.0f);
    EXPECT_EQ(heading.keys[1].rightTangentTime, 0.0f);

    const Bridge::AnimTrack& y = node->GetTrack(Bridge::kTrackPositionY);
    ASSERT_EQ(y.keys.size(), 1u);
    // Positions keep their sign, unlike rotations.
    EXPECT_FLOAT_EQ(y.keys[0].value, 7.0f);
    EXPECT_FLOAT_EQ(y.keys[0].time, 0.5f);
    // The rejected track leaves no keys and no name. The static position of 10, checked above, is
    // still there.
    EXPECT_TRUE(node->GetTrack(Bridge::kTrackPositionX).keys.empty());
    EXPECT_TRUE(node->GetTrack(Bridge::kTrackPositionX).name.empty());
    // The world matrix: position row.
    EXPECT_FLOAT_EQ(node->m_worldMatrix[12], 10.0f);
    EXPECT_FLOAT_EQ(node->m_worldMatrix[15], 1.0f);
}

// Tracks of the Python peer's writer put in place of the library's
// placeholders: its key layout (times, tangents, interpolations) and its
// point-level keys reach the nodes and meshes.
TEST(C4DNodes, TracksOfThePythonPeer)
{
    BaseObject* moving = MakeObject(5140, "Moving");
    // The placeholder gives the script a track to replace; its single key at zero must not be what
    // the nodes end up with.
    AddValueTrack(moving, "Placeholder", {{0.0, 0.0, 1}});
    // All three points are used, so compaction changes nothing and frame points keep their
    // numbers.
    BaseObject* waving = MakePolygonObject("Waving", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {CPolygon{0, 1, 2, 2}});
    AddValueTrack(waving, "Placeholder", {{0.0, 0.0, 1}});
    BaseDocument document;
    document.GetObjects()->InsertLast(moving);
    document.GetObjects()->InsertLast(waving);
    // Static, so the folder object lives until the program ends and not just to the end of this
    // test.
    static const TessTest::TempFolder folder;
    const std::string in = folder.Disk("placeholders.c4d"), out = folder.Disk("tracks.c4d");
    ASSERT_TRUE(TessTest::WriteBytes(in, SaveDocument(document)));
    // The script reads the first path and writes the second. It runs as a separate process and
    // needs python3 on the path; any exit status but 0 stops the test before the output is read.
    ASSERT_EQ(TessTest::ShellStatus("python3 " + TessTest::SourceDir() + "/tests/tools/c4d_bridge.py tracks " + in + " "
                                    + out),
              0);
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadBytes(scene, TessTest::ReadBytes(out)));
    const auto& top = scene.GetRoot().GetChildren();
    ASSERT_EQ(top.size(), 2u);

    // c4d_tracks.TRACK_KEYS: times 0, 1, 2 s; values 0, 10, -5.5;
    // interpolations 2, 1 (spline, tangents -1/3 s: -2 and 1/3 s: 0.5), 3.
    const Bridge::AnimTrack& x = top[0]->GetTrack(Bridge::kTrackPositionX);
    const Bridge::AnimTrack& h = top[0]->GetTrack(Bridge::kTrackRotationH);
    ASSERT_EQ(x.keys.size(), 3u);
    ASSERT_EQ(h.keys.size(), 3u);
    const float values[] = {0.0f, 10.0f, -5.5f};
    const int32_t interpolations[] = {2, 1, 3};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(x.keys[i].time, float(i));
        EXPECT_FLOAT_EQ(x.keys[i].value, values[i]);
        // Both tracks are filled with the same values, so the heading shows the negation: 10
        // becomes -10 and -5.5 becomes 5.5.
        EXPECT_FLOAT_EQ(h.keys[i].value, -values[i]);
        EXPECT_EQ(x.keys[i].interpolation, interpolations[i]);
    }
    EXPECT_FLOAT_EQ(x.keys[1].leftTangentTime, -1.0f / 3.0f);
    // Tangent values are not negated, even on a rotation track: -2 stays -2 while the key's own
    // value changes sign.
    EXPECT_FLOAT_EQ(h.keys[1].leftTangentValue, -2.0f);
    EXPECT_FLOAT_EQ(h.keys[1].rightTangentValue, 0.5f);
    EXPECT_EQ(x.keys[0].rightTangentValue, 0.0f); // not a spline key

    // c4d_tracks.PLA_POINTS: two frames of three points, at 0 and 0.5 s.
    ASSERT_EQ(top[1]->Kind(), Bridge::kNodePolygonObject);
    const Bridge::Mesh* mesh = static_cast<const Bridge::PolygonObjectNode*>(top[1])->m_mesh;
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->m_plaFrames.size(), 2u);
    EXPECT_FLOAT_EQ(mesh->m_plaFrames[1].time, 0.5f);
    EXPECT_FLOAT_EQ(mesh->m_plaFrames[1].points[1].y, -1.0f);
    EXPECT_FLOAT_EQ(mesh->m_plaFrames[1].points[2].z, 3.0f);
    EXPECT_FLOAT_EQ(mesh->m_plaFrames[0].points[2].y, 2.0f);
}

// Several light types share one kind: 0 and 12 give kind 1, types 1, 2, 5 and 6 give kind 2, types
// 3 and 4 give kind 0, and 7 to 9 give kind 3. An importer that tests the kind cannot tell the
// types within a group apart.
TEST(C4DNodes, LightKindsFromTheLightType)
{
    const struct
    {
        int32_t type;
        int32_t kind;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 0}, {4, 0}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {9, 3}, {12, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        BaseObject* light = MakeObject(5102, "Light");
        NodeSet(light, 90002, GeValue(c.type));
        // Three different components, so a check of y alone also notices swapped channels.
        NodeSet(light, 90000, GeValue(GeVector(1.0, 0.5, 0.25)));
        NodeSet(light, 90001, GeValue(2.0));
        Bridge::C4DFile scene;
        ASSERT_TRUE(LoadObjects(scene, {light}));
        ASSERT_EQ(FirstNode(scene)->Kind(), Bridge::kNodeLight);
        const auto* node = static_cast<const Bridge::LightNode*>(FirstNode(scene));
        EXPECT_EQ(node->m_lightKind, c.kind);
        EXPECT_FLOAT_EQ(node->m_colour.y, 0.5f);
        EXPECT_FLOAT_EQ(node->m_intensity, 2.0f);
    }
}

TEST(C4DNodes, ClonerModesEffectorModesAndTheirValues)
{
    const struct
    {
        int32_t code;
        // The bridge's modes are not the document's codes: 0 becomes 3, 1 becomes 0, 3 becomes 1,
        // and only 2 stays the same. Code 7 gives 0, the same mode as code 1.
        int32_t mode;
    } clonerCases[] = {{0, 3}, {1, 0}, {2, 2}, {3, 1}, {7, 0}};
    for (const auto& c : clonerCases) {
        SCOPED_TRACE(c.code);
        BaseObject* cloner = MakeObject(1018544, "Cloner");
        NodeSet(cloner, 2010, GeValue(c.code));
        NodeSet(cloner, 1201, GeValue(GeVector(3, 4, 5)));
        NodeSet(cloner, 1203, GeValue(int32_t(12)));
        Bridge::C4DFile scene;
        ASSERT_TRUE(LoadObjects(scene, {cloner}));
        ASSERT_EQ(FirstNode(scene)->Kind(), Bridge::kNodeCloner);
        const auto* node = static_cast<const Bridge::ClonerNode*>(FirstNode(scene));
        EXPECT_EQ(node->m_mode, c.mode);
        EXPECT_FLOAT_EQ(node->m_vector1201.z, 5.0f);
        EXPECT_EQ(node->m_value1203, 12);
    }
    const struct
    {
        int32_t code;
        // The modes do not follow the order of the codes, so no offset can replace the table. Code
        // 42, far from the others, gives 0, the same as 1019543.
        int32_t mode;
    } effectorCases[] = {{1019543, 0}, {1019544, 1}, {1019545, 6}, {1019546, 4}, {1019547, 5},
                         {1019548, 7}, {1019549, 3}, {1019550, 8}, {42, 0}};
    for (const auto& c : effectorCases) {
        SCOPED_TRACE(c.code);
        BaseObject* effector = MakeObject(1021337, "Plain");
        NodeSet(effector, 5105, GeValue(c.code));
        // Effector rotations change sign just as node rotations do: 0.1 is expected as -0.1 and
        // 0.3 as -0.3.
        NodeSet(effector, 1012, GeValue(GeVector(0.1, 0.2, 0.3)));
        NodeSet(effector, 1017, GeValue(int32_t(1)));
        // A single number here, read back from a component of the scale vector.
        NodeSet(effector, 1018, GeValue(2.5));
        NodeSet(effector, 1061, GeValue(int32_t(1)));
        Bridge::C4DFile scene;
        ASSERT_TRUE(LoadObjects(scene, {effector}));
        ASSERT_EQ(FirstNode(scene)->Kind(), Bridge::kNodePlainEffector);
        const auto* node = static_cast<const Bridge::BaseEffectorNode*>(FirstNode(scene));
        EXPECT_EQ(node->m_effectorMode, c.mode);
        EXPECT_FLOAT_EQ(node->m_rotation.x, -0.1f);
        EXPECT_FLOAT_EQ(node->m_rotation.z, -0.3f);
        EXPECT_FLOAT_EQ(node->m_scale.y, 2.5f);
        EXPECT_EQ(node->m_flag1061, 1);
        // Parameter 1060 is never set, so a zero here shows that the value of 1061 did not land in
        // the wrong field.
        EXPECT_EQ(node->m_flag1060, 0);
    }
}

// The kinds the importer looks up by link name: an instance of a light
// names the light (not a polygon object), a cloner lists its effectors,
// and a symmetry keeps its children and mirror plane.
TEST(C4DNodes, InstancesClonerListsAndSymmetry)
{
    BaseObject* light = MakeObject(5102, "Lamp");
    BaseObject* instance = MakeObject(5126, "LampCopy");
    NodeSet(instance, 1001, GeValue(GeAliasLink()));
    // Points the same parameter at the lamp, in place of the empty link set just before.
    instance->GetDataContainer().SetLink(1001, light);
    BaseObject* plain = MakeObject(1021337, "Push");
    BaseObject* random = MakeObject(1018643, "Shake");
    BaseObject* cloner = MakeObject(1018544, "Cloner");
    LinkListData list;
    ASSERT_TRUE(list.Append(plain));
    ASSERT_TRUE(list.Append(random));
    // The same effector is added a second time on purpose: the node's list has to keep both the
    // order and the repeat.
    ASSERT_TRUE(list.Append(plain));
    cloner->GetDataContainer().SetValue(2009, GeValue(kLinkListDataId, &list));
    BaseObject* symmetry = MakeObject(5142, "Mirror");
    NodeSet(symmetry, 1000, GeValue(int32_t(2)));
    symmetry->InsertChildLast(MakeQuadAndTriangle("Half"));
    symmetry->InsertChildLast(MakeObject(5140, "Other"));

    Bridge::C4DFile scene;
    // This order fixes the indices used below: 0 light, 1 instance, 2 plain, 3 random, 4 cloner, 5
    // symmetry. The linked objects are in the same document as the objects that refer to them.
    ASSERT_TRUE(LoadObjects(scene, {light, instance, plain, random, cloner, symmetry}));
    const auto& top = scene.GetRoot().GetChildren();
    ASSERT_EQ(top.size(), 6u);

    ASSERT_EQ(top[1]->Kind(), Bridge::kNodeInstance);
    const auto* instanceNode = static_cast<const Bridge::InstanceNode*>(top[1]);
    // The reference is kept as a link name, which stays usable after LoadObjects has destroyed its
    // document.
    EXPECT_EQ(instanceNode->m_referencedId, top[0]->GetLinkName());
    EXPECT_EQ(instanceNode->m_referencedElement, nullptr); // the document is gone
    // The route from an instance to its target: take the stored name, ask the scene for the node,
    // then look at its kind.
    const Bridge::BaseNode* target = scene.FindByLinkName(instanceNode->m_referencedId);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Kind(), Bridge::kNodeLight);

    EXPECT_EQ(top[3]->Kind(), Bridge::kNodeRandomiseEffector);
    const auto* clonerNode = static_cast<const Bridge::ClonerNode*>(top[4]);
    // Three entries for two different effectors; the first and the last are the same name.
    ASSERT_EQ(clonerNode->m_objectIds.size(), 3u);
    EXPECT_EQ(clonerNode->m_objectIds[0], top[2]->GetLinkName());
    EXPECT_EQ(clonerNode->m_objectIds[1], top[3]->GetLinkName());
    EXPECT_EQ(clonerNode->m_objectIds[2], top[2]->GetLinkName());

    ASSERT_EQ(top[5]->Kind(), Bridge::kNodeSymmetry);
    EXPECT_EQ(static_cast<const Bridge::SymmetryNode*>(top[5])->m_mirrorPlane, 2);
    // Both children stay below the symmetry, including the one that is not a polygon object.
    ASSERT_EQ(top[5]->GetChildren().size(), 2u);
    EXPECT_EQ(top[5]->GetChildren()[0]->Kind(), Bridge::kNodePolygonObject);
}

// Only one size is given. The node keeps full sizes and its box mesh uses half of them, so 100
// gives an x of -50, while a size that was not set counts as 1 and gives 0.5.
TEST(C4DNodes, PrimitiveSizesGiveBoxHalfExtents)
{
    BaseObject* sphere = MakeObject(5160, "Sphere");
    NodeSet(sphere, 1110, GeValue(100.0));
    NodeSet(sphere, 1111, GeValue(int32_t(24)));
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadObjects(scene, {sphere}));
    ASSERT_EQ(FirstNode(scene)->Kind(), Bridge::kNodePrimitiveObject);
    const auto* node = static_cast<const Bridge::PrimitiveObjectNode*>(FirstNode(scene));
    EXPECT_EQ(node->m_primitiveKind, 2);
    EXPECT_FLOAT_EQ(node->m_size.x, 100.0f);
    EXPECT_FLOAT_EQ(node->m_size.y, 1.0f);
    EXPECT_EQ(node->m_segments[0], 24);
    ASSERT_NE(node->m_mesh, nullptr);
    // Point 0 of the box is at low x, low y and high z, which is why z alone is positive.
    EXPECT_FLOAT_EQ(node->m_mesh->m_points[0].x, -50.0f);
    EXPECT_FLOAT_EQ(node->m_mesh->m_points[0].y, -0.5f);
    EXPECT_FLOAT_EQ(node->m_mesh->m_points[0].z, 0.5f);
}

TEST(C4DNodes, FractureMergesThePolygonObjectsBelowIt)
{
    BaseObject* fracture = MakeObject(1018791, "Fracture");
    BaseObject* left = MakeQuadAndTriangle("Left");
    BaseObject* right = MakeQuadAndTriangle("Right");
    // Moves only the right part, so the merged points show whether each part's own transform was
    // applied.
    right->SetRelPos(GeVector(10, 0, 0));
    fracture->InsertChildLast(left);
    fracture->InsertChildLast(right);
    // A fracture with no polygon object below it has to end up with a null mesh, not an empty one,
    // so users of the node must check for null.
    BaseObject* empty = MakeObject(1018791, "Empty");
    empty->InsertChildLast(MakeObject(5140, "Nothing"));
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadObjects(scene, {fracture, empty}));
    const auto& top = scene.GetRoot().GetChildren();
    const auto* merged = static_cast<const Bridge::FractureNode*>(top[0])->m_mergedMesh;
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetPointCount(), 8);
    EXPECT_EQ(merged->GetPolygonCount(), 4);
    // The left part has 4 + 3 = 7 corners, so corner 7 opens the right part. Its index 0 is moved
    // up by the left part's four points.
    EXPECT_EQ(merged->m_cornerIndices[7], 4); // the second part's first corner
    // Point 5 is the right part's point 1, at x = 1, plus the offset of 10.
    EXPECT_FLOAT_EQ(merged->m_points[5].x, 11.0f);
    EXPECT_EQ(static_cast<const Bridge::FractureNode*>(top[1])->m_mergedMesh, nullptr);
    // The parts keep their own meshes next to the merged one, and the empty fracture adds none.
    EXPECT_EQ(scene.GetMeshes().size(), 3u); // two parts and the merged mesh
}

TEST(C4DNodes, SplinePointsAndTangents)
{
    BaseObject* spline = MakeObject(5101, "Path");
    NodeSet(spline, 1000, GeValue(int32_t(3)));
    NodeSet(spline, 1002, GeValue(int32_t(1)));
    auto* points = static_cast<PointTag*>(AddTag(spline, kTagPoint));
    points->Resize(3);
    // y is twice x, so the last point, (2, 4, 0), shows both the order and the axes.
    for (int i = 0; i < 3; ++i) points->GetPoints()[i] = GeVector(i, 2 * i, 0);
    auto* tangents = static_cast<TangentTag*>(AddTag(spline, kTagTangent));
    // Two tangents for three points: the tangent lists keep their own length and are not filled up
    // to the point count. Code that walks the points must not index the tangents with the same
    // counter unchecked.
    tangents->SetCount(2);
    // One pair in the tag becomes two entries at the same index, one in the left list and one in
    // the right. Opposite signs show if the sides are swapped.
    tangents->GetTangents()[1] = Tangent{GeVector(-1, 0, 0), GeVector(1, 0, 0)};
    Bridge::C4DFile scene;
    ASSERT_TRUE(LoadObjects(scene, {spline}));
    ASSERT_EQ(FirstNode(scene)->Kind(), Bridge::kNodeSpline);
    const auto* node = static_cast<const Bridge::SplineNode*>(FirstNode(scene));
    EXPECT_EQ(node->m_splineType, 3);
    EXPECT_EQ(node->m_flag1002, 1);
    ASSERT_EQ(node->m_points.size(), 3u);
    EXPECT_FLOAT_EQ(node->m_points[2].y, 4.0f);
    ASSERT_EQ(node->m_leftTangents.size(), 2u);
    EXPECT_FLOAT_EQ(node->m_leftTangents[1].x, -1.0f);
    EXPECT_FLOAT_EQ(node->m_rightTangents[1].x, 1.0f);
}

} // namespace
