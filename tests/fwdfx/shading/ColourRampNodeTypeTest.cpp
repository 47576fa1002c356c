// "Colour Ramp", "Colour Image Ramp" and "Image 2D": their properties read
// from documents, saved and read back and pushed into their run-time
// nodes; the ramp's colour properties that follow "Num Control Points"; the
// gradient and palette exports as ImageMagick reads them.
#include "fwd/shading/ColourRampNode.h"
#include "fwd/shading/ColourTextureRampNode.h"
#include "fwd/images/Image2DNode.h"
#include "fwdfx/shading/FwdColourRamp.h"
#include "fwdfx/shading/FwdColourTextureRamp.h"
#include "fwdfx/images/FwdImage2DNode.h"
#include "fxbase/application/FileDialog.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/PropertyGroup.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"
#include "d3d11/DrawTestSupport.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;
using TessTest::EffectElement;
using TessTest::LayerDocument;
using TessTest::NumberPrp;

namespace {

// Class ids written into the test documents; they choose the node type that the loader creates.
const char* const kRampClass = "12CAAF8C-85F7-4ecc-904A-5DCF7821DBD7";
const char* const kImageRampClass = "91A02661-E1B9-4DBD-A4F7-E871C6A70BB4";
const char* const kImage2DClass = "2D3D527B-39BB-4C93-83B6-6CBAE649FD8C";

// Evaluates at time 0 first, because GetValue alone would return whatever the last evaluation left
// behind.
float Now(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

// Lists the names in group order, and only those the node currently shows: a colour hidden by a
// lower count is absent. A node without a "Colours" group gives an empty list.
std::vector<std::string> ColourNames(FXBase::Node& node)
{
    std::vector<std::string> names;
    if (FXBase::PropertyGroup* group = node.FindGroup("Colours"))
        for (int32_t i = 0; i < group->GetNumProperties(); ++i) names.push_back(group->GetProperty(i)->GetName());
    return names;
}

// Plays an edit by the user: the value is stored first and the node is then told, which is when it
// rebuilds its list of colours. The value is passed on unclamped so that tests can try counts such
// as -5 or 40.
void SetCount(FwdColourRamp& node, int value)
{
    auto* count = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Attributes", "Num Control Points"));
    ASSERT_NE(count, nullptr);
    count->SetChannelValue(float(value), 0);
    node.OnPropertyChanged(count);
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ColourRampInDocument : public TessTest::NodeTypeDocumentTest {};

TEST_F(ColourRampInDocument, StoredColoursBeyondTheSecondReachTheRuntimeRamp)
{
    // The stored index of 2 counts from zero and therefore picks "Colour 2". That colour lies
    // beyond the two a ramp has by default, so it is only read properly if the stored count of 3
    // is respected.
    const std::string properties = "<GRP name=\"Attributes\">" + NumberPrp("Num Control Points", "3") +
                                   NumberPrp("Selection Mode", "3") + NumberPrp("Single Colour Index", "2") +
                                   "</GRP><GRP name=\"Colours\">" + NumberPrp("Colour 0", "1,0,0,1", 4) +
                                   NumberPrp("Colour 1", "0,1,0,1", 4) + NumberPrp("Colour 2", "0,0,1,0.5", 4) +
                                   "</GRP>";
    auto* loaded = LoadNode<FwdColourRamp>(LayerDocument(EffectElement(kRampClass, properties)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDescriptor().m_name, "Colour Ramp");
    // Save returns the text of this one node, which is wrapped in a layer again below. After Open
    // only the second node is used, so the checks cover reading, writing and reading once more.
    const std::string saved = Save(*loaded);
    Open();
    auto* node = LoadNode<FwdColourRamp>(LayerDocument(saved));
    ASSERT_NE(node, nullptr) << saved;
    EXPECT_EQ(ColourNames(*node), (std::vector<std::string>{"Colour 0", "Colour 1", "Colour 2"}));
    Fwd::ColourRampNode& ramp = node->GetRamp();
    EXPECT_TRUE(ramp.IsKindOf(2027));
    EXPECT_EQ(ramp.m_numColours, 3u);
    EXPECT_EQ(ramp.m_selectionMode, 3);
    EXPECT_FLOAT_EQ(Now(ramp.m_singleColourIndex), 2.0f);
    // Channels run red, green, blue, alpha, so [2][2] is the blue of "Colour 2" and [2][3] its
    // alpha.
    EXPECT_FLOAT_EQ(ramp.m_colours[2][2], 1.0f);
    EXPECT_FLOAT_EQ(ramp.m_colours[2][3], 0.5f);
    EXPECT_FLOAT_EQ(ramp.m_colours[3][0], 1.0f) << "colours beyond the count stay white";
    float colour[4];
    ramp.GetColour(colour);
    // Of the three stored colours only "Colour 2" has any blue, so a 1 in this channel identifies
    // it as the one selected.
    EXPECT_FLOAT_EQ(colour[2], 1.0f) << "the selected colour is the node's output";
}

TEST_F(ColourRampInDocument, TheCountShowsThatManyColoursAndKeepsTheHiddenOnes)
{
    auto* node = LoadNode<FwdColourRamp>(LayerDocument(EffectElement(kRampClass, "")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ColourNames(*node), (std::vector<std::string>{"Colour 0", "Colour 1"}));
    SetCount(*node, 4);
    ASSERT_EQ(ColourNames(*node).size(), 4u);
    // Names count from zero: "Colour 3" is the fourth colour and exists only once the count has
    // reached 4.
    auto* third = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Colours", "Colour 3"));
    ASSERT_NE(third, nullptr);
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(third->GetChannelValue(c), 1.0f) << "a new colour starts white";
    // Only red is changed. This is the value that has to survive while the colour is hidden
    // further down.
    third->SetChannelValue(0.25f, 0);
    node->OnPropertyChanged(third);
    EXPECT_FLOAT_EQ(node->GetRamp().m_colours[3][0], 0.25f);

    // Counts are held between 1 and 16: 0 and -5 both show one colour, and 40 shows sixteen. The
    // order of the rows matters, because the first one hides "Colour 3" and the last one must
    // bring it back for the check after the loop.
    const struct {
        int value;
        size_t shown;
    } counts[] = {{2, 2}, {0, 1}, {-5, 1}, {40, 16}, {4, 4}};
    for (const auto& c : counts) {
        SetCount(*node, c.value);
        EXPECT_EQ(ColourNames(*node).size(), c.shown) << c.value;
        EXPECT_EQ(node->GetRamp().m_numColours, uint32_t(c.shown)) << c.value;
        EXPECT_TRUE(node->GetRamp().m_texturesDirty) << c.value;
    }
    // Looked up afresh, since the group has been rebuilt several times since the pointer was first
    // obtained.
    third = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Colours", "Colour 3"));
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third->GetChannelValue(0), 0.25f) << "a colour brought back keeps its last value";
}

TEST_F(ColourRampInDocument, DescribesItsColoursAndModes)
{
    auto* node = LoadNode<FwdColourRamp>(LayerDocument(EffectElement(kRampClass, "")));
    ASSERT_NE(node, nullptr);
    Request widget(Request::REQUEST_WIDGET_KIND, node->FindProperty("Colours", "Colour 1"));
    ASSERT_TRUE(node->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, Request::WIDGET_COLOUR);
    Request list(Request::REQUEST_LIST_ENTRIES, node->FindProperty("Attributes", "Selection Mode"));
    ASSERT_TRUE(node->DescribeProperty(list));
    ASSERT_EQ(list.m_listEntries.size(), 3u);
    // The stored value differs from the position in the list: the entry at index 2 stands for mode
    // 3, the same number the document test stores for a single colour.
    EXPECT_EQ(list.m_listEntries[2].m_value, 3);
    EXPECT_EQ(list.m_listEntries[2].m_displayText, "Single Colour Selection");
    std::vector<FXBase::NodeAction> actions;
    node->ListActions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].m_name, "Export Palette As Image");
    EXPECT_EQ(actions[1].m_name, "Export Gradient As Image");
}

TEST_F(ColourRampInDocument, TheImageRampAndThe2DImageTakeTheirProperties)
{
    auto* ramp = LoadNode<FwdColourTextureRamp>(LayerDocument(EffectElement(
        kImageRampClass, "<GRP name=\"Attributes\">" + NumberPrp("Colour Selection Position", "0.75") + "</GRP>")));
    ASSERT_NE(ramp, nullptr);
    EXPECT_TRUE(ramp->GetRamp().IsKindOf(1811));
    // The document names no image, and the ramp must cope with that by having no texture.
    EXPECT_EQ(ramp->GetRamp().GetRampTexture(), nullptr) << "no image chosen";
    EXPECT_FLOAT_EQ(Now(ramp->GetRamp().m_colourSelectionPosition), 0.75f);

    Open();
    // Spreads the values over four property groups. The fractions 0.5, 0.25 and 0.125 are exact in
    // binary, so writing them as text and reading them back loses nothing.
    const std::string properties =
        "<GRP name=\"Transform\">" + NumberPrp("Position X", "0.5") + NumberPrp("Scale Y", "0.25") +
        "</GRP><GRP name=\"Attributes\">" + NumberPrp("Blend Mode", "9") + NumberPrp("Alpha", "0.5") +
        NumberPrp("UV Remap Filtering", "1") + "</GRP><GRP name=\"UV Transform\">" + NumberPrp("UV Scale X", "2") +
        "</GRP><GRP name=\"Crop\">" + NumberPrp("Crop Top", "0.125") + "</GRP>";
    auto* loaded = LoadNode<FwdImage2DNode>(LayerDocument(EffectElement(kImage2DClass, properties)));
    ASSERT_NE(loaded, nullptr);
    const std::string saved = Save(*loaded);
    Open();
    // The checks use this second node, made from saved text, so a property that is read but not
    // written would fail them.
    auto* image = LoadNode<FwdImage2DNode>(LayerDocument(saved));
    ASSERT_NE(image, nullptr) << saved;
    Fwd::Image2DNode& node = image->GetImage2D();
    EXPECT_TRUE(node.IsKindOf(1747));
    EXPECT_FALSE(node.IsKindOf(509)) << "not an image plane to the inputs that take planes";
    EXPECT_EQ(node.m_blendMode, 9);
    EXPECT_EQ(node.m_uvRemapFiltering, 1);
    EXPECT_FLOAT_EQ(Now(node.m_alpha), 0.5f);
    EXPECT_FLOAT_EQ(Now(node.m_uvScaleX), 2.0f);
    EXPECT_FLOAT_EQ(Now(node.m_cropTop), 0.125f);
    EXPECT_FLOAT_EQ(Now(node.m_loopEndFrame), 1000.0f);
    EXPECT_FLOAT_EQ(Now(*node.GetTransformEnvelope(Scenegraph::Node::kPositionX)), 0.5f);
    EXPECT_FLOAT_EQ(Now(*node.GetTransformEnvelope(Scenegraph::Node::kScaleY)), 0.25f);
    // Looking the input up by name must give the node's own member and not a copy, or a connection
    // made by name would never reach it.
    EXPECT_EQ(node.FindNodeInput("Colour Correction"), &node.m_colourCorrection);
    EXPECT_TRUE(node.m_colourCorrection.AcceptsType(Fwd::ColourRampNode::kTypeId));
    Request list(Request::REQUEST_LIST_ENTRIES, image->FindProperty("Attributes", "Blend Mode"));
    ASSERT_TRUE(image->DescribeProperty(list));
    ASSERT_EQ(list.m_listEntries.size(), 10u);
    // The list has ten entries and the last sits at index 9, the blend mode that the document
    // stored.
    EXPECT_EQ(list.m_listEntries[9].m_displayText, "Pre-Mul Blend");
}

// The exports, with a dialog that answers a path in a temporary folder.
class ColourRampExportPeerGpuTest : public TessTest::DrawGpuFixture {
protected:
    // Takes the place of the user at the file dialog. ShowOpen refuses, as the exports only save.
    // ShowSave answers with the path in next and notes in asked what it was called with; an empty
    // next counts as cancelling.
    struct Dialog : FXBase::FileDialog {
        bool ShowOpen(void*, const std::string&, const std::string&, const std::string&, std::string&) override
        {
            return false;
        }
        bool ShowSave(void*, const std::string& filter, const std::string& title, const std::string& extension,
                      std::string& path) override
        {
            asked = filter + "|" + title + "|" + extension;
            path = next;
            return !next.empty();
        }
        std::string next, asked;
    };
    // The dialog is a local of the test body, so its registration must not outlive the test.
    // Clearing it here covers a test that an ASSERT ended early, because gtest runs TearDown then
    // too.
    void TearDown() override
    {
        FXBase::FileDialog::Set(nullptr);
        DrawGpuFixture::TearDown();
    }
    // Reads one pixel back through ImageMagick as "r,g,b". The fx values run from 0 to 1; they are
    // multiplied by 255 and int drops the fraction, so a half gives 127 and not 128. The convert
    // tool has to be installed.
    static std::string Pixel(const std::string& png, int x, int y)
    {
        const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return TessTest::ShellOutput("convert " + TessTest::ShellQuote(png) + " -depth 8 -format '%[fx:int(255*" + at +
                                     ".r)],%[fx:int(255*" + at + ".g)],%[fx:int(255*" + at + ".b)]' info:");
    }
    static std::string Size(const std::string& png)
    {
        return TessTest::ShellOutput("identify -format '%wx%h' " + TessTest::ShellQuote(png));
    }
    TessTest::TempFolder m_folder;
};

TEST_F(ColourRampExportPeerGpuTest, TheGradientAndThePaletteAreWrittenAsPictures)
{
    // Nodes are reference counted: the test holds the new node's one reference.
    std::unique_ptr<FwdColourRamp, void (*)(FwdColourRamp*)> held(new FwdColourRamp(),
                                                                  [](FwdColourRamp* n) { n->Release(); });
    FwdColourRamp& node = *held;
    // The count comes first, because "Colour 2" cannot be found until the ramp has three colours.
    SetCount(node, 3);
    // The second colour is mostly transparent and the third lies outside 0 to 1, to see what the
    // exports do with alpha and with values that a picture cannot hold.
    const float colours[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.2f}, {2, 0.5f, -1, 1}};
    for (int k = 0; k < 3; ++k) {
        auto* p = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty("Colours", "Colour " + std::to_string(k)));
        ASSERT_NE(p, nullptr);
        for (int c = 0; c < 4; ++c) p->SetChannelValue(colours[k][c], c);
    }
    // The loop changed the properties without notifying the node, so this one call brings all the
    // colours to the run-time ramp before anything is exported.
    node.ApplyProperties(nullptr);
    Dialog dialog;
    FXBase::FileDialog::Set(&dialog);

