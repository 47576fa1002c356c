// The compiled LightWave scene: what a round trip keeps and drops, and
// damaged files, which are refused so that the text scene is read instead.

#include "LwsTestHandler.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/FileStream.h"
#include "core/system/ZipUtils.h"
#include "scenegraph/cameras/LwCameraNode.h"
#include "scenegraph/rigs/Bone.h"
#include "support/Command.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace TessTest;
using Tessarine::Scenegraph::Bone;
using Tessarine::Scenegraph::LwCameraNode;

namespace {

// A scene parsed from text is written in compiled form to memory, read back into a second scene
// and compared with the first. Compile and LoadBytes are the two halves of that trip, and PutInt
// damages the bytes in between. This text feeds both the round trip and the damage test, so it
// touches parents, targets, goals, bones, envelopes and a follower. The damage test also relies on
// its order: the first item's id text fixes a byte offset, and the last item must have no
// children. The archive test instead goes through the scene's own Load, which picks the file
// itself.
const char* const kScene =
    "AddNullObject 10000000 Root\n"
    "ObjectMotion\nNumChannels 9\nChannel 0\n{ Envelope\n  2\n  Key 1 0 0 0.5 0.25 -0.5 0 0\n"
    "  Key 3 2 3 0 0 0 0 0\n  Behaviors 2 4\n}\n"
    "AddCamera 30000000\nCameraName Cam\nZoomFactor 2\nFrameSize 320 200\nParentItem 10000000\n"
    "AddLight 20000000\nLightName Lamp\nTargetItem 10000000\n"
    "LoadObjectLayer 1 10000001 body.lwo\nParentItem 10000000\nPivotPosition 1 2 3\n"
    "AddBone 40000000\nBoneName Upper\nParentItem 10000001\nBoneRestLength 2\nBoneWeightMapName skin\n"
    "BoneMinRange 0.5\nGoalObject 20000000\n"
    "AddBone 40010000\nBoneName Lower\nParentItem 40000000\nBoneActive 0\nPivotRotation 90 0 0\n"
    "AddNullObject 10000002 Tail\n"
    "Plugin ItemMotionHandler 1 LW_Follower\n268435456\nChannels 1 4\nTimeSlip 0.25\n"
    "Scale 3 Add 1\nScale 1 Add 0\nScale 1 Add 0\nScale 1 Add 0\nScale 1 Add 0\nScale 1 Add 0\nScale 1 Add 0\n"
    "Scale 1 Add 0\nScale 1 Add 0\nEndPlugin\n";

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. The size is passed
// explicitly since the compiled data contains zero bytes.
std::string Compile(LwsScene& scene)
{
    Core::MemStream stream;
    EXPECT_TRUE(scene.WriteCompiled(stream));
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// The stream is opened on the string's own buffer, so the bytes must live until the call returns;
// a temporary argument does. False means the reader refused the data.
bool LoadBytes(LoadedScene& s, const std::string& bytes)
{
    Core::MemStream stream;
    stream.Open(const_cast<char*>(bytes.data()), bytes.size(), false);
    LwsParser parser;
    return parser.LoadCompiled(&s.scene, &stream, "C:\\scenes\\test.lws", &s.handler);
}

// Overwrites four bytes in place, in the machine's byte order, so later offsets do not move. The
// caller must keep at + 4 within the string.
void PutInt(std::string& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); }

} // namespace

