// The video filter node types (the iterated filters, the pyramid levels,
// "Frequency Filter" and "DXT Compress") created by class GUID from a
// document: names, colour, properties with their defaults and the values
// that reach the run-time node; the "Mode" list and the "Shader" resource
// type; the envelopes a document drives, by whatever name the property
// has, take its value when their run-time node evaluates its envelopes;
// the names of the types the family template names by their catalogue row
// where the row's words are not the type's own.
#include "NodeTypeDocumentTest.h"

#include "fwd/video/VideoDXTCompressNode.h"
#include "fwd/video/VideoDownsampleNode.h"
#include "fwd/video/VideoErodeNode.h"
#include "fwd/video/VideoFrequencyFilterNode.h"
#include "fwd/video/VideoIteratedFilterNode.h"
#include "fwd/video/VideoMedianFilterNode.h"
#include "fwd/video/VideoUpsampleNode.h"
#include "fwd/familybase/VideoProcessingBaseNode.h"
#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/video/FwdBaseVideoProcessingNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/RuntimeNodeBinding.h"
#include "fxbase/effect/SceneNodeOf.h"
#include "fxbase/property/Property.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/RenderContext.h"

#include <gtest/gtest.h>

#include <string>

using namespace TessTest;
using namespace Tessarine;

namespace {

// Loads video filter types from one-effect documents, pushes their properties and inspects the
// run-time node behind them, reached through SceneNodeOf and a dynamic_cast to the class expected.
// Load covers properties of the "Attributes" group and has already evaluated and applied them when
// it returns, so most tests can read the run-time node at once. The test for driven envelopes
// writes other groups as well, so it builds its document itself and adds a further step, the
// evaluation of the envelopes. Where values are applied to null, they are expected in the type's
// own embedded node.
class VideoFilterNodeTypesTest : public NodeTypeDocumentTest {
protected:
    // The properties text is pasted into the group element as it is, so it must consist of whole
    // property elements. An empty string gives an empty group, and the node then shows its
    // defaults. A failed load comes back as null for the caller to assert on.
    FwdFX::FwdBaseVideoProcessingNode* Load(const std::string& guid, const std::string& properties)
    {
        Open();
        auto* node = LoadNode<FwdFX::FwdBaseVideoProcessingNode>(
                LayerDocument(EffectElement(guid, "<GRP name=\"Attributes\">" + properties + "</GRP>")));
        // A fatal assertion cannot be used in a function that returns a value, so null is passed
        // on and the caller's ASSERT_NE reports it.
        if (node) {
            node->EvaluateProperties(0.0f, 0.0f);
            node->ApplyProperties(nullptr);
        }
        return node;
    }
};

TEST_F(VideoFilterNodeTypesTest, EachTypeLoadsByItsGuidAndHandsItsCountToTheRunTimeNode)
{
    // An empty value means that the document does not save the count at all, which the blur case
    // uses to expect the default of 1. The counts 20000 and -1 must arrive unchanged, as no limit
    // is applied between the property and the run-time node. The pyramid levels call their
    // property "Iterations", without the suffix the other filters have.
    struct Case {
        const char* guid;
        const char* typeName;
        const char* countName;
        std::string value;
        int32_t expected;
    } cases[] = {
            {"12A99DAE-E5DD-4d8d-B9FD-F577CA20C99D", "Video Erode", "Iterations (Effect Size)", "3", 3},
            {"9E3E52F6-8315-4ef0-B10C-4B5023D64813", "Video Dilate", "Iterations (Effect Size)", "20000", 20000},
            {"6E8D83B7-960D-4793-BD65-E59E02F1EFA9", "Video Blur", "Iterations (Effect Size)", "", 1},
            {"7E48B915-6947-4E59-8E3C-83BC2905A762", "Video Median Filter", "Iterations (Effect Size)", "-1", -1},
            {"48C56CF0-E43B-4d62-8529-ED4066823C33", "Video Downsample", "Iterations", "3", 3},
            {"95B5F4A2-B1DF-48d1-BB34-091599DF3F29", "Video Upsample", "Iterations", "40", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        // For an empty value no property element is written. Passing the empty text to NumberPrp
        // would save a property without a value, which is a different case from a missing one.
        FwdFX::FwdBaseVideoProcessingNode* node = Load(c.guid, c.value.empty() ? "" : NumberPrp(c.countName, c.value));
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), c.typeName);
        EXPECT_EQ(node->GetColour(), 0xD5CA97);
        ASSERT_NE(node->FindProperty("Attributes", c.countName), nullptr);
        EXPECT_NE(node->FindProperty("Attributes", "Preview In Viewport"), nullptr);
        // These types share the iterated filter base, which holds the count, so one cast serves
        // all six. It gives null for a run-time node of another kind, and the next line then ends
        // the test.
        auto* runtime = dynamic_cast<Fwd::VideoIteratedFilterNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        EXPECT_EQ(runtime->m_iterations, c.expected);
        EXPECT_EQ(runtime->m_needsProcessing, 1);
    }
}

