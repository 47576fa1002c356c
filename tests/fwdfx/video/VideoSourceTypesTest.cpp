// The video source and output node types: each is created by its class
// GUID from a document and reaches its run-time node; the values a document
// gives reach the run-time fields and envelopes; the video loader's clock
// (frame selection, loops, retrigger, the end of a clip); the frame
// buffer's grab rhythm.
#include "core/renderer/Video.h"
#include "fwd/images/DropShadowImageNode.h"
#include "fwd/render/RenderContext.h"
#include "fwd/video/FrameDelayFrameNode.h"
#include "fwd/video/ImageFileLoaderNode.h"
#include "fwd/video/VideoFrameBufferNode.h"
#include "fwd/video/VideoInSourceNode.h"
#include "fwd/video/VideoMultiplexSourceNode.h"
#include "fwd/video/VideoNDISourceNode.h"
#include "fwd/video/VideoNullNode.h"
#include "fwd/video/VideoRenderOutputNode.h"
#include "fwd/video/VideoRenderSourceNode.h"
#include "fwd/video/VideoSourceNode.h"
#include "fwdfx/base/FwdBaseModifier.h"
#include "fwdfx/video/FwdImageFileLoaderNode.h"
#include "fwdfx/video/FwdVideoFrameBufferNode.h"
#include "fwdfx/video/FwdVideoMultiplexSourceNode.h"
#include "fwdfx/video/FwdVideoSourceNode.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/application/UpdateContext.h"
#include "fxbase/property/PropertyNumber.h"

#include "NodeTypeDocumentTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tessarine;
using namespace TessTest;
using Fwd::VideoSourceNode;