TEST(LwsCompiledTest, RoundTripKeepsNodesLinksKeysAndBones)
{
    TempFolder folder;
    folder.Write("body.lwo", "stand-in");
    LoadedScene text;
    text.handler.m_fakeObjects["body.lwo"] = {"Torso"};
    ASSERT_TRUE(text.Parse(kScene, folder.Engine("scene.lws")));
    // Kept for the last check, which compiles the scene read back and expects identical bytes.
    const std::string bytes = Compile(text.scene);

    LoadedScene back;
    back.handler.m_fakeObjects["body.lwo"] = {"Torso"};
    ASSERT_TRUE(LoadBytes(back, bytes));
    ASSERT_EQ(back.scene.GetNodeCount(), text.scene.GetNodeCount());
    // Nodes are paired by their place in the scene list. Pointers differ between the two scenes,
    // so children are compared through IndexOf.
    for (uint32_t i = 0; i < text.scene.GetNodeCount(); ++i) {
        Scenegraph::Node* a = text.scene.GetSceneNode(i);
        Scenegraph::Node* b = back.scene.GetSceneNode(i);
        SCOPED_TRACE(a->GetName());
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(text.scene.GetItem(i)->m_itemIdText, back.scene.GetItem(i)->m_itemIdText);
        EXPECT_EQ(text.scene.GetItem(i)->m_indexText, back.scene.GetItem(i)->m_indexText);
        ASSERT_EQ(a->GetNumChildren(), b->GetNumChildren());
        for (uint32_t c = 0; c < a->GetNumChildren(); ++c)
            EXPECT_EQ(text.scene.IndexOf(a->GetChild(c)), back.scene.IndexOf(b->GetChild(c)));
    }
    EXPECT_EQ(back.scene.GetNumChildren(), text.scene.GetNumChildren());

    Core::Keyframe* track = back.Node("Root")->GetTransformEnvelope(0)->GetTrack();
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetNumKeys(), 2u);
    EXPECT_EQ(track->GetPreBehaviour(), 2);
    EXPECT_EQ(track->GetPostBehaviour(), 4);
    // From "Key 1 0 0 0.5 0.25 -0.5": value 1 at time 0, then tension 0.5, continuity 0.25 and
    // bias -0.5. The second key, "Key 3 2 3", is at time 2 with interpolation 3.
    EXPECT_FLOAT_EQ(track->GetKey(0)->m_tension, 0.5f);
    EXPECT_FLOAT_EQ(track->GetKey(0)->m_bias, -0.5f);
    EXPECT_FLOAT_EQ(track->GetKey(1)->GetFTime(), 2.0f);
    EXPECT_EQ(track->GetKey(1)->m_interpolation, 3);
    // An envelope without a track comes back without one.
    EXPECT_EQ(back.Node("Root")->GetTransformEnvelope(1)->GetTrack(), nullptr);

    // The camera keeps its class but not its zoom or frame; the light comes
    // back as a plain node.
    auto* camera = dynamic_cast<LwCameraNode*>(back.Node("Cam"));
    ASSERT_NE(camera, nullptr);
    // The text set zoom 2 and frame width 320, so 3.2 and 640 show that neither was carried over.
    EXPECT_FLOAT_EQ(camera->m_zoom.GetDefaultValue(), 3.2f);
    EXPECT_FLOAT_EQ(camera->m_frameWidth, 640.0f);
    EXPECT_EQ(dynamic_cast<Scenegraph::LwLightNode*>(back.Node("Lamp")), nullptr);
    EXPECT_EQ(back.Item("Lamp")->m_target, back.Node("Root"));

    auto* upper = static_cast<Bone*>(back.Node("Upper"));
    EXPECT_FLOAT_EQ(upper->m_restLength, 2.0f);
    EXPECT_EQ(upper->m_weightMapName, "skin");
    // The text gives this bone only a minimum range, and that alone marks it as limited.
    EXPECT_EQ(upper->m_limitedRange, 1);
    EXPECT_EQ(back.Item("Upper")->m_goal, back.Node("Lamp"));
    // The goal kind is still a light although Lamp itself came back as a plain node, so it cannot
    // be worked out from the node's class after loading.
    EXPECT_EQ(back.Item("Upper")->m_goalKind, kLwsGoalLight);
    EXPECT_EQ(static_cast<Bone*>(back.Node("Lower"))->m_boneActive, 0);
    // The text gives 90 degrees and the node holds radians.
    EXPECT_NEAR(back.Node("Lower")->m_pivotRotation[0], 1.5707963f, 1e-6);

    // The item name joins the file's base name with the layer name supplied by the handler's fake
    // object.
    LwsItem* body = back.Item("body: Torso");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->m_layerNumber, 1);
    EXPECT_FLOAT_EQ(body->m_node->m_pivotPosition[2], 3.0f);
    ASSERT_NE(body->m_sceneObject, nullptr);
    EXPECT_EQ(back.scene.m_sceneObjects.size(), 1u);
    ASSERT_EQ(back.handler.m_bindings.size(), 1u);

    LwsItem* tail = back.Item("Tail");
    // The plugin text names its leader in decimal: 268435456 is hexadecimal 10000000, the id of
    // Root.
    EXPECT_EQ(tail->m_followNode, back.Node("Root"));
    EXPECT_EQ(tail->m_follow.m_channels[0], 4);
    EXPECT_FLOAT_EQ(tail->m_follow.m_scales[0], 3.0f);
    EXPECT_FLOAT_EQ(tail->m_follow.m_timeSlip, 0.25f);
    EXPECT_EQ(back.Node("Tail")->m_positionSource, back.Node("Root"));

    // Written again, the file is the same.
    EXPECT_EQ(Compile(back.scene), bytes);
}

