// "Graph Geometry" and "Facial Tracking Geometry": what a document gives
// their run-time nodes (animated values as envelopes, the rest copied at
// each push), their page answers, the reset on out-of-range and
// reset-state events (not on a time event), and the face's save-mesh action
// with the path a dialog answers.
#include "fwdfx/geometry/FwdFacialTrackingGeometryNode.h"
#include "fwdfx/geometry/FwdGraphGeometryNode.h"

#include "fxbase/application/Event.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"

#include "NodeTypeDocumentTest.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;

namespace {

constexpr const char* kGgGraphClassId = "24B97A05-29B0-4E9C-A4D7-53058C49FF37";
constexpr const char* kGgFaceClassId = "854A6287-0E5B-4425-864A-21FB8D3F11E2";

// Moves the envelope to the given time and reads the result. The reference is not const because
// Evaluate changes the envelope, which stays at that time afterwards.
float GgValue(Scenegraph::Envelope& e, float time = 0.0f)
{
    e.Evaluate(time);
    return e.GetValue();
}

// A scripted dialog: the test puts the path to answer in "next", where empty means the user
// cancelled, and reads back in "asked" what the node requested.
struct GgDialog : FXBase::FileDialog {
    bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ShowSave(void*, const std::string& filter, const std::string& title, const std::string& extension,
                  std::string& path) override
    {
        // Joined into one string so that a single comparison checks filter, title and extension
        // together. It is recorded before the answer, so a cancelled dialog leaves it too.
        asked = filter + "|" + title + "|" + extension;
        path = next;
        return !next.empty();
    }
    std::string next, asked;
};

class GraphGeometryInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // The registered dialog is a local of the test body and is already destroyed when this runs,
    // even if an ASSERT left the body early. Clearing the pointer here, before the base class
    // tears down, keeps later code from calling a dead object.
    void TearDown() override
    {
        FXBase::FileDialog::Set(nullptr);
        NodeTypeDocumentTest::TearDown();
    }
};

