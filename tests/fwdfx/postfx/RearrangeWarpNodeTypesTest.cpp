// "Mirror", "Transform Image", "Randomise Tiles", "Bump Map Warp" and
// "Stretch" in a document: created by their class GUIDs with their
// catalogue rows, names, own and base properties (Transform Image has no
// base properties); defaults and given values reaching the run-time
// envelopes and fields (the bump map's axis amounts stored as "1.0f" and
// read as 1); their lists, checkboxes and the enabled rules of the tile
// sizes and counts; a Mirror's kaleidoscope clock back at 0 after an
// out-of-range or reset-state event.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/postfx/FwdBumpMapImageWarpNode.h"
#include "fwdfx/postfx/FwdMirrorPostProcess.h"
#include "fwdfx/postfx/FwdRandomiseTilesPostProcess.h"
#include "fwdfx/postfx/FwdStretchPostProcessNode.h"
#include "fwdfx/postfx/FwdTransformPostProcessNode.h"
#include "fxbase/application/Event.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using RearrangeRequest = FXBase::PropertyRequest;

// These strings serve twice: they name the node class inside the test documents, and the first
// test compares them with the catalogue rows by strcmp. That comparison is exact, so letter case
// and hyphens must match the registered ids.
constexpr const char* kMirrorGuid = "2DD977EE-68B5-4902-A5F4-5CC5C7F21E68";
constexpr const char* kTransformImageGuid = "5BDBFDDD-E9E2-4045-9B03-DEB9A8B59811";
constexpr const char* kRandomiseTilesGuid = "786256BF-73C5-48F9-8428-B49FB00B9C3A";
constexpr const char* kBumpMapWarpGuid = "BB15E664-E6BF-4747-BAD5-8C750B19C3CE";
constexpr const char* kStretchGuid = "96B4A3E6-2963-4C9A-A164-AA6281AED130";

