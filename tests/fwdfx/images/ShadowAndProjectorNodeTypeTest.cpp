// "Drop Shadow Image" and "Project Image" in a document: the document's
// values (defaults and given ones, out-of-range ones included) reaching the
// run-time node, and their answers about their properties.
#include "NodeTypeDocumentTest.h"

#include "fwdfx/images/FwdDropShadowImageNode.h"
#include "fwdfx/images/FwdProjectImageNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;

namespace {

// Loads the two image effects from one-effect documents and checks which values their run-time
// nodes hold and how they answer property requests. SpDocument builds the text from a class id and
// optional property groups; without groups the node shows its document defaults. The value tests
// first load such a plain node, then call Open and load one with given values. Numbers outside the
// expected range are included to show that they are passed on as they are. The final test drives
// both node types through one table.
constexpr const char* kSpDropShadow = "25BA9696-C756-4c04-B879-5BE00B6A7980";
constexpr const char* kSpProjectImage = "A2CBAD08-A0C6-4693-84C4-0F9FC15815F3";

std::string SpDocument(const char* classId, const std::string& groups = "")
{
    return TessTest::LayerDocument(TessTest::EffectElement(classId, groups));
}

// Evaluates at time 0 and then reads, so it needs a non-const node; plain members are compared
// without it.
float SpNow(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

class ShadowAndProjectorInDocument : public TessTest::NodeTypeDocumentTest {};

TEST_F(ShadowAndProjectorInDocument, TheDropShadowsValuesReachItsRuntimeNode)
{
    auto* plain = LoadNode<FwdDropShadowImageNode>(SpDocument(kSpDropShadow));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetTypeName(), "Drop Shadow Image");
    const Fwd::DropShadowImageNode& node = plain->GetDropShadow();
    // The document's black shadow replaces the run-time node's white.
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(node.m_colour[c], c == 3 ? 1.0f : 0.0f);
    // No image and no shader are named in the document, so both must stay null.
    EXPECT_EQ(node.GetOwnTexture(), nullptr);
    EXPECT_EQ(node.GetShader(), nullptr);

    Open();
    // Mixes three groups and leaves most properties out, so given values and defaults are checked
    // on the same node.
    auto* given = LoadNode<FwdDropShadowImageNode>(SpDocument(
        kSpDropShadow,
        "<GRP name=\"Attributes\">" + TessTest::NumberPrp("Colour", "0.5,0.25,1,0.75", 4) +
            TessTest::NumberPrp("Alpha", "0.5") + "</GRP><GRP name=\"UV Transform\">" +
            TessTest::NumberPrp("UV Scale X", "2") + "</GRP><GRP name=\"Texture Animation\">" +
            TessTest::NumberPrp("Is Texture Animation Page", "1") + TessTest::NumberPrp("Num Frames X", "-3") +
            "</GRP>"));
    ASSERT_NE(given, nullptr);
    Fwd::DropShadowImageNode& shadow = given->GetDropShadow();
    const float colour[4] = {0.5f, 0.25f, 1.0f, 0.75f};
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(shadow.m_colour[c], colour[c]);
    EXPECT_FLOAT_EQ(SpNow(shadow.m_alpha), 0.5f);
    EXPECT_FLOAT_EQ(SpNow(shadow.m_uvScaleX), 2.0f);
    // Only the X scale was given; Y must keep its default of 1 and not follow X.
    EXPECT_FLOAT_EQ(SpNow(shadow.m_uvScaleY), 1.0f);
    EXPECT_FLOAT_EQ(SpNow(shadow.m_loopEndFrame), 1000.0f);
    EXPECT_EQ(shadow.m_textureAnimationPage, 1);
    // The negative frame count arrives unclamped. Code that divides by m_framesX or loops up to it
    // cannot rely on a positive number.
    EXPECT_EQ(shadow.m_framesX, -3);
}

TEST_F(ShadowAndProjectorInDocument, TheProjectorsValuesReachItsRuntimeNodeAndItsTintEveryFrame)
{
    auto* plain = LoadNode<FwdProjectImageNode>(SpDocument(kSpProjectImage));
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->GetTypeName(), "Project Image");
    const Fwd::ProjectImageNode& defaults = plain->GetProjector();
    // A const reference will do for this node, as only plain integer members are read.
    EXPECT_EQ(defaults.m_blendFunction, 1);
    EXPECT_EQ(defaults.m_flipImage, 1);
    EXPECT_EQ(defaults.m_wrapModeU, 0);
    EXPECT_EQ(defaults.m_uvCropEnabled, 0);

