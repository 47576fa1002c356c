// The node types of the plasma, tiles, cells, fern and reaction-diffusion
// generators: made by their registered class names, their defaults and the
// values they push into their run-time generators (envelopes and plain
// fields), and the answers the tiles and cells types give about their
// properties.
#include "fwd/generators/CellsGeneratorNode.h"
#include "fwd/generators/FernGeneratorNode.h"
#include "fwd/generators/PlasmaGeneratorNode.h"
#include "fwd/generators/ReactionDiffusionGeneratorNode.h"
#include "fwd/generators/TilesGeneratorNode.h"
#include "fwdfx/base/NodeTypeRegistry.h"
#include "fwdfx/generators/FwdCellsGeneratorNode.h"
#include "fwdfx/generators/FwdFernGeneratorNode.h"
#include "fwdfx/generators/FwdPlasmaGeneratorNode.h"
#include "fwdfx/generators/FwdReactionDiffusionGeneratorNode.h"
#include "fwdfx/generators/FwdTilesGeneratorNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Creates pattern nodes, both through the registry and directly, and compares the fields and
// envelopes of their run-time generators with defaults and edited values. The registry route
// yields a general node, which is cast to reach the generator; nodes made directly are of a known
// class and are cast without a check. Activation comes first because it pushes the defaults, and
// later edits follow through a change notice. The last test looks at the answers given to the
// property panel, which depend on the current switch value. The holder's release step ends the
// life of a node.
struct PatternNodeRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using PatternNodeHeld = std::unique_ptr<FXBase::Node, PatternNodeRelease>;

// Takes the group as well, because some of the values set here, such as "Second Colour", are found
// under "Rendering" and not "Attributes". The notice after the write passes the value on. A wrong
// group or name, or a property that is not numeric, stops the helper before the write.
void PatternNodeSet(FXBase::Node& node, const char* group, const char* name, float value, int32_t channel = 0)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    ASSERT_NE(number, nullptr) << name;
    number->SetChannelValue(value, channel);
    node.OnPropertyChanged(number);
}

// Evaluating comes first, since the value read is the one from the last evaluation and would miss
// a recent edit.
float PatternEnvelopeValue(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

TEST(PatternGeneratorNodeTypes, AreMadeByTheirClassNamesWithTheirDefaults)
{
    // The class name is the key for the registry, while the type name is the text shown for the
    // node. They can differ in more than the prefix, as the last row shows.
    const struct {
        const char* className;
        const char* typeName;
        const char* guid;
    } cases[] = {
        {"FwdPlasmaGeneratorNode", "Plasma", FwdPlasmaGeneratorNode::kClassId},
        {"FwdTilesGeneratorNode", "Tiles", FwdTilesGeneratorNode::kClassId},
        {"FwdCellsGeneratorNode", "Cells", FwdCellsGeneratorNode::kClassId},
        {"FwdFernGeneratorNode", "Fern", FwdFernGeneratorNode::kClassId},
        {"FwdReactionDiffusionGeneratorNode", "Reaction Diffusion Generator",
         FwdReactionDiffusionGeneratorNode::kClassId},
    };
    for (const auto& c : cases) {
        PatternNodeHeld node(CreateBuiltNode(c.className));
        ASSERT_NE(node, nullptr) << c.className;
        // The registry hands out the general node type, which has to be cast to the generator base
        // before the type name and generator can be asked for. The check also catches a class
        // registered under the name of something that is not a generator.
        auto* generatorType = dynamic_cast<FwdBaseGeneratorNode*>(node.get());
        ASSERT_NE(generatorType, nullptr) << c.className;
        EXPECT_STREQ(generatorType->GetTypeName(), c.typeName);
        // A GUID in its usual text form has 32 hexadecimal digits and four hyphens, 36 characters
        // in all. Only the length is tested, not the digits.
        EXPECT_EQ(std::string(c.guid).size(), 36u);
        ASSERT_TRUE(node->Activate()) << c.className;
        Fwd::BaseGeneratorNode* generator = generatorType->GetGenerator();
        ASSERT_NE(generator, nullptr) << c.className;
        // A generator must come out of activation marked as changed. The width on the next line
        // shows that the base's own values were pushed along with those of the derived type.
        EXPECT_TRUE(generator->m_parametersChanged) << c.className;
        EXPECT_EQ(generator->m_width, 256) << c.className;
    }

    // The values each type adds, as its generator receives them.
    PatternNodeHeld plasmaNode(new FwdPlasmaGeneratorNode());
    ASSERT_TRUE(plasmaNode->Activate());
    // The unchecked cast is valid because the node was created as this very class just above.
    auto& plasma = static_cast<FwdPlasmaGeneratorNode*>(plasmaNode.get())->GetGeneratorNode();
    EXPECT_EQ(plasma.m_mode, 0);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(plasma.m_param0), 1.0f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(plasma.m_param2), 1.0f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(plasma.m_paletteAnimationRate), 0.0f);

    PatternNodeHeld tilesNode(new FwdTilesGeneratorNode());
    ASSERT_TRUE(tilesNode->Activate());
    auto& tiles = static_cast<FwdTilesGeneratorNode*>(tilesNode.get())->GetGeneratorNode();
    // Sizes and counts are both pushed, whichever is in use. The switch below is 0 by default,
    // which is the setting under which the sizes are enabled.
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(tiles.m_tileSizeX), 16.0f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(tiles.m_numTilesY), 16.0f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(tiles.m_gapWidth), 0.0f);
    EXPECT_EQ(tiles.m_useTileCount, 0);
    // This colour is a plain array, so it is read directly, with no envelope to evaluate. Index 3
    // is its fourth component.
    EXPECT_EQ(tiles.m_secondColour[3], 0.0f);

    PatternNodeHeld cellsNode(new FwdCellsGeneratorNode());
    ASSERT_TRUE(cellsNode->Activate());
    auto& cells = static_cast<FwdCellsGeneratorNode*>(cellsNode.get())->GetGeneratorNode();
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(cells.m_numPointsZ), 10.0f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(cells.m_hardness), 1.0f);
    // Wrapping is off by default and is held as a plain integer, whereas the two values before it
    // are envelopes.
    EXPECT_EQ(cells.m_wrapMode, 0);

    PatternNodeHeld fernNode(new FwdFernGeneratorNode());
    ASSERT_TRUE(fernNode->Activate());
    auto& fern = static_cast<FwdFernGeneratorNode*>(fernNode.get())->GetGeneratorNode();
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(fern.m_length), 1.0f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(fern.m_lengthRandomness), 0.5f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(fern.m_childLengthScale), 0.4f);

    PatternNodeHeld rdNode(new FwdReactionDiffusionGeneratorNode());
    ASSERT_TRUE(rdNode->Activate());
    auto& rd = static_cast<FwdReactionDiffusionGeneratorNode*>(rdNode.get())->GetGeneratorNode();
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(rd.m_numPointsX), 10.0f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(rd.m_hardness), 1.0f);
}