// Values applied into a given node of the type's class: the smoothing and
// morphology filters hand their count to it; the pyramid levels keep
// theirs in the embedded node and leave the given one as it was.
TEST_F(VideoFilterNodeTypesTest, TheCountGoesToAGivenNodeOfTheClassExceptForThePyramidLevels)
{
    // The last field tells which of two nodes should receive the count: the given one if true, the
    // type's embedded one if false.
    struct Case {
        const char* guid;
        const char* countName;
        Fwd::VideoIteratedFilterNode* given;
        bool intoGiven;
    };
    // The given nodes live for the whole test, longer than the bindings made inside the loop that
    // point to them.
    Fwd::VideoErodeNode erode;
    Fwd::VideoMedianFilterNode median;
    Fwd::VideoUpsampleNode upsample;
    Fwd::VideoDownsampleNode downsample;
    const Case cases[] = {
            {"12A99DAE-E5DD-4d8d-B9FD-F577CA20C99D", "Iterations (Effect Size)", &erode, true},
            {"7E48B915-6947-4E59-8E3C-83BC2905A762", "Iterations (Effect Size)", &median, true},
            {"95B5F4A2-B1DF-48d1-BB34-091599DF3F29", "Iterations", &upsample, false},
            {"48C56CF0-E43B-4d62-8529-ED4066823C33", "Iterations", &downsample, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid);
        FwdFX::FwdBaseVideoProcessingNode* node = Load(c.guid, NumberPrp(c.countName, "5"));
        ASSERT_NE(node, nullptr);
        auto* own = dynamic_cast<Fwd::VideoIteratedFilterNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(own, nullptr);
        // Load has already applied the 5 to the embedded node, so the count is set to 2 here to
        // make the second apply visible. For erode the given node becomes 5 and this one stays at
        // 2. For upsample the given node keeps its initial 1 and this one goes back to 5. Without
        // this line the embedded count would be 5 in both outcomes.
        own->m_iterations = 2;
        FXBase::RuntimeNodeBinding binding;
        binding.SetNode(c.given);
        node->ApplyProperties(&binding);
        EXPECT_EQ(c.given->m_iterations, c.intoGiven ? 5 : 1);
        EXPECT_EQ(own->m_iterations, c.intoGiven ? 2 : 5);
    }
}

