// "Streaks", "Cross Hatch" and "Halftone" in a document: created by their
// class GUIDs with their names and properties; defaults and given values
// reach the run-time nodes (Streaks without an "Active" property, Halftone's
// colours and flags, its "Active" driving the run-time "Active"); the
// widget and resource answers.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdStreakHatchPostProcessNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using StreakHatchRequest = FXBase::PropertyRequest;

// The ids tie a test document to a node class and are also the keys for looking up the catalogue
// row.
constexpr const char* kStreakHatchStreaksGuid = "50BCB75C-CB47-44BF-8AA2-1ECA6360DE36";
constexpr const char* kStreakHatchCrossHatchGuid = "37F26132-FC44-475D-9F1B-AEE10E9010ED";
constexpr const char* kStreakHatchHalftoneGuid = "7E686213-B616-46CF-A41B-4829E5AE89E2";

// Leaves out the "Attributes" group when no properties are given, so the loaded node keeps the
// defaults of its type.
std::string StreakHatchDocument(const char* classId, const std::string& attributes = "")
{
    return TessTest::LayerDocument(
            TessTest::EffectElement(classId, attributes.empty() ? "" : TessTest::GroupElement("Attributes", attributes)));
}

// Adds one helper to the shared fixture for the two types that take a texture.
class StreakHatchNodeTypes : public TessTest::NodeTypeDocumentTest {
protected:
    // The property's allowed resources are the image class alone.
    static bool AcceptsImagesOnly(FXBase::Node& node, const char* name)
    {
        const StreakHatchRequest allowed = Ask(node, StreakHatchRequest::REQUEST_RESOURCE_TYPES, "Attributes", name);
        // Compares the whole list, so the answer is false when images are only one of several
        // accepted classes, and also when the list is empty.
        return allowed.m_allowedResourceTypes == std::vector<std::string>{"D0A4CD06-9DB6-4a28-BF94-810233742698"};
    }
};

