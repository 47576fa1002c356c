// The spline, overlay layer, render-to-surfaces and 2D region node types:
// what each hands its run-time node, the region's point properties and its
// mouse editing, and a document of all four saved and read back to the same
// text.
#include "NodeTypeDocumentTest.h"

#include "fwd/layers/OverlayLayerNode.h"
#include "fwd/layers/RenderLayerNode.h"
#include "fwd/layers/RenderToSurfacesNode.h"
#include "fwd/rigs/SplineNode.h"
#include "fwdfx/layers/FwdOverlayLayerNode.h"
#include "fwdfx/layers/FwdRegion2DNode.h"
#include "fwdfx/layers/FwdRenderToSurfacesNode.h"
#include "fwdfx/rigs/FwdSplineNode.h"
#include "fxbase/application/BaseInputEvent.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/KeyboardState.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;
using TessTest::NodeTypeDocumentTest;

namespace {

// Frees a node by giving up a reference, since nodes are not deleted directly. It is for nodes
// that a test makes with new; nodes loaded from a document belong to that document and are used
// through plain pointers.
struct ReleaseSceneNode {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using Held = std::unique_ptr<T, ReleaseSceneNode>;

// Gives null both when the property is missing and when it is not a number, so callers that are
// unsure of a name must check.
FXBase::PropertyNumber* Number(FXBase::Node& node, const char* group, const std::string& name)
{
    return dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
}

// Writes the channel without telling the node, unlike an edit in the application. The run-time
// node keeps its old settings until the test calls ApplyProperties or OnPropertyChanged.
void Set(FXBase::Node& node, const char* group, const char* name, float value, int32_t channel = 0)
{
    FXBase::PropertyNumber* property = Number(node, group, name);
    ASSERT_NE(property, nullptr) << group << "/" << name;
    property->SetChannelValue(value, channel);
}

// Returns the whole request, so the caller picks the field that belongs to its code. A missing
// property is reported here under its name, before the caller looks at the answer.
PropertyRequest Ask(FXBase::Effect& node, int32_t code, const char* group, const char* name)
{
    PropertyRequest request(code, node.FindProperty(group, name));
    EXPECT_NE(request.m_property, nullptr) << name;
    node.DescribeProperty(request);
    return request;
}

int32_t WidgetOf(FXBase::Effect& node, const char* group, const char* name)
{
    return Ask(node, PropertyRequest::REQUEST_WIDGET_KIND, group, name).m_widgetKind;
}

// The run-time region's points from its envelopes at time 0.
void EvaluatePoints(Scenegraph::Region2DNode& region)
{
    // Each point has two envelopes, one for each axis, hence twice the count. UpdatePoints has to
    // come afterwards, because it takes the evaluated values over into m_points.
    for (int32_t i = 0; i < 2 * region.m_pointCount; ++i) region.m_pointEnvelopes[i].Evaluate(0.0f);
    region.UpdatePoints();
}

std::vector<std::string> PropertyNames(FXBase::Node& node, const char* group)
{
    std::vector<std::string> names;
    // A group that does not exist gives an empty list, so a missing group shows up as a plain
    // difference in the comparison.
    if (FXBase::PropertyGroup* found = node.FindGroup(group))
        for (int32_t i = 0; i < found->GetNumProperties(); ++i) names.push_back(found->GetProperty(i)->GetName());
    return names;
}

TEST(SceneNodeTypes, ASplineIsShownRunsByKnotsAndPassesEveryFlagOnAsABool)
{
    Held<FwdSplineNode> spline(new FwdSplineNode());
    EXPECT_EQ(spline->GetName(), "Spline");
    EXPECT_EQ(spline->GetColour(), 0x7DAA78);
    EXPECT_STREQ(spline->GetTypeName(), "Spline");
    EXPECT_EQ(spline->GetRuntimeNode(), &spline->GetRigNode());
    EXPECT_EQ(PropertyNames(*spline, "Attributes"),
              (std::vector<std::string>{"Spline Time Mode", "Normalise Spline Time", "Looping"}));
    EXPECT_EQ(PropertyNames(*spline, "Visualisation"), std::vector<std::string>{"Show Spline"});

    Fwd::SplineNode& runtime = spline->GetRigNode();
    // These three are set to something other than the expected result, with 7 not being one of the
    // two modes. After ApplyProperties the defaults must have been written over them, and not
    // merely have been there from the start.
    runtime.m_looping = true;
    runtime.m_normaliseTime = true;
    runtime.m_timeMode = 7;
    spline->ApplyProperties(spline->GetSceneNode());
    EXPECT_TRUE(runtime.m_showSpline);
    EXPECT_FALSE(runtime.m_looping);
    EXPECT_FALSE(runtime.m_normaliseTime);
    EXPECT_EQ(runtime.m_timeMode, Scenegraph::SplineNode::kTimeModeKnots);

    // Any non-zero flag is on; another run-time spline given takes them.
    Set(*spline, "Attributes", "Looping", 5);
    Set(*spline, "Attributes", "Normalise Spline Time", -1);
    Set(*spline, "Attributes", "Spline Time Mode", 1);
    Set(*spline, "Visualisation", "Show Spline", 0);
    // A second run-time spline stands in as the target. The node's own spline still shows itself
    // afterwards although the property is now 0, which proves that only the node in the binding
    // was written.
    Fwd::SplineNode other;
    FXBase::RuntimeNodeBinding binding(&other);
    spline->ApplyProperties(&binding);
    EXPECT_TRUE(other.m_looping);
    EXPECT_TRUE(other.m_normaliseTime);
    EXPECT_FALSE(other.m_showSpline);
    EXPECT_EQ(other.m_timeMode, Scenegraph::SplineNode::kTimeModeLength);
    EXPECT_TRUE(runtime.m_showSpline);

    EXPECT_EQ(WidgetOf(*spline, "Attributes", "Spline Time Mode"), PropertyRequest::WIDGET_DROPDOWN);
    // The order of the entries matters because the stored number is the index of the entry: the
    // setting 1 gave kTimeModeLength above, and entry 1 is "Length".
    const PropertyRequest modes = Ask(*spline, PropertyRequest::REQUEST_LIST_ENTRIES, "Attributes", "Spline Time Mode");
    ASSERT_EQ(modes.m_listEntries.size(), 2u);
    EXPECT_EQ(modes.m_listEntries[0].m_displayText, "Knots");
    EXPECT_EQ(modes.m_listEntries[1].m_displayText, "Length");
    EXPECT_EQ(WidgetOf(*spline, "Visualisation", "Show Spline"), PropertyRequest::WIDGET_CHECKBOX);
    EXPECT_EQ(WidgetOf(*spline, "Attributes", "Looping"), PropertyRequest::WIDGET_CHECKBOX);
    EXPECT_EQ(WidgetOf(*spline, "Attributes", "Normalise Spline Time"), PropertyRequest::WIDGET_CHECKBOX);
    // The transform is the base's.
    EXPECT_NE(spline->FindProperty("Transform", "Position X"), nullptr);
}

TEST(SceneNodeTypes, AnOverlayLayerClearsTheDepthBufferUnlessTold)
{
    Held<FwdOverlayLayerNode> overlay(new FwdOverlayLayerNode());
    EXPECT_EQ(overlay->GetName(), "Overlay Layer");
    EXPECT_STREQ(overlay->GetTypeName(), "Overlay Layer");
    EXPECT_EQ(overlay->GetColour(), 0xF5F5F5);
    overlay->ApplyProperties(overlay->GetSceneNode());
    EXPECT_EQ(overlay->GetLayerNode().m_clearDepth, 1);
    EXPECT_EQ(WidgetOf(*overlay, "Attributes", "Clear Depth Buffer"), PropertyRequest::WIDGET_CHECKBOX);

    Set(*overlay, "Attributes", "Clear Depth Buffer", 0);
    Fwd::OverlayLayerNode other;
    // Starts from 1 so that the 0 expected below must come from the property. The overlay's
    // embedded node keeps its 1 until it is the target itself.
    other.m_clearDepth = 1;
    FXBase::RuntimeNodeBinding binding(&other);
    overlay->ApplyProperties(&binding);
    EXPECT_EQ(other.m_clearDepth, 0);
    EXPECT_EQ(overlay->GetLayerNode().m_clearDepth, 1);
    // A render layer shares the overlay's type id but is no overlay: the
    // overlay's own node takes the setting.
    Fwd::RenderLayerNode layer;
    FXBase::RuntimeNodeBinding layerBinding(&layer);
    overlay->ApplyProperties(&layerBinding);
    EXPECT_EQ(overlay->GetLayerNode().m_clearDepth, 0);
}

TEST(SceneNodeTypes, RenderToSurfacesHandsOnItsSizeAtLeastOnePixelAndNoShaderWithoutOne)
{
    Held<FwdRenderToSurfacesNode> node(new FwdRenderToSurfacesNode());
    EXPECT_EQ(node->GetName(), "Render To Texture");
    EXPECT_STREQ(node->GetTypeName(), "Render To Surfaces");
    EXPECT_EQ(node->GetNodeShape(), 2);
    EXPECT_EQ(PropertyNames(*node, "Attributes"),
              (std::vector<std::string>{"Width", "Height", "Background Colour",
                                        "Disable Render To Texture (Pass Through)", "Use 360 Degree Camera",
                                        "Shader"}));
    Fwd::RenderToSurfacesNode& runtime = node->GetSurfacesNode();
    // Both values are spoilt beforehand. ApplyProperties has to put the mode back to 0 and the
    // alpha to the default of 0, even though no property was edited.
    runtime.m_gBufferMode = 1;
    runtime.m_backgroundColour[3] = 0.5f;
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_EQ(runtime.m_width, 1024u);
    EXPECT_EQ(runtime.m_height, 1024u);
    EXPECT_EQ(runtime.m_passThrough, 0);
    EXPECT_EQ(runtime.m_use360, 0);
    EXPECT_EQ(runtime.m_gBufferMode, 0);
    EXPECT_EQ(runtime.m_backgroundColour[3], 0.0f);
    // With no shader chosen the override has to be null, not left as it was, so that the run-time
    // node has nothing to replace the shaders with.
    EXPECT_EQ(runtime.m_overrideEffect, nullptr);

    // Zero and a negative size both end up as 1. The limit has to come before the conversion to
    // unsigned, where -20 would turn into a huge height.
    Set(*node, "Attributes", "Width", 0);
    Set(*node, "Attributes", "Height", -20);
    // Only channels 1 and 3 are written. The check that channel 0 is still 0 catches values that
    // land in the wrong channel.
    Set(*node, "Attributes", "Background Colour", 0.25f, 1);
    Set(*node, "Attributes", "Background Colour", 1.0f, 3);
    Set(*node, "Attributes", "Disable Render To Texture (Pass Through)", 1);
    Set(*node, "Attributes", "Use 360 Degree Camera", 1);
    node->ApplyProperties(node->GetSceneNode());
    EXPECT_EQ(runtime.m_width, 1u);
    EXPECT_EQ(runtime.m_height, 1u);
    EXPECT_EQ(runtime.m_backgroundColour[0], 0.0f);
    EXPECT_EQ(runtime.m_backgroundColour[1], 0.25f);
    EXPECT_EQ(runtime.m_backgroundColour[3], 1.0f);
    EXPECT_EQ(runtime.m_passThrough, 1);
    EXPECT_EQ(runtime.m_use360, 1);
    // The run-time node renders its tiles at 4 to 8192 pixels.
    EXPECT_EQ(runtime.GetRenderWidth(), 4u);
    runtime.m_height = 10000;
    EXPECT_EQ(runtime.GetRenderHeight(), 8192u);

    EXPECT_EQ(WidgetOf(*node, "Attributes", "Disable Render To Texture (Pass Through)"),
              PropertyRequest::WIDGET_CHECKBOX);
    EXPECT_EQ(WidgetOf(*node, "Attributes", "Use 360 Degree Camera"), PropertyRequest::WIDGET_CHECKBOX);
    EXPECT_EQ(WidgetOf(*node, "Attributes", "Background Colour"), PropertyRequest::WIDGET_COLOUR);
    const PropertyRequest types = Ask(*node, PropertyRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Shader");
    ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(std::string(types.m_allowedResourceTypes[0]), "758CADC4-212C-43dc-BC58-25A46F00C252");
}

// These ids select the node types while a document is parsed, so each must match the registration
// of the class that the tests then cast to.
constexpr const char* kSpline = "72481F58-C739-469A-A63B-0F738A03C186";
constexpr const char* kRegion = "1E08000A-DA66-497D-99AE-C8BD48BC6FF7";
constexpr const char* kOverlay = "573AE02D-2200-4d8c-B4EF-8D5B0B243574";
constexpr const char* kSurfaces = "844EB78D-BD0E-4F76-B5C9-15A1F6770D89";

// Appends the number to a fixed beginning. Only a single digit gives the last group its twelve
// characters, so n has to stay within 0 to 9.
std::string Guid(int n)
{
    return "6c000000-0000-4000-8000-00000000000" + std::to_string(n);
}

// The guid lets Find pick this effect out of a layer with several. The groups are pasted in
// unescaped between the PropertyManager tags, and each must be a complete element as made by Grp.
std::string Effect(const char* classId, const char* name, int guid, const std::string& groups)
{
    return std::string("<Effect classId=\"") + classId + "\" name=\"" + name + "\" guid=\"" + Guid(guid) +
           "\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n<PropertyManager>" + groups +
           "</PropertyManager>\n</Effect>\n";
}

std::string Prp(const char* name, const std::string& value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

std::string Grp(const char* name, const std::string& properties)
{
    return std::string("<GRP name=\"") + name + "\">" + properties + "</GRP>";
}

// Puts all effects into the one layer of the one scene, which is where Find looks for them.
std::string Layer(const std::string& effects)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effects +
           "</Layer></Scene></Tessarine>\n";
}

// Without points the Points group is left out altogether instead of being written empty. The
// region must then create its point properties from Num Points alone.
std::string RegionDocument(const std::string& numPoints, const std::string& points = "")
{
    return Layer(Effect(kRegion, "Area", 1,
                        Grp("Attributes", Prp("Num Points", numPoints)) +
                            (points.empty() ? "" : Grp("Points", points))));
}

class SceneNodeDocument : public NodeTypeDocumentTest {
protected:
    // Gives null when the guid is unknown and also when the node is of another class, so one check
    // covers both. The pointer belongs to the document that is open at the time; look it up again
    // after Open().
    template <class T> T* Find(int guid)
    {
        FXBase::Layer* layer = m_engine->Get().GetScene(0)->GetLayer(0);
        return dynamic_cast<T*>(layer->FindNodeByGuid(Guid(guid)));
    }
};

TEST_F(SceneNodeDocument, RegionPointPropertiesFollowNumPointsBetweenOneAndThirtyTwo)
{
    // With no points the run-time region is empty, but the property for point 0 remains. Property
    // count and run-time count therefore differ here, and in this case only.
    FwdRegion2DNode* none = LoadNode<FwdRegion2DNode>(RegionDocument("0"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetName(), "Area");
    EXPECT_STREQ(none->GetTypeName(), "2D Region");
    EXPECT_EQ(PropertyNames(*none, "Points"), std::vector<std::string>{"Point 0"});
    EXPECT_EQ(none->GetRegion().m_pointCount, 0);

    Open();
    // Above the limit both counts stop at 32, so the last property is "Point 31".
    FwdRegion2DNode* many = LoadNode<FwdRegion2DNode>(RegionDocument("40"));
    ASSERT_NE(many, nullptr);
    const std::vector<std::string> names = PropertyNames(*many, "Points");
    ASSERT_EQ(names.size(), 32u);
    EXPECT_EQ(names.back(), "Point 31");
    EXPECT_EQ(many->GetRegion().m_pointCount, 32);

    Open();
    FwdRegion2DNode* three = LoadNode<FwdRegion2DNode>(
        RegionDocument("3", Prp("Point 0", "-0.5,-0.5", 2) + Prp("Point 1", "0.5,-0.5", 2) +
                                Prp("Point 2", "0,0.75", 2)));
    ASSERT_NE(three, nullptr);
    Scenegraph::Region2DNode& region = three->GetRegion();
    ASSERT_EQ(region.m_pointCount, 3);
    // The run-time points are filled in from the envelopes, so they have to be evaluated before
    // m_points is read. Its first index is the point and its second the axis.
    EvaluatePoints(region);
    EXPECT_FLOAT_EQ(region.m_points[1][0], 0.5f);
    EXPECT_FLOAT_EQ(region.m_points[2][1], 0.75f);
    FXBase::PropertyNumber* point = Number(*three, "Points", "Point 2");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetNumChannels(), 2);
    EXPECT_EQ(point->GetMinValue(), -1.0f);
    EXPECT_EQ(point->GetMaxValue(), 1.0f);

    // Fewer points: the properties past the count go.
    Set(*three, "Attributes", "Num Points", 2);
    // Set alone changes nothing but the number. This notice makes the region drop the surplus
    // property and lower the run-time count from 3 to 2.
    three->OnPropertyChanged(three->FindProperty("Attributes", "Num Points"));
    EXPECT_EQ(PropertyNames(*three, "Points"), (std::vector<std::string>{"Point 0", "Point 1"}));
    EXPECT_EQ(region.m_pointCount, 2);
}

// Mouse editing of a region loaded with three points, the node selected.
class RegionEditing : public SceneNodeDocument {
protected:
    void SetUp() override
    {
        SceneNodeDocument::SetUp();
        m_region = LoadNode<FwdRegion2DNode>(RegionDocument(
            "3", Prp("Point 0", "-0.5,-0.5", 2) + Prp("Point 1", "0.5,-0.5", 2) + Prp("Point 2", "0,0.5", 2)));
        ASSERT_NE(m_region, nullptr);
        // Mouse events are ignored unless the region is first in the selection, so without this
        // line the editing tests would see no reaction at all.
        m_engine->Get().SetSelection(m_region);
        // The tests replace the real keyboard by two flags. The lambdas capture nothing and can
        // still read them because the flags are static.
        FXBase::KeyboardState::SetCtrlQuery([] { return g_ctrl; });
        FXBase::KeyboardState::SetShiftQuery([] { return g_shift; });
    }
    void TearDown() override
    {
        // The queries and the flags outlive this fixture, so they are put back here. A Ctrl key
        // left "pressed" would turn clicks in the next test into deletions.
        FXBase::KeyboardState::SetCtrlQuery(nullptr);
        FXBase::KeyboardState::SetShiftQuery(nullptr);
        g_ctrl = g_shift = false;
        SceneNodeDocument::TearDown();
    }
    // One mouse event; answers how many property changes it recorded.
    int32_t Mouse(float x, float y, bool pressed, int32_t parameter = 0)
    {
        // Every call uses a new event, so the count returned covers this one step. Calls with
        // pressed set one after the other are a press followed by a drag, and a call without it is
        // the release.
        FXBase::MouseEvent event;
        event.m_x = x;
        event.m_y = y;
        event.m_leftButton = pressed;
        event.m_value = parameter;
        m_region->OnEvent(event);
        return event.GetNumChangedProperties();
    }
    // Reads the property and not the run-time point, so the result of an edit is visible without
    // evaluating anything.
    float Point(int32_t index, int32_t axis)
    {
        return Number(*m_region, "Points", "Point " + std::to_string(index))->GetChannelValue(axis);
    }
    int32_t Count() { return int32_t(Number(*m_region, "Attributes", "Num Points")->GetChannelValue(0)); }

    static inline bool g_ctrl = false;
    static inline bool g_shift = false;
    FwdRegion2DNode* m_region = nullptr;
};

TEST_F(RegionEditing, ADraggedPointFollowsTheMouseUpToTheEdgeOfTheScreen)
{
    // The press is 0.01 off point 1 on each axis, near enough to pick it. Picking alone changes no
    // property, hence the 0.
    EXPECT_EQ(Mouse(0.51f, -0.49f, true), 0);
    EXPECT_EQ(m_region->GetSelectedPoint(), 1);
    EXPECT_TRUE(m_region->IsDragging());
    EXPECT_EQ(m_region->GetRegion().m_selectedPoint, 1);
    // The first move of the drag records the value before it, later ones not.
    EXPECT_EQ(Mouse(0.7f, -0.2f, true), 1);
    // Both coordinates are outside the screen, so 1.6 is cut to 1 and -3 to -1. The property has
    // to hold the cut values, not the position of the mouse.
    EXPECT_EQ(Mouse(1.6f, -3.0f, true), 0);
    EXPECT_FLOAT_EQ(Point(1, 0), 1.0f);
    EXPECT_FLOAT_EQ(Point(1, 1), -1.0f);
    Scenegraph::Region2DNode& runtime = m_region->GetRegion();
    EvaluatePoints(runtime);
    EXPECT_FLOAT_EQ(runtime.m_points[1][0], 1.0f);
    Mouse(1.6f, -3.0f, false);
    EXPECT_FALSE(m_region->IsDragging());
    EXPECT_EQ(Count(), 3);
}

TEST_F(RegionEditing, CtrlClickDeletesOnlyANearPointAndTiesPickTheLowerIndex)
{
    g_ctrl = true;
    EXPECT_EQ(Mouse(0.0f, 0.47f, true), 0); // 0.03 away: nothing
    Mouse(0.0f, 0.47f, false);
    EXPECT_EQ(Count(), 3);
    // Now the mouse is 0.01 from point 2 at (0, 0.5), and the point goes; at 0.03 it stayed. The
    // release in between ends the first press, so that this one counts as a new click.
    EXPECT_EQ(Mouse(0.0f, 0.49f, true), 1);
    Mouse(0.0f, 0.49f, false);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(m_region->GetSelectedPoint(), -1);
    EXPECT_EQ(PropertyNames(*m_region, "Points"), (std::vector<std::string>{"Point 0", "Point 1"}));
    EXPECT_EQ(m_region->GetRegion().m_pointCount, 2);

    // Two points at the same place: the first is picked.
    g_ctrl = false;
    // Picks point 0 and, with the button still down, drags it onto point 1. After the release both
    // lie at (0.5, -0.5), equally far from the next press, and the lower index must win.
    Mouse(-0.5f, -0.5f, true);
    Mouse(0.5f, -0.5f, true);
    Mouse(0.5f, -0.5f, false);
    Mouse(0.5f, -0.5f, true);
    EXPECT_EQ(m_region->GetSelectedPoint(), 0);
}

TEST_F(RegionEditing, ShiftClickInsertsAfterThePickedPointUntilThereAreThirtyTwo)
{
    // The picked point decides where the insertion goes, so one has to be chosen before Shift is
    // held.
    Mouse(-0.5f, -0.5f, true); // pick point 0
    Mouse(-0.5f, -0.5f, false);
    g_shift = true;
    // Insertion after point 0 makes the new point number 1 and moves the old points 1 and 2 up to
    // 2 and 3, which is why the x of 0.5 is now found at index 2. The step counts as one recorded
    // change although several values move.
    EXPECT_EQ(Mouse(-0.9f, 0.2f, true), 1);
    Mouse(-0.9f, 0.2f, false);
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(m_region->GetSelectedPoint(), 1);
    EXPECT_FLOAT_EQ(Point(1, 0), -0.9f);
    EXPECT_FLOAT_EQ(Point(2, 0), 0.5f);
    EXPECT_FLOAT_EQ(Point(3, 1), 0.5f);
    // The properties give the points their values again on evaluation.
    m_region->EvaluateProperties(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(m_region->GetPoint(1)[1], 0.2f);
    EXPECT_EQ(m_region->GetRegion().m_pointCount, 4);

    // Adds 28 points to the 4 already there. Their heights run from -0.9 + 0.05 * 4 = -0.7 up to
    // 0.65, so all lie inside the screen and no two coincide. Each needs its own release, or the
    // next press would be taken as a drag.
    for (int i = 4; i < 32; ++i) {
        Mouse(0.9f, -0.9f + 0.05f * float(i), true);
        Mouse(0.9f, -0.9f + 0.05f * float(i), false);
    }
    ASSERT_EQ(Count(), 32);
    // At 32 points a further Shift click must leave everything alone: no change is recorded and no
    // 33rd property appears.
    EXPECT_EQ(Mouse(-0.95f, 0.95f, true), 0);
    EXPECT_EQ(Count(), 32);
    EXPECT_EQ(PropertyNames(*m_region, "Points").size(), 32u);
}

TEST_F(RegionEditing, AShiftClickOnAnEmptyRegionPlacesItsFirstPointAtTheMouse)
{
    Set(*m_region, "Attributes", "Num Points", 0);
    // The notice is needed to bring the run-time region down to zero points as well. One point
    // property is still there at this stage, so the insertion has to set its value and not merely
    // add another.
    m_region->OnPropertyChanged(m_region->FindProperty("Attributes", "Num Points"));
    ASSERT_EQ(m_region->GetRegion().m_pointCount, 0);
    g_shift = true;
    Mouse(0.25f, 0.75f, true);
    Mouse(0.25f, 0.75f, false);
    ASSERT_EQ(Count(), 1);
    m_region->EvaluateProperties(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(m_region->GetPoint(0)[0], 0.25f);
    EXPECT_FLOAT_EQ(m_region->GetPoint(0)[1], 0.75f);
}

TEST_F(RegionEditing, ClicksAreIgnoredUnlessTheRegionIsSelectedFirstAndTheParameterIsZero)
{
    // The press is exactly on point 1 and would pick it if the parameter were 0, so the -1 below
    // is due to the parameter alone.
    Mouse(0.5f, -0.5f, true, 1);
    EXPECT_EQ(m_region->GetSelectedPoint(), -1);
    // Another node first in the selection.
    Held<FwdSplineNode> other(new FwdSplineNode());
    m_engine->Get().SetSelection(other.get());
    // The region is selected here too, but second. Being part of the selection is not enough to
    // receive clicks.
    m_engine->Get().AddToSelection(m_region);
    Mouse(0.5f, -0.5f, true);
    EXPECT_EQ(m_region->GetSelectedPoint(), -1);
    EXPECT_FALSE(m_region->IsDragging());
    // Empties the selection while the other node is still alive; the node is given up at the end
    // of the test, and the engine should not be left pointing at it.
    m_engine->Get().ClearSelection();
}

TEST_F(SceneNodeDocument, EverySceneNodeTypeSavesAndReadsBackToTheSameText)
{
    // Each node gets at least one setting that is not its default, such as a width of 256 or a
    // depth clear of 0. Other settings, such as the height, are left out on purpose-free grounds
    // of brevity and take their defaults.
    const std::string text = Layer(
        Effect(kSpline, "Path", 1,
               Grp("Attributes", Prp("Spline Time Mode", "1") + Prp("Looping", "1")) +
                   Grp("Visualisation", Prp("Show Spline", "0"))) +
        Effect(kOverlay, "Front", 2, Grp("Attributes", Prp("Clear Depth Buffer", "0"))) +
        Effect(kSurfaces, "Projector", 3,
               Grp("Attributes", Prp("Width", "256") + Prp("Background Colour", "0.1,0.2,0.3,1", 4) +
                                     Prp("Disable Render To Texture (Pass Through)", "1"))) +
        Effect(kRegion, "Area", 4,
               Grp("Attributes", Prp("Num Points", "2")) +
                   Grp("Points", Prp("Point 0", "-0.25,0.5", 2) + Prp("Point 1", "0.75,-0.5", 2))));
    ASSERT_TRUE(m_engine->Parse(text));
    ASSERT_NE(Find<FwdSplineNode>(1), nullptr);
    ASSERT_NE(Find<FwdOverlayLayerNode>(2), nullptr);
    ASSERT_NE(Find<FwdRenderToSurfacesNode>(3), nullptr);
    ASSERT_NE(Find<FwdRegion2DNode>(4), nullptr);
    EXPECT_EQ(Find<FwdRenderToSurfacesNode>(3)->GetSurfacesNode().m_width, 256u);
    EXPECT_TRUE(Find<FwdSplineNode>(1)->GetRigNode().m_looping);
    const std::string saved = m_engine->Save();
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(saved.find("Point 1"), std::string::npos);
    EXPECT_NE(saved.find("Disable Render To Texture (Pass Through)"), std::string::npos);

    // Nodes found before this point belong to the earlier document and are not used again; the
    // region is looked up afresh below.
    Open();
    ASSERT_TRUE(m_engine->Parse(saved));
    FwdRegion2DNode* region = Find<FwdRegion2DNode>(4);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetRegion().m_pointCount, 2);
    EXPECT_FLOAT_EQ(Number(*region, "Points", "Point 1")->GetChannelValue(0), 0.75f);
    // The second save is compared with the first and not with the text above, which leaves
    // settings out and need not match the writer's layout. Equal saves mean that nothing is lost
    // or changed by a further round.
    EXPECT_EQ(m_engine->Save(), saved);
}

} // namespace
