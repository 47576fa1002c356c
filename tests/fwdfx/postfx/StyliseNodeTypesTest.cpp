// The stylising post-effect types in a document: "Dither", "VHS
// Scanlines", "Sharpen", "Dot Matrix" and "Pixellate", each created by its
// class GUID with its catalogue row, names, properties and defaults; the
// values that reach the run-time node; Dot Matrix's sheet settings copied
// only while the sheet is on; the lists and enabled states.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdStylisePostProcessNodes.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using StyliseRequest = FXBase::PropertyRequest;

// Each GUID does two jobs: it finds the catalogue row through FindNodeTypeRow, and it is the class
// id written into the test document. A type therefore passes only if the table and the loader both
// know it under the same GUID.
constexpr const char* kDitherGuid = "FE22F717-679D-4BDD-88BC-2EFA48ECE808";
constexpr const char* kScanlinesGuid = "3BA04E89-5099-49AC-AED7-6A97F322A042";
constexpr const char* kSharpenGuid = "AF779F19-A386-4CC1-8681-44D66108847A";
constexpr const char* kDotMatrixGuid = "C1E73D05-430A-4E2B-923D-55A283433612";
constexpr const char* kPixellateGuid = "D7BA9FB5-2395-43C5-9D05-8B99B0371AF0";

// Wraps a single effect of the given class in a layer document. The groups argument is property
// markup as GroupElement builds it. A caller that leaves it out states no property values, so the
// loaded node shows the defaults it registered.
std::string StyliseDocument(const char* classId, const std::string& groups = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

// Edits a number property as a user would: the value goes into channel 0, then the node is
// notified. The tests read run-time members or enabled states straight afterwards, so both steps
// belong together. A failed ASSERT leaves only this helper; the calling test carries on.
void StyliseSet(FXBase::Node& node, const char* group, const char* name, float value)
{
    // A property that is missing and one that isn't a number both end up as null here, so the
    // single check below covers both.
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, 0);
    // The notification has to follow the write, so that whatever the node copies in response is
    // the new value and not the previous one.
    node.OnPropertyChanged(number);
}

class StyliseNodeTypes : public TessTest::NodeTypeDocumentTest {};

// Runs the same checks over a table of the five types, going from the catalogue row to a loaded
// node and its defaults. A new type needs a GUID and a row here.
TEST_F(StyliseNodeTypes, EveryTypeIsCreatedByItsGuidWithItsNamesAndProperties)
{
    struct Row {
        const char* guid;
        const char* display;
        const char* group;
        // These flags say whether the property exists, not what it holds. Both directions are
        // tested: Sharpen must have no "Active" and Pixellate no "Shader", so adding either fails
        // just as removing one from another type would.
        bool active, shader;
        // Only the numbers listed are compared, through channel 0. A property left out of a row is
        // not checked and does not fail the test.
        std::vector<std::pair<const char*, float>> defaults; // "Attributes" numbers
    } rows[] = {
            {kDitherGuid, "Dither", "Post-FX::Distortion", true, true, {{"Active", 1}, {"Mode", 0}}},
            {kScanlinesGuid,
             "VHS Scanlines",
             "Post-FX::Stylisation",
             true,
             true,
             {{"Intensity", 1.5f}, {"Amount", 1}, {"Scale X", 0.5f}, {"Scale Y", 0.5f}}},
            {kSharpenGuid, "Sharpen", "Post-FX::Stylisation", false, true, {{"Amount", 1}, {"Radius", 1}}},
            {kDotMatrixGuid, "Dot Matrix", "Post-FX::Stylisation", true, true, {{"Resolution", 128}, {"Mode", 1}}},
            {kPixellateGuid,
             "Pixellate",
             "Post-FX::Stylisation",
             true,
             false,
             {{"Resolution", 128}, {"Colour Quantisation", 1}, {"Colour Quantisation Steps", 32}, {"CRT Emulation", 0}}},
    };
    for (const Row& row : rows) {
        // The checks read alike for every row, so the trace puts the type's display name into any
        // failure message.
        SCOPED_TRACE(row.display);
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        // The row is dereferenced next, so this has to be an ASSERT. It ends the whole test, and
        // the types after the failing one go unchecked.
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, row.group);
        EXPECT_STREQ(catalogue->m_name, row.display);
        Open();
        // Loading through the shared base class lets one loop serve all five types. Nothing here
        // proves the concrete class; the next test does that by asking LoadNode for each one.
        auto* node = LoadNode<FwdBasePostProcessNode>(StyliseDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.display);
        EXPECT_EQ(node->GetNodeShape(), 7);
        EXPECT_NE(node->FindProperty("Attributes", "Blend Mode (RGB)"), nullptr);
        EXPECT_EQ(node->FindProperty("Attributes", "Active") != nullptr, row.active);
        EXPECT_EQ(node->FindProperty("Attributes", "Shader") != nullptr, row.shader);
        for (const auto& [name, value] : row.defaults) {
            const auto* number = dynamic_cast<const FXBase::PropertyNumber*>(node->FindProperty("Attributes", name));
            ASSERT_NE(number, nullptr) << name;
            EXPECT_FLOAT_EQ(number->GetChannelValue(0), value) << name;
        }
    }
    // A new node is named after its type.
    FwdDitherPostProcess dither;
    FwdVHSScanlinePostProcess scanlines;
    FwdSharpenPostProcess sharpen;
    FwdDotMatrixPostProcess dots;
    FwdPixellatePostProcess pixellate;
    // These five nodes are built directly, with no document, so their names can only come from
    // construction.
    EXPECT_EQ(dither.GetName(), "Dither");
    EXPECT_EQ(scanlines.GetName(), "VHS Scanlines");
    EXPECT_EQ(sharpen.GetName(), "Sharpen");
    EXPECT_EQ(dots.GetName(), "Dot Matrix");
    EXPECT_EQ(pixellate.GetName(), "Pixellate");
}

