// The COLLADA reader's node tree and node transforms: <node> elements, their instances, display layers, the
// extras of other exporters, the visual scene's unit, the guards against <instance_node> cycles and explosions, and
// the mapping of <translate>/<rotate>/<scale>/<matrix>/<lookat> onto the FBX transform pipeline.
#include "ColladaNodeReading.h"

#include "sdk/fbx/animation/FbxAnimCurve.h"
#include "sdk/fbx/core/FbxTime.h"
#include "sdk/fbx/scene/FbxAnimLayer.h"
#include "sdk/fbx/scene/FbxCamera.h"
#include "sdk/fbx/scene/FbxDisplayLayer.h"
#include "sdk/fbx/scene/FbxGlobalSettings.h"
#include "sdk/fbx/scene/FbxLight.h"
#include "sdk/fbx/scene/FbxNull.h"
#include "sdk/fbx/scene/FbxSkeleton.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"

#include <cmath>
#include <string>
#include <utility>

using namespace Tessarine::fbx;

namespace ColladaNodesTests {

using ColladaNodeReading::Document;
using ColladaNodeReading::Val;

// Used for the world positions and angles of the fault documents, which come out of matrix
// products and so carry rounding. Tests that pass 0 instead ask for bit-exact values, which holds
// where the reader copies a number through without arithmetic.
constexpr double kTolerance = 1e-9;

// Overload for the typed three-component members of a node, such as LclTranslation. The fourth
// component is set to 0 and is never compared, so it carries no meaning here.
FbxVec4d Vec(const FbxDouble3Property& property)
{
    double v[3];
    property.Get(v);
    return FbxVec4d{v[0], v[1], v[2], 0.0};
}

// Overload for the untyped handles that a camera's Property() returns. It reads through GetDouble3
// because there is no typed Get to call, and gives the same shape of result, so EXPECT_VEC_NEAR
// takes either kind.
FbxVec4d Vec(const FbxObjectProperty& property)
{
    double v[3];
    property.GetDouble3(v);
    return FbxVec4d{v[0], v[1], v[2], 0.0};
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The argument is evaluated once, into v_, which matters because callers pass whole call
// chains. The do/while makes it one statement that needs its semicolon. A tolerance of 0 means
// equality, and w is left out.
#define EXPECT_VEC_NEAR(actual, ex, ey, ez, tolerance)                                                                 \
    do {                                                                                                               \
        const FbxVec4d v_ = (actual);                                                                                  \
        EXPECT_NEAR(v_.x, (ex), (tolerance));                                                                          \
        EXPECT_NEAR(v_.y, (ey), (tolerance));                                                                          \
        EXPECT_NEAR(v_.z, (ez), (tolerance));                                                                          \
    } while (0)

// Ids and names differ on purpose: the instances refer to "#Spot", while the light object and any
// child node made for it must be called "SpotLight". A reader that mixed up id and name would be
// caught by the name checks.
const char* const kLights = "<library_lights>"
                            "<light id=\"Spot\" name=\"SpotLight\"><technique_common><spot><color>1 1 1</color>"
                            "</spot></technique_common></light>"
                            "<light id=\"Lamp\" name=\"PointLight\"><technique_common><point><color>1 1 1</color>"
                            "</point></technique_common></light>"
                            "<light id=\"Sun\" name=\"SunLight\"><technique_common><directional><color>1 1 1</color>"
                            "</directional></technique_common></light>"
                            "</library_lights>";

// One perspective camera, shared by the attribute test and the look-at test. It gives no position
// or interest, so whatever those properties hold after a read comes from the node or from the
// camera's defaults.
const char* const kCameras = "<library_cameras><camera id=\"Cam\" name=\"Lens\"><optics><technique_common>"
                             "<perspective><yfov>40</yfov></perspective></technique_common></optics></camera>"
                             "</library_cameras>";

// The two classes add nothing to the fixture. They exist to give the node tests and the transform
// tests separate suite names, so that either group can be run by a filter.
class ColladaNodesTest : public ColladaNodeReading::Fixture {};
class ColladaTransformsTest : public ColladaNodeReading::Fixture {};

// ---- nodes ----

TEST_F(ColladaNodesTest, AttributesFollowTheInstancesAndTheNodeKind)
{
    // Five top-level nodes, each a different way for a node to get its attribute: a joint type,
    // nothing at all, a child and no attribute, several lights, and a camera. The count of 5 at
    // the end of the test relies on this list, so a node added here must be added there.
    ASSERT_TRUE(Load(Document("<node id=\"Joint1\" name=\"Hip\" sid=\"J1\" type=\"JOINT\"/>"
                              "<node id=\"Leaf\"/>"
                              "<node id=\"Group\"><node id=\"Inner\" name=\"InnerName\"/></node>"
                              "<node id=\"TwoLights\"><instance_light url=\"#Spot\"/><instance_light url=\"#Lamp\"/>"
                              "<instance_light url=\"#Sun\"/></node>"
                              "<node id=\"CamNode\"><instance_camera url=\"#Cam\"/></node>",
                              std::string(kLights) + kCameras)))
            << AllMessages();

    FbxNode* joint = Node("Hip");
    ASSERT_NE(joint, nullptr);
    ASSERT_NE(joint->GetSkeleton(), nullptr);
    // The joint has an id, a name and a sid. The name wins for both the node and its skeleton.
    EXPECT_STREQ(joint->GetSkeleton()->GetName(), "Hip");
    EXPECT_EQ(joint->GetSkeleton()->Kind(), FbxSkeleton::eLimbNode);
    // Since the node is named "Hip", its id would otherwise be lost, so it is kept in a property
    // of its own.
    EXPECT_STREQ(joint->FindProperty("COLLADA_ID").GetText().GetChars(), "Joint1");

    FbxNode* leaf = Node("Leaf");
    ASSERT_NE(leaf, nullptr);
    // A node without children or instances gets a null attribute, whereas the group below, which
    // has a child, gets none.
    EXPECT_NE(leaf->GetNull(), nullptr);

    FbxNode* group = Node("Group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->AttributeCount(), 0);
    ASSERT_EQ(group->GetChildCount(), 1);
    EXPECT_STREQ(group->GetChild(0)->GetName(), "InnerName");

    // The first instance on the node itself, each further one on a child named after its object.
    FbxNode* lights = Node("TwoLights");
    ASSERT_NE(lights, nullptr);
    // The three instances are handled in document order: Spot stays on the node, and Lamp and Sun
    // become children 0 and 1. The index checks that follow depend on this order.
    ASSERT_NE(lights->GetLight(), nullptr);
    EXPECT_STREQ(lights->GetLight()->GetName(), "SpotLight");
    ASSERT_EQ(lights->GetChildCount(), 2);
    FbxNode* point = lights->GetChild(0);
    FbxNode* sun = lights->GetChild(1);
    EXPECT_STREQ(point->GetName(), "PointLight");
    EXPECT_STREQ(sun->GetName(), "SunLight");
    ASSERT_NE(point->GetLight(), nullptr);
    ASSERT_NE(sun->GetLight(), nullptr);
    // This child was made for a further instance and has no <node> element behind it, so there is
    // no id to record.
    EXPECT_FALSE(point->FindProperty("COLLADA_ID").IsValid());

    // Spot and directional lights turn down their -Z axis; a point light gets nothing; cameras turn about Y.
    EXPECT_VEC_NEAR(lights->PivotPostRotation(0), -90, 0, 0, 0);
    // In the FBX transform model the pre- and post-rotation count only while rotation is active,
    // so setting the angle without this flag would leave the light pointing along the wrong axis.
    EXPECT_TRUE(lights->GetRotationActive());
    EXPECT_VEC_NEAR(sun->PivotPostRotation(0), -90, 0, 0, 0);
    EXPECT_VEC_NEAR(point->PivotPostRotation(0), 0, 0, 0, 0);
    FbxNode* camera = Node("CamNode");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetCamera(), nullptr);
    EXPECT_VEC_NEAR(camera->PivotPostRotation(0), 0, -90, 0, 0);
    // The same angle is read twice, from the pivot set above and from the property here, because a
    // writer or evaluator may go by either one and the two must agree.
    EXPECT_VEC_NEAR(Vec(camera->PostRotation), 0, -90, 0, 0);
    EXPECT_TRUE(camera->GetRotationActive());
    // Without <lookat> the camera keeps its own interest.
    EXPECT_VEC_NEAR(Vec(camera->GetCamera()->Property(FbxCamera::InterestPosition)), 0, 0, -1, 0);

    // One shared light object per id.
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 5);
}

TEST_F(ColladaNodesTest, DefaultViewsUnknownChildrenAndLayers)
{
    // "persp" is the name of a modelling program's default view, here with a child under it. A and
    // B share a layer name and C has another, so the layers must be made per distinct name and not
    // per node. The unknown <foo/> sits in A to show that an error message alone does not fail the
    // read.
    ASSERT_TRUE(Load(Document("<node id=\"persp\"><node id=\"UnderPersp\"/></node>"
                              "<node id=\"A\" layer=\"L1\"><foo/></node>"
                              "<node id=\"B\" layer=\"L1\"/>"
                              "<node id=\"C\" layer=\"L2\"/>")))
            << AllMessages();
    EXPECT_TRUE(Reported("Warning: Camera persp will not be imported."));
    EXPECT_EQ(Node("persp"), nullptr);
    // Refusing the view drops its whole subtree; the child is not moved up to the root.
    EXPECT_EQ(Node("UnderPersp"), nullptr);
    EXPECT_TRUE(Reported("ERROR: Structure foo unknown"));
    ASSERT_NE(Node("A"), nullptr);

    // Layers are not part of the node tree, so they are looked up as objects connected to the
    // scene's root property, filtered by class.
    const FbxObjectQuery layers = FbxObjectQuery::ObjectType(FbxDisplayLayer::StaticClassId());
    ASSERT_EQ(scene->RootProperty().GetSrcObjectCountMatching(layers), 2);
    // The cast relies on the query having matched the class already. Index 0 is L1 because the
    // layers come back in the order in which the document first names them.
    auto* l1 = static_cast<FbxDisplayLayer*>(scene->RootProperty().GetSrcObjectMatching(layers, 0));
    EXPECT_STREQ(l1->GetName(), "L1");
    EXPECT_EQ(l1->GetMemberCount(), 2);
    EXPECT_TRUE(l1->IsMember(Node("A")));
    EXPECT_TRUE(l1->IsMember(Node("B")));
}

TEST_F(ColladaNodesTest, InstanceNodeBuildsAFreshCopyEachTime)
{
    // The part lives in a library and is no child of the visual scene, so it can reach the scene
    // only through the two instances. Its translation and its nested child show that content and
    // subtree are both carried over.
    ASSERT_TRUE(Load(Document("<node id=\"P1\"><instance_node url=\"#Part\"/></node>"
                              "<node id=\"P2\"><instance_node url=\"#Part\"/></node>",
                              "<library_nodes><node id=\"Part\" name=\"Part\"><translate>1 2 3</translate>"
                              "<node id=\"PartChild\"/></node></library_nodes>")))
            << AllMessages();
    FbxNode* p1 = Node("P1");
    FbxNode* p2 = Node("P2");
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    ASSERT_EQ(p1->GetChildCount(), 1);
    ASSERT_EQ(p2->GetChildCount(), 1);
    // Two distinct nodes are needed because a scene node has one parent: sharing a single node
    // would leave it under just one of P1 and P2.
    EXPECT_NE(p1->GetChild(0), p2->GetChild(0));
    EXPECT_STREQ(p2->GetChild(0)->GetName(), "Part");
    EXPECT_VEC_NEAR(Vec(p2->GetChild(0)->LclTranslation), 1, 2, 3, 0);
    EXPECT_EQ(p2->GetChild(0)->GetChildCount(), 1);
}

// A library node that reaches itself, directly or through others, is refused with an error instead of recursing
// without end; the rest of the scene is kept.
TEST_F(ColladaNodesTest, InstanceNodeCyclesAreRefused)
{
    struct Case {
        const char* what;
        const char* nodes;
    };
    // Three shapes of the same cycle, each entered at "Loop": a node naming itself, two nodes
    // naming each other, and a cycle that closes from a nested child. The last one shows that it
    // is not enough to compare an instance with the node directly above it.
    const Case cases[] = {
            {"itself", "<node id=\"Loop\"><instance_node url=\"#Loop\"/></node>"},
            {"through another", "<node id=\"Loop\"><instance_node url=\"#Other\"/></node>"
                                "<node id=\"Other\"><instance_node url=\"#Loop\"/></node>"},
            {"through a nested node", "<node id=\"Loop\"><node id=\"Inside\"><instance_node url=\"#Loop\"/></node>"
                                      "</node>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read answers false, yet the scene stays usable. "Kept" stands after the failing
        // instance, so finding it proves that the reader went on with the next sibling instead of
        // stopping at the error.
        EXPECT_FALSE(Load(Document("<node id=\"Root\"><instance_node url=\"#Loop\"/></node><node id=\"Kept\"/>",
                                   std::string("<library_nodes>") + c.nodes + "</library_nodes>")));
        EXPECT_EQ(status.GetCode(), 1);
        const std::string message = status.GetMessage();
        // rfind with position 0 can match only at the start, so this is a starts-with test. The
        // prefix stops before the quoted id, so the check does not depend on which node of the
        // cycle is blamed.
        EXPECT_EQ(message.rfind("Corrupted data structure: /COLLADA/library_nodes/node \"", 0), 0u) << message;
        EXPECT_NE(message.find(": the node contains itself through <instance_node>"), std::string::npos) << message;
        EXPECT_TRUE(Reported("contains itself through <instance_node>")) << AllMessages();
        EXPECT_NE(Node("Kept"), nullptr);
        // The first copy of Loop is built under Root before the repetition is noticed. It is found
        // below Root, so the lookup by name goes deeper than the root's direct children.
        EXPECT_NE(Node("Loop"), nullptr);
    }
}

// Library nodes that each instance the one before twice would build 2^n nodes; chains longer than the nesting
// bound would recurse past it. Both stop with an error, quickly and with bounded memory.
TEST_F(ColladaNodesTest, InstanceNodeExplosionsAreBounded)
{
    // N0 is a leaf and each later node instances its predecessor twice, so N(i) unfolds to 2^(i+1)
    // - 1 nodes. N40 would need 2^41 - 1, about 2.2 million million, from a document of some forty
    // short elements. The nesting is only 41 deep, so the depth bound cannot catch it and the copy
    // count has to.
    std::string doubling = "<library_nodes><node id=\"N0\"/>";
    for (int i = 1; i <= 40; ++i) {
        doubling += "<node id=\"N" + std::to_string(i) + "\"><instance_node url=\"#N" + std::to_string(i - 1)
                    + "\"/><instance_node url=\"#N" + std::to_string(i - 1) + "\"/></node>";
    }
    doubling += "</library_nodes>";
    // The limit is lowered to 3000 to keep the test quick. "After" stands behind the exploding
    // instance, to show that reaching the limit stops further copies but not the reading of
    // ordinary nodes.
    EXPECT_FALSE(Load(Document("<node id=\"Top\"><instance_node url=\"#N40\"/></node><node id=\"After\"/>", doubling),
                      3000));
    EXPECT_NE(std::string(status.GetMessage()).find(": more than 3000 copies of library nodes"), std::string::npos)
            << status.GetMessage();
    EXPECT_TRUE(Reported("The visual scene asks for more than 3000 copies of library nodes")) << AllMessages();
    // With true the count takes in all descendants. The upper bound shows that the limit holds;
    // the lower one shows that the reader builds nearly up to it and does not throw the subtree
    // away once the limit is hit.
    EXPECT_LE(Node("Top")->GetChildCount(true), 3000);
    EXPECT_GE(Node("Top")->GetChildCount(true), 2000);
    // Nodes written out in the document are still built.
    EXPECT_NE(Node("After"), nullptr);
    // Below the limit the copies are all there: 2^10 leaves and 2^10 - 1 inner copies.
    EXPECT_TRUE(Load(Document("<node id=\"Top\"><instance_node url=\"#N10\"/></node>", doubling), 3000));
    // N10 unfolds level by level into 1 + 2 + 4 + ... + 1024 = 2047 copies, below 3000. The count
    // starts again at zero here, because Load makes a new reader.
    EXPECT_EQ(Node("Top")->GetChildCount(true), 2047);

    std::string chain = "<library_nodes>";
    // A straight line of 1001 nodes, C0 to C1000, each instancing the next. There are few copies
    // but much depth, the opposite of the case above, so this one must be stopped by the nesting
    // bound. No copy limit is passed, which leaves the reader's own in force.
    for (int i = 0; i < 1000; ++i) {
        chain += "<node id=\"C" + std::to_string(i) + "\"><instance_node url=\"#C" + std::to_string(i + 1)
                 + "\"/></node>";
    }
    chain += "<node id=\"C1000\"/></library_nodes>";
    EXPECT_FALSE(Load(Document("<node id=\"Top\"><instance_node url=\"#C0\"/></node>", chain)));
    EXPECT_NE(std::string(status.GetMessage()).find(": nodes nested deeper than 256 levels"), std::string::npos)
            << status.GetMessage();
    EXPECT_TRUE(Reported("nested deeper than")) << AllMessages();

    // A chain within the bound is read whole.
    std::string shortChain = "<library_nodes>";
    // Fifty links plus the closing leaf C50 give 51 nested copies, well below 256, and the count
    // at the end expects exactly these.
    for (int i = 0; i < 50; ++i) {
        shortChain += "<node id=\"C" + std::to_string(i) + "\"><instance_node url=\"#C" + std::to_string(i + 1)
                      + "\"/></node>";
    }
    shortChain += "<node id=\"C50\"/></library_nodes>";
    EXPECT_TRUE(Load(Document("<node id=\"Top\"><instance_node url=\"#C0\"/></node>", shortChain))) << AllMessages();
    EXPECT_EQ(Node("Top")->GetChildCount(true), 51);
}

TEST_F(ColladaNodesTest, ExtrasOfOtherExporters)
{
    // The same facts come in several dialects: visibility as a number in one profile and as the
    // word FALSE in another, and an aim target as a "#id" reference. <bar/> is an unknown element
    // inside a known profile, and OTHER is an unknown profile; the two are reported in different
    // ways.
    const std::string nodes =
            "<node id=\"Seen\"><extra><technique profile=\"FCOLLADA\"><visibility>0.25</visibility></technique>"
            "</extra></node>"
            "<node id=\"Hidden\"><extra><technique profile=\"XSI\"><SI_Visibility>"
            "<xsi_param sid=\"visibility\">FALSE</xsi_param></SI_Visibility></technique></extra></node>"
            "<node id=\"Aim\"><extra><technique profile=\"FBX\"><target>#Seen</target><bar/></technique>"
            "<technique profile=\"OTHER\"/></extra></node>";
    // Scene-wide settings are spread over three profiles: the frame rate, the start and end time,
    // and a layer that lists its members by name. "Nobody" matches no node, which is why the layer
    // ends up with 2 members and not 3.
    const std::string extra = "<extra><technique profile=\"MAX3D\"><frame_rate>24</frame_rate></technique>"
                              "<technique profile=\"FCOLLADA\"><start_time>0.5</start_time><end_time>2</end_time>"
                              "</technique><technique profile=\"MAYA\"><layer name=\"Lay\">Seen Hidden Nobody"
                              "</layer></technique><technique profile=\"BLENDER\"/></extra>";
    // The read succeeds although several parts of the extras are unknown; those cost a message
    // each, not the result.
    ASSERT_TRUE(Load(Document(nodes, "", extra))) << AllMessages();
    EXPECT_DOUBLE_EQ(Val(Node("Seen")->Visibility), 0.25);
    EXPECT_DOUBLE_EQ(Val(Node("Hidden")->Visibility), 0.0);
    // The target is written as an id, so it has to be resolved to the very node object that was
    // built for "Seen".
    EXPECT_EQ(Node("Aim")->GetLookAtTarget(), Node("Seen"));
    EXPECT_TRUE(Reported("The unsupported technique element with profile \"OTHER\" in node element \"Aim\""));
    EXPECT_TRUE(Reported("The unsupported technique element with profile \"BLENDER\" in visual_scene element "
                         "\"Scene\""));
    EXPECT_TRUE(Reported("\"bar\""));

    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    // The expected mode is computed from the rate through the library's own lookup, so the test
    // does not repeat the enumeration value for 24 frames per second.
    EXPECT_EQ(settings->GetTimeMode(), FbxTickTime::ModeForFrameRate(24.0, 1e-8));
    FbxTickTimeSpan span;
    settings->ReadTimelineSpan(span);
    // The document gives seconds, while the span holds ticks; converting back must give 0.5 and 2
    // again.
    EXPECT_DOUBLE_EQ(span.GetStart().GetSecondsDouble(), 0.5);
    EXPECT_DOUBLE_EQ(span.GetStop().GetSecondsDouble(), 2.0);

    const FbxObjectQuery layers = FbxObjectQuery::ObjectType(FbxDisplayLayer::StaticClassId());
    ASSERT_EQ(scene->RootProperty().GetSrcObjectCountMatching(layers), 1);
    auto* layer = static_cast<FbxDisplayLayer*>(scene->RootProperty().GetSrcObjectMatching(layers, 0));
    EXPECT_EQ(layer->GetMemberCount(), 2);

    // A rate no standard mode has becomes the custom rate.
    ASSERT_TRUE(Load(Document("", "",
                              "<extra><technique profile=\"MAX3D\"><frame_rate>23.5</frame_rate>"
                              "</technique></extra>")));
    EXPECT_EQ(scene->GetGlobalSettings()->GetTimeMode(), 14);
    // The time mode says merely that the rate is a custom one; the number itself must be stored
    // beside it, or 23.5 would be lost.
    EXPECT_DOUBLE_EQ(scene->GetGlobalSettings()->ReadCustomFrameRate(), 23.5);
}

// A reader opened again reads the next document into another scene: nothing of the first scene's nodes is reached.
TEST_F(ColladaNodesTest, AReaderReadsASecondDocumentAfresh)
{
    // The first document defines "T" and aims at it. The second aims at the same id without
    // defining it, so any answer but null there would have to come from the first read.
    const std::string first = Document("<node id=\"T\"/><node id=\"Aim\"><extra><technique profile=\"FBX\">"
                                       "<target>#T</target></technique></extra></node>");
    const std::string second = Document("<node id=\"Aim2\"><extra><technique profile=\"FBX\"><target>#T</target>"
                                        "</technique></extra></node>");
    FbxScene* one = FbxScene::Create(manager, "one");
    // Load is not used here, since it makes a new reader for every document and would hide exactly
    // the state this test is about. The reader is a local, so it is gone before TearDown destroys
    // the manager.
    ColladaNodeReading::Reader shared(*manager, 0, &status);
    ASSERT_TRUE(shared.OpenMemory(first.data(), first.size()));
    ASSERT_TRUE(shared.Read(one));
    FbxNode* aim = one->GetRootNode()->FindChildByName("Aim");
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->GetLookAtTarget(), one->GetRootNode()->FindChildByName("T"));
    // The first scene is destroyed before the second read. An id table kept from that read would
    // now hold pointers to freed nodes, so the reader must empty it on reopening.
    one->Destroy();

    FbxScene* two = FbxScene::Create(manager, "two");
    ASSERT_TRUE(shared.OpenMemory(second.data(), second.size()));
    ASSERT_TRUE(shared.Read(two));
    FbxNode* aim2 = two->GetRootNode()->FindChildByName("Aim2");
    ASSERT_NE(aim2, nullptr);
    EXPECT_EQ(aim2->GetLookAtTarget(), nullptr);
}

TEST_F(ColladaNodesTest, VisualSceneUnitIsConvertedToTheDocumentUnit)
{
    // The document unit is 0.01 m and the visual scene's own unit is 1 m, so lengths are
    // multiplied by 1 / 0.01 = 100, and (1, 2, 3) becomes (100, 200, 300). The small tolerance
    // allows for 0.01 having no exact binary form.
    ASSERT_TRUE(Load(Document("<node id=\"Moved\"><translate>1 2 3</translate></node>", "",
                              "<asset><unit meter=\"1\"/></asset>", "0.01")))
            << AllMessages();
    EXPECT_VEC_NEAR(Vec(Node("Moved")->LclTranslation), 100, 200, 300, 1e-9);

    ASSERT_TRUE(Load(Document("<node id=\"Moved\"><translate>1 2 3</translate></node>", "",
                              "<asset><unit meter=\"0.01\"/></asset>", "0.01")));
    // With equal units the factor is 1 and the numbers must come through untouched, hence the
    // tolerance of 0.
    EXPECT_VEC_NEAR(Vec(Node("Moved")->LclTranslation), 1, 2, 3, 0);
}

// Files written by other programs: Blender 3.4 names its transform elements "location", "rotationZ" ... "scale"
// and writes lights, a camera and JOINT nodes; pycollada wrote the exporter extras and an <instance_node>.
TEST_F(ColladaNodesTest, NodesOfPeerFiles)
{
    const std::string blender = FixtureBytes("blender_keys.dae");
    // FixtureBytes answers an empty string for a file it cannot read, so this check tells a
    // missing fixture apart from a parse failure.
    ASSERT_FALSE(blender.empty());
    ASSERT_TRUE(Load(blender)) << AllMessages();
    EXPECT_FALSE(Reported("is not compatible with FBX")) << AllMessages();
    FbxNode* mover = Node("Mover");
    ASSERT_NE(mover, nullptr);
    // The elements carry other sids than "translate" and "rotateZ", so correct values here show
    // that those names are mapped onto the same stages.
    EXPECT_VEC_NEAR(Vec(mover->LclTranslation), 4, 1, 0.5, 1e-12);
    EXPECT_VEC_NEAR(Vec(mover->LclRotation), 0, 0, 85.94367, 1e-12);
    EXPECT_VEC_NEAR(Vec(mover->LclScaling), 2, 2, 2, 0);
    // Order 0 is XYZ, in which X turns first.
    EXPECT_EQ(Val(mover->RotationOrder), 0);
    ASSERT_NE(Node("Spot")->GetLight(), nullptr);
    EXPECT_EQ(Val(Node("Spot")->GetLight()->LightType), FbxLight::eSpot);
    // The spot light gets the correction of -90 about X, and the point light further down gets
    // none, just as in the hand-written document of the first test.
    EXPECT_VEC_NEAR(Vec(Node("Spot")->PostRotation), -90, 0, 0, 0);
    EXPECT_EQ(Val(Node("Sun")->GetLight()->LightType), FbxLight::eDirectional);
    EXPECT_EQ(Val(Node("Lamp")->GetLight()->LightType), FbxLight::ePoint);
    EXPECT_VEC_NEAR(Vec(Node("Lamp")->PostRotation), 0, 0, 0, 0);
    FbxNode* camera = Node("Cam");
    ASSERT_NE(camera->GetCamera(), nullptr);
    EXPECT_VEC_NEAR(Vec(camera->LclRotation), 80.21409, 0, 0, 1e-12);
    EXPECT_VEC_NEAR(Vec(camera->PostRotation), 0, -90, 0, 0);
    FbxNode* root = Node("Root");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetSkeleton(), nullptr);
    EXPECT_EQ(root->GetSkeleton()->Kind(), FbxSkeleton::eLimbNode);
    // The id carries the armature's prefix and the name does not, so the two can be told apart.
    EXPECT_STREQ(root->FindProperty("COLLADA_ID").GetText().GetChars(), "Rig_Root");
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "Tip");
    // Messages name a node by its id, "Rig_Tip", although the node built from it is called "Tip".
    EXPECT_TRUE(Reported("The unsupported technique element with profile \"blender\" in node element \"Rig_Tip\""));
    // The skinned box takes its controller's mesh and its name.
    FbxNode* box = Node("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->GetMesh(), nullptr);

    // The keys of each named element land on the property the element went to.
    FbxAnimLayer* layer = reader->GetDefaultLayer();
    ASSERT_NE(layer, nullptr);
    // The first entry is spelled std::pair so that the element type of the list can be deduced;
    // the bare braces after it then convert to that type. This works because the listed properties
    // share one type.
    for (const auto& [property, channel] : {std::pair{&mover->LclTranslation, "X"},
                                            {&mover->LclTranslation, "Z"},
                                            {&mover->LclRotation, "Z"},
                                            {&mover->LclScaling, "Y"},
                                            {&camera->LclTranslation, "X"}}) {
        SCOPED_TRACE(std::string(property->GetNameChars()) + "." + channel);
        // The last argument false means that a missing curve is not created. With true the lookup
        // would make an empty curve and the null check below could never fail.
        auto* curve = static_cast<FbxAnimCurve*>(property->GetCurve(layer, property->GetNameChars(), channel, false));
        ASSERT_NE(curve, nullptr);
        EXPECT_GE(curve->KeyGetCount(), 2);
    }

    // Sampled as <matrix sid="transform">: baked, and the matrix keys split over the three properties.
    const std::string sampled = FixtureBytes("blender_sampled.dae");
    ASSERT_FALSE(sampled.empty());
    ASSERT_TRUE(Load(sampled)) << AllMessages();
    // Load has destroyed the previous scene and reader, so the node and the layer held from the
    // first file are dangling and must be fetched again before use.
    mover = Node("Mover");
    ASSERT_NE(mover, nullptr);
    // A matrix that translation, rotation and scaling hold exactly is nothing to say.
    EXPECT_FALSE(Reported("is not compatible with FBX")) << AllMessages();
    EXPECT_FALSE(Reported("skewed")) << AllMessages();
    // The values now come from taking a sampled matrix apart instead of from separate elements, so
    // the tolerance is wider than for the first file.
    EXPECT_VEC_NEAR(Vec(mover->LclTranslation), 4, 1, 0.5, 1e-5);
    EXPECT_VEC_NEAR(Vec(mover->LclScaling), 2, 2, 2, 1e-5);
    layer = reader->GetDefaultLayer();
    auto* tx = static_cast<FbxAnimCurve*>(mover->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false));
    ASSERT_NE(tx, nullptr);
    // Every sampled matrix key gives one key on the channel, including samples at which the value
    // does not change.
    EXPECT_EQ(tx->KeyGetCount(), 10);

    const std::string extras = FixtureBytes("pycollada_extras.dae");
    ASSERT_FALSE(extras.empty());
    Load(extras);
    // Two <instance_geometry>: the first mesh on the node, the second on a child named after its geometry.
    FbxNode* two = Node("Two");
    ASSERT_NE(two, nullptr);
    EXPECT_NE(two->GetMesh(), nullptr);
    ASSERT_EQ(two->GetChildCount(), 1);
    EXPECT_STREQ(two->GetChild(0)->GetName(), "Tri2");
    EXPECT_NE(two->GetChild(0)->GetMesh(), nullptr);
    // Two different geometries must give two mesh objects; finding the same one twice would mean
    // that the second instance had been resolved to the first.
    EXPECT_NE(two->GetMesh(), two->GetChild(0)->GetMesh());
    EXPECT_DOUBLE_EQ(Val(Node("Hidden")->Visibility), 0.0);
    EXPECT_VEC_NEAR(Vec(Node("Hidden")->LclTranslation), 0, 1, 0, 0);
    EXPECT_DOUBLE_EQ(Val(Node("Ghost")->Visibility), 0.0);
    EXPECT_EQ(Node("Aim")->GetLookAtTarget(), Node("Two"));
    // "User" holds an <instance_node>, so its one child is a copy of the library node "Part", with
    // that node's own translation and mesh.
    ASSERT_EQ(Node("User")->GetChildCount(), 1);
    EXPECT_STREQ(Node("User")->GetChild(0)->GetName(), "Part");
    EXPECT_VEC_NEAR(Vec(Node("User")->GetChild(0)->LclTranslation), 0, 0, 5, 0);
    EXPECT_NE(Node("User")->GetChild(0)->GetMesh(), nullptr);
    FbxGlobalSettings* settings = scene->GetGlobalSettings();
    EXPECT_EQ(settings->GetTimeMode(), FbxTickTime::ModeForFrameRate(25.0, 1e-8));
    FbxTickTimeSpan span;
    settings->ReadTimelineSpan(span);
    EXPECT_DOUBLE_EQ(span.GetStart().GetSecondsDouble(), 0.5);
    EXPECT_DOUBLE_EQ(span.GetStop().GetSecondsDouble(), 4.0);
    const FbxObjectQuery layers = FbxObjectQuery::ObjectType(FbxDisplayLayer::StaticClassId());
    ASSERT_EQ(scene->RootProperty().GetSrcObjectCountMatching(layers), 1);
    auto* front = static_cast<FbxDisplayLayer*>(scene->RootProperty().GetSrcObjectMatching(layers, 0));
    EXPECT_STREQ(front->GetName(), "Front");
    EXPECT_TRUE(front->IsMember(Node("Two")));
    EXPECT_TRUE(front->IsMember(Node("Hidden")));
}

