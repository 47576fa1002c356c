// Plug-in sections of LightWave scenes: followers, springs, point caches,
// morph mixers, fertilizer, spline deformers, servers and the connections
// that bind them.

#include "LwsTestHandler.h"
#include "core/math/Keyframe.h"
#include "core/math/KeyframeKey.h"
#include "core/system/Ref.h"
#include "resource/MorphNode.h"
#include "resource/SplineDeformerNode.h"
#include "support/LogCapture.h"
#include "support/MddBytes.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace TessTest;

namespace {

// Feeds short pieces of scene text to the parser and checks what comes out in three places: the
// scene's items, the nodes made for them, and the calls the test handler recorded. Apart from the
// morph and spline node test, which drives a handler directly, the tests parse through a
// LoadedScene, which owns scene and handler and releases them when it leaves scope. The text
// writes ids in hexadecimal on item lines but in decimal inside plug-in sections, so 268435456
// there is the item 10000000. Several tests end the text with a null object named After, whose
// presence shows that the section was left at the right line.
std::string Follower(const std::string& after)
{
    // The plug-in section belongs to the item above it, Follower, and its first line names the
    // leader by decimal id: 268435456 is 0x10000000. The caller's text lands directly behind
    // EndPlugin, so it can test what the parser does next.
    std::string text = "AddNullObject 10000000 Leader\n"
                       "AddNullObject 10000001 Follower\n"
                       "Plugin ItemMotionHandler 1 LW_Follower\n"
                       "268435456\n"
                       "Channels 5 7 8 9 10 11 12 13 14 15\n"
                       "\"TimeSlip 0.5 Randomize 3 PathSlip 4\n"
                       "Scale 2 Add 1\n";
    // With the "Scale 2 Add 1" line this makes nine scale lines, one for each of the nine followed
    // channels.
    for (int i = 0; i < 8; ++i) text += "Scale 1 Add 0\n";
    return text + "EndPlugin\n" + after;
}

// The loader handler's own scene nodes: a morph mixer's targets become the
// morph node's weight envelopes (one per name), and a spline deformer takes
// the scene's control entries and length mode.
TEST(LwsPluginTest, TheHandlersMorphAndSplineNodesTakeWhatTheSceneSays)
{
    Tessarine::Core::Ref<RecordingHandler> handler(new RecordingHandler());
    std::unique_ptr<Scenegraph::Node> morph(handler->CreateSceneNode(kLwsMorphNodeTypeId));
    ASSERT_NE(morph, nullptr);
    EXPECT_TRUE(morph->IsKindOf(MorphNode::kTypeId));
    Scenegraph::Envelope* smile = handler->AddSceneMorphTarget(morph.get(), "Smile");
    ASSERT_NE(smile, nullptr);
    // A repeated name must return the envelope already there, so two mixer entries for one target
    // share a weight, while a new name gets its own envelope.
    EXPECT_EQ(handler->AddSceneMorphTarget(morph.get(), "Smile"), smile);
    EXPECT_NE(handler->AddSceneMorphTarget(morph.get(), "Frown"), smile);
    EXPECT_EQ(static_cast<MorphNode*>(morph.get())->FindMorphEnvelope("Smile"), smile);
    Scenegraph::Node plain;
    // A node that is not a morph node yields null instead of being treated as one.
    EXPECT_EQ(handler->AddSceneMorphTarget(&plain, "Smile"), nullptr);

    std::unique_ptr<Scenegraph::Node> spline(handler->CreateSceneNode(kLwsSplineDeformerTypeId));
    ASSERT_NE(spline, nullptr);
    // This has to be a fatal check, because the static_cast to SplineDeformerNode further down
    // relies on it.
    ASSERT_TRUE(spline->IsKindOf(SplineDeformerNode::kTypeId));
    Scenegraph::Node first, second;
    LwsSplineEntry entries[2];
    entries[0].m_splineItemId = 0x10000001;
    entries[0].m_splineNode = &first;
    entries[0].m_values[2] = 0.5f;
    entries[1].m_splineItemId = 0x10000002;
    entries[1].m_splineNode = &second;
    entries[1].m_values[2] = 1.5f;
    // Element 1 of the entry's flat matrix is checked below as m[0][1], which pins the copy to row
    // order; a transposed copy would put the 2 in m[1][0].
    entries[1].m_matrix[1] = 2.0f;
    handler->SetSceneSplineControls(spline.get(), entries, 2, SplineDeformerNode::kFixedLength);
    const auto& deformer = *static_cast<SplineDeformerNode*>(spline.get());
    ASSERT_EQ(deformer.GetNumControlPoints(), 2);
    EXPECT_EQ(deformer.GetControlPoint(0).m_node, &first);
    EXPECT_EQ(deformer.GetControlPoint(1).m_nodeNumber, 0x10000002);
    EXPECT_FLOAT_EQ(deformer.GetControlPoint(1).m_values[2], 1.5f);
    EXPECT_FLOAT_EQ(deformer.GetControlPoint(1).m_matrix.m[0][1], 2.0f);
    EXPECT_EQ(deformer.m_lengthMode, SplineDeformerNode::kFixedLength);
}

} // namespace