// Our writer stores morph and spline deformer nodes, whose type ids the
// reader makes no class for: they come back as plain nodes and everything
// after them is read in place.
TEST(LwsCompiledTest, UnknownNodeTypesKeepTheirPlace)
{
    LoadedScene text;
    ASSERT_TRUE(text.Parse("LoadObjectLayer 1 10000000 face.lwo\n"
                           "Plugin DisplacementHandler 1 LW_MorphMixer\n"
                           "Server \"DP_SplineDeform\"\n{ Data\n  1\n  0\n  0\n}\n"
                           "AddNullObject 10000001 After\nParentItem 10000000\n"));
    // The object, its morph controller, its spline deformer and After.
    ASSERT_EQ(text.scene.GetNodeCount(), 4u);
    LoadedScene back;
    LogCapture log(true);
    ASSERT_TRUE(LoadBytes(back, Compile(text.scene)));
    ASSERT_EQ(back.scene.GetNodeCount(), 4u);
    EXPECT_EQ(back.scene.GetSceneNode(1)->GetName(), "face.lwo.1: Morph Controller");
    EXPECT_EQ(back.scene.GetSceneNode(1)->GetTypeId(), Scenegraph::Node::kTypeId);
    EXPECT_EQ(back.scene.GetSceneNode(2)->GetName(), "face.lwo.1: Spline Deformer");
    Scenegraph::Node* after = back.Node("After");
    ASSERT_NE(after, nullptr);
    // Links are stored as list indices, so this holds only if the two plain nodes still take up
    // places 1 and 2.
    EXPECT_TRUE(back.scene.GetSceneNode(0)->HasChild(after));
    EXPECT_TRUE(log.Contains("read as a plain node"));
}

