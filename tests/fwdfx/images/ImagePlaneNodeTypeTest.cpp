// "Image Plane": its property set through a document, saved and read back,
// pushed into the run-time image plane, and its answers about its
// properties and connections.
#include "fwd/images/ImagePlaneNode.h"
#include "fwdfx/images/FwdImagePlaneNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using Request = FXBase::PropertyRequest;

namespace {

// Loads an image plane from document text and checks defaults, a save and reload, and the answers
// its page depends on, then tests connections and the run-time plane without a document. Document
// wraps PlaneEffect, which wraps groups of Prp elements. Now reads an envelope of the run-time
// plane, and Value reads a number property of the document node. The last two tests build run-time
// planes directly, to check linked planes and the order in which inputs and envelopes are listed.
std::string Document(const std::string& effects)
{
    return "<Tessarine version=\"1\"><Scene name=\"Main\"><Layer name=\"Stage\" guid=\"LAYER\">\n" + effects +
           "</Layer></Scene></Tessarine>\n";
}

// The class id is taken from the node type itself, so the document and the type asked for in Load
// cannot drift apart.
std::string PlaneEffect(const std::string& properties)
{
    return std::string("<Effect classId=\"") + FwdImagePlaneNode::kClassId +
           "\" name=\"Picture\" guid=\"PLANE\" rect=\"0 0 130 22\">\n<Time><Segment start=\"0\" end=\"1000\"/></Time>\n"
           "<PropertyManager>" + properties + "</PropertyManager>\n</Effect>\n";
}

// The channel count must agree with the number of comma-separated values: Colour passes four
// values and 4, the rest use the default of 1. Neither name nor value is escaped.
std::string Prp(const char* name, const char* value, int channels = 1)
{
    return std::string("<PRP name=\"") + name + "\" propertyType=\"1\" numChannels=\"" + std::to_string(channels) +
           "\" value=\"" + value + "\"/>";
}

// Changes the envelope by evaluating it at time 0, so a const plane cannot be read this way.
float Now(Scenegraph::Envelope& e)
{
    e.Evaluate(0.0f);
    return e.GetValue();
}

// Gives -12345 for a property that is missing or not a number. None of the tests expects that
// value, so a wrong name cannot pass as a real 0.
float Value(FXBase::Node& node, const char* group, const char* name)
{
    auto* number = dynamic_cast<FXBase::PropertyNumber*>(node.FindProperty(group, name));
    return number ? number->GetChannelValue(0) : -12345.0f;
}

class ImagePlaneInDocument : public TessTest::NodeTypeDocumentTest {
protected:
    FwdImagePlaneNode* Load(const std::string& text) { return LoadNode<FwdImagePlaneNode>(text); }
};

TEST_F(ImagePlaneInDocument, DefaultsOfTheDocumentReachTheRuntimeNode)
{
    FwdImagePlaneNode* node = Load(Document(PlaneEffect("")));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetDescriptor().m_name, "Image Plane");
    EXPECT_EQ(node->GetDescriptor().m_group, "Geometry");
    Fwd::ImagePlaneNode& plane = node->GetImagePlane();
    // Asks once with the constant and once with a literal, so the check does not merely follow
    // whatever value the constant has.
    EXPECT_TRUE(plane.IsKindOf(Fwd::ImagePlaneNode::kTypeId));
    EXPECT_TRUE(plane.IsKindOf(509));
    // The document's defaults replace the run-time node's own where they differ.
    EXPECT_EQ(plane.m_uvRemapFiltering, 0);
    // Envelopes go through Now, while modes and switches are plain integers and can be compared at
    // once.
    EXPECT_FLOAT_EQ(Now(plane.m_loopEndFrame), 1000.0f);
    EXPECT_EQ(plane.m_blendMode, 2);
    EXPECT_EQ(plane.m_cropEnabled, 1);
    EXPECT_FLOAT_EQ(Now(plane.m_cropRight), 1.0f);
    EXPECT_FLOAT_EQ(Now(plane.m_displacement), 0.5f);
    EXPECT_FLOAT_EQ(Now(plane.m_frameRate), 25.0f);
    // The document names no image, so the plane must have neither a texture of its own nor an
    // image source, rather than some placeholder.
    EXPECT_EQ(plane.GetOwnTexture(), nullptr);
    EXPECT_EQ(plane.GetImageSource(), nullptr);
}