// The same follower is parsed twice, once left on and once switched off, in separate scopes so
// that the first scene and its handler are released before the second is made.
TEST(LwsPluginTest, FollowerChannelsScalesAndSwitch)
{
    {
        LoadedScene s;
        ASSERT_TRUE(s.Parse(Follower("AddNullObject 10000002 After\n")));
        LwsItem* follower = s.Item("Follower");
        ASSERT_NE(follower, nullptr);
        // Ten numbers follow Channels, and the expected array lines up with the nine after the
        // leading 5: 7 and 9 come through in slots 0 and 2, while 8 and 10 to 15 read as -1,
        // meaning no source.
        const int32_t expected[9] = {7, -1, 9, -1, -1, -1, -1, -1, -1};
        for (int c = 0; c < 9; ++c) EXPECT_EQ(follower->m_follow.m_channels[c], expected[c]) << c;
        EXPECT_FLOAT_EQ(follower->m_follow.m_timeSlip, 0.5f);
        EXPECT_FLOAT_EQ(follower->m_follow.m_scales[0], 2.0f);
        EXPECT_FLOAT_EQ(follower->m_follow.m_offsets[0], 1.0f);
        EXPECT_EQ(follower->m_followNode, s.Node("Leader"));
        Scenegraph::Node* node = s.Node("Follower");
        // The item's follow record must also reach the scene node: the leader becomes its position
        // source, and the channel sources and the time slip of 0.5 are copied to its channel
        // follow.
        EXPECT_EQ(node->m_positionSource, s.Node("Leader"));
        EXPECT_EQ(node->FindChannelFollow()->source[2], 9);
        EXPECT_FLOAT_EQ(node->FindChannelFollow()->delay, 0.5f);
        // The line after the plug-in is read again as a keyword.
        EXPECT_NE(s.Node("After"), nullptr);
    }
    {
        LoadedScene s;
        // PluginEnabled comes after EndPlugin, so it has to act on a plug-in that was already
        // read: a 0 clears the follow id and leaves the node without a position source.
        ASSERT_TRUE(s.Parse(Follower("PluginEnabled 0\n")));
        EXPECT_EQ(s.Item("Follower")->m_followId, 0u);
        EXPECT_EQ(s.Node("Follower")->m_positionSource, nullptr);
    }
}

// Anchor and Spring have ids that differ only in the last hexadecimal digit, so a link made from
// part of the id could pick the wrong node.
TEST(LwsPluginTest, SpringIdsLinkByFullId)
{
    LoadedScene s;
    std::string text = "AddNullObject 10000000 Anchor\nAddNullObject 10000001 Spring\n"
                       "Plugin ItemMotionHandler 1 w_spring\n";
    // Nine setting lines stand ahead of the three id lines. The reader has to pass exactly these
    // nine, or the ids shift into the wrong slots.
    for (int i = 0; i < 9; ++i) text += "setting " + std::to_string(i) + "\n";
    // The middle id line is empty on purpose. It must count as a line and give id 0 with no node,
    // so that 268435457 still lands in slot 2.
    text += "268435456\n\n268435457\nEndPlugin\n";
    ASSERT_TRUE(s.Parse(text));
    LwsItem* spring = s.Item("Spring");
    EXPECT_EQ(spring->m_springIds[0], 0x10000000u);
    EXPECT_EQ(spring->m_springIds[1], 0u);
    EXPECT_EQ(spring->m_springs[0], s.Node("Anchor"));
    EXPECT_EQ(spring->m_springs[2], s.Node("Spring")); // a spring may name its own item
    // The node carries the same numbers and nodes.
    const Scenegraph::WSpringData* data = s.Node("Spring")->GetWSpringData();
    EXPECT_EQ(data->m_nodeId0, 0x10000000u);
    EXPECT_EQ(data->m_nodeId1, 0u);
    EXPECT_EQ(data->m_nodeId2, 0x10000001u);
    EXPECT_EQ(data->m_nodes[0], s.Node("Anchor"));
    EXPECT_EQ(data->m_nodes[1], nullptr);
    EXPECT_EQ(data->m_nodes[2], s.Node("Spring"));
}