// ---- transforms ----

struct TransformCase {
    // Names the case in the trace, so that a failure inside the loop says which row it belongs to.
    const char* what;
    // The transform elements as they stand in the node. They compose from left to right as
    // matrices on column vectors, so the element written last acts on a point first.
    const char* elements;
    // Whether the reader is expected to report the transform as skewed. It is compared for
    // equality, so a needless message fails the test as much as a missing one.
    bool skewed;
    FbxVec4d translation;
    // Degrees, with each angle at the position of its own axis whatever the order of turning: X
    // 10, Y 20 and Z 30 is {10, 20, 30} in every row, and the order field alone tells them apart.
    FbxVec4d rotation;
    FbxVec4d scaling;
    // FBX order numbers list the axis that turns first in first place: 0 is XYZ, 3 YXZ, 4 ZXY and
    // 5 ZYX. Since the last element written turns first, Z Y X in the document is 0 and X Y Z is
    // 5. Where one axis is absent its place is free, as with X then Z, where the expected number
    // is 4.
    int rotationOrder;
};

TEST_F(ColladaTransformsTest, ElementsMapOntoThePipelineOrAreBaked)
{
    // The expected scaling of rows without a <scale>; zero below does the same for translation and
    // rotation.
    const FbxVec4d one{1, 1, 1, 0};
    const FbxVec4d zero{};
    // The rows that start with an identity <matrix> leave the product as it is but force baking,
    // since a matrix is no stage of the pipeline. Rotating 90 about Z and then translating (1, 0,
    // 0) gives (0, 1, 0), because the move is turned as well. Translate, scale by 2, translate
    // gives (1, 0 + 2 * 1, 0) = (1, 2, 0). The skew turns the X axis into (1, 1, 0), which is 45
    // degrees about Z with length sqrt(2).
    const TransformCase cases[] = {
            {"named TRS, written Z Y X",
             "<translate sid=\"translate\">1 2 3</translate>"
             "<rotate sid=\"rotateZ\">0 0 1 30</rotate><rotate sid=\"rotateY\">0 1 0 20</rotate>"
             "<rotate sid=\"rotateX\">1 0 0 10</rotate><scale sid=\"scale\">2 3 4</scale>",
             false,
             {1, 2, 3, 0},
             {10, 20, 30, 0},
             {2, 3, 4, 0},
             0},
            {"rotations written X Y Z",
             "<rotate sid=\"rotateX\">1 0 0 10</rotate>"
             "<rotate sid=\"rotateY\">0 1 0 20</rotate><rotate sid=\"rotateZ\">0 0 1 30</rotate>",
             false,
             zero,
             {10, 20, 30, 0},
             one,
             5},
            {"rotations written Y X Z",
             "<rotate sid=\"rotateY\">0 1 0 20</rotate>"
             "<rotate>1 0 0 10</rotate><rotate sid=\"RotZ\">0 0 1 30</rotate>",
             false,
             zero,
             {10, 20, 30, 0},
             one,
             4},
            {"two rotations, X then Z: Z turns first",
             "<rotate sid=\"rotateX\">1 0 0 10</rotate><rotate sid=\"rotateZ\">0 0 1 30</rotate>",
             false,
             zero,
             {10, 0, 30, 0},
             one,
             4},
            {"two rotations, Y then X: X turns first",
             "<rotate>0 1 0 20</rotate><rotate>1 0 0 10</rotate>",
             false,
             zero,
             {10, 20, 0, 0},
             one,
             0},
            {"two rotations, X then Y: Y turns first",
             "<rotate>1 0 0 10</rotate><rotate>0 1 0 20</rotate>",
             false,
             zero,
             {10, 20, 0, 0},
             one,
             3},
            {"two translations add up",
             "<translate>1 0 0</translate><translate sid=\"location\">0 2 0</translate>",
             false,
             {1, 2, 0, 0},
             zero,
             one,
             0},
            {"an origin adds to the translation",
             "<translate sid=\"origin\">1 2 3</translate>"
             "<translate sid=\"translate\">1 0 0</translate>",
             false,
             {2, 2, 3, 0},
             zero,
             one,
             0},
            {"a missing value is 0",
             "<translate>5</translate><scale>2 2</scale>",
             false,
             {5, 0, 0, 0},
             zero,
             {2, 2, 0, 0},
             0},
            {"an axis of length 2 is normalised", "<rotate>0 0 2 30</rotate>", false, zero, {0, 0, 30, 0}, one, 0},
            {"a zero axis is no rotation", "<rotate>0 0 0 30</rotate>", false, zero, zero, one, 0},
            {"unknown sid with angle 0",
             "<rotate sid=\"foo\">0 0 1 0</rotate><translate>1 2 3</translate>",
             false,
             {1, 2, 3, 0},
             zero,
             one,
             0},
            {"three translations",
             "<translate>1 0 0</translate><translate>0 1 0</translate>"
             "<translate>0 0 1</translate>",
             false,
             {1, 1, 1, 0},
             zero,
             one,
             0},
            {"matrix", "<matrix>1 0 0 4 0 1 0 5 0 0 1 6 0 0 0 1</matrix>", false, {4, 5, 6, 0}, zero, one, 0},
            {"translate then rotate",
             "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix><translate>1 2 3</translate>"
             "<rotate>0 0 1 90</rotate>",
             false,
             {1, 2, 3, 0},
             {0, 0, 90, 0},
             one,
             0},
            {"rotate then translate",
             "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix><rotate>0 0 1 90</rotate>"
             "<translate>1 0 0</translate>",
             false,
             {0, 1, 0, 0},
             {0, 0, 90, 0},
             one,
             0},
            {"baked axis of length 2 is normalised",
             "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
             "<rotate>0 0 2 90</rotate><scale>2 2 2</scale>",
             false,
             zero,
             {0, 0, 90, 0},
             {2, 2, 2, 0},
             0},
            {"baked zero axis", "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix><rotate>0 0 0 90</rotate>", false, zero,
             zero, one, 0},
            {"baked zero scaling",
             "<matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix><rotate>0 0 1 30</rotate>"
             "<scale>0 0 0</scale>",
             false, zero, zero, zero, 0},
            {"rotate then translate, no matrix",
             "<rotate sid=\"rotateZ\">0 0 1 90</rotate><translate sid=\"translate\">1 0 0</translate>",
             false,
             {0, 1, 0, 0},
             {0, 0, 90, 0},
             one,
             0},
            {"translate, scale, translate",
             "<translate>1 0 0</translate><scale>2 2 2</scale><translate>0 1 0</translate>",
             false,
             {1, 2, 0, 0},
             zero,
             {2, 2, 2, 0},
             0},
            {"a look-at in its place: translated after it is aimed",
             "<translate>1 0 0</translate><lookat>10 0 0  0 0 0  0 1 0</lookat>",
             false,
             {11, 0, 0, 0},
             {0, 90, 0, 0},
             one,
             0},
            {"a skew composes, and is drawn without it",
             "<translate>1 0 0</translate><skew>45 1 0 0 0 1 0</skew>",
             true,
             {1, 0, 0, 0},
             {0, 0, 45, 0},
             {std::sqrt(2.0), 1, 1, 0},
             0},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row is read into a fresh scene, so nothing from one row can satisfy the next. The
        // read has to succeed for the skewed row too.
        ASSERT_TRUE(Load(Document(std::string("<node id=\"N\">") + c.elements + "</node>"))) << AllMessages();
        FbxNode* node = Node("N");
        ASSERT_NE(node, nullptr);
        // Only a skew is something translation, rotation and scaling cannot hold.
        EXPECT_FALSE(Reported("is not compatible with FBX")) << AllMessages();
        EXPECT_EQ(Reported("The transform of node \"N\" is skewed"), c.skewed) << AllMessages();
        EXPECT_VEC_NEAR(Vec(node->LclTranslation), c.translation.x, c.translation.y, c.translation.z, 1e-9);
        EXPECT_VEC_NEAR(Vec(node->LclRotation), c.rotation.x, c.rotation.y, c.rotation.z, 1e-9);
        EXPECT_VEC_NEAR(Vec(node->LclScaling), c.scaling.x, c.scaling.y, c.scaling.z, 1e-9);
        // Starts at a value that is no rotation order, so a call that wrote nothing would show up
        // as a mismatch and not pass as order 0.
        int32_t order = -1;
        node->PivotRotationOrder(0, order);
        EXPECT_EQ(order, c.rotationOrder);
        // The order is held in the pivot set and in the property, and both must say the same.
        EXPECT_EQ(Val(node->RotationOrder), c.rotationOrder);
        // In the FBX SDK type 1 is RSrs, where a child's transform is simply multiplied onto its
        // parent's. That is how nested COLLADA nodes compose; under the other types a scaled
        // parent would place its children differently.
        EXPECT_EQ(Val(node->InheritType), 1);
    }
}