namespace {

template <class T>
bool VideoSourceTypeIs(Scenegraph::BaseNode* node)
{
    return node && node->IsKindOf(T::kTypeId) && node->IsKindOf(Fwd::VideoProcessingBaseNode::kTypeId);
}

struct VideoSourceTypeRow {
    const char* m_classId;
    const char* m_tableName;
    const char* m_group;
    int32_t m_colour;
    const char* m_typeName;
    bool (*m_isKind)(Scenegraph::BaseNode*);
};

const VideoSourceTypeRow kVideoSourceTypes[] = {
        {"5C8AF616-ED13-4b88-A967-91ED9186E18F", "Video Loader", "Video Processing::Input Output", 0xD5CA97,
         "Video Source", &VideoSourceTypeIs<Fwd::VideoSourceNode>},
        {"B5FB72FC-5E98-4848-861C-69F2DBE62A12", "Video In Source", "Video Processing::Input Output", 0xD5CA97,
         "Video In Source", &VideoSourceTypeIs<Fwd::VideoInSourceNode>},
        {"DB6B113B-2912-400b-A35B-42270A49CFCC", "Rendered Video Source", "Video Processing::Input Output", 0xD5CA97,
         "Rendered Video Source", &VideoSourceTypeIs<Fwd::VideoRenderSourceNode>},
        {"1460A017-F6F4-4bc7-BFDA-C0C80B3FE9EB", "Video Output Renderer", "Video Processing::Input Output", 0xD5CA97,
         "Video Output Renderer", &VideoSourceTypeIs<Fwd::VideoRenderOutputNode>},
        {"B7CC2CC0-9094-4F9A-AEFD-54878DEBB4E1", "Image File Loader", "Nodes", 0xE6DC8A, "Image File Loader",
         &VideoSourceTypeIs<Fwd::ImageFileLoaderNode>},
        {"0D09A835-5614-44DE-A383-CAEF43E9ED44", "Video NDI Source", "Video Processing::Input Output", 0xD5CA97,
         "Video NDI Source", &VideoSourceTypeIs<Fwd::VideoNDISourceNode>},
        {"F5A17A57-0309-40B6-B09B-276660F2B7F3", "Multiplex Sources", "Video Processing::Input Output", 0xD5CA97,
         "Video Multiplex Sources", &VideoSourceTypeIs<Fwd::VideoMultiplexSourceNode>},
        {"A7BB2250-B77A-45EE-A7C0-E4C86CD893C4", "Frame Buffer", "Video Processing::Image Processing", 0xD5CA97,
         "Video Frame Buffer", &VideoSourceTypeIs<Fwd::VideoFrameBufferNode>},
        {"C4F22BEE-EFC5-4B8B-8322-1D368C2D97B2", "Frame Delay Frame", "Video Processing::Image Processing", 0xD5CA97,
         "Frame Delay Frame", &VideoSourceTypeIs<Fwd::FrameDelayFrameNode>},
        {"C000BE51-F270-4B69-8D26-736D99A05788", "Video Null", "Video Processing", 0xD5CA97, "Video Null",
         &VideoSourceTypeIs<Fwd::VideoNullNode>},
};

std::string VideoSourceStringPrp(const std::string& name, const std::string& value)
{
    return "<PRP name=\"" + name + "\" propertyType=\"0\" numChannels=\"1\" value=\"" + value + "\"/>";
}

float VideoSourceNow(Scenegraph::Envelope& envelope)
{
    envelope.Evaluate(0.0f);
    return envelope.GetValue();
}

class VideoSourceTypes : public NodeTypeDocumentTest {
protected:
    // The run-time node of the document's only node, of the class.
    template <class T>
    T* Runtime(const char* classId, const std::string& properties)
    {
        auto* node = LoadNode<FwdFX::FwdBaseModifier>(
                LayerDocument(EffectElement(classId, "<GRP name=\"Attributes\">" + properties + "</GRP>")));
        if (!node) return nullptr;
        m_node = node;
        Scenegraph::BaseNode* runtime = node->GetRuntimeNode();
        return runtime && runtime->IsKindOf(T::kTypeId) ? static_cast<T*>(runtime) : nullptr;
    }
    FwdFX::FwdBaseModifier* m_node = nullptr;
};

TEST_F(VideoSourceTypes, EachIsCreatedByItsClassIdWithItsNamesGroupColourAndRuntimeKind)
{
    for (const VideoSourceTypeRow& row : kVideoSourceTypes) {
        SCOPED_TRACE(row.m_tableName);
        Open();
        auto* node = LoadNode<FwdFX::FwdBaseModifier>(LayerDocument(EffectElement(row.m_classId, "")));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetDescriptor().m_name, row.m_tableName);
        EXPECT_EQ(node->GetDescriptor().m_group, row.m_group);
        EXPECT_EQ(node->GetDescriptor().m_colour, row.m_colour);
        EXPECT_EQ(node->GetColour(), row.m_colour);
        EXPECT_STREQ(node->GetTypeName(), row.m_typeName);
        EXPECT_TRUE(row.m_isKind(node->GetRuntimeNode()));
        // Every other row's kind refuses it: each type writes only into its own run-time nodes.
        for (const VideoSourceTypeRow& other : kVideoSourceTypes)
            if (&other != &row) {
                EXPECT_FALSE(other.m_isKind(node->GetRuntimeNode())) << other.m_tableName;
            }
        // The video types carry the two previews; the image file loader is a plain modifier.
        const bool video = row.m_colour == 0xD5CA97;
        EXPECT_EQ(node->FindProperty("Attributes", "Preview In Viewport") != nullptr, video);
    }
}

// The sources' primes are the ones other readers know them by, and no node
// of another family answers a kind test for one of them.
TEST(VideoSourceTypeIds, SourcesAnswerTheirOwnPrimesAndNoOtherNodeTakesThem)
{
    const struct {
        uint32_t m_typeId;
        uint32_t m_prime;
    } rows[] = {
            {Fwd::VideoSourceNode::kTypeId, 599},
            {Fwd::VideoInSourceNode::kTypeId, 1567},
            {Fwd::VideoRenderSourceNode::kTypeId, 593},
            {Fwd::VideoNDISourceNode::kTypeId, 2017},
            {Fwd::VideoMultiplexSourceNode::kTypeId, 2137},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.m_typeId, Fwd::VideoProcessingBaseNode::kTypeId * row.m_prime) << row.m_prime;
    Fwd::DropShadowImageNode shadow;
    Fwd::VideoInSourceNode videoIn;
    EXPECT_FALSE(shadow.IsKindOf(Fwd::VideoInSourceNode::kPrime));
    EXPECT_FALSE(videoIn.IsKindOf(Fwd::DropShadowImageNode::kPrime));
}

