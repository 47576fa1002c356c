// Rig and time node types played by the program: a "Shape 3D" box held by
// a chain of "Bone" nodes lands where the bones' offsets add up to (and
// where an "IK Chain" bends them to), one held by a "Transform From Vertex"
// on a point of an OBJ file, and a box under a "Time Stretch" of speed 2
// runs through its keyframes twice as fast as the same box on its own.
// Scene node types: a box drawn by an "Overlay Layer" over the scene, a
// box under a "Render To Surfaces" drawn at its own place in pass-through,
// and a "Spline" and a "2D Region", which draw nothing into the frame; a box
// below a "Spline Follower" stands where the follower sits on its spline.
#include "PlayerTestSupport.h"

#include "support/NoDisplay.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace TessTest;

namespace {

constexpr const char* kRootClassId = "D8716FA9-188C-4B31-BF77-BD48D6BF39B0";
constexpr const char* kBoxClassId = "5C4F85F2-C5EE-491A-94C6-2403EC4F6297";
constexpr const char* kBoneClassId = "4AA32E3F-8379-4DD2-BF36-18861BD96A5B";
constexpr const char* kTimeStretchClassId = "E4983EA7-1E82-4924-AED8-117EEEBA3E7C";
constexpr const char* kIKChainClassId = "96B9C7EC-42D4-42AA-BE33-57167986E796";
constexpr const char* kNullClassId = "7EA4164D-A7A7-4724-9179-75CDB318A845";
constexpr const char* kTransformFromVertexClassId = "BD335844-FB49-49cb-902D-69D8F51CA790";
constexpr const char* kSplineClassId = "72481F58-C739-469A-A63B-0F738A03C186";
constexpr const char* kSplineFollowerClassId = "682BB39F-4400-471D-BE5B-99CEE5FE19E6";
constexpr const char* kMotionDirectionFollowerClassId = "2BEBD1A9-8B65-458F-BB67-571FCF95F7B4";
constexpr const char* kMotionPredictorClassId = "6B5E31FC-2A9F-4E45-AD87-D0119CEFBAAE";
constexpr const char* kOverlayLayerClassId = "573AE02D-2200-4d8c-B4EF-8D5B0B243574";
constexpr const char* kRenderLayerClassId = "D957EBF1-16FB-4232-A96F-508AA2DC3920";
constexpr const char* kRenderToSurfacesClassId = "844EB78D-BD0E-4F76-B5C9-15A1F6770D89";
constexpr const char* kRegion2DClassId = "1E08000A-DA66-497D-99AE-C8BD48BC6FF7";

std::string Guid(int n)
{
    char text[40];
    std::snprintf(text, sizeof text, "7a000000-0000-4000-8000-%012d", n);
    return text;
}

// One node: its child links to the given guids, the nodes feeding its
// named inputs and its property groups.
std::string Effect(const char* classId, const char* name, int guid, const std::vector<int>& children,
                   const std::string& groups, const std::vector<std::pair<int, const char*>>& inputs = {})
{
    std::string links, feeds;
    for (int child : children) links += "<ChildLink guid=\"" + Guid(child) + "\" subNodeId=\"\"/>";
    for (const auto& [from, input] : inputs)
        feeds += "<InputLink guid=\"" + Guid(from) + "\" inputName=\"" + input + "\"/>";
    return std::string("<Effect classId=\"") + classId + "\" name=\"" + name + "\" guid=\"" + Guid(guid) +
           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n" +
           (links.empty() ? "" : "<CLS>" + links + "</CLS>\n") +
           (feeds.empty() ? "" : "<InputLinks>" + feeds + "</InputLinks>\n") + "<PropertyManager>" + groups +
           "</PropertyManager>\n</Effect>\n";
}

std::string Position(const std::string& x, const std::string& y)
{
    return "<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"" + x +
           "\"/><PRP name=\"Position Y\" propertyType=\"1\" numChannels=\"1\" value=\"" + y + "\"/></GRP>";
}

std::string PositionX(const std::string& value, const std::string& keys = "")
{
    return "<GRP name=\"Transform\"><PRP name=\"Position X\" propertyType=\"1\" numChannels=\"1\" value=\"" + value +
           "\">" + (keys.empty() ? "" : "<Keyframe pre=\"1\" post=\"1\">" + keys + "</Keyframe>") + "</PRP></GRP>";
}

// The layer: a root whose children are the given nodes (node 2 alone by
// default), followed by the nodes; the resources come first.
std::string Document(const std::string& nodes, const std::vector<int>& top = {2}, const std::string& resources = "")
{
    const std::string root = Effect(kRootClassId, "Root Node", 1, top,
                                    "<GRP name=\"Attributes\"><PRP name=\"Background Colour\" propertyType=\"1\" "
                                    "numChannels=\"4\" value=\"0.2,0.4,0.8,1\"/></GRP>");
    return "<Tessarine version=\"1\" isCompiledProject=\"1\" >\n<Settings>\n<EndBehavior value=\"0\"/>\n</Settings>\n" +
           resources + "<Scene name=\"Rig\" progress=\"0\" id=\"1\">\n<Layer name=\"L\" expanded=\"1\" visible=\"1\" solo=\"0\" "
           "guid=\"7a000000-0000-4000-8000-100000000000\" colour=\"255\">\n<Time>\n<Segment start=\"0\" end=\"1000\" "
           "localOffset=\"0\" anchors=\"0\"/>\n</Time>\n" +
           root + nodes + "</Layer>\n</Scene>\n</Tessarine>\n";
}

std::string Box(int guid, const std::string& transform)
{
    return Effect(kBoxClassId, "Box", guid, {},
                  transform +
                      "<GRP name=\"Attributes\"><PRP name=\"Shape Type\" propertyType=\"1\" numChannels=\"1\" "
                      "value=\"1\"/></GRP><GRP name=\"Material\"><PRP name=\"Colour\" propertyType=\"1\" "
                      "numChannels=\"4\" value=\"1,0.5,0,1\"/></GRP>");
}

std::string Attributes(const std::string& properties)
{
    return "<GRP name=\"Attributes\">" + properties + "</GRP>";
}

std::string Prp(const std::string& name, const std::string& value, int channels = 1)
{
    return "<PRP name=\"" + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) + "\" value=\"" +
           value + "\"/>";
}