TEST(LwsPluginTest, PointCacheSectionFilesAndPlayback)
{
    TempFolder folder;
    // The cache holds two frames of one point, at times 0 and 1, moving from (0, 0, 0) to (1, 1,
    // 1).
    folder.Write("caches/wave.mdd", MddBytes(2, 1, {0.0f, 1.0f}, {0, 0, 0, 1, 1, 1}));
    std::string doubled = folder.Engine("caches/wave.mdd");
    std::string twice;
    // Doubles the backslashes, so that a\b is written as a\\b in the scene text. The loop further
    // down does the same with the forward slashes of the disk path, giving two spellings of one
    // file.
    for (char c : doubled) twice += c == '\\' ? std::string("\\\\") : std::string(1, c);
    std::string slashes = folder.Disk("caches/wave.mdd");
    std::string slashed;
    for (char c : slashes) slashed += c == '/' ? std::string("//") : std::string(1, c);

    LoadedScene s;
    // The section names the file under both Filename and FileName. Of the two VariantParameter
    // blocks, the first holds a plain 2.5 and ends up as the playback offset, and the second holds
    // an envelope and ends up as the playback speed.
    ASSERT_TRUE(s.Parse("LoadObjectLayer 1 10000000 thing.lwo\n"
                        "Plugin DisplacementHandler 1 MD_Plug\n"
                        "{ Filename\n  \"" + twice + "\"\n}\n"
                        "{ VariantParameter\n  { ParameterValue\n    2.5\n  }\n}\n"
                        "{ VariantParameter\n  { Envelope\n    1\n    Key 2 0 0 0 0 0 0 0 0\n    Behaviors 1 1\n  }\n}\n"
                        "{ FileName\n  \"" + slashed + "\"\n}\n"
                        "Flags\n0\n"
                        "EndPlugin\n"
                        "AddNullObject 10000001 After\n",
                        folder.Engine("scene.lws")));
    Scenegraph::Node* node = s.Node("thing.lwo.1: MDD Displacement");
    ASSERT_NE(node, nullptr);
    auto* cache = static_cast<MDDNode*>(node);
    // The parent is kept as the text written in the scene, so it is compared with the hexadecimal
    // digits and not with a number.
    EXPECT_EQ(s.Item("thing.lwo.1: MDD Displacement")->m_parentIdText, "10000000");
    EXPECT_TRUE(s.Node("thing.lwo.1")->HasChild(node));
    EXPECT_FLOAT_EQ(cache->m_playbackOffset.GetDefaultValue(), 2.5f);
    ASSERT_NE(cache->m_playbackSpeed.GetTrack(), nullptr);
    EXPECT_FLOAT_EQ(ValueAt(&cache->m_playbackSpeed, 0.0f), 2.0f);
    EXPECT_EQ(cache->m_pluginFlags, 0);
    // Both spellings name one cache: it is loaded, bound twice and kept once.
    ASSERT_EQ(s.handler.m_mddBindings.size(), 2u);
    EXPECT_EQ(s.handler.m_mddBindings[0].second, s.handler.m_mddBindings[1].second);
    ASSERT_EQ(s.scene.m_mddFiles.size(), 1u);
    EXPECT_EQ(s.scene.m_mddFiles[0]->m_numFrames, 2);
    // The handler's count rises with each successful LoadMDD and falls with each ReleaseMDD of a
    // file, so 1 means that a single handle is still out although the file was named twice.
    EXPECT_EQ(s.handler.m_mddLoads, 1);
    EXPECT_NE(s.Node("After"), nullptr);
    // Released by hand so that the count can be read while the handler is alive. LoadedScene's
    // destructor calls Release on the same scene again, so a second call has to be harmless.
    s.scene.Release(&s.handler);
    EXPECT_EQ(s.handler.m_mddLoads, 0);
}