// The stages are written in the order in which the FBX pipeline multiplies them. Each pivot is
// followed later by its inverse, (0, 1, 0) by (0, -1, 0) and (0, 0, 3) by (0, 0, -3), and this
// pairing is what lets a single pivot value stand for both elements.
TEST_F(ColladaTransformsTest, PivotsAndOrientationsOfNamedElements)
{
    // The stages of a Maya-style joint, each named by its sid.
    const std::string stages = "<translate sid=\"translate\">1 0 0</translate>"
                               "<translate sid=\"rotatePivotTranslation\">0.5 0 0</translate>"
                               "<translate sid=\"rotatePivot\">0 1 0</translate>"
                               "<rotate sid=\"jointOrientZ\">0 0 1 45</rotate>"
                               "<rotate sid=\"rotateAxisX\">1 0 0 15</rotate>"
                               "<translate sid=\"rotatePivotInverse\">0 -1 0</translate>"
                               "<translate sid=\"scalePivotTranslation\">0 0 2</translate>"
                               "<translate sid=\"scalePivot\">0 0 3</translate>"
                               "<scale sid=\"scale\">1 1 1</scale>"
                               "<translate sid=\"scalePivotInverse\">0 0 -3</translate>";
    // An unknown sid makes the node incompatible: the whole product is baked, and nothing is lost.
    ASSERT_TRUE(Load(Document("<node id=\"N\">" + stages + "<rotate sid=\"odd\">0 0 1 12</rotate></node>")))
            << AllMessages();
    ASSERT_NE(Node("N"), nullptr);
    // Once baked, the pivot is already contained in the translation. A pivot left set beside it
    // would be applied twice.
    EXPECT_VEC_NEAR(Node("N")->PivotRotationPivot(0), 0, 0, 0, 0);
    EXPECT_FALSE(Reported("is not compatible with FBX"));

    // Beside a twin baked by a rotation of an unknown sid and no angle.
    ASSERT_TRUE(Load(Document("<node id=\"N\">" + stages + "</node><node id=\"B\">" + stages
                              + "<rotate sid=\"odd\">0 0 1 0</rotate></node>")))
            << AllMessages();
    // B has the same stages plus a rotation by 0 degrees under an unknown sid. That changes
    // nothing in the product but forces baking, so B serves as the reference for N.
    FbxNode* node = Node("N");
    EXPECT_FALSE(Reported("is not compatible with FBX")) << AllMessages();
    // The stages make the matrix the elements make in the order written, as the baked twin does.
    const FbxTickTime rest(FbxTickTime::kInfinite);
    // Infinite time asks for the transform without animation, built from the plain property
    // values.
    const FbxAffineMatrix staged = node->EvaluateLocalTransform(rest, 0, false, true);
    // Compare answers 0 when the matrices agree within the tolerance. The two nodes reach this
    // matrix in different ways, one through pivots and the other through a plain product, so
    // agreement shows that the stages went to the right places.
    EXPECT_EQ(staged.Compare(Node("B")->EvaluateLocalTransform(rest, 0, false, true), 1e-9), 0);
    // Confirms that the twin really was baked; if it had kept its pivots, the comparison above
    // would prove nothing.
    EXPECT_VEC_NEAR(Node("B")->PivotRotationPivot(0), 0, 0, 0, 0);
    EXPECT_VEC_NEAR(Vec(node->LclTranslation), 1, 0, 0, 0);
    // The rotatePivotTranslation becomes the rotation offset, which stays apart from the pivot
    // itself; likewise the scalePivotTranslation becomes the scaling offset below.
    EXPECT_VEC_NEAR(node->PivotRotationOffset(0), 0.5, 0, 0, 0);
    EXPECT_VEC_NEAR(node->PivotRotationPivot(0), 0, 1, 0, 0);
    EXPECT_VEC_NEAR(node->PivotScalingOffset(0), 0, 0, 2, 0);
    EXPECT_VEC_NEAR(node->PivotScalingPivot(0), 0, 0, 3, 0);
    EXPECT_VEC_NEAR(node->PivotPreRotation(0), 0, 0, 45, 0);
    // The pipeline applies the inverse of the post-rotation, so an axis turned by +15 in the
    // document has to be stored as -15 to come out the same.
    EXPECT_VEC_NEAR(node->PivotPostRotation(0), -15, 0, 0, 0);
    // The properties follow the pivot set.
    EXPECT_VEC_NEAR(Vec(node->PreRotation), 0, 0, 45, 0);
    EXPECT_VEC_NEAR(Vec(node->PostRotation), -15, 0, 0, 0);
    EXPECT_VEC_NEAR(Vec(node->RotationPivot), 0, 1, 0, 0);
    // Without this flag the pre- and post-rotation checked above would be ignored on evaluation.
    EXPECT_TRUE(node->GetRotationActive());
}

