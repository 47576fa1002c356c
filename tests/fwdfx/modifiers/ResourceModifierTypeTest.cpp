// The node types that hand a resource or an image setting to the node they
// are attached to: "Replace Texture", "Replace Uber Shader" and "Texture
// Blender". Their properties in order with their defaults, what every
// frame's update gives the run-time node (a missing or cleared resource
// clears its slot on the next frame), and their answers about their
// properties.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/modifiers/FwdReplaceShaderNode.h"
#include "fwdfx/modifiers/FwdReplaceTextureNode.h"
#include "fwdfx/modifiers/FwdTextureBlender.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Checks each type from a small document built around its class id, partly through the general
// node interface and partly through the run-time node behind it. RmDocument makes the text,
// LoadNode of the base fixture turns it into a node, and RmUpdate runs one frame that carries the
// settings over. Open() stands between two loads of one test, and no pointer got before an Open()
// is used after it.
constexpr const char* kRmReplaceTexture = "E8B43A44-1141-41AD-AF4C-0860FA633FA0";
constexpr const char* kRmReplaceShader = "E8CDFBDD-0804-4FDD-8F04-BA5A0ACA804F";
constexpr const char* kRmTextureBlender = "E7F2DE5F-F52F-4979-9172-DD740F1C1675";

// The attribute text goes in as it is, so it must be well-formed XML. Left empty, the group lists
// no property and the node shows its defaults.
std::string RmDocument(const char* classId, const std::string& attributes = "")
{
    return TessTest::LayerDocument(
        TessTest::EffectElement(classId, "<GRP name=\"Attributes\">" + attributes + "</GRP>"));
}

void RmUpdate(FXBase::Node& node)
{
    // Both times are set here rather than left to the context, so the frame runs at 0, the time at
    // which the tests then evaluate the envelopes.
    FXBase::UpdateContext context;
    context.m_localTime = context.m_globalTime = 0.0;
    node.Update(context);
}

class ResourceModifierTypeTest : public TessTest::NodeTypeDocumentTest {};

TEST_F(ResourceModifierTypeTest, EachTypeRegistersItsPropertiesInOrderWithoutACurrentValue)
{
    // The names stand in the order of registration, since they are compared index by index.
    const struct {
        const char* classId;
        const char* typeName;
        std::vector<std::string> names;
    } types[] = {
        {kRmReplaceTexture, "Replace Texture", {"Image", "Blend", "Brightness", "Contrast"}},
        {kRmReplaceShader, "Replace Shader", {"Shader"}},
        {kRmTextureBlender, "Texture Blender", {"Apply Type", "Brightness", "Contrast"}},
    };
    for (const auto& type : types) {
        Open();
        // Loading as the common base lets one loop serve the three types.
        auto* node = LoadNode<FwdBaseModifier>(RmDocument(type.classId));
        ASSERT_NE(node, nullptr) << type.typeName;
        EXPECT_STREQ(node->GetTypeName(), type.typeName);
        FXBase::PropertyGroup* group = node->FindGroup("Attributes");
        ASSERT_NE(group, nullptr) << type.typeName;
        // The count comes first: it stops the loop from reading past the group's end, and it
        // catches an extra property that the loop would not see.
        ASSERT_EQ(size_t(group->GetNumProperties()), type.names.size()) << type.typeName;
        for (size_t i = 0; i < type.names.size(); ++i)
            EXPECT_EQ(group->GetProperty(int32_t(i))->GetName(), type.names[i]) << type.typeName;
        EXPECT_EQ(node->FindProperty("Attributes", "Current Value"), nullptr) << type.typeName;
    }
}

