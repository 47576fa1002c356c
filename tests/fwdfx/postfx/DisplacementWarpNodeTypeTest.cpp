// The displacement warp types in a document ("Screen Warp", "Field Warp",
// "Curl Noise Warp", "Turbulence Warp", "Sine Warp", "Ripple"): each
// created by its class GUID with its catalogue row, names, base properties
// and its own properties in order; the defaults and given values that
// reach the run-time node, integer fields included; the inputs the
// run-time nodes offer; and "Use Velocities" as a checkbox.
#include "NodeTypeDocumentTest.h"

#include "core/system/Ref.h"
#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdDisplacementWarps.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/Property.h"
#include "fxbase/property/PropertyGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

// Unlike a helper that takes whole groups, this one takes only the properties and wraps them in
// "Attributes" itself. With no properties the group is left out altogether, so the element holds
// just its class.
std::string WarpTypeDocument(const char* classId, const std::string& attributes = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(
            classId, attributes.empty() ? "" : TessTest::GroupElement("Attributes", attributes)));
}

// A plain search through the table with an exact, case-sensitive comparison. The first match wins,
// and the result points into the table itself, so it stays valid and must not be freed. An unknown
// GUID gives nullptr, which the caller has to check.
const NodeTypeRow* WarpTypeRow(const char* classId)
{
    for (int32_t i = 0; i < kNumNodeTypes; ++i)
        if (std::strcmp(kNodeTypeRows[i].m_classId, classId) == 0) return &kNodeTypeRows[i];
    return nullptr;
}

// The strings are compared character by character in WarpTypeRow, so their upper-case letters have
// to match the spelling in the table.
constexpr const char* kScreenWarpGuid = "0A6E9049-D843-42A4-BFD3-9F9D9ACEB12C";
constexpr const char* kFieldWarpGuid = "0ECA55CA-BE90-4916-BE87-01DBC6D96355";
constexpr const char* kCurlNoiseWarpGuid = "164065C7-C865-4A7C-BB0C-17EC976DB640";
constexpr const char* kTurbulenceWarpGuid = "85F83BD7-C763-49D4-9207-AE9BF022DDCF";
constexpr const char* kSineWarpGuid = "3FD38F41-C4D7-4479-BA73-AB3ADB76D9C3";
constexpr const char* kRippleGuid = "2B0B12FE-2079-454C-B3A9-514207E13603";

// The names of the node's envelopes from the third on (after "Active" and
// "Blend Amount") and of its inputs.
std::vector<std::string> WarpEnvelopeNames(Scenegraph::BaseNode& node)
{
    Scenegraph::EnvelopeList list;
    node.GetEnvelopes(list);
    std::vector<std::string> names;
    // The order of the list is kept, because the caller compares it as a whole. A node with ten
    // envelopes gives eight names, and one with two or fewer gives an empty vector.
    for (uint32_t i = 2; i < list.GetCount(); ++i) names.push_back(list[i]->GetName());
    return names;
}

// Returns the names of all inputs in the order the node lists them. Nothing is skipped here; the
// caller cuts the list to the length it wants to compare.
std::vector<std::string> WarpInputNames(Scenegraph::BaseNode& node)
{
    Scenegraph::NodeInputList list;
    node.GetNodeInputs(list);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < list.GetCount(); ++i) names.push_back(list[i]->GetName());
    return names;
}

class DisplacementWarpNodeTypes : public TessTest::NodeTypeDocumentTest {};