// With no groups the effect element carries no properties at all, so a node loaded from it shows
// the defaults of its type. Groups passed in are already built elements and may be several joined
// together.
std::string RearrangeDocument(const char* classId, const std::string& groups = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

// Wraps the given properties in one "Attributes" group. Called without properties it still passes
// on an "Attributes" group, an empty one, which the defaults checks for the bump map and the
// stretch rely on.
std::string RearrangeAttributesDocument(const char* classId, const std::string& attributes = "")
{
    return RearrangeDocument(classId, TessTest::GroupElement("Attributes", attributes));
}

// Builds the group alone, so that a test can join it to another group, as the Transform Image
// document does with "Transform".
std::string RearrangeAttributes(const std::string& properties)
{
    return TessTest::GroupElement("Attributes", properties);
}

// Adds nothing to the shared fixture; the subclass gives this file's tests their own suite name.
class RearrangeWarpNodeTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(RearrangeWarpNodeTypes, EachTypeIsCreatedByItsGuidWithItsNamesAndBaseProperties)
{
    // One row per node type. baseProperties is the expected presence of the shared post-process
    // properties, so the same checks prove them present for four types and absent for Transform
    // Image.
    struct Row {
        const char* guid;
        const char* display;
        const char* description;
        bool baseProperties;
        // The names that only need to exist. This is a selection: the other tests here also use
        // properties such as "Gap Width" that are not listed.
        std::vector<const char*> own; // in "Attributes"
    } rows[] = {
            {kMirrorGuid, "Mirror", "Mirror Post Process Node", true, {"Num Mirrors", "Mode", "Update Time Mode"}},
            {kTransformImageGuid, "Transform Image", "Transform Image Post Process", false, {"Wrap Mode X"}},
            {kRandomiseTilesGuid, "Randomise Tiles", "Randomise Tiles Post Process", true,
             {"Use Num Tiles", "Delay Range", "Show Offsets"}},
            {kBumpMapWarpGuid, "Bump Map Warp", "Bump Map Warp Post Process", true,
             {"Displacement Amount", "Falloff Range", "Displacement X Amount", "Displacement Y Amount"}},
            {kStretchGuid, "Stretch", "Stretch Post Process", true, {"Amount", "Position", "Rotation"}},
    };
    // A failed ASSERT leaves the whole test, so the rows after it are not tried. The trace adds
    // the display name to a failure in any row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        const NodeTypeRow* catalogue = nullptr;
        // Linear search by class id. The pointer stays null when no row matches, and the ASSERT
        // after the loop stops the test before it is dereferenced.
        for (int32_t i = 0; i < kNumNodeTypes; ++i)
            if (std::strcmp(kNodeTypeRows[i].m_classId, row.guid) == 0) catalogue = &kNodeTypeRows[i];
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, "Post-FX::Warping");
        EXPECT_STREQ(catalogue->m_description, row.description);
        Open();
        // Loaded through the common base class because the loop handles five different types; the
        // type name check below tells which one was really created.
        auto* node = LoadNode<FwdBasePostProcessNode>(RearrangeDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.display);
        // Both sides are booleans, so a base property that turns up on Transform Image fails just
        // as a missing one does on Mirror.
        EXPECT_EQ(node->FindProperty("Attributes", "Blend Amount") != nullptr, row.baseProperties);
        EXPECT_EQ(node->FindProperty("Attributes", "Blend Mode (Alpha)") != nullptr, row.baseProperties);
        EXPECT_EQ(node->FindProperty("Affected Channels", "Red") != nullptr, row.baseProperties);
        EXPECT_EQ(node->FindProperty("Attributes", "Shader") != nullptr, row.baseProperties);
        // None of the five types has an "Active" property, whatever its baseProperties flag says.
        EXPECT_EQ(node->FindProperty("Attributes", "Active"), nullptr);
        for (const char* name : row.own) EXPECT_NE(node->FindProperty("Attributes", name), nullptr) << name;
        // Asked only where the "Shader" property exists. The whole vector is compared, so a second
        // accepted resource type would fail as well as a wrong one.
        if (row.baseProperties) {
            EXPECT_EQ(Ask(*node, RearrangeRequest::REQUEST_RESOURCE_TYPES, "Attributes", "Shader").m_allowedResourceTypes,
                      std::vector<std::string>{kShaderResourceType});
        }
    }
    // These nodes are built directly, without a document, so the names checked are the ones a new
    // node has from its constructor. GetName() is the node's own name, while GetTypeName() above
    // is that of its type.
    FwdMirrorPostProcess mirror;
    FwdTransformPostProcessNode transform;
    FwdRandomiseTilesPostProcess tiles;
    FwdBumpMapImageWarpNode bump;
    FwdStretchPostProcessNode stretch;
    EXPECT_EQ(mirror.GetName(), "Mirror");
    EXPECT_EQ(transform.GetName(), "Transform Image");
    EXPECT_EQ(tiles.GetName(), "Randomise Tiles");
    EXPECT_EQ(bump.GetName(), "Bump Map Warp");
    EXPECT_EQ(stretch.GetName(), "Stretch");
}