TEST_F(ColladaTransformsTest, WarningsAndUnknownElements)
{
    // <foo/> stands between two rotations, so a reader that gave up at the first unknown child
    // would miss the second rotation and the skew.
    ASSERT_TRUE(Load(Document("<node id=\"N\"><rotate sid=\"rotateZ\">0 0 1 30</rotate><foo/>"
                              "<rotate sid=\"rotateX\">1 0 0 10</rotate><skew>45 1 0 0 0 1 0</skew></node>")))
            << AllMessages();
    FbxNode* node = Node("N");
    ASSERT_NE(node, nullptr);
    // An unknown child is named once, by the node's builder, and the transform elements around it all count; the
    // skew is composed (and said, as a node's transform cannot hold it).
    EXPECT_FALSE(Reported("<skew> is not supported"));
    // Both the node's builder and the transform pass walk over these children; counting exactly 1
    // makes sure that just one of them speaks up.
    EXPECT_EQ(Count("Structure foo unknown"), 1) << AllMessages();
    EXPECT_TRUE(Reported("The transform of node \"N\" is skewed")) << AllMessages();
    EXPECT_FALSE(Reported("is not compatible"));

    // A <scale> of a sid no stage has is baked, not lost.
    ASSERT_TRUE(Load(Document("<node id=\"N\"><scale sid=\"size\">2 2 2</scale>"
                              "<translate sid=\"translate\">1 1 1</translate></node>")))
            << AllMessages();
    EXPECT_VEC_NEAR(Vec(Node("N")->LclScaling), 2, 2, 2, 1e-12);
    // The scale is written before the translation and so multiplies it: 2 * 1 = 2 on every axis. A
    // result of 1 would mean that the scale had been taken as an ordinary stage behind the move.
    EXPECT_VEC_NEAR(Vec(Node("N")->LclTranslation), 2, 2, 2, 1e-12);
}

