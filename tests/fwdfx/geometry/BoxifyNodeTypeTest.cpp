// "Convert Geometry To Boxes": its properties read from a document and
// pushed into the run-time boxify node, and what its page offers (the six
// sides, the block size's slider range, the shaders' resource kinds).
#include "fwdfx/geometry/FwdBoxifyGeometryNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using BoxifyRequest = FXBase::PropertyRequest;

namespace {

// Builds one single-channel number property in the document's XML. Name and value are pasted in as
// they are, without escaping, so a quote or angle bracket in either would break the document.
std::string BoxifyPrp(const char* name, const char* value)
{
    // The leading std::string makes the rest of the chain string concatenation; two const char
    // pointers cannot be added.
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

class BoxifyInDocument : public TessTest::NodeTypeDocumentTest {};

TEST_F(BoxifyInDocument, SettingsReachTheRuntimeNodeAndThePageOffersTheSides)
{
    const std::string document =
        "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
        "<Effect classId=\"02F34239-1C17-488A-A542-BC306019FB6C\" name=\"Node\" guid=\"NODE\" rect=\"0 0 130 22\">\n"
        "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n<PropertyManager><GRP name=\"Attributes\">" +
        BoxifyPrp("Axis", "1") + BoxifyPrp("Block Size", "2.5") + BoxifyPrp("Visible", "0.5") +
        "</GRP></PropertyManager>\n</Effect>\n</Layer></Scene></Tessarine>\n";
    auto* node = LoadNode<FwdBoxifyGeometryNode>(document);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Convert Geometry To Boxes");
    EXPECT_NE(node->FindProperty("Material", "Colour"), nullptr);
    // Nothing here asks for a push, so the saved values must already have reached the run-time
    // node when LoadNode returns.
    Fwd::BoxifyGeometryNode& runtime = node->GetBoxifyNode();
    EXPECT_EQ(runtime.m_axis, 1);
    // The axis is a plain number, but block size and visibility are envelopes: GetValue gives the
    // result of the last Evaluate, so that has to run first.
    runtime.m_blockSize.Evaluate(0.0f);
    runtime.m_visible.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(runtime.m_blockSize.GetValue(), 2.5f);
    EXPECT_FLOAT_EQ(runtime.m_visible.GetValue(), 0.5f);

    auto* blockSize = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", "Block Size"));
    ASSERT_NE(blockSize, nullptr);
    EXPECT_FLOAT_EQ(blockSize->GetMinValue(), 1.0f);
    EXPECT_FLOAT_EQ(blockSize->GetMaxValue(), 8.0f);

    // The request carries both question and answer: DescribeProperty fills m_listEntries and
    // returns whether it answered. The comparison below covers order as well as text, so the same
    // six sides in another order would fail.
    BoxifyRequest entries(BoxifyRequest::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", "Axis"));
    ASSERT_TRUE(node->DescribeProperty(entries));
    std::vector<std::string> texts;
    for (const auto& entry : entries.m_listEntries) texts.push_back(entry.m_displayText);
    EXPECT_EQ(texts, (std::vector<std::string>{"-X", "+X", "-Y", "+Y", "-Z", "+Z"}));
    struct Kind {
        const char* name;
        const char* type;
    } kinds[] = {{"Shader", "E7D95F1F-F293-4266-B369-EC3C5865317C"},
                 {"Generator Shader", "758CADC4-212C-43dc-BC58-25A46F00C252"}};
    for (const Kind& k : kinds) {
        BoxifyRequest request(BoxifyRequest::REQUEST_RESOURCE_TYPES, node->FindProperty("Attributes", k.name));
        // Checked before the request is used, so a renamed property fails here with its name
        // instead of reaching DescribeProperty as null.
        ASSERT_NE(request.m_property, nullptr) << k.name;
        ASSERT_TRUE(node->DescribeProperty(request)) << k.name;
        // Exactly one kind is allowed per shader property; the size is asserted first because
        // indexing an empty vector is undefined.
        ASSERT_EQ(request.m_allowedResourceTypes.size(), 1u) << k.name;
        EXPECT_EQ(request.m_allowedResourceTypes[0], k.type) << k.name;
    }
}

} // namespace
