// The LightWave scene reader: items and their ids, keyword settings,
// envelopes and keys, linking and object loading, through a recording
// handler.

#include "LwsTestHandler.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "scenegraph/rigs/Bone.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TessTest;
using Tessarine::Scenegraph::Bone;
using Tessarine::Scenegraph::LwCameraNode;
using Tessarine::Scenegraph::LwLightNode;

namespace {

// Nine channel blocks of one constant key each, values in channel order.
std::string Motion(const char* keyword, std::initializer_list<float> values)
{
    // One block is written for each value passed, and NumChannels states that same count: {1, 2,
    // 3} gives "NumChannels 3" and channels 0, 1 and 2.
    std::string text = std::string(keyword) + "\nNumChannels " + std::to_string(values.size()) + "\n";
    int channel = 0;
    for (float v : values) {
        // A key line starts with its value and then its time, so v lands at time 0. Channels are
        // numbered by position in the list, which means a later channel cannot be set without
        // giving values for the ones before it.
        text += "Channel " + std::to_string(channel++) + "\n{ Envelope\n  1\n  Key " + std::to_string(v) +
                " 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
    }
    return text;
}

int ErrorsWith(const LwsTestHandler& handler, const std::string& text)
{
    int n = 0;
    // The comparison yields 0 or 1, so an error that holds the text twice still counts once. An
    // empty text would match every recorded error.
    for (const std::string& error : handler.m_errors) n += error.find(text) != std::string::npos;
    return n;
}

} // namespace

TEST(LwsParserTest, EmptyFileGivesAnEmptyScene)
{
    LoadedScene s;
    // A file without the LWSC header line still parses; most scenes below leave the header out as
    // well and start straight with an item.
    EXPECT_TRUE(s.Parse(""));
    EXPECT_EQ(s.scene.GetNodeCount(), 0u);
    EXPECT_EQ(s.scene.GetNumChildren(), 0u);
}

TEST(LwsParserTest, ItemIdsNamesAndIndices)
{
    LoadedScene s;
    // Ids are hexadecimal. The two bone forms, 40010000 and 40000002, carry their number in
    // different digits, and both must come out as a plain index, 1 and 2. LoadObjectLayer has no
    // id here: a layer number is followed directly by the path.
    ASSERT_TRUE(s.Parse("LWSC\n5\n"
                        "AddNullObject 10000003 My Null\n"
                        "AddBone 40010000\nBoneName Bone\n"
                        "AddBone 40000002\nBoneName Bone\n"
                        "AddBone 40000003\nBoneName Bone\n"
                        "LoadObjectLayer 1 Objects/box.lwo\n"
                        "\tAddNullObject 10000009 Tabbed\n"
                        "AddLight 20000000\nLightName Key Light\n"
                        "AddCamera 30000000\nCameraName Main Camera\n"));
    // Null, three bones, box, light and camera make seven. An eighth node would mean the tabbed
    // AddNullObject had been taken for a keyword.
    ASSERT_EQ(s.scene.GetNodeCount(), 7u);

    LwsItem* null = s.scene.GetItem(0);
    // The name ends at the first blank for a null object, while LightName and CameraName below
    // keep their second word.
    EXPECT_EQ(null->m_node->GetName(), "My");
    EXPECT_EQ(null->m_itemIndex, 3);
    EXPECT_EQ(null->m_fullId, 0x10000003u);
    EXPECT_EQ(null->m_itemIdText, "10000003");

    EXPECT_EQ(s.scene.GetItem(1)->m_itemIndex, 1);
    EXPECT_EQ(s.scene.GetItem(2)->m_itemIndex, 2);
    // Repeated names are made unique in file order: the first keeps "Bone", and later ones get a
    // count that starts at 2.
    EXPECT_EQ(s.scene.GetSceneNode(1)->GetName(), "Bone");
    EXPECT_EQ(s.scene.GetSceneNode(2)->GetName(), "Bone(2)");
    EXPECT_EQ(s.scene.GetSceneNode(3)->GetName(), "Bone(3)");
    EXPECT_TRUE(s.scene.GetSceneNode(1)->IsKindOf(Bone::kPrime));

    LwsItem* box = s.scene.GetItem(4);
    // An object node is named after its file without the folder, followed by the layer number.
    // With no id in the line, the index stays -1 and the full id 0.
    EXPECT_EQ(box->m_node->GetName(), "box.lwo.1");
    EXPECT_EQ(box->m_itemIndex, -1);
    EXPECT_EQ(box->m_fullId, 0u);
    EXPECT_EQ(box->m_layerNumber, 1);
    EXPECT_TRUE(box->m_node->IsKindOf(kLwsObjectNodePrime));

    // The tabbed line is no keyword; the light keeps its plain node type.
    EXPECT_EQ(s.Node("Tabbed"), nullptr);
    Scenegraph::Node* light = s.Node("Key Light");
    ASSERT_NE(light, nullptr);
    EXPECT_NE(dynamic_cast<LwLightNode*>(light), nullptr);
    EXPECT_EQ(light->GetTypeId(), Scenegraph::Node::kTypeId);

    auto* camera = dynamic_cast<LwCameraNode*>(s.Node("Main Camera"));
    ASSERT_NE(camera, nullptr);
    // The scene sets neither ZoomFactor nor FrameSize, so these are the values a camera starts
    // with.
    EXPECT_FLOAT_EQ(camera->m_zoom.GetDefaultValue(), 3.2f);
    EXPECT_FLOAT_EQ(camera->m_frameWidth, 640.0f);
    EXPECT_FLOAT_EQ(camera->m_frameHeight, 480.0f);
    // The index text is the item's position among the items of every kind, counted from 0; it is
    // not the camera's own number, which would be 0.
    EXPECT_EQ(s.scene.GetItem(6)->m_indexText, "6");
}