void ExpectSameBox(const FrameBounds& a, const FrameBounds& b)
{
    EXPECT_NEAR(a.x, b.x, 1);
    EXPECT_NEAR(a.width, b.width, 1);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.height, b.height);
}

TEST(PlayerRigNodesPeerGpuTest, ABoxHeldByABoneChainSitsAtTheChainsEnd)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string home = PlayToFrame(folder, "home", Document(Box(2, PositionX("0"))), 3, output);
    ASSERT_FALSE(home.empty()) << output;
    const std::string alone = PlayToFrame(folder, "alone", Document(Box(2, PositionX("1.5"))), 3, output);
    ASSERT_FALSE(alone.empty()) << output;
    // Upper arm one unit along X, forearm half a unit more, the box at its end.
    const std::string chain = Document(Effect(kBoneClassId, "Upper Arm", 2, {3}, PositionX("1")) +
                                       Effect(kBoneClassId, "Forearm", 3, {4}, PositionX("0.5")) + Box(4, ""));
    const std::string held = PlayToFrame(folder, "held", chain, 3, output);
    ASSERT_FALSE(held.empty()) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;

    const FrameBounds start = TrimBounds(home), end = TrimBounds(alone), onBone = TrimBounds(held);
    ASSERT_GT(start.width, 4) << "no box in the frame";
    EXPECT_GT(end.x, start.x + 4);
    ExpectSameBox(onBone, end);
}