TEST(LwsCompiledTest, DamagedFilesAreRefused)
{
    LoadedScene text;
    ASSERT_TRUE(text.Parse(kScene));
    const std::string bytes = Compile(text.scene);
    LogCapture log(true);
    // Every cut short of the whole file.
    for (size_t length = 0; length < bytes.size(); length += 7) {
        // A fresh scene for each cut keeps one refused load from affecting the next. Length 0
        // covers the empty file, and steps of 7 leave remainders 0, 3, 2, 1 by four, so the cuts
        // vary within four-byte values.
        LoadedScene back;
        EXPECT_FALSE(LoadBytes(back, bytes.substr(0, length))) << length;
    }
    {
        // The first record's goal index (after the count, type, two texts
        // and the full id and item index).
        std::string bad = bytes;
        // Comes to 26: count 4, type 4, the id text 8 plus its terminator, an empty second text of
        // one byte, and two integers of 4. A different first item in kScene would move it.
        const size_t goal = 4 + 4 + std::strlen("10000000") + 1 + 1 + 8;
        PutInt(bad, goal, -2);
        LoadedScene back;
        EXPECT_FALSE(LoadBytes(back, bad));
        // An index past the list costs only the link, and the rest of the scene still loads.
        PutInt(bad, goal, 99);
        LoadedScene kept;
        EXPECT_TRUE(LoadBytes(kept, bad));
        EXPECT_EQ(kept.scene.GetItem(0)->m_goal, nullptr);
        EXPECT_TRUE(log.Contains("link skipped"));
    }
    {
        // A child index past the list is skipped; one below -1 refused.
        std::string bad = bytes;
        const size_t lastChildCount = bad.size() - 4; // the last node has no children
        // Guards the offset: if the format or the last item changed, the edit below would hit
        // something else.
        ASSERT_EQ(bad.substr(lastChildCount), std::string(4, '\0'));
        // Four bytes become eight: a child count of 1, then child index 64. The explicit lengths
        // are needed because a string built from the bare literal would stop at its first zero
        // byte.
        bad.replace(lastChildCount, 4, std::string("\x01\0\0\0", 4) + std::string("\x40\0\0\0", 4));
        LoadedScene kept;
        EXPECT_TRUE(LoadBytes(kept, bad));
        EXPECT_EQ(kept.scene.GetSceneNode(kept.scene.GetNodeCount() - 1)->GetNumChildren(), 0u);
        // Four bytes further on is the child index itself; the count of 1 stays.
        PutInt(bad, lastChildCount + 4, -5);
        LoadedScene refused;
        EXPECT_FALSE(LoadBytes(refused, bad));
    }
    {
        std::string bad = bytes;
        // The node count is the first value in the file. A negative one is refused, and so is one
        // far larger than the remaining bytes could hold.
        PutInt(bad, 0, -1);
        LoadedScene back;
        EXPECT_FALSE(LoadBytes(back, bad));
        PutInt(bad, 0, 0x7FFFFFFF);
        EXPECT_FALSE(LoadBytes(back, bad));
    }
}

// Inside a project archive the compiled scene beside the text scene is read
// instead; a damaged one is given up for the text.
TEST(LwsCompiledPeerTest, ArchivesReadTheCompiledSceneAndFallBack)
{
    TempFolder folder;
    LoadedScene text;
    ASSERT_TRUE(text.Parse("AddNullObject 10000000 FromText\n"));
    const std::string compiledBytes = Compile(text.scene);
    LoadedScene renamed;
    ASSERT_TRUE(renamed.Parse("AddNullObject 10000000 FromCompiled\n"));
    folder.Write("good/scene.lws", "AddNullObject 10000000 FromText\n");
    // The compiled file carries a different node name from the text beside it, so the name found
    // after loading tells which of the two was read.
    folder.Write("good/scene.lwc", Compile(renamed.scene));
    folder.Write("bad/scene.lws", "AddNullObject 10000000 FromText\n");
    // Three bytes short cuts into the final child count, so the damage shows only at the very end
    // of reading.
    folder.Write("bad/scene.lwc", compiledBytes.substr(0, compiledBytes.size() - 3));
    ASSERT_EQ(RunCommand("cd '" + folder.Disk() + "' && zip -q -r show.zip good bad"), 0);

    Core::ZipUtils::ZipFile* archive = nullptr;
    ASSERT_TRUE(Core::ZipUtils::Open(folder.Disk("show.zip"), &archive));
    // Load finds the archive through this global, so it has to be set before either scene is
    // loaded.
    Core::g_currentZipFile = archive;
    {
        LoadedScene good;
        EXPECT_TRUE(good.scene.Load("good\\scene.lws", &good.handler));
        EXPECT_NE(good.Node("FromCompiled"), nullptr);
        EXPECT_EQ(good.scene.GetFilename(), "good\\scene.lwc");
        LogCapture log(true);
        LoadedScene bad;
        EXPECT_TRUE(bad.scene.Load("bad\\scene.lws", &bad.handler));
        EXPECT_NE(bad.Node("FromText"), nullptr);
        // Exactly one node: nothing from the abandoned compiled read is left beside the one from
        // the text.
        EXPECT_EQ(bad.scene.GetNodeCount(), 1u);
        EXPECT_EQ(bad.scene.GetFilename(), "bad\\scene.lws");
        EXPECT_TRUE(log.Contains("is damaged"));
    }
    // The inner block has already destroyed both scenes. The global is cleared before the delete
    // so that it never points to a freed archive, also for tests that run later in the same
    // process.
    Core::g_currentZipFile = nullptr;
    delete archive;
}
