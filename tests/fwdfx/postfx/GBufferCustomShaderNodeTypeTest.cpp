// "Output GBuffer" and "Custom Shader Post Effect" as document node types.
// Output GBuffer: its two properties, the "Channel" list in the order it is
// offered, and the apply step. Custom Shader Post Effect: a new node has
// only "Shader"; naming a shader (while the document loads or later)
// rebuilds the "Shader Parameters" group from the effect's parameters,
// keeping the property objects (values and keyframes) whose names survive,
// binding each to the run-time envelope of its name; a shader whose only
// scalar is "blendamount", or none, leaves no group.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/postfx/FwdCustomShaderPostFXNode.h"
#include "fwdfx/postfx/FwdOutputGBufferPostProcess.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/property/PropertyGroup.h"
#include "scenegraph/modifiers/BaseModifierNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

using GcRequest = FXBase::PropertyRequest;

// Checks two post-effect node types first through their properties and then through the run-time
// object behind GetPostProcess. The plain cases use a node built on the stack, while the shader
// change needs a parsed document so that ids such as "1" can refer to shader resources. There,
// Load parses the text and returns the node, SetShader changes the id and notifies, and Parameters
// and ValueAt read the resulting envelopes. Pointers taken before a change are compared after it,
// so object identity is part of the contract, not just equal names and values.
const char* const kOutputGBufferClass = "3B9777AD-50FA-40CD-88C1-BF84AFB93D26";
const char* const kCustomShaderClass = "8F0E7840-CA88-49FB-A83D-20A586FFBA6C";
const char* const kShaderImporterClass = "CB0D815D-6F29-48da-94B3-19DB42635E55";

// Names come back in index order, so callers compare order as well as content. A null group gives
// an empty list, which lets a missing group fail the comparison instead of crashing.
std::vector<std::string> GcPropertyNames(FXBase::PropertyGroup* group)
{
    std::vector<std::string> names;
    for (int32_t i = 0; group && i < group->GetNumProperties(); ++i) names.push_back(group->GetProperty(i)->GetName());
    return names;
}

TEST(OutputGBufferNodeType, HasChannelAndShaderAndOffersTwelveChannels)
{
    // Declared before the node, so it is destroyed after it.
    EngineDocument engine;
    FwdOutputGBufferPostProcess node;
    EXPECT_STREQ(node.GetTypeName(), "Output GBuffer");
    ASSERT_EQ(node.GetNumGroups(), 1);
    EXPECT_EQ(GcPropertyNames(node.FindGroup("Attributes")), (std::vector<std::string>{"Channel", "Shader"}));
    std::string text;
    node.FindProperty("Attributes", "Channel")->ToString(text);
    EXPECT_EQ(text, "0");

    // The request carries the question and the property in, and DescribeProperty writes the answer
    // into the same object, so each question needs its own request.
    GcRequest widget(GcRequest::REQUEST_WIDGET_KIND, node.FindProperty("Attributes", "Channel"));
    node.DescribeProperty(widget);
    EXPECT_EQ(widget.m_widgetKind, GcRequest::WIDGET_DROPDOWN);
    GcRequest list(GcRequest::REQUEST_LIST_ENTRIES, node.FindProperty("Attributes", "Channel"));
    node.DescribeProperty(list);
    // Position and stored value differ here: value 11 sits at position 5, which pushes value 5 to
    // position 6. Code that used the position as the channel would pick the wrong one from there
    // on.
    const std::vector<std::pair<int32_t, std::string>> expected = {
        {0, "Normal - World Space"}, {1, "Normal - Camera Space"}, {2, "Colour"},
        {3, "Specular Colour"}, {4, "Depth - Camera Space"}, {11, "Depth - Camera Space (Normalised)"},
        {5, "World Position"}, {6, "Object Mask"}, {7, "Object ID"},
        {8, "Material ID"}, {9, "Object ID (False Colours)"}, {10, "Material ID (False Colours)"}};
    // Must stop the test on a mismatch, because the loop indexes the answer by the expected size.
    ASSERT_EQ(list.m_listEntries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.m_listEntries[i].m_value, expected[i].first) << i;
        EXPECT_EQ(list.m_listEntries[i].m_displayText, expected[i].second) << i;
    }

    // 11 tells value from position: as a value it is the normalised depth, while position 11 holds
    // value 10.
    node.FindProperty("Attributes", "Channel")->FromString("11");
    node.ApplyProperties(nullptr);
    EXPECT_EQ(node.GetPostProcess().m_channel, 11);
    EXPECT_EQ(node.GetPostProcess().GetShader(), nullptr);
}

