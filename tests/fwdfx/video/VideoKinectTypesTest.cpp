// The depth-camera node types of the video family ("Kinect Source",
// "Kinect Stream Exporter", "Kinect Colour Key", "Luminance From Depth",
// "Kinect Surface Mask") and the two-image sources ("Colour And Depth
// Source", "Geometry Image Source", "Video Realsense Stream Source"): made
// by class GUID, their type names and the document defaults they push into the
// run-time node, the stream position from a keyed rate, the surface
// direction, their checkboxes and actions, and the write actions that have
// nothing to write.
#include "NodeTypeDocumentTest.h"

#include "core/system/Realsense2Streamer.h"
#include "fwd/video/VideoDepthKeyNodes.h"
#include "fwd/video/VideoDepthSourceNodes.h"
#include "fwd/video/VideoKinectSaverNode.h"
#include "fwd/video/VideoKinectSourceNode.h"
#include "fwd/render/RenderContext.h"
#include "fwdfx/RegisterPlugin.h"
#include "fwdfx/video/FwdVideoDepthSourceNodes.h"
#include "fwdfx/video/FwdVideoKinectNodes.h"
#include "fxbase/application/Factory.h"
#include "fxbase/effect/NodeAction.h"
#include "fxbase/property/PropertyNumber.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace Tessarine::FwdFX;
using namespace TessTest;

namespace {

// Lets a unique_ptr end its hold on a node through Release() rather than delete, so a test that
// returns early from a failed ASSERT still gives the node back.
struct KinectTypesRelease {
    void operator()(FXBase::Node* node) const
    {
        if (node) node->Release();
    }
};
using KinectTypesHeld = std::unique_ptr<FXBase::Node, KinectTypesRelease>;

// The factory is a local that is gone when this returns, so the node handed back has to outlive
// the factory that made it. Each call registers the plugin afresh, and no test depends on
// another's registration.
KinectTypesHeld KinectTypesCreate(const char* classId)
{
    FXBase::Factory factory;
    RegisterPlugin(&factory);
    return KinectTypesHeld(factory.CreateEffect(classId));
}

TEST(VideoKinectTypes, EachTypeIsMadeByItsGuidWithItsNameAndRuntimeNode)
{
    const struct {
        const char* classId;
        const char* typeName;
        // A type id is tested by divisibility: a node is of a class when its id divides by that
        // class's prime. 0 marks the rows that are checked against the video base only.
        uint32_t prime; // 0: the video base's
    } rows[] = {
        {"E3C168EF-0548-450D-BF2E-1E975B6E143F", "Video Kinect Source", Fwd::VideoKinectSourceNode::kPrime},
        {"61CD6FDF-6FD3-48C4-B962-584BC5E6CFEF", "Kinect Stream Exporter", 0},
        {"BD1B6E28-7085-4E76-A9CE-33104B66FCB4", "Video Kinect Colour Key", 0},
        {"DC960FE7-8ECE-4B57-B481-929E59736F90", "Video Luminance From Depth", 0},
        {"E5284F31-0DA2-4153-AE29-7CD7199A43AB", "Kinect Surface Mask", 0},
        {"FEB2C1CC-B6B1-4873-AEA9-EF9A06E17C87", "Colour And Depth Source", Fwd::VideoColourAndDepthSourceNode::kPrime},
        {"B91F6CAD-828F-4FA6-B87B-C85E2768C5BF", "Geometry Image Source", Fwd::VideoGeometryImageSourceNode::kPrime},
        {"7854A579-1B39-4554-BA10-5BD681A270AA", "Video Realsense Stream Source",
         Fwd::VideoRealsenseStreamSourceNode::kPrime},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typeName);
        KinectTypesHeld node = KinectTypesCreate(row.classId);
        // dynamic_cast of a null pointer yields null, so the one assertion below catches both a
        // class id that made nothing and a node of another class.
        auto* type = dynamic_cast<FwdBaseVideoProcessingNode*>(node.get());
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->GetTypeName(), row.typeName);
        EXPECT_EQ(type->GetDescriptor().m_colour, 0xD5CA97);
        Scenegraph::BaseNode* runtime = type->GetRuntimeNode();
        ASSERT_NE(runtime, nullptr);
        EXPECT_TRUE(runtime->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId));
        // Skips the rows with prime 0, for which the remainder below would be a division by zero.
        if (row.prime) {
            EXPECT_EQ(runtime->GetTypeId() % row.prime, 0u);
        }
    }
}

