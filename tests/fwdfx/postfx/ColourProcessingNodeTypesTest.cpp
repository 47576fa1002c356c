// The colour post-effect types in a document: each created by its class
// GUID with its catalogue row, names, graph category, base and own
// properties; the defaults and given values that reach the run-time node
// (Tint's "Multiply", Tone Map's mode 6 and camera values, Strobe's mode,
// colour and time mode, the nine grading colours in their slots, the look-up
// table's working space, Combine Colour Grades' switches) and the lists.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdColourProcessingPostProcessNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using ColourRequest = FXBase::PropertyRequest;

// Each GUID is used twice: to find the type's catalogue row and as the class of the element
// written into a test document. A type is covered only if both places know the same string, so a
// GUID changed in the program has to be changed here too.
constexpr const char* kLocalContrastGuid = "FF87CF4F-1A13-4DBB-AAE3-26E071657012";
constexpr const char* kColourGradingGuid = "E0907B20-FEF7-474E-8AC3-F16FE5F558F8";
constexpr const char* kApplyColourLutGuid = "70720BC2-5005-46EF-AA26-140A55961BA3";
constexpr const char* kTintGuid = "B575CA0F-EED6-4E95-B4D0-659C41B85713";
constexpr const char* kToneMapGuid = "7AE83B6F-4B36-4BE2-9BFB-5BBF8A9C4E70";
constexpr const char* kStrobeGuid = "B3030729-95EE-44D5-961B-5EA51E0D439A";
constexpr const char* kRecolourGuid = "BBEF4819-161E-4037-90E8-7338434CCFEF";
constexpr const char* kCombineGradesGuid = "0C421198-AA7C-4855-B254-7B3789D148BC";

// The groups are finished GroupElement texts joined end to end, and they go inside the one effect
// element of the layer. Tests of defaults leave the argument out, so the node has no stored value
// to read.
std::string ColourTypeDocument(const char* classId, const std::string& groups = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

// Adds nothing to the shared fixture. The name becomes the suite name under which gtest reports
// and filters these tests.
class ColourProcessingNodeTypes : public TessTest::NodeTypeDocumentTest {};

// Each row is checked in two stages: first the static catalogue entry, then a node loaded from a
// document that names only the GUID. The load goes through FXBase::Effect because the eight types
// do not have to share a more derived base.
TEST_F(ColourProcessingNodeTypes, EveryTypeIsCreatedByItsGuidWithItsNamesAndProperties)
{
    struct Row {
        const char* guid;
        const char* display;
        const char* description;
        int32_t category; // -1: the node sets none
        // Each flag is compared with "property found", so false demands that the property is
        // absent. Tone Map's false, false, false, true means no blend modes, no "Blend Amount", no
        // "Active", but a "Shader". The flag blendModes stands for two lookups, "Blend Mode (RGB)"
        // and the "Red" channel switch.
        bool blendModes, ownBlendAmount, active, shader;
    } rows[] = {
            {kLocalContrastGuid, "Local Contrast", "Local Contrast Node", 7, true, true, true, true},
            {kColourGradingGuid, "Colour Grading", "Colour Grading Node", 7, true, true, true, true},
            {kApplyColourLutGuid, "Apply Colour LUT", "Apply Colour LUT Node", 7, true, true, false, true},
            {kTintGuid, "Tint", "Tint Post Process Node", 7, true, true, true, true},
            {kToneMapGuid, "Tone Map", "Tone Map Post Process Node", 7, false, false, false, true},
            {kStrobeGuid, "Strobe", "Strobe Post Process Node", 7, false, true, true, true},
            {kRecolourGuid, "Recolour", "Recolour Post Process", 7, true, true, false, false},
            {kCombineGradesGuid, "Combine Colour Grades", "Combine Colour Grades Post Process", -1, false, true, false,
             true},
    };
    for (const Row& row : rows) {
        // The same checks run for every row, so the trace puts the type's display name into a
        // failure message.
        SCOPED_TRACE(row.display);
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        // The row is dereferenced next, so a missing one has to end the test here. This also skips
        // the rows after it.
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, "Post-FX::Colour Processing");
        EXPECT_STREQ(catalogue->m_name, row.display);
        EXPECT_STREQ(catalogue->m_description, row.description);
        // Loads that follow another load in the same test come after a new Open(). Node pointers
        // from the earlier document are not used past that point, and added rows should keep to
        // this.
        Open();
        auto* node = LoadNode<FXBase::Effect>(ColourTypeDocument(row.guid));
        ASSERT_NE(node, nullptr);
        // GetTypeName is reached through either of two base classes, so both casts are tried and
        // one of them has to succeed. If both did, the post-process one would supply the name.
        const auto* post = dynamic_cast<FwdBasePostProcessNode*>(node);
        const auto* modifier = dynamic_cast<FwdBaseModifier*>(node);
        ASSERT_TRUE(post || modifier);
        EXPECT_STREQ(post ? post->GetTypeName() : modifier->GetTypeName(), row.display);
        EXPECT_EQ(node->GetNodeShape(), row.category);
        EXPECT_EQ(node->FindProperty("Attributes", "Blend Mode (RGB)") != nullptr, row.blendModes);
        EXPECT_EQ(node->FindProperty("Affected Channels", "Red") != nullptr, row.blendModes);
        EXPECT_EQ(node->FindProperty("Attributes", "Blend Amount") != nullptr, row.ownBlendAmount);
        EXPECT_EQ(node->FindProperty("Attributes", "Active") != nullptr, row.active);
        EXPECT_EQ(node->FindProperty("Attributes", "Shader") != nullptr, row.shader);
        // Recolour's row expects no "Shader" property, so there is nothing to ask it about.
        if (row.shader) {
            const ColourRequest types = Ask(*node, ColourRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Shader");
            // Exactly one type may be allowed, and the ASSERT also keeps the index 0 below within
            // the vector.
            ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u);
            EXPECT_EQ(types.m_allowedResourceTypes[0], "758CADC4-212C-43dc-BC58-25A46F00C252");
        }
    }
    // A new node is named after its type.
    FwdToneMapPostProcess tone;
    FwdCombineColourGradesPostProcess combine;
    FwdLocalContrastPostProcess local;
    // These three nodes are built directly, with no document or stored name involved, so
    // construction alone has to give them their names.
    EXPECT_EQ(tone.GetName(), "Tone Map");
    EXPECT_EQ(combine.GetName(), "Combine Colour Grades");
    EXPECT_EQ(local.GetName(), "Local Contrast");
}