// For each type the test goes from the catalogue row to the loaded document node and on to its
// run-time node. Properties and inputs are compared as ordered lists, so a reordered property
// fails just as a missing one does.
TEST_F(DisplacementWarpNodeTypes, EveryTypeIsCreatedByItsGuidWithItsPropertiesInOrder)
{
    struct Row {
        const char* guid;
        const char* display;
        const char* description;
        const char* group;
        std::vector<std::string> properties; // "Attributes" after the base's, "Shader" last
        std::vector<std::string> inputs;
    } rows[] = {
            {kScreenWarpGuid,
             "Screen Warp",
             "Screen Warp Post Process",
             "Post-FX::Warping",
             {"Amount", "Inner Radius", "Outer Radius", "Shader"},
             {}},
            {kFieldWarpGuid,
             "Field Warp",
             "Field Warp Post Process",
             "Post-FX::Warping",
             {"Amount", "Inner Radius", "Outer Radius", "Use Velocities", "Shader"},
             {"Source Field"}},
            {kCurlNoiseWarpGuid,
             "Curl Noise Warp",
             "Curl Noise Warp Post Process",
             "Post-FX::Warping",
             {"Displacement Amount", "Noise Scale", "Falloff Range", "Simulation Speed", "Shader"},
             {"Falloff Node", "Mask Image"}},
            {kTurbulenceWarpGuid,
             "Turbulence Warp",
             "Turbulence Warp Post Process",
             "Post-FX::Warping",
             {"Displacement Amount", "Noise Scale", "Lacunarity", "Gain", "Edge Fade Distance", "Falloff Range",
              "Animation Rate", "Update Time Mode", "Shader"},
             {"Falloff Node", "Mask Image"}},
            {kSineWarpGuid,
             "Sine Warp",
             "Sine Warp Post Process",
             "Post-FX::Warping",
             {"Sine Scale Major Axis", "Sine Scale Minor Axis", "Displacement Amount", "Noise Amount", "Falloff Range",
              "Max Displacement", "Animation Rate", "Update Time Mode", "Shader"},
             {"Falloff Node"}},
            {kRippleGuid,
             "Ripple",
             "Ripple Post Process",
             "Post-FX::Warping",
             {"Displacement Amount", "Falloff Range", "Max Displacement", "Ripple Speed", "Ripple Peak Sharpness",
              "Ripple Scale", "Ripple Repeat Rate", "Shader"},
             {"Falloff Node"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        const NodeTypeRow* catalogue = WarpTypeRow(row.guid);
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, row.group);
        EXPECT_STREQ(catalogue->m_description, row.description);
        Open();
        // All six types have to load as FwdBasePostProcessNode. That is why the names can be read
        // without a second cast.
        auto* node = LoadNode<FwdBasePostProcessNode>(WarpTypeDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.display);
        // One property is probed for each set that comes from the base: the blend amount, the
        // blend modes and the channel switches. They are looked up by name, so their order does
        // not matter here.
        EXPECT_NE(node->FindProperty("Attributes", "Blend Amount"), nullptr);
        EXPECT_NE(node->FindProperty("Attributes", "Blend Mode (Alpha)"), nullptr);
        EXPECT_NE(node->FindProperty("Affected Channels", "Red"), nullptr);
        // The type's own properties come last, in the table's order.
        const FXBase::PropertyGroup* attributes = node->FindGroup("Attributes");
        ASSERT_NE(attributes, nullptr);
        std::vector<std::string> own;
        for (int32_t i = 0; i < attributes->GetNumProperties(); ++i)
            own.push_back(attributes->GetProperty(i)->GetName());
        // These types must not show "Active" as a property, although their run-time nodes do have
        // an envelope of that name.
        EXPECT_EQ(attributes->FindProperty("Active"), nullptr);
        // Without this check a group with too few properties would make the next line compute an
        // iterator before begin(), which is undefined behaviour.
        ASSERT_GE(own.size(), row.properties.size());
        // Only the tail is kept, as long as the expected list. If a group held eleven properties
        // and four were expected, the first seven would be erased. The base can therefore gain
        // properties without breaking the test, as long as they stay in front.
        own.erase(own.begin(), own.end() - std::ptrdiff_t(row.properties.size()));
        EXPECT_EQ(own, row.properties);
        // The inputs belong to the run-time node, not to the document node, so the scene node
        // behind the document node is fetched first.
        Scenegraph::BaseNode* runtime = FXBase::SceneNodeOf(node->GetSceneNode());
        ASSERT_NE(runtime, nullptr);
        std::vector<std::string> inputs = WarpInputNames(*runtime);
        // Further inputs after the expected ones are cut off and do not count. The smaller size is
        // taken so that missing inputs are not padded with empty strings; the shorter list then
        // simply compares unequal.
        inputs.resize(std::min(inputs.size(), row.inputs.size()));
        EXPECT_EQ(inputs, row.inputs);
    }
}

TEST_F(DisplacementWarpNodeTypes, ANewNodeIsNamedAfterItsType)
{
    // The nodes are made with new and held in Core::Ref, which releases them when the array goes
    // out of scope. The common base type lets one loop handle all six.
    const std::pair<Core::Ref<FwdBasePostProcessNode>, const char*> nodes[] = {
            {Core::Ref<FwdBasePostProcessNode>(new FwdScreenWarpPostProcess()), "Screen Warp"},
            {Core::Ref<FwdBasePostProcessNode>(new FwdFieldWarpPostProcess()), "Field Warp"},
            {Core::Ref<FwdBasePostProcessNode>(new FwdCurlNoiseImageWarpNode()), "Curl Noise Warp"},
            {Core::Ref<FwdBasePostProcessNode>(new FwdTurbulenceImageWarpNode()), "Turbulence Warp"},
            {Core::Ref<FwdBasePostProcessNode>(new FwdSineImageWarpNode()), "Sine Warp"},
            {Core::Ref<FwdBasePostProcessNode>(new FwdRippleImageWarpNode()), "Ripple"},
    };
    for (const auto& [node, name] : nodes) {
        EXPECT_EQ(node->GetName(), name);
        // GetTypeName returns a C string, so the characters have to be compared. EXPECT_EQ would
        // compare the two pointers.
        EXPECT_STREQ(node->GetTypeName(), name);
    }
}

// Each type has its own block that starts from a newly opened document. Several blocks check
// fields with the same name but different defaults, so a default shared by mistake between two
// warps is noticed.
TEST_F(DisplacementWarpNodeTypes, DefaultsAndGivenValuesReachTheRuntimeNodes)
{
    auto* turbulence = LoadNode<FwdTurbulenceImageWarpNode>(WarpTypeDocument(kTurbulenceWarpGuid));
    ASSERT_NE(turbulence, nullptr);
    // The reference belongs to the first document. It is not used after the next Open(), and the
    // second load reads through the new pointer instead.
    Fwd::TurbulenceImageWarpNode& t = turbulence->GetPostProcess();
    EXPECT_FLOAT_EQ(At(t.m_displacementAmount, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(t.m_falloffRange, 0), 1000.0f);
    EXPECT_FLOAT_EQ(At(t.m_animationRate, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(t.m_edgeFadeDistance, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(t.m_maxDisplacement, 0), 10.0f) << "no property reaches it";
    EXPECT_EQ(t.m_updateTimeMode, 1);
    // The whole list has to match in names and order. "Max Displacement" is in it as an envelope
    // of the run-time node, although the type's property list above has no such entry.
    EXPECT_EQ(WarpEnvelopeNames(t),
              (std::vector<std::string>{"Displacement Amount", "Noise Scale", "Lacunarity", "Gain", "Falloff Range",
                                        "Max Displacement", "Animation Rate", "Edge Fade Distance"}));

    Open();
    turbulence = LoadNode<FwdTurbulenceImageWarpNode>(WarpTypeDocument(
            kTurbulenceWarpGuid,
            NumberPrp("Update Time Mode", "0") + NumberPrp("Max Displacement", "3") + NumberPrp("Gain", "0.25")));
    ASSERT_NE(turbulence, nullptr);
    // The default is 1, so a stored 0 shows that zero is passed on to an integer field and not
    // treated as absent.
    EXPECT_EQ(turbulence->GetPostProcess().m_updateTimeMode, 0);
    EXPECT_FLOAT_EQ(At(turbulence->GetPostProcess().m_gain, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(turbulence->GetPostProcess().m_maxDisplacement, 0), 10.0f)
            << "a stored value without a property is ignored";

    Open();
    auto* sine = LoadNode<FwdSineImageWarpNode>(WarpTypeDocument(kSineWarpGuid));
    ASSERT_NE(sine, nullptr);
    EXPECT_FLOAT_EQ(At(sine->GetPostProcess().m_animationRate, 0), 0.0f) << "a new sine warp stands still";
    EXPECT_FLOAT_EQ(At(sine->GetPostProcess().m_noiseAmount, 0), 1.0f);
    EXPECT_EQ(sine->GetPostProcess().m_updateTimeMode, 1);

    Open();
    // "Active" is stored here although the type has no such property. The load still has to
    // succeed and "Ripple Scale" has to arrive.
    auto* ripple = LoadNode<FwdRippleImageWarpNode>(
            WarpTypeDocument(kRippleGuid, NumberPrp("Ripple Scale", "0.4") + NumberPrp("Active", "0.05")));
    ASSERT_NE(ripple, nullptr);
    // The ripple has its own defaults for fields that the turbulence warp also has: a falloff
    // range of 2 instead of 1000 and a maximum displacement of 1 instead of 10.
    EXPECT_FLOAT_EQ(At(ripple->GetPostProcess().m_falloffRange, 0), 2.0f);
    EXPECT_FLOAT_EQ(At(ripple->GetPostProcess().m_maxDisplacement, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(ripple->GetPostProcess().m_rippleScale, 0), 0.4f);

    Open();
    auto* curl = LoadNode<FwdCurlNoiseImageWarpNode>(WarpTypeDocument(kCurlNoiseWarpGuid));
    ASSERT_NE(curl, nullptr);
    EXPECT_FLOAT_EQ(At(curl->GetPostProcess().m_simulationSpeed, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(curl->GetPostProcess().m_displacementAmount, 0), 0.05f);

    Open();
    auto* screen = LoadNode<FwdScreenWarpPostProcess>(WarpTypeDocument(kScreenWarpGuid, NumberPrp("Amount", "0.3")));
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(At(screen->GetPostProcess().m_amount, 0), 0.3f);
    // Only "Amount" was given, so the outer radius has to keep its default.
    EXPECT_FLOAT_EQ(At(screen->GetPostProcess().m_outerRadius, 0), 1.0f);

    // Both values are tried, so whatever the default of the switch is, one of the two passes has
    // to change it.
    for (const char* velocities : {"0", "1"}) {
        Open();
        auto* field = LoadNode<FwdFieldWarpPostProcess>(
                WarpTypeDocument(kFieldWarpGuid, NumberPrp("Use Velocities", velocities)));
        ASSERT_NE(field, nullptr);
        // The right-hand side turns the text into the expected bool: "0" gives false and "1" gives
        // true.
        EXPECT_EQ(field->GetPostProcess().m_useVelocities, std::string(velocities) == "1");
        EXPECT_FLOAT_EQ(At(field->GetPostProcess().m_amount, 0), 1.0f);
        EXPECT_EQ(
                Ask(*field, FXBase::PropertyRequest::REQUEST_WIDGET_KIND, "Attributes", "Use Velocities").m_widgetKind,
                FXBase::PropertyRequest::WIDGET_CHECKBOX);
    }
}

} // namespace