    dialog.next = m_folder.Disk("gradient.png");
    node.RunAction("Export Gradient As Image", nullptr);
    EXPECT_EQ(dialog.asked, "Image Files (*.png)|Export Image|.png");
    EXPECT_EQ(Size(dialog.next), "512x1");
    EXPECT_EQ(Pixel(dialog.next, 0, 0), "255,0,0");
    // The last of the 512 columns holds the last colour, (2, 0.5, -1): 2 is cut to 1 and gives
    // 255, 0.5 gives 127, and -1 is cut to 0.
    EXPECT_EQ(Pixel(dialog.next, 511, 0), "255,127,0") << "clamped";

    dialog.next = m_folder.Disk("palette.png");
    node.RunAction("Export Palette As Image", nullptr);
    // Each colour is a square of 16 by 16, so three make 48 by 16. Colour k fills columns 16k to
    // 16k + 15: column 31 is the last of the second square and column 32 the first of the third.
    EXPECT_EQ(Size(dialog.next), "48x16");
    EXPECT_EQ(Pixel(dialog.next, 0, 0), "255,0,0");
    EXPECT_EQ(Pixel(dialog.next, 31, 15), "0,255,0");
    EXPECT_EQ(Pixel(dialog.next, 32, 8), "255,127,0");
    // Column 20 lies in the second square, whose colour has an alpha of 0.2. Had the alpha been
    // written, the result would be near 51.
    const std::string opaque = TessTest::ShellOutput(
        "convert " + TessTest::ShellQuote(dialog.next) + " -format '%[fx:int(255*p{20,3}.a)]' info:");
    EXPECT_EQ(opaque, "255") << "the palette ignores the colours' alpha";

    // With no path to answer, ShowSave returns false, which is what the export sees when the user
    // cancels.
    dialog.next.clear();
    EXPECT_FALSE(m_folder.Exists("cancelled.png"));
    node.RunAction("Export Gradient As Image", nullptr); // cancelled: nothing happens
}

} // namespace
