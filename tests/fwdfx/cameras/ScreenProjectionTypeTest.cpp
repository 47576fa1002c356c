// The "Screen Projection" node type: created from its class id in a loaded
// document, its properties in their groups and order with their defaults,
// checkboxes for the two switches, and what reaches the run-time node: the
// switches copied, border and output rectangle bound as envelopes (a keyed
// value follows its keys), no effect of its own without a "Shader".
#include "fwdfx/cameras/FwdScreenProjectionNode.h"
#include "fwdfx/RegisterPlugin.h"
#include "fxbase/application/DocXmlInterface.h"
#include "fxbase/application/Document.h"
#include "fxbase/application/Factory.h"
#include "fxbase/application/FactoryManager.h"
#include "fxbase/application/Layer.h"
#include "fxbase/application/LoadContext.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/Scene.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"
#include "scenegraph/RenderContext.h"

#include "cameras/CameraDocumentTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// The effect element in Load carries this id, which selects the node type on loading, so it has to
// match the id the type is registered under.
constexpr const char* kSpClassId = "773CCC50-659C-4C71-A29A-34B8BA5D43FA";

// Splices name and value into the element as plain text with no XML escaping, so neither may hold
// quotes or markup. SpPrp("Border Size", "0.2") gives a one-channel PRP element whose value
// attribute is 0.2.
std::string SpPrp(const char* name, const char* value)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"1\" value=\"" + value + "\"/>";
}

class ScreenProjectionInDocument : public TessTest::CameraDocumentTest {
protected:
    // Wraps the two strings in the "Attributes" and "Output" groups of a single effect; an empty
    // string leaves that group at its defaults. This name hides the base class's Load template,
    // which is why the call below is qualified. Null comes back when no node was made, so callers
    // assert before using the result.
    FwdScreenProjectionNode* Load(const std::string& attributes, const std::string& output)
    {
        // The std::string around the class id makes the + signs work: neighbouring literals join
        // by themselves, but two character pointers cannot be added.
        const std::string text =
            "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
            "<Effect classId=\"" + std::string(kSpClassId) + "\" name=\"Cut\" guid=\"SP\" rect=\"0 0 130 22\">\n"
            "<Time><Segment start=\"0\" end=\"1000\"/></Time>\n<PropertyManager><GRP name=\"Attributes\">" +
            attributes + "</GRP><GRP name=\"Output\">" + output +
            "</GRP></PropertyManager>\n</Effect>\n</Layer></Scene></Tessarine>\n";
        const std::vector<FwdScreenProjectionNode*> nodes = CameraDocumentTest::Load<FwdScreenProjectionNode>(text);
        return nodes.empty() ? nullptr : nodes.front();
    }
};

TEST_F(ScreenProjectionInDocument, PropertiesAndAnswers)
{
    // Both groups are empty, so the values read below are those the node type registered itself.
    FwdScreenProjectionNode* node = Load("", "");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Screen Projection");
    const struct {
        const char* group;
        const char* name;
        float value;
    } properties[] = {
        {"Attributes", "Output Enabled", 1}, {"Attributes", "Show Geometry", 1}, {"Attributes", "Border Size", 0.05f},
        {"Output", "Output X0", -1},         {"Output", "Output Y0", -1},        {"Output", "Output X1", 1},
        {"Output", "Output Y1", 1},          {"Output", "Output Rotation", 0},
    };
    for (const auto& p : properties) {
        // The cast gives null both for a missing property and for one that is not a number, so the
        // assertion covers the two cases before the value is read.
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty(p.group, p.name));
        ASSERT_NE(number, nullptr) << p.name;
        EXPECT_FLOAT_EQ(number->GetChannelValue(0), p.value) << p.name;
    }
    EXPECT_NE(node->FindProperty("Attributes", "Shader"), nullptr);
    FXBase::PropertyGroup* output = node->FindGroup("Output");
    ASSERT_NE(output, nullptr);
    const char* order[] = {"Output X0", "Output Y0", "Output X1", "Output Y1", "Output Rotation"};
    // Lookup by name would still succeed after a reorder; comparing positions 0 to 4 is what fixes
    // the order of the group.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(output->GetProperty(i)->GetName(), order[i]);

    using FXBase::PropertyRequest;
    for (const char* name : {"Output Enabled", "Show Geometry"}) {
        // The request carries the question in and the answer out: DescribeProperty fills
        // m_widgetKind for the property named here.
        PropertyRequest request(PropertyRequest::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", name));
        node->DescribeProperty(request);
        EXPECT_EQ(request.m_widgetKind, PropertyRequest::WIDGET_CHECKBOX) << name;
    }
}

TEST_F(ScreenProjectionInDocument, ValuesReachTheRuntimeNode)
{
    // The plain value is 0 while the keys run from 0 to 0.5, so a node that ignored the keys would
    // give 0 and not the 0.25 expected half-way.
    const std::string keyedX0 = "<PRP name=\"Output X0\" propertyType=\"1\" numChannels=\"1\" value=\"0\">"
                                "<Keyframe pre=\"1\" post=\"1\"><Key time=\"0\" value=\"0\" interp=\"3\"/>"
                                "<Key time=\"100\" value=\"0.5\" interp=\"3\"/></Keyframe></PRP>";
    FwdScreenProjectionNode* node =
        Load(SpPrp("Output Enabled", "0") + SpPrp("Show Geometry", "0") + SpPrp("Border Size", "0.2"),
             keyedX0 + SpPrp("Output Y0", "-0.5") + SpPrp("Output X1", "0.75") + SpPrp("Output Y1", "0.25") +
                 SpPrp("Output Rotation", "90"));
    ASSERT_NE(node, nullptr);
    Fwd::ScreenProjectionNode& runtime = node->GetProjectionNode();
    EXPECT_EQ(runtime.GetName(), "Cut");
    // Both switches default to 1; loading them as 0 shows that the document's values were copied.
    EXPECT_EQ(runtime.m_outputEnabled, 0);
    EXPECT_EQ(runtime.m_showGeometry, 0);
    EXPECT_EQ(runtime.GetEffect(), nullptr);
    Scenegraph::RenderContext context;
    // Evaluation comes before any GetValue below, since the keyed envelope depends on the time
    // passed. The unkeyed ones give their constant at whatever time is used.
    runtime.EvaluateEnvelopes(&context, 0.5f, false); // half-way along the keys
    const struct {
        Scenegraph::Envelope* envelope;
        float value;
    } bound[] = {{&runtime.m_borderSize, 0.2f}, {&runtime.m_outputX0, 0.25f}, {&runtime.m_outputY0, -0.5f},
                 {&runtime.m_outputX1, 0.75f},  {&runtime.m_outputY1, 0.25f}, {&runtime.m_outputRotation, 90}};
    for (const auto& b : bound) EXPECT_FLOAT_EQ(b.envelope->GetValue(), b.value) << b.envelope->GetName();
    // The run-time node lists them after its transform's envelopes.
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = runtime.GetEnvelopes(envelopes);
    ASSERT_GE(count, 6);
    // Counting from the end keeps the check free of how many envelopes the transform lists first.
    // With a count of n, the node's own six lie at n - 6 to n - 1, border first and rotation last;
    // the assertion above keeps n - 6 from going negative.
    EXPECT_EQ(envelopes[count - 6], &runtime.m_borderSize);
    EXPECT_EQ(envelopes[count - 1], &runtime.m_outputRotation);
}

} // namespace
