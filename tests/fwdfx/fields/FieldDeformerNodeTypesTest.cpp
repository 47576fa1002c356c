// The node types of the field sine, position-based and water ripple
// deformers: their properties as documents name them (misspelling
// included) with their defaults, what applying them hands the run-time
// nodes (size overrides kept within [0, 8192], the trigger channel copied
// as it is), and the editor's drop-down answers.
#include "fwdfx/deformers/FwdWaterRippleAffectorNode.h"
#include "fwdfx/fields/FwdFieldPositionBasedDeformerNode.h"
#include "fwdfx/fields/FwdFieldSineDeformerNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using FXBase::PropertyRequest;

namespace {

// Hands the node back through Release instead of deleting it, although the tests in this file
// create their nodes with plain new.
struct FieldDeformerTypeRelease {
    void operator()(FXBase::Node* node) const { node->Release(); }
};
template <class T> using FieldDeformerHeld = std::unique_ptr<T, FieldDeformerTypeRelease>;

// One row of a property table. The run-time value is read through a callable, so envelopes and
// integer members fit the same column; integers are cast to float, which is exact for the sizes
// used here (up to 8192).
struct FieldDeformerProperty {
    const char* name;
    // Compared as text, so the spelling of the number counts: "0.05" is not matched by "0.050".
    const char* defaultText;
    float value;                          // set before applying
    // Runs after the properties have been applied, not when the row is built. The callables
    // capture the run-time node by reference, so that node has to outlive the table.
    std::function<float()> applied;       // what the run-time node got
    // Differs from value where the node clamps: a width of 100000 is expected back as 8192.
    float expected;                       // what it should have got
};

// Works in two passes around a single ApplyProperties: first each default is checked and a new
// value written, then the results are read. Because the new values are all in place together, a
// property that overwrites another's target shows up. OnPropertyChanged is not called here, so the
// apply alone has to carry the values across.
void ExpectFieldDeformerProperties(FXBase::Node& node, const std::vector<FieldDeformerProperty>& properties)
{
    for (const FieldDeformerProperty& p : properties) {
        auto* property = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", p.name));
        // Leaves the helper at the first missing property, before anything is applied, so one
        // wrong name also skips the checks of the remaining rows.
        ASSERT_NE(property, nullptr) << p.name;
        EXPECT_EQ(property->GetDefaultText(), p.defaultText) << p.name;
        property->SetChannelValue(p.value, 0);
    }
    node.ApplyProperties(node.GetSceneNode());
    for (const FieldDeformerProperty& p : properties) EXPECT_FLOAT_EQ(p.applied(), p.expected) << p.name;
}

// Asks two separate questions, the kind of widget and then its entries, with a request object for
// each. Entries are compared by position, so the same texts in another order fail.
void ExpectFieldDeformerDropDown(FXBase::Node& node, const char* name, const std::vector<std::string>& entries)
{
    PropertyRequest widget(PropertyRequest::REQUEST_WIDGET_KIND, node.FindProperty("Attributes", name));
    ASSERT_TRUE(node.DescribeProperty(widget)) << name;
    EXPECT_EQ(widget.m_widgetKind, PropertyRequest::WIDGET_DROPDOWN) << name;
    PropertyRequest list(PropertyRequest::REQUEST_LIST_ENTRIES, node.FindProperty("Attributes", name));
    ASSERT_TRUE(node.DescribeProperty(list)) << name;
    // Must stay fatal: the loop below indexes both lists with one counter and relies on their
    // sizes being equal.
    ASSERT_EQ(list.m_listEntries.size(), entries.size()) << name;
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(list.m_listEntries[i].m_displayText, entries[i]) << name;
}

// The size is checked before the first element is read. Exactly one resource type may be offered
// for "Shader".
void ExpectFieldDeformerShader(FXBase::Node& node)
{
    PropertyRequest types(PropertyRequest::REQUEST_RESOURCE_TYPES, node.FindProperty("Attributes", "Shader"));
    ASSERT_TRUE(node.DescribeProperty(types));
    ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(types.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
}

TEST(FieldDeformerNodeTypes, SineDeformer)
{
    // Built directly, without the registry, and not activated, so the checks below depend on the
    // constructor and ApplyProperties alone.
    FieldDeformerHeld<FwdFieldSineDeformerNode> node(new FwdFieldSineDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Field Sine Deformer");
    Fwd::FieldSineDeformerNode& n = node->GetAffector();
    // Each value differs from the default text beside it and from the other values in the table,
    // so a property that is not pushed, or lands in another member, is noticed. Envelopes are read
    // through GetDefaultValue, with no Evaluate beforehand. "Displacment Direction" has to keep
    // this spelling, because the lookup goes by the exact name.
    ExpectFieldDeformerProperties(*node, {
        {"Sine Scale Major Axis", "1", 2, [&] { return n.m_sineScaleMajorAxis.GetDefaultValue(); }, 2},
        {"Sine Scale Minor Axis", "1", 3, [&] { return n.m_sineScaleMinorAxis.GetDefaultValue(); }, 3},
        {"Displacement Amount", "0.05", 0.2f, [&] { return n.m_displacementAmount.GetDefaultValue(); }, 0.2f},
        {"Noise Amount", "1", 4, [&] { return n.m_noiseAmount.GetDefaultValue(); }, 4},
        {"Falloff Range", "1000", 5, [&] { return n.m_falloffRange.GetDefaultValue(); }, 5},
        {"Max Displacement", "10", 6, [&] { return n.m_maxDisplacement.GetDefaultValue(); }, 6},
        {"Animation Rate", "0", 7, [&] { return n.m_animationRate.GetDefaultValue(); }, 7},
        {"Displacment Direction", "2", 1, [&] { return float(n.m_displacementDirectionMode); }, 1},
        {"Update Time Mode", "1", 0, [&] { return float(n.m_updateTimeMode); }, 0},
    });
    // Checks the display texts and their order, not the numbers behind them. The list has two
    // entries while the property's default is 2, so a stored value should not be taken for a
    // zero-based position in this list.
    ExpectFieldDeformerDropDown(*node, "Displacment Direction", {"Spherical", "Planar"});
    ExpectFieldDeformerDropDown(*node, "Update Time Mode", {"Locked To Timecode", "Running / Loopable"});
    ExpectFieldDeformerShader(*node);
}

TEST(FieldDeformerNodeTypes, PositionBasedDeformer)
{
    FieldDeformerHeld<FwdFieldPositionBasedDeformerNode> node(new FwdFieldPositionBasedDeformerNode());
    EXPECT_STREQ(node->GetTypeName(), "Field Position-Based Deformer");
    Fwd::FieldPositionBasedDeformerNode& n = node->GetDeformer();
    EXPECT_TRUE(n.IsKindOf(Fwd::FieldPositionBasedDeformerNode::kTypeId));
    // The last two rows cover both ends of the size range: a width of 100000 comes back as 8192
    // and a height of -5 as 0. The other five values are expected unchanged.
    ExpectFieldDeformerProperties(*node, {
        {"Simulation Speed", "1", 2, [&] { return n.m_simulationSpeed.GetDefaultValue(); }, 2},
        {"Velocity Scale", "1", 3, [&] { return n.m_velocityScale.GetDefaultValue(); }, 3},
        {"Displacement Scale", "1", 4, [&] { return n.m_displacementScale.GetDefaultValue(); }, 4},
        {"Velocity Dampening", "0", 0.5f, [&] { return n.m_velocityDampening.GetDefaultValue(); }, 0.5f},
        {"Brightness", "0", 6, [&] { return n.m_brightness.GetDefaultValue(); }, 6},
        {"Width", "0", 100000, [&] { return float(n.m_widthOverride); }, 8192},
        {"Height", "0", -5, [&] { return float(n.m_heightOverride); }, 0},
    });
    ExpectFieldDeformerShader(*node);
}

TEST(FieldDeformerNodeTypes, WaterRippleDeformer)
{
    FieldDeformerHeld<FwdWaterRippleAffectorNode> node(new FwdWaterRippleAffectorNode());
    EXPECT_STREQ(node->GetTypeName(), "Field Water Ripple Affector");
    Fwd::FieldWaterRippleAffectorNode& n = node->GetRipples();
    // "Trigger Source Channel" is given 7, although its list has two entries, and 7 is expected
    // back: adding a clamp to that channel would fail here. The sizes are clamped, 9000 to 8192
    // and -1 to 0, the latter being the first whole number below the range.
    ExpectFieldDeformerProperties(*node, {
        {"Simulation Speed", "1", 2, [&] { return n.m_simulationSpeed.GetDefaultValue(); }, 2},
        {"Speed", "1", 3, [&] { return n.m_speed.GetDefaultValue(); }, 3},
        {"Length", "1", 4, [&] { return n.m_length.GetDefaultValue(); }, 4},
        {"Displacement Scale", "0.01", 0.5f, [&] { return n.m_displacementScale.GetDefaultValue(); }, 0.5f},
        {"Velocity Dampening", "0", 6, [&] { return n.m_velocityDampening.GetDefaultValue(); }, 6},
        {"Brightness", "0", 7, [&] { return n.m_brightness.GetDefaultValue(); }, 7},
        {"Trigger Source Channel", "0", 7, [&] { return float(n.m_fieldChannel); }, 7},
        {"Width", "0", 9000, [&] { return float(n.m_widthOverride); }, 8192},
        {"Height", "0", -1, [&] { return float(n.m_heightOverride); }, 0},
    });
    // The list is limited to these two names even though the value behind it is not, as the 7 in
    // the table above shows.
    ExpectFieldDeformerDropDown(*node, "Trigger Source Channel", {"Velocities", "Colours"});
    ExpectFieldDeformerShader(*node);
}

} // namespace
