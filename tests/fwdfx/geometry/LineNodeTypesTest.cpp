// "Lines" and "Lines From Image": each made from its class id with its
// name, group, default node name and properties, and its saved values
// read back and pushed into the run-time node (the segment count, the
// smoothing passes, "Visible", the line colour or the own material).
#include "fwdfx/geometry/FwdLineGeometryNode.h"
#include "fwdfx/geometry/FwdLinesFromImageGeometryNode.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

constexpr const char* kLinesClassId = "32A559DC-108C-4033-9DD3-9791B73C05AB";
constexpr const char* kContourClassId = "81425A8E-2E1D-4629-8250-AF079C00BBF9";

// Takes complete Effect elements, so it serves both for the documents built here and for text
// returned by Save, which the round-trip tests load again.
std::string LnWrap(const std::string& effect)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effect +
           "</Layer></Scene></Tessarine>\n";
}

// A null name leaves the attribute out altogether, which is not the same as writing an empty one.
// Properties have to come with their own GRP elements, because the two types use different groups.
std::string LnDocument(const char* classId, const std::string& properties, const char* name = nullptr)
{
    const std::string named = name ? std::string(" name=\"") + name + "\"" : "";
    return LnWrap(std::string("<Effect classId=\"") + classId + "\"" + named +
                  " guid=\"LINES\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
                  "<PropertyManager>" + properties + "</PropertyManager>\n</Effect>\n");
}

std::string LnPrp(const char* name, const char* value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

// Returns channel 0, or -12345 when the property is missing or is not a number. No test expects
// that value, so a comparison fails where a null pointer would otherwise be followed.
float LnValue(FXBase::Node& node, const char* group, const char* name)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    return number ? number->GetChannelValue(0) : -12345.0f;
}

float LnCurrent(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

class LineTypesInDocument : public TessTest::NodeTypeDocumentTest {};

TEST_F(LineTypesInDocument, EachTypeHasItsNamesAndDefaults)
{
    // The types differ in the name of their count property and in the material group they embed,
    // so both are columns of the table.
    const struct {
        const char* classId;
        const char* typeName;
        const char* group;
        const char* integer; // the "Attributes" count, default 0
        const char* embedded; // the material group it embeds
    } cases[] = {
        {kLinesClassId, "Lines", "Geometry", "Subdivisions", "Lines"},
        {kContourClassId, "Lines From Image", "Test", "Smooth Iterations", "Material"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        // Both documents use the guids LAYER and LINES, so each case gets its own Open() before
        // its load.
        Open();
        // Loading as the common base lets one loop check both types; GetTypeName then tells which
        // one was made.
        auto* node = LoadNode<FwdBaseNode>(LnDocument(c.classId, ""));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetDescriptor().m_name, c.typeName);
        EXPECT_EQ(node->GetDescriptor().m_group, c.group);
        EXPECT_STREQ(node->GetTypeName(), c.typeName);
        // LnValue gives -12345 for a missing property, so this also proves that the count exists
        // under "Attributes".
        EXPECT_FLOAT_EQ(LnValue(*node, "Attributes", c.integer), 0.0f);
        EXPECT_FLOAT_EQ(LnValue(*node, "Rendering", "Visible"), 1.0f);
        EXPECT_NE(node->FindGroup(c.embedded), nullptr);
    }
    // A new node of either type is called "Lines".
    EXPECT_EQ(FwdLineGeometryNode().GetName(), "Lines");
    EXPECT_EQ(FwdLinesFromImageGeometryNode().GetName(), "Lines");
}

TEST_F(LineTypesInDocument, SavedValuesReachTheLineNode)
{
    // These values go through a full round trip: load, save, open again, load. One that is lost
    // either in writing or in reading back fails below.
    const std::string properties = "<GRP name=\"Attributes\">" + LnPrp("Subdivisions", "-5") +
                                   "</GRP><GRP name=\"Rendering\">" + LnPrp("Visible", "0.25") +
                                   "</GRP><GRP name=\"Lines\">" + LnPrp("Colour", "0,1,0,0.5", 4) +
                                   LnPrp("Thick Lines", "1") + "</GRP>";
    auto* loaded = LoadNode<FwdLineGeometryNode>(LnDocument(kLinesClassId, properties, "Rays"));
    ASSERT_NE(loaded, nullptr);
    // The text is taken before Open() is called; the first node is not used after that.
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdLineGeometryNode>(LnWrap(saved));
    ASSERT_NE(node, nullptr) << saved;
    EXPECT_EQ(node->GetName(), "Rays");
    Fwd::LineGeometryNode& r = node->GetLineNode();
    // The run-time node keeps the -5 as it was written. SegmentsOf turns it into a usable count,
    // so a negative number gives one segment and does not wrap to a huge unsigned value.
    EXPECT_EQ(r.m_subdivisions, -5);
    EXPECT_EQ(Fwd::LineGeometryNode::SegmentsOf(r.m_subdivisions), 1u);
    EXPECT_FLOAT_EQ(LnCurrent(r.m_visible), 0.25f);
    // Index 1 is the green and index 3 the alpha of "0,1,0,0.5".
    EXPECT_FLOAT_EQ(r.m_lineMaterial.m_colour[1], 1.0f);
    EXPECT_FLOAT_EQ(r.m_lineMaterial.m_colour[3], 0.5f);
    // "Thick Lines" arrives as the material's m_expanded flag.
    EXPECT_EQ(r.m_lineMaterial.m_expanded, 1);
}

TEST_F(LineTypesInDocument, SavedValuesReachTheContourNode)
{
    // 3 and 0 differ from the defaults of 0 for "Smooth Iterations" and 1 for "Visible", so a
    // value that got lost would show as its default.
    const std::string properties = "<GRP name=\"Attributes\">" + LnPrp("Smooth Iterations", "3") +
                                   "</GRP><GRP name=\"Rendering\">" + LnPrp("Visible", "0") +
                                   "</GRP><GRP name=\"Material\">" + LnPrp("Colour", "1,0,0,1", 4) + "</GRP>";
    auto* loaded = LoadNode<FwdLinesFromImageGeometryNode>(LnDocument(kContourClassId, properties));
    ASSERT_NE(loaded, nullptr);
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdLinesFromImageGeometryNode>(LnWrap(saved));
    ASSERT_NE(node, nullptr) << saved;
    Fwd::LinesFromImageGeometryNode& r = node->GetLinesNode();
    EXPECT_EQ(r.m_smoothIterations, 3);
    EXPECT_FLOAT_EQ(LnCurrent(r.m_visible), 0.0f);
    using P = TessarineResource::MaterialParameters;
    // This type's colour is kept as one envelope per channel and has to be evaluated, whereas the
    // "Lines" material is read as plain floats from m_colour.
    EXPECT_FLOAT_EQ(LnCurrent(r.m_ownMaterial.GetEnvelope(P::kColourR)), 1.0f);
    EXPECT_FLOAT_EQ(LnCurrent(r.m_ownMaterial.GetEnvelope(P::kColourG)), 0.0f);
}

} // namespace