TEST_F(StyliseNodeTypes, ValuesReachTheRunTimeNodes)
{
    auto* dither = LoadNode<FwdDitherPostProcess>(
            StyliseDocument(kDitherGuid, TessTest::GroupElement("Attributes", NumberPrp("Mode", "3") +
                                                                                     NumberPrp("Active", "0.05"))));
    ASSERT_NE(dither, nullptr);
    EXPECT_EQ(dither->GetPostProcess().m_mode, 3);
    // The 0.05 from the document arrives unchanged. The cut-off acts in IsEffectActive and does
    // not alter the stored value.
    EXPECT_FLOAT_EQ(At(dither->GetPostProcess().m_active, 0), 0.05f);
    EXPECT_FALSE(dither->GetPostProcess().IsEffectActive()) << "Active below 0.1 skips the effect";
    const StyliseRequest modes = Ask(*dither, StyliseRequest::REQUEST_LIST_ENTRIES, "Attributes", "Mode");
    // Entry 4 is read next, so the count must be settled first. Five entries make index 4 the last
    // one.
    ASSERT_EQ(modes.m_listEntries.size(), 5u);
    EXPECT_EQ(modes.m_listEntries[4].m_displayText, "HDR to RGB888 Bayer (Ordered)");

    // From here on each further document is preceded by Open, and the node of the previous one is
    // not touched again.
    Open();
    // No property values are given, so the four numbers below are the registered defaults and show
    // that loading alone pushes them to the run-time node.
    auto* scanlines = LoadNode<FwdVHSScanlinePostProcess>(StyliseDocument(kScanlinesGuid));
    ASSERT_NE(scanlines, nullptr);
    Fwd::VHSScanlinePostProcess& scan = scanlines->GetPostProcess();
    EXPECT_FLOAT_EQ(At(scan.m_intensity, 0), 1.5f);
    EXPECT_FLOAT_EQ(At(scan.m_amount, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(scan.m_scaleX, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(scan.m_scaleY, 0), 0.5f);

    Open();
    // Only "Radius" is given. "Amount" must still arrive as its default 1, so overriding one
    // property leaves its neighbour alone.
    auto* sharpen = LoadNode<FwdSharpenPostProcess>(
            StyliseDocument(kSharpenGuid, TessTest::GroupElement("Attributes", NumberPrp("Radius", "2.5"))));
    ASSERT_NE(sharpen, nullptr);
    EXPECT_FLOAT_EQ(At(sharpen->GetPostProcess().m_amount, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(sharpen->GetPostProcess().m_radius, 0), 2.5f);
    EXPECT_EQ(sharpen->GetPostProcess().m_blurIterations, 2);

    Open();
    auto* pixellate = LoadNode<FwdPixellatePostProcess>(StyliseDocument(
            kPixellateGuid, TessTest::GroupElement("Attributes", NumberPrp("Colour Quantisation", "2") +
                                                                         NumberPrp("CRT Emulation", "1") +
                                                                         NumberPrp("Resolution", "64"))));
    ASSERT_NE(pixellate, nullptr);
    Fwd::PixellatePostProcess& pix = pixellate->GetPostProcess();
    EXPECT_EQ(pix.m_quantisationMode, 2);
    EXPECT_EQ(pix.m_crtEmulation, 1);
    EXPECT_FLOAT_EQ(At(pix.m_resolution, 0), 64.0f);
    // The document doesn't mention the steps, so 32 is the default from the table in the first
    // test.
    EXPECT_FLOAT_EQ(At(pix.m_quantisationSteps, 0), 32.0f);
    EXPECT_EQ(pix.GetShader(), nullptr) << "Pixellate hands over no shader";
    // Steps are enabled only while quantising.
    for (const auto& [mode, enabled] : {std::pair<float, bool>{0, false}, {1, true}, {2, true}}) {
        // The node was loaded with mode 2. Going to 0 first shows the steps being disabled, and 1
        // and 2 then show them being enabled again, so the answer follows the current value and
        // not the loaded one.
        StyliseSet(*pixellate, "Attributes", "Colour Quantisation", mode);
        EXPECT_EQ(Ask(*pixellate, StyliseRequest::REQUEST_ENABLED, "Attributes", "Colour Quantisation Steps").m_enabled,
                  enabled)
                << mode;
    }
    EXPECT_EQ(Ask(*pixellate, StyliseRequest::REQUEST_WIDGET_KIND, "Attributes", "CRT Emulation").m_widgetKind,
              StyliseRequest::WIDGET_CHECKBOX);
}

// The steps build on one another: values set while the sheet is off are what the switch-on must
// deliver, and those delivered are what the switch-off must keep. Reordering them changes the
// expected numbers.
TEST_F(StyliseNodeTypes, DotMatrixCopiesTheSheetOnlyWhileTheSheetIsOn)
{
    auto* dots = LoadNode<FwdDotMatrixPostProcess>(StyliseDocument(
            kDotMatrixGuid, TessTest::GroupElement("Attributes", NumberPrp("Mode", "3") + NumberPrp("Resolution", "40"))));
    ASSERT_NE(dots, nullptr);
    // This refers to the node's own run-time object, so each later edit shows through it without
    // fetching it again.
    Fwd::DotMatrixPostProcess& node = dots->GetPostProcess();
    EXPECT_EQ(node.m_mode, 3);
    // "Mode" and "Resolution" sit outside the "Tile Sheet" group and reach the run-time node even
    // though the sheet is off.
    EXPECT_FLOAT_EQ(At(node.m_resolution, 0), 40.0f);
    EXPECT_EQ(node.m_tileSheet, 0);
    EXPECT_EQ(node.m_tilesAcross, 0) << "the run-time default stays while the sheet is off";
    EXPECT_EQ(node.m_tilesDown, 0);
    EXPECT_FALSE(Ask(*dots, StyliseRequest::REQUEST_ENABLED, "Tile Sheet", "Num Tiles X").m_enabled);

    // The properties accept these edits while the sheet is off; only the copy to the run-time node
    // is held back. The 4 and the 2 reappear once the sheet is switched on.
    StyliseSet(*dots, "Tile Sheet", "Num Tiles X", 4);
    StyliseSet(*dots, "Tile Sheet", "Tile Layout", 2);
    EXPECT_EQ(node.m_tilesAcross, 0) << "not copied while the sheet is off";
    EXPECT_EQ(node.m_tileLayout, 0);

    StyliseSet(*dots, "Tile Sheet", "Use Tile Sheet", 1);
    EXPECT_EQ(node.m_tileSheet, 1);
    EXPECT_EQ(node.m_tilesAcross, 4);
    // The test never sets the tiles down. The 1 is the property's own value replacing the run-time
    // 0, so switching on copies the whole sheet and not just the values edited.
    EXPECT_EQ(node.m_tilesDown, 1);
    EXPECT_EQ(node.m_tileLayout, 2);
    EXPECT_TRUE(Ask(*dots, StyliseRequest::REQUEST_ENABLED, "Tile Sheet", "Tile Layout").m_enabled);

    // Switched off again, the node keeps what it last received.
    StyliseSet(*dots, "Tile Sheet", "Use Tile Sheet", 0);
    StyliseSet(*dots, "Tile Sheet", "Num Tiles X", 7);
    EXPECT_EQ(node.m_tileSheet, 0);
    // The 7 set while the sheet is off stays behind, and the 4 from the last copy remains. Turning
    // the sheet off stops the copying but resets nothing except the flag.
    EXPECT_EQ(node.m_tilesAcross, 4);
    // Without a tile image the procedural disc is drawn, sheet or not.
    EXPECT_STREQ(node.SelectTechnique(false), "ApplyDotMatrixProcedural");
    EXPECT_EQ(Ask(*dots, StyliseRequest::REQUEST_LIST_ENTRIES, "Tile Sheet", "Tile Layout").m_listEntries.size(), 3u);
}

} // namespace
