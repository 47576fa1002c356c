// "Mapping" and "Block Grid Geometry" in documents: defaults, saved values
// read back and pushed unchanged into the run-time nodes, the page's lists,
// and the flat shape's own material reaching its run-time node.
#include "fwdfx/base/FwdNode.h"
#include "fwdfx/geometry/FwdBlockGridGeometryNode.h"
#include "fwdfx/geometry/FwdMappingNode.h"
#include "fwdfx/geometry/FwdPointArrayNode.h"
#include "fwdfx/geometry/FwdPrimitiveNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using MappingTypeRequest = FXBase::PropertyRequest;

namespace {

constexpr const char* kMappingTypeClassId = "AE6E2602-FAB2-4DE2-AF20-C21482853130";
constexpr const char* kBlockGridTypeClassId = "6D1A4812-4752-4BED-A3E6-8244D5B83C09";
constexpr const char* kTransformArrayTypeClassId = "276F3A3F-699A-41AB-88D8-FC80ED24D8D3";
constexpr const char* kFlatShapeTypeClassId = "7F41FCED-9CE1-44A1-BC74-89E1EAC5C6BF";

// Takes complete Effect elements, so text returned by Save can be wrapped and loaded again in the
// same way as a document built here.
std::string MappingTypeWrap(const std::string& effects)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effects +
           "</Layer></Scene></Tessarine>\n";
}

// The properties have to include their GRP elements, because these types spread their values over
// "Attributes", "UV Transform", "Rendering" and "Material".
std::string MappingTypeDocument(const char* classId, const std::string& properties)
{
    return MappingTypeWrap(std::string("<Effect classId=\"") + classId +
                           "\" name=\"Node\" guid=\"NODE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" "
                           "end=\"1000\"/></Time>\n<PropertyManager>" +
                           properties + "</PropertyManager>\n</Effect>\n");
}