// Two bones of one unit each, straight along X, bent by an "IK Chain" so
// that the end of the chain reaches a goal at (1, 1): a box that takes
// only its position from the chain's end shows where a box placed at the
// goal shows.
TEST(PlayerRigNodesPeerGpuTest, AnIKChainBendsItsBonesSoThatTheEndReachesTheGoal)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string atGoal = PlayToFrame(folder, "goal", Document(Box(2, Position("1", "1"))), 3, output);
    ASSERT_FALSE(atGoal.empty()) << output;
    const std::string straight = PlayToFrame(folder, "straight", Document(Box(2, Position("2", "0"))), 3, output);
    ASSERT_FALSE(straight.empty()) << output;
    const std::string positionOnly = "<GRP name=\"Inherit Transform Channels\"><PRP name=\"World Position Only\" "
                                     "propertyType=\"1\" numChannels=\"1\" value=\"1\"/></GRP>";
    const std::string bones = Effect(kBoneClassId, "Upper Arm", 2, {3}, "") +
                              Effect(kBoneClassId, "Forearm", 3, {4}, PositionX("1")) +
                              Effect(kBoneClassId, "Hand", 4, {5}, PositionX("1")) + Box(5, positionOnly) +
                              Effect(kNullClassId, "Goal", 7, {}, Position("1", "1"));
    const std::string ik = Effect(kIKChainClassId, "Reach", 6, {}, "",
                                  {{2, "Chain Start"}, {4, "Chain End"}, {7, "End Goal"}});
    const std::string unbent = PlayToFrame(folder, "unbent", Document(bones, {2, 7}), 3, output);
    ASSERT_FALSE(unbent.empty()) << output;
    const std::string bent = PlayToFrame(folder, "bent", Document(ik + bones, {6, 2, 7}), 3, output);
    ASSERT_FALSE(bent.empty()) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;

    const FrameBounds goal = TrimBounds(atGoal), end = TrimBounds(straight);
    ASSERT_GT(goal.width, 4) << "no box in the frame";
    // The goal lies left of and above the straight chain's end.
    EXPECT_LT(goal.x + 2, end.x);
    EXPECT_LT(goal.y + 2, end.y);
    ExpectSameBox(TrimBounds(unbent), end);
    ExpectSameBox(TrimBounds(bent), goal);
}

// A triangle of an OBJ file, read with its vertex data kept: a box held by
// a "Transform From Vertex" stands on its first point, or on its centroid in
// polygon mode (the normal is +z, so the box is not turned).
TEST(PlayerRigNodesPeerGpuTest, ABoxStandsOnAPointOrThePolygonOfAnObjTriangle)
{
    NoDisplay noDisplay;
    TempFolder folder;
    const std::string obj = "v 1 1 0\nv -1 -1 0\nv 3 -1 0\nf 1 2 3\n";
    const std::string resources =
        "<ResourceManager numResources=\"1\"><Resource id=\"1\" classId=\"00AE5BFB-9B31-4550-97E5-8A257EAB9B74\">"
        "<PropertyManager><GRP name=\"\" expand=\"1\">"
        "<PRP name=\"Filename\" propertyType=\"0\" numChannels=\"1\" value=\"triangle.obj\"/>"
        "<PRP name=\"Retain Vertex Data\" propertyType=\"1\" numChannels=\"1\" value=\"1\"/>"
        "</GRP></PropertyManager></Resource></ResourceManager>\n";
    auto attached = [&](const char* mode) {
        const std::string settings = "<GRP name=\"Attributes\"><PRP name=\"Object\" propertyType=\"2\" numChannels=\"1\" "
                                     "value=\"1\"/><PRP name=\"Target Vertex\" propertyType=\"1\" numChannels=\"1\" "
                                     "value=\"99\"/><PRP name=\"Mode\" propertyType=\"1\" numChannels=\"1\" value=\"" +
                                     std::string(mode) + "\"/></GRP>";
        return Document(Effect(kTransformFromVertexClassId, "Stick", 2, {3}, settings) + Box(3, ""), {2}, resources);
    };
    std::string output;
    const std::string onPoint =
        PlayFilesToFrame(folder, "point", {{"Tessarine.script", attached("0")}, {"triangle.obj", obj}}, 3, output);
    ASSERT_FALSE(onPoint.empty()) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
    const std::string onPolygon =
        PlayFilesToFrame(folder, "polygon", {{"Tessarine.script", attached("1")}, {"triangle.obj", obj}}, 3, output);
    ASSERT_FALSE(onPolygon.empty()) << output;
    const std::string atPoint = PlayToFrame(folder, "at-point", Document(Box(2, Position("1", "1"))), 3, output);
    ASSERT_FALSE(atPoint.empty()) << output;
    const std::string atCentroid =
        PlayToFrame(folder, "at-centroid", Document(Box(2, Position("1", "-0.333333"))), 3, output);
    ASSERT_FALSE(atCentroid.empty()) << output;

    const FrameBounds point = TrimBounds(atPoint), centroid = TrimBounds(atCentroid);
    ASSERT_GT(point.width, 4) << "no box in the frame";
    EXPECT_GT(centroid.y, point.y + 2);
    ExpectSameBox(TrimBounds(onPoint), point);
    ExpectSameBox(TrimBounds(onPolygon), centroid);
}