TEST(LwsParserTest, BoneAndItemSettings)
{
    LoadedScene s;
    // BoneFalloffType stands before any AddBone and must still reach the bone, so the parser has
    // to keep it until a bone is made. The other settings apply to the item added last.
    ASSERT_TRUE(s.Parse("BoneFalloffType 3\n"
                        "AddBone 40000000\nBoneName Arm\nBoneWeightMapName arm weights\nBoneWeightMapOnly 1\n"
                        "BoneActive 0\nBoneRestPosition 1 2 3\nBoneRestDirection 90 0 -45\nBoneRestLength 2.5\n"
                        "BoneMinRange 0.25\nBoneMaxRange 4\nBoneStrength 2\nScaleBoneStrength 1\n"
                        "HLimits -90 90\nPivotPosition 0.5 0 0\nPivotRotation 0 180 0\n"
                        "AddCamera 30000000\nCameraName Cam\nZoomFactor 2.5\nFrameSize 1920 1080\n"));
    auto* bone = static_cast<Bone*>(s.Node("Arm"));
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->m_falloffType, 3);
    EXPECT_EQ(bone->m_weightMapName, "arm weights");
    EXPECT_EQ(bone->m_weightMapOnly, 1);
    EXPECT_EQ(bone->m_boneActive, 0);
    EXPECT_FLOAT_EQ(bone->m_restPosition[2], 3.0f);
    // Angles are given in degrees and stored in radians: 90 becomes 1.5707963 and -45 becomes
    // -0.7853982. The limits and the pivot rotation below are converted the same way, while
    // positions and lengths are kept as written.
    EXPECT_NEAR(bone->m_restDirection[0], 1.5707963f, 1e-6);
    EXPECT_NEAR(bone->m_restDirection[2], -0.7853982f, 1e-6);
    EXPECT_FLOAT_EQ(bone->m_restLength, 2.5f);
    EXPECT_FLOAT_EQ(bone->m_minRange, 0.25f);
    EXPECT_FLOAT_EQ(bone->m_maxRange, 4.0f);
    // No keyword in the text names this flag; the scene gives only the minimum and maximum range.
    EXPECT_EQ(bone->m_limitedRange, 1);
    EXPECT_FLOAT_EQ(bone->m_strength, 2.0f);
    EXPECT_EQ(bone->m_scaleStrength, 1);
    EXPECT_NEAR(bone->m_headingLimits[0], -1.5707963f, 1e-6);
    EXPECT_FLOAT_EQ(bone->m_pivotPosition[0], 0.5f);
    EXPECT_NEAR(bone->m_pivotRotation[1], 3.1415927f, 1e-6);

    auto* camera = static_cast<LwCameraNode*>(s.Node("Cam"));
    EXPECT_FLOAT_EQ(camera->m_zoom.GetDefaultValue(), 2.5f);
    EXPECT_FLOAT_EQ(camera->m_frameWidth, 1920.0f);
    EXPECT_FLOAT_EQ(camera->m_frameHeight, 1080.0f);
}