// One two-key scalar animation of the target.
std::string Keys(const std::string& id, const std::string& target)
{
    // Builds the chain that a reader has to follow backwards: the channel names a sampler, the
    // sampler names an input and an output source, and each source reads its array through an
    // accessor. The keys are 3 at time 0 and 7 at time 1. All inner ids are derived from the given
    // one, so two calls in one document need different ids.
    return "<animation id=\"" + id + "\"><source id=\"" + id + "-in\"><float_array id=\"" + id
           + "-in-a\" count=\"2\">0 1</float_array><technique_common><accessor source=\"#" + id
           + "-in-a\" count=\"2\"><param name=\"TIME\" type=\"float\"/></accessor></technique_common></source>"
             "<source id=\""
           + id + "-out\"><float_array id=\"" + id
           + "-out-a\" count=\"2\">3 7</float_array>"
             "<technique_common><accessor source=\"#"
           + id
           + "-out-a\" count=\"2\"><param type=\"float\"/></accessor>"
             "</technique_common></source><sampler id=\""
           + id + "-s\"><input semantic=\"INPUT\" source=\"#" + id + "-in\"/><input semantic=\"OUTPUT\" source=\"#" + id
           + "-out\"/></sampler><channel source=\"#" + id + "-s\" target=\"" + target + "\"/></animation>";
}