TEST(PatternGeneratorNodeTypes, PushChangedValuesIntoTheirGenerators)
{
    PatternNodeHeld plasmaNode(new FwdPlasmaGeneratorNode());
    ASSERT_TRUE(plasmaNode->Activate());
    auto& plasma = static_cast<FwdPlasmaGeneratorNode*>(plasmaNode.get())->GetGeneratorNode();
    // Activation leaves this flag set, so it is cleared here. Finding it set again after the edits
    // then proves that an edit raised it.
    plasma.m_parametersChanged = false;
    PatternNodeSet(*plasmaNode, "Attributes", "Mode", 6);
    // Goes into an envelope, while the mode before it goes into a plain field, so the two edits
    // cover both ways into the generator.
    PatternNodeSet(*plasmaNode, "Attributes", "Param 1", 0.25f);
    EXPECT_EQ(plasma.m_mode, 6);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(plasma.m_param1), 0.25f);
    EXPECT_TRUE(plasma.m_parametersChanged);

    PatternNodeHeld tilesNode(new FwdTilesGeneratorNode());
    ASSERT_TRUE(tilesNode->Activate());
    auto& tiles = static_cast<FwdTilesGeneratorNode*>(tilesNode.get())->GetGeneratorNode();
    PatternNodeSet(*tilesNode, "Attributes", "Use Num Tiles", 1);
    PatternNodeSet(*tilesNode, "Attributes", "Tile Shading Mode", 1);
    // Channels are written one at a time, each with its own notice. The channel number is also the
    // index in the generator's array, so channel 2 ends up in element 2 and channel 3 in element
    // 3.
    PatternNodeSet(*tilesNode, "Rendering", "Second Colour", 0.5f, 2);
    PatternNodeSet(*tilesNode, "Rendering", "Second Colour", 0.75f, 3);
    PatternNodeSet(*tilesNode, "Attributes", "Num Tiles X", 3);
    EXPECT_EQ(tiles.m_useTileCount, 1);
    EXPECT_EQ(tiles.m_tileShadingMode, 1);
    EXPECT_EQ(tiles.m_secondColour[2], 0.5f);
    EXPECT_EQ(tiles.m_secondColour[3], 0.75f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(tiles.m_numTilesX), 3.0f);

    PatternNodeHeld cellsNode(new FwdCellsGeneratorNode());
    ASSERT_TRUE(cellsNode->Activate());
    auto& cells = static_cast<FwdCellsGeneratorNode*>(cellsNode.get())->GetGeneratorNode();
    // The checkbox value is written as a number and must arrive as the integer 1.
    PatternNodeSet(*cellsNode, "Attributes", "Wrap", 1);
    PatternNodeSet(*cellsNode, "Attributes", "Palette Animation Rate", 0.5f);
    EXPECT_EQ(cells.m_wrapMode, 1);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(cells.m_paletteAnimationRate), 0.5f);

    PatternNodeHeld fernNode(new FwdFernGeneratorNode());
    ASSERT_TRUE(fernNode->Activate());
    auto& fern = static_cast<FwdFernGeneratorNode*>(fernNode.get())->GetGeneratorNode();
    // A zero has to be carried over like any other number and not be taken for a missing value.
    PatternNodeSet(*fernNode, "Attributes", "Bend", 0.0f);
    EXPECT_FLOAT_EQ(PatternEnvelopeValue(fern.m_bend), 0.0f);
}