TEST_F(ResourceModifierTypeTest, EveryFrameHandsTheSettingsToTheRuntimeNode)
{
    // Brightness is left out, so 1 below is its default. The expected values 0.25, 1 and 3 differ,
    // so a setting sent to the wrong envelope would show.
    auto* texture = LoadNode<FwdReplaceTextureNode>(RmDocument(
        kRmReplaceTexture, TessTest::NumberPrp("Blend", "0.25") + TessTest::NumberPrp("Contrast", "3")));
    ASSERT_NE(texture, nullptr);
    Scenegraph::TextureResourceModifierNode& slot = texture->GetModifierNode();
    // Only the address matters. A slot that holds it before the update and null afterwards was
    // cleared by the update, not merely found empty.
    int dummy = 0;
    slot.m_texture.m_pendingTexture = &dummy;
    RmUpdate(*texture);
    EXPECT_EQ(slot.m_texture.m_pendingTexture, nullptr) << "no image: no texture, every frame";
    // The casts give the braced list one element type. The envelopes are evaluated at 0 before
    // GetValue is read.
    for (Core::Envelope* e : {static_cast<Core::Envelope*>(&slot.m_blend), static_cast<Core::Envelope*>(&slot.m_brightness),
                              static_cast<Core::Envelope*>(&slot.m_contrast)})
        e->Evaluate(0.0f);
    EXPECT_FLOAT_EQ(slot.m_blend.GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(slot.m_brightness.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(slot.m_contrast.GetValue(), 3.0f);

    Open();
    auto* shader = LoadNode<FwdReplaceShaderNode>(RmDocument(kRmReplaceShader));
    ASSERT_NE(shader, nullptr);
    shader->GetModifierNode().m_shader = &dummy;
    RmUpdate(*shader);
    EXPECT_EQ(shader->GetModifierNode().m_shader, nullptr) << "a cleared shader clears the slot";

    // No text must give the default 1, while a written "0" must stay 0 and not count as missing.
    for (const auto& [text, applyType] : {std::pair<std::string, int32_t>{"", 1}, {"0", 0}, {"2", 2}}) {
        Open();
        // The plus binds tighter than the conditional, so an empty text leaves out Brightness as
        // well as Apply Type; that is why brightness is 1 in that case and 0.5 in the others.
        auto* blender = LoadNode<FwdTextureBlender>(
            RmDocument(kRmTextureBlender, text.empty() ? "" : TessTest::NumberPrp("Apply Type", text) +
                                                                  TessTest::NumberPrp("Brightness", "0.5")));
        ASSERT_NE(blender, nullptr);
        RmUpdate(*blender);
        EXPECT_EQ(blender->GetBlender().m_applyType, applyType) << "\"" << text << "\"";
        blender->GetBlender().m_brightness.Evaluate(0.0f);
        EXPECT_FLOAT_EQ(blender->GetBlender().m_brightness.GetValue(), text.empty() ? 1.0f : 0.5f);
    }
}

TEST_F(ResourceModifierTypeTest, AnswersAboutTheirProperties)
{
    using Request = FXBase::PropertyRequest;
    auto* texture = LoadNode<FwdBaseModifier>(RmDocument(kRmReplaceTexture));
    ASSERT_NE(texture, nullptr);
    // A request names the question and the property; DescribeProperty returns true when it has
    // answered and leaves the answer in the request's fields.
    Request images(Request::REQUEST_RESOURCE_TYPES, texture->FindProperty("Attributes", "Image"));
    ASSERT_TRUE(texture->DescribeProperty(images));
    // Comparing vectors of strings makes the order and the letter case of the ids count.
    EXPECT_EQ(images.m_allowedResourceTypes,
              (std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698", "EC3727C4-3318-4a9d-81E5-BE1D25BC4259"}));

    Open();
    auto* shader = LoadNode<FwdBaseModifier>(RmDocument(kRmReplaceShader));
    ASSERT_NE(shader, nullptr);
    Request shaders(Request::REQUEST_RESOURCE_TYPES, shader->FindProperty("Attributes", "Shader"));
    ASSERT_TRUE(shader->DescribeProperty(shaders));
    EXPECT_EQ(shaders.m_allowedResourceTypes, (std::vector<std::string>{"E7D95F1F-F293-4266-B369-EC3C5865317C"}));

    Open();
    auto* blender = LoadNode<FwdBaseModifier>(RmDocument(kRmTextureBlender));
    ASSERT_NE(blender, nullptr);
    FXBase::Property* apply = blender->FindProperty("Attributes", "Apply Type");
    Request list(Request::REQUEST_LIST_ENTRIES, apply);
    ASSERT_TRUE(blender->DescribeProperty(list));
    // The position in the list is the stored value, so the default 1 of Apply Type reads "Diffuse
    // Lightmap".
    const std::vector<std::string> texts = {"Colour Map", "Diffuse Lightmap", "Diffuse Projected Lightmap"};
    ASSERT_EQ(list.m_listEntries.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(list.m_listEntries[i].m_value, int32_t(i));
        EXPECT_EQ(list.m_listEntries[i].m_displayText, texts[i]);
    }
    Request animatable(Request::REQUEST_ANIMATABLE, apply);
    // Two separate facts: the node answers the question at all, and its answer is no.
    ASSERT_TRUE(blender->DescribeProperty(animatable));
    EXPECT_FALSE(animatable.m_animatable);
    Request widget(Request::REQUEST_WIDGET_KIND, apply);
    ASSERT_TRUE(blender->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, 3);
}

} // namespace