TEST_F(ImagePlaneInDocument, SavedValuesReadBackAndReachTheRuntimeNode)
{
    // Properties whose defaults are checked in the previous test get other values here, for
    // example Crop Enabled 0 instead of 1 and Loop End Frame 12 instead of 1000. If saving dropped
    // one of them, the default would come back and the comparison would fail.
    const std::string properties =
        "<GRP name=\"Attributes\">" + Prp("Colour", "0.1,0.2,0.3,0.4", 4) + Prp("Aspect-Based Scaling Mode", "3") +
        Prp("Blend Mode", "1") + Prp("Blend Function", "7") + Prp("Normal Map Mode", "2") +
        Prp("Casts Shadows", "1") + Prp("Lit", "1") + Prp("Alpha", "0.5") + Prp("Metallicness", "0.6") +
        Prp("Luminosity", "0.7") + Prp("Specularity", "0.8") + Prp("Roughness", "0.9") + Prp("Displacement", "0.2") +
        Prp("UV Remap Filtering", "1") + Prp("UV Offset X", "0.25") + Prp("UV Offset Y", "0.5") +
        Prp("UV Scale X", "2") + Prp("UV Scale Y", "3") + Prp("Texture Mip Bias", "-1") +
        Prp("Alpha Sort Bias", "4") + Prp("Frame", "6") +
        "</GRP><GRP name=\"Video\">" + Prp("Frame Offset", "3") + Prp("Frame Rate", "30") +
        Prp("Loop End Frame", "12") + "</GRP><GRP name=\"Texture Animation\">" +
        Prp("Is Texture Animation Page", "1") + Prp("Num Frames X", "4") + Prp("Num Frames Y", "2") +
        "</GRP><GRP name=\"Crop\">" + Prp("Crop Enabled", "0") + Prp("Crop Left", "0.1") + Prp("Crop Right", "0.9") +
        Prp("Crop Top", "0.2") + Prp("Crop Bottom", "0.8") + "</GRP>";
    FwdImagePlaneNode* loaded = Load(Document(PlaneEffect(properties)));
    ASSERT_NE(loaded, nullptr);
    // Copied out as text before Open; the first node is not touched again afterwards.
    const std::string saved = Save(*loaded);
    ASSERT_NE(saved.find(FwdImagePlaneNode::kClassId), std::string::npos) << saved;

    Open();
    FwdImagePlaneNode* node = Load(Document(saved));
    ASSERT_NE(node, nullptr) << saved;
    // The same setting is checked on both sides: as the number 4 in the property here, and as the
    // integer m_framesX further down.
    EXPECT_FLOAT_EQ(Value(*node, "Texture Animation", "Num Frames X"), 4.0f);
    Fwd::ImagePlaneNode& p = node->GetImagePlane();
    EXPECT_EQ(p.m_aspectMode, 3);
    EXPECT_EQ(p.m_blendMode, 1);
    EXPECT_EQ(p.m_blendFunction, 7);
    EXPECT_EQ(p.m_normalMapMode, 2);
    EXPECT_EQ(p.m_castsShadows, 1);
    EXPECT_EQ(p.m_lit, 1);
    EXPECT_EQ(p.m_uvRemapFiltering, 1);
    EXPECT_EQ(p.m_textureAnimationPage, 1);
    EXPECT_EQ(p.m_framesX, 4);
    EXPECT_EQ(p.m_framesY, 2);
    EXPECT_EQ(p.m_cropEnabled, 0);
    // Holds pointers to the plane's own envelopes, because evaluating must act on the originals.
    // The colour "0.1,0.2,0.3,0.4" is expected as four envelopes, one for each channel in order.
    // Neighbouring rows have different values, so a binding shifted by one place would show.
    const struct {
        Scenegraph::Envelope* envelope;
        float value;
    } envelopes[] = {
        {&p.m_colourChannels[0], 0.1f}, {&p.m_colourChannels[1], 0.2f}, {&p.m_colourChannels[2], 0.3f},
        {&p.m_colourChannels[3], 0.4f}, {&p.m_alpha, 0.5f},           {&p.m_metallicness, 0.6f},
        {&p.m_luminosity, 0.7f},        {&p.m_specularity, 0.8f},     {&p.m_roughness, 0.9f},
        {&p.m_displacement, 0.2f},      {&p.m_uvOffsetX, 0.25f},      {&p.m_uvOffsetY, 0.5f},
        {&p.m_uvScaleX, 2.0f},          {&p.m_uvScaleY, 3.0f},        {&p.m_textureMipBias, -1.0f},
        {&p.m_alphaSortBias, 4.0f},     {&p.m_frame, 6.0f},           {&p.m_frameOffset, 3.0f},
        {&p.m_frameRate, 30.0f},        {&p.m_loopEndFrame, 12.0f},   {&p.m_cropLeft, 0.1f},
        {&p.m_cropRight, 0.9f},         {&p.m_cropTop, 0.2f},         {&p.m_cropBottom, 0.8f},
    };
    // The envelope's own name identifies the failing row, as all rows share this line.
    for (const auto& e : envelopes) EXPECT_FLOAT_EQ(Now(*e.envelope), e.value) << e.envelope->GetName();
}