class CustomShaderNodeTypeGpuTest : public ResourceGpuFixture {
protected:
    // The shaders 1 (Speed, Size), 2 (Size, Hue), 3 (blendamount only) and
    // one Custom Shader Post Effect with the property text.
    FwdCustomShaderPostFXNode* Load(const std::string& properties)
    {
        // Builds the resource part first, then swaps everything from the last closing tag onwards
        // for the scene plus a new closing tag. If the tag were absent, rfind would return npos
        // and replace would throw.
        std::string text = ResourceDocument({
            {kShaderImporterClass, 1, Prp("Filename", "shaders\\speed-size.fx")},
            {kShaderImporterClass, 2, Prp("Filename", "shaders\\size-hue.fx")},
            {kShaderImporterClass, 3, Prp("Filename", "shaders\\blend-only.fx")},
        });
        text.replace(text.rfind("</Tessarine>"), std::string::npos,
                     "<Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" +
                         EffectElement(kCustomShaderClass, properties) + "</Layer></Scene></Tessarine>\n");
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. Callers must therefore check the returned pointer themselves.
        EXPECT_TRUE(m_document->Parse(text));
        FXBase::Document& document = m_document->Get();
        if (document.GetNumScenes() < 1 || document.GetScene(0)->GetNumLayers() < 1) return nullptr;
        FXBase::Layer* layer = document.GetScene(0)->GetLayer(0);
        // Gives null both for an empty layer and for a first node of another type.
        return layer->GetNumNodes() > 0 ? dynamic_cast<FwdCustomShaderPostFXNode*>(layer->GetNode(0)) : nullptr;
    }
    static void SetShader(FwdCustomShaderPostFXNode& node, const char* id)
    {
        FXBase::Property* shader = node.FindProperty("Attributes", "Shader");
        // The id is stored before the owner is notified, so the owner finds the new value when it
        // reacts.
        shader->FromString(id);
        shader->NotifyOwner();
    }
    // The run-time parameter names, each checked to be what the document's
    // view of that name reaches.
    static std::vector<std::string> Parameters(FwdCustomShaderPostFXNode& node)
    {
        std::vector<std::string> names;
        Fwd::CustomShaderPostProcess& runtime = node.GetPostProcess();
        for (int32_t i = 0; i < runtime.GetParameterCount(); ++i) {
            Scenegraph::Envelope* envelope = runtime.GetParameterEnvelope(i);
            names.push_back(envelope->GetName());
            // Goes from the name to the document's view and from there to the run-time envelope,
            // then compares addresses. A second envelope with the same name and value would still
            // fail.
            FXBase::RuntimeEnvelope* view = node.GetSceneNode()->FindEnvelope(envelope->GetName());
            EXPECT_EQ(FXBase::RuntimeNodeBinding::GetEnvelope(view), envelope) << envelope->GetName();
        }
        return names;
    }
    static float ValueAt(FwdCustomShaderPostFXNode& node, const char* name, float seconds)
    {
        Scenegraph::Envelope* envelope = node.GetPostProcess().FindParameterEnvelope(name);
        // The sentinel lies far outside the values used here (0 to 0.6), so a missing parameter
        // shows up as a failed comparison rather than a null dereference.
        if (!envelope) return -1000.0f;
        envelope->Evaluate(seconds);
        return envelope->GetValue();
    }
};

TEST_F(CustomShaderNodeTypeGpuTest, ANewNodeHasOnlyTheShaderAndDoesNothing)
{
    FwdCustomShaderPostFXNode node;
    EXPECT_STREQ(node.GetTypeName(), "Custom Shader Post Effect");
    ASSERT_EQ(node.GetNumGroups(), 1);
    EXPECT_EQ(GcPropertyNames(node.FindGroup("Attributes")), std::vector<std::string>{"Shader"});
    node.ApplyProperties(nullptr);
    EXPECT_EQ(node.GetPostProcess().GetAssignedEffect(), nullptr);
    EXPECT_EQ(node.GetPostProcess().GetParameterCount(), 0);
}