TEST_F(GraphGeometryInDocument, GraphPushesItsValuesAndAnimatesTheEnvelopes)
{
    using TessTest::NumberPrp;
    // Only some properties are saved; those left out, such as "Show Polygons" and "Max Value", let
    // the checks below see the document's defaults. The 4 passed to NumberPrp is the channel count
    // of a colour.
    const std::string properties =
        "<GRP name=\"Attributes\">"
        "<PRP name=\"Visible Duration\" propertyType=\"1\" numChannels=\"1\" value=\"3\"><Keyframe pre=\"1\" "
        "post=\"1\"><Key time=\"0\" value=\"3\" interp=\"0\"/><Key time=\"100\" value=\"5\" interp=\"0\"/>"
        "</Keyframe></PRP>" +
        NumberPrp("Min Value", "-2") + NumberPrp("Display Mode", "1") + NumberPrp("Add Mode", "1") +
        "</GRP><GRP name=\"Rendering\">" + NumberPrp("Show Lines", "0") + NumberPrp("Line Alpha", "0.5") +
        NumberPrp("Line Colour", "1,0,0,0.5", 4) + NumberPrp("Bottom Colour", "0,0,1,1", 4) + "</GRP>";
    auto* node = LoadNode<FwdGraphGeometryNode>(
        TessTest::LayerDocument(TessTest::EffectElement(kGgGraphClassId, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Graph Geometry");
    node->ApplyProperties(nullptr);
    Fwd::GraphGeometryNode& graph = node->GetGraphNode();
    // The modes, switches and colours are plain members and can be read directly, while the values
    // read through GgValue are envelopes.
    EXPECT_EQ(graph.m_displayMode, 1);
    EXPECT_EQ(graph.m_addMode, 1);
    EXPECT_EQ(graph.m_showLines, 0);
    EXPECT_EQ(graph.m_showPolygons, 1);
    // Channels keep their order from the text: "1,0,0,0.5" has 0.5 at index 3, and the bottom
    // colour "0,0,1,1" has 1 at index 2.
    EXPECT_FLOAT_EQ(graph.m_lineColour[3], 0.5f);
    EXPECT_FLOAT_EQ(graph.m_bottomColour[2], 1.0f);
    EXPECT_FLOAT_EQ(GgValue(graph.m_minValue), -2.0f);
    EXPECT_FLOAT_EQ(GgValue(graph.m_maxValue), 1.0f);
    EXPECT_FLOAT_EQ(GgValue(graph.m_amplitudeScale), 1.0f) << "the document's default, not the node's 0";
    EXPECT_FLOAT_EQ(GgValue(graph.m_lineAlpha), 0.5f);
    // Keyframes on "Visible Duration" animate in the run-time node.
    EXPECT_FLOAT_EQ(GgValue(graph.m_visibleDuration, 0.0f), 3.0f);
    // The two clocks differ: the key saved at time 100 in the document is expected at 1.0 in the
    // run-time envelope.
    EXPECT_FLOAT_EQ(GgValue(graph.m_visibleDuration, 1.0f), 5.0f);
    EXPECT_EQ(graph.GetGeneratorShader(), nullptr) << "no document effect: the shared one later";

    struct Answer {
        const char* group;
        const char* name;
        int32_t widget;
    } answers[] = {
        {"Attributes", "Display Mode", Request::WIDGET_DROPDOWN}, {"Attributes", "Add Mode", Request::WIDGET_DROPDOWN},
        {"Rendering", "Show Lines", Request::WIDGET_CHECKBOX},    {"Rendering", "Line Colour", Request::WIDGET_COLOUR},
        {"Rendering", "Bottom Colour", Request::WIDGET_COLOUR},
    };
    for (const Answer& a : answers) {
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty(a.group, a.name));
        // Properties are looked up by group and name together, so a property moved to another
        // group is caught here, before the request is described.
        ASSERT_NE(request.m_property, nullptr) << a.name;
        ASSERT_TRUE(node->DescribeProperty(request)) << a.name;
        EXPECT_EQ(request.m_widgetKind, a.widget) << a.name;
    }
}

TEST_F(GraphGeometryInDocument, OutOfRangeAndResetStateEmptyTheGraph)
{
    auto* node = LoadNode<FwdGraphGeometryNode>(TessTest::LayerDocument(TessTest::EffectElement(kGgGraphClassId, "")));
    ASSERT_NE(node, nullptr);
    Fwd::GraphGeometryNode& graph = node->GetGraphNode();
    struct Case {
        std::unique_ptr<FXBase::Event> event;
        bool resets;
    };
    Case cases[3];
    cases[0] = {std::make_unique<FXBase::TimeEvent>(), false};
    cases[1] = {std::make_unique<FXBase::OutOfRangeEvent>(), true};
    cases[2] = {std::make_unique<FXBase::ResetStateEvent>(), true};
    for (Case& c : cases) {
        // A label is added in each pass so that there is something to lose. Its time is 100 times
        // the case index, giving 0, 100 and 200.
        ASSERT_TRUE(graph.AddLabel("x", 100.0 * double(&c - cases), 0.0f));
        // The first pass must keep its label, so the out-of-range event finds that older label as
        // well as the new one and has to remove both.
        const uint32_t before = graph.GetLabelCount();
        node->OnEvent(*c.event);
        EXPECT_EQ(graph.GetLabelCount(), c.resets ? 0u : before) << c.event->GetType();
    }
}

TEST_F(GraphGeometryInDocument, FaceTakesItsSettingsAndSavesItsMeshWhereTheDialogSays)
{
    using TessTest::NumberPrp;
    const std::string properties = "<GRP name=\"Rendering\">" + NumberPrp("Show Polygons", "0") +
                                   NumberPrp("Line Colour", "0,1,0,1", 4) + NumberPrp("Visible", "0.25") + "</GRP>";
    auto* node = LoadNode<FwdFacialTrackingGeometryNode>(
        TessTest::LayerDocument(TessTest::EffectElement(kGgFaceClassId, properties)));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Graph Geometry");
    node->ApplyProperties(nullptr);
    // Polygons are saved as 0 and lines are not saved, so the pair shows one saved value and one
    // default. Visibility is an envelope here as well.
    Fwd::FacialTrackingGeometryNode& face = node->GetFaceNode();
    EXPECT_EQ(face.m_showPolygons, 0);
    EXPECT_EQ(face.m_showLines, 1);
    EXPECT_FLOAT_EQ(face.m_lineColour[1], 1.0f);
    EXPECT_FLOAT_EQ(face.m_lineColour[0], 0.0f);
    EXPECT_FLOAT_EQ(GgValue(face.m_visible), 0.25f);

    std::vector<FXBase::NodeAction> actions;
    node->ListActions(actions);
    // Asserted before indexing; it also pins that saving the mesh is the only action offered.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].m_name, "Save Mesh As Wavefront OBJ");
    EXPECT_EQ(actions[0].m_flag1, 1);

    TessTest::TempFolder folder;
    GgDialog dialog;
    FXBase::FileDialog::Set(&dialog);
    // The path is set before the wrongly spelled action runs, so a match that ignored case would
    // create the file and be noticed.
    dialog.next = folder.Disk("face.obj");
    // Another letter case is another name: nothing.
    node->RunAction("save mesh as wavefront obj", nullptr);
    EXPECT_FALSE(folder.Exists("face.obj"));
    node->RunAction("Save Mesh As Wavefront OBJ", nullptr);
    EXPECT_EQ(dialog.asked, "OBJ Files (*.obj)|Save Mesh Frame to OBJ|.obj");
    // The file has to exist before it is opened, otherwise the comparison would only report an
    // empty text.
    ASSERT_TRUE(folder.Exists("face.obj"));
    // Binary mode turns off newline translation, so the comparison with ObjText is byte for byte
    // on every platform.
    std::ifstream in(dialog.next, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, face.ObjText());
    // Cancelled: nothing written.
    dialog.next.clear();
    node->RunAction("Save Mesh As Wavefront OBJ", nullptr);
}

} // namespace