TEST(LwsParserTest, KeysOfEveryShapeAndBehaviours)
{
    LoadedScene s;
    // After value, time and shape come five numbers whose meaning depends on the shape. Shape 0
    // reads tension, continuity, bias and the two tangents; shape 5 reads time and value of the
    // incoming handle, then of the outgoing one. The last key is spelled in lower case on purpose.
    ASSERT_TRUE(s.Parse("AddNullObject 10000000 N\nObjectMotion\nNumChannels 9\nChannel 0\n{ Envelope\n  4\n"
                        "  Key 1 0 0 0.5 -0.25 0.75 1.5 2.5\n"
                        "  Key 2 1.5 5 -0.3 0.1 0.4 0.2 9\n"
                        "  Key 3 2 3 0 0 0 0 0\n"
                        "  key 4 3 4 0 0 0 0 0\n"
                        "  Behaviors 4 3\n}\n"));
    Core::Keyframe* track = s.Node("N")->GetTransformEnvelope(0)->GetTrack();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetNumKeys(), 4u);
    EXPECT_EQ(track->GetPreBehaviour(), 4);
    EXPECT_EQ(track->GetPostBehaviour(), 3);
    const Core::KeyframeKey* tcb = track->GetKey(0);
    EXPECT_FLOAT_EQ(tcb->m_values[0], 1.0f);
    EXPECT_FLOAT_EQ(tcb->m_tension, 0.5f);
    EXPECT_FLOAT_EQ(tcb->m_continuity, -0.25f);
    EXPECT_FLOAT_EQ(tcb->m_bias, 0.75f);
    EXPECT_FLOAT_EQ(tcb->m_inTangent[0], 1.5f);
    EXPECT_FLOAT_EQ(tcb->m_outTangent[0], 2.5f);
    const Core::KeyframeKey* bezier = track->GetKey(1);
    EXPECT_FLOAT_EQ(bezier->GetFTime(), 1.5f);
    EXPECT_EQ(bezier->m_interpolation, 5);
    EXPECT_FLOAT_EQ(bezier->m_inHandleTime, -0.3f);
    EXPECT_FLOAT_EQ(bezier->m_inHandleValue, 0.1f);
    EXPECT_FLOAT_EQ(bezier->m_outHandleTime, 0.4f);
    EXPECT_FLOAT_EQ(bezier->m_outHandleValue, 0.2f);
    EXPECT_EQ(track->GetKey(2)->m_interpolation, 3);
    EXPECT_FLOAT_EQ(track->GetKey(3)->m_values[0], 4.0f); // "key" in any case
    // The segment into the stepped key holds 3 until 3 s.
    EXPECT_FLOAT_EQ(ValueAt(s.Node("N")->GetTransformEnvelope(0), 2.99f), 3.0f);
}