TEST_F(ImagePlaneInDocument, ThePageOffersTheListsAndThePictureKinds)
{
    FwdImagePlaneNode* node = Load(Document(PlaneEffect("")));
    ASSERT_NE(node, nullptr);
    // Fills a request for one property and hands it back by value. It uses EXPECT since a gtest
    // ASSERT cannot stand in a function that returns a value, so a failure is reported while the
    // test goes on.
    auto ask = [&](const char* group, const char* name, int code) {
        Request request(code, node->FindProperty(group, name));
        EXPECT_NE(request.m_property, nullptr) << name;
        EXPECT_TRUE(node->DescribeProperty(request)) << name;
        return request;
    };
    const Request functions = ask("Attributes", "Blend Function", Request::REQUEST_LIST_ENTRIES);
    // Eight entries make 7 the last valid index, so the size has to hold before the text is read.
    // The text is checked by position; the number stored with the entry is not looked at.
    ASSERT_EQ(functions.m_listEntries.size(), 8u);
    EXPECT_EQ(functions.m_listEntries[7].m_displayText, "Screen");
    const Request aspect = ask("Attributes", "Aspect-Based Scaling Mode", Request::REQUEST_LIST_ENTRIES);
    ASSERT_EQ(aspect.m_listEntries.size(), 5u);
    EXPECT_EQ(aspect.m_listEntries[4].m_displayText, "Smaller");
    // Three number properties must give three different widgets, so the kind cannot follow from
    // the property's type alone.
    EXPECT_EQ(ask("Attributes", "Colour", Request::REQUEST_WIDGET_KIND).m_widgetKind, Request::WIDGET_COLOUR);
    EXPECT_EQ(ask("Crop", "Crop Enabled", Request::REQUEST_WIDGET_KIND).m_widgetKind, Request::WIDGET_CHECKBOX);
    EXPECT_EQ(ask("Attributes", "Blend Mode", Request::REQUEST_WIDGET_KIND).m_widgetKind, Request::WIDGET_DROPDOWN);
    const Request pictures = ask("Attributes", "Image", Request::REQUEST_RESOURCE_TYPES);
    // For pictures only the number of accepted classes is fixed, whereas the shader below must
    // accept exactly one given class.
    EXPECT_EQ(pictures.m_allowedResourceTypes.size(), 6u);
    const Request shaders = ask("Attributes", "Shader", Request::REQUEST_RESOURCE_TYPES);
    ASSERT_EQ(shaders.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(shaders.m_allowedResourceTypes[0], "E7D95F1F-F293-4266-B369-EC3C5865317C");
}

TEST(FwdImagePlaneNode, RefusesVideoProcessingInputsAndTakesOtherNodes)
{
    // Made without a document, so the name checked next must come from construction alone.
    FwdImagePlaneNode plane;
    EXPECT_EQ(plane.GetName(), "Image Plane");
    TessTest::VideoSourceNodeType video;
    FwdImagePlaneNode other;
    EXPECT_FALSE(plane.CanConnectFrom(&video));
    // A second image plane is a valid input, so the refusal above concerns the video node and not
    // connections in general.
    EXPECT_TRUE(plane.CanConnectFrom(&other));
}

// Each plane takes its picture from the other, a to b and back to a, and neither has a texture. A
// lookup that simply followed the links would recurse until the stack ran out; it has to notice
// the loop and give null. Both ends are asked, so the result does not depend on where the walk
// starts.
TEST(ImagePlaneNode, LinkedPlanesInALoopAnswerWithoutRecursingForEver)
{
    Fwd::ImagePlaneNode a, b;
    a.m_videoNode.AddLink(&b);
    b.m_videoNode.AddLink(&a);
    EXPECT_EQ(a.GetTexture(), nullptr);
    EXPECT_EQ(b.GetTexture(), nullptr);
}

TEST(ImagePlaneNode, ListsItsInputsAndEnvelopesInOrder)
{
    Fwd::ImagePlaneNode plane;
    Scenegraph::NodeInputList inputs;
    const int32_t inputCount = plane.GetNodeInputs(inputs);
    // A lower bound only: the plane's three inputs must come first and in this order, but more may
    // follow them.
    ASSERT_GE(inputCount, 3);
    EXPECT_EQ(inputs[0], &plane.m_videoNode);
    EXPECT_EQ(inputs[1], &plane.m_alphaImage);
    EXPECT_EQ(inputs[2], &plane.m_uvRemapImage);
    Scenegraph::EnvelopeList envelopes;
    const int32_t count = plane.GetEnvelopes(envelopes);
    // The plane's 25 envelopes are expected at the end, so they are counted from the back and
    // others may come before them. With a count of 30, the names are read at 5, 9 and 29. The
    // assertion also keeps count - 25 from going negative and wrapping in the unsigned cast.
    ASSERT_GE(count, 25);
    EXPECT_EQ(std::string(envelopes[uint32_t(count - 25)]->GetName()), "Colour R");
    // Four places after "Colour R": the channel envelopes take count - 25 to count - 22, and the
    // entry for the colour as a whole follows them.
    EXPECT_EQ(std::string(envelopes[uint32_t(count - 21)]->GetName()), "Colour");
    EXPECT_EQ(std::string(envelopes[uint32_t(count - 1)]->GetName()), "Crop Bottom");
    // All three inputs must accept the same five kinds, so a kind dropped from just one of them is
    // caught.
    for (Fwd::ImageNodeInput* input : {&plane.m_videoNode, &plane.m_alphaImage, &plane.m_uvRemapImage})
        for (uint32_t kind : {577u, 1489u, 1483u, 1597u, 1823u}) EXPECT_TRUE(input->AcceptsType(kind)) << kind;
}

} // namespace