TEST_F(StreakHatchNodeTypes, EachTypeIsCreatedByItsGuidWithItsNamesAndProperties)
{
    // One row per type. The active flag records whether an "Active" property must exist, and own
    // lists names that must be found in "Attributes".
    struct Row {
        const char* guid;
        const char* display;
        const char* description;
        bool active;
        std::vector<const char*> own;
    } rows[] = {
            {kStreakHatchStreaksGuid, "Streaks", "Streaks Node", false,
             {"Streak Length", "Intensity", "Num Streak Angles", "Angle Offset", "Angle Step", "Threshold", "Shader"}},
            {kStreakHatchCrossHatchGuid, "Cross Hatch", "Cross Hatch Node", true,
             {"Hatch Texture", "Intensity", "Amount", "Hatch Texture Scale", "Animation Rate", "Shader"}},
            {kStreakHatchHalftoneGuid, "Halftone", "Halftone Post Process", true,
             {"Tint Colour", "Background Colour", "Max Point Size", "Point Scale", "Rotation Randomness",
              "Invert Colour", "Greyscale", "Halftone Texture", "Shader"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        // The lookup can come back null, so it is asserted before the row's group and description
        // are read.
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, "Post-FX::Stylisation");
        EXPECT_STREQ(catalogue->m_description, row.description);
        Open();
        // The base class pointer is enough here, as the checks use only what the three types have
        // in common.
        auto* node = LoadNode<FwdBasePostProcessNode>(StreakHatchDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.display);
        EXPECT_EQ(node->GetNodeShape(), 7);
        EXPECT_NE(node->FindProperty("Attributes", "Blend Mode (Alpha)"), nullptr);
        EXPECT_NE(node->FindProperty("Affected Channels", "Red"), nullptr);
        // Compares presence with the flag, so an "Active" property appearing on Streaks fails just
        // like a missing one on Cross Hatch or Halftone.
        EXPECT_EQ(node->FindProperty("Attributes", "Active") != nullptr, row.active);
        for (const char* name : row.own) EXPECT_NE(node->FindProperty("Attributes", name), nullptr) << name;
    }
}

TEST_F(StreakHatchNodeTypes, StreaksAndCrossHatchValuesReachTheirRuntimeNodes)
{
    auto* streaks = LoadNode<FwdStreaksPostProcess>(StreakHatchDocument(kStreakHatchStreaksGuid));
    ASSERT_NE(streaks, nullptr);
    Fwd::StreaksPostProcessNode& s = streaks->GetPostProcess();
    // Defaults as they arrive in the run-time node. Offset and step start at 45 and 90, while the
    // length, intensity and number of angles start at 1.
    EXPECT_FLOAT_EQ(At(s.m_streakLength, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(s.m_intensity, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(s.m_numStreakAngles, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(s.m_angleOffset, 0), 45.0f);
    EXPECT_FLOAT_EQ(At(s.m_angleStep, 0), 90.0f);
    EXPECT_FLOAT_EQ(At(s.m_threshold, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(s.m_active, 0), 1.0f) << "no property: the streaks always draw";
    Scenegraph::EnvelopeList envelopes;
    // The count covers one envelope more than the seven read above. Adding or removing an envelope
    // in the run-time node means changing this number.
    EXPECT_EQ(s.GetEnvelopes(envelopes), 8);

    Open();
    // The number of angles is a float envelope, but the node also reports it as a whole number of
    // directions: 3.0 must give a count of 3.
    streaks = LoadNode<FwdStreaksPostProcess>(StreakHatchDocument(
            kStreakHatchStreaksGuid, NumberPrp("Num Streak Angles", "3") + NumberPrp("Threshold", "0.7")));
    ASSERT_NE(streaks, nullptr);
    EXPECT_FLOAT_EQ(At(streaks->GetPostProcess().m_numStreakAngles, 0), 3.0f);
    EXPECT_EQ(streaks->GetPostProcess().GetDirectionCount(), 3);
    EXPECT_FLOAT_EQ(At(streaks->GetPostProcess().m_threshold, 0), 0.7f);

    Open();
    auto* hatch = LoadNode<FwdCrossHatchPostProcess>(StreakHatchDocument(kStreakHatchCrossHatchGuid));
    ASSERT_NE(hatch, nullptr);
    Fwd::CrossHatchPostProcess& h = hatch->GetPostProcess();
    EXPECT_FLOAT_EQ(At(h.m_intensity, 0), 1.5f);
    EXPECT_FLOAT_EQ(At(h.m_amount, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(h.m_hatchTextureScale, 0), 10.0f);
    EXPECT_FLOAT_EQ(At(h.m_animationRate, 0), 1.0f);
    EXPECT_EQ(h.GetHatchTexture(), nullptr);
    // This is the list already passed to the Streaks node. The expected 6, and not 8 + 6 = 14,
    // means that the returned count is for this node's envelopes and not a running total.
    EXPECT_EQ(h.GetEnvelopes(envelopes), 6);
    EXPECT_TRUE(AcceptsImagesOnly(*hatch, "Hatch Texture"));

    Open();
    // "Animation Rate" is given as 0 while the checks look at "Active": its 0.05 must reach the
    // envelope unrounded, and the effect must still report itself as inactive.
    hatch = LoadNode<FwdCrossHatchPostProcess>(
            StreakHatchDocument(kStreakHatchCrossHatchGuid, NumberPrp("Active", "0.05") + NumberPrp("Animation Rate", "0")));
    ASSERT_NE(hatch, nullptr);
    EXPECT_FLOAT_EQ(At(hatch->GetPostProcess().m_active, 0), 0.05f);
    EXPECT_FALSE(hatch->GetPostProcess().IsEffectActive());
}

TEST_F(StreakHatchNodeTypes, HalftoneCopiesItsColoursAndFlagsAndBindsActive)
{
    // With an empty document the tint is 1 in all four channels and the background 0 in all four,
    // alpha included.
    auto* node = LoadNode<FwdHalftonePostProcess>(StreakHatchDocument(kStreakHatchHalftoneGuid));
    ASSERT_NE(node, nullptr);
    Fwd::HalftonePostProcess& d = node->GetPostProcess();
    EXPECT_FLOAT_EQ(At(d.m_maxPointSize, 0), 8.0f);
    EXPECT_FLOAT_EQ(At(d.m_pointScale, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(d.m_rotationRandomness, 0), 0.0f);
    // The flags, like the colours, are plain members and are read directly; the point size, scale
    // and randomness are envelopes and have to be evaluated at a time first.
    EXPECT_EQ(d.m_invertColour, 0);
    EXPECT_EQ(d.m_greyscale, 0);
    EXPECT_EQ(d.m_halftoneTexture, nullptr);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(d.m_tintColour[k], 1.0f) << k;
        EXPECT_FLOAT_EQ(d.m_backgroundColour[k], 0.0f) << k;
    }
    Scenegraph::EnvelopeList envelopes;
    // Only envelopes are counted, so the copied colours, the flags and the texture do not add to
    // the 5.
    EXPECT_EQ(d.GetEnvelopes(envelopes), 5);

    Open();
    // The colours pass 4 as a further argument to go with their four comma-separated components;
    // the single numbers leave it out.
    node = LoadNode<FwdHalftonePostProcess>(StreakHatchDocument(
            kStreakHatchHalftoneGuid, NumberPrp("Tint Colour", "0.1,0.2,0.3,0.4", 4) +
                                              NumberPrp("Background Colour", "0.5,0.6,0.7,0.8", 4) +
                                              NumberPrp("Invert Colour", "1") + NumberPrp("Greyscale", "1") +
                                              NumberPrp("Max Point Size", "0") + NumberPrp("Active", "0")));
    ASSERT_NE(node, nullptr);
    // A second reference for the new node, since d stays bound to the post process of the first
    // one.
    Fwd::HalftonePostProcess& g = node->GetPostProcess();
    // The eight components are all different, so swapped channels or swapped colours cannot pass
    // unnoticed.
    const float tint[4] = {0.1f, 0.2f, 0.3f, 0.4f}, paper[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(g.m_tintColour[k], tint[k]) << k;
        EXPECT_FLOAT_EQ(g.m_backgroundColour[k], paper[k]) << k;
    }
    EXPECT_EQ(g.m_invertColour, 1);
    EXPECT_EQ(g.m_greyscale, 1);
    EXPECT_EQ(g.GetCellSize(), 1) << "a spacing of 0 is a one-pixel cell";
    EXPECT_FLOAT_EQ(At(g.m_active, 0), 0.0f) << "\"Active\" switches the screen off";
    // The envelope was evaluated to 0 by the line above, so the effect is asked about its state
    // with the document's value in place.
    EXPECT_FALSE(g.IsEffectActive());

    struct Widget {
        const char* name;
        int32_t kind;
    };
    // The kinds come from the properties of the node loaded last; its given values play no part in
    // the expected answers.
    for (const Widget& w : {Widget{"Tint Colour", StreakHatchRequest::WIDGET_COLOUR},
                            Widget{"Background Colour", StreakHatchRequest::WIDGET_COLOUR},
                            Widget{"Invert Colour", StreakHatchRequest::WIDGET_CHECKBOX},
                            Widget{"Greyscale", StreakHatchRequest::WIDGET_CHECKBOX}})
        EXPECT_EQ(Ask(*node, StreakHatchRequest::REQUEST_WIDGET_KIND, "Attributes", w.name).m_widgetKind, w.kind)
                << w.name;
    EXPECT_TRUE(AcceptsImagesOnly(*node, "Halftone Texture"));
}

} // namespace