TEST(LwsParserTest, RotationKeysAreFixedUpOnlyWhenAsked)
{
    // Both channels hold the same two keys, so any difference in the result comes from the kind of
    // channel. Channel 3 is a rotation and channel 0 a position.
    const std::string scene = "AddNullObject 10000000 N\nObjectMotion\nNumChannels 9\nChannel 3\n{ Envelope\n  2\n"
                              "  Key 3.0 0 0 0 0 0 0 0\n  Key -3.0 1 0 0 0 0 0 0\n}\n"
                              "Channel 0\n{ Envelope\n  2\n  Key 3.0 0 0 0 0 0 0 0\n  Key -3.0 1 0 0 0 0 0 0\n}\n";
    for (uint32_t fix : {0u, 1u}) {
        LoadedScene s;
        // The property has to be set before Parse, since the keys are built during the parse. A
        // fresh scene for each setting keeps the two runs apart.
        s.handler.m_properties.m_fixUpRotationKeys = fix;
        ASSERT_TRUE(s.Parse(scene));
        Core::Keyframe* heading = s.Node("N")->GetTransformEnvelope(3)->GetTrack();
        EXPECT_FLOAT_EQ(heading->GetKey(0)->m_values[0], 3.0f);
        // From 3.0 to -3.0 is a jump of 6 radians, more than half a turn. Adding a full turn to
        // the second key gives 3.2831855, the same heading only about 0.28 away, so the item takes
        // the short way round.
        EXPECT_NEAR(heading->GetKey(1)->m_values[0], fix ? 6.2831855f - 3.0f : -3.0f, 1e-5) << fix;
        // Position channels are never touched.
        EXPECT_FLOAT_EQ(s.Node("N")->GetTransformEnvelope(0)->GetTrack()->GetKey(1)->m_values[0], -3.0f);
    }
}

TEST(LwsParserTest, EnvelopeTargetsAndTheirEnd)
{
    LoadedScene s;
    // The blocks are out of order so that the end of a motion shows: the highest channel comes
    // first and a lower one follows it. The second ObjectMotion repeats this with a channel number
    // beyond the nine.
    ASSERT_TRUE(s.Parse("AddNullObject 10000000 N\nObjectMotion\nNumChannels 9\n"
                        "Channel 8\n{ Envelope\n  1\n  Key 8 0 0 0 0 0 0 0\n}\n"
                        "Channel 7\n{ Envelope\n  1\n  Key 9 0 0 0 0 0 0 0\n}\n"
                        "ObjectMotion\nChannel 9\n{ Envelope\n  1\n  Key 7 0 0 0 0 0 0 0\n}\n"
                        "Channel 6\n{ Envelope\n  1\n  Key 6 0 0 0 0 0 0 0\n}\n"
                        "AddCamera 30000000\nCameraName C\nZoomFactor (envelope)\n{ Envelope\n  1\n"
                        "  Key 5 0 0 0 0 0 0 0\n}\n"
                        "LoadObjectLayer 1 10000001 thing.lwo\nObjectDissolve (envelope)\n{ Envelope\n  1\n"
                        "  Key 0.5 0 0 0 0 0 0 0\n}\n"
                        "LoadObjectLayer 2 10000002 thing.lwo\nObjectDissolve 0.25\n"));
    Scenegraph::Node* n = s.Node("N");
    EXPECT_EQ(n->GetTransformEnvelope(8)->GetTrack()->GetKey(0)->m_values[0], 8.0f);
    // Channel 8 of 9 ended the motion: channel 7's block filled nothing;
    // channel 9 names no envelope and ends the next motion too.
    EXPECT_EQ(n->GetTransformEnvelope(7)->GetTrack(), nullptr);
    // Channel 6 is a valid number, but its block comes after channel 9 has ended the second
    // motion.
    EXPECT_EQ(n->GetTransformEnvelope(6)->GetTrack(), nullptr);
    auto* camera = static_cast<LwCameraNode*>(s.Node("C"));
    ASSERT_NE(camera->m_zoom.GetTrack(), nullptr);
    EXPECT_FLOAT_EQ(ValueAt(&camera->m_zoom, 0.0f), 5.0f);
    // The block after "ZoomFactor (envelope)" belongs to the zoom alone; it must not fall through
    // to the camera's first motion channel.
    EXPECT_EQ(camera->GetTransformEnvelope(0)->GetTrack(), nullptr);
    EXPECT_FLOAT_EQ(ValueAt(s.Node("thing.lwo.1")->FindEnvelope("Object Dissolve"), 0.0f), 0.5f);
    // A plain number after ObjectDissolve becomes the envelope's default value, whereas
    // "(envelope)" above gave it a track of keys.
    EXPECT_FLOAT_EQ(s.Node("thing.lwo.2")->FindEnvelope("Object Dissolve")->GetDefaultValue(), 0.25f);
}