TEST(LwsPluginTest, MorphMixerAndFertilizerEnvelopes)
{
    LoadedScene s;
    // Neither plug-in section is closed by EndPlugin: the next Plugin line, or the end of the
    // text, has to finish the one before it.
    ASSERT_TRUE(s.Parse("LoadObjectLayer 1 10000000 face.lwo\n"
                        "Plugin DisplacementHandler 1 SG_Fertilizer\n"
                        "{ Envelope\n  1\n  Key 0.25 0 0 0 0 0 0 0 0\n}\n"
                        "Plugin DisplacementHandler 1 LW_MorphMixer\n"
                        "{ KeyedMorph\n  \"Smile\"\n  Envelope\n  1\n  Key 0.75 0 0 0 0 0 0 0 0\n}\n"));
    EXPECT_FLOAT_EQ(ValueAt(s.Node("face.lwo.1")->FindEnvelope("Fertilizer Time"), 0.0f), 0.25f);
    Scenegraph::Node* morph = s.Node("face.lwo.1: Morph Controller");
    ASSERT_NE(morph, nullptr);
    Core::Envelope* weight = morph->FindEnvelope("Smile");
    ASSERT_NE(weight, nullptr);
    EXPECT_FLOAT_EQ(ValueAt(weight, 0.0f), 0.75f);
}

TEST(LwsPluginTest, MissingDeformerClassesAreSkipped)
{
    LoadedScene s;
    // Must be set before parsing: from then on CreateSceneNode returns null for the morph and
    // spline deformer types, as a renderer without those classes would.
    s.handler.m_makeDeformers = false;
    LogCapture log(true);
    ASSERT_TRUE(s.Parse("LoadObjectLayer 1 10000000 face.lwo\n"
                        "Plugin DisplacementHandler 1 LW_MorphMixer\n"
                        "{ KeyedMorph\n  \"Smile\"\n  Envelope\n  1\n  Key 0.75 0 0 0 0 0 0 0 0\n}\n"
                        "Server \"DP_SplineDeform\"\n"
                        "AddNullObject 10000001 After\n"));
    // Only the object layer and After remain. The skipped sections add no node, and their leftover
    // lines are not taken for items.
    EXPECT_EQ(s.scene.GetNodeCount(), 2u);
    EXPECT_NE(s.Node("After"), nullptr);
    EXPECT_TRUE(log.Contains("no morph node class"));
    EXPECT_TRUE(log.Contains("no spline deformer node class"));
}