    Open();
    // Blend Function 12 lies outside the five entries that the page offers, listed in the last
    // test. Flip Image is turned off and cropping on, the opposite of the defaults checked above.
    auto* given = LoadNode<FwdProjectImageNode>(SpDocument(
        kSpProjectImage, "<GRP name=\"Attributes\">" + TessTest::NumberPrp("Colour", "1,0,0,0.5", 4) +
                             TessTest::NumberPrp("Blend Function", "12") + TessTest::NumberPrp("Flip Image", "0") +
                             TessTest::NumberPrp("Wrap Mode V", "1") + TessTest::NumberPrp("UV Crop Enabled", "1") +
                             TessTest::NumberPrp("UV Offset X", "0.25") + "</GRP>"));
    ASSERT_NE(given, nullptr);
    Fwd::ProjectImageNode& node = given->GetProjector();
    EXPECT_EQ(node.m_blendFunction, 12);
    // The member keeps the document's 12, and the translation happens only when the blend state is
    // looked up: 12 becomes index 10. Code that used m_blendFunction directly as an index would
    // reach a different state.
    EXPECT_EQ(Fwd::ProjectImageNode::BlendStateIndex(node.m_blendFunction), 10);
    EXPECT_EQ(node.m_flipImage, 0);
    EXPECT_EQ(node.m_wrapModeV, 1);
    EXPECT_EQ(node.m_uvCropEnabled, 1);
    EXPECT_FLOAT_EQ(SpNow(node.m_uvOffsetX), 0.25f);
    // The tint is copied by the frame's update, not only by the push.
    node.m_colour[0] = 0.0f;
    FXBase::UpdateContext context;
    given->Update(context);
    // The red value was overwritten with 0 just before the update, so the 1 can only come from
    // copying the document's tint again. Anything written to m_colour by hand therefore lasts no
    // longer than the next update.
    EXPECT_FLOAT_EQ(node.m_colour[0], 1.0f);
    EXPECT_FLOAT_EQ(node.m_colour[3], 0.5f);
}

TEST_F(ShadowAndProjectorInDocument, AnswersAboutTheirProperties)
{
    using Request = FXBase::PropertyRequest;
    // One question to one property. The code decides which expectation counts: widget for the
    // widget kind, entries for the other two. The 0 in the widget column of list and resource rows
    // is a filler that is not compared.
    struct Row {
        const char* classId;
        int32_t code;
        const char* name;
        int32_t widget;
        std::vector<std::string> entries; // list texts, or resource classes
    };
    const std::vector<std::string> blends = {"Solid", "Blend", "Add", "Subtract", "Multiply"};
    const Row rows[] = {
        {kSpDropShadow, Request::REQUEST_WIDGET_KIND, "Colour", 1, {}},
        {kSpDropShadow, Request::REQUEST_RESOURCE_TYPES, "Shader", 0, {"758CADC4-212C-43dc-BC58-25A46F00C252"}},
        {kSpDropShadow, Request::REQUEST_RESOURCE_TYPES, "Image", 0,
         {"D0A4CD06-9DB6-4a28-BF94-810233742698", "0C886B51-8FAF-4820-B536-A50F6966CD31",
          "99F00297-D12B-4231-B2FA-D7E088A2C8BF"}},
        {kSpProjectImage, Request::REQUEST_WIDGET_KIND, "Blend Function", 3, {}},
        {kSpProjectImage, Request::REQUEST_LIST_ENTRIES, "Blend Function", 0, blends},
        {kSpProjectImage, Request::REQUEST_LIST_ENTRIES, "Wrap Mode U", 0, {"Clamp", "Wrap"}},
        {kSpProjectImage, Request::REQUEST_RESOURCE_TYPES, "Image", 0,
         {"D0A4CD06-9DB6-4a28-BF94-810233742698", "E83908A9-ADF4-4A13-A479-927113109A26"}},
    };
    for (const Row& row : rows) {
        // Adds the property and request code to any failure message in the row, since the checks
        // below are shared by all rows.
        SCOPED_TRACE(std::string(row.name) + " request " + std::to_string(row.code));
        Open();
        // Loading as the common base type lets one loop handle both effects; the class id in the
        // row decides which node is created.
        auto* node = LoadNode<FwdBaseNode>(SpDocument(row.classId));
        ASSERT_NE(node, nullptr);
        FXBase::Property* property = node->FindProperty("Attributes", row.name);
        ASSERT_NE(property, nullptr);
        Request request(row.code, property);
        // Stops before the comparisons if the node does not answer, as the request's fields would
        // then hold nothing to compare.
        ASSERT_TRUE(node->DescribeProperty(request));
        if (row.code == Request::REQUEST_WIDGET_KIND) {
            EXPECT_EQ(request.m_widgetKind, row.widget);
        }
        if (row.code == Request::REQUEST_RESOURCE_TYPES) {
            // Compares the vectors as a whole, so the order of the resource classes matters as
            // well as their number.
            EXPECT_EQ(request.m_allowedResourceTypes, row.entries);
        }
        if (row.code == Request::REQUEST_LIST_ENTRIES) {
            // The sizes have to match before the loop, which runs over the expected entries and
            // indexes the answer with the same i.
            ASSERT_EQ(request.m_listEntries.size(), row.entries.size());
            for (size_t i = 0; i < row.entries.size(); ++i)
                EXPECT_EQ(request.m_listEntries[i].m_displayText, row.entries[i]);
        }
    }
}

} // namespace