TEST(LwsParserTest, HierarchyCamerasFirstAndMissingParents)
{
    LoadedScene s;
    // Ids in ParentItem are matched after reading: Child and Hung name items that exist, and
    // Orphan names one that does not.
    ASSERT_TRUE(s.Parse("AddNullObject 10000000 Root\n"
                        "AddNullObject 10000001 Child\nParentItem 10000000\n"
                        "AddNullObject 10000002 Orphan\nParentItem 10000077\n"
                        "AddLight 20000000\nLightName L\n"
                        "AddCamera 30000000\nCameraName Cam\n"
                        "AddCamera 30000001\nCameraName Hung\nParentItem 10000001\n"));
    // Only Cam, Root and L hang from the scene. Child and Hung sit below their parents, and Orphan
    // is left out altogether instead of being moved to the top.
    ASSERT_EQ(s.scene.GetNumChildren(), 3u);
    // Cam is the fifth item of the file but the first child; the items without a camera keep their
    // file order after it.
    EXPECT_EQ(s.scene.GetChild(0), s.Node("Cam"));
    EXPECT_EQ(s.scene.GetChild(1), s.Node("Root"));
    EXPECT_EQ(s.scene.GetChild(2), s.Node("L"));
    EXPECT_TRUE(s.Node("Root")->HasChild(s.Node("Child")));
    EXPECT_TRUE(s.Node("Child")->HasChild(s.Node("Hung")));
    EXPECT_EQ(s.Node("Orphan")->GetNumParents(), 0u);
    ASSERT_EQ(s.handler.m_errors.size(), 1u);
    EXPECT_EQ(s.handler.m_errors[0],
              "Error: while loading scene C:\\scenes\\test.lws:\n\tunable to find parent for node Orphan\n");
}

// Goal ids name lights, cameras and bones by their first digit; every kind
// is found, and a goal naming nothing is reported.
TEST(LwsParserTest, GoalsOfEveryKindAreFound)
{
    LoadedScene s;
    ASSERT_TRUE(s.Parse("AddNullObject 10000000 N0\n"
                        "LoadObjectLayer 1 10000001 thing.lwo\n"
                        "AddLight 20000000\nLightName L0\nAddLight 20000001\nLightName L1\n"
                        "AddCamera 30000000\nCameraName C0\n"
                        "AddBone 40000000\nBoneName B0\nAddBone 40010000\nBoneName B1\n"
                        "AddNullObject 10000002 ToLight\nGoalObject 20000001\n"
                        "AddNullObject 10000003 ToCamera\nGoalObject 30000000\n"
                        "AddNullObject 10000004 ToBone\nGoalObject 40010000\n"
                        "AddNullObject 10000005 ToObject\nGoalObject 10000001\n"
                        "AddNullObject 10000006 ByNumber\nGoalObject 0\n"
                        "AddNullObject 10000007 ToNothing\nGoalObject 20000005\n"));
    auto goal = [&](const char* name) { return s.Item(name)->m_goal; };
    EXPECT_EQ(goal("ToLight"), s.Node("L1"));
    EXPECT_EQ(goal("ToCamera"), s.Node("C0"));
    EXPECT_EQ(goal("ToBone"), s.Node("B1"));
    EXPECT_EQ(goal("ToObject"), s.Node("thing.lwo.1"));
    // A bare 0 has no leading digit to tell the kind, and it still finds the null object with
    // number 0.
    EXPECT_EQ(goal("ByNumber"), s.Node("N0"));
    // The goal is kept twice, on the item and on its node, and linking has to set both.
    EXPECT_EQ(s.Node("ToLight")->m_goalNode, s.Node("L1"));
    EXPECT_EQ(goal("ToNothing"), nullptr);
    // The first count covers the whole scene and the second names the node. Together they show
    // that ToNothing is the only item reported.
    EXPECT_EQ(ErrorsWith(s.handler, "unable to find goal"), 1);
    EXPECT_EQ(ErrorsWith(s.handler, "unable to find goal for node ToNothing"), 1);
}