TEST_F(VideoFilterNodeTypesTest, DownsampleListsItsModesAndCopiesTheModeAsWritten)
{
    // The list has five entries, so 9 lies beyond any of them and would not survive a clamp at
    // this stage.
    FwdFX::FwdBaseVideoProcessingNode* node = Load("48C56CF0-E43B-4d62-8529-ED4066823C33", NumberPrp("Mode", "9"));
    ASSERT_NE(node, nullptr);
    auto* runtime = dynamic_cast<Fwd::VideoDownsampleNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
    ASSERT_NE(runtime, nullptr);
    // The run-time node clamps it when it runs, with a record.
    EXPECT_EQ(runtime->m_mode, 9);
    FXBase::Property* mode = node->FindProperty("Attributes", "Mode");
    ASSERT_NE(mode, nullptr);
    FXBase::PropertyRequest widget(FXBase::PropertyRequest::REQUEST_WIDGET_KIND, mode);
    ASSERT_TRUE(node->DescribeProperty(widget));
    EXPECT_EQ(widget.m_widgetKind, FXBase::PropertyRequest::WIDGET_DROPDOWN);
    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES, mode);
    ASSERT_TRUE(node->DescribeProperty(list));
    // Fatal, because front and back are undefined on an empty vector.
    ASSERT_EQ(list.m_listEntries.size(), 5u);
    EXPECT_EQ(list.m_listEntries.front().m_displayText, "Filtered");
    EXPECT_EQ(list.m_listEntries.back().m_displayText, "Bilinear Filtered");
}

TEST_F(VideoFilterNodeTypesTest, ShaderFiltersAcceptShaderResourcesAndStartWithTheirOwnEffect)
{
    // The two run-time classes are told apart by casts further down, so a case needs no more than
    // the GUID and the type name.
    struct Case {
        const char* guid;
        const char* typeName;
    } cases[] = {
            {"7D5E31D7-9C08-4A2C-8DBF-005C3FF1B33D", "Video Frequency Filter"},
            {"1E589C48-9ECA-4937-B492-47985295E46F", "Video DXT Compress"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        FwdFX::FwdBaseVideoProcessingNode* node = Load(c.guid, "");
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), c.typeName);
        FXBase::Property* shader = node->FindProperty("Attributes", "Shader");
        ASSERT_NE(shader, nullptr);
        FXBase::PropertyRequest types(FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES, shader);
        ASSERT_TRUE(node->DescribeProperty(types));
        ASSERT_EQ(types.m_allowedResourceTypes.size(), 1u);
        EXPECT_EQ(types.m_allowedResourceTypes[0], FwdFX::kShaderResourceType);
        Scenegraph::BaseNode* runtime = FXBase::SceneNodeOf(node->GetSceneNode());
        // A run-time node that is neither class, or is null, falls into the else branch, where the
        // second cast gives null and the assertion stops the test. The custom effect must be null
        // since the document names no "Shader" resource.
        if (auto* frequency = dynamic_cast<Fwd::VideoFrequencyFilterNode*>(runtime)) {
            EXPECT_EQ(frequency->m_customEffect, nullptr);
            EXPECT_EQ(frequency->m_needsProcessing, 1);
        } else {
            auto* dxt = dynamic_cast<Fwd::VideoDXTCompressNode*>(runtime);
            ASSERT_NE(dxt, nullptr);
            EXPECT_EQ(dxt->m_customEffect, nullptr);
            EXPECT_EQ(dxt->m_needsProcessing, 1);
        }
    }
}

} // namespace

