// "Shape 3D": its property set through a document, saved and read back,
// pushed into the run-time primitive node, and its answers about its
// properties and connections.
#include "fwdfx/base/FwdNode.h"
#include "fwdfx/geometry/FwdPrimitiveNodes.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;

namespace {

// Builds small scene documents as text, loads them through the fixture and compares the loaded
// node's properties, its run-time primitive and its answers to property requests with expected
// values. Document wraps the effect text from ShapeEffect, which in turn wraps groups of Prp
// elements, so a test spells out only the properties it cares about. The round-trip tests load,
// save, call Open and load the saved text, so their later checks run on a node built from the
// saved form. Value reads the document side; envelopes on the run-time side are evaluated at time
// 0 before they are read. The last test needs no document and uses nodes on the stack.
constexpr const char* kShapeClassId = "5C4F85F2-C5EE-491A-94C6-2403EC4F6297";
constexpr const char* kFlatShapeClassId = "7F41FCED-9CE1-44A1-BC74-89E1EAC5C6BF";

// Takes effect elements rather than a whole document, so both the text from ShapeEffect and the
// text returned by Save fit into it.
std::string Document(const std::string& effects)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effects +
           "</Layer></Scene></Tessarine>\n";
}

// The properties go in verbatim and must already be complete GRP elements; with an empty string
// the effect names no property and the defaults apply. The class id must belong to the type that
// the test later asks Load for.
std::string ShapeEffect(const std::string& properties, const char* classId = kShapeClassId)
{
    return std::string("<Effect classId=\"") + classId +
           "\" name=\"Ball\" guid=\"SHAPE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager>" + properties + "</PropertyManager>\n</Effect>\n";
}

// Writes a single-channel number. Name and value are not escaped, so a quote or an ampersand in
// them would break the XML. Four-channel colours are written out by hand in the tests.
std::string Prp(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

class ShapeInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    // The default argument serves the 3D tests; the flat shape test has to name its node type
    // itself. Callers check the result for null before they use it.
    template <class T = FwdPrimitive3DNode> T* Load(const std::string& text) { return LoadNode<T>(text); }
};

// Reads channel 0 only. A missing property and one that is not a number both end in a null cast
// and give -12345, so a misspelt name fails its comparison. Returning 0 instead would let a
// missing "Solid" pass as its default of 0.
float Value(FXBase::Node& node, const char* group, const char* name)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    return number ? number->GetChannelValue(0) : -12345.0f;
}