TEST(LwsPluginTest, SplineDeformerEntriesServersAndConnections)
{
    // In the Data block the second number is the entry count, 2. An entry is an id, a row of three
    // values, three matrix rows and two closing rows; the 1 after the last entry is the length
    // mode.
    std::string text = "AddNullObject 10000001 S1\nAddNullObject 10000002 S2\n"
                       "LoadObjectLayer 1 10000000 tube.lwo\n"
                       "Server \"DP_SplineDeform\"\n"
                       "{ Data\n"
                       "  1\n  2\n"
                       // An entry's last row of two words still adds it once.
                       "  268435457\n  0 0 0.5\n  1 0 0\n  0 1 0\n  0 0 1\n  0\n  0 0\n"
                       "  268435458\n  0 0 1.5\n  1 0 0\n  0 1 0\n  0 0 1\n  0\n  0\n"
                       "  1\n"
                       "  Name \"Bend\"\n"
                       "}\n"
                       "Server \"Scalar\"\n{ Tag\n  RealName \"Scalar\"\n  Name \"Offset Source\"\n}\n"
                       "{ ParameterValue\n  0.5\n  { Envelope\n  1\n  Key 3 0 0 0 0 0 0 0 0\n}\n"
                       "Server \"Vector\"\n{ Tag\n  RealName \"Vector\"\n  Name \"Delta Source\"\n}\n"
                       "{ ParameterValue\n  1 2 3\n}\n"
                       "{ Connections\n"
                       "  NodeName \"Bend\"\n  InputName \"Shift Offset\"\n  InputNodeName \"Offset Source\"\n"
                       "  NodeName \"Bend\"\n  InputName \"Delta\"\n  InputNodeName \"Delta Source\"\n"
                       "}\n";
    LoadedScene s;
    ASSERT_TRUE(s.Parse(text));
    // The node name keeps the quotation marks from the Name line, so the lookup has to include
    // them, although the connections still find the node.
    Scenegraph::Node* deformer = s.Node("\"Bend\"");
    ASSERT_NE(deformer, nullptr);
    LwsItem* item = s.scene.FindItem(deformer);
    EXPECT_EQ(item->m_parentIdText, "10000000");
    ASSERT_EQ(item->m_splineEntries.size(), 2u);
    EXPECT_EQ(item->m_splineEntries[0].m_splineNode, s.Node("S1"));
    EXPECT_EQ(item->m_splineEntries[1].m_splineNode, s.Node("S2"));
    EXPECT_FLOAT_EQ(item->m_splineEntries[1].m_values[2], 1.5f);
    EXPECT_EQ(item->m_lengthMode, 1);
    ASSERT_EQ(s.handler.m_splines.size(), 1u);
    EXPECT_EQ(s.handler.m_splines[0].entries.size(), 2u);
    EXPECT_EQ(s.handler.m_splines[0].lengthMode, 1);

    // The deformer keeps the servers' animation after the reader is gone.
    EXPECT_FLOAT_EQ(ValueAt(deformer->FindEnvelope("Shift Offset"), 0.0f), 3.0f);
    // The server gave both a plain value and an envelope. The 0.5 stays as the default, while the
    // key wins at time 0 with 3. The vector 1 2 3 is spread over the Delta envelopes, and Shift
    // Scale, which nothing connects to, keeps its initial 1.
    EXPECT_FLOAT_EQ(deformer->FindEnvelope("Shift Offset")->GetDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(ValueAt(deformer->FindEnvelope("Delta Y"), 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(ValueAt(deformer->FindEnvelope("Delta Z"), 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(ValueAt(deformer->FindEnvelope("Shift Scale"), 0.0f), 1.0f);
}

TEST(LwsPluginTest, BadLengthModeAndMissingSplineNodes)
{
    LoadedScene s;
    LogCapture log(true);
    // The entry's id 268435465 is 0x10000009, which no item has, and the closing 7 is no valid
    // length mode. Both are reported, yet the parse succeeds.
    ASSERT_TRUE(s.Parse("LoadObjectLayer 1 10000000 tube.lwo\n"
                        "Server \"DP_SplineDeform\"\n"
                        "{ Data\n  1\n  1\n  268435465\n  0 0 0\n  1 0 0\n  0 1 0\n  0 0 1\n  0\n  0\n  7\n}\n"));
    // Without a Name line in the Data block, the deformer is named after its object layer.
    LwsItem* deformer = s.Item("tube.lwo.1: Spline Deformer");
    ASSERT_NE(deformer, nullptr);
    // A bad mode falls back to 0, and the entry with the unknown id is kept with a null node
    // instead of being dropped.
    EXPECT_EQ(deformer->m_lengthMode, 0);
    EXPECT_TRUE(log.Contains("Bad deformation length mode"));
    ASSERT_EQ(deformer->m_splineEntries.size(), 1u);
    EXPECT_EQ(deformer->m_splineEntries[0].m_splineNode, nullptr);
    bool reported = false;
    // Searches for part of the message, so text around it does not matter.
    for (const std::string& e : s.handler.m_errors)
        reported |= e.find("unable to find spline node for deformer tube.lwo.1: Spline Deformer") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(LwsPluginTest, ParameterValueOutsideServersFillsTheMotion)
{
    LoadedScene s;
    // With no server open, the parameter's envelope goes to the current motion channel, 2. The
    // connections name nodes that do not exist and must be passed over without failing the parse.
    ASSERT_TRUE(s.Parse("AddNullObject 10000000 N\nObjectMotion\nNumChannels 9\nChannel 2\n"
                        "{ ParameterValue\n  { Envelope\n  1\n  Key 4 0 0 0 0 0 0 0 0\n}\n"
                        "{ Connections\n  NodeName x\n  InputName \"Shift Offset\"\n  InputNodeName y\n}\n"));
    EXPECT_FLOAT_EQ(ValueAt(s.Node("N")->GetTransformEnvelope(2), 0.0f), 4.0f);
}