// The channel count has to agree with the numbers in the value; it is written as given and not
// counted.
std::string MappingTypePrp(const char* name, const char* value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

// Evaluates at time 0 first, since GetValue returns the last evaluated result. Evaluating is also
// why the tests that call this hold the run-time node by non-const reference.
float MappingTypeValue(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

class MappingAndBlockGridInDocument : public TessTest::NodeTypeDocumentTest {};

TEST_F(MappingAndBlockGridInDocument, ANewMappingProjectsPlanarFromWorldCoordinatesWithGuides)
{
    auto* node = LoadNode<FwdMappingNode>(MappingTypeDocument(kMappingTypeClassId, ""));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetDescriptor().m_name, "Mapping");
    EXPECT_EQ(node->GetDescriptor().m_group, "Nodes");
    // A const reference is enough here, because these settings are plain integers and no envelope
    // has to be evaluated.
    const Fwd::MappingNode& r = node->GetEmbeddedNode();
    EXPECT_EQ(r.m_mappingType, 1);
    EXPECT_EQ(r.m_sourceChannel, 1);
    EXPECT_EQ(r.m_dimension, 3);
    EXPECT_EQ(r.m_generatePerPixel, 0);
    EXPECT_EQ(r.m_showGuides, 1);
}

TEST_F(MappingAndBlockGridInDocument, MappingValuesArePushedUnchangedEvenWithoutAPageEntry)
{
    // Each "Attributes" value differs from its default: 3 for 1, 3 for 1, 2 for 3, 1 for 0 and 0
    // for 1. The four UV numbers also differ from one another, so a swap of X and Y or of scale
    // and offset would show.
    const std::string properties =
        "<GRP name=\"Attributes\">" + MappingTypePrp("Mapping Type", "3") + MappingTypePrp("Source Channel", "3") +
        MappingTypePrp("Dimension", "2") + MappingTypePrp("Generate Per Pixel", "1") +
        MappingTypePrp("Show Guides", "0") + "</GRP><GRP name=\"UV Transform\">" + MappingTypePrp("UV Scale X", "2") +
        MappingTypePrp("UV Scale Y", "3") + MappingTypePrp("UV Offset X", "0.25") + MappingTypePrp("UV Offset Y", "-0.5") +
        "</GRP>";
    auto* loaded = LoadNode<FwdMappingNode>(MappingTypeDocument(kMappingTypeClassId, properties));
    ASSERT_NE(loaded, nullptr);
    // Saving and loading again checks the written form as well as the read one. The text is taken
    // before Open(), and the first node is not used afterwards.
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdMappingNode>(MappingTypeWrap(saved));
    ASSERT_NE(node, nullptr) << saved;
    Fwd::MappingNode& r = node->GetEmbeddedNode();
    EXPECT_EQ(r.m_mappingType, 3);
    EXPECT_EQ(r.m_sourceChannel, 3); // no entry on the page, pushed as it is
    EXPECT_EQ(r.m_dimension, 2);
    EXPECT_EQ(r.m_generatePerPixel, 1);
    EXPECT_EQ(r.m_showGuides, 0);
    EXPECT_FLOAT_EQ(MappingTypeValue(r.m_uvScaleX), 2.0f);
    EXPECT_FLOAT_EQ(MappingTypeValue(r.m_uvScaleY), 3.0f);
    EXPECT_FLOAT_EQ(MappingTypeValue(r.m_uvOffsetX), 0.25f);
    EXPECT_FLOAT_EQ(MappingTypeValue(r.m_uvOffsetY), -0.5f);

    // Pairs a property name with the values its list should offer, in order.
    struct Lists {
        const char* m_name;
        std::vector<int32_t> m_values;
    };
    // "Source Channel" skips 3, the very value this document holds, so a number outside the list
    // survives loading, saving and pushing.
    for (const Lists& l : {Lists{"Mapping Type", {0, 1, 2, 3, 4, 5, 6}}, Lists{"Source Channel", {0, 1, 2, 4, 5, 6}},
                           Lists{"Dimension", {1, 2, 3}}}) {
        MappingTypeRequest entries(MappingTypeRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", l.m_name));
        // A property that was not found or a request left unanswered stops the test here, with the
        // property's name in the message.
        ASSERT_TRUE(node->DescribeProperty(entries)) << l.m_name;
        std::vector<int32_t> values;
        for (const auto& entry : entries.m_listEntries) values.push_back(entry.m_value);
        // Comparing whole vectors catches a missing entry, an extra one and a changed order.
        EXPECT_EQ(values, l.m_values) << l.m_name;
    }
    MappingTypeRequest guides(MappingTypeRequest::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", "Show Guides"));
    ASSERT_TRUE(node->DescribeProperty(guides));
    // "Show Guides" is written as a number like the rest but is offered as a check box.
    EXPECT_EQ(guides.m_widgetKind, MappingTypeRequest::WIDGET_CHECKBOX);
}

TEST_F(MappingAndBlockGridInDocument, BlockGridSettingsReachTheRuntimeNode)
{
    auto* fresh = LoadNode<FwdBlockGridGeometryNode>(MappingTypeDocument(kBlockGridTypeClassId, ""));
    ASSERT_NE(fresh, nullptr);
    // Lines and polygons are both shown by default, so the 0 set for the lines below has to come
    // from the document.
    EXPECT_EQ(fresh->GetBlockGridNode().m_showLines, 1);
    EXPECT_EQ(fresh->GetBlockGridNode().m_showPolygons, 1);

    Open();
    // The two flags get different values, so pushing one into the other's place would fail.
    const std::string properties =
        "<GRP name=\"Rendering\">" + MappingTypePrp("Show Lines", "0") + MappingTypePrp("Show Polygons", "1") +
        MappingTypePrp("Line Colour", "0.1,0.2,0.3,0.4", 4) + MappingTypePrp("Visible", "0.5") +
        "</GRP><GRP name=\"Material\">" + MappingTypePrp("Colour", "1,0.5,0,1", 4) + MappingTypePrp("Lit", "0") +
        "</GRP>";
    auto* node = LoadNode<FwdBlockGridGeometryNode>(MappingTypeDocument(kBlockGridTypeClassId, properties));
    ASSERT_NE(node, nullptr);
    Fwd::BlockGridGeometryNode& r = node->GetBlockGridNode();
    EXPECT_EQ(r.m_showLines, 0);
    EXPECT_EQ(r.m_showPolygons, 1);
    // Copies the four floats into a vector to compare them in one go. This is exact equality, so
    // the parsed text has to give the same floats as the literals.
    EXPECT_EQ(std::vector<float>(r.m_lineColour, r.m_lineColour + 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(MappingTypeValue(r.m_visible), 0.5f);
    using P = TessarineResource::MaterialParameters;
    // 0.5 occurs once in "1,0.5,0,1", so it identifies the green channel.
    EXPECT_FLOAT_EQ(MappingTypeValue(r.m_material.GetEnvelope(P::kColourG)), 0.5f);
    // "Lit" is a mode stored as a plain number in m_modes, so unlike the colour it is read without
    // evaluating.
    EXPECT_EQ(r.m_material.m_modes[P::kLit], 0);
}

TEST_F(MappingAndBlockGridInDocument, AFlatShapesOwnMaterialReachesItsRuntimeNode)
{
    // A colour and a single number are set in the same group, to check that both kinds reach the
    // flat shape's material.
    const std::string properties = "<GRP name=\"Material\">" + MappingTypePrp("Colour", "0.25,0.5,0.75,1", 4) +
                                   MappingTypePrp("Alpha Sort Bias", "3") + "</GRP>";
    auto* node = LoadNode<FwdPrimitive2DNode>(MappingTypeDocument(kFlatShapeTypeClassId, properties));
    ASSERT_NE(node, nullptr);
    using P = TessarineResource::MaterialParameters;
    Fwd::Primitive2DNode& r = node->GetPrimitiveNode();
    // 0.75 occurs once in "0.25,0.5,0.75,1", so a mixed-up channel order would fail.
    EXPECT_FLOAT_EQ(MappingTypeValue(r.m_material.GetEnvelope(P::kColourB)), 0.75f);
    EXPECT_FLOAT_EQ(MappingTypeValue(r.m_material.GetEnvelope(P::kAlphaSortBias)), 3.0f);
}

TEST_F(MappingAndBlockGridInDocument, ATransformArrayPushesItsCountAndLatency)
{
    auto* fresh = LoadNode<FwdPointArrayNode>(MappingTypeDocument(kTransformArrayTypeClassId, ""));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetDescriptor().m_name, "Transform Array");
    // The count is an envelope and therefore compared as a float, while the latency flag is a
    // plain integer.
    EXPECT_FLOAT_EQ(MappingTypeValue(fresh->GetEmbeddedNode().m_maxElementCount), 10.0f);
    EXPECT_EQ(fresh->GetEmbeddedNode().m_lowLatency, 0);
    Open();
    // 3 and 1 differ from the defaults of 10 and 0 checked above, so a setting that was not pushed
    // would show.
    const std::string properties = "<GRP name=\"Attributes\">" + MappingTypePrp("Max Element Count", "3") +
                                   MappingTypePrp("Low Latency (Slower)", "1") + "</GRP>";
    auto* node = LoadNode<FwdPointArrayNode>(MappingTypeDocument(kTransformArrayTypeClassId, properties));
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(MappingTypeValue(node->GetEmbeddedNode().m_maxElementCount), 3.0f);
    EXPECT_EQ(node->GetEmbeddedNode().m_lowLatency, 1);
    // "Point Sources" is among the inputs a document links by name.
    Scenegraph::NodeInputList inputs;
    // The node fills a list owned by the caller, and the count is asserted before the first entry
    // is read.
    node->GetEmbeddedNode().GetNodeInputs(inputs);
    ASSERT_GT(inputs.GetCount(), 0u);
    // The position is checked along with the name: "Point Sources" has to be the first input.
    EXPECT_STREQ(inputs[0]->GetName(), "Point Sources");
}

} // namespace