// Empty on purpose: GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need
// the document fixture get a suite name apart from VideoKinectTypes.
class VideoKinectTypesDocumentTest : public NodeTypeDocumentTest {};

TEST_F(VideoKinectTypesDocumentTest, TheSourcePushesItsDocumentDefaultsAndPlaysAKeyedRate)
{
    // Only the frame rate is given, keyed from 0 to 60, so the other values checked below come
    // from defaults and not from this document.
    auto* source = LoadNode<FwdVideoKinectSourceNode>(LayerDocument(EffectElement(
            "E3C168EF-0548-450D-BF2E-1E975B6E143F",
            GroupElement("Stream Attributes", KeyedPrp("Stream Frame Rate", 0.0f, 60.0f)))));
    ASSERT_NE(source, nullptr);
    // Runs a frame at time 0 before the run-time node is read, so the checks see the values the
    // document node has pushed.
    Frame(0.0);
    Fwd::VideoKinectSourceNode& node = source->GetRuntimeNode();
    // Document defaults replace the run-time node's own.
    EXPECT_EQ(node.m_streamEndFrame, 1000);
    EXPECT_EQ(node.m_holeFillIterations, 0);
    EXPECT_EQ(node.m_alignColourAndDepth, 1);
    EXPECT_EQ(node.m_stream, nullptr);
    EXPECT_FLOAT_EQ(At(node.m_edgeFadeWidth, 0.0f), 0.2f);
    EXPECT_FLOAT_EQ(At(node.m_farPlane, 0.0f), 1.0f);
    EXPECT_FALSE(node.IsActive()) << "no stream, no camera";
    // 0 to 60 frames a second over the first second: the frames played by
    // then, and none after the last key.
    const struct {
        // The rate climbs as 60t, so the frames played are its integral, 30t². At 0.5 s that is
        // 7.5, cut to 7, and at 1 s it is 30. At 3 s the count is still 30: the final rate of 60
        // is not carried on, which would have given 150.
        float seconds;
        int32_t frame;
    } positions[] = {{0.0f, 0}, {0.5f, 7}, {1.0f, 30}, {3.0f, 30}};
    for (const auto& p : positions) {
        node.m_streamFramerate.Evaluate(p.seconds);
        EXPECT_EQ(node.FramesAt(p.seconds), p.frame) << p.seconds;
    }
    // Envelope list: the base's two, then the source's eight.
    Scenegraph::EnvelopeList envelopes;
    EXPECT_EQ(node.GetEnvelopes(envelopes), 10);
    // Index 5 is the fourth of the source's own envelopes, since the base's two take 0 and 1. An
    // envelope added to the base or ahead of this one shifts it.
    EXPECT_STREQ(envelopes[5]->GetName(), "Stream Framerate");

    // The checkboxes and the stream resource type.
    using Request = FXBase::PropertyRequest;
    for (const char* name : {"Output Depth", "Auto Offset", "Align Colour And Depth"})
        EXPECT_EQ(Ask(*source, Request::REQUEST_WIDGET_KIND, "Attributes", name).m_widgetKind,
                  Request::WIDGET_CHECKBOX)
                << name;

    const Request streamTypes = Ask(*source, Request::REQUEST_RESOURCE_TYPES, "Attributes", "Kinect Stream");
    // Has to be an ASSERT, because the next line indexes the list.
    ASSERT_EQ(streamTypes.m_allowedResourceTypes.size(), 1u);
    EXPECT_EQ(streamTypes.m_allowedResourceTypes[0], "AFAB48FF-8147-47cf-83B1-CA51E576E015");
    auto* offset = dynamic_cast<FXBase::PropertyNumber*>(source->FindProperty("Attributes", "Colour Image Offset X"));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetMinValue(), -10.0f);
    EXPECT_EQ(offset->GetMaxValue(), 10.0f);

    // Without a stream the optimise actions ask nothing and write nothing.
    std::vector<FXBase::NodeAction> actions;
    source->ListActions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].m_name, "Optimise Kinect Sequence");
    EXPECT_EQ(actions[1].m_name, "Optimise Kinect Sequence (Half FPS)");
    SaveDialog dialog;
    TempFolder folder;
    // The dialog has a usable answer ready, so an action that did ask would have a path to write
    // to, and the checks on the count and on the file would show it.
    dialog.m_answer = folder.Disk("never.kinect");
    Tessarine::FXBase::FileDialog::Set(&dialog);
    source->RunAction(actions[0].m_name, nullptr);
    // The dialog is a local registered by address, so it is taken out again before it goes out of
    // scope, and before any check.
    Tessarine::FXBase::FileDialog::Set(nullptr);
    EXPECT_EQ(dialog.m_asked, 0);
    EXPECT_FALSE(folder.Exists("never.kinect"));
}