TEST_F(RearrangeWarpNodeTypes, MirrorDefaultsListsAndClockReset)
{
    // The document has no properties, so the values below are defaults that have passed through
    // the property layer into the run-time node. Nothing in the test releases the returned
    // pointer.
    auto* mirror = LoadNode<FwdMirrorPostProcess>(RearrangeDocument(kMirrorGuid));
    ASSERT_NE(mirror, nullptr);
    Fwd::MirrorPostProcess& runtime = mirror->GetPostProcess();
    // The default mirror position is not symmetric: X starts at -1 while Y starts at 0.
    EXPECT_FLOAT_EQ(At(runtime.m_positionX, 0), -1.0f);
    EXPECT_FLOAT_EQ(At(runtime.m_positionY, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(runtime.m_numMirrors, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(runtime.m_kaleidoscopeSpeed, 0), 1.0f);
    EXPECT_EQ(runtime.m_mode, 0);
    EXPECT_EQ(runtime.m_timeMode, 0);
    const RearrangeRequest modes = Ask(*mirror, RearrangeRequest::REQUEST_LIST_ENTRIES, "Attributes", "Mode");
    // The size is asserted, not just expected, because the next line indexes the last entry and
    // would read past the end of a shorter list.
    ASSERT_EQ(modes.m_listEntries.size(), 3u);
    EXPECT_EQ(modes.m_listEntries[2].m_displayText, "Full Kalaidoscope");
    const RearrangeRequest times = Ask(*mirror, RearrangeRequest::REQUEST_LIST_ENTRIES, "Attributes", "Update Time Mode");
    ASSERT_EQ(times.m_listEntries.size(), 2u);
    EXPECT_EQ(times.m_listEntries[1].m_displayText, "Running / Loopable");
    EXPECT_EQ(Ask(*mirror, RearrangeRequest::REQUEST_WIDGET_KIND, "Attributes", "Update Time Mode").m_widgetKind,
              RearrangeRequest::WIDGET_DROPDOWN);

    Open();
    // Each value differs from its default where the first half checked one (mode 2 against 0, time
    // mode 1 against 0, six mirrors against 1), so a value that was not passed on would show. The
    // property names must keep the spelling "Kalaidoscope", although the run-time members are
    // spelt differently.
    mirror = LoadNode<FwdMirrorPostProcess>(RearrangeDocument(
            kMirrorGuid, RearrangeAttributes(NumberPrp("Mode", "2") + NumberPrp("Update Time Mode", "1") +
                                             NumberPrp("Rotation", "0.5") + NumberPrp("Num Mirrors", "6") +
                                             NumberPrp("Kalaidoscope Speed", "3") +
                                             NumberPrp("Kalaidoscope Offset", "0.25"))));
    ASSERT_NE(mirror, nullptr);
    // A new reference is needed: the one named runtime stays bound to the first mirror's post
    // process and cannot be pointed at the second.
    Fwd::MirrorPostProcess& kaleidoscope = mirror->GetPostProcess();
    EXPECT_EQ(kaleidoscope.m_mode, 2);
    EXPECT_EQ(kaleidoscope.m_timeMode, 1);
    EXPECT_FLOAT_EQ(At(kaleidoscope.m_rotation, 0), 0.5f);
    EXPECT_FLOAT_EQ(At(kaleidoscope.m_numMirrors, 0), 6.0f);
    EXPECT_FLOAT_EQ(At(kaleidoscope.m_kaleidoscopeOffset, 0), 0.25f);

    FXBase::OutOfRangeEvent outOfRange;
    FXBase::ResetStateEvent reset;
    FXBase::StateEvent state;
    // The play-state event is the counter-example. It must leave the clock alone, which shows that
    // the reset depends on the kind of event and not on the mere arrival of one.
    const struct {
        const char* name;
        FXBase::Event* event;
        bool resets;
    } events[] = {{"out of range", &outOfRange, true}, {"reset", &reset, true}, {"play state", &state, false}};
    for (const auto& e : events) {
        // The returned value is dropped on purpose; the call is there to evaluate the speed
        // envelope, so that its current value is the document's 3 when the clock advances.
        At(kaleidoscope.m_kaleidoscopeSpeed, 0);
        // A step of 0.5 at speed 3 gives 0.5 * 3 = 1.5. A non-zero clock is needed here, since a
        // reset from 0 to 0 would prove nothing.
        kaleidoscope.AdvanceClock(0.0f, 0.5f);
        ASSERT_FLOAT_EQ(kaleidoscope.GetKaleidoscopeTime(), 1.5f) << e.name;
        mirror->OnEvent(*e.event);
        EXPECT_FLOAT_EQ(kaleidoscope.GetKaleidoscopeTime(), e.resets ? 0.0f : 1.5f) << e.name;
        // Puts the clock back by hand for the next pass. The play-state event keeps 1.5, so
        // without this the expected 1.5 above would depend on the order of the rows.
        kaleidoscope.ResetKaleidoscopeTime();
    }
}

TEST_F(RearrangeWarpNodeTypes, TransformImageAndRandomiseTilesValuesReachTheirRuntimeNodes)
{
    // The document holds two groups side by side: rotation and scale belong to "Transform", the
    // wrap modes to "Attributes".
    auto* transform = LoadNode<FwdTransformPostProcessNode>(RearrangeDocument(
            kTransformImageGuid,
            TessTest::GroupElement("Transform", NumberPrp("Rotation", "0.3") + NumberPrp("Scale X", "0.8")) +
                    RearrangeAttributes(NumberPrp("Wrap Mode X", "2"))));
    ASSERT_NE(transform, nullptr);
    Fwd::TransformPostEffectNode& moved = transform->GetPostProcess();
    EXPECT_FLOAT_EQ(At(moved.m_rotation, 0), 0.3f);
    EXPECT_FLOAT_EQ(At(moved.m_scaleX, 0), 0.8f);
    // Only "Scale X" was given, so Y must keep its default of 1. The wrap modes are checked in the
    // same way: X becomes 2 while Y stays 0.
    EXPECT_FLOAT_EQ(At(moved.m_scaleY, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(moved.m_positionX, 0), 0.0f);
    EXPECT_EQ(moved.m_wrapX, 2);
    EXPECT_EQ(moved.m_wrapY, 0);
    const RearrangeRequest wraps = Ask(*transform, RearrangeRequest::REQUEST_LIST_ENTRIES, "Attributes", "Wrap Mode Y");
    ASSERT_EQ(wraps.m_listEntries.size(), 3u);
    EXPECT_EQ(wraps.m_listEntries[2].m_displayText, "Clip");

    Open();
    auto* tiles = LoadNode<FwdRandomiseTilesPostProcess>(RearrangeDocument(kRandomiseTilesGuid));
    ASSERT_NE(tiles, nullptr);
    Fwd::RandomTilePostProcess& shuffle = tiles->GetPostProcess();
    // Tile sizes and tile counts share the default 16, and the ranges below share 5. The
    // envelope's name is printed because the value alone would not tell which one failed.
    for (Scenegraph::Envelope* e : {&shuffle.m_tileSizeX, &shuffle.m_tileSizeY, &shuffle.m_numTilesX, &shuffle.m_numTilesY})
        EXPECT_FLOAT_EQ(At(*e, 0), 16.0f) << e->GetName();
    for (Scenegraph::Envelope* e : {&shuffle.m_randomisationXRange, &shuffle.m_randomisationYRange, &shuffle.m_delayRange})
        EXPECT_FLOAT_EQ(At(*e, 0), 5.0f) << e->GetName();
    EXPECT_FLOAT_EQ(At(shuffle.m_gapWidth, 0), 0.0f);
    // A single check for three flags: it fails if any of them is set by default.
    EXPECT_FALSE(shuffle.m_useTileCount || shuffle.m_showOffsets || shuffle.m_useAsAbsolutePositions);
    // "Use Num Tiles" chooses between two ways to set the grid. With "0" the tile sizes are
    // editable and the counts are greyed out; with "1" it is the other way round.
    struct Enabled {
        const char* useNumTiles;
        bool sizes, counts;
    } rules[] = {{"0", true, false}, {"1", false, true}};
    for (const Enabled& r : rules) {
        Open();
        // The same string feeds all three checkboxes, which is why r.counts can stand below as the
        // expected value of every flag: false for "0" and true for "1".
        tiles = LoadNode<FwdRandomiseTilesPostProcess>(RearrangeDocument(
                kRandomiseTilesGuid,
                RearrangeAttributes(NumberPrp("Use Num Tiles", r.useNumTiles) + NumberPrp("Show Offsets", r.useNumTiles) +
                                    NumberPrp("Use As Absolute Positions", r.useNumTiles) + NumberPrp("Gap Width", "2"))));
        ASSERT_NE(tiles, nullptr);
        for (const char* name : {"Tile Size X", "Tile Size Y"})
            EXPECT_EQ(Ask(*tiles, RearrangeRequest::REQUEST_ENABLED, "Attributes", name).m_enabled, r.sizes) << name;
        for (const char* name : {"Num Tiles X", "Num Tiles Y"})
            EXPECT_EQ(Ask(*tiles, RearrangeRequest::REQUEST_ENABLED, "Attributes", name).m_enabled, r.counts) << name;
        for (const char* name : {"Use Num Tiles", "Show Offsets", "Use As Absolute Positions"})
            EXPECT_EQ(Ask(*tiles, RearrangeRequest::REQUEST_WIDGET_KIND, "Attributes", name).m_widgetKind,
                      RearrangeRequest::WIDGET_CHECKBOX);
        Fwd::RandomTilePostProcess& set = tiles->GetPostProcess();
        EXPECT_EQ(set.m_useTileCount, r.counts);
        EXPECT_EQ(set.m_showOffsets, r.counts);
        EXPECT_EQ(set.m_useAsAbsolutePositions, r.counts);
        // The gap width is the same in both cases, so it must arrive whichever way the tiles are
        // set.
        EXPECT_FLOAT_EQ(At(set.m_gapWidth, 0), 2.0f);
    }
}

TEST_F(RearrangeWarpNodeTypes, DefaultsAndGivenValuesReachTheRuntimeEnvelopes)
{
    auto* bump = LoadNode<FwdBumpMapImageWarpNode>(RearrangeAttributesDocument(kBumpMapWarpGuid));
    ASSERT_NE(bump, nullptr);
    Fwd::BumpMapWarpNode& warp = bump->GetPostProcess();
    // The displacement amount is small by default (0.05), while the two axis amounts are 1.
    EXPECT_FLOAT_EQ(At(warp.m_displacementAmount, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(warp.m_falloffRange, 0), 1000.0f);
    EXPECT_FLOAT_EQ(At(warp.m_displacementXAmount, 0), 1.0f) << "stored as \"1.0f\"";
    EXPECT_FLOAT_EQ(At(warp.m_displacementYAmount, 0), 1.0f);

    Open();
    // A given 0 must replace the default 1 and not be taken for a missing value, and the falloff
    // range must arrive as -2, with no clamping to zero on the way.
    bump = LoadNode<FwdBumpMapImageWarpNode>(RearrangeAttributesDocument(
            kBumpMapWarpGuid, NumberPrp("Displacement X Amount", "0") + NumberPrp("Falloff Range", "-2")));
    ASSERT_NE(bump, nullptr);
    // Read through the new pointer, because warp still refers to the first node's post process.
    EXPECT_FLOAT_EQ(At(bump->GetPostProcess().m_displacementXAmount, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(bump->GetPostProcess().m_falloffRange, 0), -2.0f);

    Open();
    auto* stretch = LoadNode<FwdStretchPostProcessNode>(RearrangeAttributesDocument(kStretchGuid));
    ASSERT_NE(stretch, nullptr);
    Fwd::StretchPostProcessNode& smear = stretch->GetPostProcess();
    EXPECT_FLOAT_EQ(At(smear.m_amount, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(smear.m_position, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(smear.m_rotation, 0), 0.0f);

    Open();
    // "Amount" is left out, and the two given values differ from their default of 0. The negative
    // position must keep its sign.
    stretch = LoadNode<FwdStretchPostProcessNode>(
            RearrangeAttributesDocument(kStretchGuid, NumberPrp("Position", "-1") + NumberPrp("Rotation", "3.1")));
    ASSERT_NE(stretch, nullptr);
    EXPECT_FLOAT_EQ(At(stretch->GetPostProcess().m_position, 0), -1.0f);
    EXPECT_FLOAT_EQ(At(stretch->GetPostProcess().m_rotation, 0), 3.1f);
}

} // namespace