TEST(PlayerRigNodesPeerGpuTest, ATimeStretchOfSpeedTwoPlaysItsBoxTwiceAsFast)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    // Position X from 0 to 2 over the first second.
    const std::string moving =
        Box(3, PositionX("0", "<Key time=\"0\" value=\"0\" interp=\"3\"/><Key time=\"100\" value=\"2\" interp=\"3\"/>"));
    const std::string plain = Document(Effect(kNullClassId, "Group", 2, {3}, "") + moving);
    // The speed of two comes from its keys alone (the stored value is one).
    const std::string stretched =
            Document(Effect(kTimeStretchClassId, "Stretch", 2, {3},
                            "<GRP name=\"Attributes\"><PRP name=\"Speed\" propertyType=\"1\" numChannels=\"1\" "
                            "value=\"1\"><Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"2\" interp=\"3\"/>"
                            "<Key time=\"100\" value=\"2\" interp=\"3\"/></Keyframe></PRP></GRP>")
                     + moving);
    // At 30 frames a second: frame 15 is half a second in, frame 30 a second.
    const std::string plainHalf = PlayToFrame(folder, "plain-half", plain, 15, output);
    ASSERT_FALSE(plainHalf.empty()) << output;
    const std::string plainFull = PlayToFrame(folder, "plain-full", plain, 30, output);
    ASSERT_FALSE(plainFull.empty()) << output;
    const std::string fastHalf = PlayToFrame(folder, "fast-half", stretched, 15, output);
    ASSERT_FALSE(fastHalf.empty()) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;

    const FrameBounds half = TrimBounds(plainHalf), full = TrimBounds(plainFull), fast = TrimBounds(fastHalf);
    ASSERT_GT(half.width, 4) << "no box in the frame";
    EXPECT_GT(full.x, half.x + 2);
    ExpectSameBox(fast, full);
}

// An orange box of the scene stands in front of a green box held by an
// "Overlay Layer". With the depth buffer cleared (as a new overlay does)
// the green box is drawn over the orange one; without, the scene's box
// hides it. The background around them stays the scene's.
TEST(PlayerRigNodesPeerGpuTest, AnOverlayLayerDrawsOverTheSceneAndItsLayersWhenItClearsTheDepthBuffer)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string behind =
        Effect(kBoxClassId, "Behind", 4, {},
               "<GRP name=\"Transform\">" + Prp("Position Z", "1") + "</GRP>" +
                   Attributes(Prp("Shape Type", "1")) + "<GRP name=\"Material\">" + Prp("Colour", "0,1,0,1", 4) +
                   "</GRP>");
    const std::string front = Box(2, "<GRP name=\"Transform\">" + Prp("Position Z", "-1") + "</GRP>");
    const std::string scene = PlayToFrame(folder, "scene", Document(front + behind, {2, 4}), 3, output);
    ASSERT_FALSE(scene.empty()) << output;
    const FrameBounds box = TrimBounds(scene);
    ASSERT_GT(box.width, 4) << "no box in the frame";
    const int cx = box.x + box.width / 2, cy = box.y + box.height / 2;
    EXPECT_EQ(PngPixel(scene, cx, cy), "255,128,0");

    const std::pair<std::string, const char*> cases[] = {{"", "0,255,0"},
                                                         {Prp("Clear Depth Buffer", "0"), "255,128,0"}};
    for (const auto& [settings, centre] : cases) {
        SCOPED_TRACE(settings);
        const std::string overlay = Effect(kOverlayLayerClassId, "Front", 3, {4}, Attributes(settings));
        const std::string frame = PlayToFrame(folder, "overlay", Document(front + overlay + behind, {2, 3}), 3, output);
        ASSERT_FALSE(frame.empty()) << output;
        EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
        EXPECT_EQ(PngPixel(frame, cx, cy), centre);
        EXPECT_EQ(PngPixel(frame, 1, 1), PngPixel(scene, 1, 1));
    }

    // A "Render Layer" (depth buffer of its own) holds a blue box moved to
    // the right, over the scene's box: the layers are composed after every
    // pass, and the overlay still lies on top of them.
    const std::string cover = Effect(kBoxClassId, "Cover", 6, {},
                                     PositionX("1") + Attributes(Prp("Shape Type", "1")) +
                                         "<GRP name=\"Material\">" + Prp("Colour", "0,0,1,1", 4) + "</GRP>");
    const std::string layered =
        Effect(kOverlayLayerClassId, "Front", 3, {4}, Attributes("")) +
        Effect(kRenderLayerClassId, "Cover Layer", 5, {6},
               Attributes(Prp("Own Depth Buffer", "1") + Prp("Deferred Lighting Enabled", "0")));
    const std::string frame =
        PlayToFrame(folder, "overlay-layered", Document(front + layered + behind + cover, {2, 5, 3}), 3, output);
    ASSERT_FALSE(frame.empty()) << output;
    const int right = box.x + box.width;
    EXPECT_EQ(PngPixel(frame, cx, cy), "0,255,0");
    EXPECT_EQ(PngPixel(frame, right - 3, cy), "0,255,0") << "the layer's box covers the overlay";
    EXPECT_EQ(PngPixel(frame, right + 2, cy), "0,0,255") << "the layer's box is missing";
}