TEST_F(ShapeInDocument, PropertiesHaveTheirDefaultsAndTheTwoEmbeddedGroups)
{
    FwdPrimitive3DNode* node = Load(Document(ShapeEffect("")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetDescriptor().m_name, "Shape 3D");
    EXPECT_EQ(node->GetDescriptor().m_group, "Geometry");
    struct Default {
        const char* group;
        const char* name;
        float value;
    } defaults[] = {
        {"Attributes", "Shape Type", 0},        {"Attributes", "Radius", 1},
        {"Attributes", "Inner Radius", 0.5f},   {"Attributes", "Size X", 1},
        {"Attributes", "Size Y", 1},            {"Attributes", "Size Z", 1},
        {"Attributes", "Subdivisions X", 20},   {"Attributes", "Subdivisions Y", 20},
        {"Attributes", "Axis", 1},              {"Attributes", "Line Thickness", 0.1f},
        {"Attributes", "Line Array Radial", 0}, {"Attributes", "Normal Smoothing Angle", 89},
        {"Rendering", "Visible", 1},            {"Rendering", "Solid", 0},
        {"Rendering", "Tessellation Enabled", 0}, {"Rendering", "Max Tessellation Factor", 1},
        {"Rendering", "Subdivision Near Distance", 0}, {"Rendering", "Subdivision Distance", 15},
        {"Rendering", "Reveal", 1},             {"Rendering", "Reveal Back", 0},
    };
    // The name is streamed into the message because all rows share this one line, and EXPECT lets
    // the remaining rows run after a mismatch.
    for (const Default& d : defaults) EXPECT_FLOAT_EQ(Value(*node, d.group, d.name), d.value) << d.name;
    EXPECT_NE(node->FindGroup("Lines"), nullptr);
    EXPECT_NE(node->FindProperty("Material", "Colour"), nullptr);

    // What the run-time node got: the defaults of the document, not its own.
    Fwd::Primitive3DNode& runtime = node->GetPrimitiveNode();
    EXPECT_EQ(runtime.m_primitiveType, 0);
    EXPECT_EQ(runtime.m_subdivisionsX, 20);
    // An envelope is read in two steps, Evaluate and then GetValue, while plain members such as
    // m_subdivisionsX are compared directly. The 15 expected here is the "Subdivision Distance"
    // default from the table above.
    runtime.m_subdivisionDistance.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(runtime.m_subdivisionDistance.GetValue(), 15.0f);
    runtime.m_normalSmoothingAngle.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(runtime.m_normalSmoothingAngle.GetValue(), 89.0f);
}

TEST_F(ShapeInDocument, SavedValuesReadBackAndReachTheRuntimeNode)
{
    // Each value given for a property in the defaults table of the previous test differs from its
    // default there, so a property lost on the way shows up as a mismatch. The sizes 3, 4 and 5
    // and the subdivisions 7 and 9 also differ from each other, which exposes swapped axes.
    const std::string properties =
        "<GRP name=\"Attributes\">" + Prp("Shape Type", "8") + Prp("Radius", "2.5") + Prp("Inner Radius", "0.75") +
        Prp("Size X", "3") + Prp("Size Y", "4") + Prp("Size Z", "5") + Prp("Subdivisions X", "7") +
        Prp("Subdivisions Y", "9") + Prp("Axis", "0") + Prp("Line Thickness", "0.3") + Prp("Line Array Radial", "1") +
        "</GRP><GRP name=\"Rendering\">" + Prp("Visible", "0.5") + Prp("Solid", "1") +
        Prp("Tessellation Enabled", "1") + Prp("Reveal Back", "0.25") +
        "</GRP><GRP name=\"Material\"><PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" "
        "value=\"0.1,0.2,0.3,1\"/>" + Prp("Lit", "0") + Prp("Alpha Sort Bias", "2") +
        "</GRP><GRP name=\"Lines\">" + Prp("Lines Visible", "1") + Prp("Thick Lines", "1") +
        "<PRP name=\"Colour\" propertyType=\"1\" numChannels=\"4\" value=\"0.9,0.8,0.7,0.5\"/></GRP>";
    FwdPrimitive3DNode* loaded = Load(Document(ShapeEffect(properties)));
    ASSERT_NE(loaded, nullptr);
    // The text is taken before Open is called, and the first node is not used after that call.
    // From there on the saved string is the only link between the two loads.
    const std::string saved = Save(*loaded);
    // Stops here with the saved text in the message if the effect's class id was not written,
    // since the second load depends on it.
    ASSERT_NE(saved.find(kShapeClassId), std::string::npos) << saved;

    Open();
    FwdPrimitive3DNode* node = Load(Document(saved));
    ASSERT_NE(node, nullptr) << saved;
    EXPECT_FLOAT_EQ(Value(*node, "Rendering", "Solid"), 1.0f);
    const Fwd::Primitive3DNode& r = node->GetPrimitiveNode();
    EXPECT_EQ(r.m_primitiveType, 8);
    EXPECT_FLOAT_EQ(r.m_radius, 2.5f);
    EXPECT_FLOAT_EQ(r.m_innerRadius, 0.75f);
    EXPECT_FLOAT_EQ(r.m_sizeX, 3.0f);
    EXPECT_FLOAT_EQ(r.m_sizeY, 4.0f);
    EXPECT_FLOAT_EQ(r.m_sizeZ, 5.0f);
    EXPECT_EQ(r.m_subdivisionsX, 7);
    EXPECT_EQ(r.m_subdivisionsY, 9);
    EXPECT_EQ(r.m_axis, 0);
    EXPECT_FLOAT_EQ(r.m_lineThickness, 0.3f);
    EXPECT_EQ(r.m_lineArrayRadial, 1);
    EXPECT_EQ(r.m_tessellationEnabled, 1);
    // Takes a non-const reference because evaluating changes the envelope. That is why the
    // envelope checks go through a second, non-const reference to the same node.
    auto value = [](Scenegraph::Envelope& e) {
        e.Evaluate(0.0f);
        return e.GetValue();
    };
    Fwd::Primitive3DNode& runtime = node->GetPrimitiveNode();
    EXPECT_FLOAT_EQ(value(runtime.m_visible), 0.5f);
    EXPECT_FLOAT_EQ(value(runtime.m_revealBack), 0.25f);
    // The own material's values and settings, and the line material.
    using P = TessarineResource::MaterialParameters;
    // One four-channel Colour is spread over separate envelopes: from "0.1,0.2,0.3,1" the first
    // part is expected in kColourR and the third in kColourB.
    EXPECT_FLOAT_EQ(value(runtime.m_material.GetEnvelope(P::kColourR)), 0.1f);
    EXPECT_FLOAT_EQ(value(runtime.m_material.GetEnvelope(P::kColourB)), 0.3f);
    EXPECT_FLOAT_EQ(value(runtime.m_material.GetEnvelope(P::kAlphaSortBias)), 2.0f);
    // Lit is a setting and not a curve, so it is looked up among the material's modes and needs no
    // evaluation.
    EXPECT_EQ(runtime.m_material.m_modes[P::kLit], 0);
    EXPECT_FLOAT_EQ(value(runtime.m_lineMaterial.m_visible), 1.0f);
    EXPECT_EQ(runtime.m_lineMaterial.m_expanded, 1);
    // The Material and Lines groups both have a property called "Colour". Expecting 0.9 here and
    // 0.1 in the material's red envelope shows that the group is respected when the values are
    // pushed.
    EXPECT_FLOAT_EQ(runtime.m_lineMaterial.m_colour[0], 0.9f);
    EXPECT_FLOAT_EQ(runtime.m_lineMaterial.m_colour[3], 0.5f);
}

TEST_F(ShapeInDocument, ThePageShowsTheShapesPropertiesAndOffersTheShapes)
{
    FwdPrimitive3DNode* node = Load(Document(ShapeEffect("<GRP name=\"Attributes\">" + Prp("Shape Type", "3") + "</GRP>")));
    ASSERT_NE(node, nullptr);
    // Returns the request by value after the node has filled it in, so callers can read whichever
    // answer field fits the code they passed. The checks are EXPECT because ASSERT returns without
    // a value and cannot be used in a function that returns one.
    auto ask = [&](const char* group, const char* name, int code) {
        Request request(code, node->FindProperty(group, name));
        EXPECT_NE(request.m_property, nullptr) << name;
        EXPECT_TRUE(node->DescribeProperty(request)) << name;
        return request;
    };
    // A cylinder shows its radius and height only.
    for (const char* shown : {"Radius", "Size Y"}) EXPECT_TRUE(ask("Attributes", shown, Request::REQUEST_VISIBLE).m_visible) << shown;
    // The answers depend on the shape type loaded above: with type 3, Size Y stays visible as the
    // height while Size X and Size Z are hidden.
    for (const char* hidden : {"Size X", "Size Z", "Inner Radius", "Line Array Radial"})
        EXPECT_FALSE(ask("Attributes", hidden, Request::REQUEST_VISIBLE).m_visible) << hidden;
    // This agrees with the run-time node, where m_radius is a plain number and not an envelope
    // that could follow a curve.
    EXPECT_FALSE(ask("Attributes", "Radius", Request::REQUEST_ANIMATABLE).m_animatable);
    const Request entries = ask("Attributes", "Shape Type", Request::REQUEST_LIST_ENTRIES);
    // Must be an ASSERT, since entry 8 is read next and exists only if there are nine. In this
    // list the last position and its stored value are both 8.
    ASSERT_EQ(entries.m_listEntries.size(), 9u);
    EXPECT_EQ(entries.m_listEntries[8].m_value, 8);
    EXPECT_EQ(entries.m_listEntries[8].m_displayText, "Ring");
    EXPECT_EQ(ask("Attributes", "Axis", Request::REQUEST_WIDGET_KIND).m_widgetKind, Request::WIDGET_DROPDOWN);
    EXPECT_EQ(ask("Rendering", "Solid", Request::REQUEST_WIDGET_KIND).m_widgetKind, Request::WIDGET_CHECKBOX);
}

TEST_F(ShapeInDocument, FlatShapesKeepTheirSettingsAndListTheirShapesInPageOrder)
{
    // Type 4 is "Box With Hole" in the list checked at the end of this test. Outer Radius is left
    // out on purpose of the input, so its expected 1 comes from the default.
    const std::string properties = "<GRP name=\"Attributes\">" + Prp("Shape Type", "4") + Prp("Inner Radius", "0.25") +
                                   Prp("Softness", "0.05") + "</GRP><GRP name=\"Rendering\">" + Prp("Solid", "1") +
                                   "</GRP>";
    auto* loaded = Load<FwdPrimitive2DNode>(Document(ShapeEffect(properties, kFlatShapeClassId)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDescriptor().m_name, "Shape 2D");
    EXPECT_EQ(loaded->GetDescriptor().m_group, "Test");
    const std::string saved = Save(*loaded);
    Open();
    auto* node = Load<FwdPrimitive2DNode>(Document(saved));
    ASSERT_NE(node, nullptr) << saved;
    EXPECT_FLOAT_EQ(Value(*node, "Rendering", "Solid"), 1.0f);
    EXPECT_FLOAT_EQ(Value(*node, "Attributes", "Outer Radius"), 1.0f);
    EXPECT_NE(node->FindProperty("Material", "Colour"), nullptr);
    Fwd::Primitive2DNode& runtime = node->GetPrimitiveNode();
    EXPECT_EQ(runtime.m_primitiveType, 4);
    auto value = [](Scenegraph::Envelope& e) {
        e.Evaluate(0.0f);
        return e.GetValue();
    };
    EXPECT_FLOAT_EQ(value(runtime.m_visible), 1.0f);
    // For the flat shape the inner radius is an envelope and has to be evaluated; in the 3D node
    // the member of the same name is a plain float.
    EXPECT_FLOAT_EQ(value(runtime.m_innerRadius), 0.25f);
    EXPECT_FLOAT_EQ(value(runtime.m_outerRadius), 1.0f);
    EXPECT_FLOAT_EQ(value(runtime.m_softness), 0.05f);

    Request entries(Request::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", "Shape Type"));
    ASSERT_TRUE(node->DescribeProperty(entries));
    std::vector<int32_t> values;
    std::vector<std::string> texts;
    // The comma operator joins both calls into one loop body, so values and texts stay parallel
    // and position i in each describes the same entry.
    for (const auto& entry : entries.m_listEntries) values.push_back(entry.m_value), texts.push_back(entry.m_displayText);
    // The order is that of the page and not of the numbers: the second entry, "Box", stores 2, and
    // "Ring" stores 1 in fourth place. Code that treated the list position as the shape type would
    // pick the wrong shape.
    EXPECT_EQ(values, (std::vector<int32_t>{0, 2, 5, 1, 4, 3, 6}));
    EXPECT_EQ(texts, (std::vector<std::string>{"Circle", "Box", "Line", "Ring", "Box With Hole", "Rounded Box",
                                               "Chevron"}));
}

TEST(FwdPrimitive3DNode, RefusesVideoProcessingInputs)
{
    FwdPrimitive3DNode shape;
    TessTest::VideoSourceNodeType video;
    // A plain node object, not a null pointer; the real null pointer is tried separately at the
    // end.
    FwdNode null;
    EXPECT_FALSE(shape.CanConnectFrom(&video));
    // The qualified call bypasses the override, so this compares the shape's answer with that of
    // its base class. It requires the two to agree without fixing what the answer is.
    EXPECT_EQ(shape.CanConnectFrom(&null), shape.FwdBaseNode::CanConnectFrom(&null));
    EXPECT_EQ(shape.CanConnectFrom(nullptr), shape.FwdBaseNode::CanConnectFrom(nullptr));
}

} // namespace