TEST(VideoSourceTypeNames, ANewNodeIsNamedAsItsTypeButTheMultiplexSource)
{
    auto name = [](FXBase::Node* node) {
        const std::string text = node->GetName();
        node->Release();
        return text;
    };
    EXPECT_EQ(name(new FwdFX::FwdVideoSourceNode()), "Video Source");
    EXPECT_EQ(name(new FwdFX::FwdVideoFrameBufferNode()), "Video Frame Buffer");
    EXPECT_EQ(name(new FwdFX::FwdImageFileLoaderNode()), "Image File Loader");
    EXPECT_EQ(name(new FwdFX::FwdVideoMultiplexSourceNode()), "Video Multiplex Source");
}

TEST_F(VideoSourceTypes, DocumentValuesReachTheRuntimeNodes)
{
    struct IndexCase {
        float m_value;
        uint32_t m_multiplexLink;
        uint32_t m_delayedFrame;
    };
    // "Source Index" takes the integer part of at least 0; "Frame Index"
    // is biased by 0.001 first, so values just below a whole number round up.
    const IndexCase kIndices[] = {{1.9f, 1, 1}, {-3.0f, 0, 0}, {2.9995f, 2, 3}, {2.5f, 2, 2}, {0.0f, 0, 0}};
    for (const IndexCase& c : kIndices) {
        SCOPED_TRACE(c.m_value);
        Open();
        auto* multiplex = Runtime<Fwd::VideoMultiplexSourceNode>(kVideoSourceTypes[6].m_classId,
                                                                 NumberPrp("Source Index", std::to_string(c.m_value)));
        ASSERT_NE(multiplex, nullptr);
        EXPECT_EQ(Fwd::VideoMultiplexSourceNode::SelectLink(VideoSourceNow(multiplex->m_sourceIndex)),
                  c.m_multiplexLink);
        Open();
        auto* delay = Runtime<Fwd::FrameDelayFrameNode>(kVideoSourceTypes[8].m_classId,
                                                        NumberPrp("Frame Index", std::to_string(c.m_value)));
        ASSERT_NE(delay, nullptr);
        EXPECT_EQ(Fwd::FrameDelayFrameNode::SelectFrame(VideoSourceNow(delay->m_frameIndex)), c.m_delayedFrame);
    }

    Open();
    auto* loader = Runtime<VideoSourceNode>(
            kVideoSourceTypes[0].m_classId,
            NumberPrp("Looping", "0") + NumberPrp("Update Time Mode", "1") + NumberPrp("Format Conversion", "2")
                    + NumberPrp("Static Image (Process Only Once)", "1") + NumberPrp("Flip Image X", "1")
                    + NumberPrp("Loop End Frame", "20") + NumberPrp("Frame Rate", "30")
                    + NumberPrp("Allow Frame Drops", "1"));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->m_looping, 0);
    EXPECT_EQ(loader->m_updateTimeMode, VideoSourceNode::kRunningLoopable);
    EXPECT_EQ(loader->m_formatConversion, VideoSourceNode::kConvertRGBA16);
    EXPECT_EQ(loader->m_staticImage, 1);
    EXPECT_EQ(loader->m_flipX, 1);
    EXPECT_EQ(loader->m_flipY, 0);
    EXPECT_EQ(loader->m_allowFrameDrops, 1);
    EXPECT_FLOAT_EQ(VideoSourceNow(loader->m_loopEndFrame), 20.0f);
    EXPECT_FLOAT_EQ(VideoSourceNow(loader->m_framerate), 30.0f);
    EXPECT_EQ(loader->GetMovie(), nullptr);
    EXPECT_EQ(loader->GetFrameStream(), nullptr);
    EXPECT_EQ(loader->GetImage(), nullptr);

    Open();
    auto* buffer = Runtime<Fwd::VideoFrameBufferNode>(
            kVideoSourceTypes[7].m_classId, NumberPrp("Frame Grab Active", "0") + NumberPrp("Frame Grab Rate", "0.5"));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->m_grabActive, 0);
    EXPECT_FLOAT_EQ(VideoSourceNow(buffer->m_frameGrabRate), 0.5f);

    Open();
    auto* ndi = Runtime<Fwd::VideoNDISourceNode>(kVideoSourceTypes[5].m_classId,
                                                 VideoSourceStringPrp("NDI Source Name", "Studio")
                                                         + VideoSourceStringPrp("NDI Source IP", "10.0.0.9:5960"));
    ASSERT_NE(ndi, nullptr);
    EXPECT_EQ(ndi->m_sourceName, "Studio");
    EXPECT_EQ(ndi->m_sourceAddress, "10.0.0.9:5960");
    // No NDI runtime here: the list knows no source and shows "<None>".
    FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                    m_node->FindProperty("Attributes", "NDI Source"));
    ASSERT_TRUE(m_node->DescribeProperty(request));
    ASSERT_EQ(request.m_listEntries.size(), 1u);
    EXPECT_EQ(request.m_listEntries[0].m_value, -1);
    EXPECT_EQ(request.m_listEntries[0].m_displayText, "<None>");
    EXPECT_EQ(ndi->GetReceivedTexture(), nullptr);

    Open();
    auto* files = Runtime<Fwd::ImageFileLoaderNode>(kVideoSourceTypes[4].m_classId,
                                                    VideoSourceStringPrp("Filename", "pictures/card.png"));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->m_fileName, "pictures/card.png");
    EXPECT_EQ(files->ResolvePath(), "pictures/card.png");
    EXPECT_FALSE(m_node->IsSourceAvailable());

    Open();
    auto* rendered = Runtime<Fwd::VideoRenderSourceNode>(kVideoSourceTypes[2].m_classId, NumberPrp("Source Type", "1"));
    ASSERT_NE(rendered, nullptr);
    FXBase::UpdateContext update;
    m_node->Update(update);
    EXPECT_EQ(rendered->m_sourceType, Fwd::VideoRenderSourceNode::kSolidGeometry);
    EXPECT_EQ(rendered->m_needsProcessing, 1);
}