// The render-to-surfaces node sits under a null moved one unit along X. In
// pass-through its box is drawn at its own place, the null's move ignored;
// otherwise the box is drawn only into the node's own layer, not the scene.
TEST(PlayerRigNodesPeerGpuTest, RenderToSurfacesInPassThroughDrawsItsChildrenWhereTheyStand)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    auto underNull = [&](const char* passThrough) {
        return Document(Effect(kNullClassId, "Mover", 2, {3}, PositionX("1")) +
                        Effect(kRenderToSurfacesClassId, "Projector", 3, {4},
                               Attributes(Prp("Disable Render To Texture (Pass Through)", passThrough) +
                                          Prp("Width", "64") + Prp("Height", "64"))) +
                        Box(4, ""));
    };
    const std::string through = PlayToFrame(folder, "through", underNull("1"), 3, output);
    ASSERT_FALSE(through.empty()) << output;
    EXPECT_EQ(output.find("unable to create effect"), std::string::npos) << output;
    const std::string projected = PlayToFrame(folder, "projected", underNull("0"), 3, output);
    ASSERT_FALSE(projected.empty()) << output;
    // A forward frame has no G-buffer to project onto.
    EXPECT_NE(output.find("rendering onto surfaces needs a deferred frame"), std::string::npos) << output;
    const std::string home = PlayToFrame(folder, "home", Document(Box(2, "")), 3, output);
    ASSERT_FALSE(home.empty()) << output;

    const FrameBounds box = TrimBounds(home);
    ASSERT_GT(box.width, 4) << "no box in the frame";
    ExpectSameBox(TrimBounds(through), box);
    EXPECT_LE(TrimBounds(projected).width, 0) << "a box was drawn into the scene";
}