TEST(LwsParserTest, TargetsPolesPositionsAndBoneSources)
{
    LoadedScene s;
    ASSERT_TRUE(s.Parse("AddNullObject 10000000 Aim\n"
                        "AddBone 40000000\nBoneName B0\nAddBone 40010000\nBoneName B1\n"
                        "AddNullObject 10000001 Looker\nTargetItem 10000000\nPoleItem 40010000\n"
                        "PositionItem 10000099\n"
                        "LoadObjectLayer 1 10000002 thing.lwo\nUseBonesFrom 10000000\n"
                        "LoadObjectLayer 2 10000003 thing.lwo\nUseBonesFrom 10000055\n"));
    LwsItem* looker = s.Item("Looker");
    EXPECT_EQ(looker->m_target, s.Node("Aim"));
    EXPECT_EQ(looker->m_pole, s.Node("B1")); // a bone past the first, by its whole id
    EXPECT_EQ(s.Node("Looker")->GetPoleNode(), s.Node("B1"));
    // An id that names nothing leaves the link null and adds an error, but the parse still
    // succeeds and Looker keeps its other links.
    EXPECT_EQ(looker->m_position, nullptr);
    ASSERT_EQ(s.Node("Looker")->TargetNodeInput().GetNumLinks(), 1u);
    // UseBonesFrom accepts a null object as the root; it need not name a bone or an object.
    EXPECT_EQ(s.Item("thing.lwo.1")->m_skeletonRoot, s.Node("Aim"));
    EXPECT_EQ(s.Item("thing.lwo.2")->m_skeletonRoot, nullptr);
    EXPECT_EQ(ErrorsWith(s.handler, "unable to find position node for node Looker"), 1);
    EXPECT_EQ(ErrorsWith(s.handler, "unable to find UseBonesFrom node for node thing.lwo.2"), 1);
    EXPECT_EQ(ErrorsWith(s.handler, "unable to find target"), 0);
}

TEST(LwsParserTest, ObjectsAreSharedLoadedAndNamedByLayer)
{
    TempFolder folder;
    // The files have to exist because object names are looked up on disk. Their content does not
    // matter, as the handler supplies the layers.
    folder.Write("Objects/Robot.lwo", "stand-in");
    folder.Write("Other/Robot.lwo", "stand-in");
    LoadedScene s;
    // The list holds layer names in order: layer 1 is "Body", and layer 2 has an empty name.
    s.handler.m_fakeObjects["Robot.lwo"] = {"Body", ""};
    ASSERT_TRUE(s.Parse("LoadObjectLayer 1 10000000 Objects/Robot.lwo\n"
                        "LoadObjectLayer 2 10000001 Other/Robot.lwo\n"
                        "LoadObjectLayer 1 10000002 Objects/Missing.lwo\n",
                        folder.Engine("scene.lws")));
    // Objects/Robot.lwo and Other/Robot.lwo share one record although their folders differ, so the
    // second line loads nothing new. The missing file leaves no record.
    ASSERT_EQ(s.scene.m_objectRecords.size(), 1u);
    ASSERT_EQ(s.scene.m_sceneObjects.size(), 1u);
    EXPECT_EQ(s.handler.Count("LoadObject " + s.scene.m_objectRecords[0]->m_resolvedName), 1);
    EXPECT_EQ(s.scene.GetItem(0)->m_sceneObject, s.scene.GetItem(1)->m_sceneObject);
    // A named layer gives "Robot: Body", with the extension dropped. An empty layer name, or an
    // object that was not found, leaves the node with its file name and layer number.
    EXPECT_EQ(s.scene.GetSceneNode(0)->GetName(), "Robot: Body");
    EXPECT_EQ(s.scene.GetSceneNode(1)->GetName(), "Robot.lwo.2");
    EXPECT_EQ(s.scene.GetSceneNode(2)->GetName(), "Missing.lwo.1");
    EXPECT_EQ(s.scene.GetItem(2)->m_sceneObject, nullptr);
    ASSERT_EQ(s.handler.m_bindings.size(), 2u);
    EXPECT_EQ(s.handler.m_bindings[0].layer, 1);
    EXPECT_EQ(s.handler.m_bindings[1].layer, 2);
    ASSERT_EQ(s.handler.m_errors.size(), 1u);
    EXPECT_NE(s.handler.m_errors[0].find("unable to find object filename Objects/Missing.lwo - failed to locate"),
              std::string::npos);
    std::vector<std::string> files;
    s.scene.GetObjectFiles(files);
    ASSERT_EQ(files.size(), 1u);
}