TEST(VideoLoaderProperties, AStaticImageDisablesThePlaybackSettingsAndRetriggerNeedsTheRunningMode)
{
    std::unique_ptr<FwdFX::FwdVideoSourceNode, void (*)(FXBase::Node*)> node(new FwdFX::FwdVideoSourceNode(),
                                                                             [](FXBase::Node* n) { n->Release(); });
    auto set = [&](const char* name, float value) {
        auto* number = dynamic_cast<FXBase::PropertyNumber*>(node->FindProperty("Attributes", name));
        ASSERT_NE(number, nullptr) << name;
        number->SetChannelValue(value, 0);
    };
    auto enabled = [&](const char* name) {
        FXBase::PropertyRequest request(FXBase::PropertyRequest::REQUEST_ENABLED,
                                        node->FindProperty("Attributes", name));
        EXPECT_TRUE(node->DescribeProperty(request)) << name;
        return request.m_enabled;
    };
    struct Case {
        float m_static, m_looping, m_mode;
        bool m_loopEnd, m_loopStart, m_retrigger;
    };
    const Case kCases[] = {
            {0, 1, 0, true, true, false},
            {0, 1, 1, true, true, true},
            {0, 0, 1, true, false, true},
            {1, 1, 1, false, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "static " << c.m_static << " looping " << c.m_looping << " mode "
                                        << c.m_mode);
        set("Static Image (Process Only Once)", c.m_static);
        set("Looping", c.m_looping);
        set("Update Time Mode", c.m_mode);
        EXPECT_EQ(enabled("Loop End Frame"), c.m_loopEnd);
        EXPECT_EQ(enabled("Update Time Mode"), c.m_loopEnd);
        EXPECT_EQ(enabled("Allow Frame Drops"), c.m_loopEnd);
        EXPECT_EQ(enabled("Loop Start Frame"), c.m_loopStart);
        EXPECT_EQ(enabled("Retrigger"), c.m_retrigger);
    }
    // The option lists give the integers their meaning.
    FXBase::PropertyRequest list(FXBase::PropertyRequest::REQUEST_LIST_ENTRIES,
                                 node->FindProperty("Attributes", "Format Conversion"));
    ASSERT_TRUE(node->DescribeProperty(list));
    ASSERT_EQ(list.m_listEntries.size(), 3u);
    EXPECT_EQ(list.m_listEntries[2].m_displayText, "RGBA16");
    FXBase::PropertyRequest types(FXBase::PropertyRequest::REQUEST_RESOURCE_TYPES,
                                  node->FindProperty("Attributes", "Video"));
    ASSERT_TRUE(node->DescribeProperty(types));
    EXPECT_EQ(types.m_allowedResourceTypes.size(), 6u);
}

