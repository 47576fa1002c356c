// "Voronoi Post Process" in a document: created by its class GUID with its
// names, properties and the video-processing graph category; defaults and
// given values reach the run-time node (envelopes, "Active", the mode) and
// "Mode" is a drop-down.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdVoronoiPostProcess.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

// Each test turns attribute text into a one-effect layer document, lets the fixture's LoadNode
// build the editor node from it, and then reads the run-time post process through GetPostProcess.
// The first test passes no attributes and so sees the defaults. The second passes values that
// differ from those defaults, so a value that failed to arrive would show.
constexpr const char* kVoronoiPostGuid = "2024B0FA-B084-439E-BA77-639E71C8524E";

// Without attributes the effect element gets no "Attributes" group at all, so what the node then
// holds are its own defaults.
std::string VoronoiPostDocument(const std::string& attributes = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(
            kVoronoiPostGuid, attributes.empty() ? "" : TessTest::GroupElement("Attributes", attributes)));
}

class VoronoiPostNodeType : public TessTest::NodeTypeDocumentTest {};

TEST_F(VoronoiPostNodeType, CreatedWithItsNamesPropertiesAndDefaults)
{
    // The type table is looked up by the same GUID before any node exists. A missing row ends the
    // test here, because the next checks read through the pointer.
    const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(kVoronoiPostGuid);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_STREQ(catalogue->m_group, "Post-FX::Stylisation");
    EXPECT_STREQ(catalogue->m_description, "Voronoi Post Process");
    auto* node = LoadNode<FwdVoronoiPostProcess>(VoronoiPostDocument());
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetTypeName(), "Voronoi Post Process");
    EXPECT_EQ(node->GetNodeShape(), 8);
    EXPECT_NE(node->FindProperty("Attributes", "Blend Mode (Alpha)"), nullptr);
    EXPECT_NE(node->FindProperty("Affected Channels", "Red"), nullptr);
    for (const char* name : {"Shader", "Mode", "Active", "Warp Amount", "Amount", "Noise Distortion", "Crack Amount",
                             "Chromatic Aberration"})
        EXPECT_NE(node->FindProperty("Attributes", name), nullptr) << name;

    Fwd::VoronoiPostProcess& v = node->GetPostProcess();
    for (Scenegraph::Envelope* e : {&v.m_active, &v.m_warpAmount, &v.m_amount, &v.m_noiseDistortion, &v.m_crackAmount,
                                    &v.m_chromaticAberration})
        EXPECT_FLOAT_EQ(At(*e, 0), 1.0f);
    EXPECT_EQ(v.m_colourMode, 0);
    Scenegraph::EnvelopeList envelopes;
    // One more than the six envelopes read in the loop above.
    EXPECT_EQ(v.GetEnvelopes(envelopes), 7);
    Scenegraph::NodeInputList inputs;
    // Must stop the test when fewer than two inputs come back, since entries 0 and 1 are indexed
    // next. Their order is part of the check.
    ASSERT_GE(v.GetNodeInputs(inputs), 2);
    EXPECT_STREQ(inputs[0]->GetName(), "Particle Node");
    EXPECT_STREQ(inputs[1]->GetName(), "Vignette Node");
    EXPECT_EQ(Ask(*node, FXBase::PropertyRequest::REQUEST_WIDGET_KIND, "Attributes", "Mode").m_widgetKind,
              FXBase::PropertyRequest::WIDGET_DROPDOWN);
}

TEST_F(VoronoiPostNodeType, GivenValuesReachTheRuntimeNode)
{
    auto* node = LoadNode<FwdVoronoiPostProcess>(VoronoiPostDocument(
            NumberPrp("Mode", "1") + NumberPrp("Active", "0.05") + NumberPrp("Amount", "0.25") +
            NumberPrp("Crack Amount", "3") + NumberPrp("Chromatic Aberration", "0")));
    ASSERT_NE(node, nullptr);
    Fwd::VoronoiPostProcess& v = node->GetPostProcess();
    EXPECT_EQ(v.m_colourMode, 1);
    EXPECT_FLOAT_EQ(At(v.m_amount, 0), 0.25f);
    EXPECT_FLOAT_EQ(At(v.m_crackAmount, 0), 3.0f);
    EXPECT_FLOAT_EQ(At(v.m_chromaticAberration, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(v.m_active, 0), 0.05f);
    // An "Active" of 0.05 arrives unchanged, yet the effect counts as off: a value just above zero
    // does not switch it on.
    EXPECT_FALSE(v.IsEffectActive());
}

} // namespace
