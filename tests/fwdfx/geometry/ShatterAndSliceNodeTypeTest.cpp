// "Shatter Primitive 3D" and "Slice Geometry": their properties read from a
// document and pushed into the run-time nodes (the shatter node's counts
// through its setters), and what their pages offer.
#include "fwdfx/geometry/FwdDisplacementGeometryNode.h"
#include "fwdfx/geometry/FwdShatterPrimitive3DNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using ShatterSliceRequest = FXBase::PropertyRequest;

namespace {

// Loads one effect per test from a document built as text, then checks the values that arrived in
// the run-time node and the node's answers about lists and resource kinds. ShatterSliceDocument
// produces the whole document, so the class id passed to it must match the type given to LoadNode.
// Property groups are assembled from ShatterSlicePrp elements and inserted unchanged. Run-time
// envelopes are read through ShatterSliceValue, whereas the shatter counts are read through
// getters.
std::string ShatterSliceDocument(const char* classId, const std::string& properties)
{
    return std::string("<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
                       "<Effect classId=\"") +
           classId +
           "\" name=\"Node\" guid=\"NODE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager>" +
           properties + "</PropertyManager>\n</Effect>\n</Layer></Scene></Tessarine>\n";
}

// Single-channel numbers only, with name and value inserted unescaped.
std::string ShatterSlicePrp(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

// Evaluates at time 0 before reading, which is why it needs a non-const envelope; a constant
// property gives its document value there.
float ShatterSliceValue(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

class ShatterAndSliceInDocument : public TessTest::NodeTypeDocumentTest {};

TEST_F(ShatterAndSliceInDocument, ShatterSettingsReachTheSettersAndShapeTwoPassesUnchanged)
{
    // Shape type 2 is chosen because the page does not offer it: the list checked below holds 0, 1
    // and 4. The cuts and pieces differ, 7 and 9, so that exchanging the two would be noticed.
    const std::string properties = "<GRP name=\"Attributes\">" + ShatterSlicePrp("Shape Type", "2") +
                                   ShatterSlicePrp("Num Cuts", "7") + ShatterSlicePrp("Num Pieces", "9") +
                                   ShatterSlicePrp("Grouping Method", "1") + ShatterSlicePrp("Seed", "5") +
                                   "</GRP><GRP name=\"Rendering\">" + ShatterSlicePrp("Visible", "0.5") +
                                   ShatterSlicePrp("Thickness", "0.2") + "</GRP>";
    auto* node = LoadNode<FwdShatterPrimitive3DNode>(
        ShatterSliceDocument("AF7E094C-1127-453B-B558-4843ACB1A283", properties));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Shatter 3D");
    EXPECT_NE(node->FindProperty("Material", "Colour"), nullptr);
    Fwd::ShatterPrimitive3DNode& runtime = node->GetShatterNode();
    // The 2 has to arrive as it is, neither replaced by a default nor moved to a listed value. A
    // document may thus hold a type that the user cannot pick from the list.
    EXPECT_EQ(runtime.m_shapeType, 2);
    EXPECT_EQ(runtime.GetNumCuts(), 7);
    EXPECT_EQ(runtime.GetNumPieces(), 9);
    EXPECT_FLOAT_EQ(ShatterSliceValue(runtime.m_visible), 0.5f);

    ShatterSliceRequest entries(ShatterSliceRequest::REQUEST_LIST_ENTRIES,
                                node->FindProperty("Attributes", "Shape Type"));
    ASSERT_TRUE(node->DescribeProperty(entries));
    std::vector<int32_t> values;
    for (const auto& entry : entries.m_listEntries) values.push_back(entry.m_value);
    // The whole vector is compared, so the order and the gap between 1 and 4 count as well as the
    // values.
    EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 4}));
}

TEST_F(ShatterAndSliceInDocument, SliceEnvelopesAreBoundAndTheShadersAskForTheirKinds)
{
    // Only three properties are given. The visibility of 1 and the slice scale of 10 expected
    // below are defaults, which shows that properties absent from the text reach their envelopes
    // too.
    const std::string properties =
        "<GRP name=\"Displacement\">" + ShatterSlicePrp("Extrude Amount", "0.3") +
        ShatterSlicePrp("Slice Thickness", "0.4") + ShatterSlicePrp("Cuts Visible", "1") + "</GRP>";
    auto* node = LoadNode<FwdDisplacementGeometryNode>(
        ShatterSliceDocument("C207EF41-9417-4C7D-B7B7-8BB03433202F", properties));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Slice Geometry");
    Fwd::DisplacementGeometryNode& runtime = node->GetSliceNode();
    EXPECT_FLOAT_EQ(ShatterSliceValue(runtime.m_visible), 1.0f);
    EXPECT_FLOAT_EQ(ShatterSliceValue(runtime.m_extrudeAmount), 0.3f);
    EXPECT_FLOAT_EQ(ShatterSliceValue(runtime.m_sliceThickness), 0.4f);
    EXPECT_FLOAT_EQ(ShatterSliceValue(runtime.m_sliceScale), 10.0f);
    EXPECT_FLOAT_EQ(ShatterSliceValue(runtime.m_cutsVisible), 1.0f);
    // Pairs each shader property with the one resource class it should accept. The two ids differ,
    // so giving both properties the same answer would fail.
    struct Kind {
        const char* group;
        const char* name;
        const char* type;
    } kinds[] = {{"Rendering", "Shader", "E7D95F1F-F293-4266-B369-EC3C5865317C"},
                 {"Displacement", "Displacement Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"}};
    for (const Kind& k : kinds) {
        ShatterSliceRequest request(ShatterSliceRequest::REQUEST_RESOURCE_TYPES, node->FindProperty(k.group, k.name));
        // Checked before the request is passed on, so a renamed group or property stops the test
        // with the property's name.
        ASSERT_NE(request.m_property, nullptr) << k.name;
        ASSERT_TRUE(node->DescribeProperty(request)) << k.name;
        // The size is asserted first because element 0 is read next. The id is compared as exact
        // text, so its mixed case matters.
        ASSERT_EQ(request.m_allowedResourceTypes.size(), 1u) << k.name;
        EXPECT_EQ(request.m_allowedResourceTypes[0], k.type) << k.name;
    }
}

} // namespace
