// The texture, null and procedural shading-node types: built by their class
// rows, their properties and defaults, what they push into their run-time
// nodes and the lists they offer.
#include "fwd/shading/NullShadingNode.h"
#include "fwd/shading/ProceduralShadingNode.h"
#include "fwd/shading/TextureShadingNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/shading/FwdNullShadingNode.h"
#include "fwdfx/shading/FwdProceduralShadingNode.h"
#include "fwdfx/shading/FwdTextureShadingNode.h"
#include "fxbase/application/Image.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// Creates three shading-node types by class name through the registry and follows their properties
// from default text to run-time node. The path is the same in each test: check defaults, write
// text with SbSet, call ApplyProperties, then read the node's fields, evaluating envelopes first.
// The lists come separately, from DescribeProperty requests. A built node is held by a smart
// pointer that gives it back with Release instead of delete, so no test frees one by hand.
template <class T> std::unique_ptr<T, void (*)(FXBase::Node*)> SbBuilt(const char* className)
{
    return {dynamic_cast<T*>(FwdFX::CreateBuiltNode(className)), [](FXBase::Node* n) {
                if (n) n->Release();
            }};
}

struct SbPropertyRow {
    const char* group;
    const char* name;
    const char* defaultText;
};

// A failed ASSERT_NE leaves this helper, not the calling test: the remaining rows are skipped and
// the test carries on.
void SbExpectProperties(FwdFX::FwdShadingBaseNode& type, const std::vector<SbPropertyRow>& rows)
{
    for (const SbPropertyRow& row : rows) {
        FXBase::Property* property = type.FindProperty(row.group, row.name);
        ASSERT_NE(property, nullptr) << type.GetTypeName() << ": " << row.group << " / " << row.name;
        // Defaults are compared as text, so the spelling counts: "1" would not match "1.0".
        EXPECT_EQ(property->GetDefaultText(), row.defaultText) << type.GetTypeName() << ": " << row.name;
    }
}

// Changes the property through its text form, as a string such as "0.25"; the tests then call
// ApplyProperties before they look at the run-time node.
void SbSet(FwdFX::FwdShadingBaseNode& type, const char* group, const char* name, const char* text)
{
    FXBase::Property* property = type.FindProperty(group, name);
    ASSERT_NE(property, nullptr) << name;
    property->FromText(text);
}

// Keeps the labels in the order the type lists them, so comparing the whole vector also fixes the
// index of each label.
std::vector<std::string> SbEntries(FwdFX::FwdShadingBaseNode& type, const char* group, const char* name)
{
    Request request(Request::REQUEST_LIST_ENTRIES, type.FindProperty(group, name));
    EXPECT_TRUE(type.DescribeProperty(request)) << name;
    std::vector<std::string> texts;
    for (const auto& entry : request.m_listEntries) texts.push_back(entry.m_displayText);
    return texts;
}

const char* const kCommon = FwdFX::FwdShadingBaseNode::kGroup;

