// "Render To Texture": its properties through a document, saved and read
// back, pushed into its run-time node (sizes below 2 as 1, a node of
// another class passed over for the embedded one), and its answers about
// its properties.
#include "NodeTypeDocumentTest.h"

#include "fwd/layers/RenderLayerNode.h"
#include "fwd/layers/RenderToTextureNode.h"
#include "fwdfx/layers/FwdRenderToTextureNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;

namespace {

// Loading finds the node type by this id, so it has to be the one under which
// FwdRenderToTextureNode is registered; with another id the casts in LoadNode's callers would have
// nothing to work on.
constexpr const char* kClassId = "5226E74C-3D13-4953-9CAC-18B4916AE0B4";

// Builds the smallest document these tests need: one scene, one layer and one effect with an
// Attributes group. The properties are pasted in as they are, without escaping, so they must
// already be well-formed elements. An empty string leaves the node with its defaults.
std::string Document(const std::string& properties)
{
    return std::string("<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n"
                       "<Effect classId=\"") +
           kClassId +
           "\" name=\"Texture\" guid=\"NODE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager><GRP name=\"Attributes\">" +
           properties + "</GRP></PropertyManager>\n</Effect>\n</Layer></Scene></Tessarine>\n";
}

// A value with several channels is written as a comma-separated list, and channels has to match
// its length, as with the four numbers of the background colour.
std::string Prp(const char* name, const char* value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

float Evaluated(Scenegraph::Envelope& e)
{
    // The envelope is evaluated at time 0 before it is read, so the answer comes from the property
    // now attached and not from an earlier evaluation.
    e.Evaluate(0.0f);
    return e.GetValue();
}

using RenderToTextureNodeType = TessTest::NodeTypeDocumentTest;

TEST_F(RenderToTextureNodeType, DefaultsAndSavedSettingsReachTheRuntimeNode)
{
    auto* fresh = LoadNode<FwdRenderToTextureNode>(Document(""));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetDescriptor().m_name, "Render To Texture");
    EXPECT_EQ(fresh->GetDescriptor().m_group, "Nodes");
    EXPECT_STREQ(fresh->GetTypeName(), "Render To Texture");
    Fwd::RenderToTextureNode& defaults = fresh->GetTextureNode();
    EXPECT_EQ(defaults.m_textureWidth, 1024u);
    EXPECT_EQ(defaults.m_textureHeight, 1024u);
    EXPECT_EQ(defaults.m_passThrough, 0);
    EXPECT_EQ(defaults.m_showTexture, 0);
    EXPECT_FLOAT_EQ(Evaluated(defaults.m_renderingEnabled), 1.0f);
    EXPECT_FLOAT_EQ(defaults.m_backgroundColour[3], 0.0f);

    // The values differ from the defaults checked above, for instance 300 against a width of 1024.
    // A setting that gets lost while saving or reading therefore falls back to its default and
    // fails the test.
    const std::string properties =
        Prp("Width", "300") + Prp("Height", "200") + Prp("Show Rendered Texture", "1") +
        Prp("Show Rendered Texture Alpha", "1") + Prp("Disable Render To Texture (Pass Through)", "1") +
        Prp("Background Colour", "0.1,0.2,0.3,0.4", 4) + Prp("Use Main Output Aspect Ratio", "1") +
        Prp("Rendering Enabled", "0.25") + Prp("Deferred Lighting Enabled", "1") +
        Prp("Use Main Output Eye Position", "1");
    Open();
    auto* loaded = LoadNode<FwdRenderToTextureNode>(Document(properties));
    ASSERT_NE(loaded, nullptr);
    // Save returns just the node's own element, so the scene and layer are wrapped around it again
    // before the second load. Checking the node from that load covers reading, writing and reading
    // back in one go.
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdRenderToTextureNode>(
        "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + saved +
        "</Layer></Scene></Tessarine>\n");
    ASSERT_NE(node, nullptr);
    Fwd::RenderToTextureNode& rtt = node->GetTextureNode();
    EXPECT_EQ(rtt.m_textureWidth, 300u);
    EXPECT_EQ(rtt.m_textureHeight, 200u);
    EXPECT_EQ(rtt.m_showTexture, 1);
    EXPECT_EQ(rtt.m_showTextureAlpha, 1);
    EXPECT_EQ(rtt.m_passThrough, 1);
    EXPECT_EQ(rtt.m_useMainAspect, 1);
    EXPECT_EQ(rtt.m_deferredLighting, 1);
    EXPECT_EQ(rtt.m_useMainEyePosition, 1);
    // The channels were written as 0.1, 0.2, 0.3 and 0.4, which is 0.1 * (i + 1). The product may
    // differ from the parsed number in the last bits, and the float comparison tolerates that.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rtt.m_backgroundColour[i], 0.1f * float(i + 1)) << i;
    EXPECT_FLOAT_EQ(Evaluated(rtt.m_renderingEnabled), 0.25f);
    // The cast turns the texture node's address into that of its BaseNode part, so that both sides
    // compare the same kind of pointer.
    EXPECT_EQ(FXBase::SceneNodeOf(node->GetSceneNode()), static_cast<Scenegraph::BaseNode*>(&rtt));
}

TEST_F(RenderToTextureNodeType, SizesBelowTwoAreWrittenAsOneAndOtherNodesAreNotWrittenInto)
{
    // A size below 2 becomes 1, and there is no upper limit at this stage, as 10000 shows. The
    // lower limit has to be applied while the number is still signed: -5 converted to uint32_t
    // first would become 4294967291.
    struct Case {
        const char* width;
        const char* height;
        uint32_t expectedWidth, expectedHeight;
    } cases[] = {{"0", "1", 1, 1}, {"-5", "2", 1, 2}, {"10000", "3", 10000, 3}};
    for (const Case& c : cases) {
        Open();
        auto* node = LoadNode<FwdRenderToTextureNode>(Document(Prp("Width", c.width) + Prp("Height", c.height)));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetTextureNode().m_textureWidth, c.expectedWidth) << c.width;
        EXPECT_EQ(node->GetTextureNode().m_textureHeight, c.expectedHeight) << c.height;
    }