TEST_F(CustomShaderNodeTypeGpuTest, AShaderChangeKeepsTheSurvivingParametersWithTheirKeyframes)
{
    FwdCustomShaderPostFXNode* node =
        Load(GroupElement("Attributes", "<PRP name=\"Shader\" propertyType=\"2\" numChannels=\"1\" value=\"1\"/>") +
             GroupElement(FwdCustomShaderPostFXNode::kParameterGroup, NumberPrp("Speed", "0.5") + KeyedPrp("Size", 0.2f, 0.6f)));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetPostProcess().GetAssignedEffect(), nullptr);
    // Fetched again after the shader change below, because the group is rebuilt and this pointer
    // should not be relied on past that point.
    FXBase::PropertyGroup* group = node->FindGroup(FwdCustomShaderPostFXNode::kParameterGroup);
    EXPECT_EQ(GcPropertyNames(group), (std::vector<std::string>{"Speed", "Size"}));
    EXPECT_EQ(Parameters(*node), (std::vector<std::string>{"Speed", "Size"}));
    // "Speed" has no keyframes, so a time between the ends still gives the stored 0.5.
    EXPECT_FLOAT_EQ(ValueAt(*node, "Speed", 0.3f), 0.5f);
    EXPECT_FLOAT_EQ(ValueAt(*node, "Size", 1.0f), 0.6f);
    // Kept across the change to show that the same property object is reused, not a copy with
    // equal values.
    FXBase::Property* size = node->FindProperty(FwdCustomShaderPostFXNode::kParameterGroup, "Size");
    Scenegraph::BaseModifierNode driver;
    node->GetPostProcess().FindParameterEnvelope("Size")->AddLink(&driver);

    // "Size" survives with its keyframes and its link, "Speed" goes, "Hue" starts at 0.
    SetShader(*node, "2");
    group = node->FindGroup(FwdCustomShaderPostFXNode::kParameterGroup);
    EXPECT_EQ(GcPropertyNames(group), (std::vector<std::string>{"Size", "Hue"}));
    EXPECT_EQ(node->FindProperty(FwdCustomShaderPostFXNode::kParameterGroup, "Size"), size);
    EXPECT_NE(size->GetKeyframe(), nullptr);
    EXPECT_EQ(Parameters(*node), (std::vector<std::string>{"Size", "Hue"}));
    // Two times are sampled because a single one could not tell a surviving curve (0.2 to 0.6)
    // from a constant.
    EXPECT_FLOAT_EQ(ValueAt(*node, "Size", 0.0f), 0.2f);
    EXPECT_FLOAT_EQ(ValueAt(*node, "Size", 1.0f), 0.6f);
    EXPECT_FLOAT_EQ(ValueAt(*node, "Hue", 1.0f), 0.0f);
    const Core::NodeInput& links = node->GetPostProcess().FindParameterEnvelope("Size")->Input();
    ASSERT_EQ(links.GetNumLinks(), 1u);
    EXPECT_EQ(links.GetLink(0).m_node, &driver);

    // "blendamount" is never a parameter: no group; no shader: none either.
    for (const char* id : {"3", "2", "0"}) {
        // The order matters: "3" removes the group left by shader 2, "2" has to create it again
        // from nothing, and "0" removes it with no shader at all.
        SetShader(*node, id);
        const bool parameters = std::string(id) == "2";
        // The group itself must be gone, not merely empty, so FindGroup is compared with null.
        EXPECT_EQ(node->FindGroup(FwdCustomShaderPostFXNode::kParameterGroup) != nullptr, parameters) << id;
        EXPECT_EQ(Parameters(*node),
                  parameters ? (std::vector<std::string>{"Size", "Hue"}) : std::vector<std::string>{}) << id;
    }
    EXPECT_EQ(node->GetPostProcess().GetAssignedEffect(), nullptr);
}

} // namespace