// The fixture class is in the unnamed namespace closed above, but it stays visible to the rest of
// this source file, so the tests after it can still use it.
TEST_F(VideoFilterNodeTypesTest, ADocumentsValueReachesTheDrivenEnvelopeWhenTheNodeEvaluatesItsEnvelopes)
{
    // A property and the envelope it drives may have different names, so both are listed:
    // "Position X" drives "Translate X", and "Clip Position Max" drives "Clip Max". The group is
    // part of the case because the transform properties are not in "Attributes".
    struct Case {
        const char* guid;
        const char* group;
        const char* property;
        const char* envelope; // the run-time node's name for it
        float value;
    } cases[] = {
            // Was not among the envelopes the node evaluates: it kept 0.05.
            {"260215BE-32EA-4212-BE51-605E242F9058", "Attributes", "Edge Threshold", "Edge Threshold", 0.3f},
            {"8FB1F4CE-AB1D-4ab8-9F0D-9AE7D54C742A", "Attributes", "Level Count", "Crush Level Count", 3.0f},
            {"392D7CC8-13C2-434A-AC75-CB0E5F615964", "Transform", "Position X", "Translate X", 0.25f},
            {"392D7CC8-13C2-434A-AC75-CB0E5F615964", "Transform", "Scale Y", "Scale Y", 2.0f},
            {"BD1B6E28-7085-4E76-A9CE-33104B66FCB4", "Attributes", "Far Plane", "Far Plane", 0.75f},
            {"FEB2C1CC-B6B1-4873-AEA9-EF9A06E17C87", "Attributes", "Near Clip Plane", "Near Plane", 0.125f},
            {"B91F6CAD-828F-4FA6-B87B-C85E2768C5BF", "Attributes", "Clip Position Max", "Clip Max", 700.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.guid) + " " + c.property);
        Open();
        // std::to_string writes six decimals, so 0.3f is saved as "0.300000" and 700 as
        // "700.000000". The values in the table fit that form, while a new one with more decimals
        // would be rounded before it is loaded.
        auto* node = LoadNode<FwdFX::FwdBaseVideoProcessingNode>(LayerDocument(EffectElement(
                c.guid, std::string("<GRP name=\"") + c.group + "\">" +
                                NumberPrp(c.property, std::to_string(c.value)) + "</GRP>")));
        ASSERT_NE(node, nullptr);
        node->EvaluateProperties(0.0f, 0.0f);
        // The values have to be applied before the envelopes are evaluated below, or the envelopes
        // would have nothing from the document to take.
        node->ApplyProperties(nullptr);
        auto* runtime = dynamic_cast<Scenegraph::BaseNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        Scenegraph::RenderContext frame;
        // This is the step under test. An envelope that the node leaves out of its own evaluation
        // would keep its earlier value, however well the property is bound. Evaluating the
        // envelope directly would hide that, so the call goes through the node.
        runtime->EvaluateEnvelopes(&frame, 0.0f, false);
        Scenegraph::Envelope* envelope = runtime->FindEnvelope(c.envelope);
        ASSERT_NE(envelope, nullptr);
        // Compares with a tolerance of a few float steps, which allows for the trip through
        // decimal text.
        EXPECT_FLOAT_EQ(envelope->GetValue(), c.value);
    }
}

TEST_F(VideoFilterNodeTypesTest, TypesNamedOtherwiseThanTheirRowsDescriptionKeepTheirNamesAndMarkTheirNodeForProcessing)
{
    struct Case {
        const char* guid;
        const char* typeName;
    } cases[] = {
            // Named by the row's description.
            {"260215BE-32EA-4212-BE51-605E242F9058", "Video Segmentation"},
            {"17FD5346-E234-461A-89EA-ED5488361DED", "Video Fit To Colour Bounds"},
            {"4251639E-695F-4821-AFFD-0A2AABA9E4D4", "Video Aggregate By Segment"},
            // Named neither by the row's name nor by its description.
            {"F9A15F98-9191-4118-909C-AE8E834838AD", "Video Refine Mask By Segmentation"},
            {"18B5CB3A-315F-4EB0-BD85-3594EDF7AD07", "Video Resize"},
            {"7C01B52C-BD0B-4945-932F-1F5D6C1ED552", "Video Region Mask"},
            {"61CD6FDF-6FD3-48C4-B962-584BC5E6CFEF", "Kinect Stream Exporter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        FwdFX::FwdBaseVideoProcessingNode* node = Load(c.guid, "");
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->GetTypeName(), c.typeName);
        // The seven types have different run-time classes, so the cast goes to the processing
        // base, which is where the flag is read.
        auto* runtime = dynamic_cast<Fwd::VideoProcessingBaseNode*>(FXBase::SceneNodeOf(node->GetSceneNode()));
        ASSERT_NE(runtime, nullptr);
        // The document saves no properties here, so applying the defaults alone is enough to mark
        // the node.
        EXPECT_EQ(runtime->m_needsProcessing, 1);
    }
}
