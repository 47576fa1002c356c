// The filter and morphology post-effect types in a document: each created
// by its class GUID with its catalogue row, names and base properties; the
// values that reach its run-time node (defaults and given ones, the
// Dilate/Erode pass rule, the normal map's flag word, Crop's groups); Edge
// Detect's own colour blend default, its lists and the enabled rules of
// "Width" and "Pixel Width".
#include "NodeTypeDocumentTest.h"

#include "fwdfx/NodeTypeTable.h"
#include "fwdfx/postfx/FwdEdgeDetectPostProcessNode.h"
#include "fwdfx/postfx/FwdVisionFilterPostProcessNodes.h"
#include "fxbase/application/PropertyRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using TessTest::NumberPrp;

namespace {

using FilterRequest = FXBase::PropertyRequest;

// Builds a layer document that holds one effect of the given class. With no groups the document
// states no value, so whatever the tests read afterwards is the type's own default.
std::string ImageFilterDocument(const char* classId, const std::string& groups = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

// Covers the "Attributes" group only. A test that needs another group as well appends a second
// group string to this one, as the Crop case does.
std::string ImageFilterAttributes(const std::string& properties)
{
    return TessTest::GroupElement("Attributes", properties);
}

// Each GUID serves as the key of the catalogue lookup and as the class id written into the
// document, so both must agree with the same registered type.
constexpr const char* kEdgeDetectGuid = "2E88866D-E4C4-4868-A5DA-CA34A8886D93";
constexpr const char* kBitCrushGuid = "D0ECD505-BD7C-42EC-B4E0-5B4D73E6B15A";
constexpr const char* kDilateGuid = "E69869DE-0E48-4647-A7B3-15F6E422BCD8";
constexpr const char* kErodeGuid = "ECD26E35-AD5B-4D56-BA87-1367BA930E3B";
constexpr const char* kMedianGuid = "573A461A-4053-4B11-8E36-E930660F302E";
constexpr const char* kCropGuid = "B9593827-CB45-4552-95B1-39E2CE12C863";
constexpr const char* kNormalMapGuid = "FFBF3599-A9D0-440C-9FB3-6891C8DD4D27";

class ImageFilterNodeTypes : public TessTest::NodeTypeDocumentTest {};

TEST_F(ImageFilterNodeTypes, EveryTypeIsCreatedByItsGuidWithItsNamesAndBaseProperties)
{
    // The flags say which optional base properties a type must have and, just as strictly, must
    // not have: each check compares presence with the flag, so a property that turns up uninvited
    // fails too.
    struct Row {
        const char* guid;
        const char* display;
        const char* name;
        // "blend" stands for "Blend Amount". "alphaAndChannels" stands for the "Affected Channels"
        // group and, together with blend, for "Blend Mode (Alpha)". Median Filter is the row that
        // tells them apart: it has a blend amount but neither an alpha mode nor channels.
        bool blend, alphaAndChannels, shader;
    } rows[] = {
            {kEdgeDetectGuid, "Edge Detect", "Edge Detect", true, true, true},
            {kBitCrushGuid, "Bit Crush", "Video Bit Crush", false, false, false},
            {kDilateGuid, "Dilate", "Dilate", false, false, false},
            {kErodeGuid, "Erode", "Erode", false, false, false},
            {kMedianGuid, "Median Filter", "Median Filter", true, false, false},
            {kCropGuid, "Crop", "Crop", false, false, false},
            {kNormalMapGuid, "Generate Normal Map", "Generate Normal Map", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        const NodeTypeRow* catalogue = TessTest::FindNodeTypeRow(row.guid);
        // Fatal, because the next line reads the row through this pointer.
        ASSERT_NE(catalogue, nullptr);
        EXPECT_STREQ(catalogue->m_group, "Post-FX::Image Processing");
        Open();
        auto* node = LoadNode<FwdBasePostProcessNode>(ImageFilterDocument(row.guid));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), row.display);
        EXPECT_EQ(node->GetNodeShape(), 7);
        EXPECT_EQ(node->FindProperty("Attributes", "Blend Amount") != nullptr, row.blend);
        EXPECT_EQ(node->FindProperty("Attributes", "Blend Mode (Alpha)") != nullptr, row.blend && row.alphaAndChannels);
        EXPECT_EQ(node->FindProperty("Affected Channels", "Red") != nullptr, row.alphaAndChannels);
        EXPECT_EQ(node->FindProperty("Attributes", "Shader") != nullptr, row.shader);
        // The run-time node is reached through the document node's scene node, and the cast proves
        // that it is an image post-process node, whatever the concrete type.
        auto* runtime = dynamic_cast<Fwd::BaseImagePostProcessNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        // Loading alone must leave the run-time node marked as changed; the test sets nothing
        // itself.
        EXPECT_TRUE(runtime->m_changed);
    }
    // Bit Crush is the row whose display name and node name differ, so the node name is checked on
    // a node built directly, without a document.
    FwdBitCrushPostProcessNode crush;
    EXPECT_EQ(crush.GetName(), "Video Bit Crush");
}

TEST_F(ImageFilterNodeTypes, EdgeDetectDefaultsToMultiplyAndPushesItsDetectorAndTint)
{
    // No groups are given, so the values down to the alpha check are defaults that travelled from
    // the properties to the run-time node.
    auto* node = LoadNode<FwdEdgeDetectPostProcessNode>(ImageFilterDocument(kEdgeDetectGuid));
    ASSERT_NE(node, nullptr);
    Fwd::EdgeDetectPostProcessingNode& runtime = node->GetPostProcess();
    EXPECT_EQ(runtime.m_blendModeColour, 4) << "\"Multiply\", not the base's \"Blend\"";
    EXPECT_EQ(runtime.m_mode, 0);
    EXPECT_EQ(runtime.m_kernelWidth, 1);
    EXPECT_EQ(runtime.m_sobelSize, 0);
    EXPECT_FLOAT_EQ(At(runtime.m_threshold, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(runtime.m_scale, 0), 10.0f);
    EXPECT_FLOAT_EQ(At(runtime.m_colourA, 0), 1.0f);

    // From here on the second document is used. The node pointer is loaded again and the run-time
    // node fetched under a new name, so the reference taken from the first load is not used again.
    Open();
    // The trailing 4 is the component count of the comma-separated colour. The other values are
    // single numbers.
    node = LoadNode<FwdEdgeDetectPostProcessNode>(ImageFilterDocument(
            kEdgeDetectGuid, ImageFilterAttributes(NumberPrp("Mode", "1") + NumberPrp("Pixel Width", "2") +
                                                   NumberPrp("Colour", "0.25,0.5,0.75,1", 4) +
                                                   NumberPrp("Blend Mode (RGB)", "1") + NumberPrp("Scale", "3"))));
    ASSERT_NE(node, nullptr);
    Fwd::EdgeDetectPostProcessingNode& sobel = node->GetPostProcess();
    EXPECT_EQ(sobel.m_mode, 1);
    EXPECT_EQ(sobel.m_sobelSize, 2) << "the 7 x 7 kernel";
    EXPECT_EQ(sobel.m_blendModeColour, 1) << "the saved mode overrides the type's default";
    EXPECT_FLOAT_EQ(At(sobel.m_scale, 0), 3.0f);
    const float tint[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The tint arrives as four separate envelopes, not as one vector, so each component is
    // compared with its own channel: 0.25 with red, 0.5 with green, 0.75 with blue, 1 with alpha.
    Scenegraph::Envelope* channels[4] = {&sobel.m_colourR, &sobel.m_colourG, &sobel.m_colourB, &sobel.m_colourA};
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(At(*channels[c], 0), tint[c]) << c;

    // "Width" is for the simple detector only, "Pixel Width" for Sobel.
    EXPECT_FALSE(Ask(*node, FilterRequest::REQUEST_ENABLED, "Attributes", "Width").m_enabled);
    EXPECT_TRUE(Ask(*node, FilterRequest::REQUEST_ENABLED, "Attributes", "Pixel Width").m_enabled);
    const FilterRequest modes = Ask(*node, FilterRequest::REQUEST_LIST_ENTRIES, "Attributes", "Mode");
    EXPECT_EQ(Ask(*node, FilterRequest::REQUEST_WIDGET_KIND, "Attributes", "Mode").m_widgetKind, FilterRequest::WIDGET_DROPDOWN);
    EXPECT_EQ(Ask(*node, FilterRequest::REQUEST_WIDGET_KIND, "Attributes", "Colour").m_widgetKind, FilterRequest::WIDGET_COLOUR);
    // Three detectors are offered, although the documents here use only modes 0 and 1.
    ASSERT_EQ(modes.m_listEntries.size(), 3u);
    const FilterRequest widths = Ask(*node, FilterRequest::REQUEST_LIST_ENTRIES, "Attributes", "Pixel Width");
    ASSERT_EQ(widths.m_listEntries.size(), 3u);
}

TEST_F(ImageFilterNodeTypes, FilterValuesReachTheirRuntimeNodes)
{
    auto* crush = LoadNode<FwdBitCrushPostProcessNode>(ImageFilterDocument(kBitCrushGuid));
    ASSERT_NE(crush, nullptr);
    EXPECT_FLOAT_EQ(At(crush->GetPostProcess().m_levelCount, 0), 8.0f);
    EXPECT_FLOAT_EQ(At(crush->GetPostProcess().m_blendAmount, 0), 1.0f) << "no blend property: the default stays";

    // Dilate and Erode: the envelope's integer part of passes, the mode copied.
    struct Morph {
        // The rows pin down the rounding: 2.9 gives 2 passes and 0.5 gives none, so the fraction
        // is cut off and not rounded, and -3 gives 0 instead of a negative count.
        const char* guid;
        const char* iterations;
        const char* mode;
        int32_t passes;
    } morphs[] = {{kDilateGuid, "2.9", "4", 2}, {kErodeGuid, "0.5", "1", 0}, {kErodeGuid, "-3", "2", 0}};
    for (const Morph& m : morphs) {
        Open();
        auto* node = LoadNode<FwdBasePostProcessNode>(ImageFilterDocument(
                m.guid, ImageFilterAttributes(NumberPrp("Iterations (Effect Size)", m.iterations) + NumberPrp("Mode", m.mode))));
        ASSERT_NE(node, nullptr) << m.guid;
        // Both types must end in the same run-time class, which is why one loop can check Dilate
        // and Erode alike.
        auto* runtime = dynamic_cast<Fwd::MorphologyPostProcessNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        EXPECT_EQ(runtime->m_mode, std::stoi(m.mode));
        // The envelope is read at time 0 and the static PassCount turns its value into the pass
        // count.
        EXPECT_EQ(Fwd::BaseImagePostProcessNode::PassCount(At(runtime->m_iterations, 0)), m.passes) << m.iterations;
        const FilterRequest list = Ask(*node, FilterRequest::REQUEST_LIST_ENTRIES, "Attributes", "Mode");
        ASSERT_EQ(list.m_listEntries.size(), 4u);
        // The saved number is the entry's value, not its position: the fourth entry, index 3,
        // stores 4. Code that used the list index as the mode would pick the wrong one.
        EXPECT_EQ(list.m_listEntries[3].m_value, 4) << "\"Cross\" is 4: the list has no 3";
    }

    Open();
    auto* median = LoadNode<FwdMedianFilterPostProcessNode>(
            ImageFilterDocument(kMedianGuid, ImageFilterAttributes(NumberPrp("Iterations (Effect Size)", "3"))));
    ASSERT_NE(median, nullptr);
    // Median's count is compared directly as a number, while the morphology nodes hold theirs in
    // an envelope that needs evaluating first.
    EXPECT_EQ(median->GetPostProcess().m_iterations, 3);

    Open();
    // "Active" lives in "Attributes" but the edges live in a "Crop" group of their own, so two
    // group strings are joined. Only the left and bottom edges are given.
    auto* crop = LoadNode<FwdCropPostProcessNode>(ImageFilterDocument(
            kCropGuid, ImageFilterAttributes(NumberPrp("Active", "0.05")) +
                               TessTest::GroupElement("Crop", NumberPrp("Crop Left", "0.25") + NumberPrp("Crop Bottom", "0.5"))));
    ASSERT_NE(crop, nullptr);
    Fwd::CropPostProcessNode& c = crop->GetPostProcess();
    EXPECT_FLOAT_EQ(At(c.m_active, 0), 0.05f);
    EXPECT_FLOAT_EQ(At(c.m_cropLeft, 0), 0.25f);
    // Right and top are absent from the document and keep their defaults, 1 and 0, so setting one
    // edge must not move the others.
    EXPECT_FLOAT_EQ(At(c.m_cropRight, 0), 1.0f);
    EXPECT_FLOAT_EQ(At(c.m_cropTop, 0), 0.0f);
    EXPECT_FLOAT_EQ(At(c.m_cropBottom, 0), 0.5f);

    // The three switches pack into one word: X and Y together make 3 and Z adds 4, so all three
    // give 3 + 4 = 7 and Z alone gives 4.
    struct Flags {
        const char *x, *y, *z;
        int32_t word;
    } flags[] = {{"0", "0", "0", 0}, {"1", "1", "0", 3}, {"1", "1", "1", 7}, {"0", "0", "1", 4}};
    for (const Flags& f : flags) {
        Open();
        auto* normal = LoadNode<FwdGenerateNormalMapPostProcessNode>(ImageFilterDocument(
                kNormalMapGuid, ImageFilterAttributes(NumberPrp("Invert Normal X", f.x) + NumberPrp("Invert Normal Y", f.y) +
                                                      NumberPrp("Invert Normal Z", f.z))));
        ASSERT_NE(normal, nullptr);
        // The packed word is carried in m_blendChannels; for this type that field holds the invert
        // switches.
        EXPECT_EQ(normal->GetPostProcess().m_blendChannels, f.word);
        // The document never mentions a depth scale, so 0.05 is the default and has to be the same
        // for each flag combination.
        EXPECT_FLOAT_EQ(At(normal->GetPostProcess().m_depthScale, 0), 0.05f);
        EXPECT_EQ(Ask(*normal, FilterRequest::REQUEST_WIDGET_KIND, "Attributes", "Invert Normal Y").m_widgetKind, FilterRequest::WIDGET_CHECKBOX);
    }
}

} // namespace