TEST(PatternGeneratorNodeTypes, TilesOfferSizesOrCountsAndDescribeTheirChoices)
{
    PatternNodeHeld node(new FwdTilesGeneratorNode());
    ASSERT_TRUE(node->Activate());
    using Request = FXBase::PropertyRequest;
    // Returns the filled request by value, so the caller can read the field that belongs to the
    // code. The property is checked for null first, so a misspelt name is reported as such and not
    // as a wrong answer from the node.
    auto ask = [&](int32_t code, const char* group, const char* name) {
        Request request(code, node->FindProperty(group, name));
        EXPECT_NE(request.m_property, nullptr) << name;
        EXPECT_TRUE(node->DescribeProperty(request)) << name;
        return request;
    };
    // The switch enables one pair and disables the other: 0 offers the tile sizes and 1 the tile
    // counts. There is no setting here in which both pairs are enabled.
    const struct {
        int useCount;
        bool sizes, counts;
    } modes[] = {{0, true, false}, {1, false, true}};
    for (const auto& m : modes) {
        // Set on the same node in each pass, so the answers must be worked out from the present
        // value and not remembered from activation.
        PatternNodeSet(*node, "Attributes", "Use Num Tiles", float(m.useCount));
        EXPECT_EQ(ask(Request::REQUEST_ENABLED, "Attributes", "Tile Size X").m_enabled, m.sizes) << m.useCount;
        EXPECT_EQ(ask(Request::REQUEST_ENABLED, "Attributes", "Tile Size Y").m_enabled, m.sizes) << m.useCount;
        EXPECT_EQ(ask(Request::REQUEST_ENABLED, "Attributes", "Num Tiles X").m_enabled, m.counts) << m.useCount;
        EXPECT_EQ(ask(Request::REQUEST_ENABLED, "Attributes", "Num Tiles Y").m_enabled, m.counts) << m.useCount;
    }
    const Request shading = ask(Request::REQUEST_LIST_ENTRIES, "Attributes", "Tile Shading Mode");
    // Two entries are required before the second one is read by index.
    ASSERT_EQ(shading.m_listEntries.size(), 2u);
    EXPECT_EQ(shading.m_listEntries[1].m_displayText, "Chessboard");
    EXPECT_EQ(ask(Request::REQUEST_WIDGET_KIND, "Attributes", "Use Num Tiles").m_widgetKind, Request::WIDGET_CHECKBOX);
    EXPECT_EQ(ask(Request::REQUEST_WIDGET_KIND, "Rendering", "Second Colour").m_widgetKind, Request::WIDGET_COLOUR);
    // The base's answers still hold.
    EXPECT_EQ(ask(Request::REQUEST_WIDGET_KIND, "Rendering", "Blend Mode").m_widgetKind, Request::WIDGET_DROPDOWN);

    // This node is not activated before it is asked, so it must be able to describe its properties
    // without that step.
    PatternNodeHeld cells(new FwdCellsGeneratorNode());
    Request wrap(Request::REQUEST_WIDGET_KIND, cells->FindProperty("Attributes", "Wrap"));
    ASSERT_NE(wrap.m_property, nullptr);
    EXPECT_TRUE(cells->DescribeProperty(wrap));
    EXPECT_EQ(wrap.m_widgetKind, Request::WIDGET_CHECKBOX);
}

} // namespace