TEST(TextureAndNullShadingNodeTypeTest, TheTextureTypePushesItsChannelAndEnvelopes)
{
    auto type = SbBuilt<FwdFX::FwdTextureShadingNode>("FwdTextureShadingNode");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetTypeName(), "Texture");
    EXPECT_EQ(type->GetName(), "Texture");
    const char* g = FwdFX::FwdTextureShadingNode::kAttributes;
    SbExpectProperties(*type, {{kCommon, "Mapping Type", "0"}, {kCommon, "Shader Pass", "2"},
                               {kCommon, "Blend Amount", "1"}, {g, "Texture", "0"}, {g, "Texture Channel", "0"},
                               {g, "Intensity", "1"}, {g, "UV Scale X", "1"}, {g, "UV Scale Y", "1"},
                               {g, "UV Offset X", "0"}, {g, "UV Offset Y", "0"}});

    SbSet(*type, g, "Texture Channel", "6");
    SbSet(*type, g, "Intensity", "0.5");
    SbSet(*type, g, "UV Scale X", "2");
    SbSet(*type, g, "UV Offset Y", "0.25");
    Fwd::TextureShadingNode& node = type->GetShadingNode();
    // Reset before the push, so that the flag checked at the end is known to be set by
    // ApplyProperties.
    node.m_codeDirty = 0;
    type->ApplyProperties(nullptr);
    // Envelopes are evaluated at 0 before GetValue is read; the channel is a plain integer and
    // needs no such step.
    for (auto* e : {&node.m_intensity, &node.m_uvScaleX, &node.m_uvScaleY, &node.m_uvOffsetX, &node.m_uvOffsetY})
        e->Evaluate(0.0f);
    // Counting the labels below from 0, RGBA is 0, Red is 1 and Luminance is 6, so the text "6"
    // must arrive as kLuminance.
    EXPECT_EQ(node.m_textureChannel, Fwd::TextureShadingNode::kLuminance);
    EXPECT_FLOAT_EQ(node.m_intensity.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(node.m_uvScaleX.GetValue(), 2.0f);
    // UV Scale Y was left alone: its 1 shows that a default is pushed too, and that the 2 given to
    // X does not spill over.
    EXPECT_FLOAT_EQ(node.m_uvScaleY.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(node.m_uvOffsetY.GetValue(), 0.25f);
    EXPECT_EQ(node.GetFallbackTexture(), nullptr); // no image chosen
    EXPECT_EQ(node.m_codeDirty, 1);

    EXPECT_EQ(SbEntries(*type, g, "Texture Channel"),
              (std::vector<std::string>{"RGBA", "Red", "Green", "Blue", "Alpha", "RGB", "Luminance"}));
    // Three entries mean that this type is not restricted to the pixel stage, although its default
    // pass is 2.
    EXPECT_EQ(SbEntries(*type, kCommon, "Shader Pass").size(), 3u);
    Request resource(Request::REQUEST_RESOURCE_TYPES, type->FindProperty(g, "Texture"));
    EXPECT_TRUE(type->DescribeProperty(resource));
    // The vectors must be equal, so the picker may offer images and no further resource type.
    EXPECT_EQ(resource.m_allowedResourceTypes, std::vector<std::string>{FXBase::Image::kTypeId});
}

TEST(TextureAndNullShadingNodeTypeTest, TheNullTypePushesItsSwizzleMask)
{
    auto type = SbBuilt<FwdFX::FwdNullShadingNode>("FwdNullShadingNode");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetTypeName(), "Null");
    const char* g = FwdFX::FwdNullShadingNode::kAttributes;
    SbExpectProperties(*type, {{kCommon, "Output Channel", "0"}, {g, "Swizzle Mask", "0"}});
    SbSet(*type, g, "Swizzle Mask", "5");
    // This setting belongs to the shared group and the mask to the type's own group; a single
    // ApplyProperties call has to carry both.
    SbSet(*type, kCommon, "Shader Pass", "0");
    type->ApplyProperties(nullptr);
    // Mask 5 is the sixth label, "xyz (biased)", since "xyzw" takes index 0 and the four single
    // components take 1 to 4.
    EXPECT_EQ(type->GetShadingNode().m_swizzleMask, Fwd::NullShadingNode::kBiased);
    EXPECT_EQ(type->GetShadingNode().m_shaderStage, 0);
    EXPECT_EQ(SbEntries(*type, g, "Swizzle Mask"), (std::vector<std::string>{"xyzw", "x", "y", "z", "w", "xyz (biased)",
                                                                            "xyz (normalised biased)"}));
}

TEST(TextureAndNullShadingNodeTypeTest, TheProceduralTypeKeepsTheFractalNoiseSettings)
{
    auto type = SbBuilt<FwdFX::FwdProceduralShadingNode>("FwdProceduralShadingNode");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetTypeName(), "Procedural");
    const char* g = FwdFX::FwdProceduralShadingNode::kAttributes;
    SbExpectProperties(*type, {{g, "Noise Type", "0"}, {g, "Threshold", "0"}, {g, "Ramp Power", "1"},
                               {g, "Scale", "1"}, {g, "Offset Amount", "1"}, {g, "Num Octaves", "1"}});
    // The six values differ from one another and from their own defaults, so neither a skipped
    // push nor two swapped settings can pass.
    for (const auto& [name, text] : {std::pair{"Noise Type", "2"}, std::pair{"Num Octaves", "7"},
                                     std::pair{"Threshold", "0.5"}, std::pair{"Ramp Power", "3"},
                                     std::pair{"Scale", "4"}, std::pair{"Offset Amount", "5"}})
        SbSet(*type, g, name, text);
    type->ApplyProperties(nullptr);
    Fwd::ProceduralShadingNode& node = type->GetShadingNode();
    // Four of the settings are envelopes and are evaluated first; the noise type and octave count
    // are integers and are read directly.
    for (auto* e : {&node.m_threshold, &node.m_rampPower, &node.m_noiseScale, &node.m_offsetScale}) e->Evaluate(0.0f);
    EXPECT_EQ(node.m_noiseType, 2);
    EXPECT_EQ(node.m_octaves, 7);
    EXPECT_FLOAT_EQ(node.m_threshold.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(node.m_rampPower.GetValue(), 3.0f);
    EXPECT_FLOAT_EQ(node.m_noiseScale.GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(node.m_offsetScale.GetValue(), 5.0f);
    EXPECT_EQ(SbEntries(*type, g, "Noise Type"),
              (std::vector<std::string>{"FBM", "Turbulence", "Ridged Multifractal", "Marble"}));

    // Without a root in the document graph it writes no statement.
    node.GenerateShadingCode();
    // Looks for the name of the distance-field call in the generated text. Other text may be
    // present; the check is that this call is absent.
    EXPECT_EQ(node.GetGeneratedCode().find("EvaluateDistanceFieldLinear"), std::string::npos);
}

} // namespace
