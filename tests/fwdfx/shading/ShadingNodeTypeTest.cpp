// What every shading-node type shares: its "Shading Node Attributes", pushed
// into the run-time shading node (marking its code for regeneration), and
// its drop-down lists.
#include "fwd/familybase/ShadingBaseNode.h"
#include "fwdfx/shading/FwdShadingBaseNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using Request = FXBase::PropertyRequest;

namespace {

// Builds a bare shading-node type around a run-time node whose code hooks do nothing, so the tests
// exercise the shared base class alone. One test writes property text with FromText, calls
// ApplyProperties and reads the results from the run-time node. The other asks DescribeProperty
// for list entries and a widget kind, comparing an ordinary type with a pixel-only one.
class PlainShadingNode : public Fwd::ShadingBaseNode {
public:
    void EmitNodeCode(std::string&, int32_t) override {}
    void EmitNodeDeclarations(std::string&, uint32_t&) override {}
};

class PlainShadingType : public FwdFX::FwdShadingBaseNode {
public:
    explicit PlainShadingType(bool pixelOnly) : FwdShadingBaseNode("Plain", m_node, pixelOnly) {}
    PlainShadingNode m_node;
};

TEST(ShadingNodeTypeTest, SettingsReachTheRuntimeNodeAndMarkItsCodeDirty)
{
    PlainShadingType type(false);
    const char* group = FwdFX::FwdShadingBaseNode::kGroup;
    // The five values all differ, so a setting that landed in another's field would fail a check.
    for (const auto& [name, value] : {std::pair{"Mapping Type", "3"}, std::pair{"Output Channel", "5"},
                                      std::pair{"Blend Mode", "7"}, std::pair{"Shader Pass", "0"},
                                      std::pair{"Blend Amount", "0.25"}}) {
        FXBase::Property* property = type.FindProperty(group, name);
        ASSERT_NE(property, nullptr) << name;
        property->FromText(value);
    }
    // Cleared just before the push, so the 1 expected below has to come from ApplyProperties and
    // not from construction.
    type.m_node.m_codeDirty = 0;
    type.ApplyProperties(nullptr);
    const Fwd::ShadingBaseNode& node = type.m_node;
    EXPECT_EQ(node.m_mappingType, 3);
    EXPECT_EQ(node.m_outputChannel, 5);
    EXPECT_EQ(node.m_blendMode, 7);
    EXPECT_EQ(node.m_shaderStage, 0);
    EXPECT_EQ(node.m_codeDirty, 1);
    // The blend amount is an envelope, not a plain number, so it is evaluated at 0 before its
    // value is read.
    type.m_node.m_blendAmount.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(type.m_node.m_blendAmount.GetValue(), 0.25f);
}

TEST(ShadingNodeTypeTest, ListsOfferTheTablesLabelsAndAPixelOnlyTypeOnlyThePixelStage)
{
    PlainShadingType type(false), pixelOnly(true);
    const char* group = FwdFX::FwdShadingBaseNode::kGroup;
    auto entries = [&](PlainShadingType& t, const char* name) {
        Request request(Request::REQUEST_LIST_ENTRIES, t.FindProperty(group, name));
        EXPECT_TRUE(t.DescribeProperty(request)) << name;
        return request.m_listEntries;
    };
    ASSERT_EQ(entries(type, "Mapping Type").size(), 5u);
    EXPECT_EQ(entries(type, "Mapping Type")[2].m_displayText, "View-Space Position");
    ASSERT_EQ(entries(type, "Output Channel").size(), 6u);
    EXPECT_EQ(entries(type, "Blend Mode")[7].m_displayText, "Screen");
    ASSERT_EQ(entries(type, "Shader Pass").size(), 3u);
    ASSERT_EQ(entries(pixelOnly, "Shader Pass").size(), 1u);
    // The entry sits at index 0 but carries the value 2: a stage's stored value is not its
    // position in the list.
    EXPECT_EQ(entries(pixelOnly, "Shader Pass")[0].m_value, 2);
    Request widget(Request::REQUEST_WIDGET_KIND, type.FindProperty(group, "Blend Mode"));
    EXPECT_TRUE(type.DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, Request::WIDGET_DROPDOWN);
}

} // namespace