// A "Spline" through three nulls and a "2D Region" of three points load
// and play beside a box; neither draws into the played frame.
TEST(PlayerRigNodesPeerGpuTest, ASplineAndA2DRegionPlayAndLeaveTheFrameAsItWas)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string without = PlayToFrame(folder, "without", Document(Box(2, "")), 3, output);
    ASSERT_FALSE(without.empty()) << output;
    const FrameBounds box = TrimBounds(without);
    ASSERT_GT(box.width, 4) << "no box in the frame";

    const std::string spline =
        Effect(kNullClassId, "A", 3, {}, PositionX("-1")) + Effect(kNullClassId, "B", 4, {}, PositionX("1")) +
        Effect(kSplineClassId, "Path", 5, {},
               Attributes(Prp("Spline Time Mode", "1") + Prp("Looping", "1")) +
                   "<GRP name=\"Visualisation\">" + Prp("Show Spline", "0") + "</GRP>",
               {{3, "Spline Nodes"}, {4, "Spline Nodes"}});
    const std::string region =
        Effect(kRegion2DClassId, "Area", 5, {},
               Attributes(Prp("Num Points", "3")) + "<GRP name=\"Points\">" + Prp("Point 0", "-0.5,-0.5", 2) +
                   Prp("Point 1", "0.5,-0.5", 2) + Prp("Point 2", "0,0.5", 2) + "</GRP>");
    const std::pair<const char*, std::string> cases[] = {
        {"spline", Document(Box(2, "") + spline, {2, 3, 4, 5})},
        {"region", Document(Box(2, "") + region, {2, 5})},
    };
    for (const auto& [name, document] : cases) {
        SCOPED_TRACE(name);
        const std::string with = PlayToFrame(folder, name, document, 3, output);
        ASSERT_FALSE(with.empty()) << output;
        for (const char* fault : {"unable to create effect", "unable to find property", "ASSERT"})
            EXPECT_EQ(output.find(fault), std::string::npos) << output;
        ExpectSameBox(TrimBounds(with), box);
        for (const auto& [x, y] : {std::pair{box.x + box.width / 2, box.y + box.height / 2}, std::pair{1, 1}})
            EXPECT_EQ(PngPixel(with, x, y), PngPixel(without, x, y)) << x << "," << y;
    }
}

// The follower sits at spline time 0, the spline's first point (-1, 0, 0):
// its box is drawn there, not at the follower's own position (0, 0, 0).
TEST(PlayerRigNodesPeerGpuTest, ABoxBelowASplineFollowerStandsOnTheSpline)
{
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string placed = PlayToFrame(folder, "placed", Document(Box(2, PositionX("-1"))), 3, output);
    ASSERT_FALSE(placed.empty()) << output;
    const FrameBounds expected = TrimBounds(placed);
    ASSERT_GT(expected.width, 4) << "no box in the frame";

    const std::string nodes =
        Effect(kNullClassId, "A", 3, {}, PositionX("-1")) + Effect(kNullClassId, "B", 4, {}, PositionX("1")) +
        Effect(kSplineClassId, "Path", 5, {},
               Attributes(Prp("Spline Time Mode", "1")) + "<GRP name=\"Visualisation\">" + Prp("Show Spline", "0") +
                   "</GRP>",
               {{3, "Spline Nodes"}, {4, "Spline Nodes"}}) +
        Effect(kSplineFollowerClassId, "Follower", 6, {2}, Attributes(Prp("Spline Time", "0")), {{5, "Spline Node"}}) +
        Box(2, "");
    const std::string followed = PlayToFrame(folder, "followed", Document(nodes, {3, 4, 5, 6}), 3, output);
    ASSERT_FALSE(followed.empty()) << output;
    ExpectSameBox(TrimBounds(followed), expected);
}

TEST(PlayerRigNodesPeerGpuTest, BoxesBelowAMotionFollowerAndAMotionPredictorStandOnTheFollowedNode)
{
    // Both followers sit on a still null at x = -1: their boxes stand where
    // a box placed there does, not at the followers' own stored origin.
    NoDisplay noDisplay;
    TempFolder folder;
    std::string output;
    const std::string placed = PlayToFrame(folder, "placed", Document(Box(2, PositionX("-1"))), 3, output);
    ASSERT_FALSE(placed.empty()) << output;
    const FrameBounds expected = TrimBounds(placed);
    ASSERT_GT(expected.width, 4) << "no box in the frame";

    const std::string nodes = Effect(kNullClassId, "Target", 3, {}, PositionX("-1")) +
                              Effect(kMotionDirectionFollowerClassId, "Direction", 6, {2}, "", {{3, "Following Node"}}) +
                              Effect(kMotionPredictorClassId, "Predictor", 7, {8}, "", {{3, "Following Node"}}) +
                              Box(2, "") + Box(8, "");
    const std::string followed = PlayToFrame(folder, "followed", Document(nodes, {3, 6, 7}), 3, output);
    ASSERT_FALSE(followed.empty()) << output;
    ExpectSameBox(TrimBounds(followed), expected);
}

} // namespace