// No block here gives a property, so what is read from GetPostProcess() is what an untouched node
// hands to the run time. Values that can be animated are read with At at time 0, while modes and
// switches are plain fields and are compared directly.
TEST_F(ColourProcessingNodeTypes, DefaultsReachTheRunTimeNodes)
{
    auto* tint = LoadNode<FwdTintPostProcess>(ColourTypeDocument(kTintGuid));
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->GetPostProcess().m_blendModeColour, 4) << "Tint multiplies";
    EXPECT_FLOAT_EQ(At(tint->GetPostProcess().m_colourG, 0), 1.0f);

    Open();
    auto* tone = LoadNode<FwdToneMapPostProcess>(ColourTypeDocument(kToneMapGuid));
    ASSERT_NE(tone, nullptr);
    Fwd::ToneMapPostProcess& toneNode = tone->GetPostProcess();
    EXPECT_EQ(toneNode.m_mode, 6);
    EXPECT_FLOAT_EQ(At(toneNode.m_adaptionRate, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(toneNode.m_exposure, 0), 0.01f);
    EXPECT_FLOAT_EQ(At(toneNode.m_iso, 0), 100.0f);
    EXPECT_FLOAT_EQ(At(toneNode.m_fstop, 0), 2.8f);
    EXPECT_FLOAT_EQ(At(toneNode.m_gamma, 0), 2.2f);
    // The first test demands that Tone Map has neither "Blend Mode (RGB)" nor the "Red" channel
    // switch. These blend values are therefore expected on the run-time node without such
    // properties to set them.
    EXPECT_EQ(toneNode.m_blendModeColour, 1);
    EXPECT_EQ(toneNode.m_blendModeAlpha, 0);
    EXPECT_EQ(toneNode.m_blendChannels, 15);
    const ColourRequest modes = Ask(*tone, ColourRequest::REQUEST_LIST_ENTRIES, "Attributes", "Tone Map Mode");
    ASSERT_EQ(modes.m_listEntries.size(), 8u);

    Open();
    auto* strobe = LoadNode<FwdStrobePostProcess>(ColourTypeDocument(kStrobeGuid));
    ASSERT_NE(strobe, nullptr);
    // The strobe's defaults of rate 1 and modes 0 and 0 differ from the 4, 1 and 1 given in the
    // next test, so neither test can pass on the other's values.
    EXPECT_FLOAT_EQ(At(strobe->GetPostProcess().m_rate, 0), 1.0f);
    EXPECT_EQ(strobe->GetPostProcess().m_strobeMode, 0);
    EXPECT_EQ(strobe->GetPostProcess().m_timeMode, 0);

    Open();
    auto* grading = LoadNode<FwdColourGradingPostProcess>(ColourTypeDocument(kColourGradingGuid));
    ASSERT_NE(grading, nullptr);
    // The loop runs over every slot, so a grading colour added later has to start with 0.5 in its
    // first component and 0 in its fourth, or this test has to change with it.
    for (const auto& value : grading->GetPostProcess().m_grading) {
        EXPECT_FLOAT_EQ(value[0], 0.5f);
        EXPECT_FLOAT_EQ(value[3], 0.0f);
    }
    EXPECT_FLOAT_EQ(At(grading->GetPostProcess().m_midtoneFalloff, 0), 2.0f);

    Open();
    auto* combine = LoadNode<FwdCombineColourGradesPostProcess>(ColourTypeDocument(kCombineGradesGuid));
    ASSERT_NE(combine, nullptr);
    EXPECT_FLOAT_EQ(At(combine->GetPostProcess().m_maxRange, 0), 1.0f);
    EXPECT_EQ(combine->GetPostProcess().m_greyscaleInputOnly, 0);
    EXPECT_EQ(combine->GetPostProcess().m_hdr, 0);

    Open();
    auto* lut = LoadNode<FwdColourLUTPostProcess>(ColourTypeDocument(kApplyColourLutGuid));
    ASSERT_NE(lut, nullptr);
    EXPECT_EQ(lut->GetPostProcess().m_lutFile, nullptr) << "no Cube LUT resource: the effect skips";
    EXPECT_EQ(lut->GetPostProcess().m_workingColourSpace, 0);
    // The answer comes from the node itself through a property request, so the list is checked as
    // a caller of the property system receives it.
    const ColourRequest spaces =
            Ask(*lut, ColourRequest::REQUEST_LIST_ENTRIES, "Attributes", "LUT Working Colour Space");
    ASSERT_EQ(spaces.m_listEntries.size(), 2u);
    const ColourRequest tables = Ask(*lut, ColourRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Cube LUT");
    ASSERT_EQ(tables.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(tables.m_allowedResourceTypes[0], "14EA451C-E2F3-4D53-A794-8E96C4B54E98");
}

// Most given values differ from the defaults checked above, so a value that is lost on the way
// shows up: Tone Map gets mode 3 instead of 6, F/stop 4 instead of 2.8 and exposure 0.5 instead of
// 0.01.
TEST_F(ColourProcessingNodeTypes, GivenValuesReachTheRunTimeNodes)
{
    const std::string attributes = TessTest::GroupElement(
            "Attributes", NumberPrp("Tone Map Mode", "3") + NumberPrp("F/stop", "4") + NumberPrp("Exposure", "0.5"));
    auto* tone = LoadNode<FwdToneMapPostProcess>(ColourTypeDocument(kToneMapGuid, attributes));
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->GetPostProcess().m_mode, 3);
    EXPECT_FLOAT_EQ(At(tone->GetPostProcess().m_fstop, 0), 4.0f);
    EXPECT_FLOAT_EQ(At(tone->GetPostProcess().m_exposure, 0), 0.5f);

    Open();
    // "Colour" passes 4 as the last argument to match its four comma-separated components. The
    // single numbers leave that argument out.
    auto* strobe = LoadNode<FwdStrobePostProcess>(ColourTypeDocument(
            kStrobeGuid, TessTest::GroupElement("Attributes", NumberPrp("Blend Mode", "1") + NumberPrp("Time Mode", "1") +
                                                                      NumberPrp("Colour", "0.1,0.2,0.3,1", 4) +
                                                                      NumberPrp("Rate", "4") +
                                                                      NumberPrp("Blend Amount", "0.5"))));
    ASSERT_NE(strobe, nullptr);
    Fwd::StrobePostProcess& strobeNode = strobe->GetPostProcess();
    // The property called "Blend Mode" fills m_strobeMode here. It is a different property from
    // "Blend Mode (RGB)", which the first test expects the strobe not to have.
    EXPECT_EQ(strobeNode.m_strobeMode, 1);
    EXPECT_EQ(strobeNode.m_timeMode, 1);
    // Index 2 is the third component of "0.1,0.2,0.3,1", so 0.3 arrives only if the components
    // keep their order.
    EXPECT_FLOAT_EQ(strobeNode.m_strobeColour[2], 0.3f);
    EXPECT_FLOAT_EQ(At(strobeNode.m_rate, 0), 4.0f);
    EXPECT_FLOAT_EQ(At(strobeNode.m_blendAmount, 0), 0.5f);
    EXPECT_EQ(strobeNode.m_blendModeColour, 1) << "the strobe's own mode is not the common blend mode";

    Open();
    // The grading colours are spread over four property groups but end up in one array. Each given
    // colour has different numbers in the components it sets, so a swapped slot or component
    // changes the value read.
    const std::string grades =
            TessTest::GroupElement("Global", NumberPrp("Global Offset", "0.1,0.2,0.3,0.4", 4)) +
            TessTest::GroupElement("Shadows", NumberPrp("Shadow Tint", "0.6,0.7,0.8,0.9", 4) +
                                                      NumberPrp("Shadow Falloff", "5")) +
            TessTest::GroupElement("Midtones", NumberPrp("Midtone Centre Point", "0.25,0.35,0.45,0", 4)) +
            TessTest::GroupElement("Highlights", NumberPrp("Highlight Offset", "0.9,0.8,0.7,0", 4));
    auto* grading = LoadNode<FwdColourGradingPostProcess>(ColourTypeDocument(kColourGradingGuid, grades));
    ASSERT_NE(grading, nullptr);
    using G = Fwd::ColourGradingNode;
    const G& g = grading->GetPostProcess();
    // Each check reads one component: offset 1 of "0.1,0.2,0.3,0.4" is 0.2, and offset 3 of the
    // shadow tint is 0.9. The latter shows that the fourth component is carried as well.
    EXPECT_FLOAT_EQ(g.m_grading[G::kGlobalOffset][1], 0.2f);
    EXPECT_FLOAT_EQ(g.m_grading[G::kShadowTint][3], 0.9f);
    EXPECT_FLOAT_EQ(g.m_grading[G::kMidtonePoint][2], 0.45f);
    EXPECT_FLOAT_EQ(g.m_grading[G::kHighlightOffset][0], 0.9f);
    // "Global Tint" is not among the given properties, so its slot has to keep the default 0.5
    // although its neighbours were set.
    EXPECT_FLOAT_EQ(g.m_grading[G::kGlobalTint][0], 0.5f);
    // The falloffs are not slots of the grading array. Each has its own value read with At,
    // although "Shadow Falloff" is stored in the same group as the shadow colours.
    EXPECT_FLOAT_EQ(At(grading->GetPostProcess().m_shadowFalloff, 0), 5.0f);

    Open();
    // Both switches default to 0 and the range to 1, so 1, 1 and 4 can only come from the
    // document.
    auto* combine = LoadNode<FwdCombineColourGradesPostProcess>(ColourTypeDocument(
            kCombineGradesGuid, TessTest::GroupElement("Attributes", NumberPrp("HDR", "1") +
                                                                             NumberPrp("Greyscale Input Only", "1") +
                                                                             NumberPrp("Max Range", "4"))));
    ASSERT_NE(combine, nullptr);
    EXPECT_EQ(combine->GetPostProcess().m_hdr, 1);
    EXPECT_EQ(combine->GetPostProcess().m_greyscaleInputOnly, 1);
    EXPECT_FLOAT_EQ(At(combine->GetPostProcess().m_maxRange, 0), 4.0f);

    Open();
    auto* local = LoadNode<FwdLocalContrastPostProcess>(ColourTypeDocument(
            kLocalContrastGuid, TessTest::GroupElement("Attributes", NumberPrp("Apply To Solid Geometry Only", "2") +
                                                                             NumberPrp("Contrast", "1.5"))));
    ASSERT_NE(local, nullptr);
    // The stored number is 2, not 1, and the run-time field still has to be true. A conversion
    // that compared with 1 would fail here.
    EXPECT_TRUE(local->GetPostProcess().m_solidGeometryOnly);
    EXPECT_FLOAT_EQ(At(local->GetPostProcess().m_contrast, 0), 1.5f);
    // Brightness was not given. It has to stay at 1 when the contrast in the same group is set to
    // 1.5.
    EXPECT_FLOAT_EQ(At(local->GetPostProcess().m_brightness, 0), 1.0f);

    Open();
    auto* recolour = LoadNode<FwdRecolourPostProcessNode>(ColourTypeDocument(
            kRecolourGuid, TessTest::GroupElement("Attributes", NumberPrp("Input Scale", "3"))));
    ASSERT_NE(recolour, nullptr);
    EXPECT_FLOAT_EQ(At(recolour->GetPostProcess().m_inputScale, 0), 3.0f);
    EXPECT_EQ(recolour->GetPostProcess().m_paletteTexture, nullptr);
    // Nothing in this test draws or clears the flag, so the node has to be marked as changed once
    // the load has applied its properties.
    EXPECT_TRUE(recolour->GetPostProcess().m_changed);
}

} // namespace
