// The simulated warp types in a document: "Water Ripples" and "Field
// Position-Based Warp" created by their class GUIDs, their properties and
// defaults reaching the run-time envelopes and fields, the grid sizes
// clamped to 0..8192 and the trigger-source list.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdSimulatedWarpNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

// Used in the documents and, for Water Ripples, in an exact strcmp against the catalogue, so the
// spelling must match the registered id letter for letter.
constexpr const char* kWaterRipplesGuid = "1507FBE7-C4BB-42F4-8B01-15F3C461DC45";
constexpr const char* kFieldPositionGuid = "3A20BA58-16C0-41CE-97B8-B69285D3E2AE";

// Without attributes the "Attributes" group is left out altogether, so the loaded node shows its
// defaults.
std::string SimulatedWarpDocument(const char* classId, const std::string& attributes = "")
{
    return TessTest::LayerDocument(
            TessTest::EffectElement(classId, attributes.empty() ? "" : TessTest::GroupElement("Attributes", attributes)));
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SimulatedWarpNodeTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(SimulatedWarpNodeTypes, WaterRipplesDefaultsAndValuesReachTheRuntimeNode)
{
    auto* node = LoadNode<FwdWaterRippleImageWarpNode>(SimulatedWarpDocument(kWaterRipplesGuid));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Water Ripples");
    for (int32_t i = 0; i < kNumNodeTypes; ++i)
        if (std::strcmp(kNodeTypeRows[i].m_classId, kWaterRipplesGuid) == 0) {
            EXPECT_STREQ(kNodeTypeRows[i].m_group, "Post-FX::Warping");
            EXPECT_STREQ(kNodeTypeRows[i].m_description, "Water Ripples Post Process");
        }
    // One property from each of two groups stands for the shared post-process properties.
    EXPECT_NE(node->FindProperty("Attributes", "Blend Mode (RGB)"), nullptr);
    EXPECT_NE(node->FindProperty("Affected Channels", "Red"), nullptr);
    Fwd::WaterRippleImageWarpNode& runtime = node->GetPostProcess();
    // Pairs an envelope with its expected default, so that one loop can check them all and name
    // the one that fails.
    struct Default {
        Scenegraph::Envelope* envelope;
        float value;
    } defaults[] = {{&runtime.m_simulationSpeed, 1.0f}, {&runtime.m_speed, 1.0f},           {&runtime.m_length, 1.0f},
                    {&runtime.m_displacementScale, 0.01f}, {&runtime.m_velocityDampening, 0.0f}, {&runtime.m_brightness, 0.0f}};
    for (const Default& d : defaults) EXPECT_FLOAT_EQ(At(*d.envelope, 0), d.value) << d.envelope->GetName();
    EXPECT_EQ(runtime.m_triggerSource, 0);
    // The default width is 0, which is also the lower end of the clamp range, so an untouched grid
    // size passes through unchanged.
    EXPECT_EQ(runtime.m_simulationWidth, 0u);

    const FXBase::PropertyRequest list =
            Ask(*node, FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, "Attributes", "Trigger Source Channel");
    // Must hold before the second entry is read, as indexing a shorter list would run past its
    // end.
    ASSERT_EQ(list.m_listEntries.size(), 2u);
    EXPECT_EQ(list.m_listEntries[1].m_displayText, "Colours");
    EXPECT_EQ(Ask(*node, FXBase::PropertyRequest::REQUEST_WIDGET_KIND, "Attributes", "Trigger Source Channel").m_widgetKind,
              FXBase::PropertyRequest::WIDGET_DROPDOWN);

    Open();
    // The two sizes lie on opposite sides of the range: -5 must become 0 and 9000 must become
    // 8192. The other values differ from their defaults, so one that was not passed on would show.
    node = LoadNode<FwdWaterRippleImageWarpNode>(SimulatedWarpDocument(
            kWaterRipplesGuid, NumberPrp("Speed", "3") + NumberPrp("Length", "0.5") + NumberPrp("Brightness", "0.25") +
                                       NumberPrp("Trigger Source Channel", "1") + NumberPrp("Simulation Width", "-5") +
                                       NumberPrp("Simulation Height", "9000")));
    ASSERT_NE(node, nullptr);
    // Read through node and not through runtime, which still refers to the post process of the
    // first node.
    EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_speed, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_length, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_brightness, 0), 0.25f);
    EXPECT_EQ(node->GetPostProcess().m_triggerSource, 1);
    // The run-time size is unsigned. A negative number has to be clamped while it is still signed;
    // converted first, -5 would turn into a huge value and end at the upper limit instead of 0.
    EXPECT_EQ(node->GetPostProcess().m_simulationWidth, 0u);
    EXPECT_EQ(node->GetPostProcess().m_simulationHeight, 8192u);
}

TEST_F(SimulatedWarpNodeTypes, GridSizesAreClampedWhenApplied)
{
    // Covers both limits and both sides of them: 0 and 8192 are kept, 640 passes unchanged, and -5
    // and 9000 move to the nearest limit. The input is signed and the result unsigned.
    struct Case {
        int32_t given;
        uint32_t applied;
    } cases[] = {{-5, 0}, {0, 0}, {640, 640}, {8192, 8192}, {9000, 8192}};
    for (const Case& c : cases) EXPECT_EQ(ClampSimulationGridSize(c.given), c.applied) << c.given;
}

TEST_F(SimulatedWarpNodeTypes, FieldPositionWarpDefaultsAndGridSize)
{
    // The displacement scale starts at 1 for this type, while Water Ripples starts at 0.01, so the
    // two types cannot share one set of defaults.
    auto* node = LoadNode<FwdFieldPositionImageWarpNode>(SimulatedWarpDocument(kFieldPositionGuid));
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Field Position-Based Warp");
    Fwd::FieldPositionImageWarpNode& runtime = node->GetPostProcess();
    EXPECT_FLOAT_EQ(At(runtime.m_simulationSpeed, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(runtime.m_velocityScale, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(runtime.m_displacementScale, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(runtime.m_velocityDampening, 0), 0.0f);
    // The trigger source belongs to Water Ripples alone; the shared "Shader" property must be
    // present all the same.
    EXPECT_EQ(node->FindProperty("Attributes", "Trigger Source Channel"), nullptr);
    EXPECT_NE(node->FindProperty("Attributes", "Shader"), nullptr);

    Open();
    // The grid properties are called "Width" and "Height" here, without the "Simulation" used by
    // Water Ripples, but follow the same limits: 96 is kept and 100000 becomes 8192.
    node = LoadNode<FwdFieldPositionImageWarpNode>(SimulatedWarpDocument(
            kFieldPositionGuid, NumberPrp("Width", "96") + NumberPrp("Height", "100000") +
                                        NumberPrp("Velocity Dampening", "0.5")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetPostProcess().m_gridWidth, 96u);
    EXPECT_EQ(node->GetPostProcess().m_gridHeight, 8192u);
    EXPECT_FLOAT_EQ(At(node->GetPostProcess().m_velocityDampening, 0), 0.5f);
}

} // namespace