TEST(VideoLoaderClock, SelectsTheFrameOfTheClipPositionWithinTheLoop)
{
    struct Case {
        double m_position;
        int32_t m_loopStart, m_loopEnd, m_frameCount;
        bool m_looping;
        int32_t m_frame;
    };
    const Case kCases[] = {
            // Loop 10 to 20 of a 100-frame clip, looping: the loop wraps past 20.
            {0, 10, 20, 100, true, 0},
            {19.9, 10, 20, 100, true, 19},
            {20, 10, 20, 100, true, 10},
            {25, 10, 20, 100, true, 15},
            {-4, 10, 20, 100, true, 0},
            // Not looping: the loop end is held.
            {20, 10, 20, 100, false, 20},
            {21, 10, 20, 100, false, 20},
            {1e9, 10, 20, 100, false, 20},
            // A loop of no length holds its start; ends beyond the clip are the clip's.
            {30, 12, 12, 100, true, 12},
            {150, 90, 500, 100, true, 90 + 150 % 10},
            // Loop end -1: the clip's end. Not looping, the last frame is held
            // (the clip has no frame 30), not one past it.
            {29, 0, -1, 30, false, 29},
            {30, 0, -1, 30, false, 29},
            {45, 0, -1, 30, false, 29},
            {30, 0, -1, 30, true, 0},
            {31, 0, -1, 30, true, 1},
            // An explicit end past the clip is held at its last frame too.
            {80, 0, 50, 30, false, 29},
            // An empty clip shows frame 0.
            {7, 0, -1, 0, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.m_position << " in " << c.m_loopStart << ".." << c.m_loopEnd << " of "
                                        << c.m_frameCount << (c.m_looping ? " looping" : ""));
        EXPECT_EQ(VideoSourceNode::SelectFrame(c.m_position, c.m_loopStart, c.m_loopEnd, c.m_frameCount, c.m_looping),
                  c.m_frame);
    }
}

// A movie that shows whatever frame it is asked for.
class VideoLoaderClockMovie : public Core::Video {
public:
    VideoLoaderClockMovie() { m_frameCount = 1000; }
    bool SetFrame(float frame, float, float, bool) override
    {
        m_currentFrame = int32_t(frame);
        ++m_updates;
        return true;
    }
    uint8_t* GetFramePixels(int32_t) override { return nullptr; }
    Core::BaseTexture* GetTexture() override { return nullptr; }
    Core::BaseTexture* GetBackTexture() override { return nullptr; }
    int m_updates = 0;
};