TEST_F(VideoKinectTypesDocumentTest, TheExporterWritesNothingBeforeItHasSeenTwoImages)
{
    auto* exporter = LoadNode<FwdVideoKinectSaverNode>(LayerDocument(EffectElement(
            "61CD6FDF-6FD3-48C4-B962-584BC5E6CFEF", GroupElement("Attributes", NumberPrp("Framerate", "120")))));
    ASSERT_NE(exporter, nullptr);
    using Request = FXBase::PropertyRequest;
    EXPECT_EQ(Ask(*exporter, Request::REQUEST_WIDGET_KIND, "Attributes", "Export Colour Stream").m_widgetKind,
              Request::WIDGET_CHECKBOX);
    SaveDialog dialog;
    TempFolder folder;
    dialog.m_answer = folder.Disk("never.kinect");
    Tessarine::FXBase::FileDialog::Set(&dialog);
    exporter->RunAction("Optimise Kinect Sequence (Half FPS)", nullptr);
    Tessarine::FXBase::FileDialog::Set(nullptr);
    EXPECT_EQ(dialog.m_asked, 0);
    // Calls the export directly with a path, past the action and its dialog: the refusal must come
    // from the export itself and leave no file behind.
    EXPECT_FALSE(exporter->ExportStream(folder.Disk("never.kinect")));
    EXPECT_FALSE(folder.Exists("never.kinect"));
}