    // Given a node of another class, the embedded node is configured.
    Open();
    auto* node = LoadNode<FwdRenderToTextureNode>(Document(Prp("Width", "77")));
    ASSERT_NE(node, nullptr);
    // Loading has already written 77, so a different number is planted here. Only a new write by
    // ApplyProperties can bring 77 back, and that proves that the embedded node was configured
    // although the binding names another one.
    node->GetTextureNode().m_textureWidth = 5;
    Fwd::RenderLayerNode other;
    FXBase::RuntimeNodeBinding binding(&other);
    node->ApplyProperties(&binding);
    EXPECT_EQ(node->GetTextureNode().m_textureWidth, 77u);
}

TEST_F(RenderToTextureNodeType, CheckboxesAndTheColourAreDescribed)
{
    auto* node = LoadNode<FwdRenderToTextureNode>(Document(""));
    ASSERT_NE(node, nullptr);
    // Both checks inside only record a failure, so the kind is returned even then and the
    // comparison outside reports the property by name as well.
    auto widget = [&](const char* name) {
        Request request(Request::REQUEST_WIDGET_KIND, node->FindProperty("Attributes", name));
        EXPECT_NE(request.m_property, nullptr) << name;
        EXPECT_TRUE(node->DescribeProperty(request)) << name;
        return request.m_widgetKind;
    };
    for (const char* name : {"Disable Render To Texture (Pass Through)", "Show Rendered Texture",
                             "Show Rendered Texture Alpha", "Use Main Output Aspect Ratio",
                             "Deferred Lighting Enabled", "Use Main Output Eye Position"})
        EXPECT_EQ(widget(name), Request::WIDGET_CHECKBOX) << name;
    EXPECT_EQ(widget("Background Colour"), Request::WIDGET_COLOUR);
    // The drag step is a separate question from the widget kind, so it needs a request of its own.
    // A step of 0.01 gives a hundred steps between 0 and 1.
    Request step(Request::REQUEST_DRAG_STEP, node->FindProperty("Attributes", "Rendering Enabled"));
    node->DescribeProperty(step);
    EXPECT_FLOAT_EQ(step.m_dragStep, 0.01f);
}

} // namespace