TEST_F(ColladaTransformsTest, AnimationsFollowTheElementTheyTarget)
{
    // Five targets of different kinds: an angle, one component of a translation, a visibility for
    // which the node has no element, a camera value and one colour component. The sids written in
    // the documents below have to match these paths.
    const std::string animations = "<library_animations>" + Keys("a1", "N/rotateZ.ANGLE") + Keys("a2", "N/translate.Y")
                                   + Keys("a3", "N/visibility") + Keys("a4", "C/yfov") + Keys("a5", "L/color.G")
                                   + "</library_animations>";
    const std::string libraries =
            animations
            + "<library_cameras><camera id=\"C\"><optics><technique_common><perspective><yfov sid=\"yfov\">40</yfov>"
              "</perspective></technique_common></optics></camera></library_cameras>"
              "<library_lights><light id=\"L\"><technique_common><point><color sid=\"color\">1 1 1</color></point>"
              "</technique_common></light></library_lights>";
    // Captures by reference, so that it asks the reader of the latest Load for its layer; a layer
    // kept in a variable would belong to a scene already destroyed. A null channel is passed for
    // scalar properties, which have no named components.
    auto curve = [&](const FbxObjectProperty& property, const char* channel) {
        return static_cast<FbxAnimCurve*>(
                property.GetCurve(reader->GetDefaultLayer(), property.GetNameChars(), channel, false));
    };

    ASSERT_TRUE(Load(Document("<node id=\"N\"><translate sid=\"translate\">0 0 0</translate>"
                              "<rotate sid=\"rotateZ\">0 0 1 0</rotate></node>"
                              "<node id=\"CN\"><instance_camera url=\"#C\"/></node>"
                              "<node id=\"LN\"><instance_light url=\"#L\"/></node>",
                              libraries)))
            << AllMessages();
    FbxNode* node = Node("N");
    ASSERT_NE(curve(node->LclRotation, "Z"), nullptr);
    EXPECT_EQ(curve(node->LclRotation, "Z")->KeyGetCount(), 2);
    ASSERT_NE(curve(node->LclTranslation, "Y"), nullptr);
    // The animation named Y alone, so X must stay without a curve and not receive a constant one.
    EXPECT_EQ(curve(node->LclTranslation, "X"), nullptr);
    EXPECT_NE(curve(node->Visibility, nullptr), nullptr);
    FbxCamera* camera = Node("CN")->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(curve(camera->Property(FbxCamera::FieldOfView), nullptr), nullptr);
    FbxLight* light = Node("LN")->GetLight();
    ASSERT_NE(light, nullptr);
    // The green component lands on the channel called "Y", since components go by position: R, G,
    // B become X, Y, Z.
    EXPECT_NE(curve(light->Color, "Y"), nullptr);

    // Baked, the element animations have no property of their own to go to.
    ASSERT_TRUE(Load(Document("<node id=\"N\"><matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>"
                              "<translate sid=\"translate\">0 0 0</translate>"
                              "<rotate sid=\"rotateZ\">0 0 1 0</rotate></node>",
                              libraries)))
            << AllMessages();
    // The earlier pointer belonged to the scene that Load has just destroyed.
    node = Node("N");
    // The <matrix> forces baking, so the rotation property no longer stands for the element
    // "rotateZ" alone. Putting its keys there would animate a different motion.
    EXPECT_EQ(curve(node->LclRotation, "Z"), nullptr);
    EXPECT_EQ(curve(node->LclTranslation, "Y"), nullptr);
    // Visibility does not depend on how the transform was read, so its keys survive the baking.
    EXPECT_NE(curve(node->Visibility, nullptr), nullptr);
    // ... and the log says so, once.
    EXPECT_EQ(Count("COLLADA: 2 animation channels of node \"N\" not read: the node's transform elements come in an "
                    "order, or of a kind, that one translation, rotation and scaling cannot follow"),
              1)
            << AllMessages();

    // Keyed elements written turn first, move second: the keys stay on their stages, which the pipeline applies
    // move first, as the program that keyed them does; said once.
    ASSERT_TRUE(Load(Document("<node id=\"N\"><rotate sid=\"rotateZ\">0 0 1 90</rotate>"
                              "<translate sid=\"translate\">1 0 0</translate></node>",
                              libraries)))
            << AllMessages();
    node = Node("N");
    EXPECT_NE(curve(node->LclRotation, "Z"), nullptr);
    EXPECT_NE(curve(node->LclTranslation, "Y"), nullptr);
    // The translation keeps the written (1, 0, 0). Composed as written it would be (0, 1, 0), as
    // the unkeyed reading below shows, but then the Y keys would apply to a value they were not
    // made for.
    EXPECT_VEC_NEAR(Vec(node->LclTranslation), 1, 0, 0, 0);
    EXPECT_EQ(Count("COLLADA: 1 transform order of node \"N\" not read: the node is keyed element by element"), 1)
            << AllMessages();
    // Unkeyed, the same elements compose as written.
    ASSERT_TRUE(Load(Document("<node id=\"N\"><rotate sid=\"rotateZ\">0 0 1 90</rotate>"
                              "<translate sid=\"translate\">1 0 0</translate></node>")))
            << AllMessages();
    // Without keys nothing ties a value to its element, so the product is baked: (1, 0, 0) turned
    // 90 degrees about Z is (0, 1, 0).
    EXPECT_VEC_NEAR(Vec(Node("N")->LclTranslation), 0, 1, 0, 1e-12);
    EXPECT_FALSE(Reported("transform order")) << AllMessages();
}