TEST_F(VideoKinectTypesDocumentTest, DepthKeysBindTheirValuesAndTheSurfaceMaskTurnsItsDirection)
{
    // The document sets the far plane and the mask switch but not the falloff, so the 10 expected
    // below is a default while 0.4 and 1 show that document values arrive.
    auto* key = LoadNode<FwdVideoKinectColourKeyNode>(LayerDocument(EffectElement(
            "BD1B6E28-7085-4E76-A9CE-33104B66FCB4",
            GroupElement("Attributes", NumberPrp("Far Plane", "0.4") + NumberPrp("Output Mask Only", "1")))));
    ASSERT_NE(key, nullptr);
    Fwd::VideoKinectColourKeyNode& keyNode = key->GetRuntimeNode();
    EXPECT_FLOAT_EQ(At(keyNode.m_farPlane, 0.0f), 0.4f);
    EXPECT_FLOAT_EQ(At(keyNode.m_falloff, 0.0f), 10.0f);
    EXPECT_EQ(keyNode.m_maskOnly, 1);
    Scenegraph::NodeInputList inputs;
    keyNode.GetNodeInputs(inputs);
    // At least five, not exactly five: the loop fixes the names and order of the first five inputs
    // and leaves room for more after them.
    ASSERT_GE(inputs.GetCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_STREQ(inputs[i]->GetName(),
                     (std::vector<const char*>{"Depth Source", "Depth Edges", "Colour Edges", "Effect Mask",
                                               "Alpha Image"})[i]);

    // Angles are in degrees. Heading turns +Z towards +X, so 90 gives (1, 0, 0) and 180 gives (0,
    // 0, -1); a positive pitch tips the direction towards -Y.
    const struct {
        float heading, pitch;
        float direction[3];
    } directions[] = {{0, 0, {0, 0, 1}}, {90, 0, {1, 0, 0}}, {0, 90, {0, -1, 0}}, {180, 0, {0, 0, -1}}};
    for (const auto& d : directions) {
        float out[3];
        Fwd::VideoKinectSurfaceMaskNode::SurfaceDirection(d.heading, d.pitch, out);
        // Compared with a tolerance, as single-precision sine and cosine of such angles miss 0 by
        // a tiny amount.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], d.direction[i], 1e-6f) << d.heading << " " << d.pitch;
    }
}

// A streamer that is connected and opens nothing: it counts the requests.
class KinectTypesStreamer : public Core::Realsense2Streamer {
public:
    uint32_t GetStreamCount() const override { return 0; }
    Core::Realsense2Stream* GetStream(uint32_t) override { return nullptr; }
    bool IsConnected() const override { return m_connected; }
    bool OpenStream(int32_t port) override
    {
        // The port is noted before the refusal, so failed requests are counted too.
        m_requests.push_back(port);
        return false;
    }
    bool m_connected = true;
    std::vector<int32_t> m_requests;
};

TEST(VideoKinectTypes, ARealsenseSourceAsksForAStreamOncePerPortAndNeedsAConnectedStreamer)
{
    KinectTypesHeld node = KinectTypesCreate("7854A579-1B39-4554-BA10-5BD681A270AA");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->IsSourceAvailable()) << "no streamer";
    KinectTypesStreamer streamer;
    // The source finds its streamer through this static pointer, so availability changes for a
    // node that already exists.
    Core::Realsense2Streamer::m_instance = &streamer;
    EXPECT_TRUE(node->IsSourceAvailable());
    auto& source = dynamic_cast<FwdVideoRealsenseStreamSourceNode&>(*node).GetRuntimeNode();
    Fwd::RenderContext context;
    // A request goes out when the port differs from the last one asked for, even though each
    // request fails. The first 5 asks and its two repeats do not, the first 6 asks and its repeat
    // does not, and the final 5 asks again because just the latest port is remembered: 5, 6, 5.
    for (int32_t port : {5, 5, 5, 6, 6, 5}) {
        source.m_streamPort = port;
        D3D11::RenderTarget* colour = nullptr;
        D3D11::RenderTarget* second = nullptr;
        source.ProcessImages(&context, colour, second, nullptr, nullptr);
        // The pointer starts as null in each pass, so this shows that a source whose stream did
        // not open hands out no image.
        EXPECT_EQ(colour, nullptr);
        EXPECT_EQ(source.m_lastPort, port);
    }
    EXPECT_EQ(streamer.m_requests, (std::vector<int32_t>{5, 6, 5}));
    // Having a streamer registered is not enough: availability follows its connection at the time
    // of the call.
    streamer.m_connected = false;
    EXPECT_FALSE(node->IsSourceAvailable());
    // Cleared before the locals go: the streamer is destroyed ahead of the node, and the pointer
    // would otherwise dangle during the node's release and in later tests.
    Core::Realsense2Streamer::m_instance = nullptr;
}

} // namespace