TEST(LwsParserTest, TheObjectLoadGetsTheBonesOfEachLayer)
{
    // thing.lwo shows layer 1 twice and layer 2 once; other.lwo has no
    // bones. The bones of an entry are those below the layer's first node,
    // parents before children; a bone elsewhere belongs to no object.
    TempFolder folder;
    folder.Write("Objects/thing.lwo", "stand-in");
    folder.Write("Objects/other.lwo", "stand-in");
    LoadedScene s;
    s.handler.m_diskObjects = false;
    ASSERT_TRUE(s.Parse("LoadObjectLayer 1 10000000 Objects/thing.lwo\n"
                        "AddBone 40000000\nBoneName Hip\nParentItem 10000000\n"
                        "AddBone 40010000\nBoneName Knee\nParentItem 40000000\n"
                        "AddBone 40020000\nBoneName Spine\nParentItem 10000000\n"
                        "LoadObjectLayer 2 10000001 Objects/thing.lwo\n"
                        "AddBone 41000000\nBoneName Tail\nParentItem 10000001\n"
                        "LoadObjectLayer 1 10000002 Objects/thing.lwo\n"
                        "AddBone 42000000\nBoneName Spare\nParentItem 10000002\n"
                        "LoadObjectLayer 1 10000003 Objects/other.lwo\n"
                        "AddNullObject 10000004 Rig\n"
                        "AddBone 44000000\nBoneName Loose\nParentItem 10000004\n",
                        folder.Engine("scene.lws")));
    // Four LoadObjectLayer lines give two lists, one per file. Spare hangs from the second node
    // showing layer 1 and Loose from a plain null, so neither appears in them.
    ASSERT_EQ(s.handler.m_boneLists.size(), 2u);
    EXPECT_EQ(s.handler.m_boneLists[0], "Objects/thing.lwo | 1: Hip Knee Spine | 2: Tail");
    // An object without bones still gets its entry, with an empty list after the layer number.
    EXPECT_EQ(s.handler.m_boneLists[1], "Objects/other.lwo | 1:");
    // The object still loads from its resolved name.
    ASSERT_EQ(s.scene.m_sceneObjects.size(), 2u);
    // One load serves the three lines that name thing.lwo.
    EXPECT_EQ(s.handler.Count("LoadObject " + s.scene.m_objectRecords[0]->m_resolvedName), 1);
}

TEST(LwsParserTest, NoImportPropertiesStopsTheParse)
{
    LoadedScene s;
    // The properties are removed before Parse, which must then return false and log the reason
    // instead of reading the item.
    s.handler.SetImportProperties(nullptr);
    LogCapture log(true);
    EXPECT_FALSE(s.Parse("AddNullObject 10000000 N\n"));
    EXPECT_TRUE(log.Contains("No import properties."));
}