struct LookAtCase {
    const char* what;
    // Nine numbers in three groups, as <lookat> takes them: the eye, the point of interest and the
    // up vector.
    const char* values;
    FbxVec4d rotation;
    // True where the three vectors fix no orientation. The reader then has to leave the rotation
    // at zero and say so in a message about the <lookat>.
    bool degenerate;
};

TEST_F(ColladaTransformsTest, LookAtAimsTheCamera)
{
    // From (10, 0, 0) towards the origin the view runs down -X, and turning -Z onto -X takes 90
    // degrees about Y. An up vector of (0, 1, 1) is not square to the view; dropping its part
    // along Z leaves (0, 1, 0), so it is still usable. The three degenerate rows give a view of
    // length zero, an up vector parallel to the view and an up vector of length zero.
    const LookAtCase cases[] = {
            {"down -Z", "0 0 10  0 0 0  0 1 0", {0, 0, 0, 0}, false},
            {"down -X", "10 0 0  0 0 0  0 1 0", {0, 90, 0, 0}, false},
            {"an up vector leaning towards the view", "0 0 10  0 0 0  0 1 1", {0, 0, 0, 0}, false},
            {"eye on the interest point", "1 1 1  1 1 1  0 1 0", {0, 0, 0, 0}, true},
            {"up along the line of sight", "0 0 10  0 0 0  0 0 1", {0, 0, 0, 0}, true},
            {"zero up", "0 0 10  0 0 0  0 0 0", {0, 0, 0, 0}, true},
    };
    for (const LookAtCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(Document(std::string("<node id=\"Eye\"><lookat>") + c.values
                                          + "</lookat><instance_camera url=\"#Cam\"/></node>",
                                  kCameras)))
                << AllMessages();
        FbxNode* node = Node("Eye");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->GetCamera(), nullptr);
        const FbxVec4d rotation = Vec(node->LclRotation);
        // Normalising a vector of length zero would yield NaN. This check says so plainly, where
        // the comparison below would merely report a mismatch.
        EXPECT_TRUE(std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z));
        EXPECT_VEC_NEAR(rotation, c.rotation.x, c.rotation.y, c.rotation.z, 1e-9);
        // The aim goes into the node's rotation, while the camera's fixed -90 about Y stays in the
        // post-rotation. The angles expected in the table therefore do not include it.
        EXPECT_VEC_NEAR(node->PivotPostRotation(0), 0, -90, 0, 0);
        EXPECT_EQ(Reported("The <lookat> of node \"Eye\""), c.degenerate) << AllMessages();
    }

    // The camera takes the eye, the interest and the distance between them.
    ASSERT_TRUE(Load(Document("<node id=\"Eye\"><lookat>0 3 4  0 0 0  0 2 0</lookat>"
                              "<instance_camera url=\"#Cam\"/></node>",
                              kCameras)));
    FbxCamera* camera = Node("Eye")->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_VEC_NEAR(Vec(camera->Property(FbxCamera::Position)), 0, 3, 4, 0);
    EXPECT_VEC_NEAR(Vec(camera->Property(FbxCamera::InterestPosition)), 0, 0, 0, 0);
    // The up vector is written with length 2 and has to arrive normalised.
    EXPECT_VEC_NEAR(Vec(camera->Property(FbxCamera::UpVector)), 0, 1, 0, 0);
    // The distance from (0, 3, 4) to the origin is sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(camera->Property(FbxCamera::FocusDistance).GetDouble(), 5.0);
    EXPECT_EQ(FbxCamera::ReadEnum(camera->Property(FbxCamera::FocusSource)), 0);
}