TEST(VideoLoaderClock, RunningModePlaysItsOwnClockAndARetriggerRestartsItAtTheOffset)
{
    VideoLoaderClockMovie movie;
    VideoSourceNode node;
    node.SetEndTime(100000);
    node.SetMovie(&movie);
    node.m_framerate.SetValue(25.0f);
    node.m_frameOffset.SetValue(3.0f);
    node.m_updateTimeMode = VideoSourceNode::kRunningLoopable;
    Fwd::RenderContext context;
    context.m_deltaTime = 0.04f; // one frame at 25 per second
    std::vector<int32_t> shown;
    for (int i = 0; i < 8; ++i) {
        context.m_time = 50.0f + 0.04f * float(i); // the scene's time plays no part
        node.m_retrigger.SetValue(i == 5 ? 1.0f : (i == 6 ? 0.7f : 0.0f));
        node.UpdateSource(&context, nullptr);
        shown.push_back(node.GetCurrentFrame());
    }
    // The clock starts at 0 and steps a frame each update; the rise at the
    // sixth update restarts it, a value held above 0.5 does not again.
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 4, 5, 6, 7, 3, 4, 5}));
    EXPECT_FLOAT_EQ(VideoSourceNow(node.m_currentPlayingFrame), 5.0f);

    // Locked to the timecode the scene time picks the frame; leaving the
    // node's range (its frame resources released) restarts the clock.
    node.m_updateTimeMode = VideoSourceNode::kLockedToTimecode;
    context.m_time = 2.0f;
    node.UpdateSource(&context, nullptr);
    EXPECT_EQ(node.GetCurrentFrame(), 53);
    node.ReleaseFrameResources();
    EXPECT_EQ(node.GetPlayClock(), 0.0);
    // Out of range nothing is fetched and the clock stands.
    const int updates = movie.m_updates;
    context.m_time = 2000.0f;
    node.UpdateSource(&context, nullptr);
    EXPECT_EQ(movie.m_updates, updates);
    EXPECT_EQ(node.GetPlayClock(), 0.0);
}

// A loader below the root that the graph also reads (its graph word's bit
// of value 2) is reached by the scene walk and the processing pass in one
// frame: its clock steps once a frame.
TEST(VideoLoaderClock, ALoaderReachedByTheWalkAndByTheGraphStepsOnceAFrame)
{
    VideoLoaderClockMovie movie;
    VideoSourceNode node;
    node.SetEndTime(100000);
    node.SetMovie(&movie);
    node.m_framerate.SetValue(25.0f);
    node.m_updateTimeMode = VideoSourceNode::kRunningLoopable;
    node.m_graphWord |= 2;
    Fwd::RenderContext context;
    context.m_deltaTime = 0.04f;
    std::vector<int32_t> shown;
    for (int i = 0; i < 4; ++i) {
        context.m_time = context.m_absoluteTime = 1.0f + 0.04f * float(i);
        node.ProcessFrame(&context, nullptr);
        node.Render(&context, nullptr);
        shown.push_back(node.GetCurrentFrame());
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(movie.m_updates, 4);
}

TEST(VideoFrameBufferRhythm, AtHalfASecondOverSixtyFramesTheLiveInputShowsOncePerPeriodAndTheNextFrameIsHeld)
{
    using Step = Fwd::VideoFrameBufferNode::Step;
    Fwd::VideoFrameBufferNode buffer;
    std::vector<int> passes, grabs;
    int held = 0;
    for (int frame = 0; frame < 60; ++frame) {
        switch (buffer.Advance(float(frame) / 60.0f, 0.5f)) {
        case Step::PassThrough:
            passes.push_back(frame);
            break;
        case Step::GrabAndShow:
            grabs.push_back(frame);
            break;
        case Step::ShowHeld:
            ++held;
            break;
        }
    }
    EXPECT_EQ(passes, (std::vector<int>{0, 30}));
    EXPECT_EQ(grabs, (std::vector<int>{1, 31}));
    EXPECT_EQ(held, 56);

    // Rate 0: every run passes the input through.
    Fwd::VideoFrameBufferNode live;
    for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(live.Advance(float(frame) / 60.0f, 0.0f), Step::PassThrough);

    // Grabbing off: the first run grabs, then the frame is held until a reset.
    Fwd::VideoFrameBufferNode still;
    still.m_grabActive = 0;
    EXPECT_EQ(still.Advance(0.0f, 0.5f), Step::GrabAndShow);
    for (int frame = 1; frame < 40; ++frame) EXPECT_EQ(still.Advance(float(frame) / 60.0f, 0.5f), Step::ShowHeld);
    still.ReleaseFrameResources();
    EXPECT_EQ(still.Advance(1.0f, 0.5f), Step::GrabAndShow);
}

} // namespace