TEST(LwsParserTest, ReleaseLeavesNothingBehind)
{
    LogCapture log(true);
    {
        LoadedScene s;
        s.handler.m_fakeObjects["a.lwo"] = {"A"};
        TempFolder folder;
        folder.Write("a.lwo", "x");
        ASSERT_TRUE(s.Parse("LoadObjectLayer 1 10000000 a.lwo\n" + Motion("ObjectMotion", {1, 2, 3}),
                            folder.Engine("s.lws")));
        EXPECT_EQ(s.handler.m_loaded.size(), 1u);
        // Release needs the handler, since the loaded objects are given back through it, so it has
        // to run while the handler still exists.
        s.scene.Release(&s.handler);
        EXPECT_TRUE(s.handler.m_loaded.empty());
        EXPECT_EQ(s.scene.GetNodeCount(), 0u);
    }
    // The count is taken after the block closes, so records written by the scene's destructor are
    // included.
    EXPECT_EQ(log.Count(2), 0u);
    {
        // Deleted without a release: the nodes are freed and reported.
        auto* handler = new LwsTestHandler();
        {
            // The inner braces destroy the scene while the handler is still alive; the handler is
            // given up only afterwards.
            LwsScene scene;
            ASSERT_TRUE(ParseScene(scene, "AddNullObject 10000000 N\n", *handler));
        }
        handler->Release();
    }
    EXPECT_EQ(log.Count(2), 1u);
    // The record carries the text of the failed condition, so renaming that member in the scene
    // changes what is expected here.
    EXPECT_EQ(log.Records().back().condition, "m_sceneNodes.size() == 0");
}

TEST(LwsParserTest, NestedBlocksReachTheirReaderUpToTheDepthLimit)
{
    // An envelope inside wrapper blocks (a plug-in's sections) is read at
    // any depth up to the limit; deeper, it is skipped with a record and the
    // rest of the file is read.
    const int32_t limit = Tessarine::TessarineResource::LwsParser::kMaxBlockDepth;
    struct Nesting {
        const char* name;
        int32_t wrappers;
        bool sameLine; // the envelope opens on its wrapper's line
        // The envelope's own block counts as a level: limit - 1 wrappers plus the envelope reach
        // exactly the limit and are read, and one more wrapper is too deep.
        bool read;
    } cases[] = {
        {"alone", 0, false, true},
        {"in two wrappers", 2, false, true},
        {"opened on its inner wrapper's line", 2, true, true},
        {"at the limit", limit - 1, false, true},
        {"one past the limit", limit, false, false},
        {"sixty-four thousand deep", 64000, false, false},
    };
    for (const Nesting& c : cases) {
        std::string text = "AddNullObject 10000000 N\nObjectMotion\nNumChannels 9\nChannel 0\n";
        // With two wrappers and sameLine set, the text is "{ W", then "{ W { Envelope" on a single
        // line.
        for (int32_t i = 0; i < c.wrappers; ++i) text += i + 1 == c.wrappers && c.sameLine ? "{ W " : "{ W\n";
        text += "{ Envelope\n  1\n  Key 4 0 0 0 0 0 0 0 0\n}\n";
        // A line opens one block however many braces it holds, so the shared line needs one
        // closing brace less: two wrappers and the envelope are closed by two in total.
        for (int32_t i = 0; i < c.wrappers - (c.sameLine ? 1 : 0); ++i) text += "}\n";
        // This item is found only if the blocks before it ended at the right brace; a skip that
        // stopped too late would swallow it.
        text += "AddNullObject 10000001 After\n";
        LogCapture log(true);
        LoadedScene s;
        ASSERT_TRUE(s.Parse(text, "C:\\scenes\\deep.lws")) << c.name;
        Tessarine::Core::Keyframe* track = s.Node("N")->GetTransformEnvelope(0)->GetTrack();
        EXPECT_EQ(track != nullptr, c.read) << c.name;
        if (track && c.read) {
            EXPECT_FLOAT_EQ(ValueAt(s.Node("N")->GetTransformEnvelope(0), 0.0f), 4.0f) << c.name;
        }
        // The check works both ways: a skipped envelope must leave the record, and one that was
        // read must not.
        EXPECT_EQ(log.Contains("scene C:\\scenes\\deep.lws: blocks nested deeper than " + std::to_string(limit)),
                  !c.read)
            << c.name;
        EXPECT_NE(s.Node("After"), nullptr) << c.name;
    }
}