// The documents of tests/data/collada/faults, one fault of the reader each, read whole: where their nodes stand
// (the world positions assimp 5.2 gives them), what their meshes hold and what the log says.
TEST_F(ColladaNodesTest, FaultDocumentsReadAsTheirElementsSay)
{
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a lambda that
    // answers one. For a missing node the far-off point makes the caller's comparison fail, so the
    // test goes on without dereferencing null.
    const auto world = [&](const char* name) {
        FbxNode* node = Node(name);
        EXPECT_NE(node, nullptr) << name;
        return node != nullptr ? node->EvaluateGlobalTransform().GetTranslation() : FbxVec4d{1e9, 1e9, 1e9, 0};
    };
    // Every library kind given twice: what stands in the second ones is found.
    ASSERT_TRUE(Load(FixtureBytes("faults/two_libraries.dae"))) << AllMessages();
    ASSERT_NE(Node("Placed"), nullptr) << AllMessages();
    ASSERT_NE(Node("Placed")->GetMesh(), nullptr);
    // The mesh and the material are looked up in libraries of their own, so this node ties
    // together what the reader found across the repeated ones.
    ASSERT_EQ(Node("Placed")->GetMaterialCount(), 1);
    EXPECT_STREQ(Node("Placed")->GetMaterial(0)->GetName(), "red");
    EXPECT_VEC_NEAR(world("Placed"), 0, 1, 0, kTolerance);
    EXPECT_FALSE(Reported("ERROR")) << AllMessages();

    ASSERT_TRUE(Load(FixtureBytes("faults/transform_order.dae"))) << AllMessages();
    EXPECT_VEC_NEAR(world("Up"), 0, 2, 0, kTolerance);
    EXPECT_VEC_NEAR(world("Right"), 2, 0, 0, kTolerance);

    ASSERT_TRUE(Load(FixtureBytes("faults/lookat.dae"))) << AllMessages();
    EXPECT_VEC_NEAR(world("Eye"), 2, 1, 0, kTolerance);
    EXPECT_VEC_NEAR(world("Aimed"), -2, -1, -1, kTolerance);

    // Matrix nodes: nothing said for the one of translation, rotation and scaling; the sheared one once.
    ASSERT_TRUE(Load(FixtureBytes("faults/matrix_nodes.dae"))) << AllMessages();
    EXPECT_VEC_NEAR(world("Placed"), -2, 1, 0, kTolerance);
    // The rotation is checked beside the position, to show that the matrix was split and not
    // merely moved into place.
    EXPECT_VEC_NEAR(Vec(Node("Placed")->LclRotation), 0, 0, 90, kTolerance);
    EXPECT_FALSE(Reported("is not compatible")) << AllMessages();
    // Two nodes carry a matrix and just one is sheared, so a count of 2 would mean a message for
    // the node that can be held exactly.
    EXPECT_EQ(Count("skewed"), 1) << AllMessages();
    EXPECT_TRUE(Reported("The transform of node \"Sheared\" is skewed (its axes up to 26.6 degrees off square)"))
            << AllMessages();

    // The documents whose values were refused: each reads its cube.
    for (const char* name : {"faults/non_finite.dae", "faults/input_set.dae", "faults/shared_array.dae",
                             "faults/unnamed_params.dae"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Load(FixtureBytes(name))) << AllMessages();
        ASSERT_NE(Node("Cube"), nullptr) << AllMessages();
        FbxMesh* mesh = Node("Cube")->GetMesh();
        ASSERT_NE(mesh, nullptr) << AllMessages();
        // Compared as std::string, because == on two const char pointers would compare addresses
        // and not the text.
        const bool nonFinite = std::string(name) == "faults/non_finite.dae";
        // Six faces of two triangles make 12. The non-finite document has one further triangle,
        // which must be kept even though it cannot be drawn.
        EXPECT_EQ(mesh->GetPolygonCount(), nonFinite ? 13 : 12);
        for (int i = 0; i < 8; ++i) {
            const FbxVec4d p = mesh->GetControlPointAt(i);
            // A corner of a cube of edge 1 about the origin has coordinates of 0.5 or -0.5, so
            // their absolute values add up to 3 * 0.5 = 1.5. These numbers are exact in binary, so
            // plain equality is right.
            EXPECT_EQ(std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]), 1.5) << "point " << i;
        }
        FbxGeometryLayer* layer0 = mesh->GetLayer(0);
        ASSERT_NE(layer0, nullptr);
        ASSERT_NE(layer0->GetNormals(), nullptr);
        EXPECT_EQ(layer0->GetNormals()->GetDirectArray()->GetVec4dAt(5)[2], 1.0);
        // A second layer would mean that the normals and the texture coordinates had been split
        // up, and code that looks at layer 0 alone would not see the latter.
        EXPECT_EQ(mesh->GetLayerCount(), 1);
        if (std::string(name) != "faults/shared_array.dae" && std::string(name) != "faults/unnamed_params.dae") {
            ASSERT_NE(layer0->GetUVs(), nullptr) << "the texture coordinates go to the first layer";
        }
        // The message must appear for the one document with a bad normal and stay away for the
        // other three.
        EXPECT_EQ(Reported("normal value"), nonFinite) << AllMessages();
        if (nonFinite) {
            // Read as what they are; whoever draws the mesh leaves out what cannot be drawn.
            EXPECT_TRUE(std::isnan(mesh->GetControlPointAt(8)[0]));
            // Infinity is kept in the texture coordinates just as NaN is kept in the control
            // points; the bad normal, in contrast, is refused and counted in the message below.
            EXPECT_TRUE(std::isinf(layer0->GetUVs()->GetDirectArray()->GetVec2dAt(6).x));
            EXPECT_TRUE(Reported("COLLADA: 1 normal value of mesh \"Cube\" not read")) << AllMessages();
        }
    }
}

// Documents of the COLLADA conformance suite (in the corpus folder, the setting TESS_CORPUS_DIR) of the same
// features: a morph controller in a second <library_controllers>, and UVs read by an accessor whose named params
// sit behind three unnamed ones, from the array the positions' source holds.
TEST_F(ColladaNodesTest, ConformanceSuiteDocumentsOfTheseFeatures)
{
    const std::string suite = TessTest::CorpusDir() + "/collada-cts/StandardDataSets/";
    // Works like the fixture's own file helper but starts from the corpus folder. A file that
    // cannot be opened gives an empty string, which the skip below relies on.
    const auto bytes = [&](const std::string& path) {
        std::ifstream in(suite + path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    };
    const std::string morph = bytes("collada/choices_of_libraries/multiple/library_controllers_morph/"
                                    "library_controllers_morph.dae");
    const std::string shared = bytes("1_5/collada/library_geometries/geometry/mesh/source/technique_common/accessor/"
                                     "shared_array/shared_array.dae");
    // The suite is optional, so a machine without it skips the test and does not fail. If either
    // file is missing, both parts are left out.
    if (morph.empty() || shared.empty()) GTEST_SKIP() << "no conformance suite at " << suite << " (TESS_CORPUS_DIR)";

    ASSERT_TRUE(Load(morph)) << AllMessages();
    for (const char* name : {"cube_node1", "cube_node2"}) {
        ASSERT_NE(Node(name), nullptr) << name;
        // The mesh has to be reached through the morph controller: had the second controller
        // library been passed over, the node would exist but carry no mesh.
        EXPECT_NE(Node(name)->GetMesh(), nullptr) << name << "\n" << AllMessages();
    }

    ASSERT_TRUE(Load(shared)) << AllMessages();
    ASSERT_NE(Node("cube_node"), nullptr);
    FbxMesh* mesh = Node("cube_node")->GetMesh();
    ASSERT_NE(mesh, nullptr) << AllMessages();
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    // Positions and texture coordinates share one array, so this guards against an accessor that
    // starts at the wrong offset for the positions.
    EXPECT_EQ(mesh->GetControlPointAt(3)[0], 25.0);
    const FbxUVChannel* uvs = mesh->GetLayer(0)->GetUVs();
    ASSERT_NE(uvs, nullptr);
    const FbxLayerChannelArray* direct = uvs->GetDirectArray();
    ASSERT_EQ(direct->GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        // The corners of the unit square in order. If the unnamed params were not skipped, the
        // pairs would be taken from the position values in front of them.
        const double expected[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        EXPECT_EQ(direct->GetVec2dAt(i).x, expected[i][0]) << i;
        EXPECT_EQ(direct->GetVec2dAt(i).y, expected[i][1]) << i;
    }
}

} // namespace ColladaNodesTests
